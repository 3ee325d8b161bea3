/*
 * Opens a serial port as a non-blocking, exclusive terminal and moves bytes through it with read,
 * write and poll. A port name is first turned into a device path through a table shared by the
 * whole process; a path set there affects later opens, not a port already open. Line settings are
 * worked out on a termios copy before the port is touched, so a rejected setting changes nothing
 * on the line.
 */
#include "platform/serial_port.h"

#include <array>
#include <cerrno>
#include <cctype>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kTableSize = 9;

// An empty entry means the default path, which is how the table starts out. The static is built on
// first use, whatever the start-up order of other statics.
std::array<std::string, kTableSize>& deviceTable()
{
    static std::array<std::string, kTableSize> table;
    return table;
}

// The number of a "COMn" name, 0 for other names.
int comNumber(const std::string& name)
{
    // At least one digit must follow the three letters. COM0 also gives 0 and so counts as an
    // ordinary name.
    if (name.size() < 4) return 0;
    if (std::toupper(static_cast<unsigned char>(name[0])) != 'C'
        || std::toupper(static_cast<unsigned char>(name[1])) != 'O'
        || std::toupper(static_cast<unsigned char>(name[2])) != 'M')
        return 0;
    int number = 0;
    for (size_t at = 3; at < name.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(name[at]))) return 0;
        number = number * 10 + (name[at] - '0');
        // Stopping here keeps a long run of digits from overflowing; COM256 is then taken as a
        // plain path.
        if (number > 255) return 0;
    }
    return number;
}

struct SSpeed {
    int rate;
    speed_t code;
};

constexpr SSpeed kSpeeds[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
    {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
    {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

}  // namespace

std::string serialDevicePath(const std::string& name)
{
    const int number = comNumber(name);
    if (number <= 0) return name;
    // Port numbers start at 1 and the table at 0: COM3 reads entry 2 and, if that is empty,
    // becomes /dev/ttyS2.
    if (number <= kTableSize && !deviceTable()[number - 1].empty()) return deviceTable()[number - 1];
    return "/dev/ttyS" + std::to_string(number - 1);
}

void setSerialDevicePath(int number, const std::string& path)
{
    if (number < 1 || number > kTableSize) return;
    deviceTable()[number - 1] = path;
}

void resetSerialDevicePaths()
{
    for (std::string& path : deviceTable()) path.clear();
}

bool applySerialLine(const SSerialLine& line, termios& io)
{
    speed_t speed = 0;
    bool found = false;
    for (const SSpeed& row : kSpeeds) {
        if (row.rate == line.baudRate) {
            speed = row.code;
            found = true;
        }
    }
    if (!found) return false;
    tcflag_t size = 0;
    switch (line.dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
    }
    tcflag_t parity = 0;
    switch (line.parity) {
    case 0: break;
    case 1: parity = PARENB | PARODD; break;
    case 2: parity = PARENB; break;
    // CMSPAR fixes the parity bit: with PARODD it is 1 (mark), without it 0 (space).
    case 3: parity = PARENB | PARODD | CMSPAR; break;
    case 4: parity = PARENB | CMSPAR; break;
    default: return false;
    }
    tcflag_t stop = 0;
    switch (line.stopBits) {
    case 0: break;
    // termios has no one and a half stop bits; two is the nearest a receiver accepts.
    case 1:
    case 2: stop = CSTOPB; break;
    default: return false;
    }
    termios next = io;
    cfmakeraw(&next);
    // cfmakeraw leaves CS8 set, so the size bits must be cleared before a smaller size goes in.
    // CLOCAL ignores the modem lines and CREAD lets bytes in.
    next.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    next.c_cflag |= size | parity | stop | CLOCAL | CREAD;
    // With both at 0 a read returns at once, giving 0 when nothing has arrived.
    next.c_cc[VMIN] = 0;
    next.c_cc[VTIME] = 0;
    cfsetispeed(&next, speed);
    cfsetospeed(&next, speed);
    io = next;
    return true;
}

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const std::string& name)
{
    close();
    const std::string path = serialDevicePath(name);
    // Non-blocking so that reads return at once; waiting is done with poll.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        mError = errno;
        return false;
    }
    if (!isatty(fd)) {
        mError = ENOTTY;
        ::close(fd);
        return false;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        mError = errno;
        ::close(fd);
        return false;
    }
    mFd = fd;
    mError = 0;
    return true;
}

void SerialPort::close()
{
    if (mFd < 0) return;
    // Exclusive use is a state of the terminal, not of this descriptor, so it is lifted before the
    // descriptor goes.
    ioctl(mFd, TIOCNXCL);
    ::close(mFd);
    mFd = -1;
}

bool SerialPort::getState(termios& io)
{
    if (mFd < 0) return false;
    if (tcgetattr(mFd, &io) == 0) return true;
    mError = errno;
    return false;
}

bool SerialPort::setState(const termios& io)
{
    if (mFd < 0) return false;
    if (tcsetattr(mFd, TCSANOW, &io) == 0) return true;
    mError = errno;
    return false;
}

bool SerialPort::configure(const SSerialLine& line)
{
    termios io{};
    // Starting from the port's own state keeps what applySerialLine does not touch. An unsupported
    // code stops before setState and leaves lastError() as it was.
    if (!getState(io)) return false;
    if (!applySerialLine(line, io)) return false;
    return setState(io);
}

long SerialPort::readAvailable(void* buffer, size_t size)
{
    if (mFd < 0) return -1;
    if (size == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(mFd, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        mError = errno;
        return -1;
    }
}

long SerialPort::readWait(void* buffer, size_t size, int timeoutMs)
{
    if (mFd < 0) return -1;
    pollfd watch{mFd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&watch, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            mError = errno;
            return -1;
        }
        if (ready == 0) return 0;
        // Nothing to read after the line said there was is a hang-up: the
        // far end has gone, as it has on a hang-up or error with no bytes.
        if (watch.revents & POLLIN) {
            const long got = readAvailable(buffer, size);
            // A count or -1 goes straight back, the latter with its error already stored; zero
            // bytes falls through to EIO.
            if (got != 0) return got;
        }
        mError = EIO;
        return -1;
    }
}

long SerialPort::write(const void* buffer, size_t size)
{
    if (mFd < 0) return -1;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(mFd, bytes + done, size - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd watch{mFd, POLLOUT, 0};
            // A full output queue gets up to a second to make room, counted afresh at each stall.
            // On failure the bytes already sent are not reported.
            if (::poll(&watch, 1, 1000) > 0) continue;
        }
        mError = put < 0 ? errno : EIO;
        return -1;
    }
    return static_cast<long>(done);
}

}  // namespace platform

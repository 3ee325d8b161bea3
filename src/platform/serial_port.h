#pragma once
// Serial ports on termios. Ports are named as the program's settings name
// them ("COM1" .. "COM9"); a table maps each name to a device, by default
// /dev/ttyS<n-1>, and start-up (or a test with a pty) may point a name
// elsewhere. The line settings come as the Windows codes the settings file
// holds: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one,
// 1 one and a half, 2 two.
#include <cstddef>
#include <string>

#include <termios.h>

namespace platform {

struct SSerialLine {
    int baudRate = 9600;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
};

// The device a port name stands for: the table's entry for "COMn" (n 1..9,
// any case), /dev/ttyS<n-1> for other numbers, the name itself otherwise.
std::string serialDevicePath(const std::string& name);
// Points "COMn" (n 1..9) at a device; an empty path restores the default.
void setSerialDevicePath(int number, const std::string& path);
void resetSerialDevicePaths();

// Raw mode with the line settings on top of the state the port had; false
// (io unchanged) when a code has no termios form.
bool applySerialLine(const SSerialLine& line, termios& io);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the named port for exclusive use (no controlling terminal, TIOCEXCL).
    // False with lastError() set when it cannot be opened or is in use.
    bool open(const std::string& name);
    void close();
    bool isOpen() const { return mFd >= 0; }
    int lastError() const { return mError; }
    int fd() const { return mFd; }

    // The port's present state.
    bool getState(termios& io);
    // Sets the state (taking effect at once).
    bool setState(const termios& io);
    // getState, applySerialLine, setState in one.
    bool configure(const SSerialLine& line);

    // Bytes that have arrived, up to size, without waiting: the count, 0 for
    // none, -1 on a failed read.
    long readAvailable(void* buffer, size_t size);
    // Waits up to timeoutMs (negative: no limit) for something to arrive,
    // then reads as readAvailable; a hang-up, a line error, or nothing to
    // read after the line said there was, is a failed read.
    long readWait(void* buffer, size_t size, int timeoutMs);
    // Writes all bytes; the count written or -1.
    long write(const void* buffer, size_t size);

private:
    int mFd = -1;
    int mError = 0;
};

}  // namespace platform

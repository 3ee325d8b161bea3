#pragma once
// A pseudo-terminal pair standing in for a serial line: the program opens the
// slave's path as its port, the test plays the device on the master side.
// The slave stays open here too, so that the master never sees a hang-up
// while the port under test is closed and opened again.
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace test_support {

class PtyPair {
public:
    PtyPair()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) std::abort();
        path_ = name;
        termios io{};
        ::tcgetattr(slave_, &io);
        ::cfmakeraw(&io);
        ::tcsetattr(slave_, TCSANOW, &io);
    }
    ~PtyPair()
    {
        if (master_ >= 0) ::close(master_);
        ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& path() const { return path_; }
    int master() const { return master_; }
    int slave() const { return slave_; }
    // The device goes away: the master side closes.
    void hangUp()
    {
        ::close(master_);
        master_ = -1;
    }

    void send(const std::string& bytes) const
    {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        // Let the line discipline hand the bytes over before the port reads.
        ::tcdrain(master_);
        pollfd watch{slave_, POLLIN, 0};
        ::poll(&watch, 1, 2000);
    }
    // What the program wrote so far (waits briefly for the first byte).
    std::vector<unsigned char> received(int waitMs = 500) const
    {
        std::vector<unsigned char> bytes;
        pollfd watch{master_, POLLIN, 0};
        while (::poll(&watch, 1, bytes.empty() ? waitMs : 50) > 0) {
            unsigned char chunk[256];
            const ssize_t got = ::read(master_, chunk, sizeof chunk);
            if (got <= 0) break;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        return bytes;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace test_support

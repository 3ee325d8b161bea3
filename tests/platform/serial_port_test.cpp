/*
 * Checks the serial layer at three levels: COM names turned into device paths, line codes turned
 * into termios flags, and a port opened on a real descriptor. The last group redirects a COM
 * number with setSerialDevicePath, to a pseudo-terminal or to a path that cannot serve, and then
 * opens the port by its COM name. These redirections live outside the fixture, so it clears them
 * after each test.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/pty_pair.h"

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    void TearDown() override { platform::resetSerialDevicePaths(); }
};

TEST_F(SerialPortTest, NamesMapToDevices)
{
    struct Case {
        const char* name;
        const char* path;
    } const cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"com9", "/dev/ttyS8"},
        {"COM12", "/dev/ttyS11"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COMx", "COMx"},
    };
    // COMn becomes ttyS(n-1), so COM12 gives ttyS11, and the case of the prefix does not matter. A
    // name without a number after COM, or one that is already a path, comes back unchanged.
    for (const Case& c : cases) EXPECT_EQ(platform::serialDevicePath(c.name), c.path) << c.name;
    platform::setSerialDevicePath(2, "/dev/ttyUSB3");
    EXPECT_EQ(platform::serialDevicePath("COM2"), "/dev/ttyUSB3");
    EXPECT_EQ(platform::serialDevicePath("COM3"), "/dev/ttyS2");
    platform::setSerialDevicePath(2, "");
    EXPECT_EQ(platform::serialDevicePath("COM2"), "/dev/ttyS1");
}

TEST_F(SerialPortTest, LineCodesMapToTermios)
{
    // The line lists baud rate, data bits, parity code and stop code. {300, 5, 3, 2} must give
    // CS5, mark parity (PARENB, PARODD and CMSPAR together) and CSTOPB; stop codes 1 and 2 both
    // set CSTOPB.
    struct Case {
        platform::SSerialLine line;
        bool ok;
        tcflag_t size, parity, stop;
        speed_t speed;
    } const cases[] = {
        {{9600, 8, 0, 0}, true, CS8, 0, 0, B9600},
        {{9600, 7, 1, 0}, true, CS7, PARENB | PARODD, 0, B9600},
        {{19200, 6, 2, 1}, true, CS6, PARENB, CSTOPB, B19200},
        {{300, 5, 3, 2}, true, CS5, PARENB | PARODD | CMSPAR, CSTOPB, B300},
        {{115200, 8, 4, 0}, true, CS8, PARENB | CMSPAR, 0, B115200},
        {{9600, 4, 0, 0}, false, 0, 0, 0, 0},
        {{9600, 9, 0, 0}, false, 0, 0, 0, 0},
        {{9600, 8, 5, 0}, false, 0, 0, 0, 0},
        {{9600, 8, -1, 0}, false, 0, 0, 0, 0},
        {{9600, 8, 0, 3}, false, 0, 0, 0, 0},
        {{9601, 8, 0, 0}, false, 0, 0, 0, 0},
        {{0, 8, 0, 0}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        termios io{};
        // Both flags start set, so a success has something to clear and a refusal something to
        // preserve.
        io.c_lflag = ICANON | ECHO;
        const termios before = io;
        ASSERT_EQ(platform::applySerialLine(c.line, io), c.ok) << c.line.baudRate << " " << c.line.dataBits
                                                               << " " << c.line.parity << " " << c.line.stopBits;
        if (!c.ok) {
            EXPECT_EQ(io.c_lflag, before.c_lflag);
            continue;
        }
        EXPECT_EQ(io.c_cflag & CSIZE, c.size);
        EXPECT_EQ(io.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ(io.c_cflag & CSTOPB, c.stop);
        EXPECT_EQ(cfgetispeed(&io), c.speed);
        EXPECT_EQ(cfgetospeed(&io), c.speed);
        EXPECT_EQ(io.c_lflag & (ICANON | ECHO), 0u);
        // With VMIN at 0 a read may return without data instead of blocking until a byte arrives.
        EXPECT_EQ(io.c_cc[VMIN], 0);
    }
}

TEST_F(SerialPortTest, PtyCarriesBytesBothWays)
{
    test_support::PtyPair pty;
    platform::setSerialDevicePath(4, pty.path());
    platform::SerialPort port;
    ASSERT_TRUE(port.open("COM4"));
    ASSERT_TRUE(port.configure({19200, 8, 0, 2}));
    termios io{};
    ASSERT_TRUE(port.getState(io));
    EXPECT_EQ(cfgetospeed(&io), B19200);
    EXPECT_NE(io.c_cflag & CSTOPB, 0u);

    unsigned char buffer[16];
    // An idle open line gives 0, which callers must tell apart from the -1 of a closed or failed
    // port.
    EXPECT_EQ(port.readAvailable(buffer, sizeof buffer), 0);
    pty.send("ab\n");
    EXPECT_EQ(port.readWait(buffer, sizeof buffer, 2000), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "ab\n");

    const unsigned char out[] = {0x78, 0xFA};
    EXPECT_EQ(port.write(out, 2), 2);
    EXPECT_EQ(pty.received(), std::vector<unsigned char>({0x78, 0xFA}));
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.readAvailable(buffer, 1), -1);
}

// Once the far end has gone, reads fail at once instead of finding nothing
// for ever.
TEST_F(SerialPortTest, AHungUpLineFailsTheRead)
{
    test_support::PtyPair pty;
    platform::setSerialDevicePath(4, pty.path());
    platform::SerialPort port;
    ASSERT_TRUE(port.open("COM4"));
    pty.hangUp();
    unsigned char buffer[4];
    EXPECT_EQ(port.readWait(buffer, sizeof buffer, 2000), -1);
    EXPECT_EQ(port.lastError(), EIO);
    // The error has to persist, even for a call that does not wait.
    EXPECT_EQ(port.readWait(buffer, sizeof buffer, 0), -1);
}

TEST_F(SerialPortTest, MissingDeviceFailsWithError)
{
    platform::setSerialDevicePath(5, "/nonexistent/ttyZ");
    platform::SerialPort port;
    EXPECT_FALSE(port.open("COM5"));
    EXPECT_NE(port.lastError(), 0);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortTest, PlainFileIsNoPort)
{
    // The null device opens like any file but is no terminal, so opening the path is not enough to
    // make a port.
    platform::setSerialDevicePath(6, "/dev/null");
    platform::SerialPort port;
    EXPECT_FALSE(port.open("COM6"));
}

}  // namespace

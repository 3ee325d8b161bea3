/*
 * Drives the tablet reader through a pseudo-terminal that stands in for its serial port, beside
 * checks of the line parser, the corner projection and the port-name settings. The fixture points
 * port 3 at the terminal and fills the global pad settings, which open() reads, so a test changes
 * them before opening. Tablet lines are sent before the call that reads them, because reader and
 * sender share one thread and a read waits for input. Setting gQuit is what ends a wait with
 * nothing to read.
 */
#include "shell/devices/digitizer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "platform/serial_port.h"
#include "shell/startup/engine_globals.h"
#include "shell/devices/serial_settings.h"
#include "shell/startup/settings.h"
#include "support/pty_pair.h"
#include "support/temp_folder.h"

namespace {

using test_support::CurrentFolder;
using test_support::TempFolder;

// Arc-seconds of the "sfo" chart's edges; west longitudes wrapped east.
constexpr double kSfoLower = 37 * 3600.0 + 36 * 60.0;
constexpr double kSfoUpper = 37 * 3600.0 + 38 * 60.0;
// West longitudes are subtracted from the full circle of 1,296,000 arc-seconds: 122 degrees 23
// minutes is 440,580, giving 855,420. The right edge comes to 855,480, so longitude still grows
// from left to right.
constexpr double kSfoLeft = 1296000.0 - (122 * 3600.0 + 23 * 60.0);
constexpr double kSfoRight = 1296000.0 - (122 * 3600.0 + 22 * 60.0);

SPadCoord corner(double x, double y, double lat, double lon)
{
    SPadCoord point;
    point.x = x;
    point.y = y;
    point.lat = lat;
    point.lon = lon;
    return point;
}

TEST(TabletLine, ParsesOrGivesZeros)
{
    // A line needs three comma-separated fields: "1,2" gives zeros. One bad field clears both
    // results, so "1,inf,1" gives 0,0 and not 1,0. Infinities, NaN and overflowing numbers such as
    // 1e400 count as bad, while a trailing carriage return is accepted.
    struct Case {
        const char* line;
        double x, y;
    } const cases[] = {
        {"12.5,7,1", 12.5, 7.0}, {"-3,4e2,0\r", -3.0, 400.0}, {"1,2", 0, 0}, {"", 0, 0},
        {"abc", 0, 0}, {"nan,1,1", 0, 0}, {"1,inf,1", 0, 0}, {"1e400,1,1", 0, 0}, {"1;2;3", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that the parser writes the zeros itself instead of leaving the
        // outputs untouched.
        double x = 99.0;
        double y = 99.0;
        parseTabletLine(c.line, x, y);
        EXPECT_EQ(x, c.x) << c.line;
        EXPECT_EQ(y, c.y) << c.line;
    }
}

TEST(TabletLine, CoincidingCornersKeepTheCornersValue)
{
    const SPadCoord a = corner(5, 5, 100, 200);
    // Same pad position as the first corner but another chart position, so the span between the
    // corners is 5 - 5 = 0 on both axes. Interpolating would divide by that zero; the result has
    // to be the first corner's 100 and 200 even for a pen at 9,9.
    const SPadCoord same = corner(5, 5, 300, 400);
    double lat = 0.0;
    double lon = 0.0;
    projectPadPoint(corner(9, 9, 0, 0), a, same, same, lat, lon);
    EXPECT_EQ(lat, 100.0);
    EXPECT_EQ(lon, 200.0);
}

// The pad settings and device paths are process-wide, so they are saved and put back around each
// test.
class DigitizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order here is the order of the indexes in TearDown.
        mSaved = {padComPort, padBaudRate, padBits, padParity, padStopBits};
        padComPort = 3;
        padBaudRate = 9600;
        padBits = 8;
        padParity = 2;
        padStopBits = 0;
        platform::setSerialDevicePath(3, mPty.path());
    }
    void TearDown() override
    {
        padComPort = mSaved[0];
        padBaudRate = mSaved[1];
        padBits = mSaved[2];
        padParity = mSaved[3];
        padStopBits = mSaved[4];
        // A test or its watchdog may have set the flag; left at 1 it would end the waits of the
        // tests that follow.
        gQuit = 0;
        platform::resetSerialDevicePaths();
    }

    // Returns the message of the exception open() raises, or an empty string when it raises none,
    // which matches no expected message in the failure table. The text is copied into the string
    // while the exception still exists.
    static std::string raisedBy(CDigitizer& pad)
    {
        try {
            pad.open();
        } catch (const VRK_WinException& exception) {
            EXPECT_STREQ(exception.getUserMessageText(), "An internal error has occurred.");
            EXPECT_STREQ(exception.getFile(), "core/pad");
            return exception.getMessage();
        }
        return "";
    }

    test_support::PtyPair mPty;
    std::array<int32_t, 5> mSaved{};
};

TEST_F(DigitizerTest, QuickCalibrationMapsPointsOnTheChart)
{
    CDigitizer pad;
    pad.open();
    ASSERT_TRUE(pad.isOpen());
    // All ten lines are queued first because quickCalibrate reads them in one blocking call. The
    // corners come in the order lower left, lower right, upper left, upper right, and one line
    // ends in a carriage return and newline to cover both endings.
    mPty.send("1,1,1\n2,2,1\r\n3,3,1\n"  // the three trial clicks
              "0,0,1\n100,0,1\n0,200,1\n100,200,1\n"  // the corners
              "0,0,1\n0,100,1\n100,200,1\n");  // the three check clicks
    pad.quickCalibrate("SFO");
    EXPECT_EQ(pad.lowerLeft.lat, kSfoLower);
    EXPECT_EQ(pad.lowerLeft.lon, kSfoLeft);
    EXPECT_EQ(pad.upperRight.lat, kSfoUpper);
    EXPECT_EQ(pad.upperRight.lon, kSfoRight);
    EXPECT_EQ(pad.lowerRight.x, 100.0);
    EXPECT_EQ(pad.upperLeft.y, 200.0);

    // The calibrated pad is 100 wide and 200 high. The point 50,50 is therefore half way across
    // and a quarter of the way up: latitude 135,360 + 120 / 4 = 135,390 and longitude 855,450.
    struct Case {
        const char* line;
        double lat, lon;
    } const cases[] = {
        {"0,0,1\n", kSfoLower, kSfoLeft},
        {"0,100,1\n", (kSfoLower + kSfoUpper) / 2, kSfoLeft},
        {"100,200,1\n", kSfoUpper, kSfoRight},
        {"50,50,1\n", kSfoLower + (kSfoUpper - kSfoLower) / 4, (kSfoLeft + kSfoRight) / 2},
    };
    for (const Case& c : cases) {
        mPty.send(c.line);
        const SPadCoord point = pad.getPoint();
        EXPECT_DOUBLE_EQ(point.lat, c.lat) << c.line;
        EXPECT_DOUBLE_EQ(point.lon, c.lon) << c.line;
    }
}

TEST_F(DigitizerTest, UnknownChartLeavesZeros)
{
    CDigitizer pad;
    pad.open();
    // An unknown name still uses up all ten lines. The corners keep their pad positions, so
    // upperRight.x is 1, and only their latitudes and longitudes stay zero.
    mPty.send("1,1,1\n1,1,1\n1,1,1\n0,0,1\n1,0,1\n0,1,1\n1,1,1\n0,0,1\n0,0,1\n0,0,1\n");
    pad.quickCalibrate("lax");
    EXPECT_EQ(pad.lowerLeft.lat, 0.0);
    EXPECT_EQ(pad.upperRight.lon, 0.0);
    EXPECT_EQ(pad.upperRight.x, 1.0);
}

TEST_F(DigitizerTest, LongLineKeepsItsFirst255Characters)
{
    CDigitizer pad;
    pad.open();
    // The first line has 304 characters before its newline. The read keeps 255 and drops the other
    // 49, so the next read starts cleanly at "4,5,1".
    mPty.send(std::string(300, '7') + ",1,1\n4,5,1\n");
    // One element more than the line length, for the terminating null.
    char line[kTabletLineLength + 1];
    pad.readLine(line);
    EXPECT_EQ(std::string(line), std::string(255, '7'));
    const SPadCoord next = pad.readRawPoint();
    EXPECT_EQ(next.x, 4.0);
    EXPECT_EQ(next.y, 5.0);
    // A raw point carries the pad position only; no chart position is worked out for it.
    EXPECT_EQ(next.lat, 0.0);
}

TEST_F(DigitizerTest, QuittingEndsTheWait)
{
    CDigitizer pad;
    pad.open();
    // Nothing was sent, so the flag must be up before the read, which would otherwise block this
    // thread.
    gQuit = 1;
    const SPadCoord point = pad.readRawPoint();
    EXPECT_EQ(point.x, 0.0);
    EXPECT_EQ(pad.getChar(), 0);
}

// Ends a wait that would otherwise last for ever, so that a fault fails the
// test instead of hanging it.
class QuitAfter {
public:
    explicit QuitAfter(std::chrono::milliseconds delay)
        : mThread([this, delay] {
              std::unique_lock<std::mutex> lock(mMutex);
              // wait_for returns the predicate's value, so it is false only when the delay ran out
              // before the destructor set mFinished.
              if (!mDone.wait_for(lock, delay, [this] { return mFinished; })) gQuit = 1;
          })
    {
    }
    ~QuitAfter()
    {
        {
            // The flag changes under the mutex so that the notification can't fall between the
            // thread's check of it and its going to sleep.
            std::lock_guard<std::mutex> lock(mMutex);
            mFinished = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mFinished = false;
    // Declared last so that the mutex, condition and flag are constructed before the thread starts
    // using them.
    std::thread mThread;
};

TEST_F(DigitizerTest, AHungUpTabletFailsTheRead)
{
    CDigitizer pad;
    pad.open();
    ASSERT_TRUE(pad.isOpen());
    mPty.hangUp();
    std::string message;
    {
        // The inner block ends the watchdog before gQuit is examined; its destructor joins the
        // thread, so the flag can't change after that.
        QuitAfter watchdog(std::chrono::seconds(5));
        try {
            pad.getChar();
        } catch (const VRK_WinException& exception) {
            message = exception.getMessage();
            EXPECT_STREQ(exception.getUserMessageText(), "An internal error has occurred.");
        }
    }
    EXPECT_EQ(message, "CDigitizer::getChar - Digitizer may not be open");
    // Still 0: the read ended by its own exception and not because the watchdog fired.
    EXPECT_EQ(gQuit, 0);
}

TEST_F(DigitizerTest, PortSettingsReachTheLine)
{
    padBaudRate = 4800;
    padStopBits = 2;
    CDigitizer pad;
    pad.open();
    ASSERT_TRUE(pad.isOpen());
    termios io{};
    // Line settings belong to the terminal device, so those applied through the reader's
    // descriptor can be read back through this one.
    ASSERT_EQ(tcgetattr(mPty.slave(), &io), 0);
    EXPECT_EQ(cfgetospeed(&io), B4800);
    EXPECT_NE(io.c_cflag & CSTOPB, 0u);
    pad.close();
    EXPECT_FALSE(pad.isOpen());
}

TEST_F(DigitizerTest, OpenFailures)
{
    // The first row names a device that doesn't exist. Each of the others keeps the working 3,
    // 9600, 8, 2, 0 and changes a single setting to a refused value.
    struct Case {
        int port, baud, bits, parity, stop;
        const char* message;
    } const cases[] = {
        {4, 9600, 8, 2, 0, "CDigitizer::open - Bad handle "},
        {3, 9601, 8, 2, 0, "CDigitizer::open - Unable to set com state"},
        {3, 9600, 9, 2, 0, "CDigitizer::open - Unable to set com state"},
        {3, 9600, 8, 5, 0, "CDigitizer::open - Unable to set com state"},
        {3, 9600, 8, 2, 3, "CDigitizer::open - Unable to set com state"},
    };
    platform::setSerialDevicePath(4, "/nonexistent/ttyZ");
    for (const Case& c : cases) {
        padComPort = c.port;
        padBaudRate = c.baud;
        padBits = c.bits;
        padParity = c.parity;
        padStopBits = c.stop;
        CDigitizer pad;
        EXPECT_EQ(raisedBy(pad), c.message);
        EXPECT_FALSE(pad.isOpen());
    }
}

TEST_F(DigitizerTest, PortZeroLeavesTheTabletClosed)
{
    // Port 0 means no tablet: open() returns without an exception, and later reads give zeros at
    // once instead of waiting or throwing, even with a line queued on the terminal.
    padComPort = 0;
    CDigitizer pad;
    pad.open();
    EXPECT_FALSE(pad.isOpen());
    mPty.send("5,5,1\n");
    const SPadCoord point = pad.getPoint();
    EXPECT_EQ(point.x, 0.0);
    EXPECT_EQ(point.lat, 0.0);
    EXPECT_EQ(pad.getChar(), 0);
}

TEST_F(DigitizerTest, CalibrationFileRoundTrips)
{
    TempFolder folder;
    // Calibration files use the relative folder .\data, so the test runs inside its temporary
    // folder. Declared after that folder, this object is destroyed before it.
    CurrentFolder inside(folder.path());
    CDigitizer pad;
    // A missing file is reported by the result 0, whereas a failed save throws.
    EXPECT_EQ(pad.loadCalibration("last.clb"), 0);
    try {
        pad.saveCalibration("last.clb");
        ADD_FAILURE() << "saved without a data folder";
    } catch (const VRK_WinException& exception) {
        EXPECT_STREQ(exception.getMessage(), "Could not save file .\\data\\last.clb");
    }
    std::filesystem::create_directories(folder.path() / "data");
    // Fractions, a negative and a large value check that the written text keeps enough digits to
    // read the same numbers back.
    pad.lowerLeft = corner(1.5, 2.25, kSfoLower, kSfoLeft);
    pad.lowerRight = corner(100, 2, kSfoLower, kSfoRight);
    pad.upperLeft = corner(0.125, 200, kSfoUpper, kSfoLeft);
    pad.upperRight = corner(-3, 1e6, kSfoUpper, kSfoRight);
    pad.saveCalibration("last.clb");
    const std::string text = folder.read("data/last.clb");
    EXPECT_NE(text.find("<lwrl> ---- lower left ----"), std::string::npos) << text;
    EXPECT_LT(text.find("<lat_>"), text.find("<xloc>"));

    // A fresh object, so the values compared below can only have come from the file.
    CDigitizer back;
    ASSERT_EQ(back.loadCalibration("last.clb"), 1);
    const SPadCoord* const written[] = {&pad.lowerLeft, &pad.lowerRight, &pad.upperLeft, &pad.upperRight};
    const SPadCoord* const read[] = {&back.lowerLeft, &back.lowerRight, &back.upperLeft, &back.upperRight};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(read[k]->x, written[k]->x) << k;
        EXPECT_DOUBLE_EQ(read[k]->y, written[k]->y) << k;
        EXPECT_DOUBLE_EQ(read[k]->lat, written[k]->lat) << k;
        EXPECT_DOUBLE_EQ(read[k]->lon, written[k]->lon) << k;
    }
}

TEST(SerialSettings, PortNamesComeFromTheSettingsFile)
{
    TempFolder folder;
    CurrentFolder inside(folder.path());
    folder.write("system/zav.ini", "[Serial]\r\nCOM3=/dev/ttyUSB0\r\nCOM9=/dev/ttyACM1\r\n");
    readSerialPortNames();
    EXPECT_EQ(platform::serialDevicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(platform::serialDevicePath("COM9"), "/dev/ttyACM1");
    // COM2 isn't in the settings file and keeps its default device; the file replaces only the
    // names it lists.
    EXPECT_EQ(platform::serialDevicePath("COM2"), "/dev/ttyS1");
    platform::resetSerialDevicePaths();
}

}  // namespace

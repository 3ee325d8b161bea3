/*
 * Checks a serial flight console at two levels. The decoder tests feed bytes from memory to
 * decodeConsoleMessage, which keeps half-read messages and button states in an SConsoleState from
 * call to call. The console tests construct CPrecisionFlightControl with COM7 pointed at a
 * pseudo-terminal, so a test can send console bytes on one side and read back what the class
 * wrote. Construction opens the port according to the globals usePFC and PFCCOMPort, so the
 * fixtures set these before a console is made and put them back afterwards.
 */
#include "shell/devices/precision_flight_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "render/input/joystick.h"
#include "shell/controls/analog_axis.h"
#include "shell/startup/settings.h"
#include "support/pty_pair.h"
#include "control_test_support.h"

using namespace std::string_literals;

namespace {

// Bytes handed out one call at a time, as a port would.
class CBytes : public CConsoleByteSource {
public:
    explicit CBytes(std::string bytes) : mBytes(std::move(bytes)) { }
    bool readByte(uint8_t& byte) override
    {
        // Running dry is not final: add() appends behind mAt, so a later read goes on with the
        // first unread byte.
        if (mAt >= mBytes.size()) return false;
        byte = static_cast<uint8_t>(mBytes[mAt++]);
        return true;
    }
    void add(const std::string& more) { mBytes += more; }

private:
    std::string mBytes;
    size_t mAt = 0;
};

// All channels start at 63, so a test can tell an untouched channel from one that a message has
// set.
SConsoleState freshState()
{
    SConsoleState state{};
    for (float& channel : state.channels) channel = 63.0f;
    return state;
}

// Decodes like ReadInput, then collects the changes as GetButtonState hands them on.
std::vector<int> changesAfter(SConsoleState& state, CBytes& bytes)
{
    // Stops at the first call that returns 0, or after ten calls, so one poll can leave bytes for
    // the next.
    for (int count = 0; count < 10; ++count)
        if (!decodeConsoleMessage(state, bytes)) break;
    std::vector<int> changed;
    for (int index = 0; index < kConsoleButtonCount; ++index) {
        // A button counts as changed while seen and reported differ. Making them equal afterwards
        // lists each change once, which is why an empty read after a selector move gives no
        // buttons.
        if (state.seen[index] != state.reported[index]) changed.push_back(index);
        state.seen[index] = state.reported[index];
    }
    return changed;
}

// Statuses from 0x90 start a group of eight buttons each: 0x93 with data 1 gives 3 * 8 + 1 = 25.
// For 0x9A the data are bits instead, so 5 sets 80 and 82, and 0x0A then flips all four lights.
// Single buttons carry their number in the status, as 0xB3 for 128 + 3 = 131.
TEST(ConsoleDecoder, MessagesReportTheirButtons)
{
    struct Case {
        const char* what;
        // The s suffix keeps zero data bytes. As a plain literal, "\x90\x00" would end after 0x90
        // and the message would stay incomplete.
        std::vector<std::string> reads;  // bytes arriving before each poll
        std::vector<std::vector<int>> changes;  // buttons reported after each poll
    } const cases[] = {
        {"fuel selector reported once", {"\x93\x01"s, "\x93\x02"s, ""s}, {{25}, {26}, {}}},
        {"flaps to hold is silent", {"\x90\x01"s, "\x90\x00"s}, {{1}, {}}},
        {"cowl flaps R neutral silent", {"\x96\x00"s}, {{}}},
        {"transponder off reports", {"\x94\x00"s}, {{32}}},
        {"lights from 0x9A data 5", {"\x9A\x05"s, "\x9A\x0A"s}, {{80, 82}, {80, 81, 82, 83}}},
        {"single buttons on and off", {"\xB3"s, "\xA3"s}, {{131}, {131}}},
        {"radio only switching on", {"\xD3"s, "\xC3"s, "\xD3"s}, {{147}, {}, {147}}},
        {"parking brake and CWS", {"\xD5\xD8"s, "\xC5\xC8"s}, {{149, 152}, {}}},
        {"landing gear both ways", {"\xD2"s, "\xC2"s}, {{146}, {146}}},
        {"data out of step skipped", {"\x05\x07\xB0"s, ""s, ""s}, {{}, {}, {128}}},
        {"0xE0 message ignored", {"\xE1\x05\xB1"s}, {{129}}},
    };
    for (const Case& c : cases) {
        // State and bytes are new for each case but last through its steps, since later steps
        // depend on earlier ones. The second 0xD3 is reported again because the silent 0xC3
        // between them cleared the radio button.
        SConsoleState state = freshState();
        CBytes bytes("");
        for (size_t step = 0; step < c.reads.size(); ++step) {
            bytes.add(c.reads[step]);
            // A stray data byte makes the decoder return 0 and so uses up a whole poll: 0x05 and
            // 0x07 cost two polls before 0xB0 reports button 128. The byte after 0xE1 belongs to
            // that message and does not end the poll.
            EXPECT_EQ(changesAfter(state, bytes), c.changes[step]) << c.what << " step " << step;
        }
    }
}

TEST(ConsoleDecoder, ChannelMessageSplitAcrossReads)
{
    SConsoleState state = freshState();
    CBytes bytes("\x85");
    // A status byte alone still returns 1, because a byte was used. The channel keeps its old
    // value until the data byte arrives, here 0x40 = 64 for channel 5.
    EXPECT_EQ(decodeConsoleMessage(state, bytes), 1);
    EXPECT_TRUE(state.hasPending);
    EXPECT_EQ(state.channels[5], 63.0f);
    bytes.add("\x40");
    EXPECT_EQ(decodeConsoleMessage(state, bytes), 1);
    EXPECT_FALSE(state.hasPending);
    EXPECT_EQ(state.channels[5], 64.0f);
    EXPECT_EQ(decodeConsoleMessage(state, bytes), 0);
}

TEST(ConsoleDecoder, StatusInPlaceOfDataStartsTheNextMessage)
{
    SConsoleState state = freshState();
    CBytes bytes(std::string("\x85\x90\x02", 3));
    // The first call meets 0x90 where data for 0x85 was due. It drops the channel message but
    // keeps 0x90, which the second call pairs with 0x02 to set button 2.
    EXPECT_EQ(decodeConsoleMessage(state, bytes), 1);
    EXPECT_EQ(state.channels[5], 63.0f);
    EXPECT_EQ(decodeConsoleMessage(state, bytes), 1);
    EXPECT_EQ(state.reported[2], 1);
    EXPECT_EQ(state.channels[5], 63.0f);
}

// Indexes without a button give an empty string rather than null. Names are not unique: 155 and
// 156 are both the battery master.
TEST(ConsoleDecoder, ButtonNames)
{
    struct Case {
        int index;
        const char* name;
    } const cases[] = {
        {0, "Flaps - Hold"}, {36, "Transponder Mode - Test"}, {75, "Magneto R - Both"},
        {83, "Taxi Light"}, {133, "Pause"}, {155, "Battery Master"}, {156, "Battery Master"},
        {158, "Alternator R"}, {3, ""}, {84, ""}, {134, ""}, {159, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(consoleButtonName(c.index), c.name) << c.index;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mUsePFC = usePFC;
        std::memcpy(mPort, PFCCOMPort, sizeof mPort);
        mAxes = gAnalogAxes;
        std::strcpy(PFCCOMPort, "COM7");
        // COM7 must lead to the pseudo-terminal before a test makes a console, because the
        // constructor already opens the port.
        platform::setSerialDevicePath(7, mPty.path());
    }
    // Runs even when an ASSERT ends the test early, so changed globals and the COM7 mapping do not
    // leak into later tests.
    void TearDown() override
    {
        usePFC = mUsePFC;
        std::memcpy(PFCCOMPort, mPort, sizeof mPort);
        gAnalogAxes = mAxes;
        platform::resetSerialDevicePaths();
    }

    test_support::PtyPair mPty;
    int32_t mUsePFC = 0;
    char mPort[sizeof PFCCOMPort] = {};
    SAnalogAxisTable mAxes{};
};

TEST_F(ConsoleTest, OpensSendsStartBytesAndDecodes)
{
    usePFC = 1;
    mPty.send("\xB0\xB1");  // stale before start-up: drained, not reported
    auto console = std::make_unique<CPrecisionFlightControl>();
    ASSERT_TRUE(console->IsDeviceAvailable());
    EXPECT_EQ(mPty.received(), std::vector<unsigned char>({0x78, 0xFA}));
    termios io{};
    ASSERT_EQ(tcgetattr(mPty.slave(), &io), 0);
    // The line settings are read from the slave side, the end the console opened. A clear CSTOPB
    // means one stop bit.
    EXPECT_EQ(cfgetospeed(&io), B9600);
    EXPECT_EQ(io.c_cflag & CSTOPB, 0u);

    // Console buttons are numbered after the joystick buttons, so each console index is offset by
    // this base.
    const int base = joystickButtonCount();
    // The stale 0xB0 would have been button 128, so 0 here shows that it was drained.
    EXPECT_EQ(console->GetButtonState(base + 128), 0);
    EXPECT_EQ(console->GetButtonCount(), 160);
    EXPECT_EQ(console->GetButtonState(255), 0);
    // One past the last of the 160 buttons gives -1, which differs from the 0 of a button that is
    // up.
    EXPECT_EQ(console->GetButtonState(base + 160), -1);
    CKey unbound;  // a binding without a console button is never down
    EXPECT_EQ(console->IsBindingDown(&unbound), 0);

    mPty.send("\x93\x01\x85");
    console->Poll();
    EXPECT_EQ(console->GetButtonState(base + 25), 1);
    // Reading a press hands it on, so a second read without new bytes gives 0.
    EXPECT_EQ(console->GetButtonState(base + 25), 0);
    // The data byte for the 0x85 that ended the last poll; the pending status has to survive
    // between polls.
    mPty.send("\x20");
    console->Poll();

    // Channel 5 (throttle 1, reversed) at 0x20; channel 0 (X, as read) at the centre.
    gAnalogAxes.rows[6].unipolar = 1;
    gAnalogAxes.rows[0].unipolar = 0;
    gAnalogAxes.rows[10].unipolar = 0;
    // Rows go by axis, not by channel: axis 6 reads channel 5. Unipolar gives 0..1, so 0x20
    // reversed is 1 - 32/127, about 0.75. Otherwise the range is -1..1, and a channel at 63 lands
    // just beside zero, at about -0.008 as read and +0.008 reversed.
    EXPECT_FLOAT_EQ(console->GetAxisValue(6), 1.0f - 32.0f / 127.0f);
    EXPECT_FLOAT_EQ(console->GetAxisValue(0), 63.0f / 127.0f * 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(console->GetAxisValue(10), (1.0f - 63.0f / 127.0f) * 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(console->GetAxisValue(3), 1.0f);
    for (int axis : {0, 1, 2, 6, 10, 14}) EXPECT_TRUE(console->IsAxisAvailable(axis)) << axis;
    for (int axis : {3, 4, 5, 7, 15}) EXPECT_FALSE(console->IsAxisAvailable(axis)) << axis;

    char name[kButtonNameSize] = "x";
    char device[kButtonNameSize] = "x";
    console->GetButtonName(base + 147, name, device);
    EXPECT_STREQ(name, "Radio");
    EXPECT_STREQ(device, "PFC PCATD");

    // Settle takes what is waiting as already handed on.
    mPty.send("\xD2");
    console->Settle();
    // 0xD2 switches button 146 on, but Settle has already marked the change as seen.
    EXPECT_EQ(console->GetButtonState(base + 146), 0);
}

TEST_F(ConsoleTest, LastInstanceClosesThePort)
{
    usePFC = 1;
    auto first = std::make_unique<CPrecisionFlightControl>();
    auto second = std::make_unique<CPrecisionFlightControl>();
    EXPECT_EQ(CPrecisionFlightControl::instanceCount(), 2);
    // Both consoles share one open port, so the start bytes are sent once and not per instance.
    EXPECT_EQ(mPty.received(), std::vector<unsigned char>({0x78, 0xFA}));
    first.reset();
    EXPECT_TRUE(CPrecisionFlightControl::isPortOpen());
    second.reset();
    EXPECT_FALSE(CPrecisionFlightControl::isPortOpen());
    EXPECT_EQ(CPrecisionFlightControl::instanceCount(), 0);
    // Closed: the port can be taken again.
    platform::SerialPort port;
    EXPECT_TRUE(port.open("COM7"));
}

TEST_F(ConsoleTest, MissingPortStaysClosed)
{
    usePFC = 1;
    platform::setSerialDevicePath(7, "/nonexistent/tty");
    CPrecisionFlightControl console;
    EXPECT_FALSE(console.IsDeviceAvailable());
    // The index is a valid console button; -1 comes from the port being closed.
    EXPECT_EQ(console.GetButtonState(joystickButtonCount()), -1);
    // A closed console holds no binding down.
    CKey key;
    EXPECT_EQ(console.IsBindingDown(&key), 0);
    EXPECT_EQ(console.IsBindingDown(nullptr), 0);
    EXPECT_EQ(console.IsKeyDown(12345), 0);
}

class ConsoleOffTest : public control_test::ControlTest {
protected:
    void SetUp() override
    {
        mUsePFC = usePFC;
        usePFC = 0;
        std::memcpy(mPort, PFCCOMPort, sizeof mPort);
        std::strcpy(PFCCOMPort, "COM7");
        platform::setSerialDevicePath(7, mPty.path());
        // The base set-up comes last so that it already finds the console switched off.
        control_test::ControlTest::SetUp();
    }
    void TearDown() override
    {
        control_test::ControlTest::TearDown();
        usePFC = mUsePFC;
        std::memcpy(PFCCOMPort, mPort, sizeof mPort);
        platform::resetSerialDevicePaths();
    }
    test_support::PtyPair mPty;
    int32_t mUsePFC = 0;
    char mPort[sizeof PFCCOMPort] = {};
};

TEST_F(ConsoleOffTest, NoControlAndNothingSent)
{
    CControlIter walk(gControlEventManager->GetDeviceControls());
    while (!walk.isDone()) EXPECT_NE(walk.next()->GetId(), STag('PFC '));
    EXPECT_TRUE(mPty.received(100).empty());
    // Made anyway, it stays closed.
    CPrecisionFlightControl console;
    EXPECT_FALSE(console.IsDeviceAvailable());
    for (int axis = 0; axis < kControlAxisCount; ++axis) EXPECT_FALSE(console.IsAxisAvailable(axis));
    // Button 25 exists on an open console, so -1 shows that this one never opened.
    EXPECT_EQ(console.GetButtonState(joystickButtonCount() + 25), -1);
    EXPECT_TRUE(mPty.received(100).empty());
}

TEST_F(ConsoleOffTest, FactoryMakesTheConsoleWhenOn)
{
    // Switched on before SetUpDevices, which decides then whether to make the console. The start
    // bytes checked below prove that the port was opened too.
    usePFC = 1;
    gControlEventManager->SetUpDevices();
    bool found = false;
    CControlIter walk(gControlEventManager->GetDeviceControls());
    while (!walk.isDone())
        if (walk.next()->GetId() == STag('PFC ')) found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(mPty.received(), std::vector<unsigned char>({0x78, 0xFA}));
}

}  // namespace

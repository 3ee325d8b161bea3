/*
 * Drives the joystick layer with virtual SDL sticks and checks what it leaves in the shared button
 * array, the device records and the analog axis rows. A test attaches sticks and fills rows first,
 * then calls openDirectInput, which assigns button places and settles the rows' bindings. It then
 * moves the virtual controls and calls pollJoysticks, which carries the new state into the buttons
 * and rows. The fixture lends the layer its own axis table and puts the previous table and axis
 * identifiers back afterwards.
 */
#include "render/input/joystick.h"

#include "platform/haptic_device.h"
#include "virtual_joysticks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using joystick_test::VirtualJoysticks;

// A table of rows the tests set up themselves, handed to the joystick layer
// for the test's length.
class JoystickTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!mSticks.ready()) GTEST_SKIP() << "no virtual joysticks here";
        mPreviousTable = analogAxisTable();
        // Cleared rows have enabled 0, which is off, so a test is affected just by the rows it
        // sets up.
        std::memset(&mTable, 0, sizeof mTable);
        mTable.count = kAnalogAxisCount;
        setAnalogAxisTable(&mTable);
        // The identifiers are read and set through calls of their own, so swapping the table is
        // not relied on to preserve them.
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) mGuids[axis] = getAxisGUID(axis);
    }
    void TearDown() override
    {
        closeDirectInput();
        // mTable dies with the fixture, so the layer must not keep pointing at it.
        setAnalogAxisTable(mPreviousTable);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
            uint32_t parts[4];
            mGuids[axis].toParts(parts);
            setAxisGUID(axis, parts[0], parts[1], parts[2], parts[3]);
        }
    }

    // Call before openDirectInput. An enabled of -1 takes the axis from any joystick, 0 turns the
    // row off, and 1 takes it from the device whose identifier bindRow gives. The raw value and
    // the range ends are left as they are.
    void setRow(int axis, int32_t deviceAxis, int32_t enabled, uint8_t inverted = 0, uint8_t swapped = 0)
    {
        SAnalogAxis& row = mTable.rows[axis];
        row.deviceAxis = deviceAxis;
        row.enabled = enabled;
        row.invertedByDefault = inverted;
        row.swapped = swapped;
    }

    // Matters for rows with enabled 1. The identifier is passed on as four 32-bit words, the form
    // setAxisGUID takes.
    void bindRow(int axis, const platform::SJoystickGUID& guid)
    {
        uint32_t parts[4];
        guid.toParts(parts);
        setAxisGUID(axis, parts[0], parts[1], parts[2], parts[3]);
    }

    VirtualJoysticks mSticks;
    SAnalogAxisTable mTable;

private:
    SAnalogAxisTable* mPreviousTable = nullptr;
    platform::SJoystickGUID mGuids[kAnalogAxisCount];
};

// Devices share one array of 256 places in order of opening. Two sticks of 100 buttons fill places
// 0 to 199, so the third gets 256 - 200 = 56 of its 100.
TEST_F(JoystickTest, ButtonsTakeTheNextPlacesUntilTheArrayIsFull)
{
    mSticks.attach(2, 100, 0);
    mSticks.attach(2, 100, 1);
    mSticks.attach(2, 100, 0);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 3);
    EXPECT_EQ(joystickState(), 2);
    EXPECT_EQ(joystickDevice(1)->firstButton, 100);
    EXPECT_EQ(joystickDevice(1)->buttonPlaces, 100);
    EXPECT_EQ(joystickDevice(2)->firstButton, 200);
    EXPECT_EQ(joystickDevice(2)->buttonPlaces, 56);
    EXPECT_EQ(joystickButtonCount(), 256);

    // The third device's last button that has a place, and one past it.
    mSticks.setButton(2, 55, true);
    // This would be place 200 + 56 = 256, one past the end, and must be dropped.
    mSticks.setButton(2, 56, true);
    mSticks.setButton(1, 0, true);
    mSticks.setHat(1, 0, SDL_HAT_UP);  // its entries would lie past the array
    ASSERT_EQ(pollJoysticks(), 1);
    const uint8_t* buttons = joystickButtons();
    EXPECT_EQ(buttons[255], 1);
    EXPECT_EQ(buttons[100], 1);
    int pressed = 0;
    for (int p = 0; p < kJoystickButtonPlaces; ++p) pressed += buttons[p];
    // The sum shows that neither the button without a place nor the hat marked some other entry.
    EXPECT_EQ(pressed, 2);
}

// A hat takes eight entries after the device's buttons, clockwise from up. With three buttons, the
// first hat has entries 3 to 10 and the second 11 to 18.
TEST_F(JoystickTest, HatsSetOneOfTheirEightEntries)
{
    mSticks.attach(2, 3, 2);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 1);
    SJoystickRecord* device = joystickDevice(0);
    EXPECT_EQ(device->objectMask, kObjectBitX | kObjectBitY | kObjectBitHat0 | (kObjectBitHat0 << 1));
    EXPECT_EQ(device->firstHatEntry, 3);

    struct Case {
        Uint8 hat;
        int entry;  // -1: none
    };
    const Case cases[] = {
        {SDL_HAT_CENTERED, -1}, {SDL_HAT_UP, 0},   {SDL_HAT_RIGHTUP, 1},  {SDL_HAT_RIGHT, 2},
        {SDL_HAT_RIGHTDOWN, 3}, {SDL_HAT_DOWN, 4}, {SDL_HAT_LEFTDOWN, 5}, {SDL_HAT_LEFT, 6},
        {SDL_HAT_LEFTUP, 7},
    };
    for (const Case& c : cases) {
        mSticks.setHat(0, 1, c.hat);
        pollJoysticks();
        const uint8_t* buttons = joystickButtons();
        for (int e = 0; e < 8; ++e) {
            EXPECT_EQ(buttons[3 + 8 + e], e == c.entry ? 1 : 0) << "hat " << int(c.hat) << " entry " << e;
            EXPECT_EQ(buttons[3 + e], 0);  // the first hat stays centred
        }
    }

    std::string deviceName, objectName;
    // Entry 12 is the second hat's entry 1, up and right. Names count from 1 while indexes count
    // from 0.
    getButtonName(3 + 8 + 1, deviceName, objectName);
    EXPECT_EQ(deviceName, "Stick 1");
    EXPECT_EQ(objectName, "Hat Switch 2 Up Right");
    getButtonName(2, deviceName, objectName);
    EXPECT_EQ(objectName, "Button 3");
    // Both strings are preset to show that a lookup without a result leaves them untouched.
    deviceName = objectName = "kept";
    getButtonName(256, deviceName, objectName);
    getButtonName(3 + 16, deviceName, objectName);  // no device has it
    EXPECT_EQ(deviceName, "kept");
    EXPECT_EQ(objectName, "kept");
}

// A consumer takes a press by writing 0 into the shared array. Polling must not set the entry
// again while the button is still held; a release has to be polled before the next press counts.
TEST_F(JoystickTest, AClearedPressStaysClearedUntilReleased)
{
    mSticks.attach(2, 4, 0);
    openDirectInput();
    // The pointer is fetched once and reused, so the array has to stay in place between polls.
    uint8_t* buttons = joystickButtons();
    mSticks.setButton(0, 2, true);
    pollJoysticks();
    EXPECT_EQ(buttons[2], 1);
    pollJoysticks();
    EXPECT_EQ(buttons[2], 1);  // held and not taken: stays 1
    buttons[2] = 0;            // a consumer takes the press
    pollJoysticks();
    EXPECT_EQ(buttons[2], 0);
    pollJoysticks();
    EXPECT_EQ(buttons[2], 0);
    mSticks.setButton(0, 2, false);
    pollJoysticks();
    EXPECT_EQ(buttons[2], 0);
    mSticks.setButton(0, 2, true);
    pollJoysticks();
    EXPECT_EQ(buttons[2], 1);
}

// Rows with enabled -1 are settled axis by axis, so X may come from one stick and Y from another
// in the same poll.
TEST_F(JoystickTest, AnyJoystickAxisGoesToTheFirstDeviceThatMovesIt)
{
    mSticks.attach(3, 0, 0);
    mSticks.attach(3, 0, 0);
    setRow(0, 0, -1);
    setRow(1, 1, -1);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 2);
    mSticks.setAxis(1, 0, 20000);  // only the second device moves X
    mSticks.setAxis(0, 1, -5000);  // both report Y off centre: the first wins
    mSticks.setAxis(1, 1, 7000);
    pollJoysticks();
    EXPECT_EQ(mTable.rows[0].rawValue, 20000);
    EXPECT_EQ(mTable.rows[0].lowEnd, -32767);
    EXPECT_EQ(mTable.rows[0].highEnd, 32767);
    EXPECT_EQ(mTable.rows[0].centre, 0);
    EXPECT_EQ(mTable.rows[1].rawValue, -5000);

    mSticks.setAxis(0, 1, -32768);  // SDL's extra negative value reads as the end of the range
    pollJoysticks();
    // The range is symmetric, -32767 to 32767, so -32768 is limited to its low end.
    EXPECT_EQ(mTable.rows[1].rawValue, -32767);
}

// Covers rows bound to an attached device, bound to a missing one, and turned off, together with
// how the two flags set the direction of the range.
TEST_F(JoystickTest, RowsBoundToADeviceTakeOnlyItsAxis)
{
    mSticks.attach(6, 0, 0);
    mSticks.attach(6, 0, 0);
    openDirectInput();
    // The identifier is known only once the device has been opened, so the test opens, copies it,
    // closes, and opens again with the rows bound.
    platform::SJoystickGUID second = joystickDevice(1)->instanceGUID;
    ASSERT_FALSE(second == joystickDevice(0)->instanceGUID);
    closeDirectInput();

    setRow(2, 5, 1);  // bound to the second device
    bindRow(2, second);
    setRow(3, 2, 1);  // bound to a device that is not attached
    platform::SJoystickGUID missing;
    missing.data1 = 0x12345678;
    bindRow(3, missing);
    setRow(4, 3, 0);  // off
    setRow(6, 2, 1, /*inverted*/ 1);
    bindRow(6, second);
    setRow(7, 2, 1, /*inverted*/ 1, /*swapped*/ 1);
    bindRow(7, second);
    openDirectInput();
    EXPECT_EQ(mTable.rows[2].enabled, 1);
    // Opening rewrites the row itself: a binding whose device is absent falls back to -1 and keeps
    // its axis number.
    EXPECT_EQ(mTable.rows[3].enabled, -1);  // any joystick now
    EXPECT_EQ(mTable.rows[3].deviceAxis, 2);
    EXPECT_EQ(findDeviceForAxis(2), joystickDevice(1));
    // No single device belongs to a row that listens to any joystick, nor to one that is off.
    EXPECT_EQ(findDeviceForAxis(3), nullptr);
    EXPECT_EQ(findDeviceForAxis(4), nullptr);

    mSticks.setAxis(0, 5, 1000);
    mSticks.setAxis(1, 5, 2000);
    mSticks.setAxis(0, 3, 3000);
    mSticks.setAxis(1, 2, 4000);
    pollJoysticks();
    // Both sticks moved axis 5, by 1000 and 2000; the bound row shows the second stick's value.
    EXPECT_EQ(mTable.rows[2].rawValue, 2000);
    EXPECT_EQ(mTable.rows[4].rawValue, 0);  // off rows are not filled
    EXPECT_EQ(mTable.rows[6].rawValue, 4000);
    // Inversion exchanges the range ends and leaves the raw value alone, so 4000 stays 4000.
    EXPECT_EQ(mTable.rows[6].lowEnd, 32767);  // inverted by default: exchanged
    EXPECT_EQ(mTable.rows[6].highEnd, -32767);
    EXPECT_EQ(mTable.rows[7].lowEnd, -32767);  // inverted and swapped: not exchanged
    EXPECT_EQ(mTable.rows[7].highEnd, 32767);
}

// Two units of one model (same vendor, product and name) each have their own
// identity; settings that hold the model's identifier bind to the first unit.
TEST_F(JoystickTest, TwoUnitsOfOneModelBindAndReadSeparately)
{
    mSticks.attach(6, 0, 0, "Yoke", 0x0777);
    mSticks.attach(6, 0, 0, "Yoke", 0x0777);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 2);
    ASSERT_TRUE(joystickDevice(0)->modelGUID == joystickDevice(1)->modelGUID);
    const platform::SJoystickGUID first = joystickDevice(0)->instanceGUID;
    const platform::SJoystickGUID second = joystickDevice(1)->instanceGUID;
    ASSERT_FALSE(first == second);
    // The model identifier is equal for both units and differs from the first unit's own
    // identifier, so it can't tell them apart.
    const platform::SJoystickGUID model = joystickDevice(0)->modelGUID;
    EXPECT_FALSE(first == model);
    closeDirectInput();

    setRow(0, 0, 1);
    // The bindings are crossed, row 0 to the second unit and row 1 to the first, so a layer that
    // ignored them and went by order would fail.
    bindRow(0, second);
    setRow(1, 0, 1);
    bindRow(1, first);
    setRow(2, 1, 1);
    bindRow(2, model);  // written before units had their own identity
    openDirectInput();
    EXPECT_EQ(findDeviceForAxis(0), joystickDevice(1));
    EXPECT_EQ(findDeviceForAxis(1), joystickDevice(0));
    EXPECT_EQ(findDeviceForAxis(2), joystickDevice(0));
    // Reopened, each unit keeps its identity.
    EXPECT_TRUE(joystickDevice(1)->instanceGUID == second);

    mSticks.setAxis(0, 0, 1111);
    mSticks.setAxis(1, 0, 2222);
    mSticks.setAxis(0, 1, 3333);
    mSticks.setAxis(1, 1, 4444);
    pollJoysticks();
    // Rows 0 and 1 read the same axis number from different units. Row 2, bound by model, reads
    // axis 1 of the first unit: 3333, not 4444.
    EXPECT_EQ(mTable.rows[0].rawValue, 2222);
    EXPECT_EQ(mTable.rows[1].rawValue, 1111);
    EXPECT_EQ(mTable.rows[2].rawValue, 3333);
}

// The stick has axes 0 and 1 alone. Row 2 asks for axis 5 and row 3 for a number beyond the device
// axes used here; both must keep the value they had.
TEST_F(JoystickTest, AxesTheDeviceLacksAreLeftAlone)
{
    mSticks.attach(2, 1, 0);
    setRow(2, 5, -1);  // Z rotation
    setRow(3, 99, -1);
    // A value other than 0 tells a row left alone from one that was reset.
    mTable.rows[2].rawValue = 77;
    openDirectInput();
    pollJoysticks();
    EXPECT_EQ(mTable.rows[2].rawValue, 77);
    EXPECT_EQ(mTable.rows[3].rawValue, 0);
}

// Device axes 6 and 7 are the two sliders. The mask 0xFF has eight bits set, one for each of the
// six axes and two sliders.
TEST_F(JoystickTest, SlidersComeAfterTheSixAxes)
{
    mSticks.attach(8, 0, 0);
    // The rows are chosen out of order to show that deviceAxis, not the row's position, picks the
    // slider.
    setRow(14, 6, -1);
    setRow(10, 7, -1);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 1);
    EXPECT_EQ(joystickDevice(0)->objectMask, 0xFFu);
    EXPECT_EQ(joystickDevice(0)->sliderCount, 2);
    mSticks.setAxis(0, 6, 111);
    mSticks.setAxis(0, 7, 222);
    pollJoysticks();
    EXPECT_EQ(mTable.rows[14].rawValue, 111);
    EXPECT_EQ(mTable.rows[10].rawValue, 222);
}

// Losing a stick makes the poll reopen the devices, which drops the lost one from the count. After
// such a reopen a device must have been read before another loss leads to the next one, which
// keeps a failing device from causing a reopen on each poll.
TEST_F(JoystickTest, ALostDeviceReopensEverythingOnce)
{
    mSticks.attach(2, 2, 0);
    mSticks.attach(2, 2, 0);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 2);
    mSticks.detach(0);
    EXPECT_EQ(pollJoysticks(), 1);
    EXPECT_EQ(joystickDeviceCount(), 1);
    EXPECT_EQ(joystickState(), 2);
    mSticks.detach(1);
    EXPECT_EQ(pollJoysticks(), 1);  // no device has read since the last reopen
    // The count still includes the stick just detached, because this poll did not reopen.
    EXPECT_EQ(joystickDeviceCount(), 1);
    mSticks.attach(2, 2, 0);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 1);
    // This successful read is what lets the next loss reopen the devices.
    EXPECT_EQ(pollJoysticks(), 1);  // reads
    // Virtual sticks keep counting: the third one attached is number 2, though the first two are
    // gone.
    mSticks.detach(2);
    EXPECT_EQ(pollJoysticks(), 1);
    EXPECT_EQ(joystickDeviceCount(), 0);
    EXPECT_EQ(joystickState(), 0);
    // With the last stick gone the state is 0, and polling reports 0 instead of 1.
    EXPECT_EQ(pollJoysticks(), 0);
}

// Opening succeeds without a stick: the layer counts as open while its state is 0, and a poll
// leaves the rows' values alone.
TEST_F(JoystickTest, WithoutJoysticksNothingIsPolled)
{
    setRow(0, 0, -1);
    mTable.rows[0].rawValue = 5;
    openDirectInput();
    EXPECT_TRUE(directInputOpen());
    EXPECT_EQ(joystickState(), 0);
    EXPECT_EQ(pollJoysticks(), 0);
    EXPECT_EQ(mTable.rows[0].rawValue, 5);
    closeDirectInput();
    EXPECT_FALSE(directInputOpen());
}

// At namespace scope so that the hook's lambda can reach it without a capture.
int gRecreated = 0;

TEST_F(JoystickTest, OpeningAsksTheEffectsToRecreateThemselves)
{
    gRecreated = 0;
    // The hooks are global, so the whole set is saved here and put back at the end of the test.
    SJoystickHooks previous = gJoystickHooks;
    gJoystickHooks.recreateForceEffects = [] { ++gRecreated; };
    openDirectInput();
    openDirectInput();
    // Both calls count, though the devices were not closed in between and no stick is attached.
    EXPECT_EQ(gRecreated, 2);
    gJoystickHooks = previous;
}

// The identifier is 16 bytes: a 32-bit field, two 16-bit fields and eight single bytes. The parts
// are the same bytes read as four little-endian words, so data2 is the low half of part 1 and
// data3 the high half: 0x1234 and 0xABCD give 0xABCD1234.
TEST(JoystickGUID, PartsAreTheIdentifierAsItLiesInMemory)
{
    const uint8_t bytes[16] = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0xCD, 0xAB, 1, 2, 3, 4, 5, 6, 7, 8};
    platform::SJoystickGUID guid = platform::SJoystickGUID::fromBytes(bytes);
    EXPECT_EQ(guid.data1, 0x12345678u);
    EXPECT_EQ(guid.data2, 0x1234u);
    EXPECT_EQ(guid.data3, 0xABCDu);
    uint32_t parts[4];
    guid.toParts(parts);
    EXPECT_EQ(parts[0], 0x12345678u);
    EXPECT_EQ(parts[1], 0xABCD1234u);
    EXPECT_EQ(parts[2], 0x04030201u);
    EXPECT_EQ(parts[3], 0x08070605u);
    // The way back from the parts must give an equal identifier, since bindings are stored and
    // restored in that form.
    EXPECT_TRUE(platform::SJoystickGUID::fromParts(parts) == guid);
}

}  // namespace

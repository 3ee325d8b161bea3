/*
 * Drives a virtual joystick through the input layer and checks how rows of the global axis table
 * turn raw readings into values from -1 to 1, or from 0 to 1 for unipolar rows. The usual path is
 * to set a device axis, poll, and ask for the row's value; some tests write a row's range,
 * switches or raw value directly instead. All of them work on the same global table and null zone.
 * The last test needs no stick and expects the table to hold its startup values.
 */
#include "shell/controls/analog_axis.h"

#include "../render/virtual_joysticks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using joystick_test::VirtualJoysticks;

// The global table with one virtual stick of six axes attached; the table and
// the null zone are put back afterwards.
class AnalogAxisTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!mSticks.ready()) GTEST_SKIP() << "no virtual joysticks here";
        // The copy is taken before the axes are attached and the devices opened, so it holds the
        // table as it was before either step could touch it.
        std::memcpy(&mSaved, &gAnalogAxes, sizeof mSaved);
        mSavedNullZone = gNullZone;
        attachAnalogAxes();
        mSticks.attach(6, 2, 0);
        openDirectInput();
        // A fatal check, because without an opened stick the readings below would mean nothing.
        ASSERT_EQ(joystickState(), 2);
    }
    void TearDown() override
    {
        closeDirectInput();
        std::memcpy(&gAnalogAxes, &mSaved, sizeof mSaved);
        gNullZone = mSavedNullZone;
    }

    // Sets the stick's axis and polls; returns the row's normalised value.
    float valueAt(int axis, int deviceAxis, int raw)
    {
        // The two numbers count different things: axis is a row of the table, deviceAxis an axis
        // of the stick, so row 6 is fed by device axis 2. The new reading reaches the row only
        // through the poll.
        mSticks.setAxis(0, deviceAxis, raw);
        pollJoysticks();
        return analogAxisValue(axis);
    }

    VirtualJoysticks mSticks;

private:
    SAnalogAxisTable mSaved;
    float mSavedNullZone = 0;
};

TEST_F(AnalogAxisTest, StickReadingsPassTheNullZone)
{
    struct Case {
        int raw;
        float expected;
    };
    // The null zone is cut off and the rest stretched back to full range, so half deflection gives
    // 0.425 / 0.925, about 0.459, and full deflection still gives 1.
    const float half = (0.5f - 0.075f) / 0.925f;
    const Case cases[] = {
        {0, 0.0f},
        {1638, 0.0f},  // 5 % of full deflection
        {-1638, 0.0f},
        {32767, 1.0f},
        {-32767, -1.0f},
        {-32768, -1.0f},
        {16384, half},
        {-16384, -half},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(valueAt(0, 0, c.raw), c.expected, 1e-4) << c.raw;  // X Axis row
        EXPECT_NEAR(valueAt(1, 1, c.raw), c.expected, 1e-4) << c.raw;  // Y Axis row
    }
    gNullZone = 0.0f;  // off for every row
    // Without a null zone the plain scaling shows: the distance from the low end, 1638 + 32767,
    // over half the span of 65534, less 1, gives about 0.05 where 0 was read before.
    EXPECT_NEAR(valueAt(0, 0, 1638), 1638.0f * 2 / 65534 + 32767.0f * 2 / 65534 - 1, 1e-6);
}

TEST_F(AnalogAxisTest, ThrottleReadsReversedUnlessSwapped)
{
    // Throttle 1: Z axis, any joystick, inverted by default, unipolar, no null zone.
    EXPECT_NEAR(valueAt(6, 2, 32767), 0.0f, 1e-6);
    // The row is inverted, so the low end of the stick's travel is full throttle. A reading of
    // 1000 gives 31767 / 65534, about 0.485, just under the middle.
    EXPECT_NEAR(valueAt(6, 2, -32767), 1.0f, 1e-6);
    EXPECT_NEAR(valueAt(6, 2, 0), 0.5f, 1e-4);
    EXPECT_NEAR(valueAt(6, 2, 1000), 0.5f - 1000.0f / 65534, 1e-4);  // no null zone
    // Swapping cancels the default inversion, so the high end now reads 1.
    gAnalogAxes.rows[6].swapped = 1;
    EXPECT_NEAR(valueAt(6, 2, 32767), 1.0f, 1e-6);
    EXPECT_NEAR(valueAt(6, 2, -32767), 0.0f, 1e-6);
}

TEST_F(AnalogAxisTest, NoValueWithoutARangeOrAJoystick)
{
    // Equal ends leave no span to scale by, so the row has no value, yet it still counts as
    // available.
    gAnalogAxes.rows[0].lowEnd = 500;
    gAnalogAxes.rows[0].highEnd = 500;
    EXPECT_EQ(analogAxisValue(0), kNoAxisValue);
    EXPECT_EQ(analogAxisValue(-1), kNoAxisValue);
    EXPECT_EQ(analogAxisValue(kAnalogAxisCount), kNoAxisValue);
    EXPECT_TRUE(isAnalogAxisAvailable(0));
    EXPECT_FALSE(isAnalogAxisAvailable(3));  // Trim is off by default
    closeDirectInput();
    // Row 1 still has its proper range, so the missing value here comes from the closed input
    // alone.
    EXPECT_EQ(analogAxisValue(1), kNoAxisValue);
    EXPECT_FALSE(isAnalogAxisAvailable(0));
}

TEST_F(AnalogAxisTest, ReadingsOutsideAnOrderedRangeAreClamped)
{
    gAnalogAxes.rows[4].enabled = -1;  // right toe brake: X rotation, unipolar
    EXPECT_NEAR(valueAt(4, 3, -32767), 0.0f, 1e-6);
    // Written after the poll and read without another one, so 40000 stays in the row. Unclamped it
    // would give 72767 / 65534, about 1.11.
    gAnalogAxes.rows[4].rawValue = 40000;
    gAnalogAxes.rows[4].lowEnd = -32767;
    gAnalogAxes.rows[4].highEnd = 32767;
    EXPECT_NEAR(analogAxisValue(4), 1.0f, 1e-6);
}

TEST(AnalogAxisTable, DefaultsAndFileNames)
{
    struct Row {
        int32_t deviceAxis;
        int32_t enabled;
        const char* group;
        uint8_t inverted, noNullZone, unipolar;
        const char* fileName;
    };
    // Rows may share a device axis: trim and all four throttles read axis 2, but only the first
    // throttle is enabled. In the same way only the first mixture and the first propeller row
    // start enabled.
    const Row rows[kAnalogAxisCount] = {
        {0, -1, "X Axis", 0, 0, 0, "XAxis"},           {1, -1, "Y Axis", 0, 0, 0, "YAxis"},
        {5, -1, "Rudder", 0, 0, 0, "RudderAxis"},      {2, 0, "Trim", 0, 0, 0, "TrimAxis"},
        {3, 0, "Brakes", 0, 0, 1, "RBrakeAxis"},       {4, 0, "Brakes", 0, 0, 1, "LBrakeAxis"},
        {2, -1, "Throttle", 1, 1, 1, "Throttle1Axis"}, {2, 0, "Throttle", 1, 1, 1, "Throttle2Axis"},
        {2, 0, "Throttle", 1, 1, 1, "Throttle3Axis"},  {2, 0, "Throttle", 1, 1, 1, "Throttle4Axis"},
        {7, -1, "Mixture", 0, 1, 1, "Mixture1Axis"},   {7, 0, "Mixture", 0, 1, 1, "Mixture2Axis"},
        {7, 0, "Mixture", 0, 1, 1, "Mixture3Axis"},    {7, 0, "Mixture", 0, 1, 1, "Mixture4Axis"},
        {6, -1, "Prop", 0, 1, 1, "Prop1Axis"},         {6, 0, "Prop", 0, 1, 1, "Prop2Axis"},
        {6, 0, "Prop", 0, 1, 1, "Prop3Axis"},          {6, 0, "Prop", 0, 1, 1, "Prop4Axis"},
    };
    EXPECT_EQ(gAnalogAxes.count, 18);
    EXPECT_STREQ(gAnalogAxes.rows[4].displayName, "Right Toe Brake");
    EXPECT_STREQ(gAnalogAxes.rows[13].displayName, "Fuel Mixture 4");
    EXPECT_FLOAT_EQ(gNullZone, 0.075f);
    for (int i = 0; i < kAnalogAxisCount; ++i) {
        const SAnalogAxis& row = gAnalogAxes.rows[i];
        EXPECT_EQ(row.deviceAxis, rows[i].deviceAxis) << i;
        EXPECT_EQ(row.enabled, rows[i].enabled) << i;
        EXPECT_STREQ(row.groupName, rows[i].group) << i;
        EXPECT_EQ(row.invertedByDefault, rows[i].inverted) << i;
        EXPECT_EQ(row.noNullZone, rows[i].noNullZone) << i;
        EXPECT_EQ(row.unipolar, rows[i].unipolar) << i;
        // Name and index are looked up in both directions, so each name must belong to exactly one
        // row.
        EXPECT_STREQ(analogAxisName(i), rows[i].fileName);
        EXPECT_EQ(analogAxisIndex(rows[i].fileName), i);
    }
    // 18 is one past the last row. Names are matched with their exact case, and an unknown or null
    // name gives -1.
    EXPECT_EQ(analogAxisName(18), nullptr);
    EXPECT_EQ(analogAxisIndex("xaxis"), -1);
    EXPECT_EQ(analogAxisIndex("Prop5Axis"), -1);
    EXPECT_EQ(analogAxisIndex(nullptr), -1);
    EXPECT_EQ(analogAxisTable(), &gAnalogAxes);
}

}  // namespace

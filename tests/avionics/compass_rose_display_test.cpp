// The compass rose display's pointers: where they point with the heading up,
// where the deviation bar sits and how it blinks, and what a shaft outside
// the table draws.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avionics/glass/compass_rose_display.h"
#include "glass_fixture.h"
#include "foundation/time/frame_time.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle_fakes.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"

namespace {

using glass_test::TestRose;
using test_support::MappedFrame;
using test_support::RestoredValue;

constexpr double kRoseDegree = 3.1415926535898 / 180.0;

// A 240-pixel rose of radius 100 on a black frame, warmed up, with only the
// first pointer in white (rose, ticks and symbol draw black).
class RoseTest : public ::testing::Test {
protected:
    RoseTest()
    {
        gFrameTime = 0;
        gFrameBuffer.xMin = 0;
        gFrameBuffer.yMin = 0;
        gFrameBuffer.xMax = 239;
        gFrameBuffer.yMax = 239;
        rose.SetOwner(vehicle.get());
        rose.setRect(0, 0, 240, 240);
        rose.CGlassSurface::Initialize();
        rose.SetWarmUpClock(15.0f);
        rose.SetRadius(100.0f);
        rose.SetCenterX(120.0f);
        rose.SetCenterY(120.0f);
        rose.SetShowRose(0);
        rose.SetPointer1Color(255, 255, 255);
        rose.ShowPointer1(1);
        rose.SetPointer1Head(2);
        heading(0.0);
    }
    ~RoseTest() override { rose.SetOwner(nullptr); }

    void heading(double degrees) { vehicle->SetAngles(SVector(0.0, degrees * kRoseDegree, 0.0)); }
    void clear()
    {
        for (int y = 0; y < 240; ++y) std::memset(gFrameBuffer.rows[y], 0, 240 * 4);
    }
    uint32_t pixel(int x, int y) const { return reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y])[x]; }
    // The middle of the lit pixels of a row, or -1 when none is lit.
    double litMiddle(int y) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < 240; ++x) {
            if (!pixel(x, y)) continue;
            if (first < 0) first = x;
            last = x;
        }
        return first < 0 ? -1.0 : (first + last) / 2.0;
    }
    int litCount() const
    {
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) n += pixel(x, y) != 0;
        return n;
    }

    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    MappedFrame frame_{240, 240, 32};
    RestoredValue<FrameBufferDesc> savedBuffer_{gFrameBuffer};
    RestoredValue<SGlassBlinkClock> savedBlink_{gGlassBlinkClock};
    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
    TestRose rose;
};

TEST_F(RoseTest, PointersTurnWithTheHeadingUpRose)
{
    const struct {
        double heading;
        double bearing;
        bool up;
    } cases[] = {{30.0, 30.0, true}, {30.0, 120.0, false}, {0.0, 0.0, true}, {300.0, 30.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.bearing);
        clear();
        heading(c.heading);
        rose.SetPointer1Shaft(CHawkerCompassRoseDisplay::MODE_POINTER_NEEDLE);
        rose.SetPointer1Bearing(static_cast<float>(c.bearing * kRoseDegree));
        rose.Draw();
        // 70 px out: straight up, or to the right.
        EXPECT_EQ(pixel(120, 50) != 0u, c.up) << "up";
        EXPECT_EQ(pixel(190, 120) != 0u, !c.up) << "right";
    }
}

TEST_F(RoseTest, DeviationBarSitsOnTheDotsAndStopsAtFullScale)
{
    // Full scale 60 px, a dot every 30; the bar moves left for a positive
    // deviation with the course up.
    const struct {
        float deviation;
        double middle;
    } cases[] = {{0.0f, 120.0}, {0.5f, 90.0}, {1.0f, 60.0}, {3.0f, 60.0}, {-0.5f, 150.0}, {-7.0f, 180.0}};
    for (const auto& c : cases) {
        clear();
        rose.SetDeviation(c.deviation);
        rose.Draw();
        // Truncation toward zero leaves the bar up to 3 px short on either side.
        EXPECT_NEAR(litMiddle(140), c.middle, 3.0) << c.deviation;
    }
}

TEST_F(RoseTest, AnAlertBlinksOnlyTheBarInYellow)
{
    rose.SetAlert(1);
    const struct {
        float blink;
        bool barShown;
    } cases[] = {{0.1f, false}, {0.3f, false}, {0.5f, true}, {0.9f, true}};
    for (const auto& c : cases) {
        clear();
        gGlassBlinkClock.seconds = c.blink;
        rose.Draw();
        EXPECT_EQ(litMiddle(140) >= 0.0, c.barShown) << c.blink;
        if (c.barShown) {
            EXPECT_EQ(pixel(120, 140), packRgb(255, 255, 0)) << c.blink;
        }
        // The arrow's front shaft keeps the pointer's colour.
        EXPECT_EQ(pixel(120, 60), packRgb(255, 255, 255)) << c.blink;
    }
}

TEST_F(RoseTest, ShaftsAndHeadsOutsideTheTablesDrawNothing)
{
    vehicle_test::RecordingChecks checks;
    rose.SetPointer1Shaft(4);
    rose.SetPointer1Shaft(7);
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"enumMode < MODE_POINTER_COUNT"});
    rose.SetPointer1Head(9);
    rose.Draw();
    EXPECT_EQ(litCount(), 0);
    // In the table again, the same pointer draws.
    rose.SetPointer1Shaft(CHawkerCompassRoseDisplay::MODE_POINTER_HOLLOW);
    rose.SetPointer1Head(CHawkerCompassRoseDisplay::HEAD_ARROW);
    rose.Draw();
    EXPECT_GT(litCount(), 100);
}

}  // namespace

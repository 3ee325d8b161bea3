// The Collins displays' pictures on a 32-bit frame with the block fonts of
// the tests (every text a row of bars, line height 3): the attitude sphere
// in level flight, nose-up and upside down, the lateral deviation pointer at
// full scale, a surface too small for a sphere, the navigation display's
// approach geometry, and golden frames of both displays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <memory>
#include <string>

#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "avionics/radar/weather_radar.h"
#include "avionics/radio/auto_direction_finder.h"
#include "collins_fakes.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/golden_image.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/startup/global_fonts.h"
#include "sim/vehicle/vehicle.h"
#include "support/font_images.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"
#include "systems/cabin/radio_panels.h"

namespace {

using test_support::RestoredValue;
using namespace collins_test;

// The block fonts loaded from a scratch art folder, a mapped frame of the
// test's size with its clip window, and a vehicle in level flight.
class CollinsDrawTest : public ::testing::Test {
protected:
    CollinsDrawTest()
    {
        test_support::writeGlobalFontImages(folder_.path());
        std::filesystem::copy_file(std::string(ZAV_TEST_DATA_DIR) + "/avionics/pfdfont.raw",
                                   folder_.path() / "art" / "pfdfont.raw");
        // Glyph and background keep indexes of their own through a grey
        // ramp palette and the screen's inverse colour map.
        std::string ramp;
        for (int i = 0; i < 256; ++i) ramp.append(3, static_cast<char>(i));
        std::ofstream(folder_.path() / "art" / "default.act", std::ios::binary) << ramp;
        savedPalette_.assign(gDefaultPalette, gDefaultPalette + 256);
        std::memcpy(savedColorMap_.data(), &gColorMap, sizeof gColorMap);
        loadDefaultPalette();
        for (int v = 0; v < 256; ++v) gColorMap[colorMapIndex(v, v, v)] = static_cast<uint8_t>(v);
        loadGlobalFonts();
        gFrameTime = 0;
        vehicle->SetPosition(SPosition(0.0, 0.0, 3000.0));
    }
    ~CollinsDrawTest() override
    {
        freeGlobalFonts();
        // The shared text state must not keep a freed font.
        CDrawSurface::setFont(nullptr);
        frame_.reset();
        setChannelMasks(savedFormat_.redMask, savedFormat_.greenMask, savedFormat_.blueMask);
        std::copy(savedPalette_.begin(), savedPalette_.end(), gDefaultPalette);
        std::memcpy(&gColorMap, savedColorMap_.data(), sizeof gColorMap);
    }

    void frame(int w, int h)
    {
        frame_.reset();
        frame_ = std::make_unique<test_support::MappedFrame>(w, h, 32);
        // Eight bits a channel, so that the golden frames hold the colours.
        setChannelMasks(0xFF0000, 0xFF00, 0xFF);
        gFrameBuffer.xMin = 0;
        gFrameBuffer.yMin = 0;
        gFrameBuffer.xMax = w - 1;
        gFrameBuffer.yMax = h - 1;
        width_ = w;
        height_ = h;
    }
    // A warmed-up display filling the frame.
    template <class Display> void place(Display& display, bool owned = true)
    {
        if (owned) display.SetOwner(vehicle.get());
        display.setRect(0, 0, width_, height_);
        display.Initialize();
        display.SetWarmUpClock(15.0f);
    }
    void attitude(double pitchDegrees, double bankDegrees, double headingDegrees = 0.0)
    {
        vehicle->SetAngles(SVector(pitchDegrees * kCollinsRadiansPerDegree, headingDegrees * kCollinsRadiansPerDegree,
                                   bankDegrees * kCollinsRadiansPerDegree));
    }
    uint32_t pixel(int x, int y) const { return reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y])[x]; }
    int count(uint32_t colour, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) n += pixel(x, y) == colour;
        return n;
    }
    golden::SImage capture() const
    {
        golden::SImage image;
        image.width = width_;
        image.height = height_;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const uint32_t p = pixel(x, y);
                for (const SChannelInfo* c : {&gPixelFormat.red, &gPixelFormat.green, &gPixelFormat.blue})
                    image.rgb.push_back(static_cast<uint8_t>(p >> c->shift));
            }
        return image;
    }

    const SPixelFormat savedFormat_ = gPixelFormat;
    std::vector<PaletteEntry> savedPalette_;
    std::vector<uint8_t> savedColorMap_ = std::vector<uint8_t>(sizeof gColorMap);
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_{folder_.path()};
    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    RestoredValue<FrameBufferDesc> savedBuffer_{gFrameBuffer};
    RestoredValue<SGlassBlinkClock> savedBlink_{gGlassBlinkClock};
    std::unique_ptr<test_support::MappedFrame> frame_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
};

uint32_t skyPixel() { return packRgb(31, 116, 193); }
uint32_t brownPixel() { return packRgb(158, 102, 84); }
uint32_t whitePixel() { return packRgb(255, 255, 255); }
uint32_t greenPixel() { return packRgb(0, 192, 0); }

TEST_F(CollinsDrawTest, TheHorizonMovesWithPitchAndSwapsUpsideDown)
{
    frame(200, 160);
    struct Case {
        const char* name;
        double pitch;  // the vehicle's angle: positive nose down
        int horizon;   // rows below the centre, in pitch units
        bool skyAbove;
    };
    const Case cases[] = {{"level", 0.0, 0, true}, {"5 degrees nose-up", -5.0, 1, true}, {"10 nose-down", 10.0, -2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedPFD pfd;
        place(pfd);
        pfd.HideFlightDirector();
        attitude(c.pitch, 0.0);
        pfd.Draw();
        const float r = pfd.GetSphereRadius();
        ASSERT_EQ(r, (160 - 9) / 2);
        const int x = static_cast<int>(pfd.GetSphereCenterX() + r / 2);
        const int y = static_cast<int>(pfd.GetSphereCenterY() + c.horizon * pfd.GetPitchUnit());
        EXPECT_EQ(pixel(x, y), whitePixel());
        EXPECT_EQ(pixel(x, y - 3), c.skyAbove ? skyPixel() : brownPixel());
        EXPECT_EQ(pixel(x, y + 3), c.skyAbove ? brownPixel() : skyPixel());
        pfd.SetOwner(nullptr);
    }
    // Looping over the top at 100 degrees: the horizon lies far above and
    // the sky fills the sphere.
    LinkedPFD pfd;
    place(pfd);
    attitude(100.0, 0.0);
    pfd.Draw();
    EXPECT_TRUE(pfd.IsInverted());
    const int x = static_cast<int>(pfd.GetSphereCenterX() + pfd.GetSphereRadius() / 2);
    const int y = static_cast<int>(pfd.GetSphereCenterY() + pfd.GetSphereRadius() / 2);
    EXPECT_EQ(pixel(x, y), skyPixel());
    pfd.SetOwner(nullptr);
}

TEST_F(CollinsDrawTest, FullScaleLateralDeviationHidesThePointerOnlyWhenItLandsOnTheOuterDot)
{
    struct Case {
        int height;
        float deviation;
        bool drawn;
    };
    // 145 high: R = 68, 2s = 34 exactly; 143 high: R = 67, 2s = 33.5.
    const Case cases[] = {{145, 1.0f, false}, {145, -1.0f, false}, {143, 1.0f, true}, {143, -1.0f, true}, {145, 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.deviation);
        frame(200, c.height);
        LinkedPFD pfd;
        place(pfd, false);
        pfd.SetLateral(c.deviation);
        pfd.Draw();
        const float s = pfd.GetSphereRadius() / 4.0f;
        const int x = static_cast<int>(pfd.GetSphereCenterX()) + static_cast<int>(-2.0f * s * c.deviation);
        EXPECT_EQ(count(greenPixel(), x - 7, c.height - 16, x + 7, c.height - 4) > 0, c.drawn);
    }
}

TEST_F(CollinsDrawTest, ASurfaceTooSmallForASphereDrawsOnlyTheTapeAndTexts)
{
    frame(10, 120);
    LinkedPFD pfd;
    SteadyAirspeed airspeed;
    airspeed.knots = 120.0;
    pfd.SetAirspeed(&airspeed);
    place(pfd);
    pfd.Draw();
    EXPECT_LT(pfd.GetSphereRadius(), 1.0f);
    EXPECT_EQ(count(skyPixel(), 0, 0, 9, 119), 0);
    EXPECT_EQ(count(brownPixel(), 0, 0, 9, 119), 0);
    // The tape's white edge runs down its right side.
    const int edge = pfd.GetTapeWidth() - 1;
    ASSERT_GE(edge, 0);
    EXPECT_GT(count(whitePixel(), edge, 20, edge, 109), 60);
    // The fonts clip whole glyphs again afterwards.
    EXPECT_EQ(gGlassTinyFont->clip, 0);
    EXPECT_EQ(gGlassTallThinFont->clip, 0);
    pfd.SetOwner(nullptr);
}

TEST_F(CollinsDrawTest, ApproachFormatCutsTheHalfRangeCircleAtFiveSevenths)
{
    frame(200, 160);
    LinkedND nd;
    place(nd);
    nd.NextFormat();
    nd.Draw();
    EXPECT_FLOAT_EQ(nd.GetRadius(), 140.0f);
    EXPECT_FLOAT_EQ(nd.GetCenterX(), 80.0f);
    EXPECT_FLOAT_EQ(nd.GetCenterY(), 138.0f);
    // The circle of radius 70 about (100, 138) in the frame: drawn above
    // row 114, nothing of it from there down.
    EXPECT_GT(count(greenPixel(), 30, 68, 170, 113), 20);
    EXPECT_EQ(count(greenPixel(), 30, 114, 170, 150), 0);
    // The en-route arc keeps the approach's radius and centre.
    nd.NextFormat();
    nd.Draw();
    EXPECT_FLOAT_EQ(nd.GetRadius(), 140.0f);
    EXPECT_FLOAT_EQ(nd.GetCenterY(), 138.0f);
    nd.SetOwner(nullptr);
}

TEST_F(CollinsDrawTest, TheWeatherRadarsPictureLiesBehindTheArcsButNotTheRose)
{
    frame(200, 160);
    LinkedND nd;
    place(nd);
    CWeatherRadar radar;
    radar.SetDisplaySize(200, 160);
    radar.sweepBuffer.assign(radar.sweepBuffer.size(), 0x204060);
    radar.warmUp = 20.0;
    nd.LinkRadar(&radar);
    nd.SetWeatherRadarShown(1);
    // The full rose has no picture behind it.
    nd.Draw();
    EXPECT_EQ(pixel(1, 1), 0u);
    // The approach arc: the radar, sized to the display, at its corner,
    // each channel x 255 / 256.
    nd.NextFormat();
    nd.Draw();
    EXPECT_EQ(radar.width, 200);
    EXPECT_EQ(pixel(1, 1), 0x1F3F5Fu);
    nd.SetOwner(nullptr);
}

TEST_F(CollinsDrawTest, ADisplayTallerThanWideSizesTheSphereByItsWidth)
{
    frame(100, 200);
    LinkedPFD pfd;
    place(pfd, false);
    pfd.Draw();
    EXPECT_EQ(pfd.GetSphereRadius(), (100 - 9) / 2);
    EXPECT_FLOAT_EQ(pfd.GetPitchUnit(), pfd.GetSphereRadius() / 9.0f);
    EXPECT_EQ(pfd.GetSphereCenterY(), 9 + (100 - 9) / 2);
}

TEST_F(CollinsDrawTest, TheTapeStopsAtFourHundredKnots)
{
    frame(200, 400);
    SteadyAirspeed airspeed;
    airspeed.knots = 390.0;
    LinkedPFD pfd;
    pfd.SetAirspeed(&airspeed);
    place(pfd);
    pfd.Draw();
    // The ten-knot ticks alone reach this column; 400 kt lies a tape step
    // above the middle.
    const int x = pfd.GetTapeWidth() - 4;
    const int top = 20 + static_cast<int>(pfd.SpeedToY(400.0f));
    EXPECT_EQ(pixel(x, top), whitePixel());
    EXPECT_EQ(count(whitePixel(), x, 20, x, top - 3), 0);
    // Below the read-out box the ticks go on.
    EXPECT_EQ(pixel(x, 20 + static_cast<int>(pfd.SpeedToY(380.0f))), whitePixel());
    pfd.SetOwner(nullptr);
}

TEST_F(CollinsDrawTest, OnlyTheSelectedVSpeedBugIsDrawnAndItBlinks)
{
    frame(200, 160);
    SteadyAirspeed airspeed;
    airspeed.knots = 120.0;
    LinkedPFD pfd;
    pfd.SetAirspeed(&airspeed);
    place(pfd);
    pfd.ShowTargetSpeed(0);
    for (int bug = 0; bug < 4; ++bug) pfd.SetVSpeed(bug, 112.0f + 4.0f * bug);
    const uint32_t yellow = packRgb(255, 255, 0);
    const uint32_t cyan = packRgb(0, 255, 255);
    struct Case {
        bool select;
        float blink;
        bool yellowDrawn;
        bool cyanDrawn;
    };
    // Unselected bugs are cyan; a selected one is yellow while the blink is on.
    const Case cases[] = {{false, 0.5f, false, true}, {true, 0.5f, true, false}, {true, 0.1f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.select << " " << c.blink);
        if (c.select && pfd.GetSelectedVSpeed() < 0) pfd.SelectNextVSpeed();
        gGlassBlinkClock.seconds = c.blink;
        pfd.Draw();
        std::memset(gFrameBuffer.rows[0], 0, static_cast<size_t>(200 * 160 * 4));
        pfd.Draw();
        const int right = pfd.GetTapeWidth() + 12;
        EXPECT_EQ(count(yellow, 0, 20, right, 150) > 0, c.yellowDrawn);
        EXPECT_EQ(count(cyan, 0, 20, right, 150) > 0, c.cyanDrawn);
    }
    pfd.SetOwner(nullptr);
}

// ---- golden frames

TEST_F(CollinsDrawTest, NavigationDisplayGoldenFrames)
{
    HoldingNavRadio vor;
    auto station = collins_test::navaidOfType(0x11);
    station->SetPosition(SPosition(8.0 * kCollinsSecondsPerMile, 6.0 * kCollinsSecondsPerMile, 0.0));
    vor.Hold(std::move(station));
    HoldingDirectionFinder adf;
    auto beacon = collins_test::navaidOfType(0x20);
    beacon->SetPosition(SPosition(-2.0 * kCollinsSecondsPerMile, 10.0 * kCollinsSecondsPerMile, 0.0));
    adf.Hold(std::move(beacon));
    CNavigationGage gage;
    gage.SetObs(45);
    ModePanel panel;
    panel.bug = 60;
    attitude(0.0, 0.0, 30.0);
    const char* const names[] = {"nd_rose", "nd_approach", "nd_enroute"};
    frame(200, 160);
    LinkedND nd;
    place(nd);
    nd.LinkNavs(&vor, nullptr);
    nd.LinkAdf(&adf);
    nd.LinkGage(&gage);
    nd.LinkPanel(&panel);
    nd.SetCourseMode(CCollinsND::MODE_COURSE_VOR1);
    nd.SetBearingMode(CCollinsND::MODE_COURSE_ADF);
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(names[format]);
        std::memset(gFrameBuffer.rows[0], 0, static_cast<size_t>(200 * 160 * 4));
        nd.AdvanceClock();
        nd.Draw();
        EXPECT_EQ(golden::compareWithGolden(names[format], capture(), 0, 0, "avionics"), "");
        nd.NextFormat();
    }
    nd.SetOwner(nullptr);
}

TEST_F(CollinsDrawTest, PrimaryFlightDisplayGoldenFrames)
{
    struct Case {
        const char* name;
        int width, height;
        double pitch, bank;
        double knots;
        bool bugs;
    };
    const Case cases[] = {
        {"pfd_level", 200, 160, 0.0, 0.0, 0.0, false},
        {"pfd_nose_up", 200, 160, -5.0, 0.0, 0.0, false},
        {"pfd_inverted", 200, 160, 100.0, 0.0, 0.0, false},
        {"pfd_speed_bugs", 200, 160, 0.0, 15.0, 123.4, true},
        {"pfd_tape_only", 10, 120, 0.0, 0.0, 123.4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame(c.width, c.height);
        SteadyAirspeed airspeed;
        airspeed.knots = c.knots;
        LinkedPFD pfd;
        pfd.SetAirspeed(&airspeed);
        place(pfd);
        attitude(c.pitch, c.bank);
        if (c.bugs) {
            pfd.SetVSpeed(CCollinsPFD::VSPEED_V1, 110.0f);
            pfd.SetVSpeed(CCollinsPFD::VSPEED_VR, 120.0f);
            pfd.SetVSpeed(CCollinsPFD::VSPEED_V2, 135.0f);
            pfd.SetShownTarget(140.0f);
            pfd.SetFlightDirector(-3.0f, 10.0f);
        } else {
            pfd.ShowTargetSpeed(0);
            pfd.SetFlightDirector(0.0f, 0.0f);
        }
        // The second frame lays the bugs out on the first one's tape.
        pfd.Draw();
        std::memset(gFrameBuffer.rows[0], 0, static_cast<size_t>(c.width * c.height * 4));
        pfd.Draw();
        EXPECT_EQ(golden::compareWithGolden(c.name, capture(), 0, 0, "avionics"), "");
        pfd.SetOwner(nullptr);
    }
}

}  // namespace

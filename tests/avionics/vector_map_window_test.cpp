// The vector map window and its control strip: the options from the
// settings, zoom and its repeat, the help line, the cursor box, the options
// page and full screen, and the pictures a window needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "avionics/map/vector_control_strip.h"
#include "avionics/map/vector_window.h"
#include "editor/app/zavedit_main.h"
#include "foundation/time/frame_time.h"
#include "shell/startup/sample_data.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/windows/window_classes.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace {

using test_support::MappedFrame;
using test_support::RestoredValue;

// ---------------------------------------------------------------- repeat

TEST(VectorStripRepeat, APressAndReleaseDoNotZoom)
{
    // A fresh strip waits 8192 units before repeating, the value ResetRepeat restores in the next
    // test. Two steps of 2184 leave 8192 - 2184 = 6008 and then 3824, so the count must still be
    // 0.
    CVectorControlStrip strip;
    const float countdowns[] = {6008.0f, 3824.0f};
    for (const float expected : countdowns) {
        strip.StepRepeat(2184.0f);
        EXPECT_FLOAT_EQ(strip.GetRepeatCountdown(), expected);
        EXPECT_EQ(strip.GetRepeatCount(), 0);
    }
}

TEST(VectorStripRepeat, HeldTheCountGrowsEvery40960UnitsOfRepeatTime)
{
    CVectorControlStrip strip;
    std::vector<float> resets;
    int firstZoomEvent = 0;
    int twoEvent = 0;
    int twoRunOut = 0;
    // 400 events reach well past the 276th, where the count becomes 2, so the lower bound on the
    // resets and the limit on the count are also tested late in a long hold.
    for (int event = 1; event <= 400; ++event) {
        const int before = strip.GetRepeatCount();
        const float countdown = strip.GetRepeatCountdown();
        strip.StepRepeat(2184.0f);
        // Worked out from the countdown read before the step, because StepRepeat has already
        // loaded the next countdown by the time it returns. The value after the step is therefore
        // the reset, not what was left.
        const bool ranOut = countdown - 2184.0f <= 0.0f;
        if (ranOut) resets.push_back(strip.GetRepeatCountdown());
        if (!firstZoomEvent && strip.GetRepeatCount() > 0) firstZoomEvent = event;
        if (!twoEvent && strip.GetRepeatCount() == 2) {
            twoEvent = event;
            twoRunOut = static_cast<int>(resets.size());
            // The elapsed time grows by one step per run-out, not per event: 39 run-outs of 2184
            // make 85176. Before the 39th it was 82992, the first multiple of 2184 above 2 x 40960
            // = 81920.
            EXPECT_FLOAT_EQ(strip.GetRepeatElapsed(), 82992.0f + 2184.0f);
        }
        EXPECT_GE(strip.GetRepeatCount(), before);
        EXPECT_LE(strip.GetRepeatCount(), CVectorControlStrip::kMaxRepeatCount);
    }
    // 8192 / 2184 is about 3.75, so the first wait runs out on the fourth event.
    EXPECT_EQ(firstZoomEvent, 4);
    ASSERT_GE(resets.size(), 3u);
    EXPECT_FLOAT_EQ(resets[0], 40960.0f);
    // Each wait is shorter than the last by one step, 40960 - 2184 = 38776 and then 36592, until
    // the floor of 8192 checked below holds it.
    EXPECT_FLOAT_EQ(resets[1], 38776.0f);
    EXPECT_FLOAT_EQ(resets[2], 36592.0f);
    for (const float reset : resets) EXPECT_GE(reset, 8192.0f);
    EXPECT_EQ(twoRunOut, 39);
    // Event 4 plus the 38 waits that follow it. The first 16 waits take 19, 18 and so on down to 4
    // events, 184 in all; the other 22 stay at the floor of 8192 and take 4 each, 88 in all. 4 +
    // 184 + 88 = 276.
    EXPECT_EQ(twoEvent, 276);
    strip.ResetRepeat();
    EXPECT_EQ(strip.GetRepeatCount(), 0);
    // A reset brings back the short first wait of 8192, not the 40960 that follows the first
    // run-out, so the next press starts as on a new strip.
    EXPECT_FLOAT_EQ(strip.GetRepeatCountdown(), 8192.0f);
}

TEST(VectorStripRepeat, TheCursorBoxStaysInsideTheWindow)
{
    // The pointer's position, then the expected corner of the box. The 30 below is measured to the
    // box's centre: for a pointer at y 100 the centre is at 130 and the top at 130 - 10 = 120. At
    // y 260 the box would span 280 to 300, and touching the bottom edge is enough to move it above
    // the pointer, to 235.
    struct Case {
        const char* name;
        int mx, my;
        int x, y;
    };
    // A text of 68 x 8 pixels: a box of 80 x 20 in a window of 400 x 300.
    const Case cases[] = {
        {"in the middle: centred, 30 below", 200, 100, 160, 120},
        {"near the right edge: flush with it", 390, 100, 320, 120},
        {"near the left edge: at 0", 5, 100, 0, 120},
        {"near the bottom: moved up", 200, 260, 160, 235},
        {"near the top: 30 below all the same", 200, 0, 160, 20},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0, w = 0, h = 0;
        CVectorWindow::PlaceCursorBox(c.mx, c.my, 68, 8, 400, 300, &x, &y, &w, &h);
        // The box adds 12 to the text in each direction, 68 + 12 and 8 + 12, wherever the pointer
        // is.
        EXPECT_EQ(w, 80) << c.name;
        EXPECT_EQ(h, 20) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

// ---------------------------------------------------------------- window

// The sample data's pictures as the current folder, a screen of 800 x 600
// and the settings values the window changes put back afterwards.
class VectorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here keeps the test body from running, but TearDown still runs;
        // resetting the empty current_ does nothing then.
        ASSERT_TRUE(writeSampleData(temp_.file("data"), &error)) << error;
        current_ = std::make_unique<test_support::CurrentFolder>(temp_.path() / "data");
    }
    // Ends current_ explicitly while temp_, whose folder it refers to, still exists. The member
    // order gives the same sequence, since current_ is declared after temp_.
    void TearDown() override { current_.reset(); }

    test_support::TempFolder temp_;
    std::unique_ptr<test_support::CurrentFolder> current_;
    // The expected placements are worked out from this size, such as the 799 x 599 of a maximized
    // window and the centred options page.
    MappedFrame frame_{800, 600, 32};
    CVehicle vehicle_;
    // Built with the fixture, so the values are taken before a test body changes them, and put
    // back after the windows local to that body are gone. A setting that a new test or the window
    // changes belongs here too, and the array size must grow with the list.
    RestoredValue<int32_t> saved_[12] = {
        RestoredValue<int32_t>(vectorWinXPos),
        RestoredValue<int32_t>(vectorWinYPos),
        RestoredValue<int32_t>(vectorWinXSize),
        RestoredValue<int32_t>(vectorWinYSize),
        RestoredValue<int32_t>(vectorWinOpen),
        RestoredValue<int32_t>(vectorWindowDistanceMeasurementMode),
        RestoredValue<int32_t>(vectorWindowZoomPercent),
        RestoredValue<int32_t>(vectorWindowDrawAirport),
        RestoredValue<int32_t>(vectorWindowGraphicsMode),
        RestoredValue<int32_t>(vectorWindowDrawCompassPlate),
        RestoredValue<int32_t>(vectorWindowCompassPlateFadeState),
        RestoredValue<int32_t>(vectorWindowDrawCursorInformation),
    };
};

TEST_F(VectorWindowTest, EveryPictureOfTheSampleDataIsUsable)
{
    std::string failure;
    EXPECT_TRUE(CVectorWindow::CheckArt(failure)) << failure;
}

TEST_F(VectorWindowTest, AMissingOrUnfitPictureMakesNoWindow)
{
    // Each case spoils a single file: one missing, one readable but of the wrong height, one
    // holding another picture's bytes and one cut to three bytes. The reason is a piece of text
    // the failure message must contain.
    struct Case {
        const char* file;
        std::string bytes;  // empty: removed
        const char* reason;
    };
    const std::string checkBox = temp_.read("data/art/vo_ap.pbg");
    const std::string plus = temp_.read("data/art/vo_plus.pbg");
    const Case cases[] = {
        {"art/vo_time.pbg", "", "vo_time.pbg"},
        {"art/vt_zin.pbg", plus, "not 24 pixels high"},
        {"art/vo_ndb.pbg", temp_.read("data/art/vo_optn.pbm"), "vo_ndb.pbg"},
        {"art/vo_optn.pbm", "PBM", "vo_optn.pbm"},
    };
    for (const Case& c : cases) {
        // Read before the file is spoiled and written back at the end of the round, so each case
        // has one fault only. The checks inside the loop are non-fatal, so a failed one does not
        // skip the restoring.
        const std::string original = temp_.read(std::string("data/") + c.file);
        if (c.bytes.empty()) std::filesystem::remove(temp_.path() / "data" / c.file);
        else temp_.write(std::string("data/") + c.file, c.bytes);
        std::string failure;
        EXPECT_FALSE(CVectorWindow::CheckArt(failure)) << c.file;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << c.file << ": " << failure;
        EXPECT_EQ(createVectorWindow(&vehicle_), nullptr) << c.file;
        temp_.write(std::string("data/") + c.file, original);
    }
    // All pictures are back in place here, so the missing vehicle alone is what prevents the
    // window.
    EXPECT_EQ(createVectorWindow(nullptr), nullptr);
    std::string failure;
    EXPECT_TRUE(CVectorWindow::CheckArt(failure)) << failure;
}

TEST_F(VectorWindowTest, OptionsOutOfRangeTakeTheirDefaultsAndTheZoomItsPercent)
{
    // The constructor writes its corrections back to the settings themselves, so the checks below
    // read the globals. 33 percent is in range and must stay untouched.
    vectorWindowDistanceMeasurementMode = 7;
    vectorWindowDrawAirport = -3;
    vectorWindowGraphicsMode = 2;
    vectorWindowZoomPercent = 33;
    vectorWinOpen = 0;
    {
        CVectorWindow window(&vehicle_);
        EXPECT_EQ(vectorWindowDistanceMeasurementMode, 4);
        EXPECT_STREQ(window.GetUnitLabel(), "nm");
        EXPECT_DOUBLE_EQ(window.GetUnitFactor(), 1.0 / 6076.0);
        EXPECT_EQ(vectorWindowDrawAirport, 1);
        EXPECT_EQ(vectorWindowGraphicsMode, 1);
        EXPECT_EQ(vectorWinOpen, 1);
        // The levels in these tests fit 128 to the full 100 percent with the fraction dropped: 33
        // x 1.28 = 42.24 gives 42.
        EXPECT_EQ(window.GetMap().GetZoomLevel(), 42);
        window.ZoomIn();
        EXPECT_EQ(window.GetMap().GetZoomLevel(), 43);
        // Zooming moves the map but not the saved percent, which is why the next window opens at
        // level 42 again and not at 43.
        EXPECT_EQ(vectorWindowZoomPercent, 33);
        window.OnClose();
        EXPECT_EQ(vectorWinOpen, 0);
    }
    CVectorWindow again(&vehicle_);
    EXPECT_EQ(again.GetMap().GetZoomLevel(), 42);
    vectorWindowZoomPercent = 101;
    CVectorWindow third(&vehicle_);
    // 101 is out of range and takes the default; level 32 is what 25 percent would give.
    EXPECT_EQ(third.GetMap().GetZoomLevel(), 32);
}

TEST_F(VectorWindowTest, TheMapFlagsFollowTheOptions)
{
    vectorWindowCompassPlateFadeState = 1;
    CVectorWindow window(&vehicle_);
    const int32_t base = window.ComputeMapFlags(true);
    // Compared with the whole mask, because both bits must be set; a test for nonzero would pass
    // with just one of them.
    EXPECT_EQ(base & 0x90000, 0x90000);
    // The argument decides this bit: true leaves kPick out, false adds it.
    EXPECT_EQ(base & CNavaidVectorSurface::kPick, 0);
    EXPECT_NE(window.ComputeMapFlags(false) & CNavaidVectorSurface::kPick, 0);
    EXPECT_NE(base & CNavaidVectorSurface::kPlateFade, 0);
    // Defaults: airports, VORs, NDBs, identifiers, frequencies, labels, plates.
    EXPECT_EQ(base & 0x1FFF, 0x2 | 0x8 | 0x10 | 0x40 | 0x80 | 0x100 | 0x400 | 0x800 | 0x1000);
    EXPECT_EQ(base & CNavaidVectorSurface::kIconGraphics, 0);
    // Each call of ComputeMapFlags reads the options afresh, so the toggles show in the next
    // result with no other step between.
    window.ToggleGraphicsMode();
    window.ToggleAirports();
    window.ToggleCompassPlate();
    const int32_t changed = window.ComputeMapFlags(true);
    EXPECT_NE(changed & CNavaidVectorSurface::kIconGraphics, 0);
    EXPECT_EQ(changed & CNavaidVectorSurface::kAirports, 0);
    EXPECT_EQ(changed & CNavaidVectorSurface::kCompassPlates, 0);
}

TEST_F(VectorWindowTest, TheHelpLineNamesTheFirstButtonUnderThePointer)
{
    // Percent 21: level 26, which reads back as 20 percent.
    vectorWindowZoomPercent = 21;
    CVectorWindow window(&vehicle_);
    EXPECT_EQ(window.GetHelpText(), "");
    struct Case {
        int flag;
        const char* text;
    };
    const Case cases[] = {
        {CVectorWindow::kHelpZoomIn, "Zoom In - 20%"},
        {CVectorWindow::kHelpZoomOut, "Zoom Out - 20%"},
        {CVectorWindow::kHelpMaximize, "Maximize"},
        {CVectorWindow::kHelpAirports, "Airport - On"},
        {CVectorWindow::kHelpNDBs, "NDB - On"},
        {CVectorWindow::kHelpGraphicsMode, "Graphics Mode - Color"},
        {CVectorWindow::kHelpCompassPlate, "Compass Plate - On (2.00 nm)"},
        {CVectorWindow::kHelpCursorInformation, "Cursor Information - Off"},
        {CVectorWindow::kHelpOptions, "Options"},
        {CVectorWindow::kHelpStripToggle, "Close Control Strip"},
    };
    for (const Case& c : cases) {
        // Set and cleared within the round, so only one flag is up at a time; a flag left set
        // could hide the text of a later case.
        window.SetHelpFlag(c.flag, 1);
        EXPECT_EQ(window.GetHelpText(), c.text);
        window.SetHelpFlag(c.flag, 0);
    }
    // The first flag in the window's order wins.
    window.SetHelpFlag(CVectorWindow::kHelpOptions, 1);
    // Set after the options flag and still the one shown, so the order of setting does not matter.
    window.SetHelpFlag(CVectorWindow::kHelpVORs, 1);
    EXPECT_EQ(window.GetHelpText(), "VOR - On");
    window.SetHelpFlag(CVectorWindow::kHelpVORs, 0);
    window.SetHelpFlag(CVectorWindow::kHelpOptions, 0);
    window.ToggleCursorInformation();
    window.SetHelpFlag(CVectorWindow::kHelpCursorInformation, 1);
    // The text ends in a space, as each listed item is followed by its separator.
    EXPECT_EQ(window.GetHelpText(), "Cursor Information - On - Distance - Bearing To ");
}

TEST_F(VectorWindowTest, TheOptionsPageAndFullScreenKeepTheSavedPlacement)
{
    // A placement unlike both the options page and the full screen, so that a wrong restore shows
    // up in the numbers.
    vectorWinXPos = 30;
    vectorWinYPos = 40;
    vectorWinXSize = 420;
    vectorWinYSize = 200;
    {
        CVectorWindow window(&vehicle_);
        EXPECT_EQ(window.GetX(), 30);
        EXPECT_EQ(window.width(), 420);
        window.ToggleOptions();
        EXPECT_TRUE(window.IsOptionsShown());
        EXPECT_EQ(window.width(), 640);
        EXPECT_EQ(window.height(), 480);
        // The page is centred on the 800 x 600 screen: (800 - 640) / 2 = 80 and (600 - 480) / 2 =
        // 60.
        EXPECT_EQ(window.GetX(), 80);
        EXPECT_EQ(window.GetY(), 60);
        EXPECT_TRUE(window.GetCheckBox(CVectorWindow::kOptionTime).IsVisible());
        EXPECT_FALSE(window.GetStrip().IsExpanded());
        window.ToggleOptions();
        EXPECT_EQ(window.GetX(), 30);
        EXPECT_EQ(window.width(), 420);
        EXPECT_FALSE(window.GetCheckBox(CVectorWindow::kOptionTime).IsVisible());
        EXPECT_TRUE(window.GetStrip().IsExpanded());
        // The whole screen, less the pixel of the frame's right and bottom
        // border, as every floating window.
        window.ToggleMaximize();
        EXPECT_EQ(window.GetX(), 0);
        EXPECT_EQ(window.width(), 799);
        // Opened and closed from the maximized state, the page must return to 799 x 599 and not to
        // the 420 x 200 from before maximizing.
        window.ToggleOptions();
        window.ToggleOptions();
        EXPECT_EQ(window.width(), 799);
        EXPECT_EQ(window.height(), 599);
    }
    // Closed while maximized: the screen's size is kept.
    EXPECT_EQ(vectorWinXSize, 799);
    EXPECT_EQ(vectorWinYSize, 599);
}

TEST_F(VectorWindowTest, APlateSizeClickOnPlusOrMinus)
{
    CVectorWindow window(&vehicle_);
    const float before = window.GetMap().GetPlateRadius();
    SComponentEvent click;
    // The event names the button it came from, and the window chooses the plate's change by that
    // pointer, so the click can be handed straight to the window.
    click.Set(&window.GetPlusButton(), kMouseClick, 0.0f, 1, 0, 0, 1);
    window.OnMouseEvent(click);
    // A step is a tenth of a nautical mile, taking the 6076 units to the mile of GetUnitFactor.
    EXPECT_FLOAT_EQ(window.GetMap().GetPlateRadius(), before + 607.6f);
    click.Set(&window.GetMinusButton(), kMouseClick, 0.0f, 1, 0, 0, 1);
    window.OnMouseEvent(click);
    window.OnMouseEvent(click);
    // One step up and two down leave the radius one step below where it began.
    EXPECT_FLOAT_EQ(window.GetMap().GetPlateRadius(), before - 607.6f);
}

TEST_F(VectorWindowTest, HeldZoomZoomsFromTheFourthEventAndTheEndsDisableTheButtons)
{
    RestoredValue<int32_t> frameTime(gFrameTime);
    // The strip takes its repeat step from the frame time, so this fixed value makes each event
    // count 2184 units, as in the repeat tests.
    gFrameTime = 2184;
    vectorWindowZoomPercent = 0;
    CVectorWindow window(&vehicle_);
    CVectorControlStrip& strip = window.GetStrip();
    CPBGButton& zoomIn = strip.GetButton(CVectorControlStrip::kZoomIn);
    SComponentEvent event;
    event.Set(&zoomIn, kMouseButtonDown, 0.0f, 1, 0, 0, 1);
    strip.OnMouseEvent(event);
    // At level 0 there is nothing left to zoom out to, and the press alone has not zoomed yet.
    EXPECT_FALSE(strip.GetButton(CVectorControlStrip::kZoomOut).IsEnabled());
    event.Set(&zoomIn, kMouseDrag, 0.0f, 1, 0, 0, 1);
    // The press already used one step, so the third drag is the fourth event and the first to
    // zoom. From then on every drag zooms by the repeat count, still 1 here, and does not wait for
    // the next run-out.
    const int levels[] = {0, 0, 1, 2, 3};
    for (const int level : levels) {
        strip.OnMouseEvent(event);
        EXPECT_EQ(window.GetMap().GetZoomLevel(), level);
    }
    EXPECT_TRUE(strip.GetButton(CVectorControlStrip::kZoomOut).IsEnabled());
    event.Set(&zoomIn, kMouseButtonUp, 0.0f, 1, 0, 0, 1);
    strip.OnMouseEvent(event);
    EXPECT_FALSE(strip.IsHeld());
    // SetZoomPercent takes a fraction, with 1.0 the closest zoom, unlike the setting, which counts
    // whole percents. It leaves the buttons as they are; the event sent next makes the strip bring
    // them up to date.
    window.GetMap().SetZoomPercent(1.0f);
    strip.OnMouseEvent(event);
    EXPECT_FALSE(zoomIn.IsEnabled());
    // The options page turns every button but its own off.
    event.Set(&strip.GetButton(CVectorControlStrip::kOptions), kMouseClick, 0.0f, 1, 0, 0, 1);
    strip.OnMouseEvent(event);
    EXPECT_TRUE(window.IsOptionsShown());
    EXPECT_FALSE(strip.GetButton(CVectorControlStrip::kAirports).IsEnabled());
    EXPECT_TRUE(strip.GetButton(CVectorControlStrip::kOptions).IsEnabled());
    // Halfway, the zoom itself would allow zooming in. The move makes the strip update its buttons
    // again, and the open options page must still keep this one off.
    window.GetMap().SetZoomPercent(0.5f);
    event.Set(&zoomIn, kMouseMove, 0.0f, 0, 0, 0, 0);
    strip.OnMouseEvent(event);
    EXPECT_FALSE(zoomIn.IsEnabled());
}

TEST_F(VectorWindowTest, TheMaximizeButtonAndTheWindowGoTogether)
{
    CVectorWindow window(&vehicle_);
    CVectorControlStrip& strip = window.GetStrip();
    CPBGButton& maximize = strip.GetButton(CVectorControlStrip::kMaximize);
    SComponentEvent click;
    click.Set(&maximize, kMouseClick, 0.0f, 1, 0, 0, 1);
    for (const bool expected : {true, false, true}) {
        // The button gets the click first and flips its own state, then the strip passes the
        // change to the window. Three rounds show that the two stay in step in both directions.
        maximize.OnMouseEvent(click);
        strip.OnMouseEvent(click);
        EXPECT_EQ(window.IsMaximized(), expected);
        EXPECT_EQ(maximize.GetState(), expected ? 1 : 0);
    }
}

// ---------------------------------------------------------------- program

// In a child, so that the program's hooks stay out of the other tests.
TEST(VectorWindowProgram, StartUpRegistersTheWindowClass)
{
    // Failed expectations in a child do not reach the parent, so the checks are gathered in flags
    // and reported by exit code: 0 when all hold, 1 when one fails, 2 when the sample data can't
    // be written. The class is first asked for without a vehicle, which must give no window even
    // after registration. A null window makes the cast null as well, so made is false then.
    EXPECT_EXIT(
        {
            installZaveditServices();
            const bool none = createWindowOfClass('vcwn', nullptr) == nullptr;
            test_support::TempFolder temp;
            std::string error;
            if (!writeSampleData(temp.file("data"), &error)) std::_Exit(2);
            test_support::CurrentFolder current(temp.path() / "data");
            MappedFrame frame(640, 480, 32);
            CVehicle vehicle;
            vectorWinOpen = 0;
            CFloatingWindow* window = createWindowOfClass('vcwn', &vehicle);
            const bool made = dynamic_cast<CVectorWindow*>(window) != nullptr;
            const bool open = vectorWinOpen == 1;
            if (window) window->OnClose();
            const bool closed = vectorWinOpen == 0;
            delete window;
            std::_Exit(none && made && open && closed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

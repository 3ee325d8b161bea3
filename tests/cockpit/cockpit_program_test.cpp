// The cockpit as the program starts it: zavedit's start-up gives the gauge
// types their classes, the situation its art caches, the add-on manager its
// gauge wrapper, the vehicles their cockpit managers, the cockpit camera and
// the situation's mouse what they ask of them, and the situation its
// cockpit window; and on the sample data the cockpit window and the sample
// aircraft's panel put their pictures on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "avionics/glass/glass_display.h"
#include "avionics/radar/weather_radar.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/collins/collins_display_gauges.h"
#include "cockpit/screens/weather_radar_gauge.h"
#include "systems/container/systems.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/needle_gauge.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/panels/cockpit_window.h"
#include "cockpit/sample_cockpit.h"
#include "render/draw2d/draw2d.h"
#include "render/images/packed_bitmap.h"
#include "render/video/frame_buffer.h"
#include "sample_aircraft.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "sim/sample_world.h"
#include "support/headless_app.h"
#include "support/mapped_frame.h"
#include "editor/app/zavedit_main.h"
#include "foundation/objects/type_registry.h"
#include "shell/addons/dll_manager.h"
#include "scenery/cameras/cockpit_camera.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(CockpitProgramWiring, StartUpInstallsGaugesCachesAndTheAddOnGauge)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            int failures = 0;
            auto check = [&](bool holds, const char* what) {
                if (holds) return;
                std::fprintf(stderr, "not so: %s\n", what);
                ++failures;
            };
            CreationCallback bitmap = getTypeCreator('gage', 'bgge');
            CreationCallback needle = getTypeCreator('gage', 'need');
            check(bitmap && needle, "both creators are set");
            if (bitmap && needle) {
                std::unique_ptr<CStreamableObject> a(bitmap());
                std::unique_ptr<CStreamableObject> b(needle());
                check(dynamic_cast<CBitmapGauge*>(a.get()) && !dynamic_cast<CNeedleGauge*>(a.get()), "'bgge'");
                check(dynamic_cast<CNeedleGauge*>(b.get()) != nullptr, "'need'");
            }
            // The Collins displays' and panels' gauges and the weather radar's.
            for (uint32_t type : {'cpfd', 'cnvd', 'cadd', 'cmnd', 'cesp', 'cvsp', 'wrad'}) {
                CreationCallback create = getTypeCreator('gage', type);
                std::unique_ptr<CStreamableObject> made(create ? create() : nullptr);
                check(dynamic_cast<CGauge*>(made.get()) != nullptr, STag(type).getText());
            }
            check(gSituationServiceHooks[ESituationService::kNeedleManager].create != nullptr, "needle service");
            check(gSituationServiceHooks[ESituationService::kBitmapManager].create != nullptr, "bitmap service");
            check(getDLLWrapperMaker(EDLLWrapperKind::kGauge).make != nullptr, "gauge wrapper maker");
            const SCockpitEntry& entry = gVehicleEquipmentHooks.cockpit;
            check(entry.create && entry.clone && entry.holdsNothing && entry.initialize && entry.shutdown &&
                    entry.addFiles && entry.panelFiles,
                "the 'ckmg' entry's life and files");
            check(entry.setActive && entry.deactivateAll && entry.cameraUpdate && entry.switchPanelMode &&
                    entry.refresh && entry.draw2D && entry.draw3D && entry.hasCockpits && entry.cameraView &&
                    entry.reloadBitmaps && entry.mouse,
                "the 'ckmg' entry's frame, views and mouse");
            const SCockpitManagerHooks& camera = gCockpitManagerHooks;
            check(camera.activate && camera.selectCockpit && camera.scroll && camera.scrollTo && camera.getScroll &&
                    camera.goHome && camera.lateralValue,
                "the cockpit camera's manager hooks");
            check(gSituationHooks.cockpitTakesPoint != nullptr, "cockpitTakesPoint");
            bool window = false;
            for (const SWindowClassHooks::SEntry& c : gWindowClassHooks.classes)
                window = window || (c.tag == 'cpit' && c.create);
            check(window, "the 'cpit' window class");
            {
                CSituation situation;
                check(gNeedleManager != nullptr, "needles while the situation runs");
                check(gPackedBitmapManager != nullptr, "bitmaps while the situation runs");
            }
            check(gNeedleManager == nullptr, "no needles after it");
            check(gPackedBitmapManager == nullptr, "no bitmaps after it");
            std::_Exit(failures ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}


// ---------------------------------------------------------------- on the screen

namespace screen_test {

// The frame's pixels as words (palette indices, 5:6:5 or 0x00RRGGBB).
struct SScreen {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

SScreen copyScreen()
{
    SScreen screen;
    screen.width = gFrameBuffer.xSize;
    screen.height = frameRows();
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x) {
            uint32_t word = 0;
            std::memcpy(&word, gFrameBuffer.rows[y] + x * bytes, static_cast<size_t>(bytes));
            screen.pixels.push_back(word);
        }
    return screen;
}

// The picture alone, drawn row by row at (x, y) at the brightness into a
// blank frame of the screen's size and depth.
SScreen pictureAlone(const char* name, int32_t x, int32_t y, float brightness)
{
    CPackedBitmap picture;
    picture.loadPBM(name, true);
    picture.setBrightness(brightness);
    const SViewportState viewport = saveViewport();
    test_support::MappedFrame blank(gFrameBuffer.xSize, frameRows(), gFrameBuffer.bitsPerPixel);
    setViewport(0, 0, gFrameBuffer.xSize - 1, frameRows() - 1);
    picture.drawRows(x, y);
    SScreen alone = copyScreen();
    restoreViewport(viewport);
    return alone;
}

struct SRect {
    int32_t left, top, right, bottom;  // inclusive
    bool holds(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The points of the area (less the holes) where the screen differs from the
// picture drawn alone; the first one is told.
int32_t differences(const SScreen& screen, const SScreen& alone, SRect area, const std::vector<SRect>& holes)
{
    int32_t count = 0;
    for (int32_t y = area.top; y <= area.bottom; ++y)
        for (int32_t x = area.left; x <= area.right; ++x) {
            bool hole = false;
            for (const SRect& h : holes) hole = hole || h.holds(x, y);
            if (hole || screen.at(x, y) == alone.at(x, y)) continue;
            if (count++ == 0)
                std::fprintf(stderr, "(%d, %d): screen %x, picture %x\n", x, y, screen.at(x, y), alone.at(x, y));
        }
    return count;
}

std::vector<SRect> gaugeRects(const CCockpit& panel, int32_t dx, int32_t dy)
{
    std::vector<SRect> rects;
    for (const auto& gauge : panel.GetGauges())
        rects.push_back({ gauge->GetX() + dx, gauge->GetY() + dy, gauge->GetX() + dx + gauge->GetWidth(),
            gauge->GetY() + dy + gauge->GetHeight() });
    return rects;
}

class QuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

// In the child of a death test: the program's start-up in editor mode on the
// sample world and its cockpit, a few frames run.
void startEditor(QuitAtOnce& app)
{
    installZaveditServices();
    gEditorMode = 1;
    if (!app.InitInstance() || !gSituation) std::_Exit(4);
    gSituation->Start("startup");
    for (int i = 0; i < 3; ++i) gSituation->RunFrame();
}

// The cockpit window opened by its key, one frame later: inside its
// two-pixel border and below the title, at the window's own place, the
// screen holds the mini panel's picture (but for its gauge).
[[noreturn]] void checkCockpitWindow()
{
    QuitAtOnce app;
    startEditor(app);
    gSituation->ToggleCockpitWindow();
    auto* window = dynamic_cast<CCockpitWindow*>(gSituation->FindWindowByTag(STag('cpit')));
    if (!window) std::_Exit(5);
    gSituation->RunFrame();
    const int32_t x = window->GetX();
    const int32_t y = window->GetY();
    if (window->width() != kMiniPanelWidth || window->height() != kMiniPanelHeight ||
        x != screenWidth() / 2 - kMiniPanelWidth / 2 || y != screenHeight() - kMiniPanelHeight) {
        std::fprintf(stderr, "window %d, %d, %d x %d\n", x, y, window->width(), window->height());
        std::_Exit(6);
    }
    const SScreen screen = copyScreen();
    const SScreen alone = pictureAlone("minipanl.pbm", x, y, window->GetPanel().GetBrightness());
    const int32_t title = CFloatingWindow::TitleBitmap() ? CFloatingWindow::TitleBitmap()->height() : 0;
    const SRect inside{ x + 2, y + std::max(title, 2), x + kMiniPanelWidth - 3, y + kMiniPanelHeight - 3 };
    const int32_t wrong = differences(screen, alone, inside, gaugeRects(window->GetPanel(), x, y));
    if (wrong) {
        std::fprintf(stderr, "%d pixels differ\n", wrong);
        std::_Exit(7);
    }
    std::_Exit(0);
}

// The sample aircraft made the user's vehicle, one frame later: the rows of
// its panel below the outside view hold the panel's picture (but for its
// gauges) at scroll (0, 0), and a press on it is the panel's.
[[noreturn]] void checkSampleAircraft()
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeSampleAircraft(*gSituation);
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel || !panel->GetPicture() || !cockpit->IsActive()) {
        std::fprintf(stderr, "no panel shown\n");
        std::_Exit(6);
    }
    int32_t scrollX = -1, scrollY = -1;
    panel->GetScroll(scrollX, scrollY);
    if (scrollX != 0 || scrollY != 0) {
        std::fprintf(stderr, "scroll %d, %d\n", scrollX, scrollY);
        std::_Exit(7);
    }
    const SScreen screen = copyScreen();
    const SScreen alone = pictureAlone("samppanl.pbm", 0, 0, panel->GetBrightness());
    // Inside the black line the frame ends with round the screen.
    const SRect foot{ 1, kSamplePanelViewRows, screen.width - 2, kSamplePanelHeight - 2 };
    const int32_t wrong = differences(screen, alone, foot, gaugeRects(*panel, 0, 0));
    if (wrong) {
        std::fprintf(stderr, "%d pixels differ\n", wrong);
        std::_Exit(8);
    }
    // A press on the picture is the panel's: the view does not pick
    // what lies behind it.
    static int asked = 0;
    static bool taken = false;
    static bool (*real)(CWorldObject*, int32_t, int32_t) = gSituationHooks.cockpitTakesPoint;
    gSituationHooks.cockpitTakesPoint = [](CWorldObject* vehicle, int32_t px, int32_t py) {
        ++asked;
        taken = real(vehicle, px, py);
        return taken;
    };
    // Only the opaque rows of the picture are the panel's.
    if (real(airplane, 320, 100) || !real(airplane, 320, 400)) {
        std::fprintf(stderr, "the panel's points are not its picture's\n");
        std::_Exit(10);
    }
    static int picked = 0;
    gSituationHooks.selectClickedObject = [](CWorldObject*) { ++picked; };
    CEventHandler* target = nullptr;
    gSituation->OnMouseDown(320, 400, 1, target);
    if (asked != 1 || !taken || picked != 0) {
        std::fprintf(stderr, "asked %d, taken %d, picked %d\n", asked, taken, picked);
        std::_Exit(9);
    }
    std::_Exit(0);
}


// The Collins aircraft (tests/data/cockpit/collins.air) made the user's
// vehicle, one frame later: each gauge found its subsystem, the displays'
// surfaces are their gauges' rectangles (the AD's its screen moved by the
// gauge's position) and the radar's picture is the size of its screen.
[[noreturn]] void checkCollinsAircraft()
{
    QuitAtOnce app;
    startEditor(app);
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/collins.air", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CAirplane* airplane = cockpit_test::placeAircraft(*gSituation, text);
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel || panel->GetGauges().size() != 3) {
        std::fprintf(stderr, "no Collins panel\n");
        std::_Exit(6);
    }
    auto* ad = dynamic_cast<CCollinsADGauge*>(panel->GetGauges()[0].get());
    auto* mnd = dynamic_cast<CCollinsMNDGauge*>(panel->GetGauges()[1].get());
    auto* radar = dynamic_cast<CWeatherRadarGauge*>(panel->GetGauges()[2].get());
    auto* systems = dynamic_cast<CSystems*>(airplane->GetSystems());
    if (!ad || !mnd || !radar || !systems || !ad->GetDisplay() || !mnd->GetDisplay() || !radar->GetRadar() ||
        static_cast<CSubsystem*>(ad->GetDisplay()) != systems->FindSubsystemOfType('cadd') ||
        static_cast<CSubsystem*>(mnd->GetDisplay()) != systems->FindSubsystemOfType('cmnd') ||
        radar->GetRadar() != systems->FindSubsystemOfType('wrdr')) {
        std::fprintf(stderr, "the gauges did not find their subsystems: %d %d %d %d, %p %p %p, %p %p %p\n", !!ad, !!mnd,
            !!radar, !!systems, ad ? static_cast<void*>(ad->GetDisplay()) : nullptr,
            mnd ? static_cast<void*>(mnd->GetDisplay()) : nullptr, radar ? static_cast<void*>(radar->GetRadar()) : nullptr,
            systems ? static_cast<void*>(systems->FindSubsystemOfType('cadd')) : nullptr,
            systems ? static_cast<void*>(systems->FindSubsystemOfType('cmnd')) : nullptr,
            systems ? static_cast<void*>(systems->FindSubsystemOfType('wrdr')) : nullptr);
        std::_Exit(7);
    }
    const auto surfaceIs = [](const CDrawSurface& surface, int32_t x, int32_t y, int32_t width, int32_t height) {
        if (surface.originX() == x && surface.originY() == y && surface.width() == width && surface.height() == height)
            return true;
        std::fprintf(stderr, "surface %d, %d, %d x %d; not %d, %d, %d x %d\n", surface.originX(), surface.originY(),
            surface.width(), surface.height(), x, y, width, height);
        return false;
    };
    const CClickArea& screen = ad->GetScreen();
    const bool adPlaced = surfaceIs(*ad->GetDisplay(), ad->GetX() + ad->GetDrawOffsetX() + screen.Left(),
        ad->GetY() + ad->GetDrawOffsetY() + screen.Top(), screen.Right() - screen.Left(), screen.Bottom() - screen.Top());
    const bool mndPlaced = surfaceIs(*mnd->GetDisplay(), mnd->GetX() + mnd->GetDrawOffsetX(),
        mnd->GetY() + mnd->GetDrawOffsetY(), mnd->GetWidth(), mnd->GetHeight());
    const CClickArea& radarScreen = radar->GetScreen();
    const bool radarSized = radar->GetRadar()->width == radarScreen.Right() - radarScreen.Left() &&
        radar->GetRadar()->height == radarScreen.Bottom() - radarScreen.Top();
    if (!radarSized) std::fprintf(stderr, "radar %d x %d\n", radar->GetRadar()->width, radar->GetRadar()->height);
    std::_Exit(adPlaced && mndPlaced && radarSized && screen.Right() > screen.Left() ? 0 : 8);
}

} // namespace screen_test

class CockpitScreenTest : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        ASSERT_TRUE(writeSampleWorld((mRoot / "data").string(), &error)) << error;
        ASSERT_TRUE(writeSampleCockpit((mRoot / "data").string(), &error)) << error;
    }
};

TEST_F(CockpitScreenTest, TheCockpitWindowShowsTheMiniPanelAtItsPlace)
{
    EXPECT_EXIT(screen_test::checkCockpitWindow(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheSampleAircraftsPanelCoversTheViewsFootAndTakesItsPresses)
{
    EXPECT_EXIT(screen_test::checkSampleAircraft(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheCollinsGaugesPlaceTheirDisplaysAndSizeTheRadar)
{
    // The aircraft's panel lies beside the sample panel.
    std::filesystem::path folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot))
        if (entry.path().filename() == "sample.pnl") folder = entry.path().parent_path();
    ASSERT_FALSE(folder.empty());
    std::filesystem::copy_file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/collins.pnl", folder / "collins.pnl");
    EXPECT_EXIT(screen_test::checkCollinsAircraft(), ::testing::ExitedWithCode(0), "");
}

} // namespace

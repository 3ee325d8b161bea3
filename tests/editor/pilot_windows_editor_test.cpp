// The pilot's windows as a user of zavedit reaches them: the map and camera
// views reopen from the settings, the "Map Window" key toggles the map, the
// sample airport's page opens once, and the views' places go back to the
// settings file.
#include "editor/app/edit_app.h"
#include "editor/app/zavedit_main.h"
#include "cockpit/sample_cockpit.h"
#include "editor/terrain/sample_terrain.h"
#include "render/video/windows_frame_buffer.h"
#include "sky/weather/sample_weather.h"
#include "golden_image.h"
#include "globe/ground_util.h"
#include "render/images/color_tables.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/world_globals.h"
#include "platform/profile.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_state.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/settings.h"
#include "shell/windows/floating_window.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "support/editor_app_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using PilotWindowsEditorTest = test_support::EditAppTest;

int32_t countWindows(const char* tag)
{
    int32_t count = 0;
    for (CFloatingWindow* window : gSituation->GetWindows()) count += std::string(window->GetWindowTag()) == tag;
    return count;
}

void openBothViewsAtStart()
{
    platform::writeProfileString("Windows", "mapWinOpen", "1", "system\\zav.ini");
    platform::writeProfileString("Windows", "cameraWinOpen", "1", "system\\zav.ini");
}

TEST_F(PilotWindowsEditorTest, TheViewsReopenAndTheMapKeyTogglesTheMap)
{
    openBothViewsAtStart();
    Start();
    for (int i = 0; i < 3; ++i) mApp->OnIdle(0);
    CFloatingWindow* map = gSituation->FindWindowByTag(STag('mvwn'));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(gSituation->FindWindowByTag(STag('cvwn')), nullptr);
    // The sample's chart fills the window: its land and its grid lines
    // around the window's middle, not "NO MAP AVAILABLE" in colour 255.
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    const PaletteEntry& white = gPalette[255];
    const uint32_t ink = bytes == 1 ? 255u : packRgb(white.red, white.green, white.blue);
    const auto pixel = [bytes](int32_t x, int32_t y) {
        uint32_t value = 0;
        std::memcpy(&value, gFrameBuffer.rows[y] + x * bytes, static_cast<size_t>(bytes));
        return value;
    };
    const int32_t middle = map->GetY() + map->height() / 2;
    int32_t inked = 0;
    std::set<uint32_t> colours;
    for (int32_t y = middle - 30; y <= middle + 30; ++y)
        for (int32_t x = map->GetX() + 2; x < map->GetX() + map->width() - 2; ++x) {
            inked += pixel(x, y) == ink;
            colours.insert(pixel(x, y));
        }
    EXPECT_LT(inked, 30);
    EXPECT_GE(colours.size(), 2u);
    // The window has its frame: the title bar's picture is loaded.
    EXPECT_NE(CFloatingWindow::TitleBitmap(), nullptr);

    const int32_t key = *gKeyManager.FindCellById(STag('mwin')) & 0xFFFF;
    const auto pressM = [&] {
        gKeyState[key] = 1;
        mApp->OnIdle(0);
        gKeyState[key] = 0;
        mApp->OnIdle(0);
    };
    pressM();
    EXPECT_EQ(gSituation->FindWindowByTag(STag('mvwn')), nullptr);
    EXPECT_EQ(mapWinOpen, 0);
    pressM();
    EXPECT_NE(gSituation->FindWindowByTag(STag('mvwn')), nullptr);
    EXPECT_EQ(mapWinOpen, 1);
}

// The 3-D view picks model objects only, so the airport's page opens
// through the situation's opener, as the map's double click reaches it.
// The colours of a rectangle of the frame, row by row.
std::vector<std::array<uint8_t, 3>> framePixels(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    const auto channel = [](uint32_t value, uint32_t mask, const SChannelInfo& info) {
        return static_cast<uint8_t>(std::min<uint32_t>(((value & mask) >> info.shift) * static_cast<uint32_t>(info.scale), 255));
    };
    std::vector<std::array<uint8_t, 3>> pixels;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            uint32_t value = 0;
            std::memcpy(&value, gFrameBuffer.rows[y] + x * bytes, static_cast<size_t>(bytes));
            if (bytes == 1) {
                const PaletteEntry& entry = gPalette[value];
                pixels.push_back({entry.red, entry.green, entry.blue});
                continue;
            }
            const SPixelFormat& f = gPixelFormat;
            pixels.push_back({channel(value, f.redMask, f.red), channel(value, f.greenMask, f.green),
                              channel(value, f.blueMask, f.blue)});
        }
    return pixels;
}

// In the child: zavedit's services and the folder makesample writes, the
// camera view opened at start; its pixels checked. Exits with the number of
// failed checks, each named on standard error.
[[noreturn]] void checkCameraView(const std::function<void()>& start, const std::function<void()>& idle)
{
    installZaveditServices();
    std::string error;
    if (!writeSampleWorld(".", &error, writeSampleWeatherFile) || !writeSampleCockpit(".", &error) ||
        !writeSampleWeather(".", &error) || !writeSampleTerrain(".", &error)) {
        std::fprintf(stderr, "sample folder: %s\n", error.c_str());
        std::_Exit(100);
    }
    // The camera view alone: the map view would open over it.
    platform::writeProfileString("Windows", "cameraWinOpen", "1", "system\\zav.ini");
    platform::writeProfileString("Windows", "mapWinOpen", "0", "system\\zav.ini");
    start();
    // The editor's ground cross-hair blinks with the clock: off, the scene
    // is still.
    gGroundCrosshair = 0;
    for (int i = 0; i < 3; ++i) idle();
    CFloatingWindow* view = gSituation ? gSituation->FindWindowByTag(STag('cvwn')) : nullptr;
    if (!view || !CFloatingWindow::TitleBitmap()) std::_Exit(101);
    const int32_t left = view->GetX(), top = view->GetY();
    const int32_t right = left + view->width(), bottom = top + view->height();
    if (left < 0 || top < 0 || right > gFrameBuffer.xSize || bottom > gFrameBuffer.ySize) std::_Exit(102);
    int failures = 0;
    const auto check = [&failures](bool holds, const std::string& what) {
        if (holds) return;
        std::fprintf(stderr, "%s\n", what.c_str());
        ++failures;
    };

    const auto first = framePixels(left, top, right, bottom);
    idle();
    const auto second = framePixels(left, top, right, bottom);
    check(first == second, "two frames of a still scene differ inside the view");
    if (const char* shot = std::getenv("ZAV_EDITOR_SHOTS")) {
        golden::SImage image;
        image.width = right - left;
        image.height = bottom - top;
        for (const auto& pixel : first) image.rgb.insert(image.rgb.end(), pixel.begin(), pixel.end());
        golden::writePng(std::string(shot) + "/camera_view.png", image);
    }

    // Below the title and inside the border: green ground and a blue sky.
    const auto inside = framePixels(left + 2, top + CFloatingWindow::TitleBitmap()->height(), right - 2, bottom - 2);
    size_t ground = 0, sky = 0;
    for (const auto& [r, g, b] : inside) {
        ground += g > r + 16 && g > b + 16;
        sky += b > r + 16 && b >= g;
    }
    const std::string counts =
        " (ground " + std::to_string(ground) + ", sky " + std::to_string(sky) + " of " + std::to_string(inside.size()) + ")";
    check(ground > inside.size() / 2, "too little ground" + counts);
    check(sky > 100, "too little sky" + counts);

    // The main view left as a marker colour, the window drawn alone over it.
    const uint32_t marker = packRgb(255, 0, 255);
    lockFrameBuffer();
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    for (int32_t y = 0; y < gFrameBuffer.ySize; ++y)
        for (int32_t x = 0; x < gFrameBuffer.xSize; ++x)
            std::memcpy(gFrameBuffer.rows[y] + x * bytes, &marker, static_cast<size_t>(bytes));
    view->Draw3DView();
    view->DrawWindow();
    unlockFrameBuffer();
    const auto alone = framePixels(left, top, right, bottom);
    check(alone == first, "the view's pixels depend on the main view's");
    const std::array<uint8_t, 3> markerColour = framePixels(0, 0, 1, 1).front();
    size_t marked = 0;
    for (const auto& pixel : alone) marked += pixel == markerColour;
    check(marked == 0, std::to_string(marked) + " pixels of the marker in the view");
    std::fflush(stderr);
    std::_Exit(failures);
}

// The camera view opens on the view object with its own camera: the ground
// and the sky of that camera fill it, the same every frame of a still scene,
// and nothing the main view left on the screen shows through.
TEST_F(PilotWindowsEditorTest, TheCameraViewDrawsItsOwnCamerasSceneWhole)
{
    EXPECT_EXIT(checkCameraView([this] { Start(); }, [this] { mApp->OnIdle(0); }), ::testing::ExitedWithCode(0), "");
}

TEST_F(PilotWindowsEditorTest, TheSampleAirportsPageOpensOnce)
{
    Start();
    mApp->OnIdle(0);
    CAirport* sample = nullptr;
    CWorldObjectIter walk(gSituation->GetAirportList());
    while (CWorldObject* object = walk.next())
        if (auto* airport = dynamic_cast<CAirport*>(object)) sample = airport;
    ASSERT_NE(sample, nullptr);
    gSituation->ShowAirportInfo(sample);
    gSituation->ShowAirportInfo(sample);
    EXPECT_EQ(countWindows("aiwn"), 1);
    mApp->OnIdle(0);
}

TEST_F(PilotWindowsEditorTest, MovedViewsAreWrittenBackAndAResetKeepsThemOpen)
{
    openBothViewsAtStart();
    Start();
    mApp->OnIdle(0);
    CFloatingWindow* map = gSituation->FindWindowByTag(STag('mvwn'));
    CFloatingWindow* camera = gSituation->FindWindowByTag(STag('cvwn'));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(camera, nullptr);
    map->SetPosition(40, 50);
    map->SetSize(180, 170);
    camera->SetPosition(300, 60);
    camera->SetSize(120, 90);
    // A reset deletes the windows without closing them: they reopen next time.
    gSituation->Reset(false);
    EXPECT_EQ(gSituation->FindWindowByTag(STag('mvwn')), nullptr);
    EXPECT_EQ(mapWinOpen, 1);
    EXPECT_EQ(cameraWinOpen, 1);
    mApp->ExitInstance();
    mApp.reset();
    const std::string ini = mTemp.read("data/system/zav.ini");
    for (const char* line : {"mapWinXPos=40", "mapWinYPos=50", "mapWinXSize=180", "mapWinYSize=170", "mapWinOpen=1",
                             "cameraWinXPos=300", "cameraWinYPos=60", "cameraWinXSize=120", "cameraWinYSize=90",
                             "cameraWinOpen=1", "cameraWinMode=tops"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
}

TEST_F(PilotWindowsEditorTest, ClosedViewsAreWrittenClosed)
{
    openBothViewsAtStart();
    Start();
    mApp->OnIdle(0);
    for (uint32_t tag : {'mvwn', 'cvwn'}) {
        CFloatingWindow* window = gSituation->FindWindowByTag(STag(tag));
        ASSERT_NE(window, nullptr);
        window->OnClose();
        gSituation->CloseWindow(window, true);
    }
    mApp->ExitInstance();
    mApp.reset();
    const std::string ini = mTemp.read("data/system/zav.ini");
    EXPECT_NE(ini.find("mapWinOpen=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("cameraWinOpen=0"), std::string::npos) << ini;
}

} // namespace

// The pilot's windows as a user of zavedit reaches them: the map and camera
// views reopen from the settings, the "Map Window" key toggles the map, the
// sample airport's page opens once, and the views' places go back to the
// settings file.
#include "editor/app/edit_app.h"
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

#include <cstring>
#include <set>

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

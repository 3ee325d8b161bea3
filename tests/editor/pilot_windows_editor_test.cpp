// The pilot's windows as a user of zavedit reaches them: the map and camera
// views reopen from the settings, the "Map Window" key toggles the map, a
// double click on the sample airport opens its page, and the views' places
// go back to the settings file.
#include "editor/app/edit_app.h"
#include "globe/ground_util.h"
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
    // The sample has no charts: "NO", "MAP", "AVAILABLE" in colour 255 on
    // the rows around the window's middle.
    ASSERT_EQ(gFrameBuffer.bitsPerPixel, 8);
    const int32_t middle = map->GetY() + map->height() / 2;
    int32_t ink = 0;
    for (int32_t y = middle - 30; y <= middle + 30; ++y)
        for (int32_t x = map->GetX() + 2; x < map->GetX() + map->width() - 2; ++x) ink += gFrameBuffer.rows[y][x] == 255;
    EXPECT_GT(ink, 30);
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

TEST_F(PilotWindowsEditorTest, ADoubleClickOnTheSampleAirportOpensItsPage)
{
    Start();
    for (int i = 0; i < 3; ++i) mApp->OnIdle(0);
    // A point of the view whose ray meets the airport.
    int32_t hitX = -1, hitY = -1;
    for (int32_t y = 0; y < screenHeight() && hitX < 0; y += 4) {
        for (int32_t x = 0; x < screenWidth(); x += 4) {
            SPosition start, end;
            gSituation->ScreenRay(x, y, start, end);
            SGroundRay hit;
            if (!gSituation->Pick(start, end, kPickTerrain | kPickObjects | kPickSolidObjects, hit,
                                  gCameraObject, false))
                continue;
            auto* object = static_cast<CWorldObject*>(hit.hitObject);
            if (!object || object->GetType() != STag('airp')) continue;
            hitX = x;
            hitY = y;
            break;
        }
    }
    ASSERT_GE(hitX, 0) << "the sample airport is not in view";
    for (int click = 0; click < 2; ++click) {
        CEventHandler* target = nullptr;
        gSituation->OnMouseDown(hitX, hitY, 1, target);
        gSituation->OnMouseUp(hitX, hitY, 1);
    }
    EXPECT_EQ(countWindows("aiwn"), 1);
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

#pragma once
// A situation with its windows, mouse, overlay and keys installed as the
// program installs them, on a 640 x 480 frame of 8 bits, with the frame
// bitmaps of the window tests, a scripted mouse device and a table of fake
// window classes that log what they are made on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../shell/window_test_support.h"
#include "foundation/objects/instance.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/world_globals.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle.h"
#include "sim/windows/main_window.h"
#include "sim/windows/situation_ui.h"
#include "sim/windows/window_classes.h"

namespace situation_ui_test {

inline std::vector<std::string> gLog;

// The state a scripted device reports: position and buttons.
struct SMouseScript {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
};

// A device that reads the mouse itself (DirectInput in use) and one fed by
// the window; both report the script and a 500 ms double click.
class ScriptedDirectMouse : public CDXMouseInputDevice {
public:
    explicit ScriptedDirectMouse(SMouseScript& script) : mScript(script) {}
    void Poll() override {}
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override
    {
        *x = mScript.x;
        *y = mScript.y;
        *buttons = mScript.buttons;
    }
    uint32_t GetDoubleClickTime() override { return 500; }

private:
    SMouseScript& mScript;
};

class ScriptedWindowMouse : public CWinMouseInputDevice {
public:
    explicit ScriptedWindowMouse(SMouseScript& script) : mScript(script) {}
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override
    {
        *x = mScript.x;
        *y = mScript.y;
        *buttons = mScript.buttons;
    }
    void ShowCursor() override { mShown = true; }
    void HideCursor() override { mShown = false; }
    bool IsCursorVisible() override { return mShown; }
    uint32_t GetDoubleClickTime() override { return 500; }

private:
    SMouseScript& mScript;
    bool mShown = true;
};

// A tool window that logs its making and its deletion.
class FakeToolWindow : public CFloatingWindow {
public:
    FakeToolWindow(STag tag, CWorldObject* subject)
        : CFloatingWindow(0, 0, 120, 90, tag)
        , subject(subject)
    {
        gLog.push_back(std::string("open ") + GetWindowTag());
    }
    ~FakeToolWindow() override { gLog.push_back(std::string("delete ") + GetWindowTag()); }
    CWorldObject* subject;
};

template <uint32_t Tag> CFloatingWindow* makeFake(CWorldObject* subject)
{
    return new FakeToolWindow(STag(Tag), subject);
}

class SituationUiTest : public window_test::WindowTest {
protected:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;

    void SetUp() override
    {
        WindowTest::SetUp();
        std::filesystem::create_directories("system");
        mSituationHooks = gSituationHooks;
        mServices = gSituationServiceHooks;
        mWindowHooks = gWindowManagerHooks;
        mSettings = gSettingsHooks;
        mOverlay = gStatusOverlayHooks;
        mClasses = gWindowClassHooks;
        mSimulationHooks = gSimulationHooks;
        mVehicleHooks = gVehicleHooks;
        mCameraHooks = gCameraHooks;
        mFrameTimeBefore = gFrameTime;
        gSituationHooks = SSituationHooks();
        gSituationServiceHooks = SSituationServiceHooks();
        gWindowClassHooks = SWindowClassHooks();
        mainWinXPos = mainWinYPos = mainWinXSize = mainWinYSize = -1;
        gEditorMode = 0;
        gUserObject = nullptr;
        gCameraObject = nullptr;
        gLog.clear();
        MapScreen(kWidth, kHeight);
        installSituationUi();
        // The situation brings its own factory and forgets it at the end.
        mControlFactory = gInstance;
        gSituation = new CSituation;
    }
    void TearDown() override
    {
        delete gSituation;
        gSituation = nullptr;
        gInstance = mControlFactory;
        delete gMouseInputDevice;
        gMouseInputDevice = nullptr;
        gSituationHooks = mSituationHooks;
        gSituationServiceHooks = mServices;
        gWindowManagerHooks = mWindowHooks;
        gSettingsHooks = mSettings;
        gStatusOverlayHooks = mOverlay;
        gWindowClassHooks = mClasses;
        gSimulationHooks = mSimulationHooks;
        gVehicleHooks = mVehicleHooks;
        gCameraHooks = mCameraHooks;
        gFrameTime = mFrameTimeBefore;
        gScreenRefreshCount = 0;
        gOverlayMode = 0;
        mainWinXPos = mainWinYPos = mainWinXSize = mainWinYSize = -1;
        unmapFrameBuffer();
        WindowTest::TearDown();
    }

    void MapScreen(int32_t width, int32_t height)
    {
        if (mMapped) unmapFrameBuffer();
        mFrame.assign(static_cast<size_t>(width * height), 0);
        mapFrameBuffer(mFrame.data(), width, height, 8, 0);
        setViewport(0, 0, width - 1, height - 1);
        mMapped = true;
    }
    static uint8_t Pixel(int32_t x, int32_t y) { return gFrameBuffer.rows[y][x]; }

    void UseDirectMouse() { gMouseInputDevice = new ScriptedDirectMouse(mMouse); }
    void UseWindowMouse() { gMouseInputDevice = new ScriptedWindowMouse(mMouse); }
    // One frame of the mouse at a position with buttons.
    void MouseFrame(int32_t x, int32_t y, uint32_t buttons)
    {
        mMouse = {x, y, buttons};
        gSituation->ProcessMouse();
    }

    SMouseScript mMouse;
    std::vector<uint8_t> mFrame;
    bool mMapped = false;
    SSituationHooks mSituationHooks;
    SSituationServiceHooks mServices;
    SWindowManagerHooks mWindowHooks;
    SSettingsHooks mSettings;
    SStatusOverlayHooks mOverlay;
    SWindowClassHooks mClasses;
    SSimulationHooks mSimulationHooks;
    SVehicleHooks mVehicleHooks;
    SCameraHooks mCameraHooks;
    int32_t mFrameTimeBefore = 0;
    CInstance* mControlFactory = nullptr;
};

} // namespace situation_ui_test

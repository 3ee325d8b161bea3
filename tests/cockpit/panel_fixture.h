#pragma once
// What the panel and light tests share: a scratch data folder with a running
// situation, a screen of the test's chosen size, gauges of a test class made
// by the factory for 'gage' 'push' that log what reaches them, a vehicle
// stand-in that owns the panel and can be the viewed object, and a pointer
// device whose position the test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/gauges/gauge.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit_art_fixture.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/cameras/cockpit_camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/situation_services.h"
#include "support/restored_value.h"

namespace cockpit_test {

// What reached a test gauge: 'd' press, 'h' held, 'r' release, 'o' hover,
// 'u' update, '?' help; the gauge's 'unid' names it.
struct SGaugeEvent {
    char kind;
    std::string gauge;
    int32_t x, y;

    bool operator==(const SGaugeEvent&) const = default;
};
inline std::vector<SGaugeEvent> gGaugeEvents;

// A gauge that answers a press with its 'usr1' value, holds with 1, fills
// its rectangle (at the draw offset) with the palette index of 'usr2' in its
// layer, and logs everything.
class LoggingGauge : public CGauge {
public:
    int OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&) override
    {
        Log('d', x, y);
        return mUser1;
    }
    int MouseHeld(int32_t x, int32_t y, int32_t) override
    {
        Log('h', x, y);
        return 1;
    }
    int MouseReleased(int32_t x, int32_t y, int32_t) override
    {
        Log('r', x, y);
        return 0;
    }
    int MouseOver(int32_t x, int32_t y) override
    {
        Log('o', x, y);
        return 0;
    }
    void Update() override
    {
        CGauge::Update();
        Log('u', 0, 0);
    }
    void ShowHelp(int32_t x, int32_t y) override { Log('?', x, y); }
    void DrawBackground() override
    {
        fillRect(mX + mDrawOffsetX, mY + mDrawOffsetY, mX + mDrawOffsetX + mWidth - 1, mY + mDrawOffsetY + mHeight - 1,
            mUser2);
    }

private:
    void Log(char kind, int32_t x, int32_t y) { gGaugeEvents.push_back({ kind, GetUnitId().getText(), x, y }); }
};

// A vehicle stand-in: a model object that hands messages to its subsystems
// and presses to its panel, with a cockpit camera it can be viewed through.
class PanelOwner : public CModelObject {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        for (CEventHandler* system : systems)
            if (system->ReceiveMessage(id, group, message)) return 1;
        return 0;
    }
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override
    {
        return panel ? panel->OnMouseDown(x, y, buttons, capture) : 0;
    }
    // The cockpit camera, current.
    void ViewThroughCockpit()
    {
        if (!mCameraManager) mCameraManager = new CCameraManager;
        mCameraManager->AddExistingCamera(new CCockpitCam);
        mCameraManager->SelectCamera(STag('cock'), 0);
        mCameraManager->Activate(true);
    }

    std::vector<CEventHandler*> systems;
    CCockpit* panel = nullptr;
};

// A pointer device that stays where the test puts it, always visible.
class TestPointer : public CMouseInputDevice {
public:
    uint32_t GetDoubleClickTime() override { return 500; }
    bool IsCursorVisible() override { return visible; }
    void SetPosition(int32_t x, int32_t y) override
    {
        px = x;
        py = y;
    }
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override
    {
        if (x) *x = px;
        if (y) *y = py;
        if (buttons) *buttons = 0;
    }
    bool visible = true;
    int32_t px = 0, py = 0;
};

class PanelTest : public CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        gGaugeEvents.clear();
        mServices = gSituationServiceHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        mSituation = std::make_unique<CSituation>();
        gSituation = mSituation.get();
        mSavedCreator = getTypeCreator(STag('gage'), STag('push'));
        setTypeCreator(STag('gage'), STag('push'), [] { return static_cast<CStreamableObject*>(new LoggingGauge); });
        useIFRPanels = 0;
        mouseScrollingEnabled = 1;
        autoStretchMainWindow = 1;
    }
    void TearDown() override
    {
        if (mOwnPointer) delete gMouseInputDevice;
        gMouseInputDevice = nullptr;
        mSituation.reset();
        // Panels of the test still to be destroyed must not find it.
        gSituation = nullptr;
        gSituationServiceHooks = mServices;
        setTypeCreator(STag('gage'), STag('push'), mSavedCreator);
        unmapScreen();
        gGaugeEvents.clear();
        CockpitArtTest::TearDown();
    }

    // A screen of the size; 8 bits a pixel shows palette indices as drawn,
    // 32 bits keeps pictures from being remapped to a screen palette while
    // they load.
    void screen(int32_t width, int32_t height, int32_t bits = 8)
    {
        unmapScreen();
        mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bits / 8), 0);
        mapFrameBuffer(mPixels.data(), width, height, bits, 0);
        mMapped = true;
        setViewport(0, 0, width - 1, height - 1);
    }
    uint8_t at(int32_t x, int32_t y) const { return mPixels[static_cast<size_t>(y * gFrameBuffer.xSize + x)]; }
    void clearScreen() { std::fill(mPixels.begin(), mPixels.end(), 0); }
    void unmapScreen()
    {
        if (mMapped) unmapFrameBuffer();
        mMapped = false;
    }

    // data\<name>: a panel object of the items.
    void writePanel(const std::string& name, const std::string& items) const
    {
        temp_.write("data/" + name, "<bgno>\n" + items + "<endo>\n");
    }
    // art\<name>: a picture whose pixel (x, y) is index(x, y), 0 transparent.
    template <class Index>
    void writePicture(const std::string& name, int32_t width, int32_t height, Index index) const
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y * width + x)] = index(x, y);
        CPackedBitmap bitmap;
        bitmap.load(pixels.data(), width, height, 0, 0);
        FILE* file = std::fopen(temp_.file("art/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        bitmap.write(file);
        std::fclose(file);
    }
    // A 'gage' 'push' block.
    static std::string gauge(const std::string& id, int32_t x, int32_t y, int32_t width, int32_t height,
        int32_t answer = 1, int32_t colour = 0, int32_t layer = 1)
    {
        return "<gage>\npush\n<bgno>\n<unid>\n" + id + "\n<size>\n" + std::to_string(x) + "\n" + std::to_string(y)
            + "\n" + std::to_string(width) + "\n" + std::to_string(height) + "\n<usr1>\n" + std::to_string(answer)
            + "\n<usr2>\n" + std::to_string(colour) + "\n<fore>\n" + std::to_string(layer) + "\n<endo>\n";
    }
    // The kinds of events that reached the gauge.
    static std::string eventsOf(const std::string& id)
    {
        std::string kinds;
        for (const SGaugeEvent& event : gGaugeEvents)
            if (event.gauge == id) kinds += event.kind;
        return kinds;
    }
    TestPointer& pointer()
    {
        if (!mOwnPointer) {
            gMouseInputDevice = new TestPointer;
            mOwnPointer = true;
        }
        return static_cast<TestPointer&>(*gMouseInputDevice);
    }

    std::unique_ptr<CSituation> mSituation;

private:
    test_support::RestoredValue<CSituation*> mGlobal{ gSituation };
    test_support::RestoredValue<CMouseInputDevice*> mPointer{ gMouseInputDevice };
    test_support::RestoredValue<CMouseCursor*> mCursor{ gCurrentCursor };
    test_support::RestoredValue<int32_t> mCursorVisible{ gCursorVisible };
    test_support::RestoredValue<int32_t> mFrameTime{ gFrameTime };
    test_support::RestoredValue<int32_t> mIFR{ useIFRPanels };
    test_support::RestoredValue<int32_t> mScrolling{ mouseScrollingEnabled };
    test_support::RestoredValue<int32_t> mStretch{ autoStretchMainWindow };
    test_support::RestoredValue<int32_t> mZoom{ interiorCamZoom };
    test_support::RestoredValue<CWorldObject*> mCameraObject{ gCameraObject };
    test_support::RestoredValue<CWorldObject*> mUserObject{ gUserObject };
    SSituationServiceHooks mServices;
    CreationCallback mSavedCreator = nullptr;
    std::vector<uint8_t> mPixels;
    bool mMapped = false;
    bool mOwnPointer = false;
};

} // namespace cockpit_test

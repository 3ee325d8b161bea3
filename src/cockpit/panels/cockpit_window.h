#pragma once
// The cockpit window ('cpit'): a small floating window at the foot of the
// screen that shows a second, fixed panel of the user's vehicle, its mini
// panel (the vehicle file's 'mini', else "minipanl.pnl"). The panel lies
// exactly in the window and follows it when it moves; presses in the
// window's client area reach the panel's gauges.
#include <cstdint>

#include "cockpit/panels/cockpit.h"
#include "shell/windows/floating_window.h"

class CWorldObject;

// A panel read straight from its file (no choice by screen height) that
// never scrolls by itself: the window sets its scroll.
class CStaticCockpit : public CCockpit {
public:
    ~CStaticCockpit() override;

    // Every gauge's layer 0, the picture, every gauge's layer 1, the help of
    // the hovered gauge; nothing for pass 0. No divider, highlight or
    // viewport.
    void Draw(int32_t pass) override;
    // Always moves the gauges' draw offsets, even for an unchanged scroll.
    void SetScroll(int32_t x, int32_t y) override;
    // The whole picture at (-scroll x, scroll y), clipped only by the screen.
    void DrawPanelPicture() override;

    // Reads the panel object of the data file, its picture and its values,
    // and activates the panel; false when the file does not open.
    bool ReadFrom(const char* fileName);
};

class CCockpitWindow : public CFloatingWindow {
public:
    static constexpr uint32_t kWindowTag = 'cpit';
    static constexpr const char* kDefaultMiniPanel = "minipanl.pnl";

    // The subject is the vehicle whose mini panel is shown (any other
    // object, or none, shows "minipanl.pnl" without an owner).
    explicit CCockpitWindow(CWorldObject* subject);
    ~CCockpitWindow() override;

    // The panel at the window's place, then the frame.
    void DrawWindow() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    void ClampGeometry() override;
    void SetPosition(int32_t x, int32_t y) override;

    CStaticCockpit& GetPanel() { return mPanel; }
    CEventHandler* GetVehicle() const { return mVehicle; }
    double GetAmbient() const { return mAmbient; }

private:
    // The panel's scroll puts the picture at the window's corner.
    void FollowWindow();

    CStaticCockpit mPanel;
    CEventHandler* mVehicle = nullptr;
    // The last ambient level the panel was lit for.
    double mAmbient = 1.0;
};

// The window class 'cpit' for the situation's cockpit window key.
void registerCockpitWindow();

/*
 * Shows a fixed instrument panel inside a small floating window and keeps the two lined up. The
 * window's constructor picks the panel file, lets the panel load it, then takes its own size from
 * the loaded picture, so reading must come before placing. After that the position flows one way:
 * FollowWindow turns the window's corner into the panel's scroll, and the gauges and the picture
 * are drawn from that scroll. Mouse events meet the window's own handling first and reach the
 * panel only while the window is active.
 */
#include "cockpit/panels/cockpit_window.h"

#include <string>

#include "cockpit/gauges/gauge.h"
#include "cockpit/panel_report.h"
#include "cockpit/panels/cockpit_manager.h"
#include "render/draw2d/draw2d.h"
#include "scenery/objects/model_object.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/windows/window_classes.h"

// ---------------------------------------------------------------- the fixed panel

CStaticCockpit::~CStaticCockpit() { ResetGauges(); }

bool CStaticCockpit::ReadFrom(const char* fileName)
{
    // A failed read returns before mLoaded is set, so the picture, gauge update and activation are
    // all skipped.
    if (!ReadPanelFile(fileName)) return false;
    LoadPicture();
    mLoaded = 1;
    UpdateGauges();
    Activate();
    return true;
}

void CStaticCockpit::SetScroll(int32_t x, int32_t y)
{
    mScrollX = x;
    mScrollY = y;
    UpdateDrawOffsets();
}

void CStaticCockpit::DrawPanelPicture()
{
    // The x scroll is negated and the y scroll is not: a window at (312, 618) has scroll (-312,
    // 618), which puts the picture back at (312, 618).
    if (mPicture) mPicture->drawRows(-mScrollX, mScrollY);
}

void CStaticCockpit::Draw(int32_t pass)
{
    if (pass == 0) return;
    for (auto& gauge : mGauges) gauge->Draw(0);
    DrawPanelPicture();
    const bool lit = (mLightFlags & kLightsOn) != 0 && mPicture;
    if (lit) mPicture->setBrightness(mBrightness);
    for (auto& gauge : mGauges) gauge->Draw(1);
    if (lit) mPicture->setBrightness(mBrightness);
    // The help of a gauge the pointer still rests on; a gauge the pointer
    // has left (the window has no hover of its own to tell) is forgotten.
    if (!mHovered) return;
    int32_t x = 0, y = 0;
    const bool helpAllowed = gSituation && gSituation->IsCursorShown();
    if (gSituation) gSituation->GetMousePosition(x, y);
    // Undoes the scroll to get panel coordinates. With the window at (312, 618), a pointer at
    // (330, 640) is tested as (18, 22).
    if (!helpAllowed || !mHovered->IsInside(x + mScrollX, y - mScrollY)) {
        ForgetHover();
        return;
    }
    if (mHoverTime >= kHelpDelay) mHovered->ShowHelp(x + mScrollX, y - mScrollY);
}

// ---------------------------------------------------------------- the window

CCockpitWindow::CCockpitWindow(CWorldObject* subject) : CFloatingWindow(STag(kWindowTag))
{
    auto* vehicle = dynamic_cast<CVehicle*>(subject);
    mVehicle = vehicle;
    VRKStr name(kDefaultMiniPanel);
    VRKStr mini;
    if (vehicle && vehicle->HasMiniPanel(mini)) name = mini;
    // The name can come from the vehicle, so it is checked before it is used to open anything. A
    // refused name skips the read, and without a picture the window gets size 0 by 0.
    if (!isSafeDataFileName(name.getText())) {
        reportPanelProblem(std::string("Mini panel file \"") + name.getText() +
            "\" is not a file name inside the data folders; the cockpit window stays empty.");
    } else {
        mPanel.SetOwner(mVehicle);
        mPanel.ReadFrom(name.getText());
    }
    const CPackedBitmap* picture = mPanel.GetPicture();
    const int32_t width = picture ? picture->width() : 0;
    const int32_t height = picture ? picture->height() : 0;
    // The window is the picture: a larger one would show nothing the panel
    // draws.
    SetResizable(false);
    // Centred at the foot of the screen: a 400 by 150 picture on a 1024 by 768 screen lands at
    // (312, 618).
    mX = screenWidth() / 2 - width / 2;
    mY = screenHeight() - height;
    setRect(mX, mY, width, height, nullptr);
    UpdateSurface();
    FollowWindow();
}

CCockpitWindow::~CCockpitWindow() = default;

void CCockpitWindow::FollowWindow() { mPanel.SetScroll(-mX, mY); }

void CCockpitWindow::SetPosition(int32_t x, int32_t y)
{
    // The base call goes first because FollowWindow reads the mX and mY it leaves behind.
    CFloatingWindow::SetPosition(x, y);
    FollowWindow();
}

void CCockpitWindow::ClampGeometry()
{
    CFloatingWindow::ClampGeometry();
    FollowWindow();
}

void CCockpitWindow::DrawWindow()
{
    const double ambient = gSituation ? gSituation->GetAmbientLevel() : 1.0;
    // mAmbient changes only when the panel is relit, so a slow drift is measured against the last
    // level used, not the last frame, and cannot slip by unnoticed.
    if (!CCockpitManager::SameHundredths(ambient, mAmbient)) {
        mPanel.SetBaseBrightness(CCockpitManager::BaseBrightnessFor(static_cast<float>(ambient)));
        mAmbient = ambient;
    }
    mPanel.UpdateLights(false);
    // Moves that bypass SetPosition (the window manager's placing) are
    // caught up here.
    int32_t scrollX = 0, scrollY = 0;
    mPanel.GetScroll(scrollX, scrollY);
    if (scrollX != -mX || scrollY != mY) FollowWindow();
    BeginScreenDraw();
    mPanel.Draw(1);
    EndScreenDraw();
    // Drawn last so that the frame lies over the panel.
    CFloatingWindow::DrawWindow();
}

int CCockpitWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    if (HitTest(x, y) != kZoneClient) return CFloatingWindow::OnMouseDown(x, y, buttons, handler);
    if (!IsActive()) return 0;
    return mPanel.OnMouseDown(x, y, buttons, handler);
}

int CCockpitWindow::OnMouseMove(int32_t x, int32_t y)
{
    if (CFloatingWindow::OnMouseMove(x, y)) return 1;
    return IsActive() ? mPanel.OnMouseMove(x, y) : 0;
}

void registerCockpitWindow()
{
    registerWindowClass(CCockpitWindow::kWindowTag,
        [](CWorldObject* subject) -> CFloatingWindow* { return new CCockpitWindow(subject); });
}

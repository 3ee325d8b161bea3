/*
 * Connects panel gauges to the Collins displays and turns mouse presses into changes of the
 * displays' values. The value request resolves the display pointer; drawing and mouse handling
 * then work through that pointer and do without the display while it is null. A press on a knob
 * records the area in the hold state and captures the mouse, the held handler steps the value from
 * there, and the release clears the state. The AD and MND gauges differ in their timing: the AD
 * takes its first step in the held handler, the MND's heading and course knobs take theirs in the
 * press itself.
 */
#include "cockpit/collins/collins_display_gauges.h"

#include <cstdio>
#include <new>

#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "cockpit/collins/collins_panels.h"
#include "cockpit/collins/gauge_support.h"
#include "cockpit/screens/weather_radar_gauge.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "sim/airplane/aircraft_systems.h"
#include "systems/cabin/radio_panels.h"

// ---------------------------------------------------------------- shared

void CCollinsDisplayGauge::RequestData()
{
    // The base call comes first, as the receiver is read from the request afterwards. A receiver
    // of another class makes DisplayOf return null, so mDisplay never points to a display of the
    // wrong kind.
    CGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver()) mDisplay = DisplayOf(receiver);
}

bool CCollinsDisplayGauge::DisplayRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    // By default the display fills the whole gauge, draw offset included.
    x = mX + mDrawOffsetX;
    y = mY + mDrawOffsetY;
    width = mWidth;
    height = mHeight;
    return true;
}

void CCollinsDisplayGauge::DrawNeedles()
{
    if (!mDisplay) return;
    // Only a light-controlled gauge passes its brightness on; otherwise the display keeps the
    // brightness it has.
    if (IsLightControlled()) mDisplay->SetBrightness(displayBrightness(GetBrightness()));
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!DisplayRect(x, y, width, height)) return;
    // The rectangle is set before every draw, so the display follows a changed draw offset.
    mDisplay->setRect(x, y, width, height);
    mDisplay->Draw();
}

CGlassDisplay* CCollinsPFDGauge::DisplayOf(CEventHandler* receiver) const
{
    return dynamic_cast<CCollinsPFD*>(receiver);
}

CGlassDisplay* CCollinsNDGauge::DisplayOf(CEventHandler* receiver) const
{
    return dynamic_cast<CCollinsND*>(receiver);
}

// ---------------------------------------------------------------- AD

CGlassDisplay* CCollinsADGauge::DisplayOf(CEventHandler* receiver) const
{
    return dynamic_cast<CCollinsAD*>(receiver);
}

// The unchecked cast holds because mDisplay is filled from DisplayOf, which yields a CCollinsAD or
// null. Callers must still test for null.
CCollinsAD* CCollinsADGauge::GetAD() const { return static_cast<CCollinsAD*>(mDisplay); }

int CCollinsADGauge::ReadTag(STag tag, CStream& stream)
{
    // The screen is no member of mControls and is read on its own. It therefore takes no part in
    // hit tests, help or the offsets set in EndRead.
    if (tag == mScreen.GetTag()) {
        mScreen.ReadObject(stream, true);
        return kTagHandled;
    }
    if (readGaugeArea(mControls, tag, stream)) return kTagHandled;
    return CBitmapGauge::ReadTag(tag, stream);
}

int CCollinsADGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The controls get panel positions for their hit tests. The screen stays relative to the
    // gauge, and DisplayRect adds mX and mY itself.
    setGaugeAreaOffsets(mControls, mX, mY);
    return result;
}

void CCollinsADGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    // The first three entries of mControls are the knobs; the two unit buttons supply no art. The
    // same count is used for brightness and for capture, so the knobs must stay at the front of
    // the array.
    collectGaugeAreaArt(GaugeAreas(mControls).first(3), files);
}

void CCollinsADGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    setGaugeAreaBrightness(GaugeAreas(mControls).first(3), brightness);
}

bool CCollinsADGauge::DisplayRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    // An empty screen is not drawn: a display sized to nothing has nowhere
    // to draw.
    width = mScreen.Right() - mScreen.Left();
    height = mScreen.Bottom() - mScreen.Top();
    if (width <= 0 || height <= 0) return false;
    // With mX at 100, no draw offset and a screen from 20 to 220, x becomes 120 and the width is
    // 200.
    x = mX + mDrawOffsetX + mScreen.Left();
    y = mY + mDrawOffsetY + mScreen.Top();
    return true;
}

void CCollinsADGauge::DrawNeedles()
{
    CCollinsDisplayGauge::DrawNeedles();
    // The knob's frame is the display's baro mode, so without a display the knob is not drawn
    // either.
    if (!mDisplay) return;
    drawValueFrame(mBaro, mX + mDrawOffsetX, mY + mDrawOffsetY, GetAD()->GetBaroMode());
}

int CCollinsADGauge::MouseOver(int32_t x, int32_t y)
{
    if (CClickArea* area = hitGaugeArea(mControls, x, y)) return area->SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CCollinsADGauge::ShowHelp(int32_t x, int32_t y)
{
    showGaugeAreaHelp(*this, mControls, x, y);
}

int CCollinsADGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // A knob is only captured here; its first step follows in MouseHeld. The unit buttons act at
    // once and return 0 without capture.
    CClickArea* area = hitGaugeArea(GaugeAreas(mControls).first(3), x, y);
    if (area) {
        capture = this;
        mHold.pressed = area;
        return 1;
    }
    if (!mDisplay) return 0;
    if (mInches.IsHit(x, y)) GetAD()->SetBaroMode(CCollinsAD::MODE_BARO_INCHES);
    else if (mMillibars.IsHit(x, y)) GetAD()->SetBaroMode(CCollinsAD::MODE_BARO_MILLIBARS);
    return 0;
}

int CCollinsADGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mDisplay || !mHold.pressed) return 1;
    // The repeat timer starts at 0, so the first frame that takes any time drives it below zero
    // and steps at once. After that it counts down from a quarter second.
    mHold.repeatTimer -= gFrameTime;
    mHold.holdTimer += gFrameTime;
    if (mHold.repeatTimer >= 0) return 1;
    mHold.repeatTimer = knob::kQuarterSecond;
    // The multiplier is looked at only on a repeat tick and runs 1, 3, 5, 7, 9, 11: the test still
    // passes at 9. The altitude step thus grows from 100 to 1100.
    if (mHold.holdTimer > knob::kOneSecond) {
        if (mHold.multiplier < 10) mHold.multiplier += 2;
        mHold.holdTimer = 0;
    }
    // The timers have already run at this point, so with the pointer off the knob the steps pause
    // while the multiplier goes on growing.
    if (!mHold.pressed->IsHit(x, y)) return 1;
    // Left is tested first and wins when both buttons are down.
    const int32_t direction = (buttons & knob::kLeftButton) ? -1 : (buttons & knob::kRightButton) ? 1 : 0;
    if (direction == 0) return 1;
    const int32_t m = mHold.multiplier * direction;
    CCollinsAD* display = GetAD();
    if (mHold.pressed == &mAltitude) display->SetSelectedAltitude(display->GetSelectedAltitude() + 100 * m);
    else if (mHold.pressed == &mBaro) display->SetBaroSetting(display->GetBaroSetting() + 0.01f * static_cast<float>(m));
    else if (mHold.pressed == &mVerticalSpeed)
        display->SetVerticalSpeedTarget(display->GetVerticalSpeedTarget() + 10.0f * static_cast<float>(m));
    return 1;
}

int CCollinsADGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // Clearing the whole state puts the multiplier back to 1 and the timers to 0, which the next
    // press relies on for its immediate first step.
    mHold.Release();
    return 0;
}

// ---------------------------------------------------------------- MND

CCollinsMNDGauge::CCollinsMNDGauge()
    : mAutopilotRequest(this)
    , mCourseRequest(this)
{
}

CGlassDisplay* CCollinsMNDGauge::DisplayOf(CEventHandler* receiver) const
{
    return dynamic_cast<CCollinsMND*>(receiver);
}

// Valid for the same reason as in GetAD: DisplayOf lets only a CCollinsMND or null through.
CCollinsMND* CCollinsMNDGauge::GetMND() const { return static_cast<CCollinsMND*>(mDisplay); }

int CCollinsMNDGauge::ReadTag(STag tag, CStream& stream)
{
    if (readGaugeArea(mControls, tag, stream)) return kTagHandled;
    if (tag == 'ap__') {
        ReadMessage(stream, &mAutopilotRequest);
        return kTagHandled;
    }
    if (tag == 'obs_') {
        ReadMessage(stream, &mCourseRequest);
        return kTagHandled;
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

int CCollinsMNDGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    setGaugeAreaOffsets(mControls, mX, mY);
    return result;
}

void CCollinsMNDGauge::RequestData()
{
    CCollinsDisplayGauge::RequestData();
    requestPartner(mCourseRequest, mNavigationGage);
    requestPartner(mAutopilotRequest, mAutopilotPanel);
}

int CCollinsMNDGauge::MouseOver(int32_t x, int32_t y)
{
    if (CClickArea* area = hitGaugeArea(mControls, x, y)) return area->SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CCollinsMNDGauge::ShowHelp(int32_t x, int32_t y)
{
    VRKStr help;
    CClickArea* area = hitGaugeArea(mControls, x, y);
    if (area && area->GetHelpText(help) && help.getLength() > 0) {
        char line[300];
        // Stays true only if a line was built. A course knob without its navigation gage, or a
        // heading knob without the autopilot panel, ends in the base class's help below.
        bool known = true;
        if (area == &mCourse && mNavigationGage)
            std::snprintf(line, sizeof line, "%d%c (%s)", static_cast<int>(mNavigationGage->GetObs()), kHelpDegreeSign,
                help.getText());
        else if (area == &mHeading && mAutopilotPanel)
            std::snprintf(line, sizeof line, "%d%c (%s)", static_cast<int>(mAutopilotPanel->GetHeadingBug()),
                kHelpDegreeSign, help.getText());
        else if (area == &mFormat || area == &mBrightness)
            std::snprintf(line, sizeof line, "%s", help.getText());
        else
            known = false;
        if (known) {
            DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
            return;
        }
    }
    CGauge::ShowHelp(x, y);
}

int CCollinsMNDGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    CCollinsMND* display = GetMND();
    const bool left = (buttons & knob::kLeftButton) != 0;
    const bool right = (buttons & knob::kRightButton) != 0;
    if (display && mFormat.IsHit(x, y)) {
        if (left) display->PreviousMode();
        else if (right) display->NextMode();
    }
    // Takes the first step within the press, with the multiplier at 1 after a release. The
    // display's knob methods return 0 when nothing moved, and then the mouse is not captured.
    const auto knob = [&](CClickArea& area, int (CCollinsMND::*down)(int), int (CCollinsMND::*up)(int)) {
        if (!display || !area.IsHit(x, y)) return false;
        int moved = 0;
        if (left) moved = (display->*down)(mHold.multiplier);
        else if (right) moved = (display->*up)(mHold.multiplier);
        if (!moved) return false;
        capture = this;
        mHold.pressed = &area;
        return true;
    };
    if (knob(mHeading, &CCollinsMND::HeadingKnobDown, &CCollinsMND::HeadingKnobUp)) return 1;
    if (knob(mCourse, &CCollinsMND::CourseKnobDown, &CCollinsMND::CourseKnobUp)) return 1;
    // Captured without a step; the first change comes from MouseHeld once its repeat time has
    // passed.
    if (mBrightness.IsHit(x, y)) {
        capture = this;
        mHold.pressed = &mBrightness;
        return 1;
    }
    return 0;
}

int CCollinsMNDGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // Off the knob both timers stand still, unlike in the AD gauge, so the multiplier does not
    // grow there.
    if (!mHold.pressed || !mHold.pressed->IsHit(x, y)) return 1;
    mHold.repeatTimer += gFrameTime;
    mHold.holdTimer += gFrameTime;
    if (mHold.holdTimer > knob::kOneSecond) {
        // Runs 1, 3, 5, 7, 9 and then 10, where the minimum cuts off 11.
        mHold.multiplier = std::min(mHold.multiplier + 2, 10);
        mHold.holdTimer = 0;
    }
    if (mHold.repeatTimer <= knob::kEighthSecond) return 1;
    mHold.repeatTimer = 0;
    CCollinsMND* display = GetMND();
    if (!display) return 1;
    const bool left = (buttons & knob::kLeftButton) != 0;
    const bool right = (buttons & knob::kRightButton) != 0;
    if (!left && !right) return 1;
    const int32_t m = mHold.multiplier;
    // Brightness moves one display step per tick, whatever the multiplier.
    if (mHold.pressed == &mBrightness) {
        if (left) display->Dim();
        else display->Brighten();
        return 1;
    }
    // The display's own result is passed back, so a knob that no longer moves returns 0 here.
    if (mHold.pressed == &mCourse) return left ? display->CourseKnobDown(m) : display->CourseKnobUp(m);
    if (mHold.pressed == &mHeading) return left ? display->HeadingKnobDown(m) : display->HeadingKnobUp(m);
    return 1;
}

int CCollinsMNDGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mHold.Release();
    return 0;
}

// ---------------------------------------------------------------- creators

void installAvionicsGauges()
{
    // The two panels at the end of the Collins group are registered here too, as
    // collins_panels.cpp sets no creators itself.
    setTypeCreator('gage', 'cpfd', &createOfType<CCollinsPFDGauge>);
    setTypeCreator('gage', 'cnvd', &createOfType<CCollinsNDGauge>);
    setTypeCreator('gage', 'cadd', &createOfType<CCollinsADGauge>);
    setTypeCreator('gage', 'cmnd', &createOfType<CCollinsMNDGauge>);
    setTypeCreator('gage', 'cesp', &createOfType<CCollinsEFISSelectionPanel>);
    setTypeCreator('gage', 'cvsp', &createOfType<CCollinsVSpeedPanel>);
    setTypeCreator('gage', 'wrad', &createOfType<CWeatherRadarGauge>);
}

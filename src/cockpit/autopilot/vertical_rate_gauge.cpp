/*
 * Shows and sets the autopilot's selected altitude or vertical speed through a knob, two buttons
 * and a lettered display. RequestData finds the autopilot, and the drawing and mouse methods read
 * and write its values directly, keeping none of them here. A press on the knob takes the capture;
 * MouseHeld then steps the value on a countdown that MouseReleased sets back. The knob mode, 0 for
 * altitude and 1 for vertical speed, picks both the value drawn and the value stepped, and a
 * double click swaps it.
 */
#include "cockpit/autopilot/vertical_rate_gauge.h"

#include <cmath>
#include <cstdio>

#include "cockpit/autopilot/autopilot_faces.h"
#include "cockpit/gauges/gauge_panel.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/files/art_files.h"
#include "shell/startup/global_fonts.h"
#include "sim/airplane/aircraft_systems.h"

namespace {

constexpr int kVerticalRateRed = 215, kVerticalRateGreen = 90, kVerticalRateBlue = 0;
constexpr int32_t kVerticalRateAltitudeStep = 100;
constexpr int32_t kVerticalRateLongStep = 1000;
constexpr double kVerticalRateSpeedStep = 10.0;
constexpr int32_t kVerticalRateLeft = 1;
constexpr int32_t kVerticalRateRight = 2;

} // namespace

CVerticalRateAltGauge::CVerticalRateAltGauge() = default;

CVerticalRateAltGauge::~CVerticalRateAltGauge() = default;

int CVerticalRateAltGauge::ReadTag(STag tag, CStream& stream)
{
    for (CClickArea* area : {&mEngage, &mArm, &mKnob, &mDisplay}) {
        if (area->GetTag() != tag) continue;
        area->ReadObject(stream, true);
        return kTagHandled;
    }
    switch (tag.getCode()) {
    case 'avil':
        stream.ReadTagValue(mLightingTag);
        return kTagHandled;
    case 'chev':
        ReadSafeName(stream, mChevronName, "chevron");
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CVerticalRateAltGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (CClickArea* area : {&mEngage, &mArm, &mKnob, &mDisplay}) area->SetOffset(mX, mY);
    // Needs mCockpit and the tag from ReadTag, so the light is looked up only once reading ends; a
    // tag of 0 means none was given.
    mLightingLight = mCockpit && mLightingTag.getCode() != 0 ? mCockpit->FindLight(mLightingTag) : nullptr;
    return result;
}

void CVerticalRateAltGauge::RequestData()
{
    CBitmapGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver()) mAutopilot = dynamic_cast<CAutopilotPanelRole*>(receiver);
}

void CVerticalRateAltGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    // mDisplay is left out: only its rectangle is used, as the bounds of the text.
    for (const CClickArea* area : {&mEngage, &mArm, &mKnob}) area->CollectArtFiles(files);
    if (mChevronName.getLength() > 0) addArtFiles(mChevronName.getText(), files);
}

void CVerticalRateAltGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    const float level = mLightingLight && mCockpit ? mCockpit->GetLightLevel(mLightingTag) : brightness;
    mEngage.SetBrightness(level);
    mArm.SetBrightness(level);
}

CClickArea* CVerticalRateAltGauge::HitArea(int32_t x, int32_t y)
{
    for (CClickArea* area : {&mEngage, &mArm, &mKnob}) {
        if (area->IsHit(x, y)) return area;
    }
    return nullptr;
}

void CVerticalRateAltGauge::ShowHelp(int32_t x, int32_t y)
{
    const CClickArea* area = HitArea(x, y);
    if (area && ShowHelpOf(*area, x, y)) return;
    CBitmapGauge::ShowHelp(x, y);
}

int CVerticalRateAltGauge::MouseOver(int32_t x, int32_t y)
{
    const CClickArea* area = HitArea(x, y);
    return area ? area->SetMouseCursor(this) : CBitmapGauge::MouseOver(x, y);
}

// DrawNeedles and MouseHeld dereference mAutopilot on this answer alone, so it has to be false for
// a null pointer.
bool CVerticalRateAltGauge::IsAutopilotOn() const { return isAutopilotPanelOn(mAutopilot); }

void CVerticalRateAltGauge::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    const bool on = IsAutopilotOn();
    for (const CClickArea* area : {&mEngage, &mArm}) {
        const int32_t frame = on ? 1 : 0;
        // An area with a single frame is drawn while the autopilot is off and left out while it is
        // on.
        if (frame < area->GetFrameCount()) area->Draw(x, y, frame);
    }
    if (!on || !gDigitalFont || !gTinyFont) return;
    CAutopilotPanelRole& autopilot = *mAutopilot;
    CBitFont& digits = *gDigitalFont;
    CBitFont& small = *gTinyFont;
    const int32_t hd = digits.tallestGlyph();
    const int32_t ht = small.tallestGlyph();
    const int32_t left = x + mDisplay.Left();
    const int32_t right = x + mDisplay.Right();
    const int32_t top = y + mDisplay.Top();
    const int32_t bottom = y + mDisplay.Bottom();
    // Leaves one clear row between the digits and the unit below: with bottom 60, ht 6 and hd 12
    // the digits start at 41 and the unit at 54.
    const int32_t valueTop = bottom - ht - hd - 1;
    CBitFont::setTrueColor(kVerticalRateRed, kVerticalRateGreen, kVerticalRateBlue);
    char text[32];
    const int32_t mode = autopilot.GetKnobMode();
    if (mode == 0) {
        std::snprintf(text, sizeof text, "%d", TruncateToInt32(autopilot.GetSelectedAltitude()));
        digits.drawRight(right, valueTop, kFontTrueColor, kNoShadow, text);
        small.drawRight(right, bottom - ht, kFontTrueColor, kNoShadow, "FT");
    } else if (mode == 1) {
        const double speed = autopilot.GetSelectedVerticalSpeed();
        // The arrow carries the sign: -700 reads 700 with the down arrow, and 0 takes the up
        // arrow.
        std::snprintf(text, sizeof text, "%d", TruncateToInt32(std::fabs(speed)));
        digits.drawRight(right, valueTop, kFontTrueColor, kNoShadow, text);
        small.drawRight(right, bottom - ht, kFontTrueColor, kNoShadow, "FT/M");
        digits.drawChar(speed >= 0.0 ? kArrowUp : kArrowDown, left, valueTop, kFontTrueColor, kNoShadow);
    }
    if (autopilot.IsAltitudeArmed()) small.drawText("ARM", left, bottom - ht, kFontTrueColor, kNoShadow);
    if (autopilot.IsVerticalSpeedMode()) small.drawText("VS", left, top, kFontTrueColor, kNoShadow);
    // CAPT keeps clear of ARM's width even when ARM is dark, so it does not shift as ARM comes and
    // goes.
    if (autopilot.IsAltitudeCapture())
        small.drawText("CAPT", left + small.getTextWidth("ARM") + 3, bottom - ht, kFontTrueColor, kNoShadow);
    if (autopilot.IsAltitudeAlert()) small.drawRight(right, top, kFontTrueColor, kNoShadow, "ALERT");
}

int CVerticalRateAltGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // The buttons pass their toggles on even while the autopilot is off.
    if (mAutopilot && mEngage.IsHit(x, y)) mAutopilot->SetVerticalSpeedMode(!mAutopilot->IsVerticalSpeedMode());
    if (mAutopilot && mArm.IsHit(x, y)) mAutopilot->SetAltitudeArm(!mAutopilot->IsAltitudeArmed());
    if (!mKnob.IsHit(x, y)) return 0;
    // A press alone steps nothing; it can only swap the knob mode, by way of NotePress.
    NotePress(&mKnob);
    mPressed = &mKnob;
    capture = this;
    return 1;
}

int CVerticalRateAltGauge::MouseHeld(int32_t, int32_t, int32_t buttons)
{
    mRepeat -= gFrameTime;
    mHoldTime += gFrameTime;
    // The countdown has to go below zero: at 2048 units a frame the first step comes on the 11th
    // frame. The reload drops any overshoot, so a long frame still gives one step.
    if (mRepeat >= 0) return 1;
    mRepeat = kRepeat;
    if (mPressed != &mKnob || !IsAutopilotOn()) return 1;
    // Left steps down, right up; with both the left wins, with neither the
    // value is set again as it is.
    const int direction = (buttons & kVerticalRateLeft) ? -1 : (buttons & kVerticalRateRight) ? 1 : 0;
    if (mAutopilot->GetKnobMode() == 1) {
        const double speed = mAutopilot->GetSelectedVerticalSpeed() + direction * kVerticalRateSpeedStep;
        mAutopilot->SetSelectedVerticalSpeed(speed);
        return 1;
    }
    // 196607 is one unit short of 3 s, so the 1000 ft step starts at 196608 units of holding.
    const int32_t step = mHoldTime > kLongHold ? kVerticalRateLongStep : kVerticalRateAltitudeStep;
    const double altitude = mAutopilot->GetSelectedAltitude() + direction * step;
    // Altitude stops at 0: 400 less a long step of 1000 sets 0. No upper limit is applied here.
    mAutopilot->SetSelectedAltitude(altitude < 0.0 ? 0.0 : altitude);
    return 1;
}

int CVerticalRateAltGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mPressed = nullptr;
    mHoldTime = 0;
    // The next press waits the full first delay again and begins with the short step.
    mRepeat = kFirstRepeat;
    return 0;
}

void CVerticalRateAltGauge::NotePress(CClickArea* area)
{
    if (mPresses.Note(area)) OnDoubleClick(area);
}

void CVerticalRateAltGauge::OnDoubleClick(CClickArea* area)
{
    // Without an autopilot the double click reaches nothing.
    if (area != &mKnob || !mAutopilot) return;
    const int32_t mode = mAutopilot->GetKnobMode();
    if (mode == 0) mAutopilot->SetKnobMode(1);
    else if (mode == 1) mAutopilot->SetKnobMode(0);
}

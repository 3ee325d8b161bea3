/*
 * Lets the pilot set up the Collins displays from two panels that keep no copy of the settings.
 * The EFIS selection panel reads modes and values from the ND and PFD whenever it draws or shows
 * help, and writes changes straight back to them; a new course source also goes to the autopilot
 * panel. The V-speed panel edits the speeds of the PFD. RequestData refreshes the partner
 * pointers, and code that uses a partner checks it for null first. Knobs are captured on the
 * press, stepped while held and reset on release, whereas selectors and buttons act once on the
 * press.
 */
#include "cockpit/collins/collins_panels.h"

#include <algorithm>
#include <cstdio>

#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "cockpit/collins/gauge_support.h"
#include "foundation/time/frame_time.h"
#include "platform/mouse_device.h"
#include "shell/controls/key_manager.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/situation.h"

namespace {


// The index serves as the course knob's frame and as the index into kCourseSourceNames, so both
// must keep the same order. NextCourseSource and PreviousCourseSource also need the values in
// rising order.
constexpr int32_t kCourseSources[] = {CCollinsND::MODE_COURSE_OFF, CCollinsND::MODE_COURSE_VOR1,
    CCollinsND::MODE_COURSE_WPT, CCollinsND::MODE_COURSE_MLS};
constexpr const char* kCourseSourceNames[] = {"OFF", "VOR1", "WPT", "MLS"};
// Indexed directly by the bearing mode, unlike the course names, so the order must match the mode
// values.
constexpr const char* kBearingSourceNames[] = {"OFF", "VOR1", "VOR2", "WPT", "ADF"};
constexpr int32_t kLastBearingSource = CCollinsND::MODE_COURSE_ADF;
constexpr const char* kFormatNames[] = {"Rose", "Approach", "Enroute"};

template <size_t N> const char* nameOf(const char* const (&names)[N], int32_t index)
{
    // Any index outside the table, negative ones included, gives an empty string, so the help
    // lines can print the result unchecked.
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "";
}

// The remainder keeps the sign in C++, hence the added 360: -1 gives -1, then 359, and 359 stays.
// 360 gives 0, so the result lies in 0 to 359.
int32_t wrapDegrees(int32_t degrees) { return ((degrees % 360) + 360) % 360; }

} // namespace

// ---------------------------------------------------------------- EFIS selection panel

CCollinsEFISSelectionPanel::CCollinsEFISSelectionPanel()
    : mPFDRequest(this)
    , mNDRequest(this)
    , mMNDRequest(this)
    , mADRequest(this)
    , mAutopilotRequest(this)
{
}

int32_t CCollinsEFISSelectionPanel::CourseKnobFrame(int32_t source)
{
    // A mode that is not in the list, such as MODE_COURSE_ADF, shows frame 0, the one for OFF.
    for (int32_t frame = 0; frame < 4; ++frame) {
        if (kCourseSources[frame] == source) return frame;
    }
    return 0;
}

const char* CCollinsEFISSelectionPanel::BearingSourceName(int32_t source)
{
    return nameOf(kBearingSourceNames, source);
}

const char* CCollinsEFISSelectionPanel::CourseSourceName(int32_t source)
{
    // Searched by value, because the list leaves out some modes and the mode is therefore no index
    // into the names.
    for (int32_t i = 0; i < 4; ++i) {
        if (kCourseSources[i] == source) return kCourseSourceNames[i];
    }
    return "";
}

const char* CCollinsEFISSelectionPanel::FormatName(int32_t format) { return nameOf(kFormatNames, format); }

int32_t CCollinsEFISSelectionPanel::NextCourseSource(int32_t source)
{
    // The first listed value above the current one wins, so a mode outside the list moves to its
    // next listed neighbour. At the end the choice stays on MLS and does not wrap.
    for (int32_t next : kCourseSources) {
        if (next > source) return next;
    }
    return CCollinsND::MODE_COURSE_MLS;
}

int32_t CCollinsEFISSelectionPanel::PreviousCourseSource(int32_t source)
{
    // Mirrors NextCourseSource from the top down and stops at OFF.
    for (int32_t i = 3; i >= 0; --i) {
        if (kCourseSources[i] < source) return kCourseSources[i];
    }
    return CCollinsND::MODE_COURSE_OFF;
}

int CCollinsEFISSelectionPanel::ReadTag(STag tag, CStream& stream)
{
    if (readGaugeArea(mAreas, tag, stream)) return kTagHandled;
    // Five tags each name the request for one partner; RequestData later sends them. Other tags go
    // to the base class.
    EventMessage* message = tag == 'pfdm' ? &mPFDRequest
        : tag == 'ehim'                   ? &mNDRequest
        : tag == 'mndm'                   ? &mMNDRequest
        : tag == 'adm_'                   ? &mADRequest
        : tag == 'aplt'                   ? &mAutopilotRequest
                                          : nullptr;
    if (message) {
        ReadMessage(stream, message);
        return kTagHandled;
    }
    return CGauge::ReadTag(tag, stream);
}

int CCollinsEFISSelectionPanel::EndRead()
{
    const int result = CGauge::EndRead();
    // Runs after the base class, and gives the areas the panel position that the hit tests need.
    setGaugeAreaOffsets(mAreas, mX, mY);
    return result;
}

void CCollinsEFISSelectionPanel::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    collectGaugeAreaArt(mAreas, files);
}

void CCollinsEFISSelectionPanel::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    setGaugeAreaBrightness(mAreas, brightness);
}

void CCollinsEFISSelectionPanel::RequestData()
{
    CGauge::RequestData();
    requestPartner(mPFDRequest, mPFD);
    requestPartner(mNDRequest, mND);
    requestPartner(mMNDRequest, mMND);
    requestPartner(mADRequest, mAD);
    requestPartner(mAutopilotRequest, mAutopilotPanel);
}

void CCollinsEFISSelectionPanel::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // Read anew for each draw, so the knobs also follow changes made elsewhere. Without an ND they
    // show frame 0.
    const int32_t bearing = mND ? mND->GetBearingMode() : 0;
    const int32_t format = mND ? mND->GetFormat() : 0;
    const int32_t course = mND ? mND->GetCourseMode() : 0;
    // A mode outside the known range falls back to frame 0, so no frame number beyond the last
    // source is asked for.
    drawValueFrame(mBearingKnob, x, y, bearing >= 0 && bearing <= kLastBearingSource ? bearing : 0);
    drawValueFrame(mCourseKnob, x, y, CourseKnobFrame(course));
    drawValueFrame(mFormat, x, y, format >= 0 && format <= CCollinsND::FORMAT_ENROUTE ? format : 0);
    CClickArea* const buttons[] = {&mDecisionHeight, &mWeather, &mSecondPointer, &mNav};
    if (IsLightControlled()) setGaugeAreaBrightness(buttons, GetBrightness());
    for (const CClickArea* button : buttons) button->Draw(x, y, -1);
}

int CCollinsEFISSelectionPanel::MouseOver(int32_t x, int32_t y)
{
    if (CClickArea* area = hitGaugeArea(mControls, x, y)) return area->SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CCollinsEFISSelectionPanel::ShowHelp(int32_t x, int32_t y)
{
    char line[300];
    for (const CClickArea* area : mControls) {
        VRKStr help;
        // Areas without a hit or without help text are passed over. The first one that can build
        // its line ends the search; an area whose display is absent is skipped too, which can lead
        // to the base class's help.
        if (!area->IsHit(x, y) || !area->GetHelpText(help) || help.getLength() == 0) continue;
        const char* text = help.getText();
        if (area == &mHeading || area == &mCourse) {
            if (!mND) continue;
            const int32_t degrees = area == &mHeading ? mND->GetHeadingBug() : mND->GetSelectedCourse();
            // A selected course of 270 reads as 270, the degree sign and the area's text in
            // brackets.
            std::snprintf(line, sizeof line, "%d%c (%s)", static_cast<int>(degrees), kHelpDegreeSign, text);
        } else if (area == &mBearingSelect || area == &mCourseSelect || area == &mFormat) {
            if (!mND) continue;
            const char* name = area == &mBearingSelect ? BearingSourceName(mND->GetBearingMode())
                : area == &mCourseSelect               ? CourseSourceName(mND->GetCourseMode())
                                                       : FormatName(mND->GetFormat());
            std::snprintf(line, sizeof line, "%s (%s)", text, name);
        } else if (area == &mDecisionHeight) {
            if (!mPFD) continue;
            std::snprintf(line, sizeof line, "%d AGL (%s)", static_cast<int>(mPFD->GetDecisionHeight()), text);
        } else {
            std::snprintf(line, sizeof line, "%s", text);
        }
        DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
        return;
    }
    CGauge::ShowHelp(x, y);
}

int CCollinsEFISSelectionPanel::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    const bool left = (buttons & knob::kLeftButton) != 0;
    const bool right = (buttons & knob::kRightButton) != 0;
    // Marks the knob as held and takes the mouse. Nothing is turned yet; the first step comes from
    // MouseHeld.
    const auto take = [&](CClickArea& knob) {
        capture = this;
        mHold.pressed = &knob;
        return 1;
    };
    if (mHeading.IsHit(x, y)) return take(mHeading);
    if (mND && mBearingSelect.IsHit(x, y) && (left || right)) {
        // The clamp stops the selector at both ends: left at 0 stays 0, right at the last source
        // stays there.
        const int32_t source = std::clamp(mND->GetBearingMode() + (left ? -1 : 1), 0, kLastBearingSource);
        mND->SetBearingMode(source);
    }
    if (mDecisionHeight.IsHit(x, y)) return take(mDecisionHeight);
    if (mND) {
        if (mFormat.IsHit(x, y)) {
            if (right) mND->NextFormat();
            else if (left) mND->PreviousFormat();
        }
        if (mWeather.IsHit(x, y)) mND->SetWeatherRadarShown(!mND->IsWeatherRadarShown());
        if (mSecondPointer.IsHit(x, y)) mND->ShowPointer2(!mND->IsPointer2Shown());
        if (mNav.IsHit(x, y)) mND->SetNavShown(!mND->IsNavShown());
    }
    if (mCourse.IsHit(x, y)) return take(mCourse);
    if (mND && mCourseSelect.IsHit(x, y) && (left || right)) {
        const int32_t current = mND->GetCourseMode();
        const int32_t source = left ? PreviousCourseSource(current) : NextCourseSource(current);
        // The ND gets the new source first, then the autopilot panel is told. This runs even if
        // the source was already at its end and did not change.
        mND->SetCourseMode(source);
        OnCourseSourceChanged(source);
    }
    return 0;
}

void CCollinsEFISSelectionPanel::OnCourseSourceChanged(int32_t source)
{
    // Only the waypoint source gives -1; the others, OFF included, give 1.
    if (mAutopilotPanel) mAutopilotPanel->SetFCSSource(source == CCollinsND::MODE_COURSE_WPT ? -1 : 1);
}

int CCollinsEFISSelectionPanel::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mHold.pressed) return 1;
    // Starts at 0 after a release, so the first frame that takes any time steps at once, then one
    // step follows each eighth of a second.
    mHold.repeatTimer -= gFrameTime;
    mHold.holdTimer += gFrameTime;
    if (mHold.holdTimer > knob::kOneSecond) {
        // Grows as 1, 3, 5, 7, 9, 10. This happens before the pointer is tested, so it goes on
        // while the pointer is off the knob.
        mHold.multiplier = std::min(mHold.multiplier + 2, 10);
        mHold.holdTimer = 0;
    }
    if (mHold.repeatTimer >= 0) return 1;
    mHold.repeatTimer = knob::kEighthSecond;
    if (!mHold.pressed->IsHit(x, y)) return 1;
    // Right is tested first and wins when both buttons are down, the reverse of the AD gauge.
    const int32_t direction = (buttons & knob::kRightButton) ? 1 : (buttons & knob::kLeftButton) ? -1 : 0;
    if (direction == 0) return 1;
    const int32_t step = direction * mHold.multiplier;
    // Heading and course wrap: a bug at 355 turned right with multiplier 10 gives 365, which
    // becomes 5.
    if (mHold.pressed == &mHeading && mND) mND->SetHeadingBug(wrapDegrees(mND->GetHeadingBug() + step));
    else if (mHold.pressed == &mCourse && mND) mND->SetSelectedCourse(wrapDegrees(mND->GetSelectedCourse() + step));
    else if (mHold.pressed == &mDecisionHeight && mPFD) {
        // Only the direction counts here; the PFD decides the size of the step and the multiplier
        // has no effect.
        if (direction > 0) mPFD->IncreaseDecisionHeight();
        else mPFD->DecreaseDecisionHeight();
    }
    return 1;
}

int CCollinsEFISSelectionPanel::MouseReleased(int32_t, int32_t, int32_t)
{
    mHold.Release();
    return 0;
}

// ---------------------------------------------------------------- V-speed panel

int CCollinsVSpeedPanel::ReadTag(STag tag, CStream& stream)
{
    if (readGaugeArea(mAreas, tag, stream)) return kTagHandled;
    return CBitmapGauge::ReadTag(tag, stream);
}

int CCollinsVSpeedPanel::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    setGaugeAreaOffsets(mAreas, mX, mY);
    return result;
}

void CCollinsVSpeedPanel::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    collectGaugeAreaArt(mAreas, files);
}

void CCollinsVSpeedPanel::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    setGaugeAreaBrightness(mAreas, brightness);
}

void CCollinsVSpeedPanel::RequestData()
{
    CGauge::RequestData();
    // The PFD is the receiver of the gauge's own request, so it is taken after the base class has
    // handled that request.
    takePartner(mRequest, mPFD);
}

void CCollinsVSpeedPanel::DrawNeedles()
{
    for (const CClickArea* area : mAreas) area->Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, -1);
}

int CCollinsVSpeedPanel::MouseOver(int32_t x, int32_t y)
{
    if (CClickArea* area = hitGaugeArea(mAreas, x, y)) return area->SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CCollinsVSpeedPanel::ShowHelp(int32_t x, int32_t y)
{
    showGaugeAreaHelp(*this, mAreas, x, y);
}

int CCollinsVSpeedPanel::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mPFD) return 0;
    // Steps to the next V-speed without capturing the mouse.
    if (mSelect.IsHit(x, y)) mPFD->SelectNextVSpeed();
    if (!mSpeed.IsHit(x, y)) return 0;
    // A double click needs Shift down on the second click as well as the short gap. As unsigned
    // numbers, a click at 0xFFFFFFF0 and one at 0x10 lie 32 apart.
    const int32_t clock = gSituation ? gSituation->GetSituationClock() : 0;
    // The clock may wrap between the clicks: the difference as unsigned.
    const bool doubleClick = mLastClicked == &mSpeed
        && static_cast<uint32_t>(clock) - static_cast<uint32_t>(mLastClickTime) <= platform::doubleClickTime()
        && gKeyManager.IsShiftDown();
    // A negative selection means that no V-speed is chosen, and the target speed is edited
    // instead.
    const bool reference = mPFD->GetSelectedVSpeed() < 0;
    // A double click switches the display of the speed on or off and returns before the capture,
    // so it starts no stepping.
    if (doubleClick) {
        if (reference) mPFD->ShowTargetSpeed(!mPFD->IsTargetSpeedShown());
        else mPFD->SetVSpeedEnabled(!mPFD->IsVSpeedEnabled());
        return 0;
    }
    mLastClicked = &mSpeed;
    mLastClickTime = clock;
    capture = this;
    mPressed = &mSpeed;
    // The edit is opened before MouseHeld makes its first change to the target speed.
    if (reference) mPFD->BeginTargetSpeedEdit();
    return 1;
}

int CCollinsVSpeedPanel::MouseHeld(int32_t, int32_t, int32_t buttons)
{
    if (!mPressed) return 1;
    // The pointer position is not tested, so the speed keeps stepping after the pointer has left
    // the area.
    mRepeatTimer -= gFrameTime;
    if (mRepeatTimer >= 0) return 1;
    ++mStepCount;
    mRepeatTimer = knob::kEighthSecond;
    // Integer division makes the step grow by 1 every four ticks, about half a second: counts 4 to
    // 7 give 1, 8 to 11 give 2. At count 9 a left press takes 120 to 118.
    const float step = static_cast<float>(mStepCount / 4);
    const float direction = (buttons & knob::kLeftButton) ? -1.0f : (buttons & knob::kRightButton) ? 1.0f : 0.0f;
    if (!mPFD || direction == 0.0f) return 1;
    const bool reference = mPFD->GetSelectedVSpeed() < 0;
    const float value = (reference ? mPFD->GetTargetSpeed() : mPFD->GetVSpeedValue()) + direction * step;
    // A step that would leave the range is dropped, not cut to the limit: 2 below the highest
    // speed, a step of 3 changes nothing. The negated form also rejects a NaN.
    if (!(value >= kLowestSpeed && value <= kHighestSpeed)) return 1;
    if (reference) mPFD->SetTargetSpeed(value);
    else mPFD->SetVSpeedValue(value);
    return 1;
}

int CCollinsVSpeedPanel::MouseReleased(int32_t, int32_t, int32_t)
{
    // The last click and its time are kept on purpose, since a double click spans a release. The
    // step count returns to its start, so the next press begins with the smallest step again.
    mPressed = nullptr;
    mRepeatTimer = 0;
    mStepCount = kFirstStepCount;
    return 0;
}

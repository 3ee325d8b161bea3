/*
 * Runs five autopilot units on top of the common panel code. In each FrameStep the power check and
 * any self test come first, then the altitude alerter where the unit has one, then the nav source
 * and beam capture checks if the unit is engaged and not testing, and BaseFrameStep last. The
 * order matters because the early steps write mTestState, mTrimLight and mAutopilot, which the
 * later ones read in the same frame. Timers are floats in seconds, stepped by the frame's dt, and
 * the lamp blinks are worked out from them.
 */
#include "atc/autopilot/autopilot_panel_variants.h"

#include <cmath>
#include <new>

#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"

namespace {
// The phase of a quarter-second blink of a timer counting down: its whole
// quarters, odd lit. The timer's float is exact in double, so 4.75 s counts
// 19 quarters.
int32_t quarterBlink(float timer) { return static_cast<int32_t>(std::floor(static_cast<double>(timer) * 4.0)) % 2; }
// Below zero the result is still positive: -0.1 gives 0.9. A blink taken from a timer that has
// just run out can therefore come up lit, and the caller has to put it out.
double fractionOf(float timer) { return timer - std::floor(timer); }
} // namespace

// ---------------------------------------------------------------- alerter

void CAlerterPanel::AltitudeAlertStep(double dt)
{
    const float step = static_cast<float>(dt);
    // A timer that reaches 0 exactly has run out as much as one below it.
    if (mDisplayTimer > 0.0f) {
        mDisplayTimer -= step;
        if (mDisplayTimer <= 0.0f) {
            mDisplayTimer = 0.0f;
            mDisplayState = mDisplayState == 0 ? 1 : 0;
        }
    }
    const double indicated = GetIndicatedAltitude();
    if (mSelectionTimer > 0.0f) {
        // The frame that runs the timer out does not look at the altitude yet. From the next frame
        // on, coming within 10 ft of the selected altitude ends the active VNAV phase.
        mSelectionTimer = std::fmax(mSelectionTimer - step, 0.0f);
    } else if (std::fabs(mSelectedAltitude - indicated) < 10.0) {
        mVNAVActive = 0;
    }
    // The monitor is 0 when off, 1 while waiting for an arrival and -1 after one. With it at 1, an
    // airplane closing from 1500 ft away gets the light at 999 ft, loses it inside 300 ft, where 2
    // s are loaded, and gets it again for those 2 s inside 10 ft. The monitor then turns to -1,
    // and straying past 300 ft lights the light once more. Past 1000 ft a lit light goes out and
    // the monitor returns to 1.
    if (mAlertMonitor == 0) return;
    const CAirplane* airplane = Airplane();
    const double vs = airplane ? airplane->GetInertialVelocity().y : 0.0;
    const double d = std::fabs(mSelectedAltitude - indicated);
    if (d > 1000.0) {
        if (mAlertLight) {
            mAlertLight = 0;
            mAlertBlinkTime = 0.0f;
            mAlertMonitor = 1;
        }
    } else if (mAlertBlinkTime > 0.0f && vs != 0.0 && d < 10.0) {
        // Arriving, climbing or descending alike: the light holds for the
        // blink time, then the monitor waits for a departure.
        mAlertLight = 1;
        // The count runs only inside 10 ft and with some vertical speed. While the monitor is 1, a
        // frame at 12 ft takes the branch below and loads the full 2 s again.
        mAlertBlinkTime -= step;
        if (mAlertBlinkTime <= 0.0f) {
            mAlertLight = 0;
            mAlertMonitor = -1;
            mAlertBlinkTime = 0.0f;
        }
    } else if (mAlertMonitor >= 1) {
        if (d < 300.0) {
            mAlertLight = 0;
            mAlertBlinkTime = 2.0f;
        } else if (d < 1000.0) {
            mAlertLight = 1;
        }
    } else if (d > 300.0) {
        mAlertLight = 1;
        mAlertBlinkTime = 2.0f;
    }
    if (mAltitudeAlertAnnouncer) mAltitudeAlertAnnouncer->SetValue(mAlertLight);
}

void CAlerterPanel::ClearAltitudeAlert()
{
    // At 0 the monitor makes AltitudeAlertStep return before it writes the announcer, so the step
    // no longer drives the light after this.
    mAlertMonitor = 0;
    mAlertBlinkTime = 0.0f;
    CAutopilotPanel::ClearAltitudeAlert();
}

void CAlerterPanel::CountingNavCapture(double dt)
{
    if (!mLateralSegment || !mNavArmed) return;
    mBlinkTimer += static_cast<float>(dt);
    // A timer at 3.25 s is lit and one at 3.75 s is dark.
    mNavArmBlink = fractionOf(mBlinkTimer) < 0.5 ? 1 : 0;
    if (!IsWithinNavCapture(GetCrossTrack())) return;
    mNavArmBlink = 0;
    // Starting again from 0 makes the next arming begin with the lit half second.
    mBlinkTimer = 0.0f;
    CaptureNav();
}

void CAlerterPanel::TestMachineStep(double dt, float autopilotBlink)
{
    // mTestState starts the machine, but step 2 clears it, so from then on the step number alone
    // keeps the machine running. The state being 0 already lets the frame step's nav checks run
    // while the lamps still blink.
    if (!(mTestState == 1 || mTestStep > 1)) return;
    mTestTimer -= static_cast<float>(dt);
    switch (mTestStep) {
    case 1:
        // The fall through cannot end the wait in the same frame, because the timer has just been
        // set to 2 s.
        mTestTimer = 2.0f;
        mTestStep = 2;
        [[fallthrough]];
    case 2:
        if (mTestTimer < 0.0f) {
            mTestState = 0;
            mTestTimer = 4.0f;
            mTestStep = 3;
        }
        break;
    case 3:
        mTrimLight = fractionOf(mTestTimer) > 0.5 ? 1 : 0;
        if (mTestTimer < 0.0f) {
            mTestTimer = autopilotBlink;
            // The expiring frame has a timer just below 0, whose fraction is above 0.5, so the
            // line above has lit the light one last time.
            mTrimLight = 0;
            mTestStep = 4;
        }
        break;
    case 4:
        // The field itself: a lamp test, not an engagement to announce.
        mAutopilot = fractionOf(mTestTimer) > 0.5 ? 1 : 0;
        if (mTestTimer < 0.0f) {
            mTestTimer = 0.0f;
            mAutopilot = 0;
            mTestStep = 5;
        }
        break;
    default:
        // Reached from step 5 one frame after the blink ends. Step 1 with the state at 0 is the
        // resting position in which the guard above returns.
        mTestState = 0;
        mTestStep = 1;
        break;
    }
}

// ---------------------------------------------------------------- KAP 140

CKAP140Panel::CKAP140Panel() : CAutopilotPanel(STag(kSignature))
{
    mRollAxis = 1;
    mInterceptMode = 0;
    mFlightDirectorOption = 3;
    mOptions[1] = 1;
}

CSubsystem* CKAP140Panel::Clone() { return cloneSubsystem(*this); }

void CKAP140Panel::SetAutopilot(int32_t v)
{
    // Option 3 clears no mode.
    CAutopilotPanel::SetAutopilot(v);
}

void CKAP140Panel::PowerCheck(double dt)
{
    if (!IsOn()) {
        ClearLateralModes(0);
        ClearVerticalModes(0);
        // Reloaded on each frame without power, so the self test runs its full 7 s from the moment
        // power comes back.
        mTestTimer = 7.0f;
        mTestState = 1;
        return;
    }
    if (mTestState <= 0) return;
    mTestTimer -= static_cast<float>(dt);
    // Shows the seconds left, rounded up: 6.98 s gives 7 and 0.4 s gives 1. It stays above 0 until
    // the block below ends the test, and FrameStep skips the nav checks as long as it is not 0.
    mTestState = static_cast<int32_t>(mTestTimer) + 1;
    if (mTestTimer < 0.0f) {
        mTestState = 0;
        mTestTimer = 0.0f;
        ApplyModes();
    }
}

void CKAP140Panel::ArmNav()
{
    // Armed through the timer: the panel's own arming follows when it runs
    // out.
    if (!mLateralSegment) return;
    mNavArmed = 1;
    mArmReady = 0;
    mArming = 1;
    mNavArmBlink = 1;
    // The same timer also counts the self test in PowerCheck. ArmTimerStep takes it down only once
    // mTestState is 0.
    mTestTimer = 5.0f;
}

void CKAP140Panel::ArmTimerStep(double dt)
{
    if (!mArming) return;
    mTestTimer -= static_cast<float>(dt);
    if (mTestTimer > 0.0f) {
        mNavArmBlink = quarterBlink(mTestTimer);
        return;
    }
    mTestTimer = 0.0f;
    mNavArmBlink = 0;
    mArming = 0;
    mArmReady = 1;
    // The base version is named outright: a plain call would reach the override above and start
    // the 5 s over again. The segment is checked again because it may have gone during the wait.
    if (mLateralSegment) CAutopilotPanel::ArmNav();
}

void CKAP140Panel::CheckNavCapture()
{
    // The beam cannot be captured during the 5 s. FrameStep calls ArmTimerStep first, so capture
    // is possible in the same frame in which the wait ends.
    if (mArming) return;
    CAutopilotPanel::CheckNavCapture();
}

void CKAP140Panel::ResetLateral()
{
    mNavArmed = 0;
    // A timeout already running is left alone, so repeated resets do not put off the moment when
    // the modes are dropped.
    if (mUnarmedTimeout <= 0.0f) mUnarmedTimeout = 5.0f;
}

void CKAP140Panel::UnarmedTimeoutStep(double dt)
{
    const bool selected = mNavMode || mApproachMode || mBackCourseMode;
    if (!selected) {
        mUnarmedTimeout = 0.0f;
        return;
    }
    // Arming stops the count where it stands, while deselecting all three beam modes, above, sets
    // it to 0.
    if (mNavArmed || mUnarmedTimeout <= 0.0f) return;
    mUnarmedTimeout -= static_cast<float>(dt);
    mNavArmBlink = quarterBlink(mUnarmedTimeout);
    if (mUnarmedTimeout > 0.0f) return;
    mUnarmedTimeout = 0.0f;
    // quarterBlink gives -1 for a timer just below 0, so the lamp is set to a plain 0 here.
    mNavArmBlink = 0;
    ClearLateralModes(0);
    ApplyModes();
}

void CKAP140Panel::FrameStep(double dt)
{
    PowerCheck(dt);
    if (mAutopilot && mTestState == 0) {
        CheckNavSource();
        ArmTimerStep(dt);
        UnarmedTimeoutStep(dt);
        CheckNavCapture();
    }
    BaseFrameStep(dt);
}

// ---------------------------------------------------------------- KFC 200

CKFC200Panel::CKFC200Panel() : CAlerterPanel(STag(kSignature))
{
    mPitchAxis = 1;
    mRollAxis = 1;
    mFlightDirectorOption = 3;
}

CSubsystem* CKFC200Panel::Clone() { return cloneSubsystem(*this); }

void CKFC200Panel::FrameStep(double dt)
{
    UpdateAltimeterCorrection();
    if (!IsOn()) {
        ClearLateralModes(0);
        ClearVerticalModes(0);
        mTestState = 0;
        mTrimLight = 0;
    } else {
        TestMachineStep(dt, 4.0f);
    }
    // A lit trim light keeps the autopilot off only in the machine's resting step. In the later
    // steps the light is just a lamp under test.
    if (mTrimLight && mTestStep == 1) mAutopilot = 0;
    AltitudeAlertStep(dt);
    if ((mFlightDirector || mAutopilot) && mTestState == 0) {
        CheckNavSource();
        CheckNavCapture();
        CheckGlideSlopeCapture();
    }
    BaseFrameStep(dt);
}

// ---------------------------------------------------------------- KFC 150

CKFC150Panel::CKFC150Panel() : CAlerterPanel(STag(kSignature))
{
    mPitchAxis = 1;
    mRollAxis = 1;
    mFlightDirectorOption = 0;
    mOptions[1] = 3;
    // Lit from the start, as FrameStep keeps it whenever the unit has no power.
    mTrimLight = 1;
}

CSubsystem* CKFC150Panel::Clone() { return cloneSubsystem(*this); }

void CKFC150Panel::FrameStep(double dt)
{
    UpdateAltimeterCorrection();
    if (!IsOn()) {
        ClearLateralModes(0);
        ClearVerticalModes(0);
        mTestState = 0;
        mTrimLight = 1;
    } else {
        TestMachineStep(dt, 12.0f);
    }
    if (mTrimLight && mTestStep == 1) mAutopilot = 0;
    AltitudeAlertStep(dt);
    if (mFlightDirector && mTestState == 0) {
        CheckNavSource();
        CountingNavCapture(dt);
        CheckGlideSlopeCapture();
    }
    BaseFrameStep(dt);
}

// ---------------------------------------------------------------- AFCS 85

CAFCS85Panel::CAFCS85Panel() : CAlerterPanel(STag(kSignature))
{
    mPitchAxis = 1;
    mRollAxis = 1;
    mFlightDirectorOption = 0;
    mTrimLight = 1;
    mClimbSchedule[0] = {230, 0.63};
    mClimbSchedule[1] = {250, 0.63};
    mClimbSchedule[2] = {260, 0.65};
}

CSubsystem* CAFCS85Panel::Clone() { return cloneSubsystem(*this); }

void CAFCS85Panel::FrameStep(double dt)
{
    UpdateAltimeterCorrection();
    if (!IsOn()) {
        ClearLateralModes(0);
        ClearVerticalModes(0);
    }
    // This unit never calls TestMachineStep. With both fields cleared each frame, no test state
    // holds up the nav checks below.
    mTrimLight = 0;
    mTestState = 0;
    AltitudeAlertStep(dt);
    if (mFlightDirector || mAutopilot) {
        CheckNavSource();
        CountingNavCapture(dt);
        CheckGlideSlopeCapture();
        FollowVnavPath();
    }
    BaseFrameStep(dt);
}

// Selecting a beam mode stores it armed behind HDG, HDG on or not.
void CAFCS85Panel::SetNavMode(int32_t v)
{
    if (v) mHeadingMode = 1;
    CAutopilotPanel::SetNavMode(v);
}

void CAFCS85Panel::SetApproachMode(int32_t v)
{
    if (v) mHeadingMode = 1;
    CAutopilotPanel::SetApproachMode(v);
}

void CAFCS85Panel::SetBackCourseMode(int32_t v)
{
    if (v) mHeadingMode = 1;
    CAutopilotPanel::SetBackCourseMode(v);
}

void CAFCS85Panel::SetAltitudeHold(int32_t v)
{
    CAutopilotPanel::SetAltitudeHold(v);
    mSelectedVerticalSpeed = 0.0;
}

void CAFCS85Panel::SetSelectedVerticalSpeed(double feetPerMinute)
{
    CAutopilotPanel::SetSelectedVerticalSpeed(feetPerMinute);
    // Read back from the field, since the base call decides what is stored, and restored after the
    // modes are cleared so that the clearing cannot change it.
    const double selected = mSelectedVerticalSpeed;
    ClearVerticalModes(0);
    mSelectedVerticalSpeed = selected;
    SetSwitch('vsOn', &mVerticalSpeedMode, 1);
    ApplyModes();
}

void CAFCS85Panel::SetSelectedAltitude(double feet)
{
    CAutopilotPanel::SetSelectedAltitude(feet);
    const CAirplane* airplane = Airplane();
    const double vs = airplane ? airplane->GetInertialVelocity().y : 0.0;
    const double ahead = feet - GetIndicatedAltitude();
    // Arms only when the airplane is moving towards the new altitude with more than 250 ft to go.
    // Climbing through 4700 ft with 5000 ft selected arms it; descending there, or flying level,
    // does not.
    if ((vs > 0.0 && ahead > 250.0) || (vs < 0.0 && ahead < -250.0)) SetSwitch('altA', &mAltitudeArmed, 1);
}

void CAFCS85Panel::PitchMode()
{
    const CAirplane* airplane = Airplane();
    mPitchSync = 0;
    mVerticalSpeedMode = 1;
    const double feetPerMinute = airplane ? airplane->GetInertialVelocity().y * 60.0 : 0.0;
    // Feet per second become whole feet per minute: 10.01 ft/s is 600.6, which is stored as 601.
    mSelectedVerticalSpeed = TruncateToInt32(feetPerMinute + 0.5);
    VerticalSpeedMode();
}

void CAFCS85Panel::ResetLateral()
{
    ClearLateralModes(0);
    ApplyModes();
    const CAirplane* airplane = Airplane();
    // The bug is moved to the present heading before heading mode goes on, so that the mode does
    // not start with a turn to an old bug. A heading of 87.6 sets 88.
    if (airplane) SetHeadingBug(TruncateToInt32(airplane->GetMagneticHeading() + 0.5));
    SetHeadingMode(1);
}

void CAFCS85Panel::FollowVnavPath()
{
    const CAirplane* airplane = Airplane();
    if (!mVNAV || !mLateralSegment || !airplane) return;
    const SPosition& at = airplane->CWorldObject::GetPosition();
    const double dev = mLateralSegment->GetVerticalDeviation(at);
    // The deviation is positive above the path: at 8000 ft with a deviation of 300 the path is at
    // 7700 ft.
    const double path = std::trunc(at.altitude - dev + 0.5);
    if (mVNAVActive) {
        // While VNAV is active only the selected altitude moves with the path, and no loop is
        // commanded here. AltitudeAlertStep, earlier in the frame, ends this phase when the two
        // altitudes meet.
        mSelectedAltitude = path;
        return;
    }
    if (std::fabs(dev) > 1000.0) {
        // In this branch the clamp always bites, so the rate is a full 1000 ft/min towards the
        // path, passed on as 16.67 ft/s.
        mSelectedVerticalSpeed = std::trunc(clampLowHigh(-dev, -1000.0, 1000.0));
        mManager.HoldVerticalRate(mSelectedVerticalSpeed / 60.0);
    } else {
        mSelectedAltitude = path;
        mHeldAltitude = path;
        mSelectedVerticalSpeed = TruncateToInt32(airplane->GetInertialVelocity().y * 60.0 + 0.5);
        mManager.HoldAltitude(mHeldAltitude + mAltimeterCorrection);
    }
}

// ---------------------------------------------------------------- AFCS 65

CAFCS65Panel::CAFCS65Panel() : CAlerterPanel(STag(kSignature))
{
    mPitchAxis = 1;
    mRollAxis = 1;
    mFlightDirectorOption = 0;
    mTrimLight = 1;
    mDisplayState = 1;
}

CSubsystem* CAFCS65Panel::Clone() { return cloneSubsystem(*this); }

void CAFCS65Panel::SetFlightDirector(int32_t v)
{
    const int32_t option = mFlightDirectorOption;
    // With the autopilot on, the base call sees option 3 in place of the unit's own, which is put
    // back right after so that the change lasts for this call only.
    if (mAutopilot) mFlightDirectorOption = 3;
    CAutopilotPanel::SetFlightDirector(v);
    mFlightDirectorOption = option;
}

void CAFCS65Panel::FrameStep(double dt)
{
    UpdateAltimeterCorrection();
    if (!IsOn()) {
        ClearLateralModes(0);
        ClearVerticalModes(0);
        mTrimLight = 0;
        mTestState = 0;
        mTestStep = 0;
    }
    if (mTrimLight && mTestStep == 1) mAutopilot = 0;
    AltitudeAlertStep(dt);
    if ((mFlightDirector || mAutopilot) && mTestState == 0) {
        CheckNavSource();
        CountingNavCapture(dt);
        CheckGlideSlopeCapture();
    }
    BaseFrameStep(dt);
}

// ---------------------------------------------------------------- creators

namespace {
// Gives null when memory runs out instead of throwing.
template <class T> CStreamableObject* createVariant() { return new (std::nothrow) T; }
} // namespace

void installAutopilotPanelVariants()
{
    setTypeCreator('subs', CKAP140Panel::kSignature, &createVariant<CKAP140Panel>);
    setTypeCreator('subs', CKFC200Panel::kSignature, &createVariant<CKFC200Panel>);
    setTypeCreator('subs', CKFC150Panel::kSignature, &createVariant<CKFC150Panel>);
    setTypeCreator('subs', CAFCS85Panel::kSignature, &createVariant<CAFCS85Panel>);
    setTypeCreator('subs', CAFCS65Panel::kSignature, &createVariant<CAFCS65Panel>);
}

// The autopilot panel's mode logic: how the switches become engaged loops
// of the manager, the navigation segments the NAV modes steer along, and the
// frame's application of the loops' outputs to the airplane's controls.
#include <cmath>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_panel.h"
#include "avionics/radio/gps_navigation_source.h"
#include "avionics/radio/radio.h"
#include "foundation/math/frequency.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/airplane.h"
#include "sim/air.h"
#include "sim/navigation/segment.h"
#include "systems/cabin/radio_panels.h"
#include "systems/controls/aero_control.h"
#include "systems/controls/trim_control.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/pitot_static.h"

namespace {

constexpr double kDegreesToRadians = kRadiansPerDegree;
constexpr double kRadiansToDegrees = kDegreesPerRadian;
// Serves as the length of the beam segments built below, and its half is the cross-track distance
// at which a NAV mode captures.
constexpr double kBeamRange = kFeetPerNauticalMile;
constexpr double kKnotsToFeet = kFeetPerSecondPerKnot;
constexpr double kPreselectDeadband = 1.5833; // ft/s: 95 fpm
constexpr int32_t kElevatorChannel = 4;
constexpr int32_t kLocalizerSegment = 13;
constexpr int32_t kVORSegment = 4;

// Halves away from zero, to the nearest whole number.
double roundHalfAway(double x) { return x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

} // namespace

// ---------------------------------------------------------------- frame

void CAutopilotPanel::Update(double dt)
{
    // The order matters: modes read from a file become engaged loops first, the frame step then
    // settles switches and targets, and UpdateModes runs last so that the surfaces get outputs
    // computed from this frame's targets.
    CDependent::Update(dt);
    if (mModesRead) ApplyModesRead();
    FrameStep(dt);
    UpdateModes();
}

// Turns switches restored from a file into engaged loops, once per read: the flag is cleared
// first, so later frames pass this by until another read sets it.
void CAutopilotPanel::ApplyModesRead()
{
    mModesRead = false;
    // An ALT read without its altitude (a vehicle file's switch, a
    // situation of an earlier build) holds where the airplane is.
    const CAirplane* airplane = Airplane();
    // The held altitude is kept on the altimeter's scale, so the correction is taken off here and
    // AltitudeMode adds it back. At a true 5200 ft with a correction of 150 the panel holds 5050,
    // and the loop is sent to 5200.
    if (mAltitudeHold && !mHeldAltitudeRead && airplane)
        mHeldAltitude = airplane->CWorldObject::GetPosition().altitude - mAltimeterCorrection;
    // A flight saved with modes whose loops the file no longer gives: those
    // modes go dark, as a press of their buttons would leave them.
    if (mAutopilot && !HasAxisLoops()) SetSwitch('apOn', &mAutopilot, 0);
    // ApplyModes starts no HDG without a roll axis, so the missing loop matters just when the
    // panel has one. The two vertical checks below follow the same rule for the pitch axis.
    if (mHeadingMode && mRollAxis && !HasLoopFor('ahdg', "HDG")) SetSwitch('_Hdg', &mHeadingMode, 0);
    if (mAltitudeHold && mPitchAxis && !HasLoopFor('aalt', "ALT")) SetSwitch('_Alt', &mAltitudeHold, 0);
    if (mVerticalSpeedMode && mPitchAxis && !HasLoopFor('avrh', "VS")) SetSwitch('vsOn', &mVerticalSpeedMode, 0);
    // Runs after the checks above, so that an axis whose mode has just gone dark drops to the roll
    // or pitch default instead of asking for a loop that is absent.
    ApplyModes();
}

void CAutopilotPanel::PowerLostStep()
{
    if (IsOn()) return;
    // A unit without power flies nothing: the autopilot and the flight
    // director go off, every mode and aide with them, the loops stop and the
    // surfaces are the pilot's again, as when the pilot switches AP off.
    ClearLateralModes(0);
    ClearVerticalModes(0);
    SetSwitch('gTrm', &mAutoTrimAide, 0);
    SetSwitch('gCrd', &mCoordinationAide, 0);
    SetSwitch('apOn', &mAutopilot, 0);
    SetSwitch('__FD', &mFlightDirector, 0);
    // The switches are cleared on every unpowered frame, but the work below is done just while a
    // loop is engaged or a surface is still held. Once all is released, the surfaces are left
    // alone.
    if (mManager.GetEngagedMask() == 0 && !IsAnySurfaceHeld()) return;
    // The three aide methods read switches, so they must follow the clearing above: with an aide's
    // switch off they disengage its loop and end the surface's flyable state.
    ApplyWingLeveler();
    ApplyVerticalRateAide();
    ApplyCoordinationAide();
    mManager.DisengageAll();
    // A control keeps the last autopilot input it was given, so it has to be zeroed by hand. This
    // also lets IsAnySurfaceHeld report false on the next frame.
    for (CAeroControl* control : {mAileron, mElevator, mRudder})
        if (control) control->SetAutopilotInput(0.0);
}

// A surface counts as held while an aide has it flyable or while some autopilot input remains on
// it. PowerLostStep uses this to catch leftovers when no loop is engaged any more.
bool CAutopilotPanel::IsAnySurfaceHeld() const
{
    for (const CAeroControl* control : {mAileron, mElevator, mRudder})
        if (control && (control->IsFlyable() || control->GetAutopilotInput() != 0.0)) return true;
    return false;
}

void CAutopilotPanel::BaseFrameStep(double dt)
{
    PowerLostStep();
    CAirplane* airplane = Airplane();
    // With an AI pilot or on the ground the aides are forced off on every frame, so a press of an
    // aide button does not last there. The autopilot switch itself is dropped just at test step 1
    // with test state 0.
    if (airplane && (airplane->GetAIPilot() || airplane->IsOnGround())) {
        if (mTestStep == 1 && mTestState == 0) SetSwitch('apOn', &mAutopilot, 0);
        SetSwitch('gTrm', &mAutoTrimAide, 0);
        // Has to be off before ApplyWingLeveler runs, since that method leaves the rudder flyable
        // while the coordination aide is on.
        SetSwitch('gCrd', &mCoordinationAide, 0);
        SetSwitch('gHdg', &mWingLeveler, 0);
        SetSwitch('gAlt', &mVerticalRateAide, 0);
        ApplyWingLeveler();
        ApplyVerticalRateAide();
        // This rebuilds the modes on each such frame. ApplyModes begins by deleting the segments,
        // so a coupled beam is dropped here and the NAV mode has to arm again.
        ApplyModes();
        mTrimLight = mTestState == 0;
    } else if (!TestMachineOwnsTrimLight()) {
        mTrimLight = mTestState;
    }
    EngagementDelayStep(dt);
    PilotInputTargets();
    if (mAutopilotAnnouncer) mAutopilotAnnouncer->SetValue(mAutopilot);
    if (mYawDamperAnnouncer) mYawDamperAnnouncer->SetValue(mYawDamper);
    if (mTrimAnnouncer) mTrimAnnouncer->SetValue(mTrimLight);
}

// Brings the vertical modes back after Synchronize has freed the elevator. Zero means no delay is
// running. From 0.31 with frames of 0.1 the count goes 0.21, 0.11, 0.01, -0.09, and the fifth
// frame resets it to zero and applies the modes.
void CAutopilotPanel::EngagementDelayStep(double dt)
{
    // Checked before the count-down, so that the delay runs out a frame
    // after it passes below zero.
    if (mEngagementDelay < 0.0f) {
        mEngagementDelay = 0.0f;
        // Every vertical mode lit holds again, not only the pitch and the
        // rate: an ALT selected before the autopilot would stay lit over a
        // free elevator.
        if (mPitchSync || mVerticalSpeedMode || mAltitudeHold || mGlideSlopeCoupled || mDescent || mClimb || mIAS)
            ApplyModes();
    } else if (mEngagementDelay > 0.0f) {
        mEngagementDelay -= static_cast<float>(dt);
    }
}

// Turns the pilot's aileron input into a bank target in steps of 5 degrees. The integer division
// cuts towards zero: 0.62 gives 18, then 15, and returns -15 degrees in radians. Inputs below a
// sixth in size give wings level.
double CAutopilotPanel::BankForInput(double aileronInput)
{
    const int32_t a = TruncateToInt32(aileronInput * 30.0) / 5 * 5;
    return -a * kDegreesToRadians;
}

double CAutopilotPanel::VerticalRateForInput(double elevatorInput)
{
    const int32_t e = TruncateToInt32(elevatorInput * 1000.0) / 50 * 50;
    return -e / 60.0;
}

// While an aide has a surface flyable, the pilot's input is not a deflection but a target for the
// loop: bank for the ailerons, vertical rate for the elevator. A centred stick therefore asks for
// level flight.
void CAutopilotPanel::PilotInputTargets()
{
    if (mAileron && mAileron->IsFlyable()) {
        const double bank = BankForInput(mAileron->GetInput());
        mManager.HoldBank(bank);
        // The yaw damper gets the same bank as the roll loop, so that rudder and ailerons work
        // towards one turn.
        if (mRudder && mRudder->IsFlyable() && mCoordinationAide) mManager.HoldYawDamper(bank);
    }
    if (mElevator && mElevator->IsFlyable()) mManager.HoldVerticalRate(VerticalRateForInput(mElevator->GetInput()));
}

void CAutopilotPanel::UpdateModes()
{
    // The bug is read before the manager runs, so that a bug turned since the last frame already
    // counts in the outputs fetched below.
    FollowBug();
    mManager.Update();
    const SAutopilotOutputs& out = mManager.GetOutputs();
    const auto input = [this](CAeroControl* control, int32_t mask, double value) {
        // A channel without an engaged loop gets zero, not the output still lying in the
        // structure; otherwise a disengaged loop could go on deflecting its surface.
        if (control) control->SetAutopilotInput(mManager.IsAnyEngaged(mask) ? value : 0.0);
    };
    const auto trim = [this](CAeroTrimControl* control, int32_t mask, double value) {
        // Trim is a position, not an input, so a trim without an engaged loop stays where it is.
        // Writing zero here would throw away the trim already set.
        if (control && mManager.IsAnyEngaged(mask)) control->SetAutopilotPosition(value);
    };
    const auto release = [](CAeroControl* control) {
        if (control) control->SetAutopilotInput(0.0);
    };
    if (mAutopilot) {
        CheckPreselectCapture();
        input(mAileron, kChannelAilerons, out.ailerons);
        input(mElevator, kChannelElevator, out.elevator);
        input(mRudder, kChannelRudder, out.rudder);
        trim(mAileronTrim, kChannelAileronTrim, out.aileronTrim);
        trim(mElevatorTrim, kChannelElevatorTrim, out.elevatorTrim);
        trim(mRudderTrim, kChannelRudderTrim, out.rudderTrim);
    } else if (mFlightDirector) {
        // With the flight director alone the loops still run, because its pitch and bank commands
        // come from the manager, but the pilot flies: channels with engaged loops get zero input.
        if (mManager.IsAnyEngaged(kChannelAilerons)) release(mAileron);
        if (mManager.IsAnyEngaged(kChannelElevator)) release(mElevator);
        if (mManager.IsAnyEngaged(kChannelRudder)) release(mRudder);
    } else {
        // With neither autopilot nor flight director on, the aides decide. Elevator and ailerons
        // are handled separately, so one aide can work while the other axis is released to the
        // pilot.
        if (mVerticalRateAide) {
            input(mElevator, kChannelElevator, out.elevator);
            trim(mElevatorTrim, kChannelElevatorTrim, out.elevatorTrim);
        } else {
            release(mElevator);
        }
        if (mWingLeveler) {
            input(mAileron, kChannelAilerons, out.ailerons);
            if (mAutoTrimAide) trim(mAileronTrim, kChannelAileronTrim, out.aileronTrim);
            if (mCoordinationAide) input(mRudder, kChannelRudder, out.rudder);
        } else {
            release(mAileron);
            release(mRudder);
        }
    }
    if (mFlightDirector) {
        // The manager's commands are in radians and of opposite sign to the values kept here, so
        // both are negated and turned into degrees.
        mFlightDirectorPitch = -mManager.GetFlightDirectorPitch() * kRadiansToDegrees;
        mFlightDirectorBank = -mManager.GetFlightDirectorBank() * kRadiansToDegrees;
    }
}

// ---------------------------------------------------------------- derived

double CAutopilotPanel::GetIndicatedAltitude() const
{
    // Without an altimeter the airplane's own altitude stands in, which agrees with the zero
    // correction UpdateAltimeterCorrection uses in that case.
    if (mAltimeter) return mAltimeter->GetIndicatedAltitude();
    const CAirplane* airplane = Airplane();
    return airplane ? airplane->CWorldObject::GetPosition().altitude : 0.0;
}

// Keeps the rule that true altitude equals indicated altitude plus correction. At a true 5150 ft
// and an indicated 5000 the correction is 150, so an ALT of 5000 needs a loop target of 5150. When
// the correction changes, the loop must be told again, or it would go on flying the old one.
void CAutopilotPanel::UpdateAltimeterCorrection()
{
    const CAirplane* airplane = Airplane();
    const double correction =
        mAltimeter && airplane ? airplane->CWorldObject::GetPosition().altitude - GetIndicatedAltitude() : 0.0;
    if (correction == mAltimeterCorrection) return;
    mAltimeterCorrection = correction;
    if (mAltitudeHold) mManager.HoldAltitude(mHeldAltitude + mAltimeterCorrection);
}

// With a gyro the bug counts as an offset from what the gyro shows, so gyro drift does not enter
// the result. For an airplane heading of 100, a gyro at 350 and the bug at 10, the offset wraps
// from -340 to 20 and the result is 120. Without a gyro the bug is a magnetic heading and the
// variation is added.
double CAutopilotPanel::BugHeading(double airplaneHeading, int32_t bug, const double* gyroReading, double variation)
{
    const double heading =
        WrapDegrees360(gyroReading ? airplaneHeading + WrapDegrees180(bug - *gyroReading) : variation + bug);
    // Folds an exact 360 to 0, so that the result stays below 360.
    return heading >= 360.0 ? heading - 360.0 : heading;
}

double CAutopilotPanel::GetBugHeading() const
{
    const CAirplane* airplane = Airplane();
    const double airplaneHeading = airplane ? airplane->GetAngles().y * kRadiansToDegrees : 0.0;
    const double variation = airplane ? airplane->GetMagneticVariation() : 0.0;
    if (!mGyro) return BugHeading(airplaneHeading, mHeadingBug, nullptr, variation);
    const double reading = mGyro->GetIndicatedHeading();
    return BugHeading(airplaneHeading, mHeadingBug, &reading, variation);
}

// Positive mFCS values number the navigation gages from one, hence the minus one below. Zero and
// negative values have no course to select and give 0, as does a gage that is not there.
int32_t CAutopilotPanel::GetSelectedCourse()
{
    if (mFCS <= 0) return 0;
    if (!CheckOnce(mFCS <= kNavigationGages, "swFCS <= 4", ZAV_SOURCE_FILE, __LINE__)) return 0;
    CNavigationGage* gage = mNavigationGages[mFCS - 1];
    if (!CheckOnce(gage != nullptr, "ptrNav[swFCS-1] != NULL", ZAV_SOURCE_FILE, __LINE__)) return 0;
    return gage->GetObs();
}

double CAutopilotPanel::GetCrossTrack()
{
    const CAirplane* airplane = Airplane();
    if (!mLateralSegment || !airplane) return 0.0;
    const SPosition& at = airplane->CWorldObject::GetPosition();
    // The distance is computed again just when the airplane has moved or the cache was reset, so
    // several calls in a frame cost one computation. GetGlideDeviation works the same way.
    if (!mCrossTrackCache.valid || mCrossTrackCache.at != at) {
        mCrossTrackCache.valid = true;
        mCrossTrackCache.at = at;
        mCrossTrackCache.value = mLateralSegment->GetSignedCrossTrack(at);
    }
    return mCrossTrackCache.value;
}

double CAutopilotPanel::GetGlideDeviation()
{
    const CAirplane* airplane = Airplane();
    if (!mGlideSlopeSegment || !airplane) return 0.0;
    const SPosition& at = airplane->CWorldObject::GetPosition();
    if (!mGlideCache.valid || mGlideCache.at != at) {
        mGlideCache.valid = true;
        mGlideCache.at = at;
        mGlideCache.value = mGlideSlopeSegment->GetVerticalDeviation(at);
    }
    return mGlideCache.value;
}

bool CAutopilotPanel::IsWithinNavCapture(double crossTrack)
{
    // The limit is half a nautical mile, about 3038 ft, on either side. The comparison is strict
    // and made in single precision.
    return std::fabs(static_cast<float>(crossTrack)) < static_cast<float>(kBeamRange / 2.0);
}

bool CAutopilotPanel::IsWithinGlideSlopeCapture(double deviation)
{
    return std::fabs(static_cast<float>(deviation)) < 100.0f;
}

void CAutopilotPanel::ShowMessage(const char* text)
{
    if (gEventManager) gEventManager->CreateEvent(text, 3, GetOwner(), 'tune', 5);
}

// Takes ownership of the segment and deletes the previous one; null just drops it. The cache must
// go too, since it is keyed by position alone and would give the old segment's distance at an
// unchanged position.
void CAutopilotPanel::SetLateralSegment(CSegment* segment)
{
    mLateralSegment.reset(segment);
    mCrossTrackCache = SDistanceCache();
}

void CAutopilotPanel::SetGlideSlopeSegment(CSegment* segment)
{
    mGlideSlopeSegment.reset(segment);
    mGlideCache = SDistanceCache();
}

void CAutopilotPanel::DeleteSegments()
{
    SetLateralSegment(nullptr);
    SetGlideSlopeSegment(nullptr);
    // Coupling means a loop follows one of these segments, so it cannot outlive them.
    mLateralCoupled = 0;
    mGlideSlopeCoupled = 0;
}

// ---------------------------------------------------------------- modes

void CAutopilotPanel::ApplyModes()
{
    // Everything is rebuilt from the switches, so the segments and the source go first and the NAV
    // modes make them anew below. A caller therefore loses any coupling, and capture has to happen
    // again.
    DeleteSegments();
    mNavigationSource = nullptr;
    mNavArmBlink = 0;
    mUnarmedTimeout = 0.0f;
    if (mAutopilot || mFlightDirector) {
        // The wing leveler works the ailerons itself, so it shuts out the lateral modes; the
        // vertical rate aide does the same for the vertical ones. The order of each chain decides
        // which mode flies if several switches are lit.
        if (mRollAxis && !mWingLeveler) {
            // The three NAV modes can call back into ApplyModes through ResetLateral when no
            // segment can be built. The nesting ends because the failing mode's switch is cleared
            // before the call.
            if (mApproachMode) ApproachMode();
            else if (mBackCourseMode) BackCourseMode();
            else if (mNavMode) NavMode();
            else if (mHeadingMode) HeadingMode();
            else {
                mRollMode = 1;
                RollMode();
            }
        }
        if (mPitchAxis && !mVerticalRateAide) {
            if (mAltitudeHold) AltitudeMode();
            else if (mVerticalSpeedMode) VerticalSpeedMode();
            else if (mGlideSlopeCoupled) GlideSlopeMode();
            else if (mDescent) DescentMode();
            else if (mClimb) ClimbMode();
            else if (mIAS) IASMode();
            else {
                // Pitch is the fallback of this axis, as roll is of the other, so an engaged axis
                // is not left without a mode.
                mPitchSync = 1;
                PitchMode();
            }
        }
    } else {
        mManager.DisengageAll();
    }
    if (mVerticalRateAide) {
        CheckOnce(!mAltitudeHold && !mVerticalSpeedMode, "!swAlt && !onVsEngaged", ZAV_SOURCE_FILE, __LINE__);
        ApplyVerticalRateAide();
    } else if (mWingLeveler) {
        CheckOnce(!mHeadingMode && !mNavMode && !mApproachMode && !mBackCourseMode,
            "!swHdg && !swNav && !swApr && !swBC", ZAV_SOURCE_FILE, __LINE__);
        ApplyWingLeveler();
    }
}

void CAutopilotPanel::HeadingMode()
{
    if (mHeadingMode) FollowBug();
    else if (mManager.IsAnyEngaged(kChannelAilerons)) mManager.Disengage('ahdg');
}

void CAutopilotPanel::FollowBug()
{
    // In state 1 an armed NAV mode flies the bug's heading while it waits for the beam. CaptureNav
    // clears mNavArmed, and from then on the bug steers just with HDG lit.
    const bool armedBehindHeading = mNavArmed && (mNavMode == 1 || mApproachMode == 1 || mBackCourseMode == 1);
    if (mHeadingMode || armedBehindHeading) mManager.HoldHeading(GetBugHeading() * kDegreesToRadians);
}

void CAutopilotPanel::RollMode()
{
    if (mRollMode) mManager.HoldBank(mTurnCommand * kDegreesToRadians);
    else mManager.Disengage('ahdg');
}

// Finds the source, then arms if that gave a segment and goes dark if it did not. ApproachMode and
// BackCourseMode run the same steps; they differ in their switches, which BuildNavSegments reads
// to add a glide path or to reverse the course.
void CAutopilotPanel::NavMode()
{
    if (mNavMode) {
        SelectNavSource();
        if (mLateralSegment) ArmNav();
        else SetSwitch('_Nav', &mNavMode, 0);
    }
    // Tested again instead of using an else, because the switch may have been cleared just above.
    if (!mNavMode) ResetLateral();
}

void CAutopilotPanel::ApproachMode()
{
    if (mApproachMode) {
        SelectNavSource();
        if (mLateralSegment) ArmNav();
        else SetSwitch('_Apr', &mApproachMode, 0);
    }
    if (!mApproachMode) ResetLateral();
}

void CAutopilotPanel::BackCourseMode()
{
    if (mBackCourseMode) {
        SelectNavSource();
        if (mLateralSegment) ArmNav();
        else SetSwitch('__BC', &mBackCourseMode, 0);
    }
    if (!mBackCourseMode) ResetLateral();
}

// Drops lateral navigation altogether. The modes are cleared before ApplyModes runs, so that it
// settles on what remains lit rather than arming the lost source again.
void CAutopilotPanel::ResetLateral()
{
    DeleteSegments();
    mNavigationSource = nullptr;
    ClearLateralModes(1);
    ApplyModes();
}

void CAutopilotPanel::SelectNavSource()
{
    mNavigationSource = nullptr;
    DeleteSegments();
    const CAirplane* airplane = Airplane();
    // The sign of mFCS picks the kind of radio and its size the unit: 2 asks for the second
    // navigation radio, -2 for the second radio of the other kind, which must be a GPS source to
    // give a segment. Zero or anything beyond 2 either way leaves no source.
    if (!airplane || mFCS == 0 || mFCS < -2 || mFCS > 2) return;
    auto* radio = static_cast<CRadio*>(airplane->GetRadio(mFCS > 0 ? 2 : 32, mFCS > 0 ? mFCS : -mFCS));
    if (!radio) return;
    mNavigationSource = radio;
    if (mFCS > 0) {
        BuildNavSegments(*radio);
    } else if (auto* gps = dynamic_cast<CGPSNavigationSource*>(radio)) {
        BuildGpsSegment(*gps);
    }
}

namespace {
std::string navaidName(const CBasicNavaid& navaid)
{
    if (const CILS* ils = AsILS(&navaid)) return std::string("ILS ") + ils->GetRunwayIdentifier().getText();
    if (const auto* named = dynamic_cast<const CNavaid*>(&navaid)) return named->GetName().getText();
    return std::string();
}
} // namespace

void CAutopilotPanel::BuildNavSegments(CRadio& radio)
{
    CBasicNavaid* navaid = radio.GetStation();
    if (!navaid) {
        ShowMessage("Nav Radio: Low Signal Strength");
        return;
    }
    const CAirplane* airplane = Airplane();
    if (!airplane) return;
    const double frequency = radio.GetFrequency(0);
    // A station that cannot be received from here leaves no segment, so the mode that asked for it
    // goes dark.
    if (!navaid->Receive(frequency, airplane->CWorldObject::GetPosition())) {
        ShowMessage(navaidName(*navaid).c_str());
        return;
    }
    const int32_t selected = GetSelectedCourse();
    const CILS* ils = AsILS(navaid);
    double course = 0.0;
    bool glidePath = false;
    if (ils) {
        // An ILS brings its own course and the selected one is not used. On the back course it is
        // reversed, so 200 becomes 380 and wraps to 20 below; a back course also gets no glide
        // path.
        course = ils->GetCourse() + (mBackCourseMode ? 180.0 : 0.0);
        glidePath = !mBackCourseMode && mPitchAxis && mApproachMode;
    } else {
        // The selected course is magnetic, so the station's variation is added and the sum brought
        // to a whole degree: 90 with a variation of 12.4 gives 102.9, cut to 102.
        course = static_cast<double>(TruncateToInt32(selected + navaid->GetMagneticVariation() + 0.5));
    }
    course = WrapRadiansPi(WrapDegrees360(course) * kDegreesToRadians);
    DeleteSegments();
    auto* lateral = new CSegment(navaid->GetPosition(), SPolarVector(kBeamRange, 0.0, course), true);
    // Frequency and selected course are stored on the segment as a record of what it was built
    // from. CheckNavSource compares them with the radio and the gage later.
    lateral->SetFrequency(frequency);
    lateral->SetUserFlag(static_cast<int16_t>(selected));
    lateral->SetKind(ils ? kLocalizerSegment : kVORSegment);
    SetLateralSegment(lateral);
    const CILS* glideSlope = radio.GetILSRecord();
    if (glidePath && glideSlope) {
        // The glide path starts at its own station's position but shares the lateral course, with
        // the glide angle as its elevation. Without an ILS record the approach flies the lateral
        // beam alone.
        SetGlideSlopeSegment(new CSegment(glideSlope->GetPosition(),
            SPolarVector(kBeamRange, glideSlope->GetGlideSlopeAngle() * kDegreesToRadians, course), true));
    }
}

void CAutopilotPanel::BuildGpsSegment(CGPSNavigationSource& gps)
{
    const CSegment* leg = gps.GetActiveSegment();
    if (!leg) return;
    DeleteSegments();
    // The leg belongs to the GPS source, while the panel deletes the segment it holds, so it must
    // take a copy. The copy also lets CheckNavSource notice when the active leg changes.
    SetLateralSegment(leg->Clone());
}

// Puts a NAV mode in waiting: a segment exists, but the airplane stays on a heading until
// CheckNavCapture finds it close enough. A mode in state 2 arms without touching the heading loop.
void CAutopilotPanel::ArmNav()
{
    if (!CheckOnce(mLateralSegment != nullptr, "segment", ZAV_SOURCE_FILE, __LINE__)) return;
    mLateralCoupled = 0;
    mNavArmed = 1;
    if (mNavMode != 2 && mApproachMode != 2 && mBackCourseMode != 2) {
        double heading = GetBugHeading();
        if (mInterceptMode == 0) {
            const double x = GetCrossTrack();
            // The intercept heading is 45 degrees off the bug, towards lower headings for a
            // positive cross-track and higher ones for a negative. With the bug at 90 and a
            // positive distance it is 45; exactly on the line it is the bug itself.
            heading -= (x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0) * 45.0;
        }
        mManager.HoldHeading(heading * kDegreesToRadians);
    }
}

// Swaps waiting for following: the lateral loop now takes the segment itself. Clearing mNavArmed
// also stops FollowBug from pulling the airplane back to the bug's heading.
void CAutopilotPanel::CaptureNav()
{
    if (!CheckOnce(mLateralSegment != nullptr, "segment", ZAV_SOURCE_FILE, __LINE__)) return;
    mNavArmed = 0;
    mLateralCoupled = 1;
    mManager.HoldLateralBeam(*mLateralSegment);
}

void CAutopilotPanel::CheckNavCapture()
{
    if (mLateralSegment && mNavArmed && IsWithinNavCapture(GetCrossTrack())) CaptureNav();
}

void CAutopilotPanel::CheckGlideSlopeCapture()
{
    // The glide slope waits for the lateral beam to be coupled, so the airplane does not start
    // down the path while still off the course.
    if (mGlideSlopeSegment && mLateralCoupled && IsWithinGlideSlopeCapture(GetGlideDeviation())) GlideSlopeMode();
}

// Checks that the segment being flown still matches its source, and drops the lateral modes when
// it does not.
void CAutopilotPanel::CheckNavSource()
{
    if (!mLateralSegment || !mNavigationSource) return;
    const CAirplane* airplane = Airplane();
    if (!airplane) return;
    auto* radio = dynamic_cast<CRadio*>(mNavigationSource);
    if (!radio) return;
    if (auto* gps = dynamic_cast<CGPSNavigationSource*>(radio)) {
        const CSegment* leg = gps->GetActiveSegment();
        if (!leg) {
            ResetLateral();
        } else if (leg->GetHeading() != mLateralSegment->GetHeading()) {
            // A new leg that starts within 10 of the old leg's end is the route going on, so the
            // modes are applied again and arm on it. A leg starting elsewhere is another route,
            // and the lateral modes go off.
            if (leg->GetEndPoint(0).IsWithin(mLateralSegment->GetEndPoint(1), 10.0)) ApplyModes();
            else ResetLateral();
        }
        return;
    }
    SFrequency tuned, stored;
    // Both frequencies go through the same conversion, so that the comparison does not hang on the
    // raw floating-point values.
    tuned.Set(radio->GetFrequency(0), 3);
    stored.Set(mLateralSegment->GetFrequency(), 3);
    const CBasicNavaid* navaid = radio->GetStation();
    if (tuned != stored || !navaid) {
        ResetLateral();
        return;
    }
    // Turning the course selector ends a VOR segment, which was built from it. An ILS is exempt
    // because its course came from the station.
    if (!AsILS(navaid) && GetSelectedCourse() != mLateralSegment->GetUserFlag()) {
        ResetLateral();
        return;
    }
    if (!const_cast<CBasicNavaid*>(navaid)->Receive(radio->GetFrequency(0), airplane->CWorldObject::GetPosition())) {
        ShowMessage(navaidName(*navaid).c_str());
        ResetLateral();
    }
}

void CAutopilotPanel::AltitudeMode()
{
    if (mAltitudeHold) mManager.HoldAltitude(mAltimeterCorrection + mHeldAltitude);
    else mManager.Disengage('aalt');
}

void CAutopilotPanel::VerticalSpeedMode()
{
    if (!mVerticalSpeedMode) {
        mManager.Disengage('avrh');
        return;
    }
    if (mAltitudeArmed) {
        const double magnitude = std::fabs(mSelectedVerticalSpeed);
        // With an altitude armed, the sign of the rate is chosen to lead towards it: at 5000 ft
        // with 8000 selected, -500 becomes 500. Equal altitudes count as a climb.
        mSelectedVerticalSpeed = mSelectedAltitude >= GetIndicatedAltitude() ? magnitude : -magnitude;
    }
    mManager.HoldVerticalRate(mSelectedVerticalSpeed / 60.0);
}

void CAutopilotPanel::PitchMode()
{
    const CAirplane* airplane = Airplane();
    if (mPitchSync) {
        // The present attitude is taken just when the loop is not yet running. Without this test
        // each pass through ApplyModes would move the target to wherever the nose happens to be.
        if (!mManager.IsEngaged('apit') && airplane) mManager.HoldPitch(airplane->GetAngles().x);
    } else {
        mManager.Disengage('apit');
    }
}

void CAutopilotPanel::GlideSlopeMode()
{
    if (!CheckOnce(mGlideSlopeSegment != nullptr, "gsSegment", ZAV_SOURCE_FILE, __LINE__)) {
        mGlideSlopeCoupled = 0;
        if (mManager.IsAnyEngaged(kChannelElevator)) mManager.Disengage('avbs');
        return;
    }
    // The other vertical modes are cleared before the coupled flag is set, so that the flag stands
    // when the beam loop takes over.
    ClearVerticalModes(0);
    mGlideSlopeCoupled = 1;
    mManager.HoldVerticalBeam(*mGlideSlopeSegment);
}

void CAutopilotPanel::DescentMode()
{
    SetSelectedVerticalSpeed(-1000.0);
    // Uses the stored value rather than the constant, so the loop and the panel share one rate.
    // The division turns ft/min into ft/s.
    mManager.HoldVerticalRate(mSelectedVerticalSpeed / 60.0);
}

void CAutopilotPanel::ClimbMode()
{
    // A switch outside 1 to 3 is reported and flies the first entry of the schedule, so the array
    // is not read beyond its ends.
    const int index = mClimb >= 1 && mClimb <= 3 ? mClimb - 1 : 0;
    CheckOnce(mClimb >= 1 && mClimb <= 3, "climbSwitch", ZAV_SOURCE_FILE, __LINE__);
    const SClimbSchedule& entry = mClimbSchedule[index];
    // The schedule is in knots and the target in whole ft/s: 250 knots is about 421.9 and is cut
    // to 421.
    mIASTarget = TruncateToInt32(entry.knots * kKnotsToFeet);
    mMachTarget = entry.mach;
    CheckOnce(mMachTarget > 0.0, "climbMach > 0", ZAV_SOURCE_FILE, __LINE__);
    CheckOnce(mIASTarget > 0, "climbSpeed > 0", ZAV_SOURCE_FILE, __LINE__);
    const CAirplane* airplane = Airplane();
    if (airplane && GetIndicatedAltitude() > mTransitionAltitude && airplane->Air())
        mIASTarget = TruncateToInt32(airplane->TrueToIndicated(airplane->Air()->GetSpeedOfSound() * mMachTarget));
    mManager.HoldPitchSpeed(mIASTarget);
}

void CAutopilotPanel::IASMode()
{
    const CAirplane* airplane = Airplane();
    // State 2 holds a Mach number, so the indicated target is worked out anew from the air around
    // the airplane. State 1 keeps the target as it was set.
    if (mIAS == 2 && airplane && airplane->Air())
        mIASTarget = TruncateToInt32(airplane->TrueToIndicated(airplane->Air()->GetSpeedOfSound() * mMachTarget));
    if (mIAS == 1 || mIAS == 2) mManager.HoldPitchSpeed(mIASTarget);
}

// Stores the present forward speed both as Mach and as indicated speed, so either state of IASMode
// has a target. Above the transition altitude it goes over to the Mach state.
void CAutopilotPanel::TakePresentSpeed()
{
    const CAirplane* airplane = Airplane();
    if (!airplane) return;
    const double u = airplane->GetBodyVelocity().z;
    const double speedOfSound = airplane->Air() ? airplane->Air()->GetSpeedOfSound() : 0.0;
    mMachTarget = speedOfSound > 0.0 ? u / speedOfSound : 0.0;
    mIASTarget = TruncateToInt32(airplane->TrueToIndicated(u));
    if (GetIndicatedAltitude() > mTransitionAltitude) mIAS = 2;
}

void CAutopilotPanel::CheckPreselectCapture()
{
    // Waits while the selection timer runs, so an altitude still being dialled is not captured on
    // the way past.
    if (mAltitudeHold || !mAltitudeArmed || mSelectionTimer != 0.0f) return;
    const CAirplane* airplane = Airplane();
    if (!airplane) return;
    const double vs = airplane->GetInertialVelocity().y;
    if (std::fabs(vs) <= kPreselectDeadband) return;
    const double d = mSelectedAltitude - GetIndicatedAltitude();
    // Captures early by the distance flown in mCaptureConstant seconds at the present rate. With a
    // constant of 10 and a climb of 20 ft/s the lead is 200 ft: at 7810 ft towards 8000, 190 minus
    // 200 is below zero and ALT takes over. A descent mirrors the signs.
    const bool capture = vs > 0.0 ? d - vs * mCaptureConstant < 0.0 : d - vs * mCaptureConstant > 0.0;
    if (!capture) return;
    ClearVerticalModes(0);
    SetSwitch('altA', &mAltitudeArmed, 0);
    // While this is set, PressUp and PressDown return at once and cannot move the captured
    // altitude.
    mVNAVActive = 1;
    SetSwitch('_Alt', &mAltitudeHold, 1);
    // Must be stored before ApplyModes, which sends the held altitude to the loop.
    mHeldAltitude = mSelectedAltitude;
    mSelectedVerticalSpeed = 0.0;
    ApplyModes();
}

// ---------------------------------------------------------------- buttons

namespace {
// The altitude a press of up or down selects from t, in hundreds of feet.
int32_t steppedAltitude(int32_t t, bool up) { return up ? (t / 100 + 1) * 100 : (t / 100) * 100 - 100; }
} // namespace

void CAutopilotPanel::PressUp()
{
    if (mVNAVActive) return;
    if (mAltitudeHold) {
        // From the altitude held: the loop's own target is 0 until it is
        // engaged, and again after a reset.
        const int32_t t = TruncateToInt32(mHeldAltitude);
        // Goes to the next full hundred above: both 5200 and 5230 become 5300.
        mHeldAltitude = steppedAltitude(t, true);
        mManager.HoldAltitude(mHeldAltitude + mAltimeterCorrection);
    }
    if (mPitchSync) {
        // One degree per press, with the target kept to at most 10 degrees.
        const double pitch = std::fmin(mManager.GetPitchTarget() + kDegreesToRadians, 10.0 * kDegreesToRadians);
        mManager.HoldPitch(pitch);
    }
    if (mVerticalSpeedMode) {
        const double raised = std::fmin(mSelectedVerticalSpeed + 100.0, mClimbLimit);
        // The limit is applied first, then the rate is cut towards zero to full hundreds: 1050
        // rises to 1150 and becomes 1100, while -550 rises to -450 and becomes -400.
        mSelectedVerticalSpeed = std::trunc(raised / 100.0) * 100.0;
        mManager.HoldVerticalRate(mSelectedVerticalSpeed / 60.0);
        // The timer starts just from state 0, so quick repeated presses do not extend it.
        if (mDisplayState == 0) {
            mDisplayState = 1;
            mDisplayTimer = 2.0f;
        }
    }
}

void CAutopilotPanel::PressDown()
{
    if (mVNAVActive) return;
    if (mAltitudeHold) {
        const int32_t t = TruncateToInt32(mHeldAltitude);
        // The hundreds are cut before the step down, so both 5200 and 5250 become 5100.
        mHeldAltitude = steppedAltitude(t, false);
        mManager.HoldAltitude(mHeldAltitude + mAltimeterCorrection);
    }
    if (mPitchSync) {
        const double pitch = std::fmax(mManager.GetPitchTarget() - kDegreesToRadians, -10.0 * kDegreesToRadians);
        mManager.HoldPitch(pitch);
    }
    if (mVerticalSpeedMode) {
        // The mirror of PressUp: the descent limit is negative, so the larger of the two values is
        // the one within bounds.
        const double lowered = std::fmax(mSelectedVerticalSpeed - 100.0, mDescentLimit);
        mSelectedVerticalSpeed = std::trunc(lowered / 100.0) * 100.0;
        mManager.HoldVerticalRate(mSelectedVerticalSpeed / 60.0);
        if (mDisplayState == 0) {
            mDisplayState = 1;
            mDisplayTimer = 2.0f;
        }
    }
}

// Makes what the airplane is doing now the target of the lit vertical mode, then frees the
// elevator for a moment. The targets stay in the members, from which ApplyModes engages the loops
// again when the delay has run out.
void CAutopilotPanel::Synchronize()
{
    const CAirplane* airplane = Airplane();
    if (mPitchSync) {
        if (airplane) mManager.HoldPitch(airplane->GetAngles().x);
    } else if (mVerticalSpeedMode) {
        // Tens of feet per minute, halves away from zero either way.
        const double vs = airplane ? airplane->GetInertialVelocity().y : 0.0;
        // Times 6, rounded, times 10 gives ft/min in tens: 8.41 ft/s is 50.46, rounds to 50 and
        // becomes 500.
        mSelectedVerticalSpeed = roundHalfAway(vs * 6.0) * 10.0;
        mManager.HoldVerticalRate(mSelectedVerticalSpeed / 60.0);
    } else if (mAltitudeHold) {
        // To the nearest hundred: an indicated 5262 is held as 5300. The selected altitude
        // follows, so both show the same value.
        mHeldAltitude = std::floor(GetIndicatedAltitude() / 100.0 + 0.5) * 100.0;
        mSelectedAltitude = mHeldAltitude;
        mManager.HoldAltitude(mHeldAltitude + mAltimeterCorrection);
    }
    // Comes after the holds above, since a hold engages its loop and would otherwise take the
    // elevator straight back.
    mManager.DisengageChannels(kElevatorChannel);
    mEngagementDelay = 0.31f;
}

// ---------------------------------------------------------------- aides

void CAutopilotPanel::ApplyVerticalRateAide()
{
    if (mVerticalRateAide) {
        mManager.HoldVerticalRate(0.0);
        // Making the elevator flyable is what lets PilotInputTargets turn the stick into rate
        // targets; until it moves, the aide holds level flight.
        if (mElevator) mElevator->FlyableOn();
    } else {
        mManager.Disengage('avrh');
        if (mElevator) mElevator->FlyableOff();
    }
    ApplyTrimAide();
}

void CAutopilotPanel::ApplyWingLeveler()
{
    if (mWingLeveler) {
        mManager.HoldBank(0.0);
        if (mAileron) mAileron->FlyableOn();
        if (mRudder) mRudder->FlyableOn();
    } else {
        mManager.Disengage('ayaw');
        if (mAileron) mAileron->FlyableOff();
        // The rudder is shared with the coordination aide, so whichever aide goes off leaves it
        // flyable while the other still needs it. ApplyCoordinationAide keeps the same rule.
        if (mRudder && !mCoordinationAide) mRudder->FlyableOff();
    }
    ApplyTrimAide();
}

void CAutopilotPanel::ApplyCoordinationAide()
{
    if (mCoordinationAide) {
        mManager.HoldYawDamper(0.0);
        if (mRudder) mRudder->FlyableOn();
        // Coordination and automatic trim exclude each other when the wing leveler is on, and the
        // one applied last wins: here trim gives way, in ApplyTrimAide coordination does. The
        // switch must change before ApplyTrimAide is called below.
        SetSwitch('gTrm', &mAutoTrimAide, 0);
    } else {
        mManager.Disengage('ydmp');
        if (mRudder && !mWingLeveler) mRudder->FlyableOff();
    }
    ApplyTrimAide();
}

// The trim loops depend on which aides are lit, so each of the three aide methods ends by calling
// this.
void CAutopilotPanel::ApplyTrimAide()
{
    if (mAutoTrimAide) {
        if (mVerticalRateAide) mManager.HoldElevatorTrim();
        if (mWingLeveler) {
            mManager.HoldAileronTrim();
            if (mCoordinationAide) SetSwitch('gCrd', &mCoordinationAide, 0);
        }
    } else {
        // All three trim loops are let go, the rudder's included, although this method engages
        // just the other two.
        mManager.Disengage('etrm');
        mManager.Disengage('atrm');
        mManager.Disengage('rtrm');
    }
}

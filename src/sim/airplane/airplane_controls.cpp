// The airplane's bound systems, its input axes and its key commands.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "platform/assertion.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane.h"
#include "sim/airplane/airplane_control.h"
#include "sim/engines/engine_manager.h"
#include "sim/situation.h"
#include "sim/wheels/suspension_manager.h"

namespace {

// A held step key acts once it has been held longer than this (1/8 s in
// 1/65536 s).
constexpr int32_t kRepeatUnits = 8192;
// Above 30 knots the wheel brakes also work the air brake.
constexpr double kAirBrakeCouplingSpeed = 50.67; // ft/s
// These values index CAirplane::sRepeat, which has four slots, so a new enumerator needs a larger
// array as well.
enum ERepeat { kElevatorRepeat, kAileronRepeat, kRudderRepeat, kTrimRepeat };

// An absent control counts as an angle of 0.0, which lets MixControlSurfaces add up angles without
// testing each pointer. The angles are in degrees; MixControlSurfaces converts them to radians.
template <class T> double angleOf(T* control) { return control ? control->GetAngle() : 0.0; }

// Looks the text up through lookupMessage and raises it as an event of this airplane. Without an
// event manager the message is dropped. The const_cast is there because CreateEvent is handed a
// non-const airplane, while callers may hold a const one.
void postMessage(const CAirplane* airplane, const char* text, int32_t kind, uint32_t key)
{
    if (gEventManager)
        gEventManager->CreateEvent(lookupMessage(text), kind, const_cast<CAirplane*>(airplane),
            static_cast<int32_t>(key), 5);
}

// A step key acts through its control when there is one.
template <class T> void step(T* control, bool up)
{
    if (!control) return;
    if (up) control->StepUp();
    else control->StepDown();
}

} // namespace

// Time gathered toward the next step, one slot per ERepeat value. The array is static, so the
// slots belong to the class and not to one airplane.
int32_t CAirplane::sRepeat[4] = {0, 0, 0, 0};

// Each row gives a key tag, the method it runs and whether AirplaneKey releases the key first.
// True suits commands that should act once per press, such as a toggle; false leaves the key held
// so that the command can run again, as steps and brakes need. AirplaneKey takes the first
// matching row, so tags must be unique. The row count must agree with kAirplaneKeyCount, or the
// table ends in empty rows without a method. Tags bound to KeyNothing still count as handled.
const CAirplane::SKeyCommand CAirplane::kKeyCommands[kAirplaneKeyCount] = {
    {'abrk', &CAirplane::SuspensionKey, false},
    {'aeng', &CAirplane::KeyEngines, true},
    {'adel', &CAirplane::KeyElevatorDown, false},
    {'auel', &CAirplane::KeyElevatorUp, false},
    {'arai', &CAirplane::KeyAileronRight, false},
    {'alai', &CAirplane::KeyAileronLeft, false},
    {'alrd', &CAirplane::KeyRudderLeft, false},
    {'arrd', &CAirplane::KeyRudderRight, false},
    {'actr', &CAirplane::KeyCenterPartial, true},
    {'acta', &CAirplane::KeyCenterAll, true},
    {'affu', &CAirplane::KeyFlapsFullUp, true},
    {'afex', &CAirplane::KeyFlapsExtend, true},
    {'afrt', &CAirplane::KeyFlapsRetract, true},
    {'affd', &CAirplane::KeyFlapsFullDown, true},
    {'adtr', &CAirplane::KeyTrimElevatorDown, false},
    {'autr', &CAirplane::KeyTrimElevatorUp, false},
    {'atal', &CAirplane::KeyTrimAileronLeft, false},
    {'atar', &CAirplane::KeyTrimAileronRight, false},
    {'atrl', &CAirplane::KeyTrimRudderLeft, false},
    {'atrr', &CAirplane::KeyTrimRudderRight, false},
    {'hovr', &CAirplane::KeyNothing, true},
    {'pttr', &CAirplane::KeyPitchTrim, true},
    {'aagl', &CAirplane::KeyHoldAGL, true},
    {'ahld', &CAirplane::KeyHoldAltitude, true},
    {'hhld', &CAirplane::KeyHoldHeading, true},
    {'phld', &CAirplane::KeyHoldPitch, true},
    {'bhld', &CAirplane::KeyHoldBank, true},
    {'shld', &CAirplane::KeyHoldSpeed, true},
    {'vrhl', &CAirplane::KeyHoldVerticalRate, true},
    {'aabu', &CAirplane::KeyAGLBumpUp, true},
    {'aabd', &CAirplane::KeyAGLBumpDown, true},
    {'albu', &CAirplane::KeyAltitudeBumpUp, true},
    {'albd', &CAirplane::KeyAltitudeBumpDown, true},
    {'hdbu', &CAirplane::KeyHeadingBumpUp, true},
    {'hdbd', &CAirplane::KeyHeadingBumpDown, true},
    {'ptbu', &CAirplane::KeyPitchBumpUp, true},
    {'ptbd', &CAirplane::KeyPitchBumpDown, true},
    {'bnbu', &CAirplane::KeyBankBumpUp, true},
    {'bbdn', &CAirplane::KeyBankBumpDown, true},
    {'spbu', &CAirplane::KeySpeedBumpUp, true},
    {'spbd', &CAirplane::KeySpeedBumpDown, true},
    {'vrbu', &CAirplane::KeyVerticalRateBumpUp, true},
    {'vrbd', &CAirplane::KeyVerticalRateBumpDown, true},
    {'mxvr', &CAirplane::KeyNothing, true},
    {'zvrt', &CAirplane::KeyNothing, true},
    {'mvrt', &CAirplane::KeyNothing, true},
    {'agtg', &CAirplane::KeyGearToggle, true},
    {'agfd', &CAirplane::KeyGearForced, true},
    {'apht', &CAirplane::KeyPitotHeat, true},
    {'lbrk', &CAirplane::KeyBrakeLeft, false},
    {'rbrk', &CAirplane::KeyBrakeRight, false},
    {'pbrk', &CAirplane::KeyParkingBrake, true},
    {'acfg', &CAirplane::KeyHighLift, true},
    {'allt', &CAirplane::KeyLandingLights, true},
    {'anlt', &CAirplane::KeyNavigationLights, true},
    {'alnd', &CAirplane::KeyAutoLand, true},
    {'aipa', &CAirplane::KeyCopilotAbort, true},
    {'apen', &CAirplane::KeyAutopilotEnable, true},
    {'aphg', &CAirplane::KeyAutopilotHeading, true},
    {'apal', &CAirplane::KeyAutopilotAltitude, true},
    {'apSy', &CAirplane::KeyAutopilotSync, false},
    {'amix', &CAirplane::KeyMixture, true},
    {'vsfr', &CAirplane::KeySimFrameRate, true},
    {'aabk', &CAirplane::KeyAirBrake, false},
    {'aabm', &CAirplane::KeyAirBrakeMax, true},
};

// ---------------------------------------------------------------- binding

void CAirplane::Associate(CSystemRole* system)
{
    // The role tests below are separate ifs, not an else chain, because one system object may fill
    // several roles and must then be stored in each matching pointer. For these roles the system
    // associated last replaces an earlier one.
    if (!system) return;
    if (auto* s = dynamic_cast<CElevatorControlRole*>(system)) mElevatorControl = s;
    if (auto* s = dynamic_cast<CAileronControlRole*>(system)) mAileronControl = s;
    if (auto* s = dynamic_cast<CRudderControlRole*>(system)) mRudderControl = s;
    if (auto* s = dynamic_cast<CElevatorTrimControlRole*>(system)) mElevatorTrimControl = s;
    if (auto* s = dynamic_cast<CAileronTrimControlRole*>(system)) mAileronTrimControl = s;
    if (auto* s = dynamic_cast<CRudderTrimControlRole*>(system)) mRudderTrimControl = s;
    if (auto* s = dynamic_cast<CAirBrakeControlRole*>(system)) mAirBrakeControl = s;
    if (auto* s = dynamic_cast<CFlapControlRole*>(system)) mFlapControl = s;
    if (auto* s = dynamic_cast<CHighLiftControlRole*>(system)) mHighLiftControl = s;
    if (auto* s = dynamic_cast<CGearControlRole*>(system)) mGearControl = s;
    if (auto* s = dynamic_cast<CBrakeControlRole*>(system)) mBrakeControl = s;
    if (auto* s = dynamic_cast<CStallWarningRole*>(system)) mStallWarning = s;
    if (auto* s = dynamic_cast<CGearWarningRole*>(system)) mGearWarning = s;
    // Unlike the other roles, the first panel is kept. A further panel is ignored as long as the
    // stored one belongs to this airplane; otherwise the call ends in an exception.
    if (auto* panel = dynamic_cast<CAutopilotPanelRole*>(system)) {
        if (!mAutopilotPanel) {
            mAutopilotPanel = panel;
        } else if (!mAutopilotPanel->BelongsTo(this)) {
            // One panel serves one airplane; another airplane's panel here
            // means the systems were connected twice.
            const bool BadAssumption = false;
            VRK_CHECK(BadAssumption);
            raiseException("CSystem::Associate is called multiple times", gMsgInternalError, ZAV_SOURCE_FILE, __LINE__);
        }
    }
    // Lights are told apart by flag and not by role type. The pointer is kept as a plain
    // CSystemRole, so the light key commands cast it back to CFlaggedSystem before they toggle it.
    if (auto* flagged = dynamic_cast<CFlaggedSystem*>(system)) {
        if (flagged->HasFlag('LAND')) mLandingLight = system;
        if (flagged->HasFlag('NAVI')) mNavigationLight = system;
    }
}

// ---------------------------------------------------------------- accessors

double CAirplane::GetAileronTrimStep() { return mAileronTrimControl ? mAileronTrimControl->GetStep() : 0.0; }
// In this group a getter returns 0.0 when its control is not bound and a setter then does nothing.
// The history table relies on this: it can write and read all its items on an airplane that lacks
// some of the controls.
double CAirplane::GetElevatorTrimStep() { return mElevatorTrimControl ? mElevatorTrimControl->GetStep() : 0.0; }
double CAirplane::GetRudderTrimStep() { return mRudderTrimControl ? mRudderTrimControl->GetStep() : 0.0; }
void CAirplane::SetAileronTrimStep(double s) { if (mAileronTrimControl) mAileronTrimControl->SetStep(s); }
void CAirplane::SetElevatorTrimStep(double s) { if (mElevatorTrimControl) mElevatorTrimControl->SetStep(s); }
void CAirplane::SetRudderTrimStep(double s) { if (mRudderTrimControl) mRudderTrimControl->SetStep(s); }
double CAirplane::GetAileronExponential() { return mAileronControl ? mAileronControl->GetExponential() : 0.0; }
double CAirplane::GetElevatorExponential() { return mElevatorControl ? mElevatorControl->GetExponential() : 0.0; }
double CAirplane::GetRudderExponential() { return mRudderControl ? mRudderControl->GetExponential() : 0.0; }
void CAirplane::SetAileronExponential(double v) { if (mAileronControl) mAileronControl->SetExponential(v); }
void CAirplane::SetElevatorExponential(double v) { if (mElevatorControl) mElevatorControl->SetExponential(v); }
void CAirplane::SetRudderExponential(double v) { if (mRudderControl) mRudderControl->SetExponential(v); }
void CAirplane::SetBrakeMode(int32_t mode) { if (mBrakeControl) mBrakeControl->SetMode(mode); }
// The angle getters return the control's own angle in degrees. Trim is not included: GetAileron
// and GetAileronTrim report separately what MixControlSurfaces adds together.
double CAirplane::GetAirBrakeAngle() { return angleOf(mAirBrakeControl); }
double CAirplane::GetFlapFraction() { return mFlapControl ? mFlapControl->GetFraction() : 0.0; }
double CAirplane::GetFlapAngle() { return angleOf(mFlapControl); }
double CAirplane::GetAileronTrim() { return angleOf(mAileronTrimControl); }
double CAirplane::GetElevatorTrim() { return angleOf(mElevatorTrimControl); }
double CAirplane::GetRudderTrim() { return angleOf(mRudderTrimControl); }
double CAirplane::GetAileron() { return angleOf(mAileronControl); }
double CAirplane::GetElevator() { return angleOf(mElevatorControl); }
double CAirplane::GetRudder() { return angleOf(mRudderControl); }
// These setters take a pointer, and null means leave the control as it is. The value is in
// degrees, like the matching getter's.
void CAirplane::SetAileronTrim(const double* d) { if (mAileronTrimControl && d) mAileronTrimControl->SetAngle(*d); }
void CAirplane::SetElevatorTrim(const double* d) { if (mElevatorTrimControl && d) mElevatorTrimControl->SetAngle(*d); }
void CAirplane::SetRudderTrim(const double* d) { if (mRudderTrimControl && d) mRudderTrimControl->SetAngle(*d); }
void CAirplane::SetAileron(const double* d) { if (mAileronControl && d) mAileronControl->SetAngle(*d); }
void CAirplane::SetElevator(const double* d) { if (mElevatorControl && d) mElevatorControl->SetAngle(*d); }
void CAirplane::SetRudder(const double* d) { if (mRudderControl && d) mRudderControl->SetAngle(*d); }

// Returns 1 only when the warning is operating and its level is above zero. If it is absent or not
// operating, level is left unwritten, so the caller should set it beforehand.
int CAirplane::IsStallWarningActive(double* level)
{
    if (!mStallWarning || !mStallWarning->IsOperating()) return 0;
    return GetStallWarningLevel(level);
}

// Gives the level whether or not the warning is operating; IsStallWarningActive adds that test.
// Here level is written on both paths, with 0.0 when no warning is bound. A null level is allowed.
int CAirplane::GetStallWarningLevel(double* level)
{
    const CStallWarningRole* stallWarn = mStallWarning;
    // VRK_CHECK yields the tested condition, so a null warning is reported and then handled by the
    // early return.
    if (!VRK_CHECK(stallWarn)) {
        if (level) *level = 0.0;
        return 0;
    }
    const double value = mStallWarning->GetLevel(this);
    if (level) *level = value;
    return value > 0.0 ? 1 : 0;
}

// The divisor is pi/2, so the fraction is relative to a right angle and not to the flaps' own full
// travel: a deflection of 0.7854 rad gives 0.5. The return value says whether the flaps are out at
// all.
int CAirplane::GetFlapDeflectionFraction(double* fraction)
{
    if (fraction) *fraction = GetFlapDeflection() / 1.5707963267949;
    return GetFlapDeflection() > 0.0 ? 1 : 0;
}

int CAirplane::GetGearPosition(double* position)
{
    // The position stays 0.0 and the result 0 when there is no gear manager or no position hook.
    // The manager is tested before it is dereferenced for the hook.
    double value = 0.0;
    const auto travel = gVehicleEquipmentHooks.gear.position;
    const int moving = GetGearManager() && travel ? travel(*GetGearManager(), &value) : 0;
    if (position) *position = value;
    return moving;
}

int CAirplane::IsGearWarningActive() { return mGearWarning ? mGearWarning->GetState() : 0; }

// ---------------------------------------------------------------- per frame

void CAirplane::GetAxisValues(float* values)
{
    // The array must hold kControlAxisCount floats. Filling it with the mark first makes an axis
    // that the control manager does not write, or an airplane without a manager, read as not
    // driven.
    std::fill(values, values + kControlAxisCount, kAxisNotSet);
    if (mControlManager) mControlManager->GetAxisValues(values);
}

// Reads the input axes once per update and hands each driven one to its control. An undriven axis
// is skipped rather than read as zero, so that it does not overwrite what keys or the autopilot
// have set.
void CAirplane::DerivedUpdate()
{
    CAirVehicle::DerivedUpdate();
    float axes[kControlAxisCount];
    GetAxisValues(axes);
    // Exactly the "no value" mark means no device drives the axis.
    auto driven = [&](int axis) { return axes[axis] != kAxisNotSet; };
    if (driven(0) && mAileronControl) mAileronControl->SetFromAxis(axes[0]);
    // The sign flips because the elevator control counts the opposite way from axis 1; the rudder
    // does the same with axis 2.
    if (driven(1) && mElevatorControl) mElevatorControl->SetFromAxis(-axes[1]);
    // A value of 1 is turned back to 0 here on each update, so axis 2 reaches the rudder for 0 and
    // 1, and any other value keeps it away.
    if (coupleRudderAileron == 1) coupleRudderAileron = 0;
    if (coupleRudderAileron == 0 && driven(2) && mRudderControl) mRudderControl->SetFromAxis(-axes[2]);
    if (mBrakeControl) {
        // Axes 4 and 5 work one side each; 1 and -1 are the same numbers that KeyBrakeRight and
        // KeyBrakeLeft pass to WheelBrake.
        if (driven(4)) mBrakeControl->SetFromAxis(axes[4], 1);
        if (driven(5)) mBrakeControl->SetFromAxis(axes[5], -1);
    }
    if (driven(3) && mElevatorTrimControl) mElevatorTrimControl->SetFromAxis(axes[3]);
    if (CEngineManager* engines = engineManagerOf(*this)) engines->UpdateControls();
    UpdateStickSpring();
}

// The order matters: an active AI pilot moves the controls first, so that MixControlSurfaces picks
// up its new angles in this same step instead of one step late.
void CAirplane::PreStep()
{
    CAirVehicle::PreStep();
    if (GetAIPilot()) GetAirplaneControl()->DriveControls();
    MixControlSurfaces();
}

// Turns the control angles, in degrees, into the surface deflections in radians, adding trim to
// the main control. With the aileron at 10 and its trim at 2 degrees, mAileron becomes 12 degrees,
// or about 0.209 rad. The fields are computed afresh on each call, so a value written to them
// elsewhere lasts only until the next one.
void CAirplane::MixControlSurfaces()
{
    mAileron = (angleOf(mAileronControl) + angleOf(mAileronTrimControl)) * kRadiansPerDegree;
    mElevator = (angleOf(mElevatorControl) + angleOf(mElevatorTrimControl)) * kRadiansPerDegree;
    mFlap = angleOf(mFlapControl) * kRadiansPerDegree;
    mSpoiler = angleOf(mAirBrakeControl) * kRadiansPerDegree;
    // This one is a fraction taken from the flap control, not an angle, so it is not converted.
    mFlapDeploy = mFlapControl ? mFlapControl->GetFraction() : 0.0;
    mRudder = (angleOf(mRudderControl) + angleOf(mRudderTrimControl) + mAppliedRudderBias) * kRadiansPerDegree;
    if (CSuspensionManager* wheels = suspensionManagerOf(*this)) {
        // The wheels are set straight when there is no rudder control, or in the air when steering
        // is limited to the ground. The first test also guards the dereference on the next line.
        const bool free = !mRudderControl || (mSteerOnlyOnGround && !IsOnGround());
        wheels->SetSteering(free ? 0.0 : -mRudderControl->GetSteering());
    }
}

// Hands the airplane back to manual control: the automatic goals are released, then the surfaces
// and trims leave automatic mode, the surfaces' centering rates go to zero and the engines are
// unlocked. Despite the name, the throttles are only the last part.
void CAirplane::UnlockThrottles()
{
    GetAirplaneControl()->ReleaseAutomaticControls();
    CSurfaceControlRole* surfaces[] = {mRudderControl, mAileronControl, mElevatorControl};
    CTrimControlRole* trims[] = {mRudderTrimControl, mAileronTrimControl, mElevatorTrimControl};
    for (CSurfaceControlRole* control : surfaces)
        if (control) control->SetAutomatic(0);
    for (CTrimControlRole* trim : trims)
        if (trim) trim->SetAutomatic(0);
    for (CSurfaceControlRole* control : surfaces)
        if (control) control->SetCenteringRate(0.0);
    if (CEngineManager* engines = engineManagerOf(*this)) engines->UnlockThrottles();
}

// Puts surfaces, trims and engines into automatic mode. It is not an exact mirror of
// UnlockThrottles: centering rates are left alone here, so a rate that UnlockThrottles zeroed is
// not restored.
void CAirplane::LockThrottles()
{
    CSurfaceControlRole* surfaces[] = {mRudderControl, mAileronControl, mElevatorControl};
    CTrimControlRole* trims[] = {mRudderTrimControl, mAileronTrimControl, mElevatorTrimControl};
    for (CSurfaceControlRole* control : surfaces)
        if (control) control->SetAutomatic(1);
    for (CTrimControlRole* trim : trims)
        if (trim) trim->SetAutomatic(1);
    if (CEngineManager* engines = engineManagerOf(*this)) engines->LockThrottles();
}

// Sets the airplane up for a phase in one of two ways. In full simulation the configure hook does
// it all, and only for phases 0, 1, 2 and 5; other phases change nothing. Otherwise gear and
// lights are set directly below.
void CAirplane::SetFlightPhase(int32_t phase)
{
    if (IsFullSimulation()) {
        if ((phase == 0 || phase == 1 || phase == 2 || phase == 5) && gAircraftSystemsHooks.configure)
            gAircraftSystemsHooks.configure(*this, phase);
        return;
    }
    const SGearEntry& gear = gVehicleEquipmentHooks.gear;
    if (CEquipment* manager = GetGearManager()) {
        // Phases 0 and 5 raise the gear and 1 to 4 want it down. Lowering goes through a toggle,
        // so isDown must be asked first, or gear that is already down would be sent up.
        if (phase == 0 || phase == 5) {
            if (gear.raise) gear.raise(*manager);
        } else if (phase >= 1 && phase <= 4) {
            if (gear.isDown && gear.toggle && !gear.isDown(*manager)) gear.toggle(*manager);
        }
    }
    if (!GetLightManager() || !gVehicleLightHooks.allOff || !gVehicleLightHooks.switchOn) return;
    // All lights go off first, so that none from the previous phase stays on. Phase 1 after phase
    // 0, for example, ends with LAND and NAV and without BEACON and STROBE.
    gVehicleLightHooks.allOff(*this);
    // One row per phase from 0 to 5; null fills the unused places and is skipped by the loop.
    static const char* const kPhaseLights[6][3] = {
        {"NAV", "BEACON", "STROBE"}, {"LAND", "NAV", nullptr}, {"LAND", "NAV", nullptr},
        {"TAXI", nullptr, nullptr}, {"TAXI", nullptr, nullptr}, {"NAV", "BEACON", nullptr}};
    // The range test guards the table index. It comes after allOff, so an unknown phase leaves the
    // lights dark.
    if (phase < 0 || phase > 5) return;
    for (const char* purpose : kPhaseLights[phase])
        if (purpose) gVehicleLightHooks.switchOn(*this, purpose);
}

// ---------------------------------------------------------------- history

namespace {

// One saved setting: its tag and comment in the stream, and the accessor pair that reads and
// restores it.
struct SHistoryItem {
    uint32_t tag;
    const char* comment;
    double (CAirplane::*get)();
    void (CAirplane::*set)(double);
};
// WriteHistory and ReadHistoryTag share this table, so a row added here is both saved and
// restored. Reading goes by tag, so rows can be reordered, but changing a tag makes values already
// saved under the old one unreadable.
const SHistoryItem kHistoryItems[] = {
    {'aStp', "-- Aileron Keyboard Trim Step --", &CAirplane::GetAileronTrimStep, &CAirplane::SetAileronTrimStep},
    {'eStp', "-- Elevator Keyboard Trim Step --", &CAirplane::GetElevatorTrimStep, &CAirplane::SetElevatorTrimStep},
    {'rStp', "-- Rudder Keyboard Trim Step --", &CAirplane::GetRudderTrimStep, &CAirplane::SetRudderTrimStep},
    {'aExp', "-- Aileron Control Exponential --", &CAirplane::GetAileronExponential,
        &CAirplane::SetAileronExponential},
    {'eExp', "-- Elevator Control Exponential --", &CAirplane::GetElevatorExponential,
        &CAirplane::SetElevatorExponential},
    {'rExp', "-- Rudder Control Exponential --", &CAirplane::GetRudderExponential, &CAirplane::SetRudderExponential},
};

} // namespace

// The base class data comes first, then each item as a tag followed at once by one double, the
// layout ReadHistoryTag expects.
void CAirplane::WriteHistory(CStream& stream)
{
    CAirVehicle::WriteHistory(stream);
    for (const SHistoryItem& item : kHistoryItems) {
        stream.WriteTag(item.tag, item.comment);
        stream.WriteDouble((this->*item.get)());
    }
}

// Called with the tag already read. A known tag consumes exactly one double and returns 1; for any
// other tag the stream is not touched and the result is 0. The value is read even when the control
// is not bound, which keeps the stream in step.
int CAirplane::ReadHistoryTag(STag tag, CStream& stream)
{
    for (const SHistoryItem& item : kHistoryItems) {
        if (tag.getCode() != item.tag) continue;
        double value = 0.0;
        stream.ReadDouble(value);
        (this->*item.set)(value);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- keys

void CAirplane::BindControls()
{
    CAirVehicle::BindControls();
    // All tags go to the one handler AirplaneKey, which finds the command again by its tag.
    // UnbindSlewControls walks the same table, so the two always cover the same keys.
    for (const SKeyCommand& command : kKeyCommands) BindKey(command.tag, bindingHandler<&CAirplane::AirplaneKey>, 1);
}

void CAirplane::UnbindSlewControls()
{
    CAirVehicle::UnbindSlewControls();
    for (const SKeyCommand& command : kKeyCommands) UnbindKey(command.tag);
}

// Returns 1 when the key belongs to the table and 0 for a null or unknown key. A command's own
// outcome is not reported: a key whose control is not bound still counts as handled.
int CAirplane::AirplaneKey(CKey* key, int32_t)
{
    if (!key) return 0;
    for (const SKeyCommand& command : kKeyCommands) {
        if (command.tag != key->GetId().getCode()) continue;
        if (command.releases) ReleaseKey(command.tag);
        (this->*command.command)();
        return 1;
    }
    return 0;
}

// Adds the frame time to the slot and allows a step once the sum passes kRepeatUnits. At 60 frames
// a second a frame is about 1092 units, so seven frames give 7644 and the eighth, at 8736, lets
// the step through. The surplus is dropped, so the step rate follows whole frames. It must be
// called once per key event, because each call adds time.
bool CAirplane::RepeatAllows(int accumulator)
{
    int32_t& counter = sRepeat[accumulator];
    counter += gFrameTime;
    if (counter <= kRepeatUnits) return false;
    counter = 0;
    return true;
}

void CAirplane::KeyEngines()
{
    CEngineManager* engines = engineManagerOf(*this);
    if (!engines) return;
    // Starts only when all engines are stopped. In a mixed state, such as one of two engines
    // running, the key stops them.
    if (!engines->AreEnginesAllRunning() && engines->AreEnginesAllStopped()) {
        if (gAircraftSystemsHooks.start) gAircraftSystemsHooks.start(*this);
    } else if (gAircraftSystemsHooks.stop) {
        gAircraftSystemsHooks.stop(*this);
    }
}

// The flag gives the control's direction, not the key's: elevator down, aileron right and rudder
// left step up, their opposites step down. The trim keys follow the same signs.
void CAirplane::KeyElevatorDown() { if (RepeatAllows(kElevatorRepeat)) step(mElevatorControl, true); }
void CAirplane::KeyElevatorUp() { if (RepeatAllows(kElevatorRepeat)) step(mElevatorControl, false); }
void CAirplane::KeyAileronRight() { if (RepeatAllows(kAileronRepeat)) step(mAileronControl, true); }
void CAirplane::KeyAileronLeft() { if (RepeatAllows(kAileronRepeat)) step(mAileronControl, false); }
void CAirplane::KeyRudderLeft() { if (RepeatAllows(kRudderRepeat)) step(mRudderControl, true); }
void CAirplane::KeyRudderRight() { if (RepeatAllows(kRudderRepeat)) step(mRudderControl, false); }
// The six trim keys share one slot, so two of them held together fill it twice as fast and split
// the steps between them.
void CAirplane::KeyTrimElevatorDown() { if (RepeatAllows(kTrimRepeat)) step(mElevatorTrimControl, true); }
void CAirplane::KeyTrimElevatorUp() { if (RepeatAllows(kTrimRepeat)) step(mElevatorTrimControl, false); }
void CAirplane::KeyTrimAileronLeft() { if (RepeatAllows(kTrimRepeat)) step(mAileronTrimControl, false); }
void CAirplane::KeyTrimAileronRight() { if (RepeatAllows(kTrimRepeat)) step(mAileronTrimControl, true); }
void CAirplane::KeyTrimRudderLeft() { if (RepeatAllows(kTrimRepeat)) step(mRudderTrimControl, true); }
void CAirplane::KeyTrimRudderRight() { if (RepeatAllows(kTrimRepeat)) step(mRudderTrimControl, false); }

// Leaves the elevator and all trims where they are, so pitch is not disturbed; KeyCenterAll covers
// those too.
void CAirplane::KeyCenterPartial()
{
    if (mAileronControl) mAileronControl->Center();
    if (mRudderControl) mRudderControl->Center();
}

void CAirplane::KeyCenterAll()
{
    KeyCenterPartial();
    if (mElevatorControl) mElevatorControl->Center();
    if (mRudderTrimControl) mRudderTrimControl->Center();
    if (mAileronTrimControl) mAileronTrimControl->Center();
    if (mElevatorTrimControl) mElevatorTrimControl->Center();
}

void CAirplane::KeyFlapsFullUp() { if (mFlapControl) mFlapControl->NotchZero(); }
void CAirplane::KeyFlapsExtend() { if (mFlapControl) mFlapControl->NotchDown(); }
void CAirplane::KeyFlapsRetract() { if (mFlapControl) mFlapControl->NotchUp(); }
void CAirplane::KeyFlapsFullDown() { if (mFlapControl) mFlapControl->LastNotch(); }

// On the ground this starts the automatic sequence, and pressing again starts it anew without
// switching the pilot off. In the air it goes to EngageCopilot, where a second press ends the
// co-pilot.
void CAirplane::KeyPitchTrim()
{
    if (IsOnGround()) StartAIPilot();
    else EngageCopilot();
}

// Each hold key toggles one autopilot loop and offers the present value as its target, so the
// airplane holds what it is doing now. Vertical rate is the exception: its target is 0.0, level
// flight.
void CAirplane::KeyHoldAGL() { GetAirplaneControl()->GetAutopilot().Toggle('aagl', GetHeightAboveGround()); }
void CAirplane::KeyHoldAltitude() { GetAirplaneControl()->GetAutopilot().Toggle('aalt', GetAltitude()); }
void CAirplane::KeyHoldHeading() { GetAirplaneControl()->GetAutopilot().Toggle('ahdg', GetAngles().y); }
void CAirplane::KeyHoldPitch() { GetAirplaneControl()->GetAutopilot().Toggle('apit', GetAngles().x); }
void CAirplane::KeyHoldBank() { GetAirplaneControl()->GetAutopilot().Toggle('ayaw', GetAngles().z); }
void CAirplane::KeyHoldSpeed() { GetAirplaneControl()->GetAutopilot().Toggle('mach', GetMachNumber()); }
void CAirplane::KeyHoldVerticalRate() { GetAirplaneControl()->GetAutopilot().Toggle('avrh', 0.0); }

namespace {

// The factor from an autopilot target to the unit its bump counts in.
double bumpUnit(uint32_t loop)
{
    // Angles go from radians to degrees, Mach to hundredths and vertical rate from per second to
    // per minute; height and altitude stay as they are. A target of Mach 0.5 thus counts as 50.
    switch (loop) {
    case 'ahdg':
    case 'apit':
    case 'ayaw': return 1.0 / kRadiansPerDegree;
    case 'mach': return 100.0;
    case 'avrh': return 60.0;
    default: return 1.0;
    }
}

} // namespace

// Moves a target to a multiple of stepSize, which must not be zero; its sign gives the direction.
// A vertical rate of 5 per second shows as 300: with step 100, 300 / 100 + 1 = 4 gives 400, and
// with step -100, 300 / -100 + 1 = -2 gives 200. The result is divided by the unit again before it
// is stored.
void CAirplane::Bump(uint32_t loop, int32_t stepSize)
{
    CAutopilotTargetsRole& autopilot = GetAirplaneControl()->GetAutopilot();
    const double unit = bumpUnit(loop);
    const int32_t shown = TruncateToInt32(autopilot.GetTarget(loop) * unit);
    double bumped = static_cast<double>((shown / stepSize + 1) * stepSize);
    // Heading and bank are circular, so a bump past the half turn continues on the other side: 181
    // degrees becomes -179.
    if (loop == 'ahdg' || loop == 'ayaw') bumped = WrapDegrees180(bumped);
    autopilot.Hold(loop, bumped / unit);
}

void CAirplane::KeyVerticalRateBumpUp()
{
    const double perMinute = GetAirplaneControl()->GetAutopilot().GetTarget('avrh') * 60.0;
    // Steps are coarse from 500 per minute upward, in climb or descent. A target of 25 per second
    // is 1500, so this key makes it 2000 and the down key 1000.
    Bump('avrh', std::fabs(perMinute) >= 500.0 ? 500 : 100);
}

void CAirplane::KeyVerticalRateBumpDown()
{
    const double perMinute = GetAirplaneControl()->GetAutopilot().GetTarget('avrh') * 60.0;
    Bump('avrh', std::fabs(perMinute) >= 500.0 ? -500 : -100);
}

void CAirplane::KeyGearToggle() { if (mGearControl) mGearControl->Toggle(); }
void CAirplane::KeyGearForced() { if (mGearControl) mGearControl->ForcedExtension(); }
void CAirplane::KeyPitotHeat() { ToggleSystemItem('ptht'); }

// Writes only if the item could be read, so an item the systems do not know is left alone. Any
// nonzero value becomes 0, and 0 becomes 1.
void CAirplane::ToggleSystemItem(uint32_t item)
{
    int32_t value = 0;
    if (gAircraftSystemsHooks.getData && gAircraftSystemsHooks.getData(*this, item, value) &&
        gAircraftSystemsHooks.setData)
        gAircraftSystemsHooks.setData(*this, item, value ? 0 : 1);
}

bool CAirplane::HasBrakeControl(int32_t key)
{
    if (mBrakeControl) return true;
    // A held key asks every frame: the missing brake system is reported once
    // for each kind of key.
    if (mMissingBrakeReported & key) return false;
    // The key argument is a bit mask, so wheel and parking brake keys are remembered separately,
    // and each kind needs its own bit.
    mMissingBrakeReported |= key;
    const CBrakeControlRole* cBrake = mBrakeControl;
    // The pointer is known to be null at this point, so the check makes the report and yields
    // false.
    return VRK_CHECK(cBrake);
}

// Side -1 is left, 1 is right and 0 is the general brake key, the only one that sets
// gBrakesNotice. Without a brake control the method returns early, so the coupled air brake does
// not move either.
void CAirplane::WheelBrake(int32_t side)
{
    if (!HasBrakeControl(kWheelBrakeKey)) return;
    mBrakeControl->WheelBrake(side);
    if (side == 0) gBrakesNotice = 2;
    if (coupleAirBrake && GetSpeed() > kAirBrakeCouplingSpeed) KeyAirBrake();
}

void CAirplane::SuspensionKey() { WheelBrake(0); }
void CAirplane::KeyBrakeLeft() { WheelBrake(-1); }
void CAirplane::KeyBrakeRight() { WheelBrake(1); }

void CAirplane::KeyParkingBrake()
{
    if (HasBrakeControl(kParkingBrakeKey)) mBrakeControl->ToggleParkingBrake();
}

void CAirplane::KeyHighLift() { if (mHighLiftControl) mHighLiftControl->NextPosition(); }

void CAirplane::KeyLandingLights()
{
    // A dynamic_cast of a null pointer gives null, so this also covers an airplane on which
    // Associate found no landing light.
    if (auto* light = dynamic_cast<CFlaggedSystem*>(mLandingLight)) light->ToggleState();
}

void CAirplane::KeyNavigationLights()
{
    if (auto* light = dynamic_cast<CFlaggedSystem*>(mNavigationLight)) light->ToggleState();
}

// Needs both hooks, since each item is read before it is written, and an item that cannot be read
// is skipped. Only 'apOn' is toggled. 'fdOn' is just raised from 0 to 1, and that happens before
// the toggle, so it is on afterwards even when the press turns 'apOn' off.
void CAirplane::KeyAutopilotEnable()
{
    const auto get = gAircraftSystemsHooks.getData;
    const auto set = gAircraftSystemsHooks.setData;
    if (!get || !set) return;
    int32_t value = 0;
    if (get(*this, 'trim', value) && value == 1) set(*this, 'test', 1);
    if (get(*this, 'fdOn', value) && value == 0) set(*this, 'fdOn', 1);
    if (get(*this, 'apOn', value)) set(*this, 'apOn', value ? 0 : 1);
}

void CAirplane::KeyAutopilotSync()
{
    // The table does not release this key, so 1 is written again for each event while it is held.
    if (gAircraftSystemsHooks.setData) gAircraftSystemsHooks.setData(*this, 'sync', 1);
}

void CAirplane::KeyMixture()
{
    // Any value other than 15 becomes 15, so the first press settles an unexpected setting and
    // later ones alternate between 15 and 18.
    autoMixture = autoMixture == 15 ? 18 : 15;
    if (autoMixture == 18) postMessage(this, "Auto Mixture (Best Economy)", 3, 'mixE');
    else postMessage(this, "Auto Mixture (Best Power)", 3, 'mixP');
}

// Steps the minimum frame rate through multiples of ten. With mMaxStep 0.04 the rate is 25, so the
// first press gives 30, later ones 40 and on to 100. The next would be 110, which instead resets
// the minimum to 0 and shows the rate that mMaxStep gives.
void CAirplane::KeySimFrameRate()
{
    // A step of zero or less falls back to the default, which also avoids a division by zero.
    const int32_t rate = TruncateToInt32(1.0 / (mMaxStep > 0.0 ? mMaxStep : kDefaultMaxStep));
    const int32_t current = std::max(minFrameRate, rate);
    const int32_t choice = (current / 10 + 1) * 10;
    std::string text = "Sim Frame Rate: ";
    if (choice > 100) {
        minFrameRate = 0;
        text += std::to_string(rate) + " (default)";
    } else {
        minFrameRate = choice;
        text += std::to_string(choice);
    }
    postMessage(this, text.c_str(), 2, 0);
}

// Steps the air brake out by one step and flags it for an update. It has no RepeatAllows, so a
// held key steps on each event. WheelBrake calls it as well, and the null test here serves both.
void CAirplane::KeyAirBrake()
{
    if (!mAirBrakeControl) return;
    mAirBrakeControl->StepOut();
    mAirBrakeControl->FlagUpdate();
}

void CAirplane::KeyAirBrakeMax() { if (mAirBrakeControl) mAirBrakeControl->Full(); }

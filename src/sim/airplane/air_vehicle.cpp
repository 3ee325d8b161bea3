/*
 * Drives the force-feedback stick from ground contact and effect intensity, and adds engine thrust
 * to the vehicle's force sums. Initialize only marks the effects as pending; the next
 * DerivedUpdate creates them, and the Set functions then retune them in place. Each update offers
 * the pitch pulse to one source after another, then gives a touchdown jolt precedence over the
 * rolling rumble. The jolt and the pulse hook write the same constant-force slots, so the later
 * call in a frame decides what the stick feels.
 */
#include "sim/airplane/air_vehicle.h"

#include <algorithm>
#include <cmath>

#include "scenery/cameras/camera.h"
#include "scenery/cameras/camera_manager.h"
#include "shell/devices/force_feedback.h"
#include "sim/engines/engine_manager.h"
#include "sim/wheels/suspension_manager.h"

namespace {

struct SEffectKind {
    int32_t axis;
    int32_t kind;
};
// Row i describes the effect stored in mEffects[i]. The setters reach the pitch effect by adding 1
// to the roll slot, so each roll row must stay directly before its pitch row.
constexpr SEffectKind kEffectKinds[CAirVehicle::kEffectCount] = {
    {CAirVehicle::kRollAxis, CAirVehicle::kConstantForce},
    {CAirVehicle::kPitchAxis, CAirVehicle::kConstantForce},
    {CAirVehicle::kRollAxis, CAirVehicle::kSpring},
    {CAirVehicle::kPitchAxis, CAirVehicle::kSpring},
    {CAirVehicle::kRollAxis, CAirVehicle::kSineWave},
    {CAirVehicle::kPitchAxis, CAirVehicle::kSineWave},
    {CAirVehicle::kPitchAxis, CAirVehicle::kSquareWave},
};

// Truncates to whole microseconds: 0.25 s gives 250000. An int32_t holds about 2147 s at most.
int32_t microseconds(float seconds) { return static_cast<int32_t>(seconds * 1000000.0f); }

bool isZero(const SVector& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

} // namespace

bool isFiniteVector(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

CEngineManager* engineManagerOf(const CVehicle& vehicle)
{
    // Gives null when there is no engine manager or it is of another type, so callers must test
    // the result.
    return dynamic_cast<CEngineManager*>(vehicle.GetEngineManager());
}

CSuspensionManager* suspensionManagerOf(const CVehicle& vehicle)
{
    return vehicle.GetSuspensionManager();
}

CAirVehicle::CAirVehicle()
{
    mType = 'aveh';
    SetVehicleFlags(1);
}

CAirVehicle::~CAirVehicle() { DeleteEffects(); }

CWorldObject* CAirVehicle::Clone() const
{
    auto* copy = new CAirVehicle;
    *copy = *this;
    return copy;
}

CAirVehicle& CAirVehicle::operator=(const CAirVehicle& other)
{
    if (this == &other) return *this;
    CVehicle::operator=(other);
    // The hood and the effects stay the copy's own.
    mDynamicPressure = other.mDynamicPressure;
    mBump = other.mBump;
    mBumpTimer = other.mBumpTimer;
    mRolledDistance = other.mRolledDistance;
    mRumblePeriod = other.mRumblePeriod;
    mPulseTimer = other.mPulseTimer;
    mPeriodicHook = other.mPeriodicHook;
    mPulseHook = other.mPulseHook;
    return *this;
}

int CAirVehicle::IsShownInCurrentView()
{
    const CCamera* camera = mCameraManager ? mCameraManager->GetCurrentCamera() : nullptr;
    // Hidden only when the 'cock' camera is current and the hood is on. With no camera manager or
    // no current camera the vehicle counts as shown.
    return camera && camera->GetTag().getCode() == 'cock' && IsHoodOn() ? 0 : 1;
}

void CAirVehicle::Initialize()
{
    CVehicle::Initialize();
    mEffectsPending = 1;
}

void CAirVehicle::BindControls()
{
    CVehicle::BindControls();
    BindKey(kHoodKey, bindingHandler<&CAirVehicle::HoodKey>, 1);
}

void CAirVehicle::UnbindSlewControls()
{
    CVehicle::UnbindSlewControls();
    UnbindKey(kHoodKey);
}

int CAirVehicle::HoodKey(CKey*, int32_t)
{
    ToggleHood();
    return 1;
}

void CAirVehicle::ToggleHood()
{
    ReleaseKey(kHoodKey);
    // Flips bit 0 alone; the other hood flags keep their values.
    mHoodFlags ^= 1;
}

void CAirVehicle::DerivedUpdate()
{
    CVehicle::DerivedUpdate();
    if (mEffectsPending) {
        mEffectsPending = 0;
        // The old effects must be stopped and deleted first, because CreateEffects overwrites the
        // pointers without freeing them.
        RestartEffects();
        CreateEffects();
    }
    // The first source that returns 1 ends the chain, so the order is the priority. If none does,
    // the square wave is silenced.
    if (!UpdatePulseHook() && !UpdateGatedPeriodicHook() && !UpdatePeriodicHook()) SetPulse(0.0f, 0.0f);
    // The rumble is not updated while a jolt is active.
    if (!UpdateTouchdownBump()) UpdateRumble();
}

void CAirVehicle::ComputeAppliedForces()
{
    CVehicle::ComputeAppliedForces();
    if (CEngineManager* engines = engineManagerOf(*this)) {
        const SVector force = engines->GetTotalForce();
        const SVector moment = engines->GetTotalMoment();
        // Engine data that makes no number gives no thrust.
        if (isFiniteVector(force) && isFiniteVector(moment)) {
            mForceSum += force;
            mMomentSum += moment;
        }
    }
}

// ---------------------------------------------------------------- effects

void CAirVehicle::DeleteEffects()
{
    for (CForceEffect*& effect : mEffects) {
        delete effect;
        effect = nullptr;
    }
}

void CAirVehicle::CreateEffects()
{
    // A slot may be left null, which is why every later use of an effect tests its pointer first.
    for (int i = 0; i < kEffectCount; ++i) mEffects[i] = CreateForceEffect(kEffectKinds[i].axis, kEffectKinds[i].kind);
    for (CForceEffect* effect : mEffects)
        if (effect) effect->Start();
}

void CAirVehicle::RestartEffects()
{
    for (CForceEffect* effect : mEffects)
        if (effect) effect->Stop();
    DeleteEffects();
}

void CAirVehicle::SetStickForce(float roll, float pitch)
{
    const float magnitudes[2] = {roll, pitch};
    for (int i = 0; i < 2; ++i) {
        if (CForceEffect* effect = mEffects[kRollForce + i]) {
            effect->SetMagnitude(magnitudes[i]);
            effect->Update();
        }
    }
}

void CAirVehicle::SetStickSpring(float rollOffset, float pitchOffset, float rollCoefficient, float pitchCoefficient)
{
    const float offsets[2] = {rollOffset, pitchOffset};
    const float coefficients[2] = {rollCoefficient, pitchCoefficient};
    for (int i = 0; i < 2; ++i) {
        if (CForceEffect* effect = mEffects[kRollSpring + i]) {
            effect->SetCondition(offsets[i], coefficients[i], coefficients[i], 0.0f);
            effect->Update();
        }
    }
}

void CAirVehicle::SetRumble(float period, float rollMagnitude, float pitchMagnitude)
{
    const float magnitudes[2] = {rollMagnitude, pitchMagnitude};
    for (int i = 0; i < 2; ++i) {
        if (CForceEffect* effect = mEffects[kRollSine + i]) {
            effect->SetPeriodic(magnitudes[i], 0, 0, microseconds(period));
            effect->Update();
        }
    }
}

void CAirVehicle::SetPulse(float period, float magnitude)
{
    if (CForceEffect* effect = mEffects[kPitchSquare]) {
        effect->SetPeriodic(magnitude, 0, 0, microseconds(period));
        effect->Update();
    }
}

// ---------------------------------------------------------------- what drives them

int CAirVehicle::UpdateTouchdownBump()
{
    // Leaving the ground cancels a jolt at once. The stick force is zeroed only if a jolt was
    // active, so other users of the constant force are not overwritten on every airborne frame.
    if (!GetGroundContact()) {
        if (!isZero(mBump)) {
            mBump = SVector();
            SetStickForce(0.0f, 0.0f);
        }
        return 0;
    }
    const float dt = static_cast<float>(simulationFrameSeconds());
    // The jolt is held while the timer is positive. Once it has run below zero, one frame resets
    // it to exactly zero and the next clears the jolt and the stick force.
    if (mBumpTimer > 0.0f) {
        SetStickForce(static_cast<float>(mBump.x), static_cast<float>(mBump.z));
        mBumpTimer -= dt;
    } else if (mBumpTimer < 0.0f) {
        mBumpTimer = 0.0f;
    } else if (!isZero(mBump)) {
        mBump = SVector();
        SetStickForce(0.0f, 0.0f);
    }
    CSuspensionManager* wheels = suspensionManagerOf(*this);
    // Tested after the countdown, so a new touchdown replaces a running jolt and restarts its half
    // second.
    if (wheels && wheels->CountTouchdowns() != 0) {
        // The jolt leans the stick the way the weight leans, by the sink rate
        // (at most 10 ft/s).
        mBump = GetGravityForce();
        mBump.y = 0.0;
        // Sinking at 5 ft/s gives a length of 0.5; 10 ft/s or more gives 1.0.
        mBump.SetLength(std::min(-GetVerticalAirVelocity(), 10.0) * 0.1);
        SetStickForce(static_cast<float>(mBump.x), static_cast<float>(mBump.z));
        mBumpTimer = 0.5f;
    }
    return isZero(mBump) ? 0 : 1;
}

int CAirVehicle::IsRollingOnGround()
{
    CSuspensionManager* wheels = suspensionManagerOf(*this);
    return GetGroundContact() && wheels && wheels->GetContactSummary() != 0 ? 1 : 0;
}

int CAirVehicle::UpdateRumble()
{
    CSuspensionManager* wheels = suspensionManagerOf(*this);
    // A nonzero distance marks a rumble in progress, so the sine effects are silenced once on
    // leaving this state rather than every frame.
    if (!GetGroundContact() || !wheels || wheels->GetContactSummary() != 2) {
        if (mRolledDistance != 0.0f) {
            mRolledDistance = 0.0f;
            SetRumble(0.0f, 0.0f, 0.0f);
        }
        return 0;
    }
    const float forward = static_cast<float>(GetBodyAirVelocity().z);
    mRolledDistance += static_cast<float>(simulationFrameSeconds()) * forward;
    if (mRolledDistance > kRumbleDistance) mRolledDistance -= kRumbleDistance;
    // Compares the distance covered in one second with the rumble distance, so the period set
    // below is always under one second. Slower rolling gets zero magnitude.
    if (std::fabs(forward) > kRumbleDistance) {
        mRumblePeriod = kRumbleDistance / std::max(std::fabs(forward), 1.0f);
        const int32_t ground = GetGroundType();
        // Paved ground shakes the pitch axis slowly; anything rougher shakes
        // both axes four times as fast.
        if (ground != 0 && ground != 1) SetRumble(mRumblePeriod * 0.25f, 0.1f, 0.1f);
        else SetRumble(mRumblePeriod, 0.0f, 0.2f);
    } else {
        SetRumble(1.0f, 0.0f, 0.0f);
    }
    return mRolledDistance != 0.0f ? 1 : 0;
}

int CAirVehicle::UpdatePeriodicHook()
{
    double x = 0.0;
    if (!GetEffectIntensity(&x)) return 0;
    // Stronger intensity pulses faster and harder: 0.2 gives 0.4 s at magnitude 0.05, while 0.9
    // reaches the 0.1 s floor at 0.225.
    SetPulse(static_cast<float>(std::max((1.0 - x) * 0.5, 0.1)), static_cast<float>(x * 0.25));
    return 1;
}

int CAirVehicle::UpdateGatedPeriodicHook()
{
    double x = 0.0;
    if (!mPeriodicHook || !GetEffectIntensity(&x)) return 0;
    // Slower but four times as strong as the ungated pulse: 0.5 gives 0.5 s at magnitude 0.5, and
    // from 0.75 upward the period stays at 0.25 s.
    SetPulse(static_cast<float>(std::max(1.0 - x, 0.25)), static_cast<float>(x));
    return 1;
}

int CAirVehicle::UpdatePulseHook()
{
    if (!mPulseHook) return 0;
    double x = 0.0;
    float force = 1.0f;
    // While an intensity is reported the stick gets full pitch force whatever its value; only a
    // value above 0.9 arms the two-second tail that follows.
    if (GetEffectIntensity(&x)) {
        if (x > 0.9) mPulseTimer = 2.0f;
    } else {
        mPulseTimer -= static_cast<float>(simulationFrameSeconds());
        if (mPulseTimer < 0.0f) {
            mPulseTimer = 0.0f;
            SetStickForce(0.0f, 0.0f);
            return 0;
        }
        if (mPulseTimer == 0.0f) return 0;
        // The tail holds full force until one second remains, then half force until the timer runs
        // out.
        force = mPulseTimer > 1.0f ? 1.0f : 0.5f;
    }
    SetStickForce(0.0f, force);
    return 1;
}

int CAirVehicle::GetEffectEvent(int32_t*) { return 0; }
// Reports no intensity, so both periodic hooks decline and the square wave stays silent unless an
// override supplies a value.
int CAirVehicle::GetEffectIntensity(double*) { return 0; }

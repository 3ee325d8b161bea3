/*
 * Keeps force-feedback effects and mirrors them onto a joystick's haptic device. Constructing an
 * effect puts it in a global list; the first one also installs the joystick hooks, and the last
 * one to go removes them. Setters only fill a parameter record and collect change flags, and
 * Update sends both and starts a fresh record. When joysticks are reopened, the forget hook drops
 * device pointers that are about to die, and the recreate hook then builds the device effects
 * anew.
 */
#include "shell/devices/force_feedback.h"

#include "foundation/errors/vrk_exception.h"
#include "render/input/joystick.h"
#include "shell/controls/analog_axis.h"

#include <new>

namespace {

// The list and its iterator exist only while at least one effect does, and are created and deleted
// together.
CForceEffectList* gForceEffects = nullptr;
CForceEffectIter* gForceEffectIter = nullptr;

constexpr float kForceScale = 10000.0f;
constexpr uint32_t kFullForce = 10000;

// Has its own iterator, so it does not disturb the shared one. The cast skips effects that have no
// device side.
void forgetAllForceEffects()
{
    if (!gForceEffects) return;
    CForceEffectIter walk(gForceEffects);
    while (!walk.isDone()) {
        if (auto* effect = dynamic_cast<CDIForceEffect*>(walk.next())) effect->forgetDevice();
    }
}

// Called from the base constructor, so the effect is listed before its derived part is built; only
// the pointer may be stored here.
void joinList(CForceEffect* effect)
{
    if (!gForceEffects) {
        gForceEffects = new CForceEffectList;
        gForceEffectIter = new CForceEffectIter(gForceEffects);
        gJoystickHooks.recreateForceEffects = RecreateAllForceEffects;
        gJoystickHooks.forgetForceEffects = forgetAllForceEffects;
    }
    gForceEffects->add(effect);
}

void leaveList(CForceEffect* effect)
{
    if (!gForceEffects) return;
    gForceEffects->remove(effect);
    if (!gForceEffects->isEmpty()) return;
    // The iterator was made over the list, so it goes first. The hooks are cleared too, leaving
    // the joystick layer nothing to call while no effects exist.
    delete gForceEffectIter;
    delete gForceEffects;
    gForceEffectIter = nullptr;
    gForceEffects = nullptr;
    gJoystickHooks.recreateForceEffects = nullptr;
    gJoystickHooks.forgetForceEffects = nullptr;
}

// Bytes of the type-specific block an effect of a kind starts with.
uint32_t typeSpecificSize(int32_t kind)
{
    switch (static_cast<platform::ForceEffectKind>(kind)) {
    case platform::ForceEffectKind::ConstantForce: return platform::kForceConstantSize;
    case platform::ForceEffectKind::RampForce: return platform::kForceRampSize;
    case platform::ForceEffectKind::Square:
    case platform::ForceEffectKind::Sine: return platform::kForcePeriodicSize;
    // A spring carries two condition blocks, where the other kinds have a single block.
    case platform::ForceEffectKind::Spring: return 2 * platform::kForceConditionSize;
    default: return 0;
    }
}

bool hasForceFeedbackJoystick()
{
    for (int i = 0; i < joystickDeviceCount(); ++i) {
        if (joystickDevice(i)->haptic) return true;
    }
    return false;
}

// Turns a fraction into device units, truncating toward zero: 0.5 becomes 5000 and 1.0 becomes
// 10000. The range is not clamped, so callers must stay within it.
int32_t scaled(float value) { return static_cast<int32_t>(value * kForceScale); }

}  // namespace

CForceEffect::CForceEffect(int32_t axis, int32_t kind) : mAxis(axis), mKind(kind) { joinList(this); }

CForceEffect::~CForceEffect() { leaveList(this); }

// The base class has no device, so it refuses every operation; CDIForceEffect supplies the working
// versions.
bool CForceEffect::Start() { return false; }
bool CForceEffect::Stop() { return false; }

// The flag changes only if Stop succeeds, so a refused stop leaves the effect unsuspended.
bool CForceEffect::Suspend()
{
    if (!mSuspended && Stop()) mSuspended = true;
    return mSuspended;
}

// Returns the flag and not success: false after the effect was started again, true if the start
// was refused and it is still suspended.
bool CForceEffect::Resume()
{
    if (mSuspended && Start()) mSuspended = false;
    return mSuspended;
}

bool CForceEffect::SetDirection(int32_t) { return false; }
bool CForceEffect::SetMagnitude(float) { return false; }
bool CForceEffect::SetDuration(int32_t) { return false; }
bool CForceEffect::SetEnvelope(float, int32_t, float, float) { return false; }
bool CForceEffect::ClearEnvelope() { return false; }
bool CForceEffect::SetGain(float) { return false; }
bool CForceEffect::SetSamplePeriod(int32_t) { return false; }
bool CForceEffect::SetRamp(int32_t, int32_t) { return false; }
bool CForceEffect::SetPeriodic(float, int32_t, int32_t, int32_t) { return false; }
bool CForceEffect::SetCondition(float, float, float, float) { return false; }
void CForceEffect::Update() {}
void CForceEffect::Recreate() {}

CDIForceEffect::CDIForceEffect(int32_t axis, int32_t kind) : CForceEffect(axis, kind)
{
    // X drives X and Y, Y drives Y and X; the other objects drive themselves.
    int32_t deviceAxis = (axis >= 0 && axis < kAnalogAxisCount) ? gAnalogAxes.rows[axis].deviceAxis : -1;
    // Offsets count four bytes per device object. Device axis 1 gives offsets 4 and 0, so the
    // effect's own axis comes first and its partner second; that order must match mDirections.
    if (deviceAxis == 0 || deviceAxis == 1) {
        mAxisOffsets[0] = 4 * deviceAxis;
        mAxisOffsets[1] = 4 * (1 - deviceAxis);
        mDefaultAxisCount = 2;
    } else if (deviceAxis >= 2 && deviceAxis < kJoystickObjects) {
        mAxisOffsets[0] = 4 * deviceAxis;
        mDefaultAxisCount = 1;
    } else {
        // Raising here still runs the base destructor, which takes the half-built effect off the
        // global list.
        VRK_RAISE("Unsupported axis", gMsgUnexpectedError);
    }
    resetParams();
    createDeviceEffect();
}

CDIForceEffect::~CDIForceEffect() { releaseDeviceEffect(); }

// Everything goes back to defaults except the coordinate flags and the block size, which any
// record needs whatever changes it carries.
void CDIForceEffect::resetParams()
{
    mParams = platform::SForceEffectParams{};
    mParams.flags = platform::kForceCartesian | platform::kForceObjectOffsets;
    mParams.typeSpecificSize = typeSpecificSize(mKind);
}

void CDIForceEffect::releaseDeviceEffect()
{
    if (mDevice && mEffect >= 0) mDevice->releaseEffect(mEffect);
    mDevice = nullptr;
    mEffect = -1;
}

// Must run before the joysticks are released. With the pointer null, a later release does nothing
// and can't reach a device that no longer exists.
void CDIForceEffect::forgetDevice()
{
    mDevice = nullptr;
    mEffect = -1;
}

void CDIForceEffect::createDeviceEffect()
{
    // An unknown kind or a machine without a haptic joystick is no error: the effect simply stays
    // without a device.
    if (mKind < 0 || mKind >= platform::kForceEffectKinds || !hasForceFeedbackJoystick()) return;
    auto kind = static_cast<platform::ForceEffectKind>(mKind);

    // Works on a copy, so forced values such as full gain and endless duration do not enter the
    // pending record. Values already set but not yet sent, such as a magnitude, go into the new
    // effect.
    platform::SForceEffectParams params = mParams;
    params.duration = platform::kForceInfinite;
    params.gain = kFullForce;
    params.triggerButton = platform::kForceNoTrigger;
    params.axisCount = mDefaultAxisCount;
    params.axes[0] = mAxisOffsets[0];
    params.axes[1] = mAxisOffsets[1];
    // Directions are kept outside the record, which is cleared after each update, so a recreated
    // effect gets the last direction again.
    params.directions[0] = mDirections[0];
    params.directions[1] = mDirections[1];
    params.flags = platform::kForceCartesian | platform::kForceObjectOffsets;

    // Device and effect number are stored together, only on success, so a failed attempt leaves
    // the effect without a device.
    auto tryDevice = [&](SJoystickRecord* device) {
        if (!device || !device->haptic) return false;
        int effect = device->haptic->createEffect(kind, params);
        if (effect < 0) return false;
        mDevice = device->haptic.get();
        mEffect = effect;
        return true;
    };
    bool created = false;
    // A joystick assigned to the axis is the only candidate: if it refuses, no other is tried.
    // Without an assignment, the first joystick that has the object and accepts the effect is
    // used.
    if (SJoystickRecord* assigned = findDeviceForAxis(mAxis)) {
        created = tryDevice(assigned);
    } else {
        for (int i = 0; i < joystickDeviceCount() && !created; ++i) {
            SJoystickRecord* device = joystickDevice(i);
            // The device must have the object whose mask bit is the row index.
            if (mAxis < 0 || mAxis >= 32 || !(device->objectMask & (1u << mAxis))) continue;
            created = tryDevice(device);
        }
    }
    // The record's values went into the new effect, so it starts over. After a failure they are
    // kept for a later attempt.
    if (created) resetParams();
}

// Flags add up over several setters until Update sends them. They are recorded without a device as
// well; the result only tells whether one exists.
bool CDIForceEffect::changed(uint32_t flags)
{
    mPending |= flags;
    mParametersChanged = true;
    return mDevice != nullptr;
}

bool CDIForceEffect::SetDirection(int32_t direction)
{
    // Only the first component is set; the second stays 0. Axes and directions are written
    // together because clearing the record also wiped the axis list.
    mDirections[0] = direction;
    mParams.axisCount = mDefaultAxisCount;
    mParams.axes[0] = mAxisOffsets[0];
    mParams.axes[1] = mAxisOffsets[1];
    mParams.directions[0] = mDirections[0];
    mParams.directions[1] = mDirections[1];
    return changed(platform::kForceParamDirection | platform::kForceParamTypeSpecific |
                   platform::kForceParamTriggerRepeatInterval);
}

bool CDIForceEffect::SetMagnitude(float magnitude)
{
    mParams.constant.magnitude = scaled(magnitude);
    return changed(platform::kForceParamTypeSpecific);
}

bool CDIForceEffect::SetDuration(int32_t duration)
{
    // A duration of -1 becomes the largest unsigned value, 0xFFFFFFFF.
    mParams.duration = static_cast<uint32_t>(duration);
    return changed(platform::kForceParamDuration);
}

bool CDIForceEffect::SetEnvelope(float attackLevel, int32_t attackTime, float fadeLevel, float fadeTime)
{
    mParams.hasEnvelope = true;
    mParams.envelope.attackLevel = static_cast<uint32_t>(scaled(attackLevel));
    mParams.envelope.attackTime = static_cast<uint32_t>(attackTime);
    mParams.envelope.fadeLevel = static_cast<uint32_t>(scaled(fadeLevel));
    // The fade time arrives as a float and is cut to whole units, unlike the levels, which are
    // scaled.
    mParams.envelope.fadeTime = static_cast<uint32_t>(static_cast<int32_t>(fadeTime));
    return changed(platform::kForceParamEnvelope);
}

bool CDIForceEffect::ClearEnvelope()
{
    // The envelope flag is still raised, so that the next update tells the device about the
    // removal.
    mParams.hasEnvelope = false;
    return changed(platform::kForceParamEnvelope);
}

bool CDIForceEffect::SetGain(float gain)
{
    mParams.gain = static_cast<uint32_t>(scaled(gain));
    return changed(platform::kForceParamGain);
}

bool CDIForceEffect::SetSamplePeriod(int32_t period)
{
    mParams.samplePeriod = static_cast<uint32_t>(period);
    return changed(platform::kForceParamSamplePeriod);
}

bool CDIForceEffect::SetRamp(int32_t start, int32_t end)
{
    // Ramp ends are taken in device units, without the scaling that magnitudes get.
    mParams.ramp.start = start;
    mParams.ramp.end = end;
    return changed(platform::kForceParamTypeSpecific);
}

bool CDIForceEffect::SetPeriodic(float magnitude, int32_t offset, int32_t phase, int32_t period)
{
    mParams.periodic.magnitude = static_cast<uint32_t>(scaled(magnitude));
    mParams.periodic.offset = offset;
    mParams.periodic.phase = static_cast<uint32_t>(phase);
    mParams.periodic.period = static_cast<uint32_t>(period);
    return changed(platform::kForceParamTypeSpecific);
}

bool CDIForceEffect::SetCondition(float offset, float positiveCoefficient, float negativeCoefficient,
                                  float deadBand)
{
    // Every condition block gets the same values, so both axes of a two-axis effect behave alike.
    // A coefficient of 0.25 becomes 2500, while an offset of 0.7 becomes 0.
    for (platform::SForceCondition& condition : mParams.conditions) {
        // The offset is taken as it comes (truncated); the others are scaled.
        condition.offset = static_cast<int32_t>(offset);
        condition.positiveCoefficient = scaled(positiveCoefficient);
        condition.negativeCoefficient = scaled(negativeCoefficient);
        condition.positiveSaturation = kFullForce;
        condition.negativeSaturation = kFullForce;
        condition.deadBand = scaled(deadBand);
    }
    return changed(platform::kForceParamTypeSpecific);
}

// Without a device nothing is cleared, so changes stay pending. Otherwise the flags tell which
// parts of the record were set since the last update; the rest are defaults, so a setter's value
// is not carried into the next record.
void CDIForceEffect::Update()
{
    if (!mDevice) return;
    mDevice->setEffectParameters(mEffect, mParams, mPending);
    mPending = 0;
    resetParams();
    mParametersChanged = false;
}

bool CDIForceEffect::Start()
{
    // A running effect is not started again, so repeated calls do not restart it on the device.
    if (mStarted) return true;
    if (!mDevice) return false;
    mStarted = mDevice->startEffect(mEffect, 1);
    return mStarted;
}

bool CDIForceEffect::Stop()
{
    // Stopping an effect that is not running succeeds, even without a device. If the device
    // refuses, the started flag stays set and the call can be repeated.
    if (!mStarted) return true;
    if (!mDevice) return false;
    if (!mDevice->stopEffect(mEffect)) return false;
    mStarted = false;
    return true;
}

// Releasing first keeps the old device effect from being left behind when its pointer is
// overwritten. After forgetDevice the release does nothing.
void CDIForceEffect::Recreate()
{
    releaseDeviceEffect();
    createDeviceEffect();
}

CForceEffectList* forceEffectList() { return gForceEffects; }

CForceEffect* CreateForceEffect(int32_t axis, int32_t kind)
{
    // An unsupported axis or lack of memory becomes null, so callers need no handler but must test
    // the result. On success the caller owns the effect and must delete it, which also takes it
    // off the list.
    try {
        return new CDIForceEffect(axis, kind);
    } catch (const VRK_WinException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void RecreateAllForceEffects()
{
    if (!gForceEffects) return;
    // The shared iterator still stands where the previous walk ended, so without the reset a
    // second call would recreate nothing.
    gForceEffectIter->reset();
    while (!gForceEffectIter->isDone()) gForceEffectIter->next()->Recreate();
}

/*
 * Drives a controller's force feedback through SDL, or records the requests instead. For the SDL
 * device a request is merged into the stored record of its effect, the whole record is translated
 * into SDL's structure, and SDL's effect id serves as both the handle and the key of the map. A
 * handle absent from that map is refused before SDL is called. openHapticDevice chooses between
 * the installed factory and SDL; the recording device does not check handles and answers as it was
 * told to.
 */
#include "platform/haptic_device.h"

#include "platform/joystick_device.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace platform {
namespace {

// SDL keeps whole effect descriptions where DirectInput takes changes field by
// field, so each effect's full description is kept here and the changed
// fields are merged into it before it is sent again.
class CSdlHapticDevice : public CHapticDevice {
public:
    explicit CSdlHapticDevice(SDL_Haptic* haptic) : mHaptic(haptic) {}
    ~CSdlHapticDevice() override
    {
        // The effects go before the device is closed, since SDL needs the open device to destroy
        // them.
        for (auto& entry : mEffects) SDL_HapticDestroyEffect(mHaptic, entry.first);
        SDL_HapticClose(mHaptic);
    }

    int createEffect(ForceEffectKind kind, const SForceEffectParams& params) override
    {
        SEffect effect;
        effect.kind = kind;
        // An effect may be created before its type-specific block is given.
        uint32_t given = kForceParamAll;
        // Without its block the effect starts with zeros there, to be filled in later through
        // setEffectParameters. Clearing the flag also means merge cannot fail here, so its result
        // is not looked at.
        if (params.typeSpecificSize < neededTypeSpecificSize(kind)) given &= ~kForceParamTypeSpecific;
        merge(effect, params, given);
        SDL_HapticEffect description = translate(effect);
        // The type stays 0 when the kind is outside the enumeration, as no case in translate sets
        // it.
        if (description.type == 0) return -1;
        int id = SDL_HapticNewEffect(mHaptic, &description);
        if (id < 0) return -1;
        mEffects[id] = effect;
        return id;
    }

    bool setEffectParameters(int handle, const SForceEffectParams& params, uint32_t changed) override
    {
        auto found = mEffects.find(handle);
        if (found == mEffects.end()) return false;
        // Works on a copy: if merge or SDL refuses, the stored record still matches what the
        // device last accepted.
        SEffect effect = found->second;
        if (!merge(effect, params, changed)) return false;
        SDL_HapticEffect description = translate(effect);
        if (SDL_HapticUpdateEffect(mHaptic, handle, &description) != 0) return false;
        found->second = effect;
        return true;
    }

    bool startEffect(int handle, uint32_t iterations) override
    {
        if (!mEffects.count(handle)) return false;
        return SDL_HapticRunEffect(mHaptic, handle, iterations) == 0;
    }

    bool stopEffect(int handle) override
    {
        if (!mEffects.count(handle)) return false;
        return SDL_HapticStopEffect(mHaptic, handle) == 0;
    }

    void releaseEffect(int handle) override
    {
        auto found = mEffects.find(handle);
        if (found == mEffects.end()) return;
        SDL_HapticDestroyEffect(mHaptic, handle);
        // Erased together with SDL's effect, so that later calls with this handle return false and
        // the destructor does not destroy it a second time.
        mEffects.erase(found);
    }

private:
    struct SEffect {
        ForceEffectKind kind = ForceEffectKind::ConstantForce;
        SForceEffectParams params;
    };

    static uint32_t neededTypeSpecificSize(ForceEffectKind kind)
    {
        switch (kind) {
        case ForceEffectKind::ConstantForce: return kForceConstantSize;
        case ForceEffectKind::RampForce: return kForceRampSize;
        case ForceEffectKind::Spring:
        case ForceEffectKind::Damper:
        case ForceEffectKind::Inertia:
        case ForceEffectKind::Friction: return kForceConditionSize;  // at least one condition
        default: return kForcePeriodicSize;
        }
    }

    // Takes the changed fields; false when a change cannot be described (a
    // type-specific change without its block), as DirectInput refuses it.
    static bool merge(SEffect& effect, const SForceEffectParams& params, uint32_t changed)
    {
        SForceEffectParams& kept = effect.params;
        if (changed & kForceParamTypeSpecific) {
            // Checked before any field is written, so a refusal leaves the record as it was. For a
            // condition, 24 bytes cover one axis and 48 cover two.
            if (params.typeSpecificSize < neededTypeSpecificSize(effect.kind)) return false;
            kept.typeSpecificSize = params.typeSpecificSize;
            kept.constant = params.constant;
            kept.ramp = params.ramp;
            kept.periodic = params.periodic;
            kept.conditions[0] = params.conditions[0];
            kept.conditions[1] = params.conditions[1];
        }
        if (changed & kForceParamDuration) kept.duration = params.duration;
        if (changed & kForceParamSamplePeriod) kept.samplePeriod = params.samplePeriod;
        if (changed & kForceParamGain) kept.gain = params.gain;
        if (changed & kForceParamTriggerButton) kept.triggerButton = params.triggerButton;
        if (changed & kForceParamTriggerRepeatInterval) kept.triggerRepeatInterval = params.triggerRepeatInterval;
        // Axes and directions are paired by index, so either flag takes both arrays and the count.
        // A request that names only one of them must still carry valid values for the other.
        if (changed & (kForceParamAxes | kForceParamDirection)) {
            kept.axisCount = std::min<uint32_t>(params.axisCount, 2);
            std::copy(params.axes, params.axes + 2, kept.axes);
            std::copy(params.directions, params.directions + 2, kept.directions);
        }
        if (changed & kForceParamEnvelope) {
            kept.hasEnvelope = params.hasEnvelope;
            kept.envelope = params.envelope;
        }
        return true;
    }

    static Sint16 level(int32_t value)  // -10000..10000 to SDL's -32767..32767
    {
        // Multiplied before dividing, as the division drops the fraction: 5000 gives 16383, while
        // -20000 is first clamped and gives -32767.
        int64_t scaled = static_cast<int64_t>(std::clamp(value, -10000, 10000)) * 32767 / 10000;
        return static_cast<Sint16>(scaled);
    }
    static Uint16 unsignedLevel(uint32_t value)  // 0..10000 to 0..65535
    {
        return static_cast<Uint16>(static_cast<uint64_t>(std::min<uint32_t>(value, 10000)) * 65535 / 10000);
    }
    static Uint32 milliseconds(uint32_t microseconds)
    {
        // The endless value has to be caught first: divided, it would become a finite 4294967 ms.
        // Anything under 1000 microseconds becomes 0.
        return microseconds == kForceInfinite ? SDL_HAPTIC_INFINITY : microseconds / 1000;
    }
    static Uint16 shortMilliseconds(uint32_t microseconds)
    {
        // SDL holds these times in 16 bits. Capping keeps 70000 ms at 65535, where the bare cast
        // would wrap it to 4464.
        return static_cast<Uint16>(std::min<uint32_t>(microseconds / 1000, 0xFFFF));
    }

    static SDL_HapticDirection direction(const SForceEffectParams& params)
    {
        SDL_HapticDirection dir{};
        dir.type = SDL_HAPTIC_CARTESIAN;
        for (uint32_t i = 0; i < params.axisCount && i < 2; ++i) {
            int axis = params.axes[i] / 4;  // offset 0 is X, 4 Y, 8 Z
            // Offsets beyond Z, such as 12, have no place in SDL's three components and are
            // dropped; components not named stay 0.
            if (axis >= 0 && axis < 3) dir.dir[axis] = params.directions[i];
        }
        return dir;
    }

    template <typename T>
    static void fillCommon(T& out, const SForceEffectParams& params)
    {
        out.direction = direction(params);
        out.length = milliseconds(params.duration);
        out.button = 0;
        out.interval = shortMilliseconds(params.triggerRepeatInterval);
    }
    template <typename T>
    static void fillEnvelope(T& out, const SForceEffectParams& params)
    {
        // Without an envelope the fields keep the zeros translate started with, which means no
        // attack and no fade.
        if (!params.hasEnvelope) return;
        out.attack_length = shortMilliseconds(params.envelope.attackTime);
        out.attack_level = unsignedLevel(params.envelope.attackLevel);
        out.fade_length = shortMilliseconds(params.envelope.fadeTime);
        out.fade_level = unsignedLevel(params.envelope.fadeLevel);
    }

    static SDL_HapticEffect translate(const SEffect& effect)
    {
        SDL_HapticEffect out{};
        const SForceEffectParams& p = effect.params;
        switch (effect.kind) {
        case ForceEffectKind::ConstantForce:
            out.type = SDL_HAPTIC_CONSTANT;
            fillCommon(out.constant, p);
            fillEnvelope(out.constant, p);
            out.constant.level = level(p.constant.magnitude);
            break;
        case ForceEffectKind::RampForce:
            out.type = SDL_HAPTIC_RAMP;
            fillCommon(out.ramp, p);
            fillEnvelope(out.ramp, p);
            out.ramp.start = level(p.ramp.start);
            out.ramp.end = level(p.ramp.end);
            break;
        case ForceEffectKind::Square:  // SDL 2 has no square wave; the sine is closest
        case ForceEffectKind::Sine:
        case ForceEffectKind::Triangle:
        case ForceEffectKind::SawtoothUp:
        case ForceEffectKind::SawtoothDown:
            out.type = effect.kind == ForceEffectKind::Triangle       ? SDL_HAPTIC_TRIANGLE
                       : effect.kind == ForceEffectKind::SawtoothUp   ? SDL_HAPTIC_SAWTOOTHUP
                       : effect.kind == ForceEffectKind::SawtoothDown ? SDL_HAPTIC_SAWTOOTHDOWN
                                                                      : SDL_HAPTIC_SINE;
            fillCommon(out.periodic, p);
            fillEnvelope(out.periodic, p);
            // Limited while still unsigned: a value above the signed range would turn negative in
            // the cast and come out as full force the other way.
            out.periodic.magnitude = level(static_cast<int32_t>(std::min<uint32_t>(p.periodic.magnitude, 10000)));
            out.periodic.offset = level(p.periodic.offset);
            // Takes off whole turns, so 45000 becomes 9000, a quarter turn, and the result fits 16
            // bits.
            out.periodic.phase = static_cast<Uint16>(p.periodic.phase % 36000);
            out.periodic.period = shortMilliseconds(p.periodic.period);
            break;
        case ForceEffectKind::Spring:
        case ForceEffectKind::Damper:
        case ForceEffectKind::Inertia:
        case ForceEffectKind::Friction: {
            out.type = effect.kind == ForceEffectKind::Spring    ? SDL_HAPTIC_SPRING
                       : effect.kind == ForceEffectKind::Damper  ? SDL_HAPTIC_DAMPER
                       : effect.kind == ForceEffectKind::Inertia ? SDL_HAPTIC_INERTIA
                                                                 : SDL_HAPTIC_FRICTION;
            fillCommon(out.condition, p);
            // The number of conditions really given: 24 bytes make one, 48 two, and 0, for an
            // effect created without its block, none.
            uint32_t conditions = std::min<uint32_t>(p.typeSpecificSize / kForceConditionSize, 2);
            // Condition i belongs to axis i of the record, but SDL's arrays are indexed by X, Y,
            // Z, so axes of {4, 0} put the first condition into slot 1.
            for (uint32_t i = 0; i < conditions && i < p.axisCount; ++i) {
                int axis = p.axes[i] / 4;
                if (axis < 0 || axis >= 3) continue;
                const SForceCondition& c = p.conditions[i];
                out.condition.right_sat[axis] = unsignedLevel(c.positiveSaturation);
                out.condition.left_sat[axis] = unsignedLevel(c.negativeSaturation);
                out.condition.right_coeff[axis] = level(c.positiveCoefficient);
                out.condition.left_coeff[axis] = level(c.negativeCoefficient);
                // A negative dead band is raised to 0 before the cast, which would otherwise make
                // it a huge number and so the full 65535.
                out.condition.deadband[axis] = unsignedLevel(static_cast<uint32_t>(std::max(c.deadBand, 0)));
                out.condition.center[axis] = level(c.offset);
            }
            break;
        }
        }
        return out;
    }

    SDL_Haptic* mHaptic;
    std::map<int, SEffect> mEffects;
};

// Null stands for each way of having no force feedback: no SDL joystick, SDL's haptic part not
// started, a controller without it, or a failed open. On success the device object takes over the
// handle and closes it.
std::unique_ptr<CHapticDevice> openSdlHaptic(CJoystickDevice& joystick)
{
    SDL_Joystick* sdlJoystick = joystick.sdlJoystick();
    if (!sdlJoystick || !SDL_WasInit(SDL_INIT_HAPTIC)) return nullptr;
    if (SDL_JoystickIsHaptic(sdlJoystick) != SDL_TRUE) return nullptr;
    SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(sdlJoystick);
    if (!haptic) return nullptr;
    return std::make_unique<CSdlHapticDevice>(haptic);
}

HapticFactory gHapticFactory = nullptr;

}  // namespace

HapticFactory setHapticFactory(HapticFactory factory)
{
    HapticFactory previous = gHapticFactory;
    gHapticFactory = factory;
    return previous;
}

std::unique_ptr<CHapticDevice> openHapticDevice(CJoystickDevice& joystick)
{
    return gHapticFactory ? gHapticFactory(joystick) : openSdlHaptic(joystick);
}

int CRecordingHapticDevice::createEffect(ForceEffectKind kind, const SForceEffectParams& params)
{
    SRequest request;
    request.kind = SRequest::Kind::Create;
    request.effectKind = kind;
    request.params = params;
    // A refused creation is recorded too but uses up no number: after handles 0 and 1 it returns
    // -1, and the next accepted one gets 2.
    request.handle = mRefusing ? -1 : mNextHandle++;
    mRequests.push_back(request);
    return request.handle;
}

bool CRecordingHapticDevice::setEffectParameters(int handle, const SForceEffectParams& params, uint32_t changed)
{
    SRequest request;
    request.kind = SRequest::Kind::SetParameters;
    request.handle = handle;
    request.params = params;
    // The whole record is kept whatever the flags, so a reader has to consult changed to know
    // which fields were meant.
    request.changed = changed;
    mRequests.push_back(request);
    return !mRefusing;
}

bool CRecordingHapticDevice::startEffect(int handle, uint32_t iterations)
{
    SRequest request;
    request.kind = SRequest::Kind::Start;
    request.handle = handle;
    request.iterations = iterations;
    mRequests.push_back(request);
    return !mRefusing;
}

bool CRecordingHapticDevice::stopEffect(int handle)
{
    SRequest request;
    request.kind = SRequest::Kind::Stop;
    request.handle = handle;
    mRequests.push_back(request);
    return !mRefusing;
}

// Nothing is forgotten on release: handles are not reused, and later requests with this one are
// still recorded.
void CRecordingHapticDevice::releaseEffect(int handle)
{
    SRequest request;
    request.kind = SRequest::Kind::Release;
    request.handle = handle;
    mRequests.push_back(request);
}

}  // namespace platform

#pragma once
// Force-feedback devices: the effect side of a force-feedback joystick. Stands
// in for DirectInput's effect objects; effects are described with
// DirectInput's own units and parameter record, and the SDL backend translates
// them to SDL_Haptic effects. Tests use CRecordingHapticDevice, which keeps
// every request.
//
// Units: levels, magnitudes, coefficients, gains, saturations and dead bands
// run to 10000 (full force); times are microseconds (kForceInfinite for
// ever); phases are hundredths of a degree; directions are Cartesian
// components, one per axis of the effect, the axes named by their offsets in
// the joystick state record (0 X, 4 Y, 8 Z ...).
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class CJoystickDevice;

enum class ForceEffectKind : int32_t {
    ConstantForce = 0,
    RampForce = 1,
    Square = 2,
    Sine = 3,
    Triangle = 4,
    SawtoothUp = 5,
    SawtoothDown = 6,
    Spring = 7,
    Damper = 8,
    Inertia = 9,
    Friction = 10,
};
inline constexpr int32_t kForceEffectKinds = 11;

inline constexpr uint32_t kForceInfinite = 0xFFFFFFFFu;

// Which fields of the record a request carries (DirectInput's parameter flags).
enum : uint32_t {
    kForceParamDuration = 0x1,
    kForceParamSamplePeriod = 0x2,
    kForceParamGain = 0x4,
    kForceParamTriggerButton = 0x8,
    kForceParamTriggerRepeatInterval = 0x10,
    kForceParamAxes = 0x20,
    kForceParamDirection = 0x40,
    kForceParamEnvelope = 0x80,
    kForceParamTypeSpecific = 0x100,
    kForceParamAll = 0x1FF,
};

// Coordinates of the record's directions and how its axes are named.
enum : uint32_t {
    kForceObjectOffsets = 0x2,
    kForceCartesian = 0x10,
};

inline constexpr uint32_t kForceNoTrigger = 0xFFFFFFFFu;

struct SForceEnvelope {
    uint32_t attackLevel = 0;
    uint32_t attackTime = 0;
    uint32_t fadeLevel = 0;
    uint32_t fadeTime = 0;
    bool operator==(const SForceEnvelope&) const = default;
};

struct SForceConstant {
    int32_t magnitude = 0;
};

struct SForceRamp {
    int32_t start = 0;
    int32_t end = 0;
};

struct SForcePeriodic {
    uint32_t magnitude = 0;
    int32_t offset = 0;
    uint32_t phase = 0;
    uint32_t period = 0;
};

struct SForceCondition {
    int32_t offset = 0;
    int32_t positiveCoefficient = 0;
    int32_t negativeCoefficient = 0;
    uint32_t positiveSaturation = 0;
    uint32_t negativeSaturation = 0;
    int32_t deadBand = 0;
};

// Sizes in bytes of the type-specific blocks, as the record states them.
inline constexpr uint32_t kForceConstantSize = 4;
inline constexpr uint32_t kForceRampSize = 8;
inline constexpr uint32_t kForcePeriodicSize = 16;
inline constexpr uint32_t kForceConditionSize = 24;

// The effect parameter record. The type-specific block that counts is the one
// of the effect's kind; typeSpecificSize says how much of it is given
// (a condition effect gives one condition a axis).
struct SForceEffectParams {
    uint32_t flags = 0;  // coordinates and axis naming
    uint32_t duration = 0;
    uint32_t samplePeriod = 0;
    uint32_t gain = 0;
    uint32_t triggerButton = 0;
    uint32_t triggerRepeatInterval = 0;
    uint32_t axisCount = 0;
    int32_t axes[2] = {};
    int32_t directions[2] = {};
    bool hasEnvelope = false;
    SForceEnvelope envelope;
    uint32_t typeSpecificSize = 0;
    SForceConstant constant;
    SForceRamp ramp;
    SForcePeriodic periodic;
    SForceCondition conditions[2];
};

class CHapticDevice {
public:
    virtual ~CHapticDevice() = default;
    // Creates an effect with every field of the record; a handle of 0 or
    // more, or -1 when the device refuses it.
    virtual int createEffect(ForceEffectKind kind, const SForceEffectParams& params) = 0;
    // Changes the fields that `changed` names (kForceParam... flags).
    virtual bool setEffectParameters(int handle, const SForceEffectParams& params, uint32_t changed) = 0;
    virtual bool startEffect(int handle, uint32_t iterations) = 0;
    virtual bool stopEffect(int handle) = 0;
    virtual void releaseEffect(int handle) = 0;
};

// Opens the force-feedback side of a joystick: the installed factory, by
// default SDL's haptic device of the controller (null when it has none).
using HapticFactory = std::unique_ptr<CHapticDevice> (*)(CJoystickDevice& joystick);
// Installs a factory (null: the SDL default) and returns the one it replaces.
HapticFactory setHapticFactory(HapticFactory factory);
std::unique_ptr<CHapticDevice> openHapticDevice(CJoystickDevice& joystick);

// A device that accepts every effect (unless told to refuse) and keeps what
// it was asked.
class CRecordingHapticDevice : public CHapticDevice {
public:
    struct SRequest {
        enum class Kind { Create, SetParameters, Start, Stop, Release };
        Kind kind = Kind::Create;
        int handle = -1;
        ForceEffectKind effectKind = ForceEffectKind::ConstantForce;
        SForceEffectParams params;
        uint32_t changed = 0;
        uint32_t iterations = 0;
    };

    int createEffect(ForceEffectKind kind, const SForceEffectParams& params) override;
    bool setEffectParameters(int handle, const SForceEffectParams& params, uint32_t changed) override;
    bool startEffect(int handle, uint32_t iterations) override;
    bool stopEffect(int handle) override;
    void releaseEffect(int handle) override;

    // The device refuses requests from now on (as a busy or lost device does).
    void setRefusing(bool refusing) { mRefusing = refusing; }
    const std::vector<SRequest>& requests() const { return mRequests; }
    void clear() { mRequests.clear(); }

private:
    std::vector<SRequest> mRequests;
    int mNextHandle = 0;
    bool mRefusing = false;
};

}  // namespace platform

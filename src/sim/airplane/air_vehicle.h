#pragma once
// CAirVehicle: the vehicle of everything that flies. Over the vehicle it adds
// the engines' forces and moments to the force step, the dynamic pressure the
// airplane keeps up to date, the joystick's force feedback (seven effects
// driven each frame by the touchdown jolt, the rumble of the wheels and the
// stick loading) and the instrument hood that hides the own model in the
// cockpit view.
#include <cstdint>

#include "foundation/math/vector.h"
#include "sim/vehicle/vehicle.h"

class CEngineManager;
class CForceEffect;
class CSuspensionManager;

// The key of the instrument hood.
inline constexpr uint32_t kHoodKey = 'aifr';

// No component is NaN or infinite.
bool isFiniteVector(const SVector& v);
// The vehicle's engine and wheel managers, or null.
CEngineManager* engineManagerOf(const CVehicle& vehicle);
CSuspensionManager* suspensionManagerOf(const CVehicle& vehicle);

class CAirVehicle : public CVehicle {
public:
    // The effects in the order they are made.
    enum EEffect {
        kRollForce, kPitchForce, kRollSpring, kPitchSpring, kRollSine, kPitchSine, kPitchSquare, kEffectCount
    };
    // Device axes and kinds of effect (the order of the device's effect types).
    static constexpr int32_t kRollAxis = 0;
    static constexpr int32_t kPitchAxis = 1;
    static constexpr int32_t kConstantForce = 0;
    static constexpr int32_t kSquareWave = 2;
    static constexpr int32_t kSineWave = 3;
    static constexpr int32_t kSpring = 7;
    // Rolled distance of one rumble cycle, ft.
    static constexpr float kRumbleDistance = 25.0f;

    CAirVehicle();
    ~CAirVehicle() override;

    CWorldObject* Clone() const override;
    CAirVehicle& operator=(const CAirVehicle& other);
    int IsShownInCurrentView() override;
    void Initialize() override;
    void BindControls() override;
    void UnbindSlewControls() override;
    void DerivedUpdate() override;
    void ComputeAppliedForces() override;

    virtual double GetDynamicPressure() const { return mDynamicPressure; }
    virtual void DeleteEffects();
    virtual void CreateEffects();
    virtual void RestartEffects();
    virtual void SetStickForce(float roll, float pitch);
    virtual void SetStickSpring(float rollOffset, float pitchOffset, float rollCoefficient, float pitchCoefficient);
    virtual void SetRumble(float period, float rollMagnitude, float pitchMagnitude);
    virtual void SetPulse(float period, float magnitude);
    virtual int UpdateTouchdownBump();
    virtual int IsRollingOnGround();
    virtual int UpdateRumble();
    virtual int UpdatePeriodicHook();
    virtual int UpdateGatedPeriodicHook();
    virtual int UpdatePulseHook();
    virtual void EnablePeriodicHook(int on) { mPeriodicHook = on; }
    virtual void EnablePulseHook(int on) { mPulseHook = on; }
    // Hooks of derived classes: an event, an intensity 0..1; 0 when none.
    virtual int GetEffectEvent(int32_t* event);
    virtual int GetEffectIntensity(double* intensity);
    virtual void ToggleHood();

    bool IsHoodOn() const { return (mHoodFlags & 1) != 0; }
    bool EffectsPending() const { return mEffectsPending != 0; }
    CForceEffect* GetEffect(int which) const { return mEffects[which]; }
    const SVector& GetBumpVector() const { return mBump; }
    float GetBumpTimer() const { return mBumpTimer; }
    float GetRolledDistance() const { return mRolledDistance; }
    float GetRumblePeriod() const { return mRumblePeriod; }

protected:
    int HoodKey(CKey* key, int32_t value);

    double mDynamicPressure = 0.0;

private:
    int32_t mHoodFlags = 0;
    int32_t mEffectsPending = 1;
    CForceEffect* mEffects[kEffectCount] = {};
    float mBumpTimer = 0.0f;
    SVector mBump;
    float mRolledDistance = 0.0f;
    float mRumblePeriod = 0.0f;
    float mPulseTimer = 0.0f;
    int32_t mPeriodicHook = 0;
    int32_t mPulseHook = 0;
};

#pragma once
// Force-feedback effects that push the joystick against the pilot. An effect
// is made for one analog axis row and one kind; the device kind keeps an
// effect parameter record, creates the effect on a force-feedback joystick and
// sends parameter changes to it when updated. Every effect lives in one global
// list, so that all can be created again after the joysticks were reopened.
//
// Without a force-feedback joystick every effect still exists but has no
// device effect: starting it and changing its parameters report false.
#include "foundation/containers/ds_list.h"
#include "platform/haptic_device.h"

#include <cstdint>

class CForceEffect {
public:
    CForceEffect(int32_t axis, int32_t kind);
    CForceEffect(const CForceEffect&) = delete;
    CForceEffect& operator=(const CForceEffect&) = delete;
    // Leaves the global list.
    virtual ~CForceEffect();

    virtual bool Start();
    virtual bool Stop();
    // Stops the effect and remembers that it was suspended; returns the
    // suspended flag.
    virtual bool Suspend();
    // Starts a suspended effect again; returns the suspended flag.
    virtual bool Resume();
    // Setters return true when the device effect exists. Levels, magnitudes,
    // coefficients and gains run 0..1; times are microseconds.
    virtual bool SetDirection(int32_t direction);
    virtual bool SetMagnitude(float magnitude);
    virtual bool SetDuration(int32_t duration);  // -1: for ever
    virtual bool SetEnvelope(float attackLevel, int32_t attackTime, float fadeLevel, float fadeTime);
    virtual bool ClearEnvelope();
    virtual bool SetGain(float gain);
    virtual bool SetSamplePeriod(int32_t period);
    virtual bool SetRamp(int32_t start, int32_t end);
    virtual bool SetPeriodic(float magnitude, int32_t offset, int32_t phase, int32_t period);
    virtual bool SetCondition(float offset, float positiveCoefficient, float negativeCoefficient, float deadBand);
    // Sends the pending changes to the device.
    virtual void Update();
    // Creates the device effect again (after the joysticks were reopened).
    virtual void Recreate();

    bool isStarted() const { return mStarted; }
    bool isSuspended() const { return mSuspended; }
    bool parametersChanged() const { return mParametersChanged; }
    int32_t axis() const { return mAxis; }
    int32_t kind() const { return mKind; }

protected:
    bool mStarted = false;
    bool mSuspended = false;
    bool mParametersChanged = false;
    int32_t mAxis;
    int32_t mKind;
};

// An effect on a force-feedback joystick.
class CDIForceEffect : public CForceEffect {
public:
    // Raises "Unsupported axis" when the row's device axis cannot carry an
    // effect; CreateForceEffect turns that into a refusal.
    CDIForceEffect(int32_t axis, int32_t kind);
    ~CDIForceEffect() override;

    bool Start() override;
    bool Stop() override;
    bool SetDirection(int32_t direction) override;
    bool SetMagnitude(float magnitude) override;
    bool SetDuration(int32_t duration) override;
    bool SetEnvelope(float attackLevel, int32_t attackTime, float fadeLevel, float fadeTime) override;
    bool ClearEnvelope() override;
    bool SetGain(float gain) override;
    bool SetSamplePeriod(int32_t period) override;
    bool SetRamp(int32_t start, int32_t end) override;
    bool SetPeriodic(float magnitude, int32_t offset, int32_t phase, int32_t period) override;
    bool SetCondition(float offset, float positiveCoefficient, float negativeCoefficient, float deadBand) override;
    void Update() override;
    void Recreate() override;

    bool hasDeviceEffect() const { return mDevice != nullptr; }
    // The joysticks are about to be released: the effect drops its device
    // effect without talking to the device.
    void forgetDevice();
    // The parameter record as it will be sent, and the changes pending.
    const platform::SForceEffectParams& params() const { return mParams; }
    uint32_t pendingChanges() const { return mPending; }

private:
    void createDeviceEffect();
    void releaseDeviceEffect();
    // Clears the record for the next changes.
    void resetParams();
    // Records a change: its flag joins the pending ones.
    bool changed(uint32_t flags);

    platform::CHapticDevice* mDevice = nullptr;  // the joystick's, not owned
    int mEffect = -1;
    platform::SForceEffectParams mParams;
    uint32_t mPending = 0;
    uint32_t mDefaultAxisCount = 0;
    int32_t mDirections[2] = {};
    int32_t mAxisOffsets[2] = {};
};

class CForceEffectList : public DSTypedList<CForceEffect> {
public:
    // The effects belong to their makers.
    CForceEffectList() : DSTypedList<CForceEffect>(true) {}
};
using CForceEffectIter = DSTypedIterator<CForceEffect>;

// The list of every effect; null while there is none.
CForceEffectList* forceEffectList();

// A new effect of a kind (0 constant force ... 10 friction, see
// platform::ForceEffectKind) for an analog axis row, or null when the row's
// device axis cannot carry one.
CForceEffect* CreateForceEffect(int32_t axis, int32_t kind);

// Recreate on every effect; the joystick layer calls it after opening.
void RecreateAllForceEffects();

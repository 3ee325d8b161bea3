#pragma once
// The light dependents: an exterior light switches a light of the vehicle's
// light manager with its circuit; a gear light is the panel lamp that shows
// the landing gear extended, retracted or in transit; a light setting keeps
// a cockpit lighting setting (an on flag and a level) for the subsystems
// that read and set it through messages.
#include <cstdint>

#include "systems/network/dependent.h"

class CGearManager;
class CVehicleLightManager;

class CExteriorLight : public CDependent {
public:
    static constexpr uint32_t kSignature = 'bulb';

    CExteriorLight();

    // 'LMid' names the bulb, and the unit too unless 'unId' came first in
    // the same object.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    void UpdateState() override;
    CSubsystem* Clone() override;

    // A bulb the light manager does not hold is left alone.
    virtual void SwitchBulb(STag bulb, int on);

    STag GetBulbId() const { return bulbId; }
    CVehicleLightManager* GetLightManager() const { return lightManager; }

private:
    CVehicleLightManager* lightManager = nullptr; // not owned
    STag bulbId;
    // 'unId' has come in the object being read.
    bool unitIdRead = false;
};

class CGearLight : public CDependent {
public:
    static constexpr uint32_t kSignature = 'grlt';
    enum EMode : int32_t { kExtended = 0, kRetracted = 1, kTransit = 2 };

    CGearLight();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // A lamp with no gear to show, or a gear number beyond the gears, is
    // reported here once and stays unlit.
    void Connect() override;
    void Update(double dt) override;
    // The lamp's switch position; no announcement and no 'chan' of its own.
    void SetState(int32_t state) override;
    // A change of the circuit goes out as a 'chan' from the lamp's address.
    void UpdateState() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int IsLit();

    int32_t GetGearNumber() const { return gearNumber; }
    int32_t GetMode() const { return mode; }
    CGearManager* GetGearManager() const { return gearManager; }

private:
    CGearManager* gearManager = nullptr; // not owned
    int32_t gearNumber = 0;              // 0: all gears
    int32_t mode = kExtended;
    // Connect found a gear to show.
    bool usable = false;
};

class CLightSettingState : public CDependent {
public:
    static constexpr uint32_t kSignature = 'lsst';

    CLightSettingState();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t GetOnFlag() const { return onFlag; }
    virtual float GetLevel() const { return static_cast<float>(level); }

private:
    int32_t onFlag = 0;
    double level = 1.0;
};

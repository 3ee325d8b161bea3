#pragma once
// The subsystems that fight ice: the surface de-ice boots, which run timed
// cycles on the vacuum pumps' de-ice pressure (or, as a drip system, on
// fluid) and tell the airplane to shed airframe ice; the propeller de-ice,
// which heats the propellers of a list of engines one after another and
// draws current while it does; and the carburettor heat, an engine lever
// whose value lives in the engine.
#include <cstdint>
#include <vector>

#include "sim/engines/engine_controls.h"
#include "systems/engine/engine_controls.h"
#include "systems/instruments/vacuum.h"

class CAirplane;

class CSurfaceDeice : public CPneumaticSubsystem {
public:
    CSurfaceDeice();
    CSurfaceDeice& operator=(const CSurfaceDeice& other);

    // Then binds to the owner as an airplane.
    void Connect() override;
    void Update(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // A drip system starts at once; a pneumatic one only with a suction
    // gauge and power, switching the pumps to their de-ice pressure.
    virtual void StartCycle();

    int32_t GetCycleTime() const { return cycleTime; }
    float GetRemainingTime() const { return remaining; }
    int32_t IsDrip() const { return drip; }
    CAirplane* GetAirplane() const { return airplane; }

private:
    // The whole minutes a gauge shows for the time left.
    int32_t MinutesLeft() const;
    void SetAirframeDeice(int on);

    CAirplane* airplane = nullptr; // not owned
    int32_t cycleTime = 30;        // seconds
    float remaining = 0.0f;        // seconds
    int32_t drip = 0;
};

class CPropellerDeice : public CEngineSubsystem {
public:
    CPropellerDeice();
    CPropellerDeice& operator=(const CPropellerDeice& other);

    void Update(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;

    const std::vector<int32_t>& GetEngines() const { return engines; }
    size_t GetCurrentIndex() const { return current; }
    int32_t GetHeaterLoad() const { return heaterLoad; }

private:
    // The heat leaves the current engine for the next one of the list.
    void MoveHeat();

    // Engine numbers; 0 is a gap without a heater.
    std::vector<int32_t> engines;
    size_t current = 0;
    int32_t cyclePeriod = 30; // seconds
    float cycleTimer = 0.0f;  // seconds
    int32_t heaterLoad = 18;  // amps
};

// The carburettor heat lever. Its value is not limited: repeated Increase
// goes beyond 1.
class CEngineAntiIce : public CEngineControl, public CEngineAntiIceRole {
public:
    CEngineAntiIce();
    CSubsystem* Clone() override;
    // 'carb' for any hardware and unit, when ENGINE is 0 or its engine.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    void Increase() override { Apply(GetCarbHeat() + step); }
    void Decrease() override { Apply(GetCarbHeat() - step); }
    void SetValue(double x) override { Apply(x); }
    void SetMax() override { Apply(1.0); }
    void SetMin() override { Apply(0.0); }
    // Nothing: the heat has no hold to override.
    virtual void ApplyUnheld(double) { }
    // Sets the engine's heat and publishes a change.
    virtual void Apply(double x);

    // The key: full heat, or none when there is some.
    void Toggle() override;

protected:
    uint32_t GetLeverGroup() const override { return 'carb'; }
    double GetLeverValue() override { return GetCarbHeat(); }
    void TakeLeverValue(double x) override { Apply(x); }
};

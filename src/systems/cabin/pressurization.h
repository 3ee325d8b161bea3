#pragma once
// CPressurization: the cabin pressure of a pressurized airplane. The pilot
// selects a cabin altitude and a cabin climb rate; with the cabin pressure
// switch in NORM and the system enabled it holds the cabin at the selected
// altitude, never more than the maximum differential above the outside
// pressure, while the airplane flies with an engine running. The cabin
// pressure moves toward its target at the selected rate; below the pressure
// of the warning altitude it raises 'hcaw' and posts "Unsafe Cabin
// Pressure".
//
// Pressures in psi, altitudes in feet, climb rates in ft/min (positive
// climbing).
#include <cstdint>

#include "sim/air.h"
#include "systems/engine/engine_subsystem.h"

class CPressurization : public CEngineSubsystem {
public:
    static constexpr uint32_t kSignature = 'pzat';
    // 70.72135785007072 lb/ft² per inHg ÷ 144.
    static constexpr double kPsiPerInHg = 0.4911205406254911;
    // A cabin climb of 1 ft/min is a pressure change of 1/120000 psi/s.
    static constexpr double kPsiPerSecondPerFpm = 8.333333e-6;
    // How fast the cabin follows the outside with the switch off, psi/s.
    static constexpr float kSwitchOffRate = 0.083333336f;
    static constexpr int32_t kDefaultRate = 500;        // ft/min
    static constexpr float kDefaultMaxDifferential = 5.5f;
    static constexpr int32_t kDefaultWarningAltitude = 10000;

    CPressurization();
    ~CPressurization() override;
    CPressurization& operator=(const CPressurization& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    // The air at the vehicle, psi (the standard sea level without a vehicle).
    virtual double GetOutsidePressure();
    virtual double GetDifferentialPressure();
    virtual double GetCabinAltitude();

    int32_t GetRateSetting() const { return rateSetting; }
    int32_t GetSelectedAltitude() const { return selectedAltitude; }
    // The selector knob of the panel: the altitude also becomes the
    // controller's target air.
    void SetSelectedAltitude(int32_t feet);
    void SetRateSetting(int32_t feetPerMinute) { rateSetting = feetPerMinute; }
    // The lagged cabin climb rate; the next Update lags on from it.
    void SetCabinClimbRate(double feetPerMinute) { climbRate = feetPerMinute; }
    int32_t GetCabinSwitch() const { return cabinSwitch; }
    int32_t IsEnabled() const { return enabled; }
    float GetMaxDifferential() const { return maxDifferential; }
    int32_t GetWarningAltitude() const { return warningAltitude; }
    float GetWarningPressure() const { return warningPressure; }
    double GetCabinPressure() const { return cabinPressure; }
    double GetCabinClimbRate() const { return climbRate; }
    const CAir& GetSelectedAir() const { return selectedAir; }
    const CAnnouncer* GetWarningAnnouncer() const { return warning; }

private:
    // Sets a switch and publishes it under 'pzat', changed or not: a panel
    // that missed the change sees it on the next press.
    void SetSwitch(int32_t* stored, int32_t value, uint32_t datum);

    int32_t rateSetting = kDefaultRate;  // ft/min
    int32_t selectedAltitude = 0;        // ft
    int32_t cabinSwitch = 0;             // 1 NORM
    int32_t enabled = 0;
    float maxDifferential = kDefaultMaxDifferential;  // psi
    int32_t warningAltitude = kDefaultWarningAltitude;  // ft
    float warningPressure = 10.11f;      // psi, set at Initialize
    double cabinPressure = 14.7;         // psi
    double climbRate = 500.0;            // ft/min
    CAir selectedAir;
    CAnnouncer* warning = nullptr;
};

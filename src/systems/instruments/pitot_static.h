#pragma once
// The pressure instruments and the two switches of the pitot-static system.
// The ports belong to the vehicle's port manager (src/sim/ports/port.h):
// each is a pitot or a static port in a numbered group, may be iced, heated
// or disabled, and the manager answers the highest pressure of the working
// ports of a group. The instruments turn those pressures into indications,
// so a blocked port shows exactly as the port model decides: an iced static
// port freezes the altimeter, zeroes the vertical speed indicator and lets
// the full pitot pressure drive the airspeed indicator.
//
// Pressures psf, altitudes feet, speeds knots, Kollsman settings inches of
// mercury inside (millibar only at the display).
#include <cstdint>
#include <vector>

#include "systems/network/dependent.h"
#include "systems/instruments/number_list.h"

class CPortManager;

// Knots per ft/s as the airspeed gauges are calibrated: a little below the
// exact kKnotsPerFootPerSecond of foundation/math/units.h.
inline constexpr double kGaugeKnotsPerFootPerSecond = 0.5920663114268798;
// Sea-level standard density, slug/ft³, that the indicated airspeed is
// calibrated to.
inline constexpr double kCalibrationDensity = 0.002377;

class CPitotStaticSubsystem : public CDependent {
public:
    CPitotStaticSubsystem& operator=(const CPitotStaticSubsystem& other);

    // 'gNum' and 'aray'.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Then finds the vehicle's port manager ('PORT').
    void Connect() override;
    // Not meant to be called (reported); a plain 'psys' copy.
    CSubsystem* Clone() override;

    // The highest pressure of the working ports of the group; 0 without a
    // port manager or a working port.
    virtual double GetStaticPressure();
    virtual double GetPitotPressure();
    // 1 when a static port of the group works.
    virtual int HasStaticPort();

    int32_t GetGroupNumber() const { return groupNumber; }
    const std::vector<int32_t>& GetPortNumbers() const { return portNumbers; }
    CPortManager* GetPortManager() const { return portManager; }

protected:
    explicit CPitotStaticSubsystem(STag signature);

    CPortManager* portManager = nullptr; // not owned
    int32_t groupNumber = 0;
    // 1-based places in the port manager's list; the switches act on them.
    std::vector<int32_t> portNumbers;
};

class CAltimeter : public CPitotStaticSubsystem {
public:
    enum EKollsmanUnit : int32_t { kInchesHg = 0, kMillibar = 1 };

    CAltimeter();
    ~CAltimeter() override;
    CAltimeter& operator=(const CAltimeter& other);

    void Initialize() override;
    void Update(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // In the current unit; limited to the minimum and maximum setting.
    virtual void SetKollsman(double value);
    virtual double GetKollsman();
    // The barometric altitude: the pressure altitude less the correction of
    // the Kollsman setting. While the world is edited (not simulated) the
    // vehicle's true altitude stands in for the pressure altitude.
    virtual double GetIndicatedAltitude();
    // Height above the ground while powered, else 0.
    virtual double GetRadioAltitude();
    virtual void SetKollsmanUnit(int32_t unit) { kollsmanUnit = unit; }
    virtual int32_t GetKollsmanUnit() { return kollsmanUnit; }
    virtual void SetDecisionHeight(double feet);
    virtual double GetDecisionHeight() { return decisionHeight; }
    // Inches of mercury into the current unit, and back; 0 for an unknown
    // unit.
    virtual double ToDisplayUnit(double inches);
    virtual double ToInchesHg(double value);

    double GetPressureAltitude() const { return pressureAltitude; }
    double GetKollsmanInches() const { return kollsman; }
    double GetAltitudeCorrection() const { return altitudeCorrection; }
    const CAnnouncer* GetDecisionHeightAnnouncer() const { return decisionAnnouncer; }

private:
    double pressureAltitude = 0.0;
    double kollsman = 29.92;
    double altitudeCorrection = 0.0;
    int32_t kollsmanUnit = kInchesHg;
    double maxKollsman = 34.99;
    double minKollsman = 25.01;
    CAnnouncer* decisionAnnouncer = nullptr;
    double decisionHeight = 200.0;
};

class CVerticalSpeedIndicator : public CPitotStaticSubsystem {
public:
    CVerticalSpeedIndicator();
    CVerticalSpeedIndicator& operator=(const CVerticalSpeedIndicator& other);

    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Feet per minute.
    double GetVerticalSpeed() const { return verticalSpeed; }

private:
    double verticalSpeed = 0.0;
};

class CAirspeedIndicator : public CPitotStaticSubsystem {
public:
    CAirspeedIndicator();
    CAirspeedIndicator& operator=(const CAirspeedIndicator& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // From the impact pressure at the calibration density.
    virtual double GetIndicatedAirspeed();
    // The forward speed through the air, never below 0.
    virtual double GetTrueAirspeed();
    // The forward speed over the ground; negative when moving backward.
    virtual double GetGroundSpeed();
    // From the impact pressure at the air's own density.
    virtual double GetDensityAirspeed();
    // The lower of the Mach limit (at the local speed of sound, as an
    // equivalent speed) and the speed limit.
    virtual double GetMaxOperatingSpeed();
    // Pitot less static pressure, psf.
    virtual double GetImpactPressure();

    double GetLastIndicatedAirspeed() const { return lastIndicated; }

private:
    double lastIndicated = 0.0;
    double referenceMach = 0.0;
    double referenceSpeed = 0.0; // knots
};

class CPitotHeatControl : public CPitotStaticSubsystem {
public:
    CPitotHeatControl();
    CSubsystem* Clone() override;
    // The heaters follow the circuit every time it is evaluated.
    void UpdateState() override;
    // Besides its own address the switch answers the pitot heat key, which
    // asks and sets item 'ptht' as an autopilot message: its switch state.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual void SetHeaters(int on);
    // The heater of the first listed port.
    virtual int GetHeater();
};

class CStaticSourceControl : public CPitotStaticSubsystem {
public:
    CStaticSourceControl();
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Enables the listed (alternate) ports, or disables them. It needs no
    // power.
    virtual void SetAlternateSource(int on);
    // The enabled flag of the first listed port.
    virtual int GetAlternateSource();
};

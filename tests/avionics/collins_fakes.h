#pragma once
// Stand-ins the Collins display tests link their displays to: an autopilot
// panel whose modes the test sets by data tag, an altimeter that records the
// decision height it is told, an audio panel with settable marker lamps and
// a navigation receiver holding the station the test gives it.
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "avionics/radar/weather_radar.h"
#include "avionics/radio/audio_panel.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/gps_navigation_source.h"
#include "avionics/radio/nav_radio.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/navigation/segment.h"
#include "systems/cabin/radio_panels.h"
#include "systems/instruments/pitot_static.h"
#include "systems/network/dependent.h"

namespace collins_test {

inline constexpr double kCollinsRadiansPerDegree = 3.14159265358979323846 / 180.0;
// Arc-seconds of latitude (or of longitude on the equator) in a nautical mile.
inline constexpr double kCollinsSecondsPerMile = 60.0;

// Answers 'getd' as every dependent does, so that a vehicle file can link it.
class ModePanel : public CDependent, public CAutopilotPanelRole {
public:
    ModePanel() : CDependent(STag('appl')) { hardwareType = HW::OTHER; }
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return fdPitch; }
    double GetFlightDirectorRoll() override { return fdRoll; }
    int32_t GetNavSource() override { return navSource; }
    void SetFCSSource(int32_t value) override { navSource = value; }
    bool IsYdOn() override { return yawDamperOn; }
    void SetYawDamper(bool on) override { yawDamperOn = on; }
    int32_t navSource = 1;
    bool yawDamperOn = false;
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return bug; }
    void SetHeadingBug(int32_t degrees) override { bug = degrees; }
    double GetSelectedAltitude() override { return 0.0; }
    void SetSelectedAltitude(double) override { }
    double GetSelectedVerticalSpeed() override { return 0.0; }
    void SetSelectedVerticalSpeed(double) override { }
    int32_t GetModeState(STag tag) override
    {
        const auto found = modes.find(tag.getCode());
        return found == modes.end() ? 0 : found->second;
    }
    bool IsPanelActive() override { return active; }
    double GetTargetSpeed() override { return target; }
    void SetTargetSpeed(double knots) override { target = knots; }
    bool IsRollMode() override { return roll; }
    bool IsPitchMode() override { return pitch; }
    bool IsAltitudeCapture() override { return capture; }
    bool HasGlideSlopeReceiver() override { return glideReceiver; }
    int32_t GetLateralHoldKind() override { return hold; }

    std::map<uint32_t, int32_t> modes;
    bool active = true;
    bool roll = false;
    bool pitch = false;
    bool capture = false;
    bool glideReceiver = false;
    int32_t hold = 0;
    int32_t bug = 0;
    double target = 0.0;
    double fdPitch = 0.0;
    double fdRoll = 0.0;
};

inline CStreamableObject* createModePanel() { return new (std::nothrow) ModePanel; }

// An address item of a vehicle file: the tag, the unit id and the hardware.
inline std::string linkAddress(const char* tag, const char* unit, const char* hardware)
{
    return std::string("<") + tag + ">\n<bgno>\n<grou>\n" + unit + "\n<user>\nHARDWARE," + hardware + "\n<endo>\n";
}

class DecisionAltimeter : public CAltimeter {
public:
    double GetRadioAltitude() override { return radioAltitude; }
    void SetDecisionHeight(double feet) override
    {
        told = feet;
        ++calls;
    }
    double radioAltitude = 5000.0;
    double told = -1.0;
    int calls = 0;
};

class MarkerAudioPanel : public CAudioPanelRadio {
public:
    bool IsOuterLamp() const override { return outer; }
    bool IsMiddleLamp() const override { return middle; }
    bool IsInnerLamp() const override { return inner; }
    bool outer = false;
    bool middle = false;
    bool inner = false;
};

// A powered receiver holding a station of the test's.
class HoldingNavRadio : public CNavRadio {
public:
    HoldingNavRadio() { circuitState = 1; }
    void Hold(std::unique_ptr<CBasicNavaid> navaid)
    {
        station = std::move(navaid);
        stationILS = nullptr;
    }
    // A localizer of the given true course and variation, as its own station.
    void HoldLocalizer(double course, float variation)
    {
        auto ils = std::make_unique<CILS>();
        ils->SetCourse(course);
        ils->SetMagneticVariation(variation);
        stationILS = ils.get();
        station = std::move(ils);
    }
    void SetPowered(bool on) { circuitState = on ? 1 : 0; }
};

// A VOR/DME-like navaid of the given type bits.
inline std::unique_ptr<CNavaid> navaidOfType(int32_t type)
{
    auto navaid = std::make_unique<CNavaid>();
    navaid->SetType(type);
    return navaid;
}

class SteadyAirspeed : public CAirspeedIndicator {
public:
    double GetIndicatedAirspeed() override { return knots; }
    double knots = 0.0;
};

class HoldingDirectionFinder : public CAutoDirectionFinder {
public:
    HoldingDirectionFinder() { circuitState = 1; }
    void Hold(std::unique_ptr<CBasicNavaid> navaid) { station = std::move(navaid); }
};

// A powered GPS receiver flying the test's leg.
class LegGps : public CRadio, public CGPSNavigationSource {
public:
    LegGps() : CRadio(nullptr, STag('gpsr')) { circuitState = 1; }
    CSegment* GetActiveSegment() const override { return leg.get(); }
    const char* GetNextWaypointIdent() override { return "KAPA"; }
    int32_t getNavigationMode() const override { return kDirectTo; }
    SPosition getActiveFromPosition() const override { return leg ? leg->GetEndPoint(0) : SPosition(); }
    SPosition getActiveToPosition() const override { return leg ? leg->GetEndPoint(1) : SPosition(); }
    std::unique_ptr<CSegment> leg;
};

// The displays with their links set by the test.
class LinkedND : public CCollinsND {
public:
    void LinkPanel(CAutopilotPanelRole* p) { panel = p; }
    void LinkGage(CNavigationGage* g) { navigationGage = g; }
    void LinkNavs(CNavRadio* first, CNavRadio* second)
    {
        nav1 = first;
        nav2 = second;
    }
    void LinkAdf(CAutoDirectionFinder* adf) { directionFinder = adf; }
    void LinkGps(CRadio* receiver) { gps = receiver; }
    void LinkRadar(CWeatherRadar* radar) { weatherRadar = radar; }
    void SetUnit(int32_t unit) { unitNumber = unit; }
};

class LinkedPFD : public CCollinsPFD {
public:
    void Link(CAutopilotPanelRole* first, CAutopilotPanelRole* second, CAutopilotPanelRole* current)
    {
        panel1 = first;
        panel2 = second;
        currentPanel = current;
    }
    void LinkAltimeter(CAltimeter* a) { currentAltimeter = a; }
    void LinkAudio(CAudioPanelRadio* a) { currentAudio = a; }
    void LinkNav(CNavRadio* n) { currentNav = nav1 = n; }
    void SetUnitId(uint32_t id) { unitId = STag(id); }
    int32_t LateralSymbol() const { return lateralDeviationSymbol; }
    void SetAirspeed(CAirspeedIndicator* a) { airspeedIndicator = a; }
    void SetLateral(float value)
    {
        lateralDeviationValid = 1;
        lateralDeviation = value;
    }
    void SetVSpeed(int bug, float knots) { vSpeedValue[bug] = knots; }
    void SetShownTarget(float knots)
    {
        targetSpeed = knots;
        targetSpeedShown = 1;
    }
    void HideFlightDirector() { flightDirectorShown = 0; }
    void SetFlightDirector(float pitch, float roll)
    {
        flightDirectorPitch = pitch;
        flightDirectorRoll = roll;
    }
};

}  // namespace collins_test

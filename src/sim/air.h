#pragma once
// CAir: the atmosphere at one point. Pressure, temperature, density and speed
// of sound at an altitude, worked out from sea-level reference conditions with
// the standard-atmosphere laws (a lapse-rate layer up to the tropopause and an
// isothermal layer above it), with their ratios to the sea-level values.
//
// English engineering units throughout: feet (geopotential), lb/ft², degrees
// Rankine, slug/ft³, ft/s. The free functions below work in single precision,
// as the pitot-static instruments read them.
#include <cstdint>

#include "foundation/streams/streamable_object.h"

namespace air {

constexpr double kSeaLevelPressure = 2116.2;         // lb/ft²
constexpr double kSeaLevelTemperature = 518.6663193; // °R
constexpr double kSeaLevelDensity = 0.002377;        // slug/ft³
constexpr double kSeaLevelSpeedOfSound = 1116.39;    // ft/s
constexpr double kLapseRate = 0.00356616;            // °R per foot
constexpr double kGasConstant = 53.35;               // ft·lbf/(lbm·°R)
constexpr double kGravityConstant = 32.174;
constexpr double kTropopause = 36089.0;              // ft
constexpr double kFahrenheitOffset = 459.67;
constexpr double kStandardAltimeter = 29.92;        // inches of mercury
// The exponent n = R × L of the lapse-rate layer: δ = θ^(1/n).
constexpr double kExponent = 0.190254636;

} // namespace air

class CAir : public CStreamableObject {
public:
    // The standard sea-level state at altitude 0.
    CAir();

    // Every field but the altitude; onto itself nothing.
    void CopyFrom(const CAir& other);
    // A standard object on the heap given this one's fields; null when memory
    // runs out.
    virtual CAir* Clone() const;
    // Brings the current values to the altitude in feet.
    virtual void SetAltitude(double feet);

    // Switching the standard day on puts the standard sea-level values back.
    void SetStandardDay(int on);
    // Sea-level conditions of the day (°R, lb/ft²); the standard day ends.
    void SetSeaLevelConditions(double temperatureR, double pressure);

    // The altitude of the sea-level pressure in the standard day plus the
    // stored altitude.
    float GetPressureAltitude() const;
    // The altitude at which the standard day has the current density.
    float GetDensityAltitude() const;

    double GetPressure() const { return pressure; }
    double GetTemperature() const { return temperature; }
    double GetDensity() const { return density; }
    double GetPressureRatio() const { return delta; }
    double GetTemperatureRatio() const { return theta; }
    double GetDensityRatio() const { return sigma; }
    double GetAltitude() const { return altitude; }
    double GetSpeedOfSound() const { return speedOfSound; }
    double GetSeaLevelPressure() const { return seaLevelPressure; }
    double GetSeaLevelTemperature() const { return seaLevelTemperature; }
    double GetSeaLevelDensity() const { return seaLevelDensity; }
    double GetSeaLevelSpeedOfSound() const { return seaLevelSpeedOfSound; }
    int GetStandardDay() const { return standardDay; }

private:
    double pressure;
    double temperature;
    double density;
    double delta = 1.0;
    double theta = 1.0;
    double sigma = 1.0;
    double altitude = 0.0;
    double speedOfSound;
    double seaLevelPressure;
    double seaLevelTemperature;
    double seaLevelDensity;
    double seaLevelSpeedOfSound;
    int32_t standardDay = 1;
    // Set when the sea-level values may have changed since the current values
    // were worked out, so that the next SetAltitude recomputes even at the
    // same altitude (at 0 ft the air would otherwise stay stale).
    bool dirty = false;
};

// A station temperature reduced to sea level along the lapse rate (same unit
// in and out).
float SeaLevelTemperature(float temperature, float altitude);
// A station pressure reduced to sea level with the station's temperature (°F).
float SeaLevelPressure(float stationPressure, float stationTemperatureF, float altitude);
// The station pressure of an altimeter setting in the standard atmosphere,
// reduced to sea level with the measured temperature (°F).
float SeaLevelPressureFromAltimeter(float altimeterSetting, float stationTemperatureF, float altitude);
// The standard-day altitude of a pressure in lb/ft² (lapse-rate layer).
float PressureAltitude(float pressure);
// The density altitude of an altitude on a day of the given sea-level
// temperature (°R), in the lapse-rate layer.
float DensityAltitude(float temperatureR, float altitude);

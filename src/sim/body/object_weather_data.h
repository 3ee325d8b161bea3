#pragma once
// CObjectWeatherData: the weather at one simulated object. It follows the
// object's position and answers the wind and the atmosphere there. This one
// carries no clouds and no weather of its own: the wind is what it was given
// (none at first) and the atmosphere is its CAir, the standard day unless the
// setting useStandardDay is off.
#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "sim/air.h"

class CObjectWeatherData {
public:
    explicit CObjectWeatherData(const SPosition& position);
    virtual ~CObjectWeatherData() = default;

    // The data follows the position.
    virtual void Follow(const SPosition& position);
    const SPosition& GetPosition() const { return mPosition; }
    // The wind vector at a position (inertial axes, ft/s).
    virtual SVector GetWind(const SPosition& position) const;
    void SetWind(const SVector& wind) { mWind = wind; }
    // The atmosphere takes the setting useStandardDay and the position's altitude.
    virtual void UpdateAtmosphere(const SPosition& position);
    // The atmosphere at a position (°F, lb/ft², feet, ft/s).
    double GetTemperatureF(const SPosition& position);
    double GetPressure(const SPosition& position);
    double GetPressureAltitude(const SPosition& position);
    double GetDensityAltitude(const SPosition& position);
    double GetSpeedOfSound(const SPosition& position);
    CAir& GetAir() { return mAir; }

private:
    SPosition mPosition;
    SVector mWind;
    CAir mAir;
};

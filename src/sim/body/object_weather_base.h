#pragma once
// CObjectWeatherBase: what a simulated object asks of the weather at its own
// place. The weather subsystem derives its object weather data from it and
// makes them through gSimulationHooks.createWeatherData, so that the
// simulation never sees the weather's own classes.
//
// CStandardDayWeather answers where no weather exists (tests of the
// simulation alone, a world without a global weather): no wind unless one is
// given, and the standard day unless the setting useStandardDay is off.
#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "sim/air.h"

class CObjectWeatherBase {
public:
    virtual ~CObjectWeatherBase();

    // The data follows the object to a position.
    virtual void Follow(const SPosition& position) = 0;
    // The wind vector at a position (knots; x east, y up, z north).
    virtual SVector GetWind(const SPosition& position) = 0;
    // The wind at the position reached at once rather than blended in: an
    // object placed into air that already moves.
    virtual void SettleWind(const SPosition&) { }
    // Brings the atmosphere to the position.
    virtual void UpdateAtmosphere(const SPosition& position) = 0;
    // The atmosphere at a position (°F, lb/ft², feet, feet, ft/s).
    virtual double GetTemperatureF(const SPosition& position) = 0;
    virtual double GetStaticPressure(const SPosition& position) = 0;
    virtual double GetPressureAltitude(const SPosition& position) = 0;
    virtual double GetDensityAltitude(const SPosition& position) = 0;
    virtual double GetSpeedOfSound(const SPosition& position) = 0;
    virtual CAir& GetAir() = 0;
    // The altimeter setting reported at a position (inches of mercury).
    virtual double GetAltimeter(const SPosition& position) = 0;
    // Whether the sky at the position has an overcast layer above its
    // altitude (feet). Without sky layers the sky is clear.
    virtual bool IsOvercastAbove(const SPosition&) { return false; }
};

class CStandardDayWeather : public CObjectWeatherBase {
public:
    explicit CStandardDayWeather(const SPosition& position);

    void Follow(const SPosition& position) override;
    const SPosition& GetPosition() const { return mPosition; }
    SVector GetWind(const SPosition& position) override;
    void SetWind(const SVector& wind) { mWind = wind; }
    void UpdateAtmosphere(const SPosition& position) override;
    double GetTemperatureF(const SPosition& position) override;
    double GetStaticPressure(const SPosition& position) override;
    double GetPressureAltitude(const SPosition& position) override;
    double GetDensityAltitude(const SPosition& position) override;
    double GetSpeedOfSound(const SPosition& position) override;
    CAir& GetAir() override { return mAir; }
    // The standard day's 29.92.
    double GetAltimeter(const SPosition& position) override;

private:
    SPosition mPosition;
    SVector mWind;
    CAir mAir;
};

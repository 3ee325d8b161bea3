#pragma once
// CObjectWeatherData: the weather at one place (a simulated object, an
// airport, the camera, the weather map). It keeps weighted copies of the
// nearest observations of the global weather and gives the wind, the
// interpolated numbers, a local weather status and the atmosphere there.
// Each value is worked out again only when its timer or an invalidation of
// the global weather has marked it stale.

#include <cstdint>

#include "sim/air.h"
#include "sim/body/object_weather_base.h"
#include "sky/weather/weather_observation.h"
#include "sky/weather/weather_status.h"

// Bits of valueStale.
enum EWeatherValueStale : int32_t {
    kStaleTemperature = 0x1,
    kStaleAltimeter = 0x2,
    kStaleWindHeading = 0x8,
    kStaleWindSpeed = 0x10,
    kStaleWindGust = 0x20,
    kStaleDewPoint = 0x40,
};

class CObjectWeatherData : public CObjectWeatherBase {
public:
    CObjectWeatherData();
    explicit CObjectWeatherData(const SPosition& position);
    ~CObjectWeatherData() override;
    CObjectWeatherData(const CObjectWeatherData&) = delete;
    CObjectWeatherData& operator=(const CObjectWeatherData&) = delete;

    void UpdatePosition(const SPosition& position);
    SVector GetWind(const SPosition& position) override;
    void SettleWind(const SPosition& position) override;
    void UpdateTimers(float seconds);

    double GetVisibility();
    double GetTemperature();
    double GetDewPoint();
    double GetAltimeter();
    double GetWindSpeed();
    double GetWindHeading();
    double GetWindGust();
    CWeatherStatus GetWeatherStatus(const SPosition& position);
    CWeatherStatus GetLocalWeatherStatus(const SPosition& position);

    // The atmosphere at a position: °F, inches of mercury, ft/s, feet.
    void UpdateAtmosphere(const SPosition& position) override;
    double GetTemperatureF(const SPosition& position) override;
    double GetPressure(const SPosition& position);
    double GetSpeedOfSound(const SPosition& position) override;
    double GetPressureAltitude(const SPosition& position) override;
    double GetAtmosphereAltitude(const SPosition& position);

    bool HasStation(const char* identifier) const;
    void ClearObservations();
    void TrimObservations();

    // What a simulated object asks (see CObjectWeatherBase).
    void Follow(const SPosition& position) override { UpdatePosition(position); }
    double GetStaticPressure(const SPosition& position) override;
    double GetDensityAltitude(const SPosition& position) override { return GetAtmosphereAltitude(position); }
    CAir& GetAir() override { return atmosphere; }
    // The setting of the weather around the object, wherever asked.
    double GetAltimeter(const SPosition&) override { return GetAltimeter(); }
    bool IsOvercastAbove(const SPosition& position) override;

    static int32_t GetInstanceCount();
    // Seconds between wind targets; a period of 0 or less is refused.
    float GetWindPeriod() const { return windPeriod; }
    void SetWindPeriod(float seconds);

    int32_t visibilityStale = 1;
    int32_t statusStale = 1;
    int32_t temperatureStale = 1;
    int32_t atmosphereStale = 1;
    int32_t windRefresh = 1;
    int32_t valueStale = 0;
    float timer3 = 0.0f;       // seconds
    float windTimer = 0.0f;
    float statusTimer = 0.0f;
    float valueTimer = 0.0f;
    SVector previousWind;      // knots
    SVector targetWind;        // knots
    float blendFraction = 0.0f; // share of the target, 0..1
    int32_t blending = 0;
    CAir atmosphere;
    CWeatherStatus current; // cache of the interpolated numbers
    CWeatherStatus local;   // status of the heaviest observation, numbers unset
    SPosition position;
    CWeatherObservationList observations; // up to 10, weights summing to 1
    int32_t cursor = 0; // round-robin place in the global observation list

private:
    void start();

    float windPeriod = 20.0f;
};

#pragma once
// CWeather: the world's weather. A default status answers wherever no
// observation reaches; the loaded observations (from report files, weather
// files and situations) are weighted by distance into the weather of every
// registered CObjectWeatherData. The situation creates the one global
// weather and publishes it in gWeather.

#include "foundation/containers/ds_list.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "sky/weather/weather_observation.h"
#include "sky/weather/weather_status.h"

class CObjectWeatherData;

// Registered object weather data; the owners delete them.
class CObjectWeatherDataList : public DSTypedList<CObjectWeatherData> {
public:
    CObjectWeatherDataList() : DSTypedList<CObjectWeatherData>(true) {}
};
using CObjectWeatherDataIter = DSTypedIterator<CObjectWeatherData>;

// Observations at this distance or farther do not count (300 statute miles).
constexpr double kMaxObservationDistance = 1584000.0; // feet
constexpr int kMaxObjectObservations = 10;
// Global observations one position update examines.
constexpr int kObservationsPerUpdate = 50;
// Above the tropopause there is no wind.
constexpr double kWindCeiling = 36089.0; // feet

// Kinds of GetMeanValue.
enum EWeatherValue {
    kMeanVisibility = 0,
    kMeanTemperature = 1,
    kMeanDewPoint = 2,
    kMeanAltimeter = 3,
    kMeanWindSpeed = 5,
    kMeanWindHeading = 6,
    kMeanWindGust = 7,
};

class CWeather : public CStreamableObject {
public:
    CWeather();
    ~CWeather() override;
    CWeather(const CWeather&) = delete;
    CWeather& operator=(const CWeather&) = delete;

    void Reset();
    void ClearObservations();
    // A file of METAR reports, read through the station database.
    void LoadReports(const char* fileName);
    // A weather file in the folder "metar": its observations are added.
    void LoadWeatherFile(const char* name);
    void SaveWeatherFile(const char* name);

    void SetWeatherStatus(const CWeatherStatus& status);
    CWeatherStatus GetWeatherStatus() const { return defaultStatus; }

    void AddObjectWeatherData(const SPosition& position, CObjectWeatherData* data);
    void MoveObjectWeatherData(const SPosition& position, CObjectWeatherData* data);
    void RemoveObjectWeatherData(CObjectWeatherData* data);
    void UpdateObjectWeatherData(const SPosition& position, CObjectWeatherData* data);
    void ReattachAll();
    void InvalidateAll();
    void UpdateAllTimers(float seconds);

    double GetMeanValue(int kind, CObjectWeatherData* data);
    SVector ComputeWind(const SPosition& position, CObjectWeatherData* data);
    CWeatherStatus GetNearestStatus(CObjectWeatherData* data);
    void UpdateAtmosphere(const SPosition& position, CObjectWeatherData* data);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    CWeatherStatus defaultStatus;
    CWeatherObservationList observations;
    VRKStr name;
    CObjectWeatherDataList objectData;
};

extern CWeather* gWeather;

// A gust share of x: half the time 0..x/2, a quarter x/2..3x/4, an eighth
// 3x/4..7x/8 and an eighth the whole x.
double RandomGust(double x);
// A normally distributed value (mean 0, deviation 1), by the polar method.
double GaussianRandom();

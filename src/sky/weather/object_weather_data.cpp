/*
 * Serves the weather at one place from caches that are refreshed lazily. UpdateTimers and the
 * global weather only set stale marks; the getter that next needs a marked value asks gWeather for
 * it and clears the mark. The global weather works from the weighted observation copies held here,
 * which this object owns. Wind is different: a new target is blended in over time, so GetWind and
 * UpdateTimers have to be called in turn for it to move. Without gWeather the getters keep giving
 * their last values.
 */
#include "sky/weather/object_weather_data.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "foundation/errors/vrk_exception.h"
#include "shell/startup/settings.h"
#include "sky/weather/weather.h"

namespace {

int32_t gInstanceCount = 0;

constexpr double kRankineOffset = 459.67;
// Sea-level pressure of about 2116 lb/ft² times this gives 29.92 inHg.
constexpr double kInchesOfMercuryPerPound = 0.01414; // inHg per lb/ft²
// Blends toward a new wind target last at most this long.
constexpr float kLongestBlend = 5.0f;

} // namespace

CObjectWeatherData::CObjectWeatherData()
{
    // An object made this way is not registered with gWeather, so UpdateAllTimers and
    // InvalidateAll do not reach it.
    start();
}

CObjectWeatherData::CObjectWeatherData(const SPosition& at)
{
    // Has to come first: it raises when gWeather is null, and the next line dereferences it.
    start();
    gWeather->AddObjectWeatherData(at, this);
}

void CObjectWeatherData::start()
{
    if (!gWeather) VRK_RAISE("Global weather object must first exist", gMsgInternalError);
    ++gInstanceCount;
    valueStale = kStaleTemperature;
}

CObjectWeatherData::~CObjectWeatherData()
{
    --gInstanceCount;
    ClearObservations();
    // The global list holds plain pointers, so this one must leave it before the object is gone.
    // The global weather may have been destroyed earlier, hence the test.
    if (gWeather) gWeather->RemoveObjectWeatherData(this);
}

int32_t CObjectWeatherData::GetInstanceCount() { return gInstanceCount; }

void CObjectWeatherData::SetWindPeriod(float seconds)
{
    // UpdateTimers divides by the period.
    if (seconds > 0.0f) windPeriod = seconds;
}

void CObjectWeatherData::UpdatePosition(const SPosition& at)
{
    if (gWeather) gWeather->UpdateObjectWeatherData(at, this);
}

SVector CObjectWeatherData::GetWind(const SPosition& at)
{
    if (windRefresh) {
        // A new target blends from the wind as it is now, also when it comes
        // before the last blend has ended (a period as short as the blend).
        if (blending) {
            // UpdateTimers can carry the fraction past 1 before GetWind is asked again; uncapped,
            // the starting wind would overshoot the old target.
            const double share = std::min(blendFraction, 1.0f);
            previousWind = previousWind * (1.0 - share) + targetWind * share;
        }
        targetWind = gWeather ? gWeather->ComputeWind(at, this) : SVector();
        windRefresh = 0;
        blending = 1;
        blendFraction = 0.0f;
    }
    // The blend is closed here, not in UpdateTimers. With both winds equal and the fraction back
    // at 0, the formula below goes on giving the target.
    if (blendFraction > 1.0f) {
        blending = 0;
        blendFraction = 0.0f;
        previousWind = targetWind;
    }
    // With 10 kt before, a target of 20 kt in the same direction and a fraction of 0.25, this
    // gives 12.5 kt.
    return previousWind * (1.0 - blendFraction) + targetWind * blendFraction;
}

void CObjectWeatherData::SettleWind(const SPosition& at)
{
    // Called for its side effect: a pending refresh computes its target here, and the lines below
    // jump to that target without a blend.
    GetWind(at);
    previousWind = targetWind;
    blending = 0;
    blendFraction = 0.0f;
}

void CObjectWeatherData::UpdateTimers(float seconds)
{
    timer3 += seconds;
    if (timer3 > 3.0f) {
        // The remainder is kept, so the rhythm does not drift with the step length: a step of 7 s
        // from zero marks once and leaves 1 s.
        timer3 = std::fmod(timer3, 3.0f);
        temperatureStale = 1;
        atmosphereStale = 1;
        visibilityStale = 1;
    }
    statusTimer += seconds;
    if (statusTimer > 5.0f) {
        statusTimer = std::fmod(statusTimer, 5.0f);
        statusStale = 1;
    }
    valueTimer += seconds;
    if (valueTimer > 5.0f) {
        valueTimer = std::fmod(valueTimer, 5.0f);
        // Covers every bit of EWeatherValueStale at once; each getter later clears only its own.
        valueStale = 0xFFFF;
    }
    windTimer += seconds;
    if (windTimer > windPeriod) {
        windTimer = std::fmod(windTimer, windPeriod);
        windRefresh = 1;
    }
    // At the default period of 20 s a blend takes 5 s, so a step of 0.5 s adds 0.1. At a period of
    // 2 s the blend takes the whole 2 s.
    if (blending) blendFraction += seconds / std::min(windPeriod, kLongestBlend);
}

// ---- the interpolated numbers, each behind its own stale mark

double CObjectWeatherData::GetVisibility()
{
    if (visibilityStale && gWeather) {
        current.visibility = static_cast<float>(gWeather->GetMeanValue(kMeanVisibility, this));
        visibilityStale = 0;
    }
    return current.visibility;
}

namespace {

// A whole-number value of the current status, worked out again when its bit
// is marked stale; truncated, or rounded when asked.
double wholeValue(CObjectWeatherData& data, int32_t bit, int kind, int32_t& field, bool rounded = false)
{
    if ((data.valueStale & bit) && gWeather) {
        const double mean = gWeather->GetMeanValue(kind, &data);
        // The cast cuts toward zero: 14.9 becomes 14 and -0.9 becomes 0.
        field = static_cast<int32_t>(rounded ? std::round(mean) : mean);
        data.valueStale &= ~bit;
    }
    return field;
}

} // namespace

double CObjectWeatherData::GetTemperature()
{
    return wholeValue(*this, kStaleTemperature, kMeanTemperature, current.temperature);
}

double CObjectWeatherData::GetDewPoint()
{
    return wholeValue(*this, kStaleDewPoint, kMeanDewPoint, current.dewPoint);
}

double CObjectWeatherData::GetAltimeter()
{
    // Does not go through wholeValue, which would cut 29.92 down to 29.
    if ((valueStale & kStaleAltimeter) && gWeather) {
        current.altimeter = gWeather->GetMeanValue(kMeanAltimeter, this);
        valueStale &= ~kStaleAltimeter;
    }
    return current.altimeter;
}

double CObjectWeatherData::GetWindSpeed()
{
    return wholeValue(*this, kStaleWindSpeed, kMeanWindSpeed, current.windSpeed);
}

double CObjectWeatherData::GetWindHeading()
{
    // The mean heading goes round the circle, so one station's 030 comes
    // back as 29.999...: rounded, it reads 030, and 359.6 reads 0, not 360.
    const bool stale = (valueStale & kStaleWindHeading) && gWeather;
    // The stale flag had to be read before this call, which clears the bit.
    wholeValue(*this, kStaleWindHeading, kMeanWindHeading, current.windHeading, true);
    if (stale && current.windHeading == 360) current.windHeading = 0;
    return current.windHeading;
}

double CObjectWeatherData::GetWindGust()
{
    return wholeValue(*this, kStaleWindGust, kMeanWindGust, current.windGust);
}

CWeatherStatus CObjectWeatherData::GetWeatherStatus(const SPosition&)
{
    // The position passed in plays no part: the status is that of the heaviest held observation,
    // and its interpolated numbers are unset.
    if (statusStale && gWeather) {
        local = gWeather->GetNearestStatus(this);
        statusStale = 0;
    }
    return local;
}

bool CObjectWeatherData::IsOvercastAbove(const SPosition& at)
{
    constexpr int32_t kOvercast = 5;
    const CWeatherStatus status = GetWeatherStatus(at);
    const int count = std::min(status.GetCloudLayerCount(), static_cast<int>(MAX_CLOUD_LAYERS));
    for (int i = 0; i < count; ++i) {
        const SCloudLayer& layer = status.cloudLayers[i];
        // The base must lie strictly above the position, so a layer whose base is at or below it
        // does not count, even when the position is inside it.
        if (layer.inUse && layer.coverage == kOvercast && layer.base > at.altitude) return true;
    }
    return false;
}

CWeatherStatus CObjectWeatherData::GetLocalWeatherStatus(const SPosition& at)
{
    // Clouds and the other descriptive parts come from one observation; the numbers it leaves
    // unset are filled below with the weighted means.
    CWeatherStatus status = GetWeatherStatus(at);
    status.visibility = static_cast<float>(GetVisibility());
    status.dewPoint = static_cast<int32_t>(GetDewPoint());
    status.altimeter = GetAltimeter();
    status.temperature = static_cast<int32_t>(GetTemperature());
    status.windSpeed = static_cast<int32_t>(GetWindSpeed());
    status.windGust = static_cast<int32_t>(GetWindGust());
    status.windHeading = static_cast<int32_t>(GetWindHeading());
    return status;
}

// ---- the atmosphere

void CObjectWeatherData::UpdateAtmosphere(const SPosition& at)
{
    if (useStandardDay) {
        atmosphere.SetStandardDay(1);
    } else if (atmosphereStale && gWeather) {
        gWeather->UpdateAtmosphere(at, this);
        atmosphereStale = 0;
    }
    // Done on every call, even with fresh conditions: the sea-level state is cached, but callers
    // may ask for different altitudes, and the getters below read the atmosphere at the altitude
    // set last.
    atmosphere.SetAltitude(at.altitude);
}

double CObjectWeatherData::GetTemperatureF(const SPosition& at)
{
    UpdateAtmosphere(at);
    return atmosphere.GetTemperature() - kRankineOffset;
}

double CObjectWeatherData::GetPressure(const SPosition& at)
{
    return GetStaticPressure(at) * kInchesOfMercuryPerPound;
}

double CObjectWeatherData::GetStaticPressure(const SPosition& at)
{
    UpdateAtmosphere(at);
    return atmosphere.GetPressure();
}

double CObjectWeatherData::GetSpeedOfSound(const SPosition& at)
{
    UpdateAtmosphere(at);
    return atmosphere.GetSpeedOfSound();
}

double CObjectWeatherData::GetPressureAltitude(const SPosition& at)
{
    UpdateAtmosphere(at);
    return atmosphere.GetPressureAltitude();
}

double CObjectWeatherData::GetAtmosphereAltitude(const SPosition& at)
{
    UpdateAtmosphere(at);
    // The value given is the density altitude; GetDensityAltitude forwards here.
    return atmosphere.GetDensityAltitude();
}

// ---- the held observations

bool CObjectWeatherData::HasStation(const char* identifier) const
{
    CWeatherObservationIter walk(observations);
    while (const CWeatherObservation* observation = walk.next())
        if (strcasecmp(observation->GetStationId(), identifier) == 0) return true;
    return false;
}

void CObjectWeatherData::ClearObservations()
{
    // These are clones made for this object, so deleting them leaves the global list untouched.
    observations.deleteElements();
}

void CObjectWeatherData::TrimObservations()
{
    // Cutting from the end keeps the nearest stations only if this filter sorts the heaviest
    // first. The weights must be on one scale when this runs, and no longer sum to 1 after a cut,
    // so the caller normalizes afterwards.
    CWeatherObservationFilter heaviestFirst;
    observations.setFilter(&heaviestFirst);
    observations.sort();
    // The filter lives on this stack frame, so the list must let go of it before the method
    // returns.
    observations.setFilter(nullptr);
    while (observations.count() > kMaxObjectObservations) delete observations.removeAt(observations.count());
}

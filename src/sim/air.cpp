/*
 * Works out the air at an altitude by scaling the day's sea-level values with three ratios:
 * temperature, pressure and density. SetStandardDay and SetSeaLevelConditions change the sea-level
 * values and mark the current ones out of date; SetAltitude must follow before the getters agree
 * with them. The density altitude runs the standard-day formulas backwards. The free functions
 * keep no state and use the lapse-rate formulas alone.
 */
#include "sim/air.h"

#include <cmath>
#include <new>

using namespace air;

namespace {

// The exponent of the density-altitude formulas: θ = σ^m in the lapse-rate
// layer of a standard day.
constexpr double kDensityExponent = kExponent / (1.0 - kExponent);

// The standard day at the tropopause, rounded to float as the stratosphere of
// SetAltitude takes it.
struct STropopause {
    double theta;
    float temperature;
    float delta;
    float sigma;
};

STropopause tropopauseOf(double seaLevelTemperature)
{
    STropopause t;
    // For the standard 518.67 °R the ratio is 1 - 128.70 / 518.67 = 0.7519, which gives 389.97 °R,
    // a pressure ratio of 0.2234 and a density ratio of 0.2971.
    t.theta = 1.0 - kLapseRate * kTropopause / seaLevelTemperature;
    t.temperature = static_cast<float>(t.theta * seaLevelTemperature);
    t.delta = static_cast<float>(std::pow(t.theta, 1.0 / kExponent));
    t.sigma = static_cast<float>(t.delta / t.theta);
    return t;
}

} // namespace

CAir::CAir()
    : pressure(kSeaLevelPressure),
      temperature(kSeaLevelTemperature),
      density(kSeaLevelDensity),
      speedOfSound(kSeaLevelSpeedOfSound),
      seaLevelPressure(kSeaLevelPressure),
      seaLevelTemperature(kSeaLevelTemperature),
      seaLevelDensity(kSeaLevelDensity),
      seaLevelSpeedOfSound(kSeaLevelSpeedOfSound)
{
}

void CAir::CopyFrom(const CAir& other)
{
    if (&other == this) return;
    pressure = other.pressure;
    temperature = other.temperature;
    density = other.density;
    delta = other.delta;
    theta = other.theta;
    sigma = other.sigma;
    speedOfSound = other.speedOfSound;
    seaLevelPressure = other.seaLevelPressure;
    seaLevelTemperature = other.seaLevelTemperature;
    seaLevelDensity = other.seaLevelDensity;
    seaLevelSpeedOfSound = other.seaLevelSpeedOfSound;
    standardDay = other.standardDay;
    // The current values belong to the other's altitude, not to this one's.
    dirty = true;
}

CAir* CAir::Clone() const
{
    // The copy starts at altitude 0 yet holds this one's current values, until its first
    // SetAltitude works them out anew.
    CAir* copy = new (std::nothrow) CAir;
    if (copy != nullptr) copy->CopyFrom(*this);
    return copy;
}

void CAir::SetAltitude(double feet)
{
    if (feet == altitude && !dirty) return;
    dirty = false;
    altitude = feet;
    if (feet == 0.0) {
        pressure = seaLevelPressure;
        temperature = seaLevelTemperature;
        density = seaLevelDensity;
        speedOfSound = seaLevelSpeedOfSound;
        delta = theta = sigma = 1.0;
        return;
    }
    if (feet >= kTropopause) {
        // Isothermal above the tropopause: the ratios fall exponentially with
        // the scale height R T of the tropopause temperature.
        const STropopause top = tropopauseOf(seaLevelTemperature);
        theta = top.theta;
        // The scale height is 389.97 * 53.35, about 20,805 ft on a standard day, so 10,000 ft
        // above the tropopause e is 0.618 and the pressure ratio 0.138.
        const float e = static_cast<float>(
            std::exp(-(feet - kTropopause) / (static_cast<double>(top.temperature) * kGasConstant)));
        delta = static_cast<double>(e) * top.delta;
        sigma = static_cast<double>(e) * top.sigma;
    } else {
        // At 10,000 ft on a standard day theta is 1 - 35.66 / 518.67 = 0.9312, delta 0.6877 and
        // sigma 0.7385.
        theta = 1.0 - kLapseRate * feet / seaLevelTemperature;
        delta = std::pow(theta, 1.0 / kExponent);
        sigma = delta / theta;
    }
    temperature = seaLevelTemperature * theta;
    pressure = seaLevelPressure * delta;
    density = seaLevelDensity * sigma;
    speedOfSound = seaLevelSpeedOfSound * std::sqrt(theta > 0.0 ? theta : 0.0);
}

void CAir::SetStandardDay(int on)
{
    if (on == standardDay) return;
    standardDay = on;
    if (!on) return;
    seaLevelPressure = kSeaLevelPressure;
    seaLevelTemperature = kSeaLevelTemperature;
    seaLevelDensity = kSeaLevelDensity;
    seaLevelSpeedOfSound = kSeaLevelSpeedOfSound;
    dirty = true;
}

void CAir::SetSeaLevelConditions(double temperatureR, double newPressure)
{
    standardDay = 0;
    altitude = 0.0;
    // Set ahead of the early return, because the altitude has just been put to 0 while the current
    // values may belong to another height.
    dirty = true;
    if (temperatureR == seaLevelTemperature && newPressure == seaLevelPressure) return;
    seaLevelTemperature = temperatureR;
    seaLevelPressure = newPressure;
    // The gas constant is per pound-mass, so g brings the result to slugs: 2116.2 / (32.174 *
    // 53.35 * 518.67) = 0.002377.
    seaLevelDensity = newPressure / (kGravityConstant * kGasConstant * temperatureR);
    // The speed of sound stays the standard one: the day's temperature does
    // not reach it.
    seaLevelSpeedOfSound = kSeaLevelSpeedOfSound;
}

float CAir::GetPressureAltitude() const
{
    return static_cast<float>(PressureAltitude(static_cast<float>(seaLevelPressure)) + altitude);
}

float CAir::GetDensityAltitude() const
{
    // Inverts the standard day of SetAltitude, layer by layer.
    const double ratio = density / kSeaLevelDensity;
    const STropopause top = tropopauseOf(kSeaLevelTemperature);
    // Density falls with height, so a ratio at or above the tropopause's lies in the lapse-rate
    // layer: 0.7385 gives back 10,000 ft, and a ratio over 1 a negative altitude.
    if (ratio >= top.sigma)
        return static_cast<float>(
            (1.0 - std::pow(ratio, kDensityExponent)) * kSeaLevelTemperature / kLapseRate);
    return static_cast<float>(
        kTropopause - std::log(ratio / top.sigma) * static_cast<double>(top.temperature) * kGasConstant);
}

float SeaLevelTemperature(float temperature, float altitude)
{
    return static_cast<float>(temperature + kLapseRate * altitude);
}

float SeaLevelPressure(float stationPressure, float stationTemperatureF, float altitude)
{
    // The reduction is done in °F and the offset then makes it absolute, as the ratio below needs.
    // A 59 °F station at 5,000 ft becomes 536.5 °R, and its pressure is multiplied by about 1.194.
    const float seaLevel =
        static_cast<float>(SeaLevelTemperature(stationTemperatureF, altitude) + kFahrenheitOffset);
    const float x = static_cast<float>(1.0 - kLapseRate * altitude / seaLevel);
    return static_cast<float>(stationPressure * std::pow(static_cast<double>(x), -1.0 / kExponent));
}

float SeaLevelPressureFromAltimeter(float altimeterSetting, float stationTemperatureF, float altitude)
{
    // The unit passes through: 29.92 inches at 5,000 ft gives a station pressure of about 24.9
    // inches.
    const float station = static_cast<float>(
        altimeterSetting *
        std::pow(1.0 - kLapseRate * altitude / kSeaLevelTemperature, 1.0 / kExponent));
    return SeaLevelPressure(station, stationTemperatureF, altitude);
}

float PressureAltitude(float pressure)
{
    const float ratio = static_cast<float>(pressure / kSeaLevelPressure);
    return static_cast<float>(
        (1.0 - std::pow(static_cast<double>(ratio), kExponent)) * kSeaLevelTemperature / kLapseRate);
}

float DensityAltitude(float temperatureR, float altitude)
{
    const float m = static_cast<float>(kDensityExponent);
    const float x = static_cast<float>(1.0 - kLapseRate * altitude / temperatureR);
    const float t = static_cast<float>(static_cast<double>(x) * temperatureR);
    float delta = static_cast<float>(std::pow(static_cast<double>(x), 1.0 / kExponent));
    const float p = static_cast<float>(delta * kSeaLevelPressure);
    delta = static_cast<float>(p / kSeaLevelPressure);
    // Density ratio is pressure ratio over temperature ratio. At altitude 0 and 558.67 °R sigma is
    // 0.9284, and the density altitude comes to about 2,500 ft.
    const float sigma = static_cast<float>(delta * kSeaLevelTemperature / t);
    // The standard sea-level temperature, not the day's: the day is already in
    // the density ratio.
    return static_cast<float>(
        (1.0 - std::pow(static_cast<double>(sigma), static_cast<double>(m))) * kSeaLevelTemperature /
        kLapseRate);
}

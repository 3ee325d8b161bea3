/*
 * Answers weather questions from a single CAir. The temperature, pressure, altitude and speed of
 * sound getters first bring mAir to the asked altitude through UpdateAtmosphere and then read it,
 * so a query leaves that altitude behind for whoever reads GetAir() next. Wind and altimeter
 * setting ignore the position they are given.
 */
#include "sim/body/object_weather_base.h"

#include "shell/startup/settings.h"

CObjectWeatherBase::~CObjectWeatherBase() = default;

CStandardDayWeather::CStandardDayWeather(const SPosition& position) : mPosition(position)
{
    UpdateAtmosphere(position);
}

// Only the stored position changes; mAir stays at its last altitude until the next
// UpdateAtmosphere.
void CStandardDayWeather::Follow(const SPosition& position) { mPosition = position; }

SVector CStandardDayWeather::GetWind(const SPosition&) { return mWind; }

void CStandardDayWeather::UpdateAtmosphere(const SPosition& position)
{
    // With the setting off, mAir keeps the mode it already has.
    if (useStandardDay) mAir.SetStandardDay(1);
    mAir.SetAltitude(position.altitude);
}

double CStandardDayWeather::GetTemperatureF(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetTemperature() - air::kFahrenheitOffset;
}

double CStandardDayWeather::GetAltimeter(const SPosition&) { return air::kStandardAltimeter; }

double CStandardDayWeather::GetStaticPressure(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetPressure();
}

double CStandardDayWeather::GetPressureAltitude(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetPressureAltitude();
}

double CStandardDayWeather::GetDensityAltitude(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetDensityAltitude();
}

double CStandardDayWeather::GetSpeedOfSound(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetSpeedOfSound();
}

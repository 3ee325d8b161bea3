/*
 * Keeps a position, a wind and a CAir for one object. The atmosphere getters are not virtual but
 * all go through the virtual UpdateAtmosphere, so a derived class changes their answers by
 * overriding that one step. Each query moves the shared mAir to the altitude asked about.
 */
#include "sim/body/object_weather_data.h"

#include "shell/startup/settings.h"

CObjectWeatherData::CObjectWeatherData(const SPosition& position) : mPosition(position)
{
    // During construction this call reaches this class's own version, even for a derived object.
    UpdateAtmosphere(position);
}

void CObjectWeatherData::Follow(const SPosition& position) { mPosition = position; }

SVector CObjectWeatherData::GetWind(const SPosition&) const { return mWind; }

void CObjectWeatherData::UpdateAtmosphere(const SPosition& position)
{
    if (useStandardDay) mAir.SetStandardDay(1);
    mAir.SetAltitude(position.altitude);
}

double CObjectWeatherData::GetTemperatureF(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetTemperature() - air::kFahrenheitOffset;
}

double CObjectWeatherData::GetPressure(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetPressure();
}

double CObjectWeatherData::GetPressureAltitude(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetPressureAltitude();
}

double CObjectWeatherData::GetDensityAltitude(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetDensityAltitude();
}

double CObjectWeatherData::GetSpeedOfSound(const SPosition& position)
{
    UpdateAtmosphere(position);
    return mAir.GetSpeedOfSound();
}

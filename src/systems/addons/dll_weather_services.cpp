/*
 * Moves weather between the engine and add-ons, either as a METAR text or as a flat record. Both
 * setters take a copy of the current status, change it and hand it back whole through
 * SetWeatherStatus, so whatever they do not overwrite is carried over. Without gWeather the
 * setters do nothing and the getter leaves a zeroed record. installDLLWeatherServices enters the
 * three functions in the shared service table.
 */
#include "systems/addons/dll_weather_services.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/addons/dll_records.h"
#include "sky/weather/metar_report.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_status.h"

namespace {

void dllSetWeatherReport(const char* text)
{
    if (!text || !gWeather) return;
    SMetarReport report{};
    // A text that cannot be decoded leaves the current weather as it was.
    if (!decodeMetar(text, report)) return;
    CWeatherStatus status = gWeather->GetWeatherStatus();
    status.FromDecodedReport(report);
    gWeather->SetWeatherStatus(status);
}

// Rounds to the nearest whole number, halves away from zero, where a plain cast would cut off:
// 1200.5 becomes 1201.
int32_t roundedRange(float feet) { return static_cast<int32_t>(std::lround(feet)); }

void dllGetWeather(SDLLWeather* out)
{
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!gWeather) return;
    CWeatherStatus status = gWeather->GetWeatherStatus();
    out->visibility = status.visibility;
    out->temperature = status.temperature;
    out->dewPoint = status.dewPoint;
    out->altimeter = status.altimeter;
    out->windSpeed = status.windSpeed;
    out->windGust = status.windGust;
    out->windHeading = status.windHeading;
    out->windHeadingFlag = status.windVariable ? 1 : 0;
    if (status.presentWeatherCount > 0) {
        out->precipitationIntensity = status.GetPrecipitationIntensity();
        out->precipitationType = status.GetPrecipitationType();
    }
    for (int group = 0; group < 3 && group < status.runwayVisualRangeCount; ++group) {
        const CRunwayVisualRange& range = status.runwayVisualRanges[group];
        SDLLVisualRange& flat = out->visualRanges[group];
        flat.inUse = 1;
        flat.minimum = roundedRange(range.minRange);
        // Only the leading digits survive, so "27L" becomes 27.
        flat.runway = std::atoi(range.runwayDesignator.getText());
        flat.maximum = roundedRange(range.maxRange);
    }
}

void dllSetWeather(SDLLWeather* in)
{
    if (!in || !gWeather) return;
    CWeatherStatus status = gWeather->GetWeatherStatus();
    status.visibility = static_cast<float>(in->visibility);
    status.temperature = in->temperature;
    status.dewPoint = in->dewPoint;
    status.altimeter = in->altimeter;
    status.windSpeed = in->windSpeed;
    status.windGust = in->windGust;
    status.windHeading = in->windHeading;
    status.windVariable = in->windHeadingFlag != 0;
    status.SetPrecipitationIntensity(static_cast<uint32_t>(in->precipitationIntensity));
    status.SetPrecipitationType(static_cast<uint32_t>(in->precipitationType));
    int32_t count = 0;
    for (const SDLLVisualRange& flat : in->visualRanges) {
        // Used slots are packed together: with slots 0 and 2 in use, they fill groups 0 and 1 and
        // the count becomes 2.
        if (!flat.inUse || count >= MAX_RUNWAY_VISUAL_RANGE_GROUPS) continue;
        CRunwayVisualRange& range = status.runwayVisualRanges[count++];
        // Resetting the group first keeps values of an earlier report out of fields that are not
        // set below.
        range = CRunwayVisualRange();
        range.minRange = static_cast<float>(flat.minimum);
        range.maxRange = static_cast<float>(flat.maximum);
        char designator[16];
        std::snprintf(designator, sizeof designator, "%d", flat.runway);
        range.runwayDesignator = designator;
    }
    status.runwayVisualRangeCount = count;
    gWeather->SetWeatherStatus(status);
}

} // namespace

void installDLLWeatherServices()
{
    SDLLServices& provided = providedDLLServices();
    provided.dllSetWeatherReport = &dllSetWeatherReport;
    provided.dllGetWeather = &dllGetWeather;
    provided.dllSetWeather = &dllSetWeather;
}

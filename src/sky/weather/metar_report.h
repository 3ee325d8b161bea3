#pragma once
// SMetarReport: one METAR or SPECI report decoded group by group, and the
// decoder that fills it. Numbers a report does not give keep their unset
// sentinels, texts stay empty, so an absent group stays recognisably absent.

#include <cstdint>

#include "sky/weather/weather_status.h"

constexpr int kMaxReportCharacters = 8095;
constexpr int kMaxReportTokens = 499;
constexpr float kUnsetReal = 2147483648.0f;

// Answers of decodeMetar.
constexpr int kMetarDecoded = 0;
constexpr int kMetarNoText = 8;
constexpr int kMetarNoStation = 12;

struct SMetarWind {
    char units[4] = {}; // "KT", "KMH" or "MPS"
    uint8_t variable = 0; // "VRB"
    int32_t direction = kUnsetInteger; // degrees
    int32_t speed = kUnsetInteger;
    int32_t gust = kUnsetInteger;
};

struct SMetarRunwayVisualRange {
    char designator[6] = {};
    bool variable = false;
    bool lessThan = false; // "M"
    bool moreThan = false; // "P"
    int32_t single = kUnsetInteger; // feet
    int32_t upper = kUnsetInteger;
    int32_t lower = kUnsetInteger;
};

// The remarks section after "RMK", as far as it is decoded.
struct SMetarRemarks {
    char automatedType[5] = {}; // AO1, AO2 and their variants
    int32_t peakWindDirection = kUnsetInteger;
    int32_t peakWindSpeed = kUnsetInteger;
    int32_t peakWindHour = kUnsetInteger;
    int32_t peakWindMinute = kUnsetInteger;
    float seaLevelPressure = kUnsetReal; // hectopascals
    bool seaLevelPressureMissing = false; // SLPNO
    float hourlyTemperature = kUnsetReal; // degrees C, tenths kept
    float hourlyDewPoint = kUnsetReal;
    float maximumTemperature6h = kUnsetReal;
    float minimumTemperature6h = kUnsetReal;
    float maximumTemperature24h = kUnsetReal;
    float minimumTemperature24h = kUnsetReal;
    int32_t pressureTendency = kUnsetInteger;
    float pressureChange = kUnsetReal; // hectopascals
    float hourlyPrecipitation = kUnsetReal; // inches
    float precipitation6h = kUnsetReal;
    float precipitation24h = kUnsetReal;
    bool pressureFalling = false; // PRESFR
    bool pressureRising = false;  // PRESRR
    bool virga = false;
    bool maintenance = false; // "$"
    // The sensor-outage and notice indicators.
    bool pwino = false, fzrano = false, tsno = false, rvrno = false, pno = false, visno = false,
         chino = false, cigno = false, nospeci = false, last = false;
    int32_t skipped = 0; // tokens no remark parser took
};

struct SMetarReport {
    char reportType[6] = {};
    char stationId[5] = {};
    bool nil = false;
    bool automatic = false;
    bool corrected = false;
    int32_t day = kUnsetInteger;
    int32_t hour = kUnsetInteger;
    int32_t minute = kUnsetInteger;
    SMetarWind wind;
    int32_t variableFrom = kUnsetInteger;
    int32_t variableTo = kUnsetInteger;
    bool cavok = false;
    float visibilityMiles = kUnsetReal;
    float visibilityMetres = kUnsetReal;
    float visibilityKilometres = kUnsetReal;
    char visibilityDirection[3] = {};
    int32_t runwayVisualRangeCount = 0;
    SMetarRunwayVisualRange runwayVisualRanges[MAX_RUNWAY_VISUAL_RANGE_GROUPS];
    int32_t weatherCount = 0;
    char weather[kMaxWeatherGroups][8] = {};
    int32_t partialObscurationCount = 0;
    char partialObscurations[2][7] = {};
    int32_t skyGroupCount = 0;
    SSkyGroup skyGroups[kMaxSkyGroups];
    int32_t verticalVisibility = kUnsetInteger; // metres
    int32_t temperature = kUnsetInteger; // degrees C
    int32_t dewPoint = kUnsetInteger;    // degrees C
    bool altimeterA = false;
    double altimeterInches = kUnsetAltimeter;
    bool altimeterQ = false;
    int32_t altimeterHectopascals = kUnsetInteger;
    SMetarRemarks remarks;
};

// 0 decoded, 8 no text, 12 station group missing or malformed.
int decodeMetar(const char* text, SMetarReport& report);

// Pattern letters: a alphabetic, c alphanumeric, d digit, g graphic,
// i lower-case, u upper-case, n control, t punctuation, p printable,
// w white space, s one space, m one or more white-space characters, and a
// quoted character that must appear literally ("aa'/'dd").
bool matchPattern(const char* text, const char* pattern);

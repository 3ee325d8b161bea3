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

// A time of day in a remark: hour (unset when only minutes were given) and
// minute.
struct SMetarRemarkTime {
    int32_t hour = kUnsetInteger;
    int32_t minute = kUnsetInteger;
};

// Begin and end of one kind of weather ("RAB07E20").
struct SMetarWeatherTimes {
    char weather[8] = {};
    SMetarRemarkTime begin;
    SMetarRemarkTime end;
};

constexpr int kMaxWeatherTimes = 8;

// The remarks section after "RMK", as far as it is decoded. Directions are
// kept as written (N, NE, ALQDS, N-NE ...), cut to their fields.
struct SMetarRemarks {
    // TORNADO, FUNNEL CLOUD, WATERSPOUT ... with times, distance (statute
    // miles), direction and movement.
    char tornadicType[13] = {};
    SMetarRemarkTime tornadicBegin;
    SMetarRemarkTime tornadicEnd;
    int32_t tornadicDistance = kUnsetInteger;
    char tornadicDirection[8] = {};
    char tornadicMovement[8] = {};
    char automatedType[5] = {}; // AO1, AO2 and their variants
    int32_t peakWindDirection = kUnsetInteger;
    int32_t peakWindSpeed = kUnsetInteger;
    int32_t peakWindHour = kUnsetInteger;
    int32_t peakWindMinute = kUnsetInteger;
    SMetarRemarkTime windShift; // WSHFT
    bool frontalPassage = false; // FROPA
    float towerVisibility = kUnsetReal;   // statute miles
    float surfaceVisibility = kUnsetReal; // statute miles
    float visibilityLowest = kUnsetReal;  // variable visibility, statute miles
    float visibilityHighest = kUnsetReal;
    float secondSiteVisibility = kUnsetReal; // statute miles
    char secondSiteVisibilityLocation[8] = {}; // RY11, RWY28L
    char sectorVisibilityDirection[8] = {};
    float sectorVisibility = kUnsetReal;
    // Lightning: frequency (OCNL, FRQ, CNS), kinds, place and directions.
    char lightningFrequency[5] = {};
    bool lightningCloudGround = false, lightningInCloud = false, lightningCloudCloud = false,
         lightningCloudAir = false;
    char lightningPlace[5] = {}; // DSNT, VC, VCY, OVHD, OHD
    char lightningDirection[8] = {};
    bool thunderstormVicinity = false; // VCTS
    char thunderstormPlace[8] = {};    // TS OHD, TS SE ...
    char thunderstormMovement[8] = {};
    int32_t weatherTimeCount = 0;
    SMetarWeatherTimes weatherTimes[kMaxWeatherTimes];
    int32_t ceilingLowest = kUnsetInteger; // variable ceiling, hundreds of feet
    int32_t ceilingHighest = kUnsetInteger;
    int32_t secondSiteCeiling = kUnsetInteger; // hundreds of feet
    char secondSiteCeilingLocation[8] = {};
    // Partial obscuration: the obscuring weather, its cover and height
    // (hundreds of feet).
    char obscuringWeather[8] = {};
    char obscuringCover[4] = {};
    int32_t obscuringHeight = kUnsetInteger;
    float hailSize = kUnsetReal; // inches
    char virgaDirection[8] = {};
    bool obscurationX = false; // -X
    // Variable sky cover: the lower and upper cover, and the height
    // (hundreds of feet) when given.
    char variableSkyLower[4] = {};
    char variableSkyUpper[4] = {};
    int32_t variableSkyHeight = kUnsetInteger;
    char cloudTypes[4] = {}; // low, middle and high cloud type codes (8/CLCMCH)
    int32_t snowIncrease = kUnsetInteger;      // SNINCR: inches in the last hour
    int32_t snowIncreaseDepth = kUnsetInteger; // and the depth on the ground
    int32_t snowDepth = kUnsetInteger;         // 4/sss, inches
    float snowWaterEquivalent = kUnsetReal;    // 933RRR, inches
    int32_t sunshineMinutes = kUnsetInteger;   // 98mmm
    // Dispatch visual range, feet; lowest and highest when it varies.
    int32_t dispatchVisualRange = kUnsetInteger;
    int32_t dispatchVisualRangeLowest = kUnsetInteger;
    int32_t dispatchVisualRangeHighest = kUnsetInteger;
    bool dispatchLessThan = false; // M
    bool dispatchMoreThan = false; // P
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

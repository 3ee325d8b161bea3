#pragma once
// CWeatherStatus: one complete weather report as the rest of the system sees
// it (a decoded METAR report, an observation, the weather at one object), and
// CRunwayVisualRange, one runway visual range group of it. Fields a report did
// not give hold their "unset" sentinels.

#include <cstdint>

#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

struct SMetarReport;

constexpr int MAX_RUNWAY_VISUAL_RANGE_GROUPS = 12;
constexpr int MAX_CLOUD_LAYERS = 10;
constexpr int kMaxSkyGroups = 6;
constexpr int kMaxWeatherGroups = 10;
constexpr int kMaxPresentWeatherWords = 10;

// Sentinels of fields a report did not give.
constexpr float kUnsetVisibility = 2147483648.0f;
constexpr int32_t kUnsetInteger = 2147483647;
constexpr double kUnsetAltimeter = 2147483647.0;

// Present-weather flag word: intensity, descriptor and phenomenon bits.
enum EPresentWeather : uint32_t {
    kWeatherVicinity = 0x1,
    kWeatherLight = 0x2,
    kWeatherModerate = 0x4,
    kWeatherHeavy = 0x8,
    kWeatherShallow = 0x10,       // MI
    kWeatherPartial = 0x20,       // PR
    kWeatherPatches = 0x40,       // BC
    kWeatherDrifting = 0x80,      // DR
    kWeatherBlowing = 0x100,      // BL
    kWeatherShowers = 0x200,      // SH
    kWeatherThunderstorm = 0x400, // TS
    kWeatherFreezing = 0x800,     // FZ
    kWeatherDrizzle = 0x1000,
    kWeatherRain = 0x2000,
    kWeatherSnow = 0x4000,
    kWeatherSnowGrains = 0x8000,
    kWeatherIceCrystals = 0x10000,
    kWeatherIcePellets = 0x20000,
    kWeatherHail = 0x40000,
    kWeatherSmallHail = 0x80000,
    kWeatherFog = 0x100000,
    kWeatherUnknownPrecipitation = 0x200000,
    kWeatherVolcanicAsh = 0x400000,
    kWeatherSquall = 0x800000,
    kWeatherDust = 0x1000000,
    kWeatherSpray = 0x2000000,
    kWeatherSand = 0x4000000,
    kWeatherDustWhirls = 0x8000000,
    kWeatherFunnelCloud = 0x10000000,
    kWeatherSandstorm = 0x20000000,
    kWeatherDuststorm = 0x40000000,
};
constexpr uint32_t kWeatherIntensityBits = 0xF;
constexpr uint32_t kWeatherFrozenBits = 0xFC000; // SN SG IC PE GR GS

// One sky-condition group as the decoder leaves it.
struct SSkyGroup {
    char type[5] = {};
    char heightText[4] = {};
    char cloudType[4] = {};
    int32_t heightMetres = kUnsetInteger;
};

struct SCloudLayer {
    int32_t coverage = 0; // 0 not given, 1 clear, 2 few, 3 scattered, 4 broken, 5 overcast
    float base = 0.0f;      // feet above ground
    float thickness = 0.0f; // feet
    int32_t reserved = 0;
    uint8_t inUse = 0;
};

class CRunwayVisualRange : public CStreamableObject {
public:
    CRunwayVisualRange() = default;
    CRunwayVisualRange(const CRunwayVisualRange& other) = default;
    CRunwayVisualRange& operator=(const CRunwayVisualRange& other) = default;
    ~CRunwayVisualRange() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t rangeModifier = 3; // 1 more than (P), 2 less than (M), 3 none
    float minRange = 0.0f;     // feet
    float maxRange = 0.0f;     // feet
    VRKStr runwayDesignator;
    int32_t rangeVaries = 0;
};

// The plain fields of a status, from the visibility through the
// present-weather texts: copies move them as one block.
struct SWeatherStatusBlock {
    float visibility = kUnsetVisibility; // statute miles
    int32_t temperature = kUnsetInteger; // whole degrees F
    int32_t dewPoint = kUnsetInteger;    // whole degrees F
    double altimeter = kUnsetAltimeter;  // inches of mercury
    char stationId[5] = {};
    char windUnits[4] = {}; // "KT", "KMH" or "MPS"
    bool windVariable = false;
    int32_t windHeading = kUnsetInteger; // degrees, blowing from
    int32_t windSpeed = kUnsetInteger;   // knots
    int32_t windGust = kUnsetInteger;    // knots
    SSkyGroup skyGroups[kMaxSkyGroups];
    char weatherGroups[kMaxWeatherGroups][8] = {};
};

class CWeatherStatus : public CStreamableObject, public SWeatherStatusBlock {
public:
    CWeatherStatus();
    CWeatherStatus(const CWeatherStatus& other);
    CWeatherStatus& operator=(const CWeatherStatus& other);
    ~CWeatherStatus() override;

    void Clear();
    int GetCloudLayerCount() const { return cloudLayerCount; }
    bool AddCloudLayer(int32_t coverage, float base, float thickness, int32_t reserved);
    bool RemoveCloudLayer(int index);
    bool ParsePresentWeather(int index, uint32_t& word) const;
    bool GetRainGroup(uint32_t& word) const;
    bool GetSnowGroup(uint32_t& word) const;
    int GetPrecipitationIntensity();
    void SetPrecipitationIntensity(uint32_t value);
    int GetPrecipitationType();
    void SetPrecipitationType(uint32_t value);
    void FromDecodedReport(const SMetarReport& report);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t runwayVisualRangeCount = 0;
    CRunwayVisualRange runwayVisualRanges[MAX_RUNWAY_VISUAL_RANGE_GROUPS];
    int32_t cloudLayerCount = 0;
    SCloudLayer cloudLayers[MAX_CLOUD_LAYERS];
    int32_t presentWeatherCount = 0;
    uint32_t presentWeather[kMaxPresentWeatherWords] = {};

private:
    uint32_t& firstWord();
};

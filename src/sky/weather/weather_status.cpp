/*
 * Fills, edits, copies and streams one weather report: a block of plain fields plus three counted
 * arrays for runway visual ranges, cloud layers and present-weather words. Each count says how
 * many leading slots are live; slots past it may hold old data. ReadTag appends to the arrays and
 * WriteTags emits them, so the two must agree on the tags and on the order of values under each.
 * ParsePresentWeather turns report text into a flag word, while the precipitation getters and
 * setters work on the first stored word.
 */
#include "sky/weather/weather_status.h"

#include <cstring>
#include <strings.h>

#include "foundation/streams/tagged_stream.h"

namespace {

constexpr float kNoRunwayVisualRange = 63360.0f; // feet: twelve statute miles
// The 'clod' tag carries no thickness, so a layer read from a stream gets this one, in feet.
constexpr float kReportedLayerThickness = 1500.0f;

// Reads one integer field: the text form holds it as a real, truncated toward
// zero; the binary form holds it as written. A real that names no int (out of
// its range, or not a number) is refused: the field keeps what it held.
void readWholeNumber(CStream& stream, int32_t& value)
{
    // In text, 71.9 gives 71 and -3.7 gives -3; 3e9 fails the range test and leaves value as it
    // was.
    if (stream.IsText()) {
        double real = 0.0;
        stream.ReadDouble(real);
        // Truncation keeps anything above -2^31 - 1 and below 2^31; NaN fails.
        if (real > -2147483649.0 && real < 2147483648.0) value = static_cast<int32_t>(real);
        return;
    }
    stream.ReadLong(value);
}

struct SCodeBit {
    const char* code;
    uint32_t bit;
};

// The parser takes at most one of these, the first that matches. FZ is tried separately, once none
// of these has matched.
constexpr SCodeBit kDescriptors[] = {
    {"MI", kWeatherShallow},  {"PR", kWeatherPartial},     {"BC", kWeatherPatches},
    {"DR", kWeatherDrifting}, {"BL", kWeatherBlowing},     {"SH", kWeatherShowers},
    {"TS", kWeatherThunderstorm},
};

constexpr SCodeBit kPhenomena[] = {
    {"DZ", kWeatherDrizzle},     {"RA", kWeatherRain},       {"SN", kWeatherSnow},
    {"SG", kWeatherSnowGrains},  {"IC", kWeatherIceCrystals}, {"PE", kWeatherIcePellets},
    {"GR", kWeatherHail},        {"GS", kWeatherSmallHail},  {"FG", kWeatherFog},
    {"UP", kWeatherUnknownPrecipitation}, {"VA", kWeatherVolcanicAsh},
    {"SQ", kWeatherSquall},      {"DU", kWeatherDust},       {"PY", kWeatherSpray},
    {"SA", kWeatherSand},        {"PO", kWeatherDustWhirls}, {"FC", kWeatherFunnelCloud},
    {"SS", kWeatherSandstorm},   {"DS", kWeatherDuststorm},
};

bool startsWith(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

// ---- CRunwayVisualRange ----

CRunwayVisualRange::~CRunwayVisualRange() = default;

int CRunwayVisualRange::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'mnrg': stream.ReadFloat(minRange); return kTagHandled;
    case 'mxrg': stream.ReadFloat(maxRange); return kTagHandled;
    case 'rgmd': stream.ReadLong(rangeModifier); return kTagHandled;
    case 'rnid': stream.ReadString(runwayDesignator); return kTagHandled;
    case 'vary': stream.ReadLong(rangeVaries); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CRunwayVisualRange::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('mnrg', "---- minRange ----");
    stream.WriteFloat(minRange);
    stream.WriteTag('mxrg', "---- maxRange ----");
    stream.WriteFloat(maxRange);
    stream.WriteTag('rgmd', "---- rangeModifier ----");
    stream.WriteLong(rangeModifier);
    stream.WriteTag('rnid', "---- runway designator ----");
    stream.WriteString(runwayDesignator);
    stream.WriteTag('vary', "---- range varies ----");
    stream.WriteLong(rangeVaries);
}

// ---- CWeatherStatus ----

CWeatherStatus::CWeatherStatus()
{
    // Replaces the unset sentinels of the member defaults, so a new status reads as 10 miles and
    // 70 degrees rather than as not reported.
    Clear();
}

// Copies the arrays in full, including slots past the counts. Layers and weather words are plain
// data and can go by memcpy; range groups hold strings and must be assigned one by one.
CWeatherStatus::CWeatherStatus(const CWeatherStatus& other)
    : CStreamableObject(other), SWeatherStatusBlock(other)
{
    runwayVisualRangeCount = other.runwayVisualRangeCount;
    for (int i = 0; i < MAX_RUNWAY_VISUAL_RANGE_GROUPS; ++i)
        runwayVisualRanges[i] = other.runwayVisualRanges[i];
    cloudLayerCount = other.cloudLayerCount;
    std::memcpy(cloudLayers, other.cloudLayers, sizeof cloudLayers);
    presentWeatherCount = other.presentWeatherCount;
    std::memcpy(presentWeather, other.presentWeather, sizeof presentWeather);
}

CWeatherStatus& CWeatherStatus::operator=(const CWeatherStatus& other)
{
    // The layer count is zeroed below, so on self-assignment the loop would find no layers to copy
    // and lose them all.
    if (this == &other) return *this;
    static_cast<SWeatherStatusBlock&>(*this) = other;
    runwayVisualRangeCount = other.runwayVisualRangeCount;
    for (int i = 0; i < runwayVisualRangeCount; ++i)
        runwayVisualRanges[i] = other.runwayVisualRanges[i];
    cloudLayerCount = 0;
    for (int i = 0; i < other.cloudLayerCount; ++i) {
        const SCloudLayer& layer = other.cloudLayers[i];
        AddCloudLayer(layer.coverage, layer.base, layer.thickness, layer.reserved);
        // AddCloudLayer marks its layer as in use, so a source layer with the mark off has it
        // cleared again here.
        if (!layer.inUse) cloudLayers[cloudLayerCount - 1].inUse = 0;
    }
    presentWeatherCount = other.presentWeatherCount;
    for (int i = 0; i < presentWeatherCount; ++i) presentWeather[i] = other.presentWeather[i];
    return *this;
}

CWeatherStatus::~CWeatherStatus() = default;

void CWeatherStatus::Clear()
{
    visibility = 10.0f;
    temperature = 70;
    dewPoint = 50;
    altimeter = 29.92;
    std::memset(stationId, 0, sizeof stationId);
    windVariable = false;
    windHeading = 90;
    windSpeed = 0;
    windGust = kUnsetInteger;
    runwayVisualRangeCount = 0;
    // All twelve slots are reset, live or not. A later 'rvrn' group is read straight into its
    // slot, so one without range tags shows 63360 feet for both limits.
    for (CRunwayVisualRange& range : runwayVisualRanges) {
        range.rangeModifier = 3;
        range.minRange = kNoRunwayVisualRange;
        range.maxRange = kNoRunwayVisualRange;
    }
    cloudLayerCount = 0;
    presentWeatherCount = 0;
}

bool CWeatherStatus::AddCloudLayer(int32_t coverage, float base, float thickness, int32_t reserved)
{
    if (cloudLayerCount >= MAX_CLOUD_LAYERS) return false;
    SCloudLayer& layer = cloudLayers[cloudLayerCount++];
    layer.coverage = coverage;
    layer.base = base;
    layer.thickness = thickness;
    layer.reserved = reserved;
    layer.inUse = 1;
    return true;
}

bool CWeatherStatus::RemoveCloudLayer(int index)
{
    if (index < 0 || index >= cloudLayerCount) return false;
    // Moves later layers down to keep their order. With four layers and index 1, layers 2 and 3
    // move to slots 1 and 2 and the count becomes 3; slot 3 keeps its old copy.
    for (int i = index; i + 1 < cloudLayerCount; ++i) cloudLayers[i] = cloudLayers[i + 1];
    --cloudLayerCount;
    return true;
}

// Decodes one group in the order intensity, descriptor, phenomenon, moving p past the first two
// when found. "+TSRA" gives 0x8, 0x400 and 0x2000, so 0x2408; "VCSH" gives 0x1 and 0x200, so
// 0x201. When it returns false, the output word is untouched.
bool CWeatherStatus::ParsePresentWeather(int index, uint32_t& out) const
{
    if (index < 0 || index >= kMaxWeatherGroups) return false;
    // The list ends at its first empty text, so a group beyond a gap counts as absent.
    for (int i = 0; i <= index; ++i)
        if (weatherGroups[i][0] == '\0') return false;
    // The texts are at most seven characters; a full field has no NUL.
    char text[9] = {};
    std::memcpy(text, weatherGroups[index], 8);
    const char* p = text;
    uint32_t word = 0;
    if (startsWith(p, "VC")) {
        word |= kWeatherVicinity;
        p += 2;
    } else if (*p == '-') {
        word |= kWeatherLight;
        ++p;
    } else if (*p == '+') {
        word |= kWeatherHeavy;
        ++p;
    } else {
        word |= kWeatherModerate;
    }
    bool described = false;
    for (const SCodeBit& descriptor : kDescriptors) {
        if (!startsWith(p, descriptor.code)) continue;
        word |= descriptor.bit;
        p += 2;
        described = true;
        break;
    }
    if (!described && startsWith(p, "FZ")) {
        word |= kWeatherFreezing;
        p += 2;
    }
    // When more than two characters are left, only the last two are looked up: "-SHRASN" leaves
    // "RASN" after SH, which becomes "SN", and the word is 0x4202. The test also keeps the
    // unsigned subtraction from wrapping.
    const size_t rest = std::strlen(p);
    if (rest > 2) p += rest - 2;
    for (const SCodeBit& phenomenon : kPhenomena) {
        if (!startsWith(p, phenomenon.code)) continue;
        word |= phenomenon.bit;
        break;
    }
    out = word;
    return true;
}

bool CWeatherStatus::GetRainGroup(uint32_t& word) const
{
    for (int i = 0; i < presentWeatherCount; ++i) {
        if (presentWeather[i] & (kWeatherDrizzle | kWeatherRain)) {
            word = presentWeather[i];
            return true;
        }
    }
    return false;
}

// Finds the first word with any of the six frozen kinds. A word with rain and frozen bits can be
// returned by both searches.
bool CWeatherStatus::GetSnowGroup(uint32_t& word) const
{
    for (int i = 0; i < presentWeatherCount; ++i) {
        if (presentWeather[i] & kWeatherFrozenBits) {
            word = presentWeather[i];
            return true;
        }
    }
    return false;
}

// The four precipitation accessors go through here, so even a getter leaves at least one word
// behind, which WriteTags then writes as an 'obst'. The slot is zeroed because Clear resets only
// the count.
uint32_t& CWeatherStatus::firstWord()
{
    if (presentWeatherCount == 0) {
        presentWeather[0] = 0;
        presentWeatherCount = 1;
    }
    return presentWeather[0];
}

int CWeatherStatus::GetPrecipitationIntensity()
{
    const uint32_t word = firstWord();
    if (word & kWeatherVicinity) return kWeatherVicinity;
    if (word & kWeatherLight) return kWeatherLight;
    if (word & kWeatherModerate) return kWeatherModerate;
    return static_cast<int>(word & kWeatherHeavy);
}

// Leaves at most one intensity bit, the lowest one in value. With word 0x2002 and value 0xC, the
// word is cleared to 0x2000 and then becomes 0x2004. A value with none of the four just clears the
// intensity.
void CWeatherStatus::SetPrecipitationIntensity(uint32_t value)
{
    uint32_t& word = firstWord();
    word &= ~kWeatherIntensityBits;
    for (uint32_t bit : {kWeatherVicinity, kWeatherLight, kWeatherModerate, kWeatherHeavy}) {
        if (value & bit) {
            word |= bit;
            return;
        }
    }
}

int CWeatherStatus::GetPrecipitationType()
{
    const uint32_t word = firstWord();
    if (word & kWeatherRain) return kWeatherRain;
    return static_cast<int>(word & kWeatherSnow);
}

// Changes only the rain and snow bits: 0x4004 set to rain becomes 0x2004. Rain wins over snow, and
// a value with neither removes both.
void CWeatherStatus::SetPrecipitationType(uint32_t value)
{
    uint32_t& word = firstWord();
    word &= ~static_cast<uint32_t>(kWeatherRain | kWeatherSnow);
    if (value & kWeatherRain)
        word |= kWeatherRain;
    else if (value & kWeatherSnow)
        word |= kWeatherSnow;
}

// Single fields overwrite; 'obst', 'clod' and 'rvrn' append one entry per tag to what the status
// already holds. Each case must take all the values under its tag, kept or not, or the next read
// would start among them.
int CWeatherStatus::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'vssm': stream.ReadFloat(visibility); return kTagHandled;
    case 'stpf': readWholeNumber(stream, temperature); return kTagHandled;
    case 'dwpf': readWholeNumber(stream, dewPoint); return kTagHandled;
    case 'alin': stream.ReadDouble(altimeter); return kTagHandled;
    case 'wdsk': readWholeNumber(stream, windSpeed); return kTagHandled;
    case 'wgsk': readWholeNumber(stream, windGust); return kTagHandled;
    case 'wdhd': readWholeNumber(stream, windHeading); return kTagHandled;
    case 'wdhf': {
        int32_t flag = 0;
        stream.ReadLong(flag);
        windVariable = flag != 0;
        return kTagHandled;
    }
    case 'icao': {
        VRKStr text;
        stream.ReadString(text);
        std::memset(stationId, 0, sizeof stationId);
        std::memcpy(stationId, text.getText(), strnlen(text.getText(), 4));
        return kTagHandled;
    }
    case 'obst': {
        int32_t word = 0;
        stream.ReadLong(word);
        // Words past the tenth are read and dropped.
        if (presentWeatherCount < kMaxPresentWeatherWords)
            presentWeather[presentWeatherCount++] = static_cast<uint32_t>(word);
        return kTagHandled;
    }
    case 'clod': {
        int32_t coverage = 0, reserved = 0, inUse = 0;
        float base = 0.0f;
        stream.ReadLong(coverage);
        if (stream.IsText()) {
            // The text form keeps whole feet of the base.
            int32_t wholeFeet = 0;
            stream.ReadLong(wholeFeet);
            base = static_cast<float>(wholeFeet);
        } else {
            stream.ReadFloat(base);
        }
        stream.ReadLong(reserved);
        stream.ReadLong(inUse);
        // The result is tested first: when the layer was refused, clearing the mark would hit the
        // tenth layer instead.
        if (AddCloudLayer(coverage, base, kReportedLayerThickness, reserved) && inUse == 0)
            cloudLayers[cloudLayerCount - 1].inUse = 0;
        return kTagHandled;
    }
    case 'rvrn': {
        // A group past the twelfth is read like the others and dropped.
        if (runwayVisualRangeCount < MAX_RUNWAY_VISUAL_RANGE_GROUPS) {
            runwayVisualRanges[runwayVisualRangeCount].ReadObject(stream, true);
            ++runwayVisualRangeCount;
        } else {
            CRunwayVisualRange dropped;
            dropped.ReadObject(stream, true);
        }
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CWeatherStatus::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const STag kind = stream.GetStreamTag();
    if (kind != 'levl' && kind != 'wthr') return;
    // The sentinel is 2^31, which a float holds exactly, so a plain comparison works.
    if (visibility != kUnsetVisibility) {
        stream.WriteTag('vssm', " --- visibility   ");
        stream.WriteFloat(visibility);
    }
    const struct {
        STag tag;
        const char* comment;
        int32_t value;
    } wholeNumbers[] = {
        {'stpf', " --- surface temp in F  ", temperature},
        {'dwpf', " --- dewpoint in F", dewPoint},
    };
    for (const auto& item : wholeNumbers) {
        // An unset value is expressed by leaving its tag out; the reader's field then keeps what
        // it had.
        if (item.value == kUnsetInteger) continue;
        stream.WriteTag(item.tag, item.comment);
        stream.WriteLong(item.value);
    }
    if (altimeter != kUnsetAltimeter) {
        stream.WriteTag('alin', " --- altimeter in inches of mercury  ");
        stream.WriteDouble(altimeter);
    }
    const struct {
        STag tag;
        const char* comment;
        int32_t value;
    } winds[] = {
        {'wdsk', " --- wind speed (knots)", windSpeed},
        {'wgsk', " --- wind gust speed (knots)", windGust},
        {'wdhd', " --- wind heading (deg)", windHeading},
    };
    for (const auto& item : winds) {
        if (item.value == kUnsetInteger) continue;
        stream.WriteTag(item.tag, item.comment);
        stream.WriteLong(item.value);
    }
    // Written in every case, since a bool has no sentinel for not reported.
    stream.WriteTag('wdhf', " --- wind heading (deg)");
    stream.WriteLong(windVariable ? 1 : 0);
    stream.WriteTag('icao', " --- station ID");
    char identifier[5] = {};
    std::memcpy(identifier, stationId, 4);
    stream.WriteString(VRKStr(identifier));
    for (int i = 0; i < presentWeatherCount; ++i) {
        stream.WriteTag('obst', " --- obstructions");
        stream.WriteLong(static_cast<int32_t>(presentWeather[i]));
    }
    // Values go out in the order in which ReadTag takes them. The thickness is not written, so a
    // layer comes back with 1500 feet.
    for (int i = 0; i < cloudLayerCount; ++i) {
        const SCloudLayer& layer = cloudLayers[i];
        stream.WriteTag('clod', " --- cloud layer (token, feet AGL, reserved)");
        stream.WriteLong(layer.coverage);
        stream.WriteFloat(layer.base);
        stream.WriteLong(layer.reserved);
        stream.WriteLong(layer.inUse);
    }
    for (int i = 0; i < runwayVisualRangeCount; ++i) {
        stream.WriteTag('rvrn', " --- runway visual range (ft)");
        runwayVisualRanges[i].WriteObject(stream);
    }
}

// Runway fields from the texts of the survey data: codes for surfaces,
// markings and visual range equipment, degrees-minutes-seconds positions.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/math/math_util.h"
#include "scenery/airports/runway.h"

namespace {

struct SSurfaceCode {
    const char* code;
    int32_t bits;
};

constexpr SSurfaceCode kSurfaceCodes[] = {
    {"CONC", kSurfaceConcrete},  {"ASPH", kSurfaceAsphalt},   {"ASHP", kSurfaceAsphalt}, {"BRICK", kSurfaceAsphalt},
    {"GRASS", kSurfaceTurf},     {"TURF", kSurfaceTurf},      {"SOD", kSurfaceTurf},     {"DIRT", kSurfaceDirt},
    {"GRVL", kSurfaceGravel},    {"GRAVEL", kSurfaceGravel},  {"ALUM", kSurfaceMetal},   {"ALUMN", kSurfaceMetal},
    {"METAL", kSurfaceMetal},    {"STEEL", kSurfaceMetal},    {"SAND", kSurfaceSand},    {"DECK", kSurfaceMats},
    {"MAT", kSurfaceMats},       {"MATS", kSurfaceMats},      {"WOOD", kSurfaceMats},    {"WATER", kSurfaceWater},
    {"GRVD", kSurfaceGrooved},   {"TRTD", kSurfaceTreated},   {"TREATED", kSurfaceTreated},
};

struct STextCode {
    const char* text;
    int32_t value;
};

constexpr STextCode kMarkingCodes[] = {
    {"NONE", kMarkingsNone},         {"BSC", kMarkingsBasic},        {"BUOY", kMarkingsBuoy},
    {"NPI", kMarkingsNonPrecision},  {"NRS", kMarkingsNumbersOnly},  {"NSTD", kMarkingsNonStandard},
    {"PIR", kMarkingsPrecision},     {"STOL", kMarkingsSTOL},
};

// The values are bit sums: T is 1, M is 2 and R is 4, so TR gives 1 + 4 = 5 and TMR gives 7. A
// spelling must be listed to count, since lookup compares whole texts.
constexpr STextCode kRVRCodes[] = {
    {"T", 1}, {"M", 2}, {"R", 4}, {"TM", 3}, {"TR", 5}, {"TMR", 7}, {"N", 0},
};

// The table's size is deduced from the array, so a new row needs no change here. A text without a
// row gives 0, the same result as N in kRVRCodes.
template <size_t N>
int32_t lookup(const STextCode (&table)[N], const std::string& text)
{
    for (const STextCode& c : table)
        if (text == c.text) return c.value;
    return 0;
}

int32_t conditionOf(const std::string& letter)
{
    if (letter == "G") return 3;
    if (letter == "F") return 2;
    if (letter == "P") return 1;
    return 0;
}

double parseDecimal(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Survey integers; a number beyond the 32 bits takes the nearest end.
int32_t parseInteger(const std::string& text)
{
    errno = 0;
    // strtoll stops at its own ends on overflow, so even a longer number lands in the right branch
    // below. It also stops at the first non-digit, which lets 50/R/B/W/T read as 50.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// "40-38-23.1N": degrees, minutes and seconds (the rest without its last
// character, the hemisphere), in arc-seconds. Missing parts count 0.
double parseDMS(const std::string& text)
{
    const size_t first = text.find('-');
    const std::string degrees = text.substr(0, first);
    // For 40-38-23.1N the sum is 40 * 3600 + 38 * 60 + 23.1 = 146303.1. Without any dash the whole
    // text is taken as degrees.
    double value = parseDecimal(degrees) * 3600.0;
    if (first == std::string::npos) return value;
    const size_t second = text.find('-', first + 1);
    value += parseDecimal(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1)) * 60.0;
    if (second == std::string::npos) return value;
    std::string seconds = text.substr(second + 1);
    // The last character goes whatever it is, so the seconds must end in the hemisphere letter.
    if (!seconds.empty()) seconds.pop_back();
    return value + parseDecimal(seconds);
}

// Latitude or longitude text: negative unless its last letter is `positive`.
double parseHemisphereAngle(const std::string& text, char positive)
{
    // The magnitude comes first and the letter only sets the sign: 73-46-43.3W with E as the
    // positive letter gives -265603.3.
    const double value = parseDMS(text);
    return !text.empty() && text.back() == positive ? value : -value;
}

}  // namespace

int32_t runwaySurfaceCode(const char* code)
{
    // Exact, case-sensitive match. The 0 for an unknown word lets SetTextField OR results together
    // without disturbing bits already found.
    for (const SSurfaceCode& c : kSurfaceCodes)
        if (std::strcmp(code, c.code) == 0) return c.bits;
    return 0;  // also "CORAL", "NEOPRENE", "PFC", "PSP"
}

// The whole value is compared, not its single bits, and a value without a case takes the default
// look. Colours pack as 0xRRGGBB, so the turf green (0, 104, 0) becomes 0x006800.
void runwaySurfaceLook(int32_t surfaceType, const char*& texture, int32_t& color)
{
    auto rgb = [](int r, int g, int b) { return (r << 16) | (g << 8) | b; };
    switch (surfaceType) {
    case kSurfaceAsphalt: texture = "runasph.raw"; color = rgb(128, 128, 128); return;
    case kSurfaceTurf: texture = "runturf.raw"; color = rgb(0, 104, 0); return;
    case kSurfaceDirt:
    case kSurfaceGravel: texture = "rundirt.raw"; color = rgb(88, 80, 24); return;
    case kSurfaceSand: texture = "runsand.raw"; color = rgb(255, 247, 167); return;
    default: texture = "runcmnt.raw"; color = rgb(128, 128, 128); return;
    }
}

// False means a null text, an unknown tag, or an end's latitude or longitude that came out as 0;
// other known tags return true even when the text held nothing usable.
bool CRunway::SetTextField(STag tag, const char* text)
{
    if (!text) return false;
    const std::string t = text;
    CRunwayEndData& b = mBaseEnd;
    CRunwayEndData& r = mReciprocalEnd;
    const uint32_t code = tag.getCode();
    // The tag's first letter sits in the top byte, so blat goes to the base end and rlat to the
    // reciprocal. Runway-wide tags such as rpcn also pass here but do not use the result.
    CRunwayEndData& end = (code >> 24) == 'b' ? b : r;

    switch (code) {
    case 'leng': length = static_cast<float>(parseDecimal(t)); return true;
    case 'widt': width = static_cast<float>(parseDecimal(t)); return true;
    case 'sftc': {
        // The slash is tried before the space and the dash, so ASPH/CONC-G splits into ASPH and
        // CONC-G, while ASPH-G, with only a dash, splits there.
        size_t split = t.find('/');
        if (split == std::string::npos) split = t.find(' ');
        if (split == std::string::npos) split = t.find('-');
        if (split == std::string::npos) {
            surfaceType = runwaySurfaceCode(t.c_str());
            surfaceCondition = 0;
            return true;
        }
        surfaceType = runwaySurfaceCode(t.substr(0, split).c_str());
        surfaceCondition = 0;
        const std::string rest = t.substr(split + 1);
        const size_t dash = rest.find('-');
        // A dash in the rest parts a second surface from the condition: CONC-G adds the concrete
        // bits and condition 3. Without one, a single letter is a condition, as in ASPH-G, and
        // longer text is another surface, as in ASPH-GRVD.
        if (dash != std::string::npos) {
            surfaceType |= runwaySurfaceCode(rest.substr(0, dash).c_str());
            surfaceCondition = conditionOf(rest.substr(dash + 1));
        } else if (rest.size() == 1) {
            surfaceCondition = conditionOf(rest);
        } else {
            surfaceType |= runwaySurfaceCode(rest.c_str());
        }
        return true;
    }
    case 'rpcn': {
        // "50/R/B/W/T": the number, then letters 1, 3 and 5 places after the '/'.
        pcn = parseInteger(t);
        // Cleared first so that a text without a slash leaves no letters from an earlier call.
        pavementType = subgradeStrength = tirePressure = 0;
        const size_t slash = t.find('/');
        if (slash != std::string::npos) {
            // Places past the end read as a zero character, so a short text stays within the
            // string.
            auto letter = [&](size_t place) { return slash + place < t.size() ? t[slash + place] : '\0'; };
            pavementType = letter(1);
            subgradeStrength = letter(3);
            tirePressure = letter(5);
        }
        return true;
    }
    case 'beid': case 'reid': end.identifier = text; return true;
    case 'bemh': case 'remh': end.magneticHeading = parseDecimal(t); return true;
    case 'berm': case 'rerm': end.markings = lookup(kMarkingCodes, t); return true;
    case 'blat': case 'rlat': {
        const double value = parseHemisphereAngle(t, 'N');
        end.position.latitude = value;
        // The end's own latitude stands in for the touchdown point until a survey value is there;
        // a nonzero one already read is kept, whichever tag came first.
        if (end.touchdownPosition.latitude == 0.0) end.touchdownPosition.latitude = value;
        return value != 0.0;
    }
    case 'blon': case 'rlon': {
        const double value = parseHemisphereAngle(t, 'E');
        end.position.longitude = value;
        if (end.touchdownPosition.longitude.value() == 0.0) end.touchdownPosition.longitude = value;
        return value != 0.0;
    }
    case 'belv': case 'relv': {
        const double value = parseDecimal(t);
        end.position.altitude = value;
        if (!end.touchdownPosition.IsSet()) end.touchdownPosition.altitude = value;
        return true;
    }
    case 'btlt': case 'rtlt': {
        const double value = parseHemisphereAngle(t, 'N');
        if (value != 0.0) end.touchdownPosition.latitude = value;
        return true;
    }
    case 'btln': case 'rtln': end.touchdownPosition.longitude = parseHemisphereAngle(t, 'E'); return true;
    case 'btel': case 'rtel':
        if (end.touchdownPosition.IsSet()) end.touchdownPosition.altitude = parseDecimal(t);
        return true;
    case 'bgpa': case 'rgpa': end.glidePathAngle = static_cast<float>(parseDecimal(t)); return true;
    case 'btch': case 'rtch': end.thresholdCrossingHeight = parseInteger(t); return true;
    case 'bedt': case 'redt': end.displacedThreshold = parseInteger(t); return true;
    case 'brvr': case 'rrvr': end.rvr = lookup(kRVRCodes, t); return true;
    case 'brvv': case 'rrvv': end.rvv = t == "Y" ? 1 : 0; return true;
    default: return false;
    }
}

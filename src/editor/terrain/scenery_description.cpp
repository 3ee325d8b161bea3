#include "editor/terrain/scenery_description.h"

#include "editor/app/edit_app.h"
#include "tools/tool_names.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kArcSecondsPerDegree = 3600.0;
constexpr double kFullCircle = 1296000.0;
constexpr double kHalfCircle = 648000.0;
constexpr double kSceneryDescriptionMetresToFeet = 3.2808333;

// One line without its line end; false at the end of the file. A longer line
// is cut at the limit and the rest of it skipped, so that it still counts as
// one line.
bool readLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
        if (line.size() < kSceneryLineLimit) line += static_cast<char>(c);
    // Files written on another system end their lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The value without its last character (the hemisphere letter).
double degreesOf(const char* line)
{
    std::string number(line);
    if (!number.empty()) number.pop_back();
    return std::atof(number.c_str());
}

// Truncation toward zero that never converts a value an int cannot hold.
int truncated(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 1073741824.0;
    if (value > kLimit) return static_cast<int>(kLimit);
    if (value < -kLimit) return -static_cast<int>(kLimit);
    return static_cast<int>(value);
}

// "%d,%d": each count read as far as it goes; one that fails leaves its
// field, and values past an int are held at its ends.
void readCounts(const char* line, int32_t& columns, int32_t& rows)
{
    auto number = [](const char*& p, int32_t& out) {
        char* end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (end == p) return false;
        out = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        p = end;
        return true;
    };
    const char* p = line;
    if (!number(p, columns) || *p != ',') return;
    ++p;
    number(p, rows);
}

bool hasArea(const SPosition& southWest, const SPosition& northEast)
{
    return northEast.latitude != southWest.latitude &&
           longitudeDifference(northEast.longitude.value() - southWest.longitude.value()) != 0.0;
}

}  // namespace

std::string sceneryDescriptionFileName(const std::string& typed) { return tools::replaceExtension(typed, ".TXT"); }

double readLatitudeLine(const char* line) { return degreesOf(line) * kArcSecondsPerDegree; }

double readLongitudeLine(const char* line)
{
    double degrees = degreesOf(line);
    if (std::strchr(line, 'W')) degrees = (180.0 - degrees) + 180.0;
    return SLongitude(degrees * kArcSecondsPerDegree).value();
}

double longitudeDifference(double d)
{
    if (!std::isfinite(d)) return d;
    // Far values in one step: a circle at a time would take forever.
    if (std::fabs(d) > 4 * kFullCircle) d = std::fmod(d, kFullCircle);
    while (d > kHalfCircle) d -= kFullCircle;
    while (d < -kHalfCircle) d += kFullCircle;
    return d;
}

int readSceneryDescription(const std::string& hostPath, SSceneryDescription& out)
{
    std::FILE* file = std::fopen(hostPath.c_str(), "r");
    if (!file) return 0;
    std::string line;
    out.lines = 0;
    for (int number = 1; number <= kSceneryDescriptionLines && readLine(file, line); ++number) {
        out.lines = number;
        switch (number) {
        case 2: out.imagePath = line; break;
        case 4: out.imageSouthWest.latitude = readLatitudeLine(line.c_str()); break;
        case 5: out.imageSouthWest.longitude = readLongitudeLine(line.c_str()); break;
        case 7: out.imageNorthEast.latitude = readLatitudeLine(line.c_str()); break;
        case 8: out.imageNorthEast.longitude = readLongitudeLine(line.c_str()); break;
        case 10: out.demPath = line; break;
        case 12: readCounts(line.c_str(), out.columns, out.rows); break;
        case 14: out.demSouthWest.latitude = readLatitudeLine(line.c_str()); break;
        case 15: out.demSouthWest.longitude = readLongitudeLine(line.c_str()); break;
        case 17: out.demNorthEast.latitude = readLatitudeLine(line.c_str()); break;
        case 18: out.demNorthEast.longitude = readLongitudeLine(line.c_str()); break;
        default: break;  // titles and labels
        }
    }
    std::fclose(file);
    return 1;
}

std::string sceneryDescriptionFault(const SSceneryDescription& description, const std::string& fileName,
                                    bool elevations)
{
    const std::string file = "Scenery info file " + fileName;
    if (description.lines < kSceneryDescriptionLines)
        return file + " has " + std::to_string(description.lines) + " of its " +
               std::to_string(kSceneryDescriptionLines) + " lines.";
    if (description.columns <= 0 || description.rows <= 0)
        return file + " gives " + std::to_string(description.columns) + " columns and " +
               std::to_string(description.rows) + " rows for its elevation grid.";
    if (!hasArea(description.imageSouthWest, description.imageNorthEast))
        return file + " gives the source image a rectangle without width or height.";
    if (elevations && !hasArea(description.demSouthWest, description.demNorthEast))
        return file + " gives the elevation grid a rectangle without width or height.";
    return {};
}

void positionToImagePixel(const SPosition& p, const SPosition& c1, const SPosition& c2, int width, int height,
                          int& x, int& y)
{
    const double d = longitudeDifference(p.longitude.value() - c1.longitude.value());
    const double s = longitudeDifference(c2.longitude.value() - c1.longitude.value());
    // Signed: a position beyond the west or south edge maps beyond it too,
    // never mirrored back into the image.
    x = truncated(d / s * width);
    y = truncated(height - (p.latitude - c1.latitude) / (c2.latitude - c1.latitude) * height - 1);
}

float demHeightToFeet(uint16_t word)
{
    // The file is big-endian: the word's low byte is the high byte of the height.
    const auto metres = static_cast<int16_t>(static_cast<uint16_t>((word << 8) | (word >> 8)));
    const int feet = static_cast<int>(static_cast<float>(metres * kSceneryDescriptionMetresToFeet));
    return static_cast<float>(feet / 4 * 4);
}

int checkSliceElevation(double feet, double limit)
{
    if (feet >= -limit && feet <= limit) return 1;
    char text[128];
    std::snprintf(text, sizeof text, "Invalid elevation (%f feet) during slicing.", feet);
    showErrorBox(text);
    return 0;
}

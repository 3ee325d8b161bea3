/*
 * Draws a small chart from nothing but its four edges and writes it as a text description, four
 * raw tiles and a palette. The edges are worked out once and handed to both the text and the
 * tiles, so the lines drawn agree with the coordinates stated. Tiles hold palette indices rather
 * than colours, so the index constants tie them to the palette.
 */
#include "sim/sample_chart.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sim/sample_world.h"

namespace {

constexpr int kChartSize = 256;
constexpr int kTileSize = 128;
// The chart's edges, degrees (west negative), to the hundredth its texts
// give.
struct SChartArea {
    double north, south, west, east;
};
// Palette entries of the tiles.
constexpr char kLand = 1, kLine = 2;

void write(const std::string& name, const std::string& bytes)
{
    if (!writeSampleFile(name.c_str(), bytes)) VRK_RAISE("Cannot write the sample chart", gMsgFileWriteError);
}

// The chart's texts: decimal degrees with the hemisphere.
std::string latitudeText(double degrees)
{
    char text[16];
    // The letter carries the sign, so the number is printed without it: -12.5 gives 12.50'S, and
    // zero counts as north.
    std::snprintf(text, sizeof text, "%.2f'%c", degrees < 0 ? -degrees : degrees, degrees < 0 ? 'S' : 'N');
    return text;
}

std::string longitudeText(double degrees)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f'%c", degrees < 0 ? -degrees : degrees, degrees < 0 ? 'W' : 'E');
    return text;
}

// Ties one geographic point to a chart pixel; y grows southwards, so the north edge is y = 0.
std::string gridPoint(double latitude, double longitude, int x, int y)
{
    return "<bgno>\n<mpll>\n" + latitudeText(latitude) + "\n" + longitudeText(longitude) + "\n<mpxy>\n" +
        std::to_string(x) + "\n" + std::to_string(y) + "\n<endo>\n";
}

std::string chartText(const SChartArea& a)
{
    const double kNorth = a.north, kSouth = a.south, kWest = a.west, kEast = a.east;
    // The prefix smp is also the stem of the tile and palette file names in writeSampleChart;
    // change them together.
    return "<bgno>\n<name>\nSample chart\n<prfx>\nsmp\n<type>\n1\n<tile>\n" + std::to_string(kTileSize) + "\n<size>\n" +
        std::to_string(kChartSize) + "\n" + std::to_string(kChartSize) + "\n<area>\n" + latitudeText(kNorth) + "\n" +
        longitudeText(kWest) + "\n" + latitudeText(kSouth) + "\n" + longitudeText(kEast) + "\n<grid>\n2\n2\n" +
        gridPoint(kNorth, kWest, 0, 0) + gridPoint(kNorth, kEast, kChartSize, 0) +
        gridPoint(kSouth, kWest, 0, kChartSize) + gridPoint(kSouth, kEast, kChartSize, kChartSize) + "<endo>\n";
}

// Tile n (1 to 4, row by row): land, and a line wherever a tenth of a
// degree falls in a pixel.
std::string tile(const SChartArea& a, int n)
{
    const double kNorth = a.north, kSouth = a.south, kWest = a.west, kEast = a.east;
    std::string pixels(static_cast<size_t>(kTileSize) * kTileSize, kLand);
    // Tile 3, for example, starts at left 0 and top 128.
    const int left = (n - 1) % 2 * kTileSize, top = (n - 1) / 2 * kTileSize;
    const auto onTenth = [](double degrees, double pixelDegrees) {
        const double tenths = degrees * 10.0;
        // The distance to the nearest tenth, back in degrees, has to be under half a pixel, which
        // keeps lines one pixel wide. At 0.4 / 256 degrees a pixel, a latitude 0.0005 off is drawn
        // and one 0.001 off is not.
        return std::abs(tenths - std::round(tenths)) * 0.1 < pixelDegrees / 2.0;
    };
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            // The added half samples the middle of the pixel rather than its edge.
            const double latitude = kNorth - (top + y + 0.5) * (kNorth - kSouth) / kChartSize;
            const double longitude = kWest + (left + x + 0.5) * (kEast - kWest) / kChartSize;
            if (onTenth(latitude, (kNorth - kSouth) / kChartSize) || onTenth(longitude, (kEast - kWest) / kChartSize))
                pixels[static_cast<size_t>(y) * kTileSize + x] = kLine;
        }
    return pixels;
}

std::string palette()
{
    // 256 entries of three bytes; those not set below stay black. Land, entry 1, takes bytes 3 to
    // 5.
    std::string colours(768, '\0');
    const unsigned char land[3] = {200, 216, 160}, line[3] = {90, 110, 160};
    for (int i = 0; i < 3; ++i) {
        colours[static_cast<size_t>(kLand) * 3 + i] = static_cast<char>(land[i]);
        colours[static_cast<size_t>(kLine) * 3 + i] = static_cast<char>(line[i]);
    }
    return colours;
}

// The area around the sample point.
SChartArea sampleArea()
{
    const SPosition centre = sampleWorldPoint();
    const double latitude = centre.latitude / 3600.0;
    double longitude = centre.longitude.value() / 3600.0;
    if (longitude > 180.0) longitude -= 360.0;
    // Rounding here, not just in the texts, keeps the tiles on the edges the texts can express:
    // latitude 47.123 gives 47.32 and 46.92.
    const auto hundredth = [](double degrees) { return std::round(degrees * 100.0) / 100.0; };
    return {hundredth(latitude + 0.2), hundredth(latitude - 0.2), hundredth(longitude - 0.25), hundredth(longitude + 0.25)};
}

} // namespace

void writeSampleChart()
{
    const SChartArea area = sampleArea();
    write("maps\\sample.map", chartText(area));
    for (int n = 1; n <= 4; ++n) write("maps\\smp" + std::to_string(n) + ".raw", tile(area, n));
    write("maps\\smp.act", palette());
}

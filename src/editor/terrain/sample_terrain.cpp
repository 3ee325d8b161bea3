/*
 * Generates a small set of terrain source files around the sample world's point: a picture, a RAS
 * grid, a description naming both, and a USGS DEM. Both elevation files take their heights from
 * the same hill function, so they describe one landscape at different spacings. All corners derive
 * from one rectangle in arc-seconds, and the files are written by relative path from inside the
 * data folder.
 */
#include "editor/terrain/sample_terrain.h"

#include "editor/terrain/tile_texture.h"
#include "sim/sample_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The DEM is built from blocks of this many bytes: one for the header, then whole blocks for each
// profile.
constexpr size_t kBlock = 1024;
// Half the side of the sample rectangle, in degrees: a few ground tiles each way.
constexpr double kHalfSide = 0.1;
constexpr int kImageSide = 256;
// The rectangle is 720 arc-seconds across, so 41 samples lie 18 apart and the DEM's 61 lie 12
// apart.
constexpr int kGridSide = 41;
constexpr int kDemSide = 61;

// Right-aligns the text in its field and cuts it to the field's width, so the record keeps its
// length and later offsets stay true. "1" in a width of 6 becomes five spaces and the digit.
void putField(std::string& record, size_t offset, size_t width, const std::string& text)
{
    record.replace(offset, width, std::string(width - std::min(width, text.size()), ' ') + text.substr(0, width));
}

// The A record's reals: "D" exponents, as the survey's files write them.
std::string demReal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%24.15E", value);
    std::string field = text;
    std::replace(field.begin(), field.end(), 'E', 'D');
    return field;
}

std::string latitudeLine(double arcSeconds)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6f%c", arcSeconds / 3600.0, arcSeconds < 0 ? 'S' : 'N');
    return text;
}

// Longitudes above half a turn are west ones.
std::string longitudeLine(double arcSeconds)
{
    char text[40];
    // 648,000 arc-seconds are 180 degrees and 1,296,000 a full turn, so 1,260,000 is written as
    // 10.000000W.
    if (arcSeconds > 648000.0)
        std::snprintf(text, sizeof text, "%.6fW", (1296000.0 - arcSeconds) / 3600.0);
    else
        std::snprintf(text, sizeof text, "%.6fE", arcSeconds / 3600.0);
    return text;
}

// Gentle hills in metres with a hollow below sea level in the south-west.
int16_t hill(double east, double north)
{
    // Both arguments are fractions of the rectangle, 0 at its south-west corner and 1 at the far
    // edge. At (0.2, 0.2) the hollow takes its full 120 from about 112, and the cast cuts the
    // result to -8. Heights stay within -100 and 140, well inside 16 bits.
    const double height = 80.0 + 60.0 * std::sin(east * 7.0) * std::cos(north * 5.0) -
                          120.0 * std::exp(-((east - 0.2) * (east - 0.2) + (north - 0.2) * (north - 0.2)) * 40.0);
    return static_cast<int16_t>(height);
}

}  // namespace

// Expects columns × rows heights with the northern row first, and turns them into one profile per
// column, west to east.
std::string usgsDemBytes(int columns, int rows, const std::vector<int16_t>& heights, double southWestX,
                         double southWestY, double northEastX, double northEastY)
{
    std::string a(kBlock, ' ');
    putField(a, 0, 40, "ZAVEDIT SAMPLE DEM");
    const int16_t low = heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end());
    const int16_t high = heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
    // The corners go clockwise from the south-west: south-west, north-west, north-east,
    // south-east. The lowest and highest elevation follow.
    const struct {
        size_t offset;
        double value;
    } reals[] = {{546, southWestX}, {570, southWestY}, {594, southWestX}, {618, northEastY}, {642, northEastX},
                 {666, northEastY}, {690, northEastX}, {714, southWestY}, {738, double(low)}, {762, double(high)}};
    for (const auto& real : reals) putField(a, real.offset, 24, demReal(real.value));
    // Level 1, a regular grid, geographic coordinates in arc-seconds,
    // elevations in metres, a rectangle of four sides.
    for (size_t offset : {144u, 150u}) putField(a, offset, 6, "1");
    putField(a, 156, 6, "0");
    putField(a, 162, 6, "0");
    for (size_t offset = 168; offset < 528; offset += 24) putField(a, offset, 24, demReal(0.0));
    putField(a, 528, 6, "3");
    putField(a, 534, 6, "2");
    putField(a, 540, 6, "4");
    putField(a, 786, 24, demReal(0.0));
    putField(a, 810, 6, "0");
    // The spacing of the samples in arc-seconds, then of the heights in metres.
    const double spacingX = columns > 1 ? (northEastX - southWestX) / (columns - 1) : 1.0;
    const double spacingY = rows > 1 ? (northEastY - southWestY) / (rows - 1) : 1.0;
    char resolution[40];
    // Each positive number takes exactly 12 characters, such as 1.200000E+01, so the three fill
    // the 36-character field without separators. A minus sign would push the rest out of place, so
    // the corners must run west to east and south to north.
    std::snprintf(resolution, sizeof resolution, "%12.6E%12.6E%12.6E", spacingX, spacingY, 1.0);
    putField(a, 816, 36, resolution);
    putField(a, 852, 6, "1");
    putField(a, 858, 6, std::to_string(columns));
    std::string dem = a;
    for (int column = 0; column < columns; ++column) {
        // Row and column of the profile, its elevation count, one column wide.
        std::string profile(144, ' ');
        putField(profile, 0, 6, "1");
        putField(profile, 6, 6, std::to_string(column + 1));
        putField(profile, 12, 6, std::to_string(rows));
        putField(profile, 18, 6, "1");
        // Where the profile's southern end lies, the datum and its height range.
        putField(profile, 24, 24, demReal(southWestX + column * spacingX));
        putField(profile, 48, 24, demReal(southWestY));
        putField(profile, 72, 24, demReal(0.0));
        putField(profile, 96, 24, demReal(low));
        putField(profile, 120, 24, demReal(high));
        // Elevations run south to north, six characters each, never across
        // a block's last four bytes.
        for (int i = 0; i < rows; ++i) {
            // After the 144-byte profile header the first block has room for 146 elevations, since
            // 144 + 146 × 6 = 1,020, and later blocks hold 170. The next value first pads the
            // block to its end.
            if (profile.size() % kBlock + 6 > kBlock - 4) profile.append(kBlock - profile.size() % kBlock, ' ');
            char value[16];
            // Row 0 is the northern one, so counting back from rows - 1 begins in the south. Any
            // 16-bit height fits six characters, even -32768.
            std::snprintf(value, sizeof value, "%6d", heights[static_cast<size_t>(rows - 1 - i) * columns + column]);
            profile += value;
        }
        // The outer remainder adds nothing when the block is already full, where a plain
        // difference would append a blank one. A profile of 61 rows ends at 510 and gets 514
        // spaces.
        profile.append((kBlock - profile.size() % kBlock) % kBlock, ' ');
        dem += profile;
    }
    return dem;
}

// Changes the working directory of the whole process while it writes, so nothing else should rely
// on relative paths meanwhile. The error pointer may be null.
bool writeSampleTerrain(const std::string& folder, std::string* error)
{
    std::error_code failure;
    // Remembered before anything changes, so that the caller's directory can be restored at the
    // end.
    const fs::path previous = fs::current_path(failure);
    if (failure || !fs::is_directory(folder)) {
        if (error) *error = "no data folder " + folder;
        return false;
    }
    fs::current_path(folder, failure);
    if (failure) {
        if (error) *error = "cannot enter " + folder;
        return false;
    }
    const SPosition point = sampleWorldPoint();
    const double half = kHalfSide * 3600.0;
    const double south = point.latitude - half, north = point.latitude + half;
    const double west = point.longitude.value() - half, east = point.longitude.value() + half;

    // The picture: squares of field colours with a road grid, the file's
    // first line the southern edge.
    std::vector<STargaPixel> pixels(static_cast<size_t>(kImageSide) * kImageSide);
    for (int r = 0; r < kImageSide; ++r)
        for (int c = 0; c < kImageSide; ++c) {
            STargaPixel& p = pixels[static_cast<size_t>(r) * kImageSide + c];
            // Fields are 16 pixels square, and their three colours run in diagonal bands.
            const int field = (r / 16 + c / 16) % 3;
            p.red = static_cast<uint8_t>(field == 0 ? 70 : field == 1 ? 120 : 160);
            p.green = static_cast<uint8_t>(field == 2 ? 140 : 110 + r / 4);
            p.blue = static_cast<uint8_t>(field == 1 ? 40 : 60);
            // Painted after the field colours so that the roads, two pixels wide every 64, lie on
            // top.
            if (r % 64 < 2 || c % 64 < 2) p.red = p.green = p.blue = 90;
        }

    std::vector<int16_t> grid(static_cast<size_t>(kGridSide) * kGridSide);
    // Row 0 gets north = 1, the northern row first, which is the order CRasGrid reads.
    for (int y = 0; y < kGridSide; ++y)
        for (int x = 0; x < kGridSide; ++x)
            grid[static_cast<size_t>(y) * kGridSide + x] =
                    hill(double(x) / (kGridSide - 1), double(kGridSide - 1 - y) / (kGridSide - 1));
    std::string ras;
    // The high byte goes first, as the RAS format wants: -2 becomes FF FE.
    for (int16_t h : grid) ras += {static_cast<char>((h >> 8) & 0xFF), static_cast<char>(h & 0xFF)};

    std::vector<int16_t> demHeights(static_cast<size_t>(kDemSide) * kDemSide);
    for (int y = 0; y < kDemSide; ++y)
        for (int x = 0; x < kDemSide; ++x)
            demHeights[static_cast<size_t>(y) * kDemSide + x] =
                    hill(double(x) / (kDemSide - 1), double(kDemSide - 1 - y) / (kDemSide - 1));
    // The DEM's corners as the survey gives them: west longitudes negative.
    const double demWest = west > 648000.0 ? west - 1296000.0 : west;
    // 1,260,000 becomes -36,000, which is 10 degrees west.
    const double demEast = east > 648000.0 ? east - 1296000.0 : east;

    // Picture and grid share the same two corners, so the elevations cover the same ground as the
    // image.
    const std::string text = "Sample terrain\nterrain\\sample.tga\nImage corners\n" + latitudeLine(south) + "\n" +
                             longitudeLine(west) + "\n\n" + latitudeLine(north) + "\n" + longitudeLine(east) +
                             "\n\nterrain\\sample.ras\nGrid columns,rows\n" + std::to_string(kGridSide) + "," +
                             std::to_string(kGridSide) + "\nGrid corners\n" + latitudeLine(south) + "\n" +
                             longitudeLine(west) + "\n\n" + latitudeLine(north) + "\n" + longitudeLine(east) + "\n";
    // Writing stops at the first failure, and files written before it are left in place.
    const bool written =
            writeSampleFile("terrain\\sample.tga", tileTargaBytes(pixels.data(), kImageSide)) &&
            writeSampleFile("terrain\\sample.ras", ras) && writeSampleFile("terrain\\sample.TXT", text) &&
            writeSampleFile("terrain\\sample.dem",
                            usgsDemBytes(kDemSide, kDemSide, demHeights, demWest, south, demEast, north));
    // Must come after the last write, since the file names are relative, and it runs whether or
    // not the writing succeeded.
    fs::current_path(previous, failure);
    if (!written && error) *error = "cannot write the sample terrain";
    return written;
}

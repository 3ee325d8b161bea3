// Building one crammed map: sampling the textures' used areas into it,
// copying their borders into the padding, and signing its edges.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "foundation/errors/vrk_exception.h"
#include "models/cram/texture_cram.h"
#include "models/shape/shape_screen.h"

SCramDates gCramDates;

namespace {

constexpr const char* kCramMapsSource = "shape/DESIGN";

// Wraps a source coordinate into 0 .. size - 1, negative ones too.
int wrap(int c, int size)
{
    // For size 64, -1 becomes 63. A multiple such as -64 gives 64 here, which the final remainder
    // brings to 0.
    if (c < 0) c = size - (-c % size);
    return c % size;
}

// The length of pixel a, which spans a to a + 1, that lies between from and to. For pixel 2 and
// the range 2.25 to 4 it is 0.75; without overlap the difference is negative and becomes 0.
double coverage(int a, double from, double to)
{
    return std::max(0.0, std::min(to, a + 1.0) - std::max(from, static_cast<double>(a)));
}

double brightness(const uint8_t* entry)
{
    // The factor is 1 / sqrt(3), which scales the length of the colour vector back to 0..255:
    // white gives 255.
    return std::sqrt(double(entry[0]) * entry[0] + double(entry[1]) * entry[1] + double(entry[2]) * entry[2]) *
           0.57735027;
}

// The palette colour nearest to entry `index` among the other 255.
int nearestOtherEntry(const uint8_t* palette, int index)
{
    const uint8_t* c = palette + 3 * index;
    const double b = brightness(c);
    double best = 0;
    int found = -1;
    for (int i = 0; i < 256; ++i) {
        // The result must differ from index as a number, because embedEdgeBits marks a set bit by
        // that difference. Another entry with the very same colour is therefore the ideal find, at
        // distance 0.
        if (i == index) continue;
        const uint8_t* e = palette + 3 * i;
        const double d0 = double(e[0]) - c[0], d1 = double(e[1]) - c[1], d2 = double(e[2]) - c[2];
        const double db = brightness(e) - b;
        const double d = 0.3 * d0 * d0 + 0.59 * d1 * d1 + 0.11 * d2 * d2 + 0.7 * db * db;
        // The first candidate is taken whatever its distance, so found is a valid index on return;
        // among equal distances the lowest index stays.
        if (found < 0 || d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

}  // namespace

// Each form fits the edge it is written on at one bit a pixel: 30 characters take 240 of at least
// 256 pixels, 8 take 64 and 4 take 32. A longer text would lose its end in embedEdgeBits.
const SCramSignature& cramSignature(int width)
{
    // Exactly 30, 28 and 19 characters; 8 and 4 in the short forms.
    static const SCramSignature kLong{"Made by zavedit texture cram  ", "zavedit Quiltor II map maker", "zavedit crammed map"};
    static const SCramSignature kMiddle{"zavedit ", "Quiltor ", "zav map "};
    static const SCramSignature kShort{"zav ", "Qltr", "map "};
    if (width >= 256) return kLong;
    if (width >= 64) return kMiddle;
    return kShort;
}

// Six digits of local date followed by the build date, each replaced by the text in gCramDates
// when that is set. With __DATE__, which has 11 characters, this makes 17 characters or 136 bits,
// so a map 64 pixels wide carries only the first 8 characters.
std::string cramDateText()
{
    std::string local = gCramDates.local;
    if (local.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        localtime_r(&now, &parts);
        char text[16];
        std::strftime(text, sizeof text, "%m%d%y", &parts);
        local = text;
    }
    return local + (gCramDates.build.empty() ? std::string(__DATE__) : gCramDates.build);
}

// Averages the source pixels under a rectangle with fractional edges, each weighted by the area
// covered. From left 0.5 to right 2, pixel 0 counts half and pixel 1 fully, and the sum is divided
// by 1.5 (times the height). Coordinates beyond the texture wrap round, as its used area may cross
// a texture edge. A rectangle without area yields zeros.
void averageSourceArea(const SCramTarga& texture, double left, double right, double top, double bottom, int out[4])
{
    double sum[4] = {};
    double total = 0;
    const int rowFirst = static_cast<int>(std::floor(top));
    const int rowEnd = static_cast<int>(std::ceil(bottom));
    const int columnFirst = static_cast<int>(std::floor(left));
    const int columnEnd = static_cast<int>(std::ceil(right));
    for (int row = rowFirst; row < rowEnd; ++row) {
        const double vertical = coverage(row, top, bottom);
        const size_t y = static_cast<size_t>(wrap(row, texture.height));
        for (int column = columnFirst; column < columnEnd; ++column) {
            const double weight = vertical * coverage(column, left, right);
            if (weight <= 0) continue;
            const size_t at = y * static_cast<size_t>(texture.width) + static_cast<size_t>(wrap(column, texture.width));
            for (int c = 0; c < 3; ++c) sum[c] += weight * texture.rgb[3 * at + static_cast<size_t>(c)];
            sum[3] += weight * texture.alpha[at];
            total += weight;
        }
    }
    for (int c = 0; c < 4; ++c) out[c] = total > 0 ? static_cast<int>(std::floor(sum[c] / total + 0.5)) : 0;
}

// Loads one entry's texture, sets its rectangle in map pixels and fills that rectangle by area
// averaging. The entry needs its settled bounds and its place in the packing square beforehand;
// fixupCramUV depends on the rectangle set here.
void sampleTextureIntoMap(CramEntry& e, uint8_t* rgb, uint8_t* opacity, int /*bits*/, int squareWidth,
                          int squareHeight)
{
    std::vector<uint8_t> bytes;
    if (!readCramTargaFile(e.tgaName, bytes)) raiseException("Unable to load input", gMsgUnexpectedError, kCramMapsSource, __LINE__);
    SCramTarga texture;
    const ECramTargaError error = parseCramTarga(bytes.data(), bytes.size(), true, texture);
    if (error != ECramTargaError::kNone)
        raiseException(cramTargaMessage(ECramTargaError::kShort, e.tgaName).c_str(), gMsgUnexpectedError, kCramMapsSource,
                       __LINE__);
    bytes.clear();

    const int W = gCramList.mapWidth;
    const double sideX = std::max(squareWidth, 1);
    const double sideY = std::max(squareHeight, 1);
    // Scales from the packing square to the map: a width of 50 in a square of side 200 becomes 64
    // pixels in a map of 256.
    e.mapWidth = static_cast<int>(std::floor(e.squareWidth * W / sideX + 0.5));
    e.mapHeight = static_cast<int>(std::floor(e.squareHeight * W / sideY + 0.5));
    // Rounding could put the origin of a box at the far edge on W itself, so it is held to the
    // last pixel.
    e.mapX = std::min(static_cast<int>(std::floor(W * e.squareX / sideX + 0.5)), W - 1);
    e.mapY = std::min(static_cast<int>(std::floor(W * e.squareY / sideY + 0.5)), W - 1);

    // 2^24 is 256 units in 16.16: the whole texture.
    const double spanU = double(e.maxU) - e.minU;
    const double spanV = double(e.maxV) - e.minV;
    // The left edge of map column q in source pixels. With the whole of a 256 pixel texture on 128
    // columns, column 1 starts at 2. Neighbouring columns share an edge, so no source pixel is
    // skipped. A zero mapWidth or mapHeight causes no division, because the loops then do not run.
    auto sourceX = [&](int q) { return (e.minU + spanU * q / e.mapWidth) * texture.width / 16777216.0; };
    auto sourceY = [&](int n) { return (e.minV + spanV * n / e.mapHeight) * texture.height / 16777216.0; };
    for (int n = 0; n < e.mapHeight; ++n) {
        const double top = sourceY(n), bottom = sourceY(n + 1);
        for (int q = 0; q < e.mapWidth; ++q) {
            int colour[4];
            averageSourceArea(texture, sourceX(q), sourceX(q + 1), top, bottom, colour);
            // Turns the picture clockwise: row n becomes a column counted from the right. With
            // mapX 10 and mapHeight 4, row 0 goes to column 13 and row 3 to column 10.
            const int x = e.rotated ? e.mapX + e.mapHeight - 1 - n : e.mapX + q;
            const int y = e.rotated ? e.mapY + q : e.mapY + n;
            // Rounding of the rectangle may reach one pixel past the map.
            if (x < 0 || y < 0 || x >= W || y >= W) continue;
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x);
            for (int c = 0; c < 3; ++c) rgb[3 * at + static_cast<size_t>(c)] = static_cast<uint8_t>(colour[c]);
            opacity[at] = static_cast<uint8_t>(colour[3]);
        }
    }
}

// Lays rings of copied edge pixels around each entry of one map, so that filtering at an entry's
// border meets its own colours. The rings are written without regard to what lies there, so rounds
// must stay within the free room between entries.
void paintAroundBorders(uint8_t* indices, uint8_t* opacity, int width, int map, int rounds)
{
    auto copy = [&](int toX, int toY, int fromX, int fromY) {
        if (toX < 0 || toY < 0 || toX >= width || toY >= width) return;
        if (fromX < 0 || fromY < 0 || fromX >= width || fromY >= width) return;
        const size_t to = static_cast<size_t>(toY) * static_cast<size_t>(width) + static_cast<size_t>(toX);
        const size_t from = static_cast<size_t>(fromY) * static_cast<size_t>(width) + static_cast<size_t>(fromX);
        indices[to] = indices[from];
        opacity[to] = opacity[from];
    };
    for (int i = 0; i < gCramList.count; ++i) {
        const CramEntry& e = gCramList.entries[static_cast<size_t>(i)];
        if (e.map != map) continue;
        int left = e.mapX, top = e.mapY;
        // right and bottom are the last pixels inside, and a rotated entry has its width and
        // height exchanged.
        int right = left + (e.rotated ? e.mapHeight : e.mapWidth) - 1;
        int bottom = top + (e.rotated ? e.mapWidth : e.mapHeight) - 1;
        for (int round = 0; round < rounds; ++round) {
            for (int x = left; x <= right; ++x) {
                copy(x, top - 1, x, top);
                copy(x, bottom + 1, x, bottom);
            }
            for (int y = top; y <= bottom; ++y) {
                copy(left - 1, y, left, y);
                copy(right + 1, y, right, y);
            }
            copy(left - 1, top - 1, left, top);
            copy(right + 1, top - 1, right, top);
            copy(left - 1, bottom + 1, left, bottom);
            copy(right + 1, bottom + 1, right, bottom);
            // The ring just painted becomes the edge for the next round, which carries the border
            // colour outward. Parts beyond the map are dropped by the checks in copy.
            --left, --top, ++right, ++bottom;
        }
    }
}

// Writes text along an edge, one bit a pixel and lowest bit first. A pixel equal to its inner
// neighbour is 0, and one that differs is 1, drawn in the nearest other colour to stay
// inconspicuous. "M" (0x4D) gives 1, 0, 1, 1, 0, 0, 1, 0. step leads to the next pixel and
// neighbour to the one compared with, both as index offsets.
void embedEdgeBits(uint8_t* start, int count, int step, int neighbour, const uint8_t* palette, const char* text)
{
    const int bits = 8 * static_cast<int>(std::strlen(text));
    for (int i = 0; i < count; ++i) {
        uint8_t* pixel = start + static_cast<std::ptrdiff_t>(i) * step;
        const uint8_t next = pixel[neighbour];
        // The test against bits comes first, since it keeps text[i / 8] inside the string; pixels
        // past its end just copy their neighbour.
        const bool set = i < bits && (static_cast<unsigned char>(text[i / 8]) >> (i % 8) & 1);
        *pixel = set ? static_cast<uint8_t>(nearestOtherEntry(palette, next)) : next;
    }
}

// Replaces the outermost pixels of the map, so it has to follow whatever else writes them,
// paintAroundBorders included. Neighbouring edges share a corner pixel, and the later call decides
// it.
void signCrammedMap(uint8_t* indices, const uint8_t* palette, int width)
{
    const int W = width;
    if (W >= 32) {
        const SCramSignature& signature = cramSignature(W);
        embedEdgeBits(indices, W, 1, W, palette, signature.maker);
        embedEdgeBits(indices, W, W, 1, palette, signature.generator);
        embedEdgeBits(indices + W - 1, W, W, -1, palette, signature.rights);
    }
    // The dates go on the bottom row at any width, cut off where the row ends.
    const std::string dates = cramDateText();
    embedEdgeBits(indices + static_cast<std::ptrdiff_t>(W) * (W - 1), W, 1, -W, palette, dates.c_str());
}

// False for a map filled from 24-bit files alone, as their alpha is 255, and false for a count of
// 0.
bool hasTranslucentPixel(const uint8_t* opacity, int count)
{
    return std::any_of(opacity, opacity + count, [](uint8_t a) { return a != 255; });
}

#pragma once
// USGS one-degree DEMs in the fixed 1,024-byte record layout, written by hand
// so that single fields can be spoiled, and the heights of a RAS grid.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// A DEM of a few samples; each field can be given as text.
struct DemSpec {
    int samples = 3;
    int rows = 4;
    std::function<int(int column, int row)> elevation = [](int column, int row) { return 100 + 10 * column + row; };
    std::string southWestX = "-4.392000000000000D+05";
    std::string southWestY = "1.332000000000000D+05";
    std::string northEastX = "-4.356000000000000D+05";
    std::string northEastY = "1.368000000000000D+05";
    std::string minimum = "1.000000000000000D+02";
    std::string maximum = "1.230000000000000D+02";
    std::string columnCount;  // empty: samples
    std::function<int(int column)> profileRows;  // empty: rows
};

inline void putField(std::string& record, size_t offset, size_t width, const std::string& text)
{
    record.replace(offset, width, std::string(width - std::min(width, text.size()), ' ') + text.substr(0, width));
}

inline std::string makeDem(const DemSpec& spec)
{
    std::string a(1024, ' ');
    putField(a, 0, 40, "SYNTHETIC TEST DEM                     ");
    putField(a, 546, 24, spec.southWestX);
    putField(a, 570, 24, spec.southWestY);
    putField(a, 594, 24, spec.southWestX);
    putField(a, 618, 24, spec.northEastY);
    putField(a, 642, 24, spec.northEastX);
    putField(a, 666, 24, spec.northEastY);
    putField(a, 738, 24, spec.minimum);
    putField(a, 762, 24, spec.maximum);
    putField(a, 852, 6, "1");
    putField(a, 858, 6, spec.columnCount.empty() ? std::to_string(spec.samples) : spec.columnCount);
    std::string dem = a;
    for (int p = 0; p < spec.samples; ++p) {
        const int rows = spec.profileRows ? spec.profileRows(p) : spec.rows;
        std::string block(144, ' ');
        putField(block, 0, 6, "1");
        putField(block, 6, 6, std::to_string(p + 1));
        putField(block, 12, 6, std::to_string(rows));
        putField(block, 18, 6, "1");
        for (int i = 0; i < rows; ++i) {
            if (block.size() + 6 > 1020) {
                dem += block + std::string(1024 - block.size(), ' ');
                block.clear();
            }
            char value[16];
            std::snprintf(value, sizeof value, "%6d", spec.elevation(p, rows - 1 - i));
            block += value;
        }
        dem += block + std::string(1024 - block.size(), ' ');
    }
    return dem;
}

// Heights of a RAS file, row by row from the north.
inline std::vector<int> rasHeights(const std::string& bytes)
{
    std::vector<int> heights;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        heights.push_back(static_cast<int16_t>((static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1])));
    return heights;
}

}  // namespace test_support

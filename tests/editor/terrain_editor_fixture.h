#pragma once
// The terrain editors' tests: a headless console with the sample world's
// globe databases and a hand-made shoreline in one globe tile: a square of
// land (level 1) holding a lake (level 2) holding an island (level 3), each
// edge through the middle of a row or column of ground tiles.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cad_test_support.h"
#include "globe/globe.h"
#include "shell/controls/key_state.h"

namespace terrain_test {

// The globe tile of the shoreline, north of the equator.
inline constexpr int32_t kGlobeX = 10;
inline constexpr int32_t kGlobeZ = 130;
// The squares, in ground tiles from the globe tile's south-west one: from
// the middle of tile `low` to the middle of tile `high` each way.
struct SSquare {
    int32_t level, low, high;
};
inline constexpr SSquare kLand{1, 4, 40};
inline constexpr SSquare kLake{2, 10, 34};
inline constexpr SSquare kIsland{3, 18, 26};

// The middle of ground tile (x, z) in degrees (longitude, latitude).
inline std::pair<double, double> tileMiddle(int32_t x, int32_t z)
{
    SPosition a, b;
    CGlobe::GetGroundTileCornerFlat(a, x, z);
    CGlobe::GetGroundTileCornerFlat(b, x + 1, z + 1);
    return {(a.longitude.value() + b.longitude.value()) / 7200.0, (a.latitude + b.latitude) / 7200.0};
}

inline void put32(std::string& out, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

inline int32_t micro(double degrees) { return static_cast<int32_t>(degrees * 1e6); }

// One polygon of a shoreline file: a square running counter-clockwise.
inline void addSquare(std::string& file, int32_t id, int32_t level, std::pair<double, double> sw,
                      std::pair<double, double> ne)
{
    put32(file, id);
    put32(file, 4);
    put32(file, level);
    put32(file, micro(sw.first));
    put32(file, micro(ne.first));
    put32(file, micro(sw.second));
    put32(file, micro(ne.second));
    put32(file, 0);
    file.append(4, '\0');  // greenwich 0, source 0
    for (const auto& [x, z] : {sw, std::pair{ne.first, sw.second}, ne, std::pair{sw.first, ne.second}}) {
        put32(file, micro(x));
        put32(file, micro(z));
    }
}

// The shoreline file of the three squares in globe tile (kGlobeX, kGlobeZ).
inline std::string handMadeShoreline()
{
    std::string file;
    int32_t id = 0;
    for (const SSquare& s : {kLand, kLake, kIsland}) {
        const int32_t x = 64 * kGlobeX, z = 64 * kGlobeZ;
        addSquare(file, id++, s.level, tileMiddle(x + s.low, z + s.low), tileMiddle(x + s.high, z + s.high));
    }
    return file;
}

class TerrainEditorTest : public cad_test::CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        frame(8, 640, 480);
        CGlobe::BuildLatitudeBands();
        std::filesystem::create_directories(root_ / "coast");
        writeText(root_ / "coast" / "gshhs_c.b", handMadeShoreline());
        std::memset(gKeyState, 0, sizeof gKeyState);
    }
    void TearDown() override
    {
        std::memset(gKeyState, 0, sizeof gKeyState);
        CadTest::TearDown();
    }
    std::string coastFile(const std::string& name) const { return readFile(root_ / "coast" / name); }
    bool hasCoastFile(const std::string& name) const { return std::filesystem::exists(root_ / "coast" / name); }
};

}  // namespace terrain_test

// Texture seams of a globe tile: textures written into a scratch data folder
// are cleaned, and the seams are checked colour for colour by decoding the
// textures with ImageMagick through their own palettes. The continuity fix's
// passes are checked with a recording stand-in for the globe.
#include "editor/terrain/edge_cleanup.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/tile_texture.h"
#include "globe/globe.h"
#include "support/temp_folder.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int kCleanupGlobeX = 5, kCleanupGlobeZ = 7;

// The palettes of the fixtures all hold the same colours in entries 10..229,
// each channel a multiple of 8, in an order of their own: a colour taken
// from one palette is found exactly in every other.
std::string fixturePalette(int shuffle)
{
    std::string bytes(768, '\0');
    // Multipliers prime to 220 make each order a permutation of the colours.
    constexpr int kMultipliers[] = {1, 3, 7, 9, 13, 17, 19, 21, 23, 27, 29, 31};
    const int multiplier = kMultipliers[shuffle % 12];
    for (int entry = 10; entry <= 229; ++entry) {
        const int k = 10 + ((entry - 10) * multiplier + 37 * shuffle) % 220;
        bytes[static_cast<size_t>(3 * entry)] = static_cast<char>((k % 32) * 8);
        bytes[static_cast<size_t>(3 * entry + 1)] = static_cast<char>((k / 32) * 8);
        bytes[static_cast<size_t>(3 * entry + 2)] = static_cast<char>(((k * 7) % 32) * 8);
    }
    return bytes;
}

// Pixels of entries 10..229 only.
std::string fixturePixels(int side, unsigned seed)
{
    std::string bytes = tool_test::patternBytes(static_cast<size_t>(side * side), seed);
    for (char& b : bytes) b = static_cast<char>(10 + static_cast<unsigned char>(b) % 220);
    return bytes;
}

class EdgeCleanupTest : public ::testing::Test {
protected:
    // Texture (i, j) of a globe tile with a palette of its own.
    void Write(int gx, int gz, int i, int j, int side, int shuffle)
    {
        tool_test::writeBytes(Host(gx, gz, i, j, "RAW"), fixturePixels(side, static_cast<unsigned>(gx * 131 + i * 17 + j)));
        tool_test::writeBytes(Host(gx, gz, i, j, "ACT"), fixturePalette(shuffle));
    }
    std::string Host(int gx, int gz, int i, int j, const char* extension) const
    {
        char name[64];
        std::snprintf(name, sizeof name, "DATA/D%03d%03d/%08X.%s", gx, gz, tileTextureKey(gx, gz, i, j), extension);
        return mScratch.file(name);
    }
    std::string Raw(int gx, int gz, int i, int j) const { return tool_test::readBytes(Host(gx, gz, i, j, "RAW")); }

    // The texture decoded by ImageMagick: three bytes a pixel, row by row.
    struct SDecoded {
        int side = 0;
        std::string rgb;
        std::string at(int row, int column) const
        {
            return rgb.substr(static_cast<size_t>(3 * (row * side + column)), 3);
        }
    };
    SDecoded Decode(int gx, int gz, int i, int j, int side) const
    {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const auto result = tool_test::run(tool_test::kConvert,
                                           {"-size", size, "-depth", "8", "gray:" + Host(gx, gz, i, j, "RAW"), "(", "-size",
                                            "256x1", "-depth", "8", "rgb:" + Host(gx, gz, i, j, "ACT"), ")", "-interpolate",
                                            "Integer", "-clut", "-depth", "8", "rgb:-"},
                                           mScratch.str());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.size(), static_cast<size_t>(3 * side * side));
        return {side, result.out};
    }

    test_support::TempFolder mScratch;
    test_support::CurrentFolder mInside{mScratch.path()};
};

TEST(RawSide, FollowsTheByteSize)
{
    const std::pair<int64_t, int> cases[] = {{4096, 64}, {16384, 128}, {65536, 256}, {0, 0}, {5000, 0}, {4095, 0}, {262144, 0}};
    for (const auto& [bytes, side] : cases) EXPECT_EQ(rawSideFromSize(bytes), side) << bytes;
}

// Equal-size neighbours on all four sides, across the globe tile's east
// edge from the next globe tile as well: each border shows what its
// neighbour shows two and three pixels inside it, colour for colour.
TEST_F(EdgeCleanupTest, BordersRepeatTheNeighboursColourForColour)
{
    struct SCase {
        int gx, i, j;  // the texture; its neighbours are written around it
    };
    const SCase cases[] = {{kCleanupGlobeX, 20, 30}, {kCleanupGlobeX, 63, 40}};
    int shuffle = 1;
    for (const SCase& c : cases)
        for (const auto& [di, dj] : {std::pair{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}}) {
            int gx = c.gx, i = c.i + di;
            if (i > 63) gx += 1, i -= 64;
            Write(gx, kCleanupGlobeZ, i, c.j + dj, 64, shuffle++);
        }
    cleanupGlobeTileTextures(kCleanupGlobeX, kCleanupGlobeZ, false);

    for (const SCase& c : cases) {
        const SDecoded self = Decode(c.gx, kCleanupGlobeZ, c.i, c.j, 64);
        const SDecoded north = Decode(c.gx, kCleanupGlobeZ, c.i, c.j + 1, 64);
        const SDecoded south = Decode(c.gx, kCleanupGlobeZ, c.i, c.j - 1, 64);
        const SDecoded west = Decode(c.gx, kCleanupGlobeZ, c.i - 1, c.j, 64);
        const int eastX = c.i == 63 ? c.gx + 1 : c.gx, eastI = (c.i + 1) % 64;
        const SDecoded east = Decode(eastX, kCleanupGlobeZ, eastI, c.j, 64);
        for (int k = 2; k <= 61; ++k)
            for (int n = 0; n < 2; ++n) {
                ASSERT_EQ(self.at(n, k), north.at(60 + n, k)) << c.i << " top " << n << "," << k;
                ASSERT_EQ(self.at(62 + n, k), south.at(2 + n, k)) << c.i << " bottom " << n << "," << k;
                ASSERT_EQ(self.at(k, n), west.at(k, 60 + n)) << c.i << " left " << k << "," << n;
                ASSERT_EQ(self.at(k, 62 + n), east.at(k, 2 + n)) << c.i << " right " << k << "," << n;
            }
    }
}

// Three by three textures sharing one palette of 256 colours of every kind
// (entries 0 to 255, channels anywhere in 0..255, as the quantizer fills
// them): each border a neighbour gives shows its colours exactly. The
// textures keep their permissions.
TEST_F(EdgeCleanupTest, ASharedFullPaletteKeepsEveryBorderColour)
{
    namespace fs = std::filesystem;
    const std::string palette = tool_test::patternBytes(768, 4242);
    constexpr int kI = 20, kJ = 30;
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
            tool_test::writeBytes(Host(kCleanupGlobeX, kCleanupGlobeZ, kI + di, kJ + dj, "RAW"),
                                  tool_test::patternBytes(64 * 64, static_cast<unsigned>(100 + 3 * dj + di)));
            tool_test::writeBytes(Host(kCleanupGlobeX, kCleanupGlobeZ, kI + di, kJ + dj, "ACT"), palette);
        }
    const fs::path centre = Host(kCleanupGlobeX, kCleanupGlobeZ, kI, kJ, "RAW");
    fs::permissions(centre, fs::perms::owner_read | fs::perms::owner_write);
    cleanupGlobeTileTextures(kCleanupGlobeX, kCleanupGlobeZ, false);

    EXPECT_EQ(fs::status(centre).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::map<std::pair<int, int>, SDecoded> tiles;
    for (int j = kJ - 1; j <= kJ + 1; ++j)
        for (int i = kI - 1; i <= kI + 1; ++i) tiles[{i, j}] = Decode(kCleanupGlobeX, kCleanupGlobeZ, i, j, 64);
    auto decoded = [&](int i, int j) -> const SDecoded& { return tiles.at({i, j}); };
    int compared = 0;
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
            const int i = kI + di, j = kJ + dj;
            const SDecoded& self = decoded(i, j);
            for (int k = 2; k <= 61; ++k)
                for (int n = 0; n < 2; ++n) {
                    if (dj < 1) {
                        EXPECT_EQ(self.at(n, k), decoded(i, j + 1).at(60 + n, k)) << i << "," << j << " top " << n << "," << k;
                        ++compared;
                    }
                    if (dj > -1) {
                        EXPECT_EQ(self.at(62 + n, k), decoded(i, j - 1).at(2 + n, k)) << i << "," << j << " bottom";
                        ++compared;
                    }
                    if (di > -1) {
                        EXPECT_EQ(self.at(k, n), decoded(i - 1, j).at(k, 60 + n)) << i << "," << j << " left";
                        ++compared;
                    }
                    if (di < 1) {
                        EXPECT_EQ(self.at(k, 62 + n), decoded(i + 1, j).at(k, 2 + n)) << i << "," << j << " right";
                        ++compared;
                    }
                }
        }
    EXPECT_EQ(compared, 24 * 120);
}

// Next to a globe tile whose folder does not exist the outer border stays,
// and the seam inside the globe tile is still repaired.
TEST_F(EdgeCleanupTest, EdgeOfTheDataKeepsItsOuterBorder)
{
    Write(kCleanupGlobeX, kCleanupGlobeZ, 0, 10, 64, 1);
    Write(kCleanupGlobeX, kCleanupGlobeZ, 1, 10, 64, 2);
    const std::string before = Raw(kCleanupGlobeX, kCleanupGlobeZ, 0, 10);
    cleanupGlobeTileTextures(kCleanupGlobeX, kCleanupGlobeZ, false);

    const std::string after = Raw(kCleanupGlobeX, kCleanupGlobeZ, 0, 10);
    for (int row = 2; row <= 61; ++row)
        for (int column : {0, 1}) ASSERT_EQ(after[static_cast<size_t>(row * 64 + column)], before[static_cast<size_t>(row * 64 + column)]);
    const SDecoded self = Decode(kCleanupGlobeX, kCleanupGlobeZ, 0, 10, 64);
    const SDecoded east = Decode(kCleanupGlobeX, kCleanupGlobeZ, 1, 10, 64);
    for (int row = 2; row <= 61; ++row) ASSERT_EQ(self.at(row, 62), east.at(row, 2)) << row;
}

// A texture without neighbours only gets its corners, each from the pixel
// beside it.
TEST_F(EdgeCleanupTest, CornersComeFromThePixelsBesideThem)
{
    Write(kCleanupGlobeX, kCleanupGlobeZ, 40, 40, 64, 1);
    const std::string before = Raw(kCleanupGlobeX, kCleanupGlobeZ, 40, 40);
    cleanupGlobeTileTextures(kCleanupGlobeX, kCleanupGlobeZ, false);
    const std::string after = Raw(kCleanupGlobeX, kCleanupGlobeZ, 40, 40);

    constexpr int h = 64, w = 64;
    struct SCorner {
        int row, column, fromRow, fromColumn;
    };
    const SCorner corners[] = {
            {0, 0, 0, 2},         {0, 1, 1, 2},         {1, 0, 2, 0},         {1, 1, 2, 1},
            {0, w - 1, 0, w - 2}, {1, w - 2, 1, w - 3}, {1, w - 1, 2, w - 1}, {h - 2, 0, h - 3, 0},
            {h - 2, 1, h - 2, 2}, {h - 1, 0, h - 1, 2}, {h - 1, 1, h - 1, 2}, {h - 2, w - 2, h - 2, w - 3},
            {h - 2, w - 1, h - 3, w - 1}, {h - 1, w - 2, h - 1, w - 3}, {h - 1, w - 1, h - 1, w - 3},
    };
    std::string expected = before;
    for (const SCorner& c : corners) expected[static_cast<size_t>(c.row * w + c.column)] = before[static_cast<size_t>(c.fromRow * w + c.fromColumn)];
    EXPECT_EQ(after, expected);
}

// A neighbour of twice the side is resampled: every second pixel, from the
// rows that lie as far inside it as the border lies beyond the texture.
TEST_F(EdgeCleanupTest, LargerNeighbourIsResampled)
{
    Write(kCleanupGlobeX, kCleanupGlobeZ, 8, 8, 64, 1);
    Write(kCleanupGlobeX, kCleanupGlobeZ, 8, 9, 128, 2);
    cleanupGlobeTileTextures(kCleanupGlobeX, kCleanupGlobeZ, false);
    const SDecoded self = Decode(kCleanupGlobeX, kCleanupGlobeZ, 8, 8, 64);
    const SDecoded north = Decode(kCleanupGlobeX, kCleanupGlobeZ, 8, 9, 128);
    for (int column = 2; column <= 61; ++column) {
        ASSERT_EQ(self.at(0, column), north.at(120, 2 * column)) << column;
        ASSERT_EQ(self.at(1, column), north.at(122, 2 * column)) << column;
    }
}

// Files that are no textures keep their bytes, and so does a texture whose
// palette is missing or short.
TEST_F(EdgeCleanupTest, FilesThatAreNoTexturesKeepTheirBytes)
{
    Write(kCleanupGlobeX, kCleanupGlobeZ, 3, 3, 64, 1);
    tool_test::writeBytes(Host(kCleanupGlobeX, kCleanupGlobeZ, 3, 4, "RAW"), std::string(5000, '\x20'));
    tool_test::writeBytes(Host(kCleanupGlobeX, kCleanupGlobeZ, 3, 4, "ACT"), fixturePalette(2));
    Write(kCleanupGlobeX, kCleanupGlobeZ, 3, 2, 64, 3);
    tool_test::writeBytes(Host(kCleanupGlobeX, kCleanupGlobeZ, 3, 2, "ACT"), fixturePalette(3).substr(0, 700));
    const std::string odd = Raw(kCleanupGlobeX, kCleanupGlobeZ, 3, 4);
    const std::string unpaletted = Raw(kCleanupGlobeX, kCleanupGlobeZ, 3, 2);
    const std::string middle = Raw(kCleanupGlobeX, kCleanupGlobeZ, 3, 3);
    cleanupGlobeTileTextures(kCleanupGlobeX, kCleanupGlobeZ, false);

    EXPECT_EQ(Raw(kCleanupGlobeX, kCleanupGlobeZ, 3, 4), odd);
    EXPECT_EQ(Raw(kCleanupGlobeX, kCleanupGlobeZ, 3, 2), unpaletted);
    // Neither gave the middle texture a border: only its corners changed.
    const std::string after = Raw(kCleanupGlobeX, kCleanupGlobeZ, 3, 3);
    for (int row : {0, 1, 62, 63})
        for (int column = 2; column <= 61; ++column)
            ASSERT_EQ(after[static_cast<size_t>(row * 64 + column)], middle[static_cast<size_t>(row * 64 + column)]);
}

// The globe's side of the continuity fix, written down.
struct SEdgeCleanupRecordingSteps : SContinuitySteps {
    void MoveViewer(const SPosition& position) override
    {
        char line[96];
        std::snprintf(line, sizeof line, "viewer %.3f %.3f %.0f", position.latitude, position.longitude.value(), position.altitude);
        log.push_back(line);
    }
    void FitTile(int i, int j) override { log.push_back("fit " + std::to_string(i) + "," + std::to_string(j)); }
    void FitAllAndSave() override { log.push_back("fit all and save"); }
    std::vector<std::string> log;
};

TEST(GlobeContinuity, FivePassesFitTheRimQuarterByQuarter)
{
    constexpr int x = 40, z = 150;
    SPosition c0, c1;
    CGlobe::GetGlobeTileCorner(c0, x, z);
    CGlobe::GetGlobeTileCorner(c1, x + 1, z + 1);
    SEdgeCleanupRecordingSteps expected;
    SPosition centre;
    centre.latitude = (c0.latitude + c1.latitude) / 2.0;
    centre.longitude = c0.longitude.value() + (c1.longitude.value() - c0.longitude.value()) / 2.0;
    expected.MoveViewer(centre);
    expected.FitAllAndSave();
    struct SPass {
        const SPosition& latitude;
        const SPosition& longitude;
        int column, firstRow, row, firstColumn;
    };
    const SPass passes[] = {{c1, c0, 0, 32, 63, 0}, {c0, c0, 0, 0, 0, 0}, {c1, c1, 63, 32, 63, 32}, {c0, c1, 63, 0, 0, 32}};
    for (const SPass& pass : passes) {
        SPosition at;
        at.latitude = pass.latitude.latitude;
        at.longitude = pass.longitude.longitude;
        expected.MoveViewer(at);
        for (int j = pass.firstRow; j < pass.firstRow + 32; ++j) expected.FitTile(pass.column, j);
        for (int i = pass.firstColumn; i < pass.firstColumn + 32; ++i) expected.FitTile(i, pass.row);
        expected.FitAllAndSave();
    }

    SEdgeCleanupRecordingSteps recorded;
    fixGlobeContinuity(x, z, recorded);
    EXPECT_EQ(recorded.log, expected.log);
}

}  // namespace

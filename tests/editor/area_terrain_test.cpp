// The area terrain commands in the editor started headless on the sample
// world: a whole globe tile textured and lifted from one description with a
// rough tile cut into cells, a grid over part of it that leaves the ground
// beyond it as it was, detail tiles with their sub-tile textures faded
// into a blend image, and one texture for the globe tile decoded by
// ImageMagick.
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/terrain/scenery_area.h"
#include "editor/terrain/tile_texture.h"
#include "globe/altitude_detail_tile.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "globe/texture_detail_tile.h"
#include "support/editor_app_fixture.h"
#include "terrain_commands.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using terrain_test::kCreateDetailTile;
using terrain_test::kCreateGlobeTileTexture;
using terrain_test::kCreateSceneryArea;
constexpr double kMetresToFeet = 3.2808333;
// The RAS grid: 4 samples a ground tile each way over 3 × 3 ground tiles.
constexpr int kGridSide = 12;
constexpr int kFlatMetres = 100;
constexpr int kPeakMetres = 2000;

struct SAreaTerrainColour {
    int red, green, blue;
    bool operator==(const SAreaTerrainColour&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SAreaTerrainColour& c)
{
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}
constexpr SAreaTerrainColour kMain{200, 30, 40};
constexpr SAreaTerrainColour kBlend{10, 200, 30};

class AreaTerrainTest : public test_support::EditAppTest {
protected:
    void SetUp() override
    {
        EditAppTest::SetUp();
        Start();
        mApp->OnIdle(0);
        ASSERT_NE(gCameraObject, nullptr);
        const SPosition at = gCameraObject->GetPosition();
        mGx = CGlobe::GlobeTileX(at);
        mGz = CGlobe::GlobeTileZ(at);
        // The middle of the 3 × 3 ground tiles: inside the globe tile and
        // away from the sample world's airport, which the area command levels.
        const int i = CGlobe::GroundTileIndexX(at) - 64 * mGx, j = CGlobe::GroundTileIndexZ(at) - 64 * mGz;
        mI = i < 32 ? i + 20 : i - 20;
        mJ = j < 32 ? j + 20 : j - 20;
        // Headless, every frame shown is an idle pass that puts the globe's
        // viewer back at the camera object: the camera stands in the middle
        // of the globe tile, where the commands put the viewer too.
        moveCameraObjectTo(globeTileCentre(mGx, mGz));
        mApp->OnIdle(0);
        Tile(mI - 1, mJ - 1).GetTileInfo(mSouthWestTile);
        Tile(mI + 1, mJ + 1).GetTileInfo(mNorthEastTile);
        mOutsideName = Tile(mI + 2, mJ).GetTextureName();
        platform::headlessMessageBoxes().clear();
    }
    void TearDown() override
    {
        CNewSceneryDialog::sTextureSize = 1;
        CCreateDetailTileDlg::sDataKind = 2;
        CCreateDetailTileDlg::sInfoFile.clear();
        CCreateDetailTileDlg::sBlendFile.clear();
        CCreateDetailTileDlg::sTextureSize = 1;
        CCreateDetailTileDlg::sXTiles = 4;
        CCreateDetailTileDlg::sZTiles = 4;
        gTileTimes.Clear();
        gGlobeChanged = 0;
        EditAppTest::TearDown();
    }

    // The tile as the globe holds it with the globe tile in view (paged in
    // from the files the commands saved when the view was elsewhere).
    CGroundTile& Tile(int i, int j) const
    {
        centreGlobeOn(mGx, mGz);
        CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(mGx, mGz, i, j);
        EXPECT_NE(tile, nullptr);
        return *tile;
    }
    // A description whose image (one flat colour) and grid both cover the
    // 3 × 3 ground tiles around (mI, mJ), grown by a hair; `inset` (a
    // fraction of a ground tile) draws both edges in on every side.
    void WriteInputs(const char* name, const char* image, SAreaTerrainColour colour, const char* grid,
                     bool withImage = true, double inset = 0.0)
    {
        auto latitude = [](double arcSeconds) {
            char text[40];
            std::snprintf(text, sizeof text, "%.7fN", arcSeconds / 3600.0);
            return std::string(text);
        };
        auto longitude = [](double arcSeconds) {
            char text[40];
            std::snprintf(text, sizeof text, "%.7fW", (1296000.0 - arcSeconds) / 3600.0);
            return std::string(text);
        };
        const SGridRectangle r = GridRectangle(inset);
        const std::string corners = latitude(r.south) + "\n" + longitude(r.west) + "\n\n" + latitude(r.north) +
                                    "\n" + longitude(r.east) + "\n";
        mTemp.write(std::string("data/terrain/") + name, "Area\n" + std::string(image) + "\nImage\n" + corners +
                                                                 "\nterrain\\" + grid + "\nGrid\n12,12\n\n" + corners);
        if (!withImage) return;
        std::string ppm = "P6\n48 48\n255\n";
        for (int p = 0; p < 48 * 48; ++p)
            ppm += {static_cast<char>(colour.red), static_cast<char>(colour.green), static_cast<char>(colour.blue)};
        mTemp.write("data/terrain/source.ppm", ppm);
        const auto made = tool_test::run("/usr/bin/pamtotga", {"-rgb", "-norle", "source.ppm"},
                                         (mRoot / "data" / "terrain").string());
        ASSERT_EQ(made.exitCode, 0) << made.err;
        mTemp.write(std::string("data/") + std::string(image).replace(std::string(image).find('\\'), 1, "/"),
                    made.out);
    }
    // The rectangle WriteInputs gives the image and the grid, in arc-seconds.
    struct SGridRectangle {
        double south, west, north, east;
        bool Holds(const SPosition& p) const
        {
            return p.latitude >= south && p.latitude <= north && p.longitude.value() >= west &&
                   p.longitude.value() <= east;
        }
    };
    SGridRectangle GridRectangle(double inset) const
    {
        const SPosition& sw = mSouthWestTile.corners[0];
        const SPosition& ne = mNorthEastTile.corners[3];
        const double hair = 0.01;
        const double down = inset * (mSouthWestTile.corners[2].latitude - sw.latitude) - hair;
        const double across = inset * (mSouthWestTile.corners[1].longitude.value() - sw.longitude.value()) - hair;
        return {sw.latitude + down, sw.longitude.value() + across, ne.latitude - down, ne.longitude.value() - across};
    }
    // Flat 100 m but for a 2,000 m block in the middle of the centre tile;
    // `sign` turns the heights below sea level.
    void WriteGrid(const char* name, int sign = 1)
    {
        std::string ras;
        for (int y = 0; y < kGridSide; ++y)
            for (int x = 0; x < kGridSide; ++x) {
                const bool peak = (x == 5 || x == 6) && (y == 4 || y == 5);
                const int h = sign * (peak ? kPeakMetres : kFlatMetres);
                ras += {static_cast<char>((h >> 8) & 0xFF), static_cast<char>(h & 0xFF)};
            }
        mTemp.write(std::string("data/terrain/") + name, ras);
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::headlessMessageBoxes().shown()) texts.push_back(box.text);
        return texts;
    }
    std::filesystem::path Host(const std::string& name) const
    {
        return std::filesystem::absolute(platform::resolvePath(name));
    }
    std::filesystem::path TextureFile(int i, int j, const char* extension) const
    {
        return Host(tileTextureFile(mGx, mGz, tileTextureKey(mGx, mGz, i, j), false, extension));
    }
    // The area command on the camera's globe tile, 64-pixel textures.
    void RunArea(const std::string& typed, bool elevations = true, bool keep = true)
    {
        Answer({[&](toolkit::CStandardForm& form) {
            form.click(CNewSceneryDialog::IDC_SINGLE_TILE);
            form.type(CNewSceneryDialog::IDC_INPUT_FILE, typed);
            form.choose(CNewSceneryDialog::IDC_TEXTURE_SIZE, 0);
            if (form.checked(CNewSceneryDialog::IDC_ELEVATION_POINTS) != elevations)
                form.click(CNewSceneryDialog::IDC_ELEVATION_POINTS);
            if (form.checked(CNewSceneryDialog::IDC_KEEP_TEXTURES) != keep)
                form.click(CNewSceneryDialog::IDC_KEEP_TEXTURES);
            EXPECT_EQ(form.text(CNewSceneryDialog::IDC_TOLERANCE), "500");
            EXPECT_EQ(form.text(CNewSceneryDialog::IDC_GLOBE_X), std::to_string(mGx));
            form.click(toolkit::IDOK);
        }});
        ASSERT_TRUE(mApp->OnCommand(kCreateSceneryArea));
    }

    int mGx = 0, mGz = 0, mI = 0, mJ = 0;
    SGroundTileInfo mSouthWestTile, mNorthEastTile;
    std::string mOutsideName;
};

TEST_F(AreaTerrainTest, TheGlobeTileIsTexturedLiftedAndCutWhereItIsRough)
{
    WriteInputs("area.TXT", "terrain\\area.tga", kMain, "area.ras");
    WriteGrid("area.ras");
    SGroundTileInfo outsideBefore;
    Tile(mI + 2, mJ).GetTileInfo(outsideBefore);
    RunArea("terrain\\area.old");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_TRUE(gGlobe->TestFlags(CGlobe::kLoadScenery));

    const float flat = static_cast<float>(static_cast<int>(kFlatMetres * kMetresToFeet) / 4 * 4);
    for (int j = mJ - 1; j <= mJ + 1; ++j)
        for (int i = mI - 1; i <= mI + 1; ++i) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            ASSERT_EQ(std::filesystem::file_size(TextureFile(i, j, "RAW")), 64u * 64);
            EXPECT_FALSE(std::filesystem::exists(TextureFile(i, j, "TGA")));
            EXPECT_EQ(Tile(i, j).GetTextureName(), TextureFile(i, j, "RAW").filename().string());
            const bool centre = i == mI && j == mJ;
            EXPECT_EQ(Tile(i, j).GetTileKind(), centre ? 1 : 0);
            if (centre) continue;
            SGroundTileInfo info;
            Tile(i, j).GetTileInfo(info);
            EXPECT_FLOAT_EQ(static_cast<float>(info.corners[0].altitude), flat);
        }
    // The rough tile: cells, and its middle grid point on the peak.
    auto& rough = dynamic_cast<CAltitudeDetailTile&>(Tile(mI, mJ));
    int across = 0, down = 0;
    rough.GetCellCount(across, down);
    EXPECT_GE(across, 2);
    EXPECT_EQ(across, down);
    const float peak = static_cast<float>(static_cast<int>(kPeakMetres * kMetresToFeet) / 4 * 4);
    EXPECT_FLOAT_EQ(rough.GetGridAltitude(across / 2, down / 2), peak);
    EXPECT_FLOAT_EQ(rough.GetGridAltitude(0, 0), flat);

    // A tile outside the image keeps its texture; outside the grid its
    // elevations, but for the corners it shares with the lifted ground.
    EXPECT_FALSE(std::filesystem::exists(TextureFile(mI + 2, mJ, "RAW")));
    EXPECT_EQ(Tile(mI + 2, mJ).GetTextureName(), mOutsideName);
    SGroundTileInfo outside;
    Tile(mI + 2, mJ).GetTileInfo(outside);
    EXPECT_EQ(outside.corners[3].altitude, outsideBefore.corners[3].altitude);
    EXPECT_NE(static_cast<float>(outside.corners[3].altitude), flat);
    EXPECT_FLOAT_EQ(static_cast<float>(outside.corners[0].altitude), flat);
    EXPECT_FLOAT_EQ(static_cast<float>(outside.corners[2].altitude), flat);

    // The tile times are kept for the next run.
    EXPECT_EQ(gTileTimes.Count(), CTileTimeList::kCapacity);

    // Again with "Keep existing textures": a RAW of the right size stays as it is.
    const std::string marker(64 * 64, '\x07');
    tool_test::writeBytes(TextureFile(mI, mJ, "RAW"), marker);
    RunArea("terrain\\area");
    EXPECT_EQ(tool_test::readBytes(TextureFile(mI, mJ, "RAW")), marker);
    EXPECT_EQ(Tile(mI, mJ).GetTextureName(), TextureFile(mI, mJ, "RAW").filename().string());
    // Without it, the texture is cut again.
    RunArea("terrain\\area", true, false);
    EXPECT_NE(tool_test::readBytes(TextureFile(mI, mJ, "RAW")), marker);
}

// One globe tile built from a grid that covers only a few of its ground
// tiles: every point the grid covers takes it, in each tile that holds the
// point, so the lifted ground meets its neighbours without a crack; every
// other corner, grid point, tile kind and texture stays as it was (none is
// read from a sample mirrored or clamped into the grid).
TEST_F(AreaTerrainTest, APartialGridLeavesTheGroundBeyondItAsItWas)
{
    struct Case {
        const char* name;
        double inset;  // of a ground tile, drawn in on every side
        bool textures;
        int whollyLifted, touched;  // tiles inside the grid, tiles with a covered corner
        bool detailOnRim;           // the tile east of the middle one cut into 2 × 2 cells first
    };
    // The narrower grid first, so that the second finds its rim unlifted.
    const Case cases[] = {
            {"edges through the outer tiles, elevations alone", 0.5, false, 1, 9, true},
            {"edges on tile edges, textures and elevations", 0.0, true, 9, 25, false},
    };
    const float flat = static_cast<float>(static_cast<int>(kFlatMetres * kMetresToFeet) / 4 * 4);
    constexpr int kTiles = 64;
    struct STileState {
        SGroundTileInfo info;
        int kind = 0;
        std::string texture;
        std::vector<float> grid;  // a detail tile's grid points
    };
    auto state = [&](int i, int j) {
        STileState s;
        CGroundTile& tile = Tile(i, j);
        tile.GetTileInfo(s.info);
        s.kind = tile.GetTileKind();
        s.texture = tile.GetTextureName();
        if (auto* detail = dynamic_cast<CAltitudeDetailTile*>(&tile)) {
            int across = 0, down = 0;
            detail->GetCellCount(across, down);
            for (int z = 0; z <= down; ++z)
                for (int x = 0; x <= across; ++x) s.grid.push_back(detail->GetGridAltitude(x, z));
        }
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.textures ? "whole" : "part";
        WriteInputs((name + ".TXT").c_str(), ("terrain\\" + name + ".tga").c_str(), kMain, (name + ".ras").c_str(),
                    true, c.inset);
        WriteGrid((name + ".ras").c_str());
        const SGridRectangle grid = GridRectangle(c.inset);
        if (c.detailOnRim) {
            // Its western half lies inside the grid, its eastern grid points
            // outside; its edges fitted to its neighbours as the build fits them.
            SGroundTileInfo info;
            Tile(mI + 1, mJ).GetTileInfo(info);
            auto* detail = new CAltitudeDetailTile;
            detail->SetCellCount(2, 2);
            detail->Init(info);
            for (int z = 0; z <= 2; ++z)
                for (int x = 0; x <= 2; ++x) detail->SetGridAltitude(x, z, static_cast<float>(info.corners[0].altitude));
            gGlobe->ReplaceGroundTile(detail);
            gGlobe->FitTileEdgesToNeighbours(*detail);
        }
        std::vector<STileState> before;
        for (int j = 0; j < kTiles; ++j)
            for (int i = 0; i < kTiles; ++i) before.push_back(state(i, j));
        platform::headlessMessageBoxes().clear();
        Answer({[&](toolkit::CStandardForm& form) {
            form.click(CNewSceneryDialog::IDC_SINGLE_TILE);
            form.type(CNewSceneryDialog::IDC_INPUT_FILE, "terrain\\" + name);
            form.choose(CNewSceneryDialog::IDC_TEXTURE_SIZE, 0);
            form.setChecked(CNewSceneryDialog::IDC_TEXTURES, c.textures);
            form.setChecked(CNewSceneryDialog::IDC_ELEVATION_POINTS, true);
            form.setChecked(CNewSceneryDialog::IDC_ZERO_UNASSIGNED, false);
            form.click(toolkit::IDOK);
        }});
        ASSERT_TRUE(mApp->OnCommand(kCreateSceneryArea));
        EXPECT_EQ(Boxes(), std::vector<std::string>{});

        int wholly = 0, touched = 0, untouched = 0;
        for (int j = 0; j < kTiles; ++j)
            for (int i = 0; i < kTiles; ++i) {
                const STileState& was = before[static_cast<size_t>(kTiles * j + i)];
                const STileState now = state(i, j);
                const std::string at = std::to_string(i) + "," + std::to_string(j);
                int covered = 0;
                for (int corner = 0; corner < 4; ++corner) {
                    if (!grid.Holds(was.info.corners[corner])) {
                        EXPECT_EQ(now.info.corners[corner].altitude, was.info.corners[corner].altitude)
                                << at << " corner " << corner;
                        continue;
                    }
                    ++covered;
                    EXPECT_EQ(static_cast<float>(now.info.corners[corner].altitude), flat) << at << " corner " << corner;
                }
                if (covered == 0) {
                    ++untouched;
                    EXPECT_EQ(now.kind, was.kind) << at;
                    EXPECT_EQ(now.texture, was.texture) << at;
                    EXPECT_EQ(now.grid, was.grid) << at;
                    continue;
                }
                ++touched;
                if (covered < 4) continue;
                ++wholly;
                // Inside, the ground takes the grid as before: the peak's tile
                // is cut, a smooth one keeps its kind unless a new texture made
                // it a plain tile again.
                EXPECT_EQ(now.kind, i == mI && j == mJ ? 1 : c.textures ? 0 : was.kind) << at;
                if (c.textures) {
                    EXPECT_EQ(now.texture, TextureFile(i, j, "RAW").filename().string()) << at;
                }
            }
        if (c.detailOnRim) {
            // The grid points it covers take it, the others stay.
            const STileState& was = before[static_cast<size_t>(kTiles * mJ + mI + 1)];
            auto* detail = dynamic_cast<CAltitudeDetailTile*>(&Tile(mI + 1, mJ));
            ASSERT_NE(detail, nullptr);
            ASSERT_EQ(was.grid.size(), 9u);
            for (int z = 0; z <= 2; ++z) {
                EXPECT_EQ(detail->GetGridAltitude(0, z), flat) << z;
                EXPECT_EQ(detail->GetGridAltitude(2, z), was.grid[static_cast<size_t>(3 * z + 2)]) << z;
            }
            EXPECT_EQ(detail->GetGridAltitude(1, 1), flat);
        }
        EXPECT_EQ(wholly, c.whollyLifted);
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(untouched, kTiles * kTiles - c.touched);
    }
}

TEST_F(AreaTerrainTest, AMissingGridKeepsTheCornersOfTheTexturedTiles)
{
    WriteInputs("nogrid.TXT", "terrain\\area.tga", kMain, "none.ras");
    SGroundTileInfo before;
    Tile(mI, mJ).GetTileInfo(before);
    RunArea("terrain\\nogrid");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to open DEM file terrain\\none.ras."});
    SGroundTileInfo after;
    Tile(mI, mJ).GetTileInfo(after);
    for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(after.corners[c].altitude, before.corners[c].altitude) << c;
    EXPECT_EQ(std::filesystem::file_size(TextureFile(mI, mJ, "RAW")), 64u * 64);
    EXPECT_EQ(Tile(mI, mJ).GetTextureName(), TextureFile(mI, mJ, "RAW").filename().string());
}

TEST_F(AreaTerrainTest, EndsEarlyWithoutUsableInputs)
{
    WriteInputs("noimage.TXT", "terrain\\missing.tga", kMain, "area.ras", false);
    WriteGrid("area.ras");
    struct Case {
        const char* typed;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
            {"", {}},
            {"terrain\\absent", {}},
            {"terrain\\noimage", {"Source targa image (terrain\\missing.tga) not found"}},
    };
    // The three commands are the program's own and run only in scenery mode.
    for (int id : {kCreateSceneryArea, kCreateDetailTile, kCreateGlobeTileTexture}) {
        EXPECT_EQ(gEditorCommandHandlers.count(id), 1u) << id;
        EXPECT_TRUE(mApp->GetCommandState(id)->enabled) << id;
        mApp->SetActiveMode(3);
        EXPECT_FALSE(mApp->GetCommandState(id)->enabled) << id;
        mApp->SetActiveMode(0);
    }
    for (const Case& c : cases) {
        platform::headlessMessageBoxes().clear();
        RunArea(c.typed);
        EXPECT_EQ(Boxes(), c.boxes) << c.typed;
        EXPECT_FALSE(std::filesystem::exists(TextureFile(mI, mJ, "RAW"))) << c.typed;
        EXPECT_EQ(Tile(mI, mJ).GetTileKind(), 0) << c.typed;
    }
}

TEST_F(AreaTerrainTest, DetailTilesFadeTheirEdgesAndTakeTheSignedGrid)
{
    WriteInputs("blend.TXT", "terrain\\blend.tga", kBlend, "area.ras");
    WriteInputs("detail.TXT", "terrain\\detail.tga", kMain, "below.ras");
    WriteGrid("below.ras", -1);
    Answer({[&](toolkit::CStandardForm& form) {
        form.choose(CCreateDetailTileDlg::IDC_DATA_KIND, 1);
        form.type(CCreateDetailTileDlg::IDC_INFO_FILE, "terrain\\detail");
        form.type(CCreateDetailTileDlg::IDC_BLEND_FILE, "terrain\\blend");
        form.choose(CCreateDetailTileDlg::IDC_TEXTURE_SIZE, 0);
        form.type(CCreateDetailTileDlg::IDC_X_TILES, "4");
        form.type(CCreateDetailTileDlg::IDC_Z_TILES, "4");
        form.type(CCreateDetailTileDlg::IDC_FROM_X, std::to_string(mI));
        form.type(CCreateDetailTileDlg::IDC_TO_X, std::to_string(mI));
        form.type(CCreateDetailTileDlg::IDC_FROM_Z, std::to_string(mJ));
        form.type(CCreateDetailTileDlg::IDC_TO_Z, std::to_string(mJ));
        form.click(toolkit::IDOK);
    }});
    ASSERT_TRUE(mApp->OnCommand(kCreateDetailTile));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    auto* tile = dynamic_cast<CTextureDetailTile*>(&Tile(mI, mJ));
    ASSERT_NE(tile, nullptr);
    char folder[40];
    std::snprintf(folder, sizeof folder, "DATA\\D%03d%03d\\D%03d%03d", mGx, mGz, mI, mJ);
    char temp[40];
    std::snprintf(temp, sizeof temp, "DATA\\D%03d%03d\\TEMP.TGA", mGx, mGz);
    EXPECT_FALSE(std::filesystem::exists(Host(temp)));
    for (int cz = 0; cz < 4; ++cz)
        for (int cx = 0; cx < 4; ++cx) {
            SCOPED_TRACE(std::to_string(cx) + "," + std::to_string(cz));
            char name[16];
            std::snprintf(name, sizeof name, "%08X.RAW", tileTextureKey(mI, mJ, cx, cz));
            EXPECT_EQ(tile->GetCellTextureName(cx, cz), name);
            const std::string raw = tool_test::readBytes(Host(std::string(folder) + "\\" + name));
            const std::string act = tool_test::readBytes(Host(std::string(folder) + "\\" + name).replace_extension(".ACT"));
            ASSERT_EQ(raw.size(), 64u * 64);
            ASSERT_EQ(act.size(), 768u);
            auto colour = [&](int r, int c) {
                const int index = static_cast<uint8_t>(raw[static_cast<size_t>(r) * 64 + c]);
                return SAreaTerrainColour{static_cast<uint8_t>(act[3 * index]), static_cast<uint8_t>(act[3 * index + 1]),
                               static_cast<uint8_t>(act[3 * index + 2])};
            };
            const bool west = cx == 0, east = cx == 3, south = cz == 0, north = cz == 3;
            if (!west && !east && !south && !north) {
                // Inside the covered range: the main image alone.
                EXPECT_EQ(colour(32, 32), kMain);
                continue;
            }
            // On the rim: the edge pixel of each ramp shows the blend image
            // (a corner sub-tile is faded from both of its sides), the far
            // side nearly the main one.
            const int edgeRow = south ? 63 : north ? 0 : 32, edgeColumn = west ? 0 : east ? 63 : 32;
            const SAreaTerrainColour edge = colour(edgeRow, edgeColumn), far = colour(63 - edgeRow, 63 - edgeColumn);
            EXPECT_NEAR(edge.red, kBlend.red, 6);
            EXPECT_NEAR(edge.green, kBlend.green, 6);
            EXPECT_GT(far.red, 150);
            EXPECT_LT(far.green, 80);
        }
    // Grid points inside the tile hold the signed grid heights; its rim is
    // fitted to the plain neighbours.
    for (int z = 1; z < 4; ++z)
        for (int x = 1; x < 4; ++x) {
            const double feet = tile->GetGridAltitude(x, z);
            EXPECT_TRUE(std::fabs(feet + kPeakMetres * kMetresToFeet) < 1e-3 ||
                        std::fabs(feet + kFlatMetres * kMetresToFeet) < 1e-3)
                    << x << "," << z << ": " << feet;
        }
}

TEST_F(AreaTerrainTest, AMissingBlendImageChangesNoTile)
{
    WriteInputs("detail.TXT", "terrain\\detail.tga", kMain, "area.ras");
    WriteInputs("noblend.TXT", "terrain\\noblend.tga", kBlend, "area.ras", false);
    WriteGrid("area.ras");
    Answer({[&](toolkit::CStandardForm& form) {
        form.choose(CCreateDetailTileDlg::IDC_DATA_KIND, 1);
        form.type(CCreateDetailTileDlg::IDC_INFO_FILE, "terrain\\detail");
        form.type(CCreateDetailTileDlg::IDC_BLEND_FILE, "terrain\\noblend");
        form.type(CCreateDetailTileDlg::IDC_FROM_X, std::to_string(mI));
        form.type(CCreateDetailTileDlg::IDC_TO_X, std::to_string(mI));
        form.type(CCreateDetailTileDlg::IDC_FROM_Z, std::to_string(mJ));
        form.type(CCreateDetailTileDlg::IDC_TO_Z, std::to_string(mJ));
        form.click(toolkit::IDOK);
    }});
    ASSERT_TRUE(mApp->OnCommand(kCreateDetailTile));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Source targa image (terrain\\noblend.tga) not found"});
    EXPECT_EQ(Tile(mI, mJ).GetTileKind(), 0);
}

TEST_F(AreaTerrainTest, GlobeTileTextureInFourQuartersFramedInBlue)
{
    WriteInputs("globe.TXT", "terrain\\globe.tga", kMain, "area.ras");
    const std::vector<std::string> tiles = {"FULLTEX1", "FULLTEX2", "FULLTEX3", "FULLTEX4"};
    Answer({[&](toolkit::CStandardForm& form) {
        form.type(CCreateGlobeTileTextureDlg::IDC_INPUT_FILE, "terrain\\globe");
        form.choose(CCreateGlobeTileTextureDlg::IDC_TEXTURE_SIZE, 2);
        form.click(toolkit::IDOK);
    }});
    ASSERT_TRUE(mApp->OnCommand(kCreateGlobeTileTexture));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_TRUE(gGlobe->TestFlags(CGlobe::kLoadScenery));
    char folder[16];
    std::snprintf(folder, sizeof folder, "DATA\\d%03d%03d", mGx, mGz);
    EXPECT_FALSE(std::filesystem::exists(Host(std::string(folder) + "\\FULLTILE.RAW")));
    // Decoded by ImageMagick through the palette: rows of 512 RGB pixels.
    std::vector<std::string> pictures;
    for (const std::string& name : tiles) {
        const std::filesystem::path raw = Host(std::string(folder) + "\\" + name + ".RAW");
        ASSERT_EQ(std::filesystem::file_size(raw), 262144u) << name;
        EXPECT_FALSE(std::filesystem::exists(raw.parent_path() / (name + ".TGA")));
        const auto decoded = tool_test::run(
                "/usr/bin/convert", {"-size", "512x512", "-depth", "8", "gray:" + name + ".RAW", "(", "-size", "256x1",
                                     "-depth", "8", "rgb:" + name + ".ACT", ")", "-interpolate", "Integer", "-clut",
                                     "-depth", "8", "rgb:-"},
                raw.parent_path().string());
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        ASSERT_EQ(decoded.out.size(), 512u * 512 * 3);
        pictures.push_back(decoded.out);
    }
    auto at = [&](int row, int column) {
        const std::string& p = pictures[(row / 512) * 2 + column / 512];
        const size_t i = 3 * (static_cast<size_t>(row % 512) * 512 + column % 512);
        return SAreaTerrainColour{static_cast<uint8_t>(p[i]), static_cast<uint8_t>(p[i + 1]), static_cast<uint8_t>(p[i + 2])};
    };
    for (int k = 0; k < 1024; k += 7)
        for (int border : {0, 1, 1022, 1023}) {
            EXPECT_EQ(at(border, k), (SAreaTerrainColour{0, 0, 128})) << border << " " << k;
            EXPECT_EQ(at(k, border), (SAreaTerrainColour{0, 0, 128})) << k << " " << border;
        }
    // The middle of a ground tile's block: the image over the 3 × 3 tiles,
    // green over the tiles outside it.
    auto block = [&](int i, int j) {
        const int row = 1024 - 16 * j - 8, column = 16 * i + 8;
        return at(2 + row * 1020 / 1024, 2 + column * 1020 / 1024);
    };
    EXPECT_EQ(block(mI, mJ), kMain);
    EXPECT_EQ(block(mI - 1, mJ + 1), kMain);
    EXPECT_EQ(block(mI + 2, mJ), (SAreaTerrainColour{0, 128, 0}));
    EXPECT_EQ(block(mI, mJ - 2), (SAreaTerrainColour{0, 128, 0}));
}

}  // namespace

// The ground-type editor and its slicers over a hand-made shoreline: the
// classification of tiles, the files the slicers write, Esc between blocks,
// the test shoreline file and the tool menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/terrain_editors/ground_type_editor.h"
#include "editor/terrain_editors/terrain_console.h"
#include "editor/terrain_editors/tile_slicer.h"
#include "foundation/errors/vrk_exception.h"
#include "golden_image.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "render/draw2d/console_font.h"
#include "render/video/engine_timer.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/ground/shoreline.h"
#include "terrain_editor_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace terrain_test;

// Each test starts with an editor of its own, so codes, extents and exit flag left by one test
// can't reach the next.
class GroundTypeEditorTest : public TerrainEditorTest {
protected:
    void SetUp() override
    {
        TerrainEditorTest::SetUp();
        editor = std::make_unique<CGroundTypeEditor>();
    }
    void TearDown() override
    {
        // The editor goes before the base fixture is taken down, the reverse of SetUp, so it never
        // outlives the surroundings it was built in.
        editor.reset();
        TerrainEditorTest::TearDown();
    }
    // The ground area of a tile file, read as the database reads it.
    std::unique_ptr<CGroundArea> readArea(const std::string& name) const
    {
        // The stream is handed a pointer into this string, so the string has to stay alive and
        // unchanged until ReadObject has returned.
        std::string bytes = coastFile(name);
        auto area = std::make_unique<CGroundArea>();
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('none'), false, kBinaryStream);
        area->ReadObject(stream, true);
        return area;
    }
    // Errors thrown by a command pass straight through to the caller; the command table test
    // relies on that.
    void run(const char* line) { editor->ExecuteCommand(VRKStr(line)); }

    std::unique_ptr<CGroundTypeEditor> editor;
};

TEST_F(GroundTypeEditorTest, HighDetailSliceClassifiesGroundTilesByLevel)
{
    writeText(root_ / "coast" / "gshhs_i.b", handMadeShoreline());
    editor->SliceHighDetail(kGlobeX, kGlobeZ);
    const std::string detail = coastFile(GroundDetailFileName(kGlobeX, kGlobeZ));
    // One byte for each of the 64 x 64 ground tiles of a globe tile. The assertion stops the test
    // before the loop indexes a shorter file.
    ASSERT_EQ(detail.size(), 4096u);
    struct SCase {
        int32_t x, z;  // from the globe tile's south-west ground tile
        int32_t code;
        bool file;
        const char* what;
    };
    // Codes 1 and 2 stand alone, while code 3 goes with a ground area file of the tile's own. The
    // island is land again although it lies inside the lake, so nesting counts.
    const SCase cases[] = {
        {7, 7, 1, false, "land"},
        {14, 14, 2, false, "lake"},
        {20, 20, 1, false, "island in the lake"},
        {4, 20, 3, true, "the coast"},
        {10, 20, 3, true, "the lake shore"},
        {22, 18, 3, true, "the island shore"},
        {50, 50, 2, false, "open sea, a block without coastline"},
        {2, 2, 2, false, "open sea beside the coast"},
    };
    for (const SCase& c : cases) {
        // The area files are named by ground tile numbers that run over the whole globe, 64 to a
        // globe tile, so the offset is added to the globe tile's first ground tile.
        const int32_t x = 64 * kGlobeX + c.x, z = 64 * kGlobeZ + c.z;
        // The bytes run along z first: the coast tile {4, 20} is byte 4 * 64 + 20 = 276.
        EXPECT_EQ(detail[static_cast<size_t>(c.x * 64 + c.z)], c.code) << c.what;
        const std::string name = GroundAreaFileName(x, z);
        // Checked for plain tiles too, so that a needless file for land or open water fails as
        // well as a missing one.
        ASSERT_EQ(hasCoastFile(name), c.file) << c.what;
        if (!c.file) continue;
        const auto area = readArea(name);
        EXPECT_EQ(area->x, x) << c.what;
        EXPECT_EQ(area->z, z) << c.what;
        // Water is the base on all three kinds of shore, lake and island included, and the
        // polygons are laid over it.
        EXPECT_EQ(area->defaultType, kGroundWater) << c.what;
        ASSERT_TRUE(area->polygons) << c.what;
        EXPECT_GT(area->polygons->GetPolygonCount(), 0) << c.what;
    }
}

TEST_F(GroundTypeEditorTest, HighDetailSliceWithoutShorelineWritesNothing)
{
    // The shoreline is there, but the slice asks for a globe tile five columns away from it, so
    // the missing file is not due to missing input.
    writeText(root_ / "coast" / "gshhs_i.b", handMadeShoreline());
    editor->SliceHighDetail(kGlobeX + 5, kGlobeZ);
    EXPECT_FALSE(hasCoastFile(GroundDetailFileName(kGlobeX + 5, kGlobeZ)));
}

TEST_F(GroundTypeEditorTest, WorldSliceStopsOnEscapeBetweenBlocksAndKeepsItsFiles)
{
    const std::string tileFile = "gt010130.gtp";
    // Esc goes down once the globe tile's file is there.
    cad_test::gOnFrame = [&] {
        if (fs::exists(root_ / "coast" / tileFile)) gKeyState[cad_keys::kEsc] = 1;
    };
    editor->SliceWorld("gshhs_c.b");
    // Only the hook sets the key, so a zero here, with the file present below, means that the
    // slicer took the key press.
    EXPECT_EQ(gKeyState[cad_keys::kEsc], 0);
    EXPECT_TRUE(hasCoastFile(tileFile));
    EXPECT_TRUE(fs::exists(root_ / "models" / "st0008.mdl"));
    // The shoreline's globe tile got its own file; the land around it in
    // its block none; the blocks before it are sea; the blocks after it
    // were never sliced.
    EXPECT_EQ(editor->codes[kGlobeX * 256 + kGlobeZ], kTileCodeOwnFile);
    EXPECT_EQ(editor->codes[(kGlobeX + 1) * 256 + kGlobeZ], kTileCodeWater);
    EXPECT_EQ(editor->codes[5 * 256 + 60], kTileCodeWater);
    // Column 16 begins the next block, as blocks are 16 globe tiles wide.
    EXPECT_EQ(editor->codes[16 * 256 + kGlobeZ], kTileCodeNone);
    EXPECT_EQ(editor->codes[5 * 256 + 200], kTileCodeNone);
}

TEST_F(GroundTypeEditorTest, RectangleSliceAcrossLongitudeZeroTakesBothEdgeColumns)
{
    // Positions are latitude, then longitude, in seconds of arc: 350 degrees is 1260000. The first
    // longitude is the larger number because the rectangle runs east over zero.
    editor->SetExtents(SPosition(10.0 * 3600, 350.0 * 3600, 0.0), SPosition(20.0 * 3600, 10.0 * 3600, 0.0));
    ASSERT_EQ(editor->world, 0);
    editor->SliceRectangle("gshhs_c.b");
    // Latitude 15 lies inside the rectangle; dividing by 16 turns the globe tile row into a block
    // row.
    const int32_t row = CGlobe::GlobeTileZ(SPosition(15.0 * 3600, 0.0, 0.0)) / 16;
    // Sixteen block columns cover 360 degrees, 22.5 each: longitude 350 falls in column 15 and
    // longitude 10 in column 0.
    for (const int32_t column : {15, 0}) EXPECT_EQ(editor->codes[(column * 16) * 256 + row * 16], kTileCodeWater) << column;
    // A slicer that simply ran from the lower column to the higher would fill these columns as
    // well.
    for (int32_t column = 1; column < 15; ++column)
        EXPECT_EQ(editor->codes[(column * 16) * 256 + row * 16], kTileCodeNone) << column;
}

TEST_F(GroundTypeEditorTest, DataWritesTheTestShorelineWithWrappedLongitudes)
{
    run("data");
    const std::string file = coastFile("poly.b");
    // A header of 36 bytes and six points of 8 bytes make 84. The size is asserted first because
    // the reader below doesn't check its offsets.
    ASSERT_EQ(file.size(), 36u + 6u * 8u);
    auto at = [&](size_t offset) {
        // Numbers are stored with the high byte first. The casts to uint8_t matter: 10000000 is
        // 0x989680, and its byte 0x98 would be negative as a signed char and spoil the bits above
        // it.
        return static_cast<int32_t>((static_cast<uint8_t>(file[offset]) << 24) |
                                    (static_cast<uint8_t>(file[offset + 1]) << 16) |
                                    (static_cast<uint8_t>(file[offset + 2]) << 8) | static_cast<uint8_t>(file[offset + 3]));
    };
    EXPECT_EQ(at(4), 6);   // points
    EXPECT_EQ(at(8), 0);   // level
    EXPECT_EQ(file[32], 0);
    EXPECT_EQ(file[33], 1);  // crosses longitude 0
    // Longitudes west of zero are stored from 0 to 360, so -10 appears as 350, while latitudes
    // keep their sign.
    const int32_t longitudes[] = {10, 5, 350, 355, 350, 5};
    const int32_t latitudes[] = {0, -10, -10, 0, 5, 10};
    for (size_t i = 0; i < 6; ++i) {
        // Millionths of a degree, longitude before latitude: point 2 has 350000000 at offset 52
        // and -10000000 at offset 56.
        EXPECT_EQ(at(36 + 8 * i), longitudes[i] * 1000000) << i;
        EXPECT_EQ(at(40 + 8 * i), latitudes[i] * 1000000) << i;
    }
}

TEST_F(GroundTypeEditorTest, CommandsTakeTheirWordsAndPassTheRestOn)
{
    struct SCase {
        const char* line;
        const char* error;  // "" when the line is accepted
    };
    // In the last case "high" has nothing after it and is taken as a file name.
    const SCase cases[] = {
        {"test", ""},
        {"test exit", ""},
        {"test bogus", "Unknown command"},
        {"prime missing.b out.b", "File not found missing.b"},
        {"slice missing.b", "File not found missing.b"},
        {"slice high", "File not found high"},
    };
    for (const SCase& c : cases) {
        std::string error;
        try {
            run(c.line);
        } catch (const VRK_WinException& e) {
            error = e.getMessage();
        }
        // Only the beginning is compared, so a message may go on after it. An empty expectation
        // matches any text here; the next check is the one that catches an unexpected error.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.line;
        EXPECT_EQ(error.empty(), std::string(c.error).empty()) << c.line << ": " << error;
    }
    EXPECT_EQ(editor->exitFlag, 1);  // "test exit" handed "exit" on
}

TEST_F(GroundTypeEditorTest, ShowGlobeTilesWithoutDatabaseDrawsNothingButWaitsForAKey)
{
    // The key is queued before the command runs, since the command returns only after its wait. A
    // count of 1 shows that the key was used.
    cad_test::setTyped("x");
    run("show globe tiles");
    EXPECT_EQ(cad_test::gTypedNext, 1u);
}

TEST_F(GroundTypeEditorTest, ToolMenuOffersBothToolsAndLeavesOnEscape)
{
    std::vector<uint8_t> menu;
    int frames = 0;
    bool first = false, second = false;
    // The menu, then the coastline editor's two frames (Esc read in the
    // second), then the menu again, left with Esc.
    cad_test::gOnFrame = [&] {
        ++frames;
        if (frames == 1) {
            // Copied now because later frames draw over the screen.
            menu = pixels_;
            first = shows(menu, "1. Interactive Coastline Editor", 0, kConsoleGlyphRows);
            second = shows(menu, "2. Older coastline slicer", 0, 2 * kConsoleGlyphRows);
            putKey('1');
        }
        // The coastline editor reads Esc from the key state, whereas the menu takes it as a typed
        // character, 27.
        if (frames == 2) gKeyState[cad_keys::kEsc] = 1;
        // Later frames would get Esc too, so a menu that missed the first one can still end, and
        // the frame count then fails.
        if (frames >= 4) putKey(27);
    };
    runGroundTypeEditorMenu();
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    if (const char* shot = std::getenv("ZAV_EDITOR_SHOTS")) {
        // The menu is put back on the screen buffer before the capture, which would otherwise show
        // the last frame.
        pixels_ = menu;
        golden::writePng(std::string(shot) + "/ground_type_menu.png", captureScreen());
    }
}

TEST_F(GroundTypeEditorTest, MapShowsTheSlicedTiles)
{
    writeText(root_ / "coast" / "gshhs_i.b", handMadeShoreline());
    editor->SliceHighDetail(kGlobeX, kGlobeZ);
    // The map is zoomed to the globe tile; its middle is the island.
    const auto [lon, lat] = tileMiddle(64 * kGlobeX + 22, 64 * kGlobeZ + 22);
    int32_t x = 0, y = 0;
    // tileMiddle gives degrees with longitude first; SPosition wants seconds with latitude first.
    editor->LatLonToScreen(SPosition(lat * 3600.0, lon * 3600.0, 0.0), x, y);
    // The screen buffer holds rows of 640 pixels, and the map paints a tile in the colour of its
    // code.
    EXPECT_EQ(pixels_[static_cast<size_t>(y * 640 + x)], tileCodeColour(kTileCodeLand));
    const auto [seaLon, seaLat] = tileMiddle(64 * kGlobeX + 1, 64 * kGlobeZ + 1);
    editor->LatLonToScreen(SPosition(seaLat * 3600.0, seaLon * 3600.0, 0.0), x, y);
    EXPECT_EQ(pixels_[static_cast<size_t>(y * 640 + x)], tileCodeColour(kTileCodeWater));
    if (const char* shot = std::getenv("ZAV_EDITOR_SHOTS"))
        golden::writePng(std::string(shot) + "/ground_type_slice.png", captureScreen());
}

}  // namespace

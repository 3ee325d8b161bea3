// The normal ground tile command in the editor started headless on the
// sample world: the texture cut for the tile under the camera, the corner
// elevations from the RAS grid and what reaches the half-tile files, and the
// messages of missing or unusable inputs.
#include "editor/app/edit_app.h"
#include "editor/app/editor_forms.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/edit_object.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/toolkit/standard_form.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "support/editor_app_fixture.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Command numbers given to OnCommand. The first opens dialog 3008, which Run answers; the second
// is used here just to check when commands are enabled.
constexpr int kCreateNormalTile = 40021;
constexpr int kConvertUSGSDem = 40071;
// Feet per metre, 3937/1200 to seven decimals. The grid's metres times this give the altitudes
// expected of the corners: 100 becomes 328.08333 and -200 becomes -656.16666.
constexpr double kNormalMetresToFeet = 3.2808333;

// Heights of the 2 × 2 grid in metres, the northern row first.
constexpr int kHeights[4] = {-200, 100, 1000, -28};

// What the user enters in the dialog. textureSize is a position in the size list, not a pixel
// count: 0 gives 64 pixels a side and 1 gives 128, as the file sizes checked below show. The
// defaults suit a test that names just the info file.
struct SUserChoice {
    std::string infoFile;
    int textureSize = 1;
    bool elevations = true;
};

// Each test works on the one ground tile under the camera object. SetUp notes that tile's state,
// WriteInputs builds input files fitted to its corners, Run issues the command with scripted
// answers, and Boxes, Corners and TextureFile show what came of it.
class NormalTileTest : public test_support::EditAppTest {
protected:
    // The tile is noted after one idle pass and before any command, so mBefore holds the untouched
    // corners. Message boxes shown while starting are dropped last, so that Boxes lists just those
    // of the command.
    void SetUp() override
    {
        EditAppTest::SetUp();
        Start();
        mApp->OnIdle(0);
        ASSERT_NE(gCameraObject, nullptr);
        mAt = gCameraObject->GetPosition();
        Tile().GetTileInfo(mBefore);
        platform::headlessMessageBoxes().clear();
    }
    // The dialog keeps its last file name and size in static members, which outlive the form and
    // would prefill the next test's dialog. The changed mark of the globe is cleared ahead of the
    // base class's teardown.
    void TearDown() override
    {
        CCreateNormalTileDlg::sInfoFile.clear();
        CCreateNormalTileDlg::sTextureSize = 1;
        gGlobeChanged = 0;
        EditAppTest::TearDown();
    }

    // Looked up anew at each call instead of being kept, because paging the globe away and back
    // can leave another tile object at the same place.
    CGroundTile& Tile() const
    {
        CGroundTile* tile = gGlobe->GetGroundTile(mAt);
        EXPECT_NE(tile, nullptr);
        return *tile;
    }
    // The description of an image and a grid whose rectangles are the tile's
    // grown by `margin` degrees each way (the grid's moved `shift` degrees north).
    void WriteInputs(const char* name, double margin = 0.0005, double shift = 0.0, const char* image = "terrain\\sample.tga",
                     const char* grid = "terrain\\sample.ras", const char* size = "2,2")
    {
        // Positions are held in arc seconds and written as decimal degrees with a hemisphere
        // letter: 122400 becomes 34.000000N. The sample tile has to lie north of the equator for
        // the N to be right.
        auto latitude = [](double arcSeconds) {
            char text[40];
            std::snprintf(text, sizeof text, "%.6fN", arcSeconds / 3600.0);
            return std::string(text);
        };
        // Longitudes count eastwards through the full circle of 1296000 arc seconds, so a west
        // longitude is what is left of it: 878400 gives 417600 / 3600, written 116.000000W.
        auto longitude = [](double arcSeconds) {
            // West longitudes as the files write them.
            char text[40];
            std::snprintf(text, sizeof text, "%.6fW", (1296000.0 - arcSeconds) / 3600.0);
            return std::string(text);
        };
        const SPosition& sw = mBefore.corners[0];
        const SPosition& ne = mBefore.corners[3];
        // Degrees to arc seconds: the usual margin of 0.0005 is 1.8 arc seconds on each side, and
        // a shift of 1.0 is 3600, far more than the margin can make up for.
        const double m = margin * 3600.0, s = shift * 3600.0;
        // Exactly 18 lines, blank ones counted: a title, then the image's path, label and two
        // corners, then the grid's path, label, size and two corners. Just the last two latitudes
        // take the shift, so a shifted file still has an image that covers the tile.
        const std::string text = "Sample\n" + std::string(image) + "\nImage\n" + latitude(sw.latitude - m) + "\n" +
                                 longitude(sw.longitude.value() - m) + "\n\n" + latitude(ne.latitude + m) + "\n" +
                                 longitude(ne.longitude.value() + m) + "\n\n" + grid + "\nGrid\n" + size + "\n\n" +
                                 latitude(sw.latitude - m + s) + "\n" + longitude(sw.longitude.value() - m) + "\n\n" +
                                 latitude(ne.latitude + m + s) + "\n" + longitude(ne.longitude.value() + m) + "\n";
        mTemp.write(std::string("data/terrain/") + name, text);
        // West half red, east half blue, written by netpbm.
        std::string ppm = "P6\n64 64\n255\n";
        // Three bytes a pixel, rows from the top. The left 32 columns are 200,30,40 and the others
        // 10,20,230, the two colours looked for later in the finished texture.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) ppm += x < 32 ? std::string("\xC8\x1E\x28", 3) : std::string("\x0A\x14\xE6", 3);
        mTemp.write("data/terrain/sample.ppm", ppm);
        // The converter runs inside the terrain folder and writes the image to its standard
        // output, which is why made.out becomes the file. The options ask for true colour without
        // run-length packing.
        const auto made = tool_test::run("/usr/bin/pamtotga", {"-rgb", "-norle", "sample.ppm"}, (mRoot / "data" / "terrain").string());
        ASSERT_EQ(made.exitCode, 0) << made.err;
        mTemp.write("data/terrain/sample.tga", made.out);
        std::string ras;
        // Each height is a signed 16-bit number with its high byte first: -200 is FF 38 and 1000
        // is 03 E8. The four samples make 8 bytes, the figure quoted in the message about a short
        // file.
        for (int h : kHeights) ras += {static_cast<char>((h >> 8) & 0xFF), static_cast<char>(h & 0xFF)};
        mTemp.write("data/terrain/sample.ras", ras);
    }
    // Runs the command with the user's answers in dialog 3008 (none: Cancel).
    void Run(const std::optional<SUserChoice>& choice)
    {
        // Called while the modal form waits. The choice is captured by value because the hook
        // stays installed after Run has returned.
        toolkit::gModalFormIdle = [choice](toolkit::CStandardForm& form) {
            if (choice) {
                form.type(CCreateNormalTileDlg::IDC_INFO_FILE, choice->infoFile);
                form.choose(CCreateNormalTileDlg::IDC_TEXTURE_SIZE, choice->textureSize);
                // A click turns the box over, so it is clicked just when its state differs from
                // the one wanted.
                if (form.checked(CCreateNormalTileDlg::IDC_ELEVATION_POINTS) != choice->elevations)
                    form.click(CCreateNormalTileDlg::IDC_ELEVATION_POINTS);
                form.click(toolkit::IDOK);
            }
            // Reached with the form still open when there is no choice or when OK did not close
            // it. Ending it here keeps the modal loop from waiting for a user who never comes.
            if (!form.ended()) form.end(toolkit::IDCANCEL);
        };
        ASSERT_TRUE(mApp->OnCommand(kCreateNormalTile));
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::headlessMessageBoxes().shown()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
    std::vector<double> Corners() const
    {
        SGroundTileInfo info;
        Tile().GetTileInfo(info);
        return {info.corners[0].altitude, info.corners[1].altitude, info.corners[2].altitude, info.corners[3].altitude};
    }
    std::vector<double> CornersBefore() const
    {
        return {mBefore.corners[0].altitude, mBefore.corners[1].altitude, mBefore.corners[2].altitude,
                mBefore.corners[3].altitude};
    }
    // The tile's texture files, host paths.
    std::string TextureFile(const char* extension) const
    {
        // The ground tile indices count over the whole globe, 64 to a globe tile, while the key
        // wants the index within the globe tile: index 64 * gx + 5 becomes 5. The folder name pads
        // both globe numbers to three digits, so 12 and 7 give d012007.
        const int gx = CGlobe::GlobeTileX(mAt), gz = CGlobe::GlobeTileZ(mAt);
        const uint32_t key = tileTextureKey(gx, gz, CGlobe::GroundTileIndexX(mAt) - 64 * gx,
                                            CGlobe::GroundTileIndexZ(mAt) - 64 * gz);
        char name[64];
        std::snprintf(name, sizeof name, "DATA\\d%03d%03d\\%08X.%s", gx, gz, key, extension);
        return std::filesystem::absolute(platform::resolvePath(name)).string();
    }

    SPosition mAt;
    // The tile before any command. It supplies both the rectangles written to the input files and
    // the corner altitudes that must survive a refused command.
    SGroundTileInfo mBefore;
};

TEST_F(NormalTileTest, PaintsTheTileAndLiftsItsCornersToTheSignedGrid)
{
    WriteInputs("sample.TXT");
    // The name is typed without an extension, yet the file read is sample.TXT.
    Run(SUserChoice{"terrain\\sample"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    // A 2 × 2 grid over the tile: each corner falls on its own sample, south
    // to the southern row only exactly on the grid's edge, so the southern
    // corners read the northern row here.
    const std::vector<double> expected = {kHeights[0] * kNormalMetresToFeet, kHeights[1] * kNormalMetresToFeet,
                                          kHeights[0] * kNormalMetresToFeet, kHeights[1] * kNormalMetresToFeet};
    std::vector<double> corners = Corners();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(corners[i], expected[i], 1e-6) << i;

    // The texture: 128 pixels a side, red in the west, blue in the east.
    const std::string raw = tool_test::readBytes(TextureFile("RAW"));
    const std::string act = tool_test::readBytes(TextureFile("ACT"));
    // One palette index for each of 128 × 128 pixels, and a palette of 256 colours with three
    // bytes each.
    ASSERT_EQ(raw.size(), 16384u);
    ASSERT_EQ(act.size(), 768u);
    // Looks a pixel up through the palette: row 64, column 10 is byte 64 * 128 + 10 = 8202 of the
    // RAW file, and its value times three is the place in the ACT file. The casts to uint8_t
    // matter where char is signed, as 200 would otherwise read as -56.
    auto colour = [&](int r, int c) {
        const int index = static_cast<uint8_t>(raw[static_cast<size_t>(r) * 128 + c]);
        return std::to_string(static_cast<uint8_t>(act[3 * index])) + "," +
               std::to_string(static_cast<uint8_t>(act[3 * index + 1])) + "," +
               std::to_string(static_cast<uint8_t>(act[3 * index + 2]));
    };
    // Both columns lie well away from the tile's edges and from the seam near column 64, so
    // blending at the seam cannot alter them.
    EXPECT_EQ(colour(64, 10), "200,30,40");
    EXPECT_EQ(colour(64, 117), "10,20,230");
    EXPECT_FALSE(std::filesystem::exists(TextureFile("TGA")));
    EXPECT_EQ(Tile().GetTextureName(), std::filesystem::path(TextureFile("RAW")).filename().string());

    // The half tiles were saved: with nothing left to save on paging, the
    // tile read again far away and back has the new corners.
    gGlobeChanged = 0;
    // 30 degrees to the south takes the viewer far enough for the tile to be paged out; coming
    // back reads it from its file. With the changed mark cleared beforehand, nothing but the
    // command itself can have saved it.
    gGlobe->SetViewerPosition(SPosition(mAt.latitude - 30 * 3600.0, mAt.longitude.value(), 0.0));
    gGlobe->SetViewerPosition(mAt);
    corners = Corners();
    // The tolerance is wider than above because these altitudes have been through the file.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(corners[i], expected[i], 0.01) << i;
}

TEST_F(NormalTileTest, WithoutElevationPointsTheCornersStay)
{
    WriteInputs("sample.TXT");
    // The typed name's own extension gives way to ".TXT".
    Run(SUserChoice{"terrain\\sample.old", 0, false});
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    // Compared exactly, not within a tolerance: without elevation points the corners must not be
    // written at all.
    EXPECT_EQ(Corners(), CornersBefore());
    EXPECT_EQ(std::filesystem::file_size(TextureFile("RAW")), 64u * 64);
}

TEST_F(NormalTileTest, MessagesOfMissingAndUnusableInputs)
{
    WriteInputs("sample.TXT");
    WriteInputs("noimage.TXT", 0.0005, 0.0, "terrain\\missing.tga");
    WriteInputs("nodem.TXT", 0.0005, 0.0, "terrain\\sample.tga", "terrain\\none.ras");
    WriteInputs("outside.TXT", 0.0005, 1.0);
    // The size line claims 3 × 2 samples, 12 bytes, while the grid file holds 8.
    WriteInputs("short.TXT", 0.0005, 0.0, "terrain\\sample.tga", "terrain\\sample.ras", "3,2");
    mTemp.write("data/terrain/twelve.TXT", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n1,1\n");
    struct Case {
        const char* typed;
        bool elevations;
        std::vector<std::string> boxes;
        bool textured;
        bool lifted;
    };
    // The rows show which faults stop the command before the texture. A short info file, a missing
    // image or a grid file smaller than its stated size leaves no texture. A grid that cannot be
    // opened or does not cover the tile is reported, but the texture is still cut. With elevations
    // off, the same bad grids raise no message. An empty or unknown info file name ends quietly.
    const Case cases[] = {
            {"", true, {}, false, false},
            {"terrain\\absent", true, {}, false, false},
            {"terrain\\noimage", true, {"Error: Source targa image (terrain\\missing.tga) not found"}, false, false},
            {"terrain\\nodem", true, {"Error: Unable to open DEM file terrain\\none.ras."}, true, false},
            {"terrain\\nodem", false, {}, true, false},
            {"terrain\\outside", true, {"Error: The ground tile lies outside the grid of DEM file terrain\\sample.ras."}, true, false},
            {"terrain\\short", true,
             {"Error: Elevation file terrain\\sample.ras holds 8 bytes, fewer than the 12 of its grid of 3 by 2 samples."},
             false, false},
            {"terrain\\short", false, {}, true, false},
            {"terrain\\twelve", true, {"Error: Scenery info file terrain\\twelve.TXT has 12 of its 18 lines."}, false, false},
    };
    for (const Case& c : cases) {
        // Takes away the texture of the case before, so that finding one afterwards proves this
        // case made it.
        std::filesystem::remove(TextureFile("RAW"));
        platform::headlessMessageBoxes().clear();
        Run(SUserChoice{c.typed, 1, c.elevations});
        EXPECT_EQ(Boxes(), c.boxes) << c.typed;
        for (const auto& box : platform::headlessMessageBoxes().shown()) {
            EXPECT_EQ(box.icon, platform::MessageBoxIcon::Stop);
            EXPECT_TRUE(box.hasOwner);
        }
        EXPECT_EQ(std::filesystem::exists(TextureFile("RAW")), c.textured) << c.typed;
        // Holds for each row, those that got a texture included: no corner moves unless the grid
        // could be used.
        EXPECT_EQ(Corners(), CornersBefore()) << c.typed;
    }
    // Cancel changes nothing either.
    platform::headlessMessageBoxes().clear();
    Run(std::nullopt);
    EXPECT_TRUE(Boxes().empty());
    // The last row of the table had its texture removed and made none, so a file here could come
    // just from the cancelled command.
    EXPECT_FALSE(std::filesystem::exists(TextureFile("RAW")));
}

TEST_F(NormalTileTest, TheCommandsAreEnabledOnlyInSceneryMode)
{
    // Mode 0 is the scenery mode and 3 stands for another one. The handler must be registered in
    // either case, so that the disabled state comes from the mode and not from a missing handler.
    for (int id : {kCreateNormalTile, kConvertUSGSDem}) {
        EXPECT_TRUE(mApp->GetCommandState(id)->enabled) << id;
        mApp->SetActiveMode(3);
        EXPECT_FALSE(mApp->GetCommandState(id)->enabled) << id;
        mApp->SetActiveMode(0);
        EXPECT_EQ(gEditorCommandHandlers.count(id), 1u) << id;
    }
    // In another mode the command does not run: no dialog opens.
    int opened = 0;
    toolkit::gModalFormIdle = [&](toolkit::CStandardForm& form) {
        ++opened;
        form.end(toolkit::IDCANCEL);
    };
    mApp->SetActiveMode(3);
    mApp->OnCommand(kCreateNormalTile);
    mApp->OnCommand(kConvertUSGSDem);
    EXPECT_EQ(opened, 0);
    // The counterpart of the check above: in scenery mode each command opens one dialog. This
    // shows that the count of 0 was due to the mode and not to a hook that is never called.
    mApp->SetActiveMode(0);
    mApp->OnCommand(kCreateNormalTile);
    mApp->OnCommand(kConvertUSGSDem);
    EXPECT_EQ(opened, 2);
}

}  // namespace

// The Tile and Globe menu commands that repair and level the globe tile
// under the camera object, in the editor started headless on the sample
// world: stamping, world tiles, forced elevation, airport levelling and the
// seam repairs. The user's answers come from scripted dialogs.
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/terrain/edge_cleanup.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/tile_texture.h"
#include "globe/ground_tile.h"
#include "globe/texture_detail_tile.h"
#include "render/images/color_tables.h"
#include "scenery/airports/airport.h"
#include "scenery/database/database.h"
#include "scenery/database/record_arrays.h"
#include "scenery/navigation/navigation_record_fields.h"
#include "shell/toolkit/standard_form.h"
#include "sim/sample_airport.h"
#include "support/editor_app_fixture.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using toolkit::IDCANCEL;
using toolkit::IDOK;
using Reply = std::function<void(toolkit::CStandardForm&)>;

// Command numbers handed to OnCommand() and GetCommandState(). They are repeated here by value, so
// they have to follow any renumbering of the application's menu.
constexpr int kCleanupGlobeEdges = 40068;
constexpr int kFlattenAirports = 40069;
constexpr int kFixGlobeContinuity = 40070;
constexpr int kCreateWorldTiles = 40057;
constexpr int kForceElevation = 40058;
constexpr int kSelectStampingTexture = 40054;
constexpr int kStampTexture = 40055;
constexpr int kStampMultiple = 40056;
constexpr int kCreateSceneryImage = 40040;

// The tests share one pattern: Answer() queues the replies for the dialogs, OnCommand() runs the
// menu command, which opens its dialogs and uses the replies up in order, and the test then looks
// at the tiles, the files and the message boxes. Everything is placed relative to mHome, the
// camera's position at the start. PageOutAndBack() separates what is merely in memory from what
// has reached the files.
class GlobeTileCommandsTest : public test_support::EditAppTest {
protected:
    void SetUp() override
    {
        EditAppTest::SetUp();
        Start();
        mApp->OnIdle(0);
        ASSERT_NE(gCameraObject, nullptr);
        mHome = gCameraObject->GetPosition();
        mGlobeX = CGlobe::GlobeTileX(mHome);
        mGlobeZ = CGlobe::GlobeTileZ(mHome);
        // A globe tile is 64 by 64 ground tiles, and the ground tile index counts across the whole
        // globe. Taking off 64 times the globe tile's index leaves 0 to 63, which is what
        // GetGroundTileInGlobeTile() is given.
        mTileX = CGlobe::GroundTileIndexX(mHome) - 64 * mGlobeX;
        mTileZ = CGlobe::GroundTileIndexZ(mHome) - 64 * mGlobeZ;
        // Messages shown while the editor started are dropped, so Boxes() reports those of the
        // command under test.
        platform::headlessMessageBoxes().clear();
    }
    void TearDown() override
    {
        // Both are globals that outlive the application object. A gGlobeChanged of 1 left by one
        // test would break the next one that expects 0.
        toolkit::gModalFormIdle = nullptr;
        gGlobeChanged = 0;
        EditAppTest::TearDown();
    }
    // Builds a reply that fills the fields in the given order and presses OK; an empty list just
    // presses OK. The fields are captured by value because the reply runs later, when the command
    // opens its dialog.
    static Reply Type(std::vector<std::pair<int, std::string>> fields)
    {
        return [fields](toolkit::CStandardForm& form) {
            for (const auto& [id, text] : fields) form.type(id, text);
            form.click(IDOK);
        };
    }
    static Reply Cancel()
    {
        return [](toolkit::CStandardForm& form) { form.click(IDCANCEL); };
    }
    // The indices are used as they are, with no step into the next globe tile. Since the tests
    // reach two tiles east of the camera and one tile in the other directions, the sample camera
    // must stand at least that far inside its globe tile. After paging, the tests look a tile up
    // again instead of keeping the old pointer.
    CGroundTile* Tile(int i, int j) const { return gGlobe->GetGroundTileInGlobeTile(mGlobeX, mGlobeZ, i, j); }
    // The camera's ground tile moved by (di, dj).
    CGroundTile* Near(int di, int dj) const { return Tile(mTileX + di, mTileZ + dj); }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        // A box becomes one string, such as "Notice: Total disk space savings: 64K".
        for (const auto& box : platform::headlessMessageBoxes().shown()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
    // The viewer goes far enough for the globe to page all its tiles out
    // (saving them when it must), and comes back.
    void PageOutAndBack() const
    {
        SPosition far = mHome;
        // Four degrees north, 14400 seconds of arc.
        far.latitude += 4.0 * 3600.0;
        gGlobe->SetViewerPosition(far);
        // Without this check a tile that had stayed in memory would make the later comparisons
        // pass without the files being read.
        EXPECT_FALSE(gGlobe->IsGroundTileLoaded(mHome));
        gGlobe->SetViewerPosition(mHome);
    }
    // The host path of a file of the camera's globe tile folder.
    std::string GlobeTileHost(const std::string& name) const
    {
        // The editor's paths use backslashes, so they go through resolvePath() before the standard
        // file functions can open them.
        return platform::resolvePath(globeTileFolder(mGlobeX, mGlobeZ) + "\\" + name);
    }

    SPosition mHome;
    int mGlobeX = 0, mGlobeZ = 0, mTileX = 0, mTileZ = 0;
};

// ---------------------------------------------------------------- stamping

TEST_F(GlobeTileCommandsTest, StampingNeedsAChosenTexture)
{
    const std::string before = Near(0, 0)->GetTextureName();
    // Both ways in are closed: the menu entries are disabled, and the command sent directly leaves
    // the tile's texture as it was.
    EXPECT_FALSE(mApp->GetCommandState(kStampTexture)->enabled);
    EXPECT_FALSE(mApp->GetCommandState(kStampMultiple)->enabled);
    mApp->OnCommand(kStampTexture);
    EXPECT_EQ(Near(0, 0)->GetTextureName(), before);

    // The dialog is opened three times, and each opening takes the next reply: cancel, choose,
    // cancel.
    Answer({Cancel(), Type({{CSelectStampDlg::IDC_TEXTURE_PATH, "stamp.raw"}}), Cancel()});
    mApp->OnCommand(kSelectStampingTexture);
    EXPECT_EQ(gStampingTexture, "");
    mApp->OnCommand(kSelectStampingTexture);
    EXPECT_EQ(gStampingTexture, "stamp.raw");
    EXPECT_TRUE(mApp->GetCommandState(kStampTexture)->enabled);
    // The dialog shows the texture chosen; Cancel keeps it.
    mApp->OnCommand(kSelectStampingTexture);
    EXPECT_EQ(gStampingTexture, "stamp.raw");
}

// Ctrl+Space stamps the tile under the camera and saves it: the stamp
// survives the tile's paging out and in again.
TEST_F(GlobeTileCommandsTest, StampTextureReachesTheFiles)
{
    // Setting the global directly stands in for the selection dialog.
    gStampingTexture = "stamp.raw";
    // The neighbour's name is taken beforehand to show that the stamp stays on one tile.
    const std::string neighbour = Near(1, 0)->GetTextureName();
    mApp->OnCommand(kStampTexture);
    EXPECT_EQ(Near(0, 0)->GetTextureName(), "stamp.raw");
    EXPECT_EQ(Near(1, 0)->GetTextureName(), neighbour);
    PageOutAndBack();
    EXPECT_EQ(Near(0, 0)->GetTextureName(), "stamp.raw");
    // A bare file name is looked for in the folder of the tile's own globe tile.
    EXPECT_EQ(Near(0, 0)->GetTexturePath(), globeTileFolder(mGlobeX, mGlobeZ) + "\\stamp.raw");
}

TEST_F(GlobeTileCommandsTest, StampMultipleStampsTheDialogsRange)
{
    gStampingTexture = "first.raw";
    using D = CStampMultipleDlg;
    struct SCase {
        int fromX, fromZ, toX, toZ;
        const char* texture;
        int stamped;
    };
    // Near the camera, so that the range is in memory.
    const int x = mTileX, z = mTileZ;
    // Both ends of the range count: x to x + 2 is three columns and z to z + 1 is two rows, so six
    // tiles are stamped. When the first column is past the last, no tile is.
    const SCase cases[] = {
            {x, z, x + 2, z + 1, "other.raw", 6},
            {x + 2, z, x, z + 1, "other.raw", 0},  // inverted: nothing
            {x, z, x, z, "plain", 1},              // no extension: untextured
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fromX - x);
        // These six tiles are the largest range in the table. Giving them all the same earlier
        // texture means the count below holds only this case's stamps, not those of the case
        // before.
        for (int i = x; i <= x + 2; ++i)
            for (int j = z; j <= z + 1; ++j) Tile(i, j)->SetTexture("before.raw");
        Answer({Type({{D::IDC_FROM_X, std::to_string(c.fromX)},
                       {D::IDC_FROM_Z, std::to_string(c.fromZ)},
                       {D::IDC_TO_X, std::to_string(c.toX)},
                       {D::IDC_TO_Z, std::to_string(c.toZ)},
                       {D::IDC_TEXTURE_PATH, c.texture}})});
        mApp->OnCommand(kStampMultiple);
        int stamped = 0;
        for (int i = x; i <= x + 2; ++i)
            for (int j = z; j <= z + 1; ++j) {
                const CGroundTile* tile = Tile(i, j);
                // The name without an extension leaves the tile untextured, so there the flag is
                // counted instead of a matching name.
                if (std::string(c.texture) == "plain")
                    stamped += tile->IsUntextured();
                else
                    stamped += tile->GetTextureName() == c.texture;
            }
        EXPECT_EQ(stamped, c.stamped);
        // The dialog's texture is for this stamping only.
        EXPECT_EQ(gStampingTexture, "first.raw");
    }
}

// A texture detail tile in the middle of a stamped row keeps its own texture
// and cells, in memory and in the files; the tiles beside it are stamped.
TEST_F(GlobeTileCommandsTest, StampingPassesOverTextureDetailTiles)
{
    // The detail tile is built from the description of the tile it replaces, so it takes the same
    // place and corners.
    SGroundTileInfo info;
    Near(1, 0)->GetTileInfo(info);
    // ReplaceGroundTile() hands this object to the globe, and the test does not delete it.
    auto* detail = new CTextureDetailTile;
    detail->Init(info);
    // The 2 by 2 cells are set up before one of them is named; (1, 1) is the last of the four.
    detail->SetCellCount(2, 2);
    detail->SetTexture("detail.raw");
    detail->SetCellTextureName(1, 1, "cell.raw");
    gGlobe->ReplaceGroundTile(detail);
    ASSERT_EQ(Near(1, 0), detail);

    using D = CStampMultipleDlg;
    gStampingTexture = "first.raw";
    Answer({Type({{D::IDC_FROM_X, std::to_string(mTileX)},
                  {D::IDC_FROM_Z, std::to_string(mTileZ)},
                  {D::IDC_TO_X, std::to_string(mTileX + 2)},
                  {D::IDC_TO_Z, std::to_string(mTileZ)},
                  {D::IDC_TEXTURE_PATH, "other.raw"}})});
    mApp->OnCommand(kStampMultiple);
    // The first pass looks at memory and then pages everything out and in, so the second pass
    // looks at what came back from the files.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "paged out and in");
        EXPECT_EQ(Near(0, 0)->GetTextureName(), "other.raw");
        EXPECT_EQ(Near(2, 0)->GetTextureName(), "other.raw");
        // The cast also shows that the tile comes back from the files as a detail tile and not as
        // a plain one.
        const auto* kept = dynamic_cast<const CTextureDetailTile*>(Near(1, 0));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetTextureName(), "detail.raw");
        EXPECT_EQ(kept->GetCellTextureName(1, 1), "cell.raw");
        PageOutAndBack();
    }
}

// ---------------------------------------------------------------- forced elevation

TEST_F(GlobeTileCommandsTest, ForceElevationLevelsTheTileAndTheCornersItShares)
{
    Answer({Type({{CForceElevationDlg::IDC_ELEVATION, "500"}})});
    mApp->OnCommand(kForceElevation);
    // The command marks the globe as changed; the cancelled dialog in the next test must not.
    EXPECT_EQ(gGlobeChanged, 1);

    using C = CGroundTile;
    struct SShared {
        int di, dj, corner;
    };
    // Sixteen corners meet at the tile's four points: its own four, two on each of the four tiles
    // beside it and one on each of the four diagonal ones. The tile to the east, for example,
    // shares its two west corners. If a neighbour kept its old altitude, the ground would show a
    // step along the shared edge.
    const SShared shared[] = {
            {0, 0, C::kSouthWest}, {0, 0, C::kSouthEast}, {0, 0, C::kNorthWest}, {0, 0, C::kNorthEast},
            {-1, 0, C::kSouthEast}, {-1, 0, C::kNorthEast}, {1, 0, C::kSouthWest}, {1, 0, C::kNorthWest},
            {0, 1, C::kSouthWest},  {0, 1, C::kSouthEast},  {0, -1, C::kNorthWest}, {0, -1, C::kNorthEast},
            {-1, 1, C::kSouthEast}, {1, 1, C::kSouthWest},  {-1, -1, C::kNorthEast}, {1, -1, C::kNorthWest},
    };
    for (const SShared& s : shared)
        EXPECT_DOUBLE_EQ(Near(s.di, s.dj)->GetCorner(s.corner).altitude, 500.0) << s.di << "," << s.dj << " " << s.corner;
    // The level tile reaches the files when the globe pages it out.
    PageOutAndBack();
    for (int corner = 0; corner < 4; ++corner) EXPECT_DOUBLE_EQ(Near(0, 0)->GetCorner(corner).altitude, 500.0) << corner;
}

TEST_F(GlobeTileCommandsTest, ForceElevationDialogStartsAtCornerZeroAndCancelChangesNothing)
{
    SGroundTileInfo before;
    Near(0, 0)->GetTileInfo(before);
    std::string shown;
    // This reply reads the field before it cancels, which Cancel() alone would not do. It may hold
    // references to the locals because the dialog runs within the OnCommand() call below.
    Answer({[&](toolkit::CStandardForm& form) {
        shown = form.text(CForceElevationDlg::IDC_ELEVATION);
        form.click(IDCANCEL);
    }});
    mApp->OnCommand(kForceElevation);
    // The dialog shows the altitude as text, so it is compared within a hundredth.
    EXPECT_NEAR(std::stof(shown), before.corners[0].altitude, 0.01);
    SGroundTileInfo after;
    Near(0, 0)->GetTileInfo(after);
    for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(after.corners[corner].altitude, before.corners[corner].altitude);
    EXPECT_EQ(gGlobeChanged, 0);
}

// ---------------------------------------------------------------- world tiles

// The tile under the camera carries a texture file of its own; the command
// deletes it, counts what it freed and makes the tile a world tile.
TEST_F(GlobeTileCommandsTest, WorldTilesDeleteOnlyTheTilesOwnTextures)
{
    // The name is made from the tile's place in the globe, and that is how a file counts as the
    // tile's own.
    const uint32_t key = tileTextureKey(mGlobeX, mGlobeZ, mTileX, mTileZ);
    const std::string own = tileTextureName(key, false);
    const std::string raw = GlobeTileHost(own);
    const std::string act = GlobeTileHost(texturePaletteFile(own));
    const std::string outside = (mRoot / "victim.raw").string();
    const std::string drive = platform::resolvePath("C:\\x.raw");
    struct SCase {
        const char* what;
        std::string name;             // the tile's texture
        std::string file;             // the file that name reaches
        size_t bytes;
        bool palette;
        bool stampedTwice;            // the tile east of it names the same texture
        const char* message;
        bool deleted;
    };
    // The palette counts only when it exists, and the fraction is dropped: 65536 + 768 = 66304
    // bytes are 64.75K, shown as 64K. A file is kept, and counted as 0K, when a second tile names
    // it or when the texture's name leads out of the globe tile's folder.
    const SCase cases[] = {
            {"own", own, raw, 65536, true, false, "Notice: Total disk space savings: 64K", true},
            // Without its palette: 63.5K, and not 64.25K.
            {"own without palette", own, raw, 65024, false, false, "Notice: Total disk space savings: 63K", true},
            {"stamped twice", own, raw, 65536, true, true, "Notice: Total disk space savings: 0K", false},
            {"outside the folder", "..\\victim.raw", outside, 65536, false, false, "Notice: Total disk space savings: 0K", false},
            {"a drive", "C:\\x.raw", drive, 65536, false, false, "Notice: Total disk space savings: 0K", false},
            {"art", "art\\x.raw", platform::resolvePath("art\\x.raw"), 65536, false, false,
             "Notice: Total disk space savings: 0K", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        tool_test::writeBytes(c.file, std::string(c.bytes, '\x20'));
        // The case before may have left its palette behind, as the one stamped twice does, and it
        // would be added to this case's sum.
        std::filesystem::remove(act);
        if (c.palette) tool_test::writeBytes(act, std::string(768, '\x21'));
        Near(0, 0)->SetTexture(c.name.c_str());
        if (c.stampedTwice) Near(1, 0)->SetTexture(c.name.c_str());
        platform::headlessMessageBoxes().clear();
        // With no fields to fill, this reply is a plain OK.
        Answer({Type({})});
        mApp->OnCommand(kCreateWorldTiles);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(std::filesystem::exists(c.file), !c.deleted);
        // The palette shares the fate of its texture: both go or both stay.
        if (c.palette) {
            EXPECT_EQ(std::filesystem::exists(act), !c.deleted);
        }
        // Whatever happened to the files, the tile is a world tile now.
        EXPECT_EQ(Near(0, 0)->GetTexturePath().rfind("art\\", 0), 0u) << Near(0, 0)->GetTexturePath();
        // Files that had to survive are removed here; for a file already deleted, remove() does
        // nothing.
        std::filesystem::remove(c.file);
    }
}

TEST_F(GlobeTileCommandsTest, WorldTilesCancelChangesNothing)
{
    // A texture of its own makes a change visible, and the empty box list shows that the command
    // ended before its notice of the savings.
    Near(0, 0)->SetTexture("mine.raw");
    Answer({Cancel()});
    mApp->OnCommand(kCreateWorldTiles);
    EXPECT_EQ(Near(0, 0)->GetTextureName(), "mine.raw");
    EXPECT_TRUE(Boxes().empty());
}

// ---------------------------------------------------------------- airports

TEST(AirportSearchKeys, OneGlobeTileAroundTheRangeRowsClamped)
{
    struct SCase {
        int x0, z0, x1, z1;
        std::vector<std::string> keys;
    };
    // A key is three digits of column and three of row, listed row by row from west to east.
    // Columns go round the globe, so the neighbours of 0 are 255 and 1. Rows end at the poles: row
    // 0 has no row below it and row 255 none above, which leaves six keys instead of nine.
    const SCase cases[] = {
            {0, 100, 0, 100, {"255099", "000099", "001099", "255100", "000100", "001100", "255101", "000101", "001101"}},
            {255, 100, 255, 100, {"254099", "255099", "000099", "254100", "255100", "000100", "254101", "255101", "000101"}},
            {10, 0, 10, 0, {"009000", "010000", "011000", "009001", "010001", "011001"}},
            {10, 255, 10, 255, {"009254", "010254", "011254", "009255", "010255", "011255"}},
    };
    for (const SCase& c : cases) EXPECT_EQ(airportSearchKeys(c.x0, c.z0, c.x1, c.z1), c.keys) << c.x0 << "," << c.z0;
}

// The sample airport's elevation in its database record.
int32_t sampleAirportElevation(int globeX, int globeZ)
{
    CDatabase table;
    table.OpenWithIndex("airport", "aprtglob", "rb", true);
    char key[8];
    // Six digits and the closing zero fit the eight bytes. The search is given the length 6, so
    // the zero is not part of the key.
    std::snprintf(key, sizeof key, "%03d%03d", globeX, globeZ);
    const CAirportRecordArray records(table, table.Find(key, 6));
    // The cell also holds the sample's second field: SMP is the one.
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        SAirportRecord record;
        records.GetAt(i, record);
        // The field's three letters start at byte 4 and are compared by length, since no zero need
        // follow them. The elevation is a 32-bit integer at byte 109.
        if (std::string(reinterpret_cast<const char*>(record.bytes) + 4, 3) == "SMP") return recordInt32(record.bytes, 109);
    }
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // 0 returned.
    ADD_FAILURE() << "no SMP in cell " << key;
    return 0;
}

// Ground 150 ft above the database elevation is levelled at the database
// elevation; 250 ft above, at the ground's own height.
TEST_F(GlobeTileCommandsTest, FlattenAirportsChoosesTheLevelByTheTolerance)
{
    const SPosition airport = sampleAirportPoint();
    // The command works on the camera's globe tile, so the airport has to lie in the same one.
    ASSERT_EQ(CGlobe::GlobeTileX(airport), mGlobeX);
    ASSERT_EQ(CGlobe::GlobeTileZ(airport), mGlobeZ);
    // The elevation comes from the record, so the cases hold for whatever height the sample
    // airport is given.
    const int32_t database = sampleAirportElevation(mGlobeX, mGlobeZ);
    SPosition southWest = airport, northEast = airport;
    // The rectangle reaches 300 seconds of arc each way from the airport.
    southWest.latitude -= 300.0, southWest.longitude = southWest.longitude.value() - 300.0;
    northEast.latitude += 300.0, northEast.longitude = northEast.longitude.value() + 300.0;
    // Each pair is the ground's height before the command and the level expected after it. The
    // tolerance lies between the two differences, 150 and 250 feet.
    const std::pair<double, double> cases[] = {{database + 150.0, database}, {database + 250.0, database + 250.0}};
    for (const auto& [ground, level] : cases) {
        SCOPED_TRACE(ground);
        // The viewer goes to the airport first so that the tiles to be raised are in memory, and
        // returns before the command, which is to start from the camera's usual place.
        gGlobe->SetViewerPosition(airport);
        gGlobe->FlattenRectangle(southWest, northEast, static_cast<float>(ground));
        gGlobe->SetViewerPosition(mHome);
        RecordRefreshes();
        mApp->OnCommand(kFlattenAirports);
        // The command must leave the camera where it was and scenery loading switched on.
        EXPECT_EQ(gCameraObject->GetPosition(), mHome);
        EXPECT_TRUE(gGlobe->TestFlags(CGlobe::kLoadScenery));
        EXPECT_GE(mTileFake.refreshes, 1);
        // Levelled and saved: the level survives paging out.
        PageOutAndBack();
        // The height is read with the viewer at the airport again, so that it comes from tiles
        // loaded there after the paging.
        gGlobe->SetViewerPosition(airport);
        EXPECT_NEAR(gGlobe->GetElevation(airport, true), level, 0.01);
        gGlobe->SetViewerPosition(mHome);
    }
}

// ---------------------------------------------------------------- seams

TEST_F(GlobeTileCommandsTest, CleanupGlobeEdgesRepairsTheCamerasGlobeTile)
{
    // Two textures of one palette side by side near the camera.
    std::string palette(768, '\0');
    // Entries 10 to 229 each get a colour of their own, the low five bits of the index in red and
    // the rest in green: 10 gives red 80, green 0, and 229 gives red 40, green 56. No two pixel
    // values then look alike when colours are matched.
    for (int e = 10; e <= 229; ++e) palette[3 * e] = static_cast<char>((e % 32) * 8), palette[3 * e + 1] = static_cast<char>((e / 32) * 8);
    const std::string pixels[2] = {tool_test::patternBytes(4096, 1), tool_test::patternBytes(4096, 2)};
    std::string names[2];
    for (int k = 0; k < 2; ++k) {
        std::string bytes = pixels[k];
        // The pattern's bytes are folded into 10 to 229, the entries filled above. The cast keeps
        // bytes of 128 and more from becoming negative, which would give indices below 10.
        for (char& b : bytes) b = static_cast<char>(10 + static_cast<unsigned char>(b) % 220);
        // k = 0 is the camera's tile and k = 1 the one east of it, so the two textures meet at one
        // seam.
        names[k] = tileTextureName(tileTextureKey(mGlobeX, mGlobeZ, mTileX + k, mTileZ), false);
        tool_test::writeBytes(GlobeTileHost(names[k]), bytes);
        tool_test::writeBytes(GlobeTileHost(texturePaletteFile(names[k])), palette);
    }
    // The screen palette and the colour map are global, so copies are taken to show that the
    // command leaves them as it found them.
    std::vector<PaletteEntry> paletteBefore(gPalette, gPalette + 256);
    std::vector<uint8_t> mapBefore(gColorMap, gColorMap + kColorMapSize);

    mApp->OnCommand(kCleanupGlobeEdges);

    const std::string west = tool_test::readBytes(GlobeTileHost(names[0]));
    const std::string east = tool_test::readBytes(GlobeTileHost(names[1]));
    // The textures overlap by two pixels on either side of the seam: columns 62 and 63 of the west
    // one equal columns 2 and 3 of the east one, and columns 0 and 1 of the east one equal columns
    // 60 and 61 of the west one. The two outer rows at top and bottom are left out, as they lie on
    // the seams with the tiles to the north and south.
    for (int row = 2; row <= 61; ++row)
        for (int n = 0; n < 2; ++n) {
            ASSERT_EQ(west[static_cast<size_t>(row * 64 + 62 + n)], east[static_cast<size_t>(row * 64 + 2 + n)]) << row;
            ASSERT_EQ(east[static_cast<size_t>(row * 64 + n)], west[static_cast<size_t>(row * 64 + 60 + n)]) << row;
        }
    // The entries are compared by their three colours, leaving out anything else they may hold.
    EXPECT_TRUE(std::equal(paletteBefore.begin(), paletteBefore.end(), gPalette, [](const PaletteEntry& a, const PaletteEntry& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }));
    EXPECT_TRUE(std::equal(mapBefore.begin(), mapBefore.end(), gColorMap));
}

TEST_F(GlobeTileCommandsTest, FixGlobeContinuityPutsTheViewerBack)
{
    mApp->OnCommand(kFixGlobeContinuity);
    SPosition viewer;
    gGlobe->GetViewerPosition(viewer);
    EXPECT_EQ(viewer, mHome);
    EXPECT_TRUE(gGlobe->TestFlags(CGlobe::kLoadScenery));
    // The tile under the camera must be loaded again, not just the viewer's position restored.
    EXPECT_NE(Near(0, 0), nullptr);
}

// ---------------------------------------------------------------- scenery image

TEST(SceneryImageSizes, ListEntriesAndPixels)
{
    // Entries 0 to 5 are the sizes 8 to 256, each twice the one before. Any other number here,
    // even 512, selects entry 3, which is 64 pixels.
    const std::pair<int, int> entries[] = {{8, 0}, {16, 1}, {32, 2}, {64, 3}, {128, 4}, {256, 5}, {512, 3}, {7, 3}, {0, 3}};
    for (const auto& [pixels, entry] : entries) EXPECT_EQ(sceneryImageSizeEntry(pixels), entry) << pixels;
    // "512   (128 Meg)", "1024 (1024 Meg)" and no choice draw 32-pixel squares.
    const std::pair<int, int> sizes[] = {{0, 8}, {3, 64}, {5, 256}, {6, 32}, {7, 32}, {-1, 32}};
    // For entries 0 to 5 this is the way back, so 3 gives 64. It is no full inverse: 512 pixels
    // select entry 3, not 6.
    for (const auto& [entry, pixels] : sizes) EXPECT_EQ(sceneryImagePixels(entry), pixels) << entry;
}

// Adds the scenery image dialog to the globe tile fixture. Create() runs the command with a
// scripted reply and notes the output path the dialog offered. The images and text files are then
// read by relative names, so they are expected in the working folder.
class SceneryImageTest : public GlobeTileCommandsTest {
protected:
    // The dialog's choices: 8 pixels a tile, the given checks, OK.
    void Create(bool grid, bool numbers, const std::string& output = "")
    {
        using D = CCreateSceneryImageDlg;
        // Cleared first, so a path found here afterwards came from the dialog of this call.
        mShownPath.clear();
        Answer({[=, this](toolkit::CStandardForm& form) {
            // The offered path is read before anything is typed over it.
            mShownPath = form.text(D::IDC_OUTPUT);
            form.choose(D::IDC_PIXELS, 0);
            form.setChecked(D::IDC_GRID, grid);
            form.setChecked(D::IDC_TEXT, numbers);
            // With no output given, the field is left alone and the dialog's own name is used.
            if (!output.empty()) form.type(D::IDC_OUTPUT, output);
            form.click(IDOK);
        }});
        mApp->OnCommand(kCreateSceneryImage);
    }
    std::string Named(const char* extension) const
    {
        char name[32];
        // Three digits each for the globe tile's column and row: tile (5, 90) would give
        // D005090.RAW.
        std::snprintf(name, sizeof name, "D%03d%03d.%s", mGlobeX, mGlobeZ, extension);
        return name;
    }
    std::string mShownPath;
};

// With grid lines and tile numbers: a 512 x 512 image of the three values
// only (ImageMagick's histogram), and the text file of the image.
TEST_F(SceneryImageTest, WritesTheImageAndTheTextFileInTheWorkingFolder)
{
    Create(true, true);
    EXPECT_EQ(mShownPath, Named("RAW"));
    const std::string raw = tool_test::readBytes(Named("RAW"));
    // 64 tiles of 8 pixels make 512 a side, and 512 * 512 pixels of one byte each are 262144
    // bytes.
    ASSERT_EQ(raw.size(), 262144u);
    const auto histogram = tool_test::run(tool_test::kConvert,
                                          {"-size", "512x512", "-depth", "8", "gray:" + Named("RAW"), "-format", "%c",
                                           "histogram:info:-"},
                                          std::filesystem::current_path().string());
    ASSERT_EQ(histogram.exitCode, 0) << histogram.err;
    std::vector<std::string> grays;
    // Each grey value in the histogram is cut out with its brackets, so a fourth value anywhere in
    // the image would lengthen the list and fail the comparison.
    for (size_t at = histogram.out.find("gray("); at != std::string::npos; at = histogram.out.find("gray(", at + 1))
        grays.push_back(histogram.out.substr(at, histogram.out.find(')', at) - at + 1));
    EXPECT_EQ(grays, (std::vector<std::string>{"gray(0)", "gray(2)", "gray(255)"})) << histogram.out;

    std::vector<std::string> lines;
    std::ifstream text(Named("TXT"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Eight heading lines, two of them blank, then one for each of the 64 * 64 tiles, then the
    // line with the image's size.
    ASSERT_EQ(lines.size(), 8u + 4096u + 1u);
    EXPECT_EQ(lines[0].rfind(" Upper Left Image Lat: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind(" Lower Left Image Lat: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Upper Right Image Lat: ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Lower Right Image Lat: ", 0), 0u);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5].rfind("Feet Per Pixel (Lat): ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("Feet Per Pixel (Lon): ", 0), 0u);
    EXPECT_EQ(lines[7], "");
    // Tile 0001 is the north-west tile: its south-west corner lies on the
    // image's west edge, one tile below the north-west corner.
    EXPECT_EQ(lines[8].rfind("Tile 0001, Lat: ", 0), 0u);
    EXPECT_EQ(lines[8 + 4095].rfind("Tile 4096, Lat: ", 0), 0u);
    EXPECT_EQ(lines[8].substr(lines[8].find(", Lon: ")), lines[1].substr(lines[1].find(", Lon: ")));
    // Tiles are numbered along each row from the north-west, so 4032 = 63 * 64 is the offset of
    // the first tile in the southernmost row. Its south-west corner is the image's own lower left
    // corner, so latitude and longitude both have to agree.
    EXPECT_EQ(lines[8 + 4032].substr(lines[8 + 4032].find("Lat: ")), lines[1].substr(lines[1].find("Lat: ")));
    EXPECT_EQ(lines.back(), "Image size is 512X by 512Y");
}

// Without grid and numbers only the sample airports' runways are drawn,
// white, in the squares of the ground tiles they lie on.
TEST_F(SceneryImageTest, DrawsTheRunwaysInTheirSquares)
{
    // The .bmp typed here is replaced: the files come out as plan.RAW and plan.TXT.
    Create(false, false, "plan.bmp");
    const std::string raw = tool_test::readBytes("plan.RAW");
    ASSERT_EQ(raw.size(), 262144u);
    EXPECT_TRUE(std::filesystem::exists("plan.TXT"));
    int white = 0, near = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const unsigned char pixel = static_cast<unsigned char>(raw[i]);
        ASSERT_TRUE(pixel == 0 || pixel == 255) << i;
        if (pixel != 255) continue;
        ++white;
        const int column = static_cast<int>(i % 512) / 8, line = static_cast<int>(i / 512) / 8;
        bool nearField = false;
        for (const SPosition& airport : {sampleAirportPoint(), sampleEastAirportPoint()}) {
            const int x = CGlobe::GroundTileIndexX(airport) - 64 * mGlobeX;
            const int row = 63 - (CGlobe::GroundTileIndexZ(airport) - 64 * mGlobeZ);
            // A runway may reach beyond the tile its airport stands on, so a margin of two columns
            // and three lines is allowed.
            nearField = nearField || (std::abs(column - x) <= 2 && std::abs(line - row) <= 3);
        }
        near += nearField;
    }
    // Without this an image with no runways at all would pass the comparison below with 0 on both
    // sides.
    EXPECT_GT(white, 0);
    EXPECT_EQ(near, white);
}

// The two outputs take their extensions on the file name alone: a name
// without a dot gets both appended, a dot in a folder's name is no
// extension, and nothing but the two files is written.
TEST_F(SceneryImageTest, OutputsTakeTheirExtensionsOnTheFileName)
{
    namespace fs = std::filesystem;
    // A folder with a dot in its name shows whether the extension is looked for after the last
    // separator.
    fs::create_directories("maps.v2");
    // Lists every file below the working folder, with forward slashes and relative names so that
    // they compare with the table. The list is sorted because binary_search() needs it so.
    auto files = [] {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(fs::current_path()))
            if (entry.is_regular_file()) found.push_back(fs::relative(entry.path()).generic_string());
        std::sort(found.begin(), found.end());
        return found;
    };
    struct Case {
        const char* output;
        std::vector<std::string> written;  // sorted
    };
    // A typed extension is replaced, even one in small letters, and a backslash separates folders
    // just as a slash does.
    const Case cases[] = {
        {"plan", {"plan.RAW", "plan.TXT"}},
        {"plan.x", {"plan.RAW", "plan.TXT"}},
        {"maps.v2/plan", {"maps.v2/plan.RAW", "maps.v2/plan.TXT"}},
        {"maps.v2/plan.raw", {"maps.v2/plan.RAW", "maps.v2/plan.TXT"}},
        {"maps.v2\\plan", {"maps.v2/plan.RAW", "maps.v2/plan.TXT"}},
    };
    for (const Case& c : cases) {
        // The list is taken again for each case, so the difference shows every new file and not
        // just the two expected ones.
        const std::vector<std::string> before = files();
        Create(false, false, c.output);
        std::vector<std::string> added;
        for (const std::string& file : files())
            if (!std::binary_search(before.begin(), before.end(), file)) added.push_back(file);
        EXPECT_EQ(added, c.written) << c.output;
        // The checks that follow read both files by name, so they are passed over when the count
        // is wrong.
        if (added.size() != 2) continue;
        EXPECT_EQ(fs::file_size(c.written[0]), 262144u) << c.output;
        EXPECT_EQ(tool_test::readBytes(c.written[1]).rfind(" Upper Left Image Lat: ", 0), 0u) << c.output;
        // Several cases write the same names, and a file left here would not count as new in the
        // next one.
        for (const std::string& file : added) fs::remove(file);
    }
}

TEST_F(SceneryImageTest, CancelWritesNothing)
{
    Answer({Cancel()});
    mApp->OnCommand(kCreateSceneryImage);
    // Nothing was typed, so the names to look for are the ones the dialog would have offered.
    EXPECT_FALSE(std::filesystem::exists(Named("RAW")));
    EXPECT_FALSE(std::filesystem::exists(Named("TXT")));
}

}  // namespace

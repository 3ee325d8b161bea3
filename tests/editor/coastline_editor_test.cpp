// The coastline editor over the sample world's globe: its start, keys and
// commands, slicing the working set with the reuse question, exporting it
// and dumping the tile files as shapefiles (read back by GDAL and shapelib).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "editor/terrain_editors/coastline_editor.h"
#include "editor/terrain_editors/terrain_console.h"
#include "editor/terrain_editors/tile_slicer.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tag.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/globe.h"
#include "golden_image.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/polygons/whole_file.h"
#include "sim/sample_world.h"
#include "support/run_program.h"
#include "terrain_editor_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace terrain_test;

// The globe and the editor are built on files under root_, so those files must be written before
// either is constructed. The editor works through the raw pointer gGlobe, which owns nothing: it
// has to point at the live globe from before the editor is built until after it is destroyed.
class CoastlineEditorTest : public TerrainEditorTest {
protected:
    void SetUp() override
    {
        TerrainEditorTest::SetUp();
        std::string error;
        ASSERT_TRUE(writeSampleWorld(root_.string(), &error)) << error;
        // The hand-made shoreline, not the sample world's own.
        writeText(root_ / "coast" / "gshhs_c.b", handMadeShoreline());
        // "save" without a file extension writes the tile's .cst file into this folder.
        fs::create_directories(root_ / "data");
        globe = std::make_unique<CGlobe>();
        gGlobe = globe.get();
        editor = std::make_unique<CCoastlineEditor>();
    }
    void TearDown() override
    {
        // The editor goes first because its destruction still changes the globe: it turns
        // kReadElevations back on. With the globe gone first, that would reach a dead object.
        editor.reset();
        gGlobe = nullptr;
        globe.reset();
        TerrainEditorTest::TearDown();
    }
    void run(const std::string& line) { editor->ExecuteCommand(VRKStr(line.c_str())); }
    // Gives the message of the exception the command threw, or an empty string if it threw none.
    // Only VRK_WinException is caught; another type escapes and fails the test.
    std::string error(const std::string& line)
    {
        try {
            run(line);
        } catch (const VRK_WinException& e) {
            return e.getMessage();
        }
        return "";
    }
    // The camera over the hand-made shoreline, loaded as the working set.
    void loadShoreline()
    {
        run("goto globe tile " + std::to_string(kGlobeX) + " " + std::to_string(kGlobeZ));
        editor->polygons->ReadShorelineFile("gshhs_c.b");
    }
    // Runs a tool from /usr/bin: words[0] is the program, so words must not be empty, and the rest
    // are its arguments. It runs in root_, so tests can name the editor's output files without a
    // path.
    test_support::ProgramResult peer(const std::vector<std::string>& words) const
    {
        test_support::ProgramRun run;
        run.program = "/usr/bin/" + words[0];
        run.args.assign(words.begin() + 1, words.end());
        run.folder = root_.string();
        return test_support::runProgram(run);
    }
    // "Extent: (x1, y1) - (x2, y2)" of ogrinfo.
    std::vector<double> extent(const std::string& shapefile) const
    {
        const auto info = peer({"ogrinfo", "-so", "-al", shapefile});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        std::vector<double> box(4, 0.0);
        const size_t at = info.out.find("Extent: ");
        if (at == std::string::npos) return {};
        std::sscanf(info.out.c_str() + at, "Extent: (%lf, %lf) - (%lf, %lf)", &box[0], &box[1], &box[2], &box[3]);
        return box;
    }

    std::unique_ptr<CGlobe> globe;
    std::unique_ptr<CCoastlineEditor> editor;
};

TEST_F(CoastlineEditorTest, StartsAtItsCameraWithFlatPagedTerrain)
{
    EXPECT_DOUBLE_EQ(editor->camera.latitude, 135451.016);
    EXPECT_NEAR(editor->camera.longitude.value(), 855393.434, 1e-6);
    EXPECT_DOUBLE_EQ(editor->camera.altitude, 10000.0);
    EXPECT_EQ(editor->mode, 0);
    EXPECT_EQ(editor->action, 0);
    EXPECT_EQ(editor->followCamera, 1);
    EXPECT_FALSE(gGlobe->TestFlags(CGlobe::kReadElevations));
    EXPECT_TRUE(gGlobe->TestFlags(CGlobe::kPageHalfTiles));
    // The flag belongs to the globe, which outlives the editor, so the editor must give it back.
    // TearDown's second reset then finds an empty pointer and does nothing.
    editor.reset();
    EXPECT_TRUE(gGlobe->TestFlags(CGlobe::kReadElevations));
}

// Angles count 65536 to a full turn, so pitch 8192 is 45 degrees and headings 16384 and 49152 are
// east and west. kS cycles through four modes. kZero steps the preset forward and kNine back,
// wrapping from 0 to 3. The initial pitch is 0, yet returning to preset 0 gives 8192, because a
// preset sets the angles itself.
TEST_F(CoastlineEditorTest, OnceKeysStepModesPresetsAndActions)
{
    struct SCase {
        int key;
        int32_t mode, action, viewPreset, pitch, heading;
    };
    // Each row starts from the state the row before left.
    const SCase cases[] = {
        {cad_keys::kS, 1, 0, 0, 0, 0},
        {cad_keys::kS, 2, 0, 0, 0, 0},
        {cad_keys::kS, 3, 0, 0, 0, 0},
        {cad_keys::kS, 0, 0, 0, 0, 0},
        {terrain_keys::kZero, 0, 0, 1, 8192, 16384},
        {terrain_keys::kNine, 0, 0, 0, 8192, 0},
        {terrain_keys::kNine, 0, 0, 3, 8192, 49152},
        {terrain_keys::kV, 0, 2, 3, 8192, 49152},
        {cad_keys::kEsc, 0, 0, 3, 8192, 49152},
    };
    for (const SCase& c : cases) {
        gKeyState[c.key] = 1;
        editor->ProcessInput();
        // A once key must be consumed by the call that acts on it. Left at 1, it would act again
        // in the next row and upset the state that row builds on.
        EXPECT_EQ(gKeyState[c.key], 0) << c.key;
        EXPECT_EQ(editor->mode, c.mode) << c.key;
        EXPECT_EQ(editor->action, c.action) << c.key;
        EXPECT_EQ(editor->viewPreset, c.viewPreset) << c.key;
        EXPECT_EQ(editor->pitch, c.pitch) << c.key;
        EXPECT_EQ(editor->heading, c.heading) << c.key;
    }
    // Esc with nothing in progress leaves the editor.
    EXPECT_EQ(editor->exitFlag, 0);
    // The Esc in the last row only took action 2 back to 0. The same key sets exitFlag now because
    // the action is already 0.
    gKeyState[cad_keys::kEsc] = 1;
    editor->ProcessInput();
    EXPECT_EQ(editor->exitFlag, 1);
}

// "First" means the order in which the editor tests the keys, not the order in a row: kA is listed
// before kQ, yet kQ wins and the camera climbs. With Ctrl the held keys turn the view instead of
// moving the camera, and three of them take effect in one call. Half a turn per second gives
// 32768.
TEST_F(CoastlineEditorTest, MovementKeysOnlyTheFirstHeldOneWithoutCtrl)
{
    struct SCase {
        std::vector<int> keys;
        bool ctrl, shift;
        double dLatitude, dLongitude, dAltitude;
        int32_t pitch, heading, bank;
    };
    // Heading 0 looks north; the frame time is one second (h = 32768).
    const SCase cases[] = {
        {{cad_keys::kUp}, false, false, 12.0, 0.0, 0.0, 0, 0, 0},
        {{cad_keys::kDown}, false, false, -12.0, 0.0, 0.0, 0, 0, 0},
        {{cad_keys::kLeft, cad_keys::kUp}, false, false, 0.0, -60.0, 0.0, 0, 0, 0},
        {{cad_keys::kRight}, false, false, 0.0, 60.0, 0.0, 0, 0, 0},
        {{cad_keys::kQ}, false, false, 0.0, 0.0, 1000.0, 0, 0, 0},
        {{cad_keys::kA, cad_keys::kQ}, false, false, 0.0, 0.0, 1000.0, 0, 0, 0},
        {{cad_keys::kUp, cad_keys::kHome, cad_keys::kRight}, true, false, 0.0, 0.0, 0.0, 32768, 32768, -32768},
        {{cad_keys::kQ}, true, false, 0.0, 0.0, 0.0, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        const SPosition start(100000.0, 500000.0, 5000.0);
        editor->camera = start;
        // The angles go back to zero because the direction of a move depends on the heading, and
        // the Ctrl row leaves the view turned.
        editor->pitch = editor->heading = editor->bank = 0;
        editor->frameTime = 65536;
        // Clears the keys of the row before, Ctrl included, so that each row holds exactly the
        // keys it lists.
        std::memset(gKeyState, 0, sizeof gKeyState);
        for (const int key : c.keys) gKeyState[key] = 1;
        gKeyState[kScanControl] = c.ctrl;
        editor->ProcessInput();
        EXPECT_NEAR(editor->camera.latitude - start.latitude, c.dLatitude, 1e-6) << c.keys[0];
        EXPECT_NEAR(editor->camera.longitude.value() - start.longitude.value(), c.dLongitude, 1e-6) << c.keys[0];
        EXPECT_NEAR(editor->camera.altitude - start.altitude, c.dAltitude, 1e-9) << c.keys[0];
        EXPECT_EQ(editor->pitch, c.pitch) << c.keys[0];
        EXPECT_EQ(editor->heading, c.heading) << c.keys[0];
        EXPECT_EQ(editor->bank, c.bank) << c.keys[0];
    }
}

// Tile 256 and tile -1 lie just outside the range at either end. A refused command must leave the
// camera exactly where it was.
TEST_F(CoastlineEditorTest, GotoGlobeTileMovesTheCameraOnlyInRange)
{
    const SPosition start = editor->camera;
    for (const char* line : {"goto globe tile 256 5", "goto globe tile 5 -1"}) {
        EXPECT_EQ(error(line), "goto: globe tile out of range") << line;
        EXPECT_EQ(editor->camera, start) << line;
    }
    run("goto globe tile 10 130");
    SPosition corner;
    // A globe tile is 64 ground tiles wide, so adding 32 picks its middle: for tile 10, 130 that
    // is ground tile 672, 8352.
    CGlobe::GetGroundTileCornerFlat(corner, 64 * 10 + 32, 64 * 130 + 32);
    EXPECT_DOUBLE_EQ(editor->camera.latitude, corner.latitude);
    EXPECT_DOUBLE_EQ(editor->camera.longitude.value(), corner.longitude.value());
    SPosition viewer;
    // The globe keeps a viewer position of its own, and the command has to move it together with
    // the editor's camera.
    gGlobe->GetViewerPosition(viewer);
    EXPECT_DOUBLE_EQ(viewer.latitude, corner.latitude);
    EXPECT_EQ(editor->GlobeX(), 10);
    EXPECT_EQ(editor->GlobeZ(), 130);
}

// The rows share one editor, so action 1 from "add polygon" lasts through the rows after it. An
// empty error means that nothing was thrown. The last row shows that one line can hold two
// commands.
TEST_F(CoastlineEditorTest, CommandsTakeTheirWords)
{
    struct SCase {
        const char* line;
        const char* error;
        int32_t action;
    };
    const SCase cases[] = {
        {"start over", "", 0},
        {"add polygon", "", 1},
        {"start over bogus", "Unknown command", 1},
        {"save coast.txt", "", 1},
        {"add polygon zoom in", "", 1},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(error(c.line), c.error) << c.line;
        EXPECT_EQ(editor->action, c.action) << c.line;
    }
    // An extension that "save" does not handle raises no error and writes no file.
    EXPECT_FALSE(fs::exists(root_ / "coast.txt"));
}

// Both ways of ending a polygon return action to 0, but only the right click adds one to the
// working set. It does so even when no point was placed, which is why the count is 1.
TEST_F(CoastlineEditorTest, RightClickEndsThePolygonAndEscCancels)
{
    run("add polygon");
    gCadMouse.rightLatch = 1;
    editor->Interact();
    EXPECT_EQ(editor->action, 0);
    EXPECT_EQ(editor->polygons->GetPolygonCount(), 1);  // an empty copy
    EXPECT_EQ(gCadMouse.rightLatch, 0);

    run("add polygon");
    editor->newPolygon->AddPoint(1000.0, 2000.0);
    gKeyState[cad_keys::kEsc] = 1;
    editor->ProcessInput();
    EXPECT_EQ(editor->action, 0);
    // newPolygon stays allocated after a cancel and is only emptied, so it can be read here. Esc
    // had an action to cancel, so it does not also leave the editor.
    EXPECT_EQ(editor->newPolygon->GetVertexCount(), 0);
    EXPECT_EQ(editor->exitFlag, 0);
}

// The same key removes a polygon or a vertex, depending on mode. The selection pointer must be
// null afterwards, since what it pointed to has left the set.
TEST_F(CoastlineEditorTest, DeleteKeyRemovesTheSelection)
{
    loadShoreline();
    ASSERT_EQ(editor->polygons->GetPolygonCount(), 3);
    editor->selectedPolygon = editor->polygons->GetPolygon(1);
    gKeyState[cad_keys::kD] = 1;
    editor->ProcessInput();
    EXPECT_EQ(editor->polygons->GetPolygonCount(), 2);
    EXPECT_EQ(editor->selectedPolygon, nullptr);

    editor->mode = CCoastlineEditor::kVertexMode;
    // Index 1 is now the polygon that was third: removing the middle one moved it down.
    editor->selectedVertex = editor->polygons->GetPolygon(1)->GetVertex(0);
    gKeyState[cad_keys::kD] = 1;
    editor->ProcessInput();
    // The square lost a corner and, with three left, stays; the pool keeps
    // the vertices of the removed polygon.
    EXPECT_EQ(editor->polygons->GetVertexCount(), 11);
    EXPECT_EQ(editor->polygons->GetPolygonCount(), 2);
    EXPECT_EQ(editor->polygons->GetPolygon(1)->GetVertexCount(), 3);
    EXPECT_EQ(editor->selectedVertex, nullptr);
}

// In the set x is longitude and z is latitude, both in arc-seconds, and the export divides by
// 3600. The upper-case extension is accepted and the file on disk is still named coast.shp.
TEST_F(CoastlineEditorTest, SaveExportsDegreesAndKeepsTheSetInArcSeconds)
{
    loadShoreline();
    SVector min, max;
    editor->polygons->GetBoundingBox(min, max);
    run("save coast.SHP");
    const std::vector<double> box = extent("coast.shp");
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[0], min.x / 3600.0, 1e-6);
    EXPECT_NEAR(box[1], min.z / 3600.0, 1e-6);
    EXPECT_NEAR(box[2], max.x / 3600.0, 1e-6);
    EXPECT_NEAR(box[3], max.z / 3600.0, 1e-6);
    SVector after, afterMax;
    editor->polygons->GetBoundingBox(after, afterMax);
    // Exact equality, since scaling the set to degrees and back could leave rounding errors.
    EXPECT_EQ(after.x, min.x);
    EXPECT_EQ(afterMax.z, max.z);
    EXPECT_EQ(editor->polygons->GetVertexCount(), 12);

    // Without a point: the tile's data file, and the word goes on.
    EXPECT_EQ(error("save coast"), "Unknown command");
    EXPECT_TRUE(fs::exists(root_ / "data" / "010130.cst"));
    // Emptying the set first proves that the three polygons come from the .cst file and not from
    // what was still in memory.
    editor->polygons->DeleteAll();
    run("load");
    EXPECT_EQ(editor->polygons->GetPolygonCount(), 3);
}

// The detail file has one byte for each of the 64 x 64 ground tiles, with x as the slower index:
// the byte at 4 * 64 + 20 belongs to tile x + 4, z + 20. A tile that is wholly land or water needs
// only its code, while a tile with its own file has kTileCodeOwnFile.
TEST_F(CoastlineEditorTest, SliceWritesTheTilesFilesLikeTheHighDetailSlicer)
{
    loadShoreline();
    run("slice");
    const std::string detail = coastFile(GroundDetailFileName(kGlobeX, kGlobeZ));
    ASSERT_EQ(detail.size(), 4096u);
    const int32_t x = 64 * kGlobeX, z = 64 * kGlobeZ;
    EXPECT_EQ(detail[7 * 64 + 7], kTileCodeLand);
    EXPECT_EQ(detail[14 * 64 + 14], kTileCodeWater);
    EXPECT_EQ(detail[20 * 64 + 20], kTileCodeLand);
    EXPECT_EQ(detail[4 * 64 + 20], kTileCodeOwnFile);
    EXPECT_TRUE(hasCoastFile(GroundAreaFileName(x + 4, z + 20)));
    EXPECT_FALSE(hasCoastFile(GroundAreaFileName(x + 14, z + 14)));
}

// The test recognises the question by its pixels, since the console offers only what it draws. The
// file "old" stands for an earlier slice: it must survive "y" and be replaced after "n".
TEST_F(CoastlineEditorTest, ReuseQuestionKeepsOrRewritesExistingFiles)
{
    loadShoreline();
    const std::string name = GroundAreaFileName(64 * kGlobeX + 4, 64 * kGlobeZ + 20);
    const std::string prompt = "Reuse existing .gtp files? (y/n) : ";
    const int32_t y = 3 * kConsoleGlyphRows;
    // The pixels of a line of the question, drawn alone (a frame's check
    // must be cheap: the slice shows a frame for every ground tile).
    auto lineOf = [&](const std::string& text) {
        // Drawing goes to the shared pixels_, so the screen is saved and put back around it. A
        // pixel is one byte and a row is 640 of them.
        const std::vector<uint8_t> saved = pixels_;
        std::fill(pixels_.begin(), pixels_.end(), 0);
        drawText(text.c_str(), kConsoleCharWidth, y);
        std::vector<uint8_t> rows(pixels_.begin() + y * 640, pixels_.begin() + (y + kConsoleGlyphRows) * 640);
        pixels_ = saved;
        return rows;
    };
    auto showing = [&](const std::vector<uint8_t>& rows) {
        return std::equal(rows.begin(), rows.end(), pixels_.begin() + y * 640);
    };
    for (const char answer : {'y', 'n'}) {
        writeText(root_ / "coast" / name, "old");
        const std::vector<uint8_t> question = lineOf(prompt + "_    ");
        const std::vector<uint8_t> answered = lineOf(prompt + answer + "_    ");
        std::fill(pixels_.begin(), pixels_.end(), 0);
        // The answer is typed once the question shows, then Enter.
        int asked = 0;
        // Each frame is compared with two pictures, the bare question and the question with the
        // answer typed. The key is sent on the first and Enter on the second, so the typing keeps
        // pace with the screen.
        cad_test::gOnFrame = [&] {
            if (showing(question)) {
                ++asked;
                putKey(answer);
            } else if (showing(answered)) {
                putKey('\r');
            }
        };
        run("slice");
        EXPECT_EQ(asked, 1) << answer;
        EXPECT_EQ(coastFile(name) == "old", answer == 'y') << answer;
        // The detail file marks the tile as having its own file whether that file was kept or
        // rewritten.
        EXPECT_EQ(coastFile(GroundDetailFileName(kGlobeX, kGlobeZ))[4 * 64 + 20], kTileCodeOwnFile) << answer;
    }
}

// The slice shows a frame for every ground tile, so the tenth frame falls well inside it. The
// detail file comes only after the tiles, so an interrupted slice must leave none.
TEST_F(CoastlineEditorTest, EscapeStopsTheSliceBeforeTheDetailFile)
{
    loadShoreline();
    int frames = 0;
    cad_test::gOnFrame = [&] {
        if (++frames == 10) gKeyState[cad_keys::kEsc] = 1;
    };
    run("slice");
    EXPECT_FALSE(hasCoastFile(GroundDetailFileName(kGlobeX, kGlobeZ)));
    // The slice consumes the key; otherwise the editor would take the same Esc as a request to
    // leave.
    EXPECT_EQ(gKeyState[cad_keys::kEsc], 0);
}

// A polygon drawn by hand has no level yet. One such polygon among the three good ones is enough
// to refuse the whole slice, and no detail file is written.
TEST_F(CoastlineEditorTest, SliceRefusesPolygonsWithoutALevel)
{
    loadShoreline();
    run("add polygon");
    for (const auto& [dx, dz] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}})
        editor->newPolygon->AddPoint(editor->camera.longitude.value() + dx, editor->camera.latitude + dz);
    gCadMouse.rightLatch = 1;
    editor->Interact();
    ASSERT_EQ(editor->polygons->GetPolygonCount(), 4);
    EXPECT_NE(error("slice").find("level != 0"), std::string::npos);
    EXPECT_FALSE(hasCoastFile(GroundDetailFileName(kGlobeX, kGlobeZ)));
}

// A ground-type tile file with one square of 180 arc-seconds.
void writeTileFile(int32_t index)
{
    CGroundTypePolygonSet set;
    auto polygon = set.NewPolygon(&set);
    const double west = 1000.0 + 360.0 * index, south = 36000.0 + 10.0 * index;
    for (const auto& [x, z] : {std::pair{west, south}, {west + 180.0, south}, {west + 180.0, south + 180.0},
                                {west, south + 180.0}})
        polygon->AddPoint(x, z);
    static_cast<CGroundTypePolygon&>(*polygon).level = 1;
    set.AddPolygonUnchecked(*polygon);
    CGroundArea area;
    area.x = index;
    area.z = 0;
    area.polygons = std::make_unique<CGroundTypePolygonSet>();
    area.polygons->AppendPolygons(set);
    ASSERT_TRUE(writeObjectFile("coast", GroundAreaFileName(index, 0).c_str(), area, STag('none'), false,
                                kBinaryStream));
}

// The number in a name is the count of files exported so far, so 120 files give 50, 100 and 120,
// the last with only 20 shapes. For coast50 the western edge is 1000 / 3600 = 0.2778 degrees and
// the eastern edge (1180 + 360 * 49) / 3600 = 5.2278.
TEST_F(CoastlineEditorTest, DumpExportsEveryFiftyFilesAndTheRest)
{
    for (int32_t i = 0; i < 120; ++i) writeTileFile(i);
    // Files that are not tile files stay out.
    writeText(root_ / "coast" / "h010130.gtp", std::string(4096, '\1'));
    run("dump");
    for (const auto& [name, first, last] : {std::tuple{"coast50.shp", 0, 49}, {"coast100.shp", 50, 99},
                                            {"coast120.shp", 100, 119}}) {
        const std::vector<double> box = extent(name);
        ASSERT_EQ(box.size(), 4u) << name;
        EXPECT_NEAR(box[0], (1000.0 + 360.0 * first) / 3600.0, 1e-6) << name;
        EXPECT_NEAR(box[1], (36000.0 + 10.0 * first) / 3600.0, 1e-6) << name;
        EXPECT_NEAR(box[2], (1180.0 + 360.0 * last) / 3600.0, 1e-6) << name;
        EXPECT_NEAR(box[3], (36180.0 + 10.0 * last) / 3600.0, 1e-6) << name;
        const auto dump = peer({"shpdump", name});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        size_t shapes = 0;
        // shpdump prints "Shape:" once for each shape, so counting the word counts the shapes.
        for (size_t at = dump.out.find("Shape:"); at != std::string::npos; at = dump.out.find("Shape:", at + 1))
            ++shapes;
        EXPECT_EQ(shapes, static_cast<size_t>(last - first + 1)) << name;
    }
    EXPECT_FALSE(fs::exists(root_ / "coast150.shp"));
}

TEST_F(CoastlineEditorTest, RunShowsTheStatusAndTheWorkingSet)
{
    loadShoreline();
    editor->camera.altitude = 20000.0;
    editor->selectedPolygon = editor->polygons->GetPolygon(1);
    int frames = 0;
    std::vector<uint8_t> shown;
    bool polys = false;
    // The first frame turns the view west and down; the second is looked at.
    cad_test::gOnFrame = [&] {
        ++frames;
        // The callback runs as a frame is shown, so a key set here acts on a later frame. That is
        // why the picture is taken at frame 2, and why the Esc set there still lets a third frame
        // through.
        if (frames == 1) gKeyState[terrain_keys::kNine] = 1;
        if (frames == 2) {
            shown = pixels_;
            polys = shows(shown, "poly mode", kConsoleCharWidth, gFrameBuffer.yMax - 7 * kConsoleGlyphRows);
            gKeyState[cad_keys::kEsc] = 1;
        }
    };
    editor->Run();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(polys);
    EXPECT_EQ(editor->heading, 49152);
    // The selected polygon's outline (palette colour 3, lit as the scene
    // is) is the only blue on the grey terrain.
    const auto blue = std::count_if(shown.begin(), shown.end(), [](uint8_t p) {
        return gPalette[p].blue > gPalette[p].red + 64 && gPalette[p].blue > gPalette[p].green + 64;
    });
    EXPECT_GT(blue, 100);
    // The picture is written only when the variable names a folder. pixels_ is set back to frame 2
    // first, because the third frame has been drawn over it.
    if (const char* shot = std::getenv("ZAV_EDITOR_SHOTS")) {
        pixels_ = shown;
        golden::writePng(std::string(shot) + "/coastline_editor.png", captureScreen());
    }
}

}  // namespace

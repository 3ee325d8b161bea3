// The globe editor on a headless 640 x 480 console over the sample world:
// its commands and keys, the z-buffer dump (read back by ImageMagick) and
// the image catalog with its world files (read back by shapelib and GDAL).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cad_test_support.h"
#include "editor/terrain_editors/globe_editor.h"
#include "editor/terrain_editors/terrain_console.h"
#include "foundation/archives/keg_builder.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "globe/globe.h"
#include "golden_image.h"
#include "shell/controls/key_state.h"
#include "sim/sample_world.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own editor over a sample world freshly written below root_, the scratch
// folder. Commands go in through run(), keys through gKeyState followed by ProcessInput(), and the
// results are read from the editor's public members or from files the command left in root_. The
// output files are named without a folder, so they are expected directly in root_.
class GlobeEditorTest : public cad_test::CadTest {
protected:
    // The latitude bands and the world's files are there before the editor is constructed over
    // them. gKeyState is global, so it is cleared here and again in TearDown(): a key left set by
    // one test would be acted on by the next ProcessInput().
    void SetUp() override
    {
        CadTest::SetUp();
        frame(8, 640, 480);
        CGlobe::BuildLatitudeBands();
        std::string error;
        ASSERT_TRUE(writeSampleWorld(root_.string(), &error)) << error;
        std::memset(gKeyState, 0, sizeof gKeyState);
        // FAIL() only ends SetUp(), with editor still null; gtest then skips the test body but
        // still runs TearDown(), where resetting a null pointer does nothing.
        try {
            editor = std::make_unique<CGlobeEditor>();
        } catch (const VRK_BasicException& error) {
            FAIL() << error.getMessage() << " " << error.getFile() << ":" << error.getLine();
        }
    }
    void TearDown() override
    {
        // The editor goes first, while the archive and everything CadTest set up still stand.
        editor.reset();
        keg.release();
        std::memset(gKeyState, 0, sizeof gKeyState);
        CadTest::TearDown();
    }
    void run(const std::string& line) { editor->ExecuteCommand(VRKStr(line.c_str())); }
    // Every file below the scratch folder with its size and time.
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files() const
    {
        // The write time is kept beside the size, so a file rewritten at the same length still
        // makes two maps differ.
        std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> all;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.is_regular_file()) all[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        return all;
    }
    // An archive of RAW images (and one other file) mounted in place of the
    // files.
    void mountImages(const std::vector<std::string>& names)
    {
        // The files exist just long enough to be packed. They are removed before mounting, so an
        // image found afterwards can only have come from the archive. A failed ASSERT in here
        // returns from this helper alone, and the calling test goes on.
        StringList list;
        for (const std::string& name : names) {
            writeText(root_ / name, std::string(16, 'x'));
            list.add(new VRKStr(name.c_str()));
        }
        CKegFile archive;
        ASSERT_TRUE(buildArchive(archive, "images.kgx", "IMAGES", list));
        for (const std::string& name : names) fs::remove(root_ / name);
        ASSERT_TRUE(keg.mount("images.kgx", true));
    }

    // A Debian tool run in the scratch folder.
    test_support::ProgramResult peer(const std::vector<std::string>& words) const
    {
        // words[0] is the program's name under /usr/bin and the rest are its arguments, so the
        // list must not be empty. Running in root_ lets the tests pass bare file names such as
        // tiles.dbf.
        test_support::ProgramRun run;
        run.program = "/usr/bin/" + words[0];
        run.args.assign(words.begin() + 1, words.end());
        run.folder = root_.string();
        return test_support::runProgram(run);
    }

    std::unique_ptr<CGlobeEditor> editor;
    CKegManager keg;
};

TEST_F(GlobeEditorTest, StartsAtItsPositionWithPagingAndTextTiles)
{
    // Positions are in seconds of arc, with longitude counted eastward from 0 to 1296000:
    // 854711.545 / 3600 is about 237.42 degrees, which is 122.58 degrees west.
    EXPECT_DOUBLE_EQ(editor->viewer.latitude, 135621.998);
    EXPECT_DOUBLE_EQ(editor->viewer.longitude.value(), 854711.545);
    EXPECT_DOUBLE_EQ(editor->viewer.altitude, 3781.0);
    ASSERT_NE(editor->globe, nullptr);
    EXPECT_TRUE(editor->globe->TestFlags(CGlobe::kPageHalfTiles));
    EXPECT_EQ(editor->globe->GetFileFormat(), 1);
    EXPECT_STREQ(editor->prompt.getText(), "globe> ");
}

TEST_F(GlobeEditorTest, CommandsPlaceTheViewer)
{
    struct SCase {
        const char* line;
        double latitude, longitude, altitude;
    };
    // goto takes degrees, latitude first: 37.5 * 3600 = 135000, and -122.25 becomes 237.75 degrees
    // east, 237.75 * 3600 = 855900. It leaves the altitude alone, while gle brings its own, 585.
    const SCase cases[] = {
        {"goto 37.5 -122.25", 135000.0, 855900.0, 3781.0},
        {"goto -10 10", -36000.0, 36000.0, 3781.0},
        {"gle", 117694.0, 946632.0, 585.0},
    };
    for (const SCase& c : cases) {
        // Every row starts from the same place, so an altitude of 3781 means the command did not
        // touch it.
        editor->viewer = SPosition(CGlobeEditor::kStartLatitude, CGlobeEditor::kStartLongitude, 3781.0);
        run(c.line);
        EXPECT_NEAR(editor->viewer.latitude, c.latitude, 1e-6) << c.line;
        EXPECT_NEAR(editor->viewer.longitude.value(), c.longitude, 1e-6) << c.line;
        EXPECT_DOUBLE_EQ(editor->viewer.altitude, c.altitude) << c.line;
    }
}

TEST_F(GlobeEditorTest, SaveWorldWritesNothing)
{
    const auto before = files();
    run("save world");
    EXPECT_EQ(files(), before);
}

TEST_F(GlobeEditorTest, OtherWordsGoToTheConsole)
{
    // A word the console knows must pass without an exception; an unknown one must throw, and exit
    // must raise the flag.
    run("zoom in");
    EXPECT_THROW(run("nonsense"), VRK_WinException);
    run("exit");
    EXPECT_EQ(editor->exitFlag, 1);
}

TEST_F(GlobeEditorTest, VisibilityKeyStepsByAMileAndStaysAboveZero)
{
    struct SCase {
        double start;
        bool shift;
        double expected;
    };
    // A step is 5280 feet, down with Shift and up without. From 10560 a step down gives 5280, but
    // from 5280 it would give 0, so the value stays.
    const SCase cases[] = {{5280.0, true, 5280.0}, {10560.0, true, 5280.0}, {5280.0, false, 10560.0}};
    for (const SCase& c : cases) {
        editor->globe->SetVisibility(c.start);
        std::memset(gKeyState, 0, sizeof gKeyState);
        gKeyState[terrain_keys::kV] = 1;
        gKeyState[kScanLeftShift] = c.shift;
        editor->ProcessInput();
        EXPECT_DOUBLE_EQ(editor->globe->GetRequestedVisibility(), c.expected) << c.start << " " << c.shift;
        // ProcessInput() clears the key it acted on, which makes one press one step.
        EXPECT_EQ(gKeyState[terrain_keys::kV], 0);
    }
}

TEST_F(GlobeEditorTest, MovementKeysWorkOnlyWithShiftUp)
{
    struct SCase {
        int key;
        bool ctrl, shift;
        double dLatitude, dLongitude, dAltitude;
    };
    // Heading 0 is north; the frame time is one second.
    const SCase cases[] = {
        {cad_keys::kUp, false, false, 12.0, 0.0, 0.0},     {cad_keys::kUp, true, false, 60.0, 0.0, 0.0},
        {cad_keys::kDown, false, false, -12.0, 0.0, 0.0},  {cad_keys::kRight, false, false, 0.0, 60.0, 0.0},
        {cad_keys::kLeft, false, false, 0.0, -60.0, 0.0},  {cad_keys::kQ, false, false, 0.0, 0.0, 1000.0},
        {cad_keys::kA, true, false, 0.0, 0.0, -10.0},      {cad_keys::kUp, false, true, 0.0, 0.0, 0.0},
    };
    for (const SCase& c : cases) {
        // The start lies far from longitude 0 and from the poles, so plain subtraction gives the
        // distance moved without any wrap at 1296000.
        const SPosition start(100000.0, 500000.0, 5000.0);
        editor->viewer = start;
        editor->heading = 0;
        // 65536 is 1.0 in 16.16 fixed point, so the expected moves in the table are also the
        // speeds per second: Up gives 12 seconds of arc alone and 60 with Ctrl.
        editor->frameTime = 65536;
        std::memset(gKeyState, 0, sizeof gKeyState);
        gKeyState[c.key] = 1;
        gKeyState[kScanControl] = c.ctrl;
        gKeyState[kScanLeftShift] = c.shift;
        editor->ProcessInput();
        EXPECT_NEAR(editor->viewer.latitude - start.latitude, c.dLatitude, 1e-6) << c.key;
        EXPECT_NEAR(editor->viewer.longitude.value() - start.longitude.value(), c.dLongitude, 1e-6) << c.key;
        EXPECT_NEAR(editor->viewer.altitude - start.altitude, c.dAltitude, 1e-9) << c.key;
    }
}

TEST_F(GlobeEditorTest, ToggleKeysActOncePerPress)
{
    gKeyState[cad_keys::kL] = 1;
    gKeyState[terrain_keys::kI] = 1;
    gKeyState[terrain_keys::kK] = 1;
    editor->ProcessInput();
    EXPECT_EQ(editor->showPaging, 1);
    EXPECT_EQ(editor->showVisibility, 1);
    EXPECT_EQ(gSkyHeightOffset, 2560);
    editor->ProcessInput();  // the keys were taken
    // Had L still been set, the second call would have switched the paging display back to 0.
    EXPECT_EQ(editor->showPaging, 1);
    gKeyState[terrain_keys::kK] = 1;
    gKeyState[kScanLeftShift] = 1;
    editor->ProcessInput();
    // gSkyHeightOffset is a global: K alone took it to 2560, and K with Shift takes it back to 0.
    EXPECT_EQ(gSkyHeightOffset, 0);
}

// Reads one little-endian 16-bit depth; entry counts depths, not bytes, so the bytes 34 12 (hex)
// give 0x1234. The casts to uint8_t matter because char may be signed, and a byte of 0x80 or more
// would then fill the upper bits with ones. The caller checks the length of bytes first.
uint16_t dumped(const std::string& bytes, size_t entry)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * entry]) |
                                 (static_cast<uint8_t>(bytes[2 * entry + 1]) << 8));
}

TEST_F(GlobeEditorTest, ZBufferDumpIsTheScreenAs16BitDepths)
{
    // Depths with rubbish above the low 24 bits, different in every place.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            gFrameBuffer.zRows[y][x] = 0xAB000000u | static_cast<uint32_t>((y * 640 + x) * 37 % 16777216);
    run("save zbuffer");
    const std::string bytes = readFile(root_ / "zbuffer.raw");
    // Two bytes for each of the 640 * 480 pixels.
    ASSERT_EQ(bytes.size(), 614400u);
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {5, 7}, {320, 240}, {639, 479}}) {
        const uint32_t depth = static_cast<uint32_t>((y * 640 + x) * 37 % 16777216);
        // The 24-bit range is scaled to the full 16-bit range and truncated, which is not the same
        // as dropping the low byte. At (320, 240) the depth is 153920 * 37 = 5695040, which scales
        // to 22245, while a shift by eight bits would give 22246.
        const auto expected = static_cast<uint16_t>(std::trunc(depth / 16777215.0 * 65535.0));
        EXPECT_EQ(dumped(bytes, static_cast<size_t>(y * 640 + x)), expected) << x << "," << y;
        // ImageMagick reads the same pixel from the dump.
        const auto read = peer(
            {"convert", "-size", "640x480", "-depth", "16", "-endian", "LSB", "gray:zbuffer.raw", "-crop",
             "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "16", "txt:-"});
        ASSERT_EQ(read.exitCode, 0) << read.err;
        // The bracket before the number and the comma after it keep 22245 from matching inside a
        // longer number.
        EXPECT_NE(read.out.find("(" + std::to_string(expected) + ","), std::string::npos) << read.out;
    }
    const auto identify =
        peer({"identify", "-size", "640x480", "-depth", "16", "-endian", "LSB", "gray:zbuffer.raw"});
    ASSERT_EQ(identify.exitCode, 0);
    EXPECT_NE(identify.out.find("640x480"), std::string::npos) << identify.out;
    EXPECT_NE(identify.out.find("16-bit"), std::string::npos) << identify.out;

    // The test dump clears the depth rows first.
    run("save test");
    const std::string cleared = readFile(root_ / "ztest.raw");
    ASSERT_EQ(cleared.size(), 614400u);
    EXPECT_EQ(cleared, std::string(614400, '\0'));
}

TEST_F(GlobeEditorTest, ZBufferDumpThatCannotBeWrittenSaysSo)
{
    // A folder with the dump's name makes the open fail whatever rights the test runs with; a
    // read-only file would not stop root.
    fs::create_directories(root_ / "zbuffer.raw");
    try {
        run("save zbuffer");
        // FAIL() returns from the test rather than throwing, so the handler below does not take it
        // for the expected error.
        FAIL() << "no error";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Can't open zbuffer.raw");
    }
}

TEST_F(GlobeEditorTest, ImageNamesGiveTheirGroundTile)
{
    struct SCase {
        const char* name;
        int32_t column, row;
    };
    // The eight digits are a hexadecimal number N, read in decimal as globe column, three digits
    // of globe row and four digits of tile number. 0x2716 is 10006: globe column 0, globe row 1,
    // tile 6, hence column 0 * 64 + 6 = 6 and row 1 * 64 + 0 = 64. A folder before the name is
    // ignored.
    const SCase cases[] = {
        {"00002716.RAW", 6, 64},
        {"IMAGES\\00002716.RAW", 6, 64},
        {"00000000.RAW", 0, 0},
        // N = 20030069: column 2 * 64 + 69 % 64, row 3 * 64 + 69 / 64.
        {"0131A275.RAW", 133, 193},
    };
    for (const SCase& c : cases) {
        // Starting from -1 shows that 0, 0 was really stored for the name of zeros.
        int32_t column = -1, row = -1;
        ASSERT_TRUE(catalogImageTile(c.name, column, row)) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
    }
    int32_t column = 0, row = 0;
    EXPECT_FALSE(catalogImageTile("README.RAW", column, row));
}

TEST_F(GlobeEditorTest, CatalogWithoutImagesIsAnEmptyTable)
{
    run("image dir zzz");
    const std::string table = readFile(root_ / "catalog.dbf");
    // The header is 32 bytes, followed by five field descriptors of 32 and the 0x0D that ends
    // them, 193 in all; the end mark 0x1A makes 194. Bytes 4 to 7 hold the record count, 8 and 9
    // the header's length, 10 and 11 the length of a record.
    ASSERT_EQ(table.size(), 194u);
    EXPECT_EQ(table[0], 3);
    EXPECT_EQ(table.substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(table[8]) | (static_cast<uint8_t>(table[9]) << 8), 193);
    EXPECT_EQ(static_cast<uint8_t>(table[10]) | (static_cast<uint8_t>(table[11]) << 8), 145);
    EXPECT_EQ(table[192], 0x0D);
    EXPECT_EQ(table[193], 0x1A);
}

TEST_F(GlobeEditorTest, CatalogListsTheImagesWithWorldFiles)
{
    // Two of the four names should be listed: the .TXT is no image, and 10000000.RAW does not
    // start with the 0000 given to the command.
    mountImages({"00002716.RAW", "00002717.RAW", "00002716.TXT", "10000000.RAW"});
    run("image dir 0000 tiles");  // a name without a point becomes tiles.dbf
    const std::string table = readFile(root_ / "tiles.dbf");
    ASSERT_EQ(table.size(), 193u + 2 * 145u + 1u);
    EXPECT_EQ(table[4], 2);
    // The leading blank marks a record that is not deleted. The table names the picture as a .BMP
    // in a BMP folder, although the archive holds a .RAW. The name ends in a zero byte with blanks
    // after it; that zero is added as a char because inside the literal it would cut the string
    // short.
    EXPECT_EQ(table.substr(193, 1 + 19), std::string(" BMP\\00002716.BMP") + '\0' + "  ");

    // The world file of 00002716.RAW: ground tile (6, 64).
    SPosition southWest, northEast;
    // The south-west corner of tile (7, 65) is the north-east corner of tile (6, 64), so the two
    // calls give the tile's full extent.
    CGlobe::GetGroundTileCornerFlat(southWest, 6, 64);
    CGlobe::GetGroundTileCornerFlat(northEast, 7, 65);
    const std::string world = readFile(root_ / "00002716.RWw");
    double values[6] = {};
    ASSERT_EQ(std::sscanf(world.c_str(), "%lf %lf %lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3],
                          &values[4], &values[5]),
              6)
        << world;
    // 460800 is 3600 * 128: seconds of arc become degrees, and the tile's side is divided into 128
    // steps. The fourth value is negative because image rows run south while latitude grows north.
    EXPECT_NEAR(values[0], (northEast.longitude.value() - southWest.longitude.value()) / 460800.0, 1e-14);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_NEAR(values[3], -(northEast.latitude - southWest.latitude) / 460800.0, 1e-14);
    // The last two values place the image's north-west corner, hence the longitude of one corner
    // and the latitude of the other.
    EXPECT_NEAR(values[4], southWest.longitude.value() / 3600.0, 1e-12);
    EXPECT_NEAR(values[5], northEast.latitude / 3600.0, 1e-12);
    EXPECT_TRUE(fs::exists(root_ / "00002717.RWw"));
    EXPECT_FALSE(fs::exists(root_ / "10000000.RWw"));

    // shapelib and GDAL read the table.
    const auto dump = peer({"dbfdump", "tiles.dbf"});
    // The readers check the header and records independently of the byte offsets used above.
    ASSERT_EQ(dump.exitCode, 0) << dump.out;
    for (const char* field : {"IMAGE", "XMIN", "YMIN", "XMAX", "YMAX", "BMP\\00002717.BMP"})
        EXPECT_NE(dump.out.find(field), std::string::npos) << field << "\n" << dump.out;
    const auto info = peer({"ogrinfo", "-al", "tiles.dbf"});
    ASSERT_EQ(info.exitCode, 0) << info.out;
    EXPECT_NE(info.out.find("Feature Count: 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("XMIN: Real (20.15)"), std::string::npos) << info.out;
}

TEST_F(GlobeEditorTest, CatalogThatCannotBeCreatedEndsTheCommand)
{
    // The folder again stands where the file should go. The name has a point, so the command takes
    // it as it is.
    fs::create_directories(root_ / "blocked.dbf");
    try {
        run("image dir zzz blocked.dbf");
        FAIL() << "no error";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Could not open file blocked.dbf");
    }
}

TEST_F(GlobeEditorTest, RunShowsTheGlobeAndItsStatusUntilExit)
{
    int frames = 0;
    std::vector<uint8_t> first;
    // Esc is set after each frame is shown. The first frame's pixels are copied because the second
    // frame draws over them.
    cad_test::gOnFrame = [&] {
        if (++frames == 1) first = pixels_;
        gKeyState[cad_keys::kEsc] = 1;
    };
    editor->viewer = sampleWorldPoint();
    editor->viewer.altitude = 3000.0;
    editor->pitch = 4096;
    editor->Run();
    // Esc is read by the frame after the one that showed it.
    EXPECT_EQ(frames, 2);
    char text[96];
    // 3000.00 is already wider than five characters, so the text is "alt: 3000.00" with no
    // padding.
    std::snprintf(text, sizeof text, "alt: %5.2lf", 3000.0);
    // The status lines stand at the lower right: the altitude is the
    // eleventh of them, seventeen lines above the bottom.
    const int32_t left = gFrameBuffer.xMax - 40 * kConsoleCharWidth;
    EXPECT_TRUE(shows(first, text, left, gFrameBuffer.yMax - 17 * kConsoleGlyphRows));
    // This line stands three rows above the altitude, so it is the eighth of the status lines.
    EXPECT_TRUE(shows(first, "displayCount: 0", left, gFrameBuffer.yMax - 20 * kConsoleGlyphRows));
    // The picture is written only when the environment names a folder for it. pixels_ gets the
    // first frame back beforehand, since captureScreen() is given no pixels of its own.
    if (const char* shot = std::getenv("ZAV_EDITOR_SHOTS")) {
        pixels_ = first;
        golden::writePng(std::string(shot) + "/globe_editor.png", captureScreen());
    }
}

}  // namespace

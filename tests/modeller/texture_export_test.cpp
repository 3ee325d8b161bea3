// The texture export: channel rounding, the alpha scan, point sampling and
// the TGA bytes (read back by ImageMagick and netpbm), the names of the
// copies, and palquant's jobs run with a stand-in that records its
// arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modeller/exporter/export_options.h"
#include "modeller/exporter/texture_export.h"
#include "modeller/modeller_scene.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using namespace modeller;
using modeller_test::crlfLines;
using modeller_test::triangleMesh;
using test_support::TempFolder;

// A true-colour image whose pixel (x, y) is colour(x, y), 16 bits a channel.
SRawImage texImage(int width, int height, const std::function<std::array<uint16_t, 4>(int, int)>& colour)
{
    SRawImage image;
    image.info.kind = 6;
    image.info.width = width;
    image.info.height = height;
    // Rows are the outer loop, so pixel (x, y) lands at index y * width + x, top row first. The
    // encoder tests rely on that order when they work out byte offsets.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(colour(x, y));
    return image;
}

// at() throws when the encoder returned too few bytes, so a short file fails the test instead of
// being read past its end. The cast keeps 0xFF at 255 where char is signed.
uint8_t texByte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes.at(at)); }

// True when a shell finds the tool, judged by the exit status of "command -v" alone; its output is
// discarded.
bool texHave(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns an empty string when the file can't be opened, so a caller can't tell an absent file
// from an empty one.
std::string texRead(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(TextureExport, SixteenBitChannelsRoundToBytes)
{
    struct Case {
        uint16_t in;
        int out;
    };
    // The rule is the nearest whole number to in / 257: 128 / 257 is 0.498 and gives 0, 129 / 257
    // is 0.502 and gives 1. A plain shift by 8 would get 129 wrong, and adding 128 before the
    // shift would turn 65279 into 255 and carry 65535 to 256.
    for (const Case& c : {Case{0, 0}, Case{128, 0}, Case{129, 1}, Case{32767, 127}, Case{32768, 128},
                          Case{32896, 128}, Case{65279, 254}, Case{65535, 255}})
        EXPECT_EQ(channelTo8(c.in), c.out) << c.in;
    // Values outside a byte are clamped. A bare cast would wrap -3 to 253 and 300 to 44.
    EXPECT_EQ(quantizeTgaChannel(-3), 0);
    EXPECT_EQ(quantizeTgaChannel(300), 255);
}

TEST(TextureExport, AlphaChoosesTheDepth)
{
    struct Case {
        const char* what;
        uint16_t a, b;  // alpha of even and odd pixels
        int bits;
        size_t size;  // of the 2 x 2 TGA
    };
    // An alpha that is the same extreme everywhere, all opaque or all clear, is dropped and leaves
    // 24 bits. One partial value, or a mix of the two extremes, keeps 32. The sizes are the
    // 18-byte header plus 4 pixels of 3 or 4 bytes: 30 or 34.
    for (const Case& c : {Case{"opaque", 65535, 65535, 24, 30}, Case{"clear", 0, 0, 24, 30},
                          Case{"half", 32896, 32896, 32, 34}, Case{"mixed", 0, 65535, 32, 34}}) {
        // A checkerboard: (0, 0) and (1, 1) take alpha a, the other two take b, so "mixed" has
        // both values in each row.
        const SRawImage image = texImage(2, 2, [&](int x, int y) {
            return std::array<uint16_t, 4>{1000, 2000, 3000, (x + y) % 2 ? c.b : c.a};
        });
        EXPECT_EQ(targaBitsFor(image), c.bits) << c.what;
        // With -1 for both sizes the image keeps its own width and height, as the expected byte
        // counts show.
        const std::string bytes = encodeTextureTarga(image, -1, -1);
        EXPECT_EQ(bytes.size(), c.size) << c.what;
        // Byte 16 of a TGA header is the number of bits a pixel.
        EXPECT_EQ(texByte(bytes, 16), c.bits) << c.what;
    }
}

TEST(TextureExport, TwoByTwoBytes)
{
    // Red and green make the top row, blue and white the bottom one. No two pixels match, so a
    // flipped row or a swapped channel shows up in the bytes.
    const std::array<uint16_t, 4> colours[4] = {
        {65535, 0, 0, 65535}, {0, 65535, 0, 65535}, {0, 0, 65535, 65535}, {65535, 65535, 65535, 65535}};
    const SRawImage image = texImage(2, 2, [&](int x, int y) { return colours[2 * y + x]; });
    const std::string bytes = encodeTextureTarga(image, -1, -1);
    // Type 2 is uncompressed true colour, and width and height are little-endian words at offsets
    // 12 and 14. Then come 0x18 for 24 bits and 0x20 for a top-left origin, which lets the rows
    // follow in the image's own order. Pixels are stored blue, green, red, so the first one, red,
    // is 0, 0, 0xFF.
    const std::vector<uint8_t> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0x18, 0x20,
                                           0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST(TextureExport, PointSamplingTakesColumnAndRowByIntegerDivision)
{
    // Red carries the column, green the row.
    const SRawImage small = texImage(64, 32, [](int x, int y) {
        // Multiplying by 257 gives a 16-bit value that rounds back to exactly the same byte, so
        // each output byte names the source column or row it came from.
        return std::array<uint16_t, 4>{static_cast<uint16_t>(x * 257), static_cast<uint16_t>(y * 257), 0, 65535};
    });
    const std::string bytes = encodeTextureTarga(small, 256, 256);
    ASSERT_EQ(bytes.size(), 18u + 256 * 256 * 3);
    // Mismatches are counted and checked once, so a broken sampler gives one failure rather than
    // up to 65536.
    int wrong = 0;
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) {
            const size_t at = 18 + 3 * (static_cast<size_t>(r) * 256 + static_cast<size_t>(c));
            // The source column is c * 64 / 256, or c / 4, and the source row r * 32 / 256, or r /
            // 8. Red sits at offset 2 and green at offset 1 of each pixel.
            wrong += texByte(bytes, at + 2) != c / 4 || texByte(bytes, at + 1) != r / 8;
        }
    EXPECT_EQ(wrong, 0);

    // 300 wide: red the column's low byte, green its high byte.
    const SRawImage wide = texImage(300, 1, [](int x, int) {
        // Columns past 255 don't fit one byte, so the number is split over two channels: column
        // 298 has red 42 and green 1, and 42 + 256 * 1 gives 298 again.
        return std::array<uint16_t, 4>{static_cast<uint16_t>((x % 256) * 257), static_cast<uint16_t>((x / 256) * 257),
                                       0, 65535};
    });
    const std::string scaled = encodeTextureTarga(wide, 256, 256);
    // The source column is column * 300 / 256 rounded down: 127 gives 148.8 and so 148, 128 gives
    // exactly 150, and 255 gives 298.8 and so 298. Rounding to the nearest would give 149 and 299.
    // Looking at the first output row is enough, since the source has a single row.
    for (const auto& [column, source] : {std::pair{127, 148}, std::pair{128, 150}, std::pair{255, 298}}) {
        const size_t at = 18 + 3 * static_cast<size_t>(column);
        EXPECT_EQ(texByte(scaled, at + 2) + 256 * texByte(scaled, at + 1), source) << column;
    }
}

TEST(TextureExport, PeersReadTheTgaAsWritten)
{
    // Both tools are needed, so the whole test is skipped when either one is absent.
    if (!texHave("convert") || !texHave("tgatoppm")) GTEST_SKIP() << "ImageMagick or netpbm is not installed";
    TempFolder folder;
    struct Case {
        const char* name;
        uint16_t alpha;
    };
    for (const Case& c : {Case{"opaque.tga", 65535}, Case{"half.tga", 32896}}) {
        const SRawImage image = texImage(3, 2, [&](int x, int y) {
            // The largest products, 2 * 100 * 257 and 1 * 200 * 257, are both 51400 and fit 16
            // bits. Columns become red 0, 100 and 200, rows green 0 and 200.
            return std::array<uint16_t, 4>{static_cast<uint16_t>(x * 100 * 257), static_cast<uint16_t>(y * 200 * 257),
                                           static_cast<uint16_t>(50 * 257), c.alpha};
        });
        folder.write(c.name, encodeTextureTarga(image, -1, -1));
        // The command runs inside the temporary folder, so the bare file name resolves there. The
        // txt format prints a line of text for each pixel, which the loop below searches.
        const auto magick = test_support::runProgram(
            {"/bin/sh", {"-c", std::string("convert ") + c.name + " -depth 8 txt:-"}, folder.str(), ""});
        ASSERT_EQ(magick.exitCode, 0) << magick.err;
        // The opaque image is written without an alpha channel, so its colours are printed with
        // three numbers. Alpha 32896 is 128 * 257 and comes back as 128.
        const std::string alpha = c.alpha == 65535 ? "" : ",128";
        for (const std::string& pixel : {"0,0: (0,0,50" + alpha + ")", "2,0: (200,0,50" + alpha + ")",
                                         "1,1: (100,200,50" + alpha + ")"})
            EXPECT_NE(magick.out.find(pixel), std::string::npos) << c.name << " " << pixel << "\n" << magick.out;
    }
    const auto netpbm = test_support::runProgram({"/bin/sh", {"-c", "tgatoppm opaque.tga"}, folder.str(), ""});
    ASSERT_EQ(netpbm.exitCode, 0) << netpbm.err;
    // The PPM header is text of varying length, so the pixels are taken from the end: 3 * 2 pixels
    // of 3 bytes are 18.
    const std::string pixels = netpbm.out.substr(netpbm.out.size() - 18);
    // PPM stores red, green, blue from the top row down, so the first three triples are row 0 with
    // green 0 and the last three are row 1 with green 200.
    const std::vector<uint8_t> expected = {0, 0, 50, 100, 0, 50, 200, 0, 50, 0, 200, 50, 100, 200, 50, 200, 200, 50};
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.end()), expected);
}

TEST(TextureExport, CopiesOfOneBaseNameAreNumberedAndTheSourceIsNeverTheCopy)
{
    TempFolder folder;
    folder.write("a/wood.tga", "a");
    folder.write("b/wood.tga", "b");
    // This source already lies in the output folder, so a copy under its own name would overwrite
    // it.
    folder.write("out/stone.tga", "s");
    const std::string out = folder.file("out") + "/";
    std::vector<TextureRecord> textures(5);
    textures[0].diffuse = folder.file("a/wood.tga");
    textures[1].diffuse = folder.file("b/wood.tga");
    textures[2].diffuse = folder.file("a/wood.tga");  // the same source again
    textures[3].diffuse = folder.file("out/stone.tga");
    // No such file is written: the names are worked out from the paths alone, and the .raw
    // extension becomes .tga.
    textures[4].diffuse = folder.file("c/WOOD.raw");
    AssignTextureFiles(textures, out, {});
    // Names differing in letter case alone are one name.
    const char* expected[] = {"wood.tga", "wood_2.tga", "wood.tga", "stone_2.tga", "WOOD_3.tga"};
    // The second wood.tga is a different source and takes _2, while the repeated path shares the
    // first copy. stone.tga moves to _2 to spare its source. WOOD collides with both wood names,
    // so it takes _3 and keeps its own capitals.
    for (size_t i = 0; i < textures.size(); ++i) EXPECT_EQ(textures[i].tgaPath, out + expected[i]) << i;
}

// One textured triangle a texture, each texture a source file's path.
struct STexScene {
    // Tests read the messages, the progress and the cancel count from this host after an export,
    // so the scene must outlive the run.
    CMemoryHost host;
    explicit STexScene(const std::vector<std::string>& sources)
    {
        // Each source gets a node and a material of its own, so the scene has as many parts as
        // sources, and two sources give two parts and two textures.
        for (size_t i = 0; i < sources.size(); ++i) {
            SHostMesh mesh;
            mesh.vertices = {{0, 0, 0}, {12, 0, 0}, {0, 12, 0}};
            mesh.faces = {{{0, 1, 2}, 0}};
            mesh.textureVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            mesh.textureFaces = {{{0, 1, 2}}};
            CMemoryNode& node = host.root().addChild("part" + std::to_string(i));
            node.object = CMemoryObject::mesh(mesh);
            node.nodeMaterial = CMemoryMaterial::standard(sources[i]);
        }
    }
};

// A 2 x 2 24-bit TGA source.
std::string texSourceTga()
{
    // The pixels are black and red over green and yellow, all opaque. Since each channel is 0 or
    // 255, a copy that is loaded and encoded again comes out byte for byte the same, which lets
    // tests compare it with this string.
    const SRawImage image = texImage(2, 2, [](int x, int y) {
        return std::array<uint16_t, 4>{static_cast<uint16_t>(x * 65535), static_cast<uint16_t>(y * 65535), 0, 65535};
    });
    return encodeTextureTarga(image, -1, -1);
}

// The exporter's return value, 1 for a finished export and 0 for one that stopped, with the lines
// of scene.k3m as found afterwards. After a stopped export those can be the lines of an older
// file.
struct STexRun {
    int result = 0;
    std::vector<std::string> lines;
};

// Exports into out/scene.k3m of the folder, textures beside it, with the
// stand-in palquant (or `program`) when palquant is asked for.
STexRun texExport(STexScene& scene, const TempFolder& folder, bool palquant,
                  const std::string& program = PROGRAM_PALQUANT_STUB)
{
    K3mExporter exporter;
    exporter.saveSettings = false;
    // Takes the place of the options dialog: it sets the two choices and presses OK, and its
    // result says whether the export goes on.
    exporter.optionsUi = [&](CExportOptionsModel& m) {
        m.exportTextures = 1;
        m.runPalquant = palquant ? 1 : 0;
        return m.pressOk().ok;
    };
    installTextureExport(exporter, {program});
    STexRun run;
    // The callers create the out folder before they get here.
    run.result = exporter.WriteK3mFile(folder.file("out/scene.k3m"), scene.host);
    run.lines = crlfLines(texRead(folder.file("out/scene.k3m")));
    return run;
}

// A directory iterator gives names in no fixed order, so they are sorted to be comparable with a
// literal list.
std::vector<std::string> texFolder(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class TextureExportJobs : public ::testing::Test {
protected:
    TempFolder folder;
    // Declared after folder because it is built from its path. The stub reads stub-exit and writes
    // stub-args.txt in the current folder, so without this they would land outside the temporary
    // one.
    test_support::CurrentFolder inFolder{folder.path()};
    void SetUp() override { std::filesystem::create_directories(folder.file("out")); }
};

TEST_F(TextureExportJobs, NamesReachPalquantAsOneArgumentWithoutAShell)
{
    // If this name went through a shell, the line would split at "&" and ";" and run "touch
    // pwned", leaving a file that the checks below look for.
    const std::string name = "a&b;touch pwned";
    folder.write("src/" + name + ".tga", texSourceTga());
    STexScene scene({folder.file("src/" + name + ".tga")});
    const STexRun run = texExport(scene, folder, true);
    ASSERT_EQ(run.result, 1);
    EXPECT_TRUE(scene.host.messages.empty()) << scene.host.messages[0];
    const std::vector<std::string> args = crlfLines(folder.read("stub-args.txt"));
    // The stub ends its lines with a bare line feed, so splitting at CRLF gives the whole log as
    // one entry. The getline calls below do the real splitting.
    ASSERT_EQ(args.size(), 1u);
    std::istringstream logged(folder.read("stub-args.txt"));
    std::string count, argv0, argv1, more;
    std::getline(logged, count);
    std::getline(logged, argv0);
    std::getline(logged, argv1);
    // The count includes the program's own name, so 2 means that the path, spaces and all, arrived
    // as a single argument.
    EXPECT_EQ(count, "2");
    EXPECT_EQ(argv0, "palquant");
    // rfind with position 0 tests for a prefix; the rest of the path is left open.
    EXPECT_EQ(argv1.rfind(folder.file("out") + "/", 0), 0u) << argv1;
    // The stub appends to its log, so a further line here would mean a second run.
    EXPECT_FALSE(std::getline(logged, more));
    EXPECT_FALSE(std::filesystem::exists(folder.file("pwned")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("out/pwned")));
    // The list is exact, so any working file or folder left behind by the run would fail it too.
    EXPECT_EQ(texFolder(folder.file("out")),
              (std::vector<std::string>{name + ".act", name + ".raw", name + ".tga", "scene.k3m"}));
    EXPECT_EQ(folder.read("out/" + name + ".raw"), "stub");
}

TEST_F(TextureExportJobs, AFailedRunKeepsTheOldResultsAndTheModel)
{
    folder.write("src/wood.tga", texSourceTga());
    folder.write("out/wood.raw", "old raw");
    folder.write("out/wood.act", "old act");
    folder.write("stub-exit", "3");
    STexScene scene({folder.file("src/wood.tga")});
    const STexRun run = texExport(scene, folder, true);
    // A failing palquant is reported but doesn't fail the export: the model is still written.
    EXPECT_EQ(run.result, 1);
    EXPECT_FALSE(run.lines.empty());
    EXPECT_EQ(scene.host.messages,
              std::vector<std::string>{"palquant failed on " + folder.file("out") + "/wood.tga (exit 3)"});
    EXPECT_EQ(texFolder(folder.file("out")),
              (std::vector<std::string>{"scene.k3m", "wood.act", "wood.raw", "wood.tga"}));
    EXPECT_EQ(folder.read("out/wood.raw"), "old raw");
    EXPECT_EQ(folder.read("out/wood.act"), "old act");
    // The TGA copy is made before palquant runs, so it is there even though the run failed.
    EXPECT_EQ(folder.read("out/wood.tga"), texSourceTga());
}

TEST_F(TextureExportJobs, AMissingProgramIsReportedOnce)
{
    folder.write("src/a.tga", texSourceTga());
    folder.write("src/b.tga", texSourceTga());
    STexScene scene({folder.file("src/a.tga"), folder.file("src/b.tga")});
    const STexRun run = texExport(scene, folder, true, folder.file("no-such-palquant"));
    EXPECT_EQ(run.result, 1);
    // Two textures are exported, so a report for each failed start would show up here twice.
    EXPECT_EQ(scene.host.messages, std::vector<std::string>{"Can't run palquant: No such file or directory"});
    EXPECT_EQ(texFolder(folder.file("out")), (std::vector<std::string>{"a.tga", "b.tga", "scene.k3m"}));
    const std::vector<std::string>& progress = scene.host.progress;
    const auto loop = std::find(progress.begin(), progress.end(), "start Exporting textures");
    ASSERT_NE(loop, progress.end());
    // The copies report 0 and 50, the share done before each of two textures. The palquant stage
    // ends without a percentage, since it stops when the program can't be started.
    EXPECT_EQ(std::vector<std::string>(loop, progress.end()),
              (std::vector<std::string>{"start Exporting textures", "0", "50", "start Running PALQUANT", "end"}));
}

TEST_F(TextureExportJobs, WithoutPalquantNothingRuns)
{
    folder.write("src/a.tga", texSourceTga());
    STexScene scene({folder.file("src/a.tga")});
    EXPECT_EQ(texExport(scene, folder, false).result, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("stub-args.txt")));
    EXPECT_EQ(texFolder(folder.file("out")), (std::vector<std::string>{"a.tga", "scene.k3m"}));
    const std::vector<std::string> progress = scene.host.progress;
    EXPECT_NE(std::find(progress.begin(), progress.end(), "start Exporting textures"), progress.end());
    EXPECT_EQ(std::find(progress.begin(), progress.end(), "start Running PALQUANT"), progress.end());
}

TEST_F(TextureExportJobs, ACancelInTheTextureLoopKeepsTheOldModelAndTheCopiesSoFar)
{
    folder.write("src/a.tga", texSourceTga());
    folder.write("src/b.tga", texSourceTga());
    folder.write("out/scene.k3m", "old model");
    // The last cancel query of a whole export is the second texture's.
    STexScene probe({folder.file("src/a.tga"), folder.file("src/b.tga")});
    {
        TempFolder scratch;
        std::filesystem::create_directories(scratch.file("out"));
        // The probe asks for the same options and the same two textures as the real run, so both
        // make the same number of cancel queries. Its output goes to the scratch folder, which
        // leaves the old model in place.
        ASSERT_EQ(texExport(probe, scratch, true).result, 1);
        // The current folder is still the fixture's, so the probe's stub runs logged there. The
        // log has to go before the last check can show that the cancelled export ran nothing.
        std::filesystem::remove(folder.file("stub-args.txt"));
    }
    STexScene scene({folder.file("src/a.tga"), folder.file("src/b.tga")});
    scene.host.cancelAt = probe.host.cancelQueries;
    EXPECT_EQ(texExport(scene, folder, true).result, 0);
    EXPECT_EQ(folder.read("out/scene.k3m"), "old model");
    // Texture a was copied before the cancel, and b was not begun.
    EXPECT_EQ(texFolder(folder.file("out")), (std::vector<std::string>{"a.tga", "scene.k3m"}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("stub-args.txt")));
}

TEST_F(TextureExportJobs, SourcesOfOneBaseNameGetNumberedCopiesInTheList)
{
    folder.write("a/wood.tga", texSourceTga());
    folder.write("b/wood.tga", texSourceTga());
    STexScene scene({folder.file("a/wood.tga"), folder.file("b/wood.tga")});
    const STexRun run = texExport(scene, folder, false);
    ASSERT_EQ(run.result, 1);
    ASSERT_GT(run.lines.size(), 9u);
    // With two parts, the first eight lines are K3M, a number, the counts heading and its values,
    // the parts heading, two part lines and the textures heading. The texture paths therefore
    // start at index 8.
    EXPECT_EQ(run.lines[8], folder.file("out") + "/wood.tga");
    EXPECT_EQ(run.lines[9], folder.file("out") + "/wood_2.tga");
    EXPECT_EQ(texFolder(folder.file("out")), (std::vector<std::string>{"scene.k3m", "wood.tga", "wood_2.tga"}));
}

TEST_F(TextureExportJobs, ASourceInTheOutputFolderIsNeverReplaced)
{
    struct Case {
        const char* source;
        std::vector<std::string> after;
    };
    // A RAW source, whose palette palquant's results would replace, or a
    // TGA source: the copy takes the next name.
    for (const Case& c : {Case{"wood.raw", {"wood.act", "wood.raw", "wood_2.act", "wood_2.raw", "wood_2.tga"}},
                          Case{"wood.tga", {"wood.tga", "wood_2.act", "wood_2.raw", "wood_2.tga"}}}) {
        SCOPED_TRACE(c.source);
        // Each case has a folder of its own, so copies from the first can't push the second on to
        // a higher number.
        TempFolder own;
        test_support::CurrentFolder inOwn(own.path());
        std::filesystem::create_directories(own.file("out"));
        std::string source = texSourceTga();
        if (std::string(c.source) == "wood.raw") {
            source = std::string(4, '\1');
            // The palette holds 256 entries of 3 bytes, 768 in all, with a filler unlike anything
            // the stub writes, so a replaced palette is noticed below.
            own.write("out/wood.act", std::string(768, '\7'));
        }
        own.write(std::string("out/") + c.source, source);
        STexScene scene({own.file(std::string("out/") + c.source)});
        ASSERT_EQ(texExport(scene, own, true).result, 1);
        EXPECT_EQ(own.read(std::string("out/") + c.source), source);
        std::vector<std::string> names = texFolder(own.file("out"));
        // Names starting with "palquant-" are gathered apart, so that a leftover working folder
        // fails its own check and doesn't blur the comparison of the results.
        std::vector<std::string> kept;
        for (const std::string& name : names)
            if (name.rfind("palquant-", 0) == 0) kept.push_back(name);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& n) { return n.rfind("palquant-", 0) == 0 || n == "scene.k3m"; }),
                    names.end());
        EXPECT_EQ(names, c.after);
        if (std::string(c.source) == "wood.raw") {
            EXPECT_EQ(own.read("out/wood.act"), std::string(768, '\7'));
        }
        EXPECT_TRUE(kept.empty());
        EXPECT_TRUE(scene.host.messages.empty()) << scene.host.messages[0];
    }
}

TEST_F(TextureExportJobs, AnUnloadableTextureStopsTheExport)
{
    folder.write("src/a.png", "not an image");
    folder.write("out/scene.k3m", "old model");
    STexScene scene({folder.file("src/a.png")});
    // Unlike a palquant failure, a texture that can't be loaded ends the whole export with 0.
    EXPECT_EQ(texExport(scene, folder, false).result, 0);
    const std::string source = folder.file("src/a.png");
    // The load failure is reported first and then the save it prevented, which already names the
    // .tga copy.
    EXPECT_EQ(scene.host.messages,
              (std::vector<std::string>{"Can't load " + source,
                                        "Error saving " + source + " to " + folder.file("out") + "/a.tga"}));
    EXPECT_EQ(folder.read("out/scene.k3m"), "old model");
}

}  // namespace

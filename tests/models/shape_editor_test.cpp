// The shape editor's main menu, its file keys, the help pager and the
// palette menu, driven by typed keys on a headless frame.
#include <gtest/gtest.h>

#include "models/shape/display_list_writer.h"
#include "models/shape/model_files.h"
#include "models/shape/shape_editor.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

constexpr char kShapeEsc = 27;
// Scan codes of the letter keys. gHeld pairs one with the position in the typed script where it is
// down, and gKeyState is indexed by it.
constexpr int kScanL = 0x26;
constexpr int kScanS = 0x1F;
constexpr int kScanW = 0x11;
constexpr int kScanB = 0x30;

// The counting command is a lambda without captures, so its counter has to live outside the test.
// SetUp zeroes it because it outlasts a single test.
int gCommandRuns = 0;

class ShapeEditor : public ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        writeEditorPalette();
        // The banner prints this date and time, so fixed strings keep the text check and the
        // golden frame the same from build to build.
        gShapeEditorBuild = {"Apr 11 2000", "10:32:36"};
        gCommandRuns = 0;
    }
    void TearDown() override
    {
        setShapeMenuCommand('4', nullptr);
        ShapeTest::TearDown();
    }
    // Keys typed since the script started.
    size_t keysTaken() const { return gNext; }
};

TEST_F(ShapeEditor, MainMenuFrame)
{
    type(std::string(1, kShapeEsc));
    runShapeEditor();
    EXPECT_TRUE(drew(0, "Morrow Shape Editor    Build date: Apr 11 2000 10:32:36"));
    EXPECT_TRUE(drew(2, "1. Point Editor"));
    EXPECT_TRUE(drew(10, "9. Polygon reducer"));
    EXPECT_TRUE(drew(12, "A. Ground center object"));
    EXPECT_TRUE(drew(19, "I. Octant gen"));
    EXPECT_TRUE(drew(31, "U. Bisect mesh"));
    EXPECT_EQ(gLines.size(), 30u);
    EXPECT_EQ(golden::compareWithGolden("../shape/main_menu", shapeScreen()), "");
}

TEST_F(ShapeEditor, KeysOutsideTheTableRedrawAndOnlyEscEnds)
{
    setShapeMenuCommand('4', [] { ++gCommandRuns; });
    // Five keys that must not end the loop, then Esc: six are taken and "never" stays unread. The
    // menu is drawn ahead of each key, hence six banners.
    type(std::string("0h1V4") + kShapeEsc + "never");
    runShapeEditor();
    EXPECT_EQ(keysTaken(), 6u);
    EXPECT_EQ(gCommandRuns, 1);
    int banners = 0;
    // A backward search from position 0 can match only at the start, so this is a prefix test that
    // keeps other text on row 0 out of the count.
    for (const SLine& l : gLines) banners += l.line == 0 && l.text.rfind("Morrow", 0) == 0;
    EXPECT_EQ(banners, 6);
}

TEST_F(ShapeEditor, ModelEditorIsNotAvailable)
{
    // '3' brings up the message, 'x' answers its key wait and Esc leaves the menu. Without the
    // 'x', Esc would be spent on the message.
    type(std::string("3x") + kShapeEsc);
    runShapeEditor();
    EXPECT_TRUE(drew(33, "The Model Editor is not available.  Hit a key..."));
    EXPECT_EQ(keysTaken(), 3u);
}

TEST_F(ShapeEditor, TheModelOutlivesTheEditor)
{
    makeCube(gShapeModel, 2);
    gShapeModel.modelName = "CUBE.MDL";
    type(std::string(1, kShapeEsc));
    runShapeEditor();
    type(std::string(1, kShapeEsc));
    runShapeEditor();
    EXPECT_EQ(gShapeModel.modelName, "CUBE.MDL");
    EXPECT_EQ(gShapeModel.npoly, 6);
    EXPECT_EQ(gShapeViewerBackgrounds[2], 248);
    EXPECT_EQ(gShapeViewerTextColours[1], 248);
}

TEST_F(ShapeEditor, HelpPagesAtTheScreenHeight)
{
    // 43 lines fill a 480-row screen of 11-row lines; the 44th starts a page.
    std::string text;
    for (int i = 0; i < 43; ++i) text += "line " + std::to_string(i) + "\n";
    writeText("help/editmain.hlp", text);
    type("ab");
    showHelpFile("editmain.hlp");
    EXPECT_EQ(keysTaken(), 2u);  // the full page, then the empty last page
    EXPECT_TRUE(drew(42, "line 42"));
    // The carriage return must not reach the drawn text, and the 100 characters wrap after 78,
    // leaving 22 for the next row.
    writeText("help/short.hlp", "one\r\n" + std::string(100, 'w') + "\n");
    takeLines();
    type("a");
    showHelpFile("short.hlp");
    EXPECT_EQ(texts(), (std::vector<std::string>{"one", std::string(78, 'w'), std::string(22, 'w')}));
    type("a");
    showHelpFile("missing.hlp");
    EXPECT_EQ(keysTaken(), 0u);
}

TEST_F(ShapeEditor, CtrlLLoadsAndChecksTextures)
{
    // WALL.RAW is not written to disk, so the texture check after loading has to list it and clear
    // the polygon's texture.
    writeText("models/SCENE.MDL", "3\n0,0,0\n1,0,0\n1,1,0\n1\n2,3,WALL.RAW\n0,0,0\n1,0,0\n2,0,0\n");
    gHeld = {{0, kScanL}};
    type(std::string("\x0c") + "SCENE\rx" + kShapeEsc);
    runShapeEditor();
    EXPECT_TRUE(drew(0, "Model name to load : "));
    EXPECT_TRUE(drew(0, "Loading model..."));
    EXPECT_TRUE(drew(2, "  WALL.RAW      (texture not found)"));
    EXPECT_EQ(gShapeModel.modelName, "SCENE.MDL");
    EXPECT_EQ(gShapeModel.polys[0].texture, "");
    EXPECT_EQ(gKeyState[kScanL], 0);
}

TEST_F(ShapeEditor, CtrlSSavesAndCtrlWAndCtrlBWriteLists)
{
    makeCube(gShapeModel, 1);
    gHeld = {{0, kScanS}, {7, kScanW}, {15, kScanB}};
    // The literals are joined in pieces because a hex escape swallows the hex digits after it:
    // "\x02BIN" would begin with \x02B. The positions in gHeld count these keys: Ctrl-S is 0,
    // "SAVED" and Enter are 1 to 6, Ctrl-W is 7, its answers are 8 to 14 and Ctrl-B is 15.
    type(std::string("\x13") + "SAVED\r" + "\x17" + "ASM\rN5Y" + "\x02" + "BIN\rX1n" + kShapeEsc);
    runShapeEditor();
    EXPECT_TRUE(exists("models/SAVED.MDL"));
    EXPECT_TRUE(exists("models/ASM.ASM"));
    EXPECT_TRUE(exists("models/BIN.BIN"));
    EXPECT_TRUE(exists("models/input.lst"));
    // Two little-endian words, 0x14 and 0x00400000, the latter being 64 * 65536. The explicit
    // length 8 is needed because the literal holds zero bytes.
    EXPECT_EQ(readText("models/BIN.BIN").substr(0, 8), std::string("\x14\0\0\0\0\0\x40\0", 8));  // 64 / 1 ft
}

TEST_F(ShapeEditor, PaletteMenuFrame)
{
    type(std::string(1, kShapeEsc));
    runPaletteMenu();
    EXPECT_EQ(texts(), (std::vector<std::string>{"  1) Load model palette", "  2) Load .ACT file palette",
                                                 "  3) Load default editor palette", "Enter option [1] : "}));
    EXPECT_EQ(golden::compareWithGolden("../shape/palette_menu", shapeScreen()), "");
}

TEST_F(ShapeEditor, PaletteMenuOptions)
{
    struct Case {
        const char* what;
        std::string modelName;
        std::string keys;
        SLine message;
        bool loaded;
    };
    std::vector<uint8_t> red(768, 0);
    // The 768 bytes are 256 RGB triples, so byte 3 is the red of entry 1, the one the loop looks
    // at to tell whether this palette arrived.
    red[3] = 255;
    render_test::writeFile(root_ / "art" / "CUBE.ACT", red);
    render_test::writeFile(root_ / "art" / "PAL.ACT", red);
    const Case cases[] = {
        {"no model", "", "\r", {6, "No model loaded.  Hit a key..."}, false},
        {"model palette", "CUBE.MDL", "1\r", {8, "New palette loaded.  Hit a key..."}, true},
        {"empty means 1", "CUBE.MDL", "\r", {8, "New palette loaded.  Hit a key..."}, true},
        {"model palette missing", "BOX.MDL", "1\r", {6, "File not found.  Hit a key..."}, false},
        {"named palette", "", "2\rPAL\r", {8, "New palette loaded.  Hit a key..."}, true},
        {"named palette missing", "", "2\rNONE\r", {8, "File not found.  Hit a key..."}, false},
        {"editor palette", "", "3\r", {8, "New palette loaded.  Hit a key..."}, false},
        {"other", "", "7\r", {6, "Invalid option.  Hit a key..."}, false},
    };
    for (const Case& c : cases) {
        // Puts a known palette back first, so that red left by an earlier case cannot pass for a
        // load in this one.
        loadVGAPalette("vga.act");
        gShapeModel.modelName = c.modelName;
        takeLines();
        type(c.keys + "x");
        runPaletteMenu();
        ASSERT_FALSE(gLines.empty()) << c.what;
        EXPECT_EQ(gLines.back(), c.message) << c.what << ": " << gLines.back().text;
        EXPECT_EQ(gPalette[1].red == 255, c.loaded) << c.what;
    }
}

}  // namespace

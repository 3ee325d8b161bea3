// The palette manager's three entries driven from its menu: the standard
// palette, a scenery palette brought up to date, and the eleven sky palettes
// with their tables; an entry whose inputs are missing changes nothing.
#include <gtest/gtest.h>

#include <set>

#include "models/palettes/palette_tool.h"
#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"
#include "shape_test_support.h"
#include "sky/sky/sky.h"

using namespace shape_test;

namespace {

// The Esc key code. Each test ends its typed keys with it to leave the menu.
constexpr char kEsc = 27;

// Runs the palette manager on files under root_, with keys queued beforehand by type(). The
// palettes it builds are 768 bytes long, 256 entries of three bytes each.
class PaletteTool : public ShapeTest {
protected:
    // The base set-up runs first, so the brightness table saved here is the one the scene left
    // behind. TearDown undoes these steps in reverse and calls the base last.
    void SetUp() override
    {
        ShapeTest::SetUp();
        gPaletteToolHooks.setUpSky = &loadSkyPalette;
        std::memcpy(brightness_, gBrightness, sizeof brightness_);
    }
    void TearDown() override
    {
        // The hooks are global, so a default-constructed set goes back in to keep loadSkyPalette
        // from reaching later tests.
        gPaletteToolHooks = SPaletteToolHooks{};
        // The sky entry builds colour maps for its palettes, and with them
        // the brightness table, which the scene's set-up does not rebuild.
        std::memcpy(gBrightness, brightness_, sizeof brightness_);
        ShapeTest::TearDown();
    }
    // A palette whose every byte tells its place and the file (seed).
    static std::vector<uint8_t> palette(int seed)
    {
        std::vector<uint8_t> bytes(768);
        // The value wraps at 256: with seed 1, byte 30 is 30 * 13 + 1 = 391, stored as 135. Two
        // seeds used here differ at every byte position, so a range copied from the wrong file
        // cannot match.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + seed);
        return bytes;
    }
    void writeArt(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        render_test::writeFile(root_ / "art" / name, bytes);
    }
    std::vector<uint8_t> art(const std::string& name) const
    {
        return render_test::readFile(render_test::existingPath(root_ / "art" / name));
    }
    static std::string sky(int n)
    {
        char name[16];
        std::snprintf(name, sizeof name, "SKY%02d.ACT", n);
        return name;
    }
    // Compares palette entries first to last, both included, at three bytes an entry: 10 to 165
    // covers bytes 30 to 497. Sizes are not checked, so both vectors must hold at least 3 * (last
    // + 1) bytes.
    static bool sameRange(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int first, int last)
    {
        return std::equal(a.begin() + 3 * first, a.begin() + 3 * (last + 1), b.begin() + 3 * first);
    }
    float brightness_[256] = {};
    // Writes a complete set of inputs for the sky entry. Each file has its own seed, 10 + n for
    // sky n, so the result shows which file a range came from.
    void writeSkyInputs()
    {
        writeArt("standard.act", palette(1));
        std::vector<uint8_t> ground = palette(2);
        // 498 bytes are 166 entries, 0 to 165, which is just enough for the ground range to end at
        // entry 165.
        ground.resize(498);
        writeArt("ground.act", ground);
        for (int n = 0; n < 11; ++n) writeArt(sky(n), palette(10 + n));
        // The sky's picture, which setting up the sky selects.
        writeArt("sky.raw", std::vector<uint8_t>(256 * 256, 12));
    }
};

TEST_F(PaletteTool, MenuShowsTheThreeEntries)
{
    type(std::string(1, kEsc));
    runPaletteManager();
    EXPECT_EQ(takeLines(), (std::vector<SLine>{{2, "1. Create required colors palette"},
                                               {3, "2. Update a scenery palette .ACT"},
                                               {4, "3. Create palettes for all times of day"}}));
}

TEST_F(PaletteTool, RequiredColoursGoToTheirRange)
{
    const char* names[] = {"fuselage", "color001", "color002", "color003", "color004", "gray",   "aqua",
                           "blue",     "ltblue",   "dkblue",   "green",    "ltgreen",  "dkgreen", "purple",
                           "red",      "ltred",    "dkred",    "yellow",   "orange",   "pink"};
    std::set<std::vector<uint8_t>> colours;
    for (size_t i = 0; i < std::size(names); ++i) {
        // Each texture is index 1 of its own palette, a colour of its own.
        std::vector<uint8_t> act(768, 0);
        // The components run from (20, 200, 3) to (210, 29, 136) without overflowing a byte. All
        // twenty colours are distinct and none is black, which matters because black entries are
        // skipped below.
        const std::vector<uint8_t> colour = {static_cast<uint8_t>(20 + 10 * i), static_cast<uint8_t>(200 - 9 * i),
                                             static_cast<uint8_t>(7 * i + 3)};
        std::copy(colour.begin(), colour.end(), act.begin() + 3);
        colours.insert(colour);
        writeArt(std::string(names[i]) + ".raw", std::vector<uint8_t>(64, 1));
        writeArt(std::string(names[i]) + ".act", act);
    }
    type(std::string("1") + kEsc);
    runPaletteManager();
    EXPECT_TRUE(drew(0, "Building best required palette...."));
    const std::vector<uint8_t> standard = art("standard.act");
    // Stops the test on a wrong size, since the range checks below would otherwise read past the
    // end.
    ASSERT_EQ(standard.size(), 768u);
    EXPECT_FALSE(exists("art/temppal.act"));
    const auto* engine = reinterpret_cast<const uint8_t*>(gPalette);
    const std::vector<uint8_t> current(engine, engine + 768);
    EXPECT_TRUE(sameRange(standard, current, 0, 9));
    EXPECT_TRUE(sameRange(standard, current, 246, 255));
    const std::vector<uint8_t> zeros(768, 0);
    EXPECT_TRUE(sameRange(standard, zeros, 10, 165));
    EXPECT_TRUE(sameRange(standard, zeros, 214, 245));
    std::set<std::vector<uint8_t>> required;
    // Entries 166 to 213 give 48 places for twenty colours. The set ignores their order and any
    // repeats, and black is taken as an unfilled entry.
    for (int i = 166; i <= 213; ++i) {
        std::vector<uint8_t> c(standard.begin() + 3 * i, standard.begin() + 3 * i + 3);
        if (c != std::vector<uint8_t>{0, 0, 0}) required.insert(c);
    }
    EXPECT_EQ(required, colours);
}

TEST_F(PaletteTool, SceneryPaletteTakesTheSharedRanges)
{
    writeArt("standard.act", palette(1));
    writeText("scenery/hills.act", std::string(768, '\x55'));
    const std::string path = (root_ / "scenery" / "hills.act").string();
    type("2" + path + "\r" + kEsc);
    runPaletteManager();
    const auto scenery = render_test::readFile(root_ / "scenery" / "hills.act");
    const std::vector<uint8_t> standard = palette(1);
    const std::vector<uint8_t> old(768, 0x55);
    // The second and third ranges adjoin, so entries 166 to 229 all come from the standard
    // palette. Only 10 to 165 and 230 to 245 keep the scenery's own 0x55 bytes.
    for (auto [first, last] : {std::pair{0, 9}, {166, 213}, {214, 229}, {246, 255}})
        EXPECT_TRUE(sameRange(scenery, standard, first, last)) << first;
    EXPECT_TRUE(sameRange(scenery, old, 10, 165));
    EXPECT_TRUE(sameRange(scenery, old, 230, 245));
}

TEST_F(PaletteTool, SceneryPaletteWithoutTheStandardOneStaysAsItWas)
{
    writeText("scenery/hills.act", std::string(768, '\x55'));
    // The extra "x" answers the "Hit a key" prompt, leaving Esc for the menu.
    type("2" + (root_ / "scenery" / "hills.act").string() + "\r" + "x" + kEsc);
    runPaletteManager();
    EXPECT_TRUE(drew(3, "Unable to open art\\standard.act.  Hit a key..."));
    EXPECT_EQ(readText("scenery/hills.act"), std::string(768, '\x55'));
}

TEST_F(PaletteTool, SkyPalettesAndTheirTables)
{
    writeSkyInputs();
    type(std::string("3") + kEsc);
    // Turns an exception from the tool into a failure that shows its message.
    try {
        runPaletteManager();
    } catch (const VRK_BasicException& e) {
        FAIL() << e.getMessage();
    }
    EXPECT_TRUE(drew(1, "Creating fog and light tables for sky 11 of 11"));
    const std::vector<uint8_t> standard = palette(1), ground = palette(2);
    for (int n = 0; n < 11; ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> written = art(sky(n));
        ASSERT_EQ(written.size(), 768u);
        EXPECT_TRUE(sameRange(written, standard, 0, 9));
        EXPECT_TRUE(sameRange(written, ground, 10, 165));
        EXPECT_TRUE(sameRange(written, standard, 166, 229));
        // Only these sixteen entries come from the sky's own file, so they alone differ among the
        // eleven results.
        EXPECT_TRUE(sameRange(written, palette(10 + n), 230, 245));
        EXPECT_TRUE(sameRange(written, standard, 246, 255));
        const std::string base = sky(n).substr(0, 5);
        EXPECT_EQ(render_test::readFile(render_test::existingPath(root_ / "fog" / (base + ".FOG"))).size(), 4096u);
        EXPECT_EQ(render_test::readFile(render_test::existingPath(root_ / "fog" / (base + ".LTE"))).size(), 8192u);
        EXPECT_EQ(render_test::readFile(render_test::existingPath(root_ / "fog" / (base + ".map"))).size(), 32768u);
    }
    // The sky's fog colour is the last entry, in both all-fog rows.
    EXPECT_EQ(gFogColorIndex, 255);
    // The table is indexed as row * 256 + colour, so this is colour 7 in row 16, and the next line
    // is colour 200 in row 17.
    EXPECT_EQ(gFogTable[16 * 256 + 7], 255);
    EXPECT_EQ(gFogTable[17 * 256 + 200], 255);
}

TEST_F(PaletteTool, SkyPalettesNeedEveryInput)
{
    struct Case {
        const char* file;
        // The length the file is cut to, where 0 means the file is removed altogether. 497 and 767
        // are each one byte short of what is needed.
        size_t size;
        const char* message;
    };
    const Case cases[] = {
        {"ground.act", 497, "Unable to open art\\ground.act.  Hit a key..."},
        {"SKY05.ACT", 0, "Unable to open ART\\SKY05.ACT.  Hit a key..."},
        {"SKY10.ACT", 767, "Unable to open ART\\SKY10.ACT.  Hit a key..."},
        {"standard.act", 0, "Unable to open art\\standard.act.  Hit a key..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Rewrites all the inputs on each pass, as the case before has damaged one of them. The
        // fog directory is emptied too, so that anything found there comes from this pass.
        writeSkyInputs();
        std::filesystem::remove_all(root_ / "fog");
        std::filesystem::create_directories(root_ / "fog");
        if (c.size == 0)
            std::filesystem::remove(root_ / "art" / c.file);
        else
            std::filesystem::resize_file(root_ / "art" / c.file, c.size);
        // Drops the lines drawn by earlier cases, so an old message cannot satisfy the check.
        gLines.clear();
        type(std::string("3") + "x" + kEsc);
        runPaletteManager();
        EXPECT_TRUE(drew(3, c.message));
        // The first sky must be untouched even when SKY10.ACT, the last one, is at fault. That
        // holds only if every input is checked before the first palette is written.
        EXPECT_EQ(art(sky(0)), palette(10));
        EXPECT_TRUE(std::filesystem::is_empty(root_ / "fog"));
    }
}

}  // namespace

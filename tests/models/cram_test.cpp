// Texture cramming: the TGA reader, the cram list, the maps as ImageMagick
// sees them, the edge signature and a session through the shape editor.
#include <gtest/gtest.h>

#include "cram_test_support.h"
#include "foundation/errors/vrk_exception.h"
#include "models/cram/texture_cram.h"
#include "models/shape/mdl_file.h"
#include "models/shape/shape_editor.h"
#include "shape_test_support.h"
#include "support/joined_text.h"

using namespace shape_test;
using cram_test::makeTarga;
using cram_test::shell;

namespace {

// Sets up models of textured quads and art files in the scratch folder, and options that let a
// cram run without prompts.
class Cram : public ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        // Fixed dates make the signature on the map's edge the same on any day; the edge test
        // expects these two texts joined.
        gCramDates = {"121426", "Dec 14 2026"};
    }
    void TearDown() override
    {
        // The dates are global, so they are emptied again for the tests that follow.
        gCramDates = {};
        ShapeTest::TearDown();
    }
    void writeArt(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        render_test::writeFile(root_ / "art" / name, bytes);
    }
    std::vector<uint8_t> art(const std::string& name) const { return render_test::readFile(root_ / "art" / name); }
    // A quad of the texture whose u and v run over the given ranges.
    void addQuad(const std::string& texture, float u0, float u1, float v0, float v1, float z = 0)
    {
        // Taken before the points are added, so that the polygon refers to its own four points
        // even when the model already holds other quads.
        const int first = gShapeModel.npoints;
        gShapeModel.addPoint(point(0, 0, z));
        gShapeModel.addPoint(point(1, 0, z));
        gShapeModel.addPoint(point(1, 1, z));
        gShapeModel.addPoint(point(0, 1, z));
        ShapePolygon quad = polygon(kShapeTextured, {first, first + 1, first + 2, first + 3}, texture);
        // Corner 0 is (u0, v0) and the others go round: corner 1 has the largest u, corner 2 the
        // largest u and v. Tests that look at u[0], u[1] and v[2] rely on this order.
        const float u[4] = {u0, u1, u1, u0};
        const float v[4] = {v0, v0, v1, v1};
        std::copy(u, u + 4, quad.u);
        std::copy(v, v + 4, quad.v);
        gShapeModel.addPolygon(quad);
        gShapeModel.nparts = 1;
    }
    CramOptions options(const std::string& name, int width, int padding)
    {
        CramOptions o;
        // The defaults come first, or they would overwrite the values set below.
        initCramOptions(o);
        o.modelName = name;
        o.mapWidth = width;
        o.padding = padding;
        o.progress = 0;
        o.timeLimit = 1;
        return o;
    }
};

TEST(CramTarga, ReadsWhatItShouldAndRefusesTheRest)
{
    const std::vector<uint8_t> rgb = cram_test::quadrants(4);
    // The file is taken by value, so the plain file stays as it is for the next case and calls can
    // be nested to change two bytes.
    auto with = [](std::vector<uint8_t> file, size_t at, uint8_t value) {
        file[at] = value;
        return file;
    };
    auto cut = [](std::vector<uint8_t> file, size_t size) {
        file.resize(size);
        return file;
    };
    const std::vector<uint8_t> plain = makeTarga(4, 4, rgb);
    const std::vector<uint8_t> alpha(16, 128);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        ECramTargaError expected;
        int alpha;  // expected alpha of every pixel
    };
    // The changed offsets are fields of the 18-byte TGA header: 1 the colour map type, 2 the image
    // type, 5 the map's length, 7 its entry size, 12 to 15 width and height, 16 the pixel depth.
    // In the last case 200 entries of 24 bits claim 600 bytes, while the pixels of a 4 x 4 picture
    // take only 48. A picture whose alpha is 0 throughout counts as opaque, hence the expected
    // 255.
    const Case cases[] = {
        {"24 bits bottom up", plain, ECramTargaError::kNone, 255},
        {"32 bits", makeTarga(4, 4, rgb, alpha), ECramTargaError::kNone, 128},
        {"32 bits, alpha 0 everywhere", makeTarga(4, 4, rgb, std::vector<uint8_t>(16, 0)), ECramTargaError::kNone, 255},
        {"image id", makeTarga(4, 4, rgb, {}, "hello"), ECramTargaError::kNone, 255},
        {"run-length coded", with(plain, 2, 10), ECramTargaError::kNotTrueColor, 0},
        {"colour mapped", with(plain, 2, 1), ECramTargaError::kNotTrueColor, 0},
        {"16 bits", with(plain, 16, 16), ECramTargaError::kNotTrueColor, 0},
        {"no width", with(with(plain, 12, 0), 13, 0), ECramTargaError::kNotTrueColor, 0},
        {"no height", with(with(plain, 14, 0), 15, 0), ECramTargaError::kNotTrueColor, 0},
        {"header cut", cut(plain, 17), ECramTargaError::kShort, 0},
        {"pixels cut", cut(plain, plain.size() - 1), ECramTargaError::kShort, 0},
        {"colour map past the end", with(with(with(plain, 1, 1), 5, 200), 7, 24), ECramTargaError::kShort, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCramTarga image;
        ASSERT_EQ(parseCramTarga(c.file.data(), c.file.size(), true, image), c.expected);
        // A refused file has no picture to compare; only its error code counts.
        if (c.expected != ECramTargaError::kNone) continue;
        EXPECT_EQ(image.rgb, rgb);
        EXPECT_EQ(image.alpha, std::vector<uint8_t>(16, static_cast<uint8_t>(c.alpha)));
    }
    EXPECT_EQ(cramTargaMessage(ECramTargaError::kShort, "A.TGA"), "Unable to read file (A.TGA).");
    EXPECT_EQ(cramTargaMessage(ECramTargaError::kNotTrueColor, "A.TGA"), "ERROR: Not a 24- or 32-bit targa file: A.TGA.");
}

TEST(CramTarga, DescriptorChoosesTheCorner)
{
    const std::vector<uint8_t> rgb = cram_test::quadrants(4);
    std::vector<uint8_t> file = makeTarga(4, 4, rgb);
    // Bottom up as written; with bit 5 the same rows read top first, with
    // bit 4 each row runs right to left; the alpha depth bits change nothing.
    struct Case {
        uint8_t descriptor;
        bool flipRows, flipColumns;
    };
    // The value 0x08 states eight alpha bits and must not move a pixel; 0x20 and 0x10 are the two
    // direction bits, and 0x30 sets both.
    for (const Case c : {Case{0x00, false, false}, Case{0x08, false, false}, Case{0x20, true, false},
                         Case{0x10, false, true}, Case{0x30, true, true}}) {
        file[17] = c.descriptor;
        SCramTarga image;
        ASSERT_EQ(parseCramTarga(file.data(), file.size(), true, image), ECramTargaError::kNone);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // The pixel of the original picture expected at (x, y). With 0x20, row 0 of the
                // result is row 3 of the original; with 0x10, column 0 is column 3.
                const int sy = c.flipRows ? 3 - y : y, sx = c.flipColumns ? 3 - x : x;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(image.rgb[3 * (4 * y + x) + k], rgb[3 * (4 * sy + sx) + k]) << int(c.descriptor);
            }
    }
}

TEST_F(Cram, ListMergesNamesAndRoundsBounds)
{
    resetCramList();
    // Bounds are 16.16 fixed point: 19660 / 65536 is about 0.3 and 45875 / 65536 about 0.7, so u
    // runs from 10.3 to 10.7. The next call names the same texture in another case and with
    // another extension; it only widens the bounds, to 10.3 .. 12 and 0 .. 5.
    addToCramList("WALL.RAW", 10 * 65536 + 19660, 0, 10 * 65536 + 45875, 0);
    addToCramList("wall.tga", 12 * 65536, 5 * 65536, 12 * 65536, 5 * 65536);
    addToCramList("roof", 0, 0, 65536, 65536);
    ASSERT_EQ(gCramList.count, 2);
    CramEntry& wall = gCramList.entries[0];
    EXPECT_EQ(wall.tgaName, "WALL.TGA");
    // A name without an extension gains .TGA, while the letters keep the case they were first
    // given in.
    EXPECT_EQ(gCramList.entries[1].tgaName, "roof.TGA");
    // The search ignores both case and extension, and gives -1 for a name that is not in the list.
    EXPECT_EQ(findCramEntry("wall.tga"), 0);
    EXPECT_EQ(findCramEntry("Wall.raw"), 0);
    EXPECT_EQ(findCramEntry("ROOF"), 1);
    EXPECT_EQ(findCramEntry("door"), -1);
    // At 64 pixels one pixel is 4 units, so the 2 units of u are half a pixel and the 5 units of v
    // are 1.25 pixels. Both must come out as 1: an area smaller than a pixel still takes one.
    wall.width = wall.height = 64;
    settleCramBounds(wall);
    // 10.3 .. 12 units and 0 .. 5: whole units; 64 pixels span 256 units.
    EXPECT_EQ(wall.minU, 10 * 65536);
    EXPECT_EQ(wall.maxU, 12 * 65536);
    EXPECT_EQ(wall.packedWidth, 1);
    EXPECT_EQ(wall.packedHeight, 1);

    struct Case {
        double min, max;
        int32_t roundedMin, roundedMax;
    };
    // The lower bound goes down and the upper one up, also below zero: -2.5 gives -3 and -2.
    // Bounds that are equal and whole, such as 10 and 10, are widened to 10 and 11 so that the
    // area is not empty. At 256 pixels a unit is a pixel, so the packed width is the difference of
    // the bounds.
    for (const Case c : {Case{10.3, 10.7, 10, 11}, Case{10, 10, 10, 11}, Case{-2.5, -2.5, -3, -2},
                         Case{0, 256, 0, 256}}) {
        CramEntry e;
        e.width = e.height = 256;
        e.minU = e.minV = static_cast<int32_t>(c.min * 65536);
        e.maxU = e.maxV = static_cast<int32_t>(c.max * 65536);
        settleCramBounds(e);
        // Both axes were given the same bounds, so checking one end of u and the other end of v
        // covers each rounding.
        EXPECT_EQ(e.minU, c.roundedMin * 65536) << c.min;
        EXPECT_EQ(e.maxV, c.roundedMax * 65536) << c.max;
        EXPECT_EQ(e.packedWidth, c.roundedMax - c.roundedMin) << c.min;
    }
    // The list already holds two names, so 248 more fit and the next one throws. The count stays
    // at the limit of 250.
    EXPECT_THROW(
        {
            for (int i = 0; i < 250; ++i) addToCramList(test_support::numbered("T", i), 0, 0, 1, 1);
        },
        VRK_BasicException);
    EXPECT_EQ(gCramList.count, 250);
}

TEST_F(Cram, PolygonsShiftByWholeTextureWidths)
{
    struct Case {
        float from, to, shift;
    };
    // A range is shifted by whole widths of 256 according to its lower end, with a few units of
    // slack: 252 counts as the next width and 251 does not, and -4 stays where -10 moves up. The
    // range -10 .. 20 becomes 246 .. 276, so the upper end may pass 256.
    const Case cases[] = {{300, 350, 256}, {252, 300, 256}, {251, 300, 0}, {-10, 20, -256}, {-4, 20, 0}, {0, 256, 0}};
    for (const Case& c : cases) addQuad("A.RAW", c.from, c.to, c.from, c.to);
    normalizePolygonUVs();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ShapePolygon& p = gShapeModel.polys[i];
        // The two ends of u and the upper end of v must move by the same amount, so that the
        // texture is not stretched.
        EXPECT_FLOAT_EQ(p.u[0], cases[i].from - cases[i].shift) << cases[i].from;
        EXPECT_FLOAT_EQ(p.u[1], cases[i].to - cases[i].shift) << cases[i].from;
        EXPECT_FLOAT_EQ(p.v[2], cases[i].to - cases[i].shift) << cases[i].from;
    }
}

TEST(CramNames, MapFileNames)
{
    struct Case {
        const char* base;
        int maps;
        std::vector<std::string> names;
    };
    // With one map the base is cut to 11 characters. With several, the number must fit into the
    // same 11: nine characters leave room for an underscore and a digit, ten only for the digit,
    // and a longer base is cut to ten.
    const Case cases[] = {
        {"ABCDEFGHIJKLM", 1, {"ABCDEFGHIJK.RAW"}},
        {"ABCDEFGHIJK", 1, {"ABCDEFGHIJK.RAW"}},
        {"TREE", 1, {"TREE.RAW"}},
        {"TREE", 3, {"TREE_1.RAW", "TREE_2.RAW", "TREE_3.RAW"}},
        {"ABCDEFGHIJ", 2, {"ABCDEFGHIJ1.RAW", "ABCDEFGHIJ2.RAW"}},
        {"ABCDEFGHIJKL", 2, {"ABCDEFGHIJ1.RAW", "ABCDEFGHIJ2.RAW"}},
        {"ABCDEFGHI", 9, {"ABCDEFGHI_1.RAW", "ABCDEFGHI_2.RAW", "ABCDEFGHI_3.RAW", "ABCDEFGHI_4.RAW", "ABCDEFGHI_5.RAW",
                          "ABCDEFGHI_6.RAW", "ABCDEFGHI_7.RAW", "ABCDEFGHI_8.RAW", "ABCDEFGHI_9.RAW"}},
    };
    for (const Case& c : cases) EXPECT_EQ(cramMapFileNames(c.base, c.maps), c.names) << c.base << " " << c.maps;
}

TEST_F(Cram, CornerCoordinatesMapIntoTheRectangle)
{
    // At a map width of 64 one map pixel is 4 units, so mapped coordinates are pixel positions
    // times 4.
    gCramList.mapWidth = 64;
    CramEntry& e = gCramList.entries[0];
    e = CramEntry{};
    e.minU = e.minV = 0;
    e.maxU = e.maxV = 256 * 65536;
    // The area covers pixels 16 to 48 across and 8 to 56 down, which is 64 .. 192 and 32 .. 224 in
    // units.
    e.mapX = 16, e.mapY = 8, e.mapWidth = 32, e.mapHeight = 48;
    struct Case {
        int rotated;
        float u, v, mappedU, mappedV;
    };
    // Unrotated, u = 128 is halfway: 16 + 16 = 32 pixels, or 128 units; v = 64 is a quarter: 8 +
    // 12 = 20 pixels, or 80. Rotated, u runs down the map and v runs across it backwards: v = 0
    // lands at 16 + 48 = 64 pixels, the map's right edge, and v = 256 at 16 pixels, or 64 units.
    const Case cases[] = {
        {0, 0, 0, 64, 32},
        {0, 256, 256, 192, 224},
        {0, 128, 64, 128, 80},
        {0, 300, -5, 192, 32},  // clamped to the bounds first
        {1, 0, 0, 255.99974f, 32},
        {1, 256, 256, 64, 160},
    };
    for (const Case& c : cases) {
        e.rotated = c.rotated;
        float u = c.u, v = c.v;
        fixupCramUV(0, &u, &v);
        EXPECT_FLOAT_EQ(u, c.mappedU) << c.rotated << " " << c.u << " " << c.v;
        EXPECT_FLOAT_EQ(v, c.mappedV) << c.rotated << " " << c.u << " " << c.v;
    }
    // The right edge of the map is 256 exactly: kept just inside.
    e.rotated = 0;
    // 32 + 32 = 64 pixels reaches the edge and is pulled back, whereas 40 + 32 = 72 below lies
    // outside the map and throws.
    e.mapX = 32;
    float u = 256, v = 0;
    fixupCramUV(0, &u, &v);
    EXPECT_FLOAT_EQ(u, 255.99974f);
    e.mapX = 40;
    // The call before wrote its result into u, so the input is set again.
    u = 256;
    EXPECT_THROW(fixupCramUV(0, &u, &v), VRK_BasicException);
}

TEST_F(Cram, ModelWithoutTexturesChangesNothingButCoordinates)
{
    // A quad without a texture name gives the cram nothing to pack, but its u of 300 is still
    // shifted by 256 to 44, because the shift happens before the cram gives up.
    addQuad("", 300, 320, 0, 10);
    // Answers the message that waits for a key.
    type("x");
    EXPECT_EQ(cramModelTextures(nullptr, false), 0);
    EXPECT_TRUE(drew(0, "ERROR: No valid textures found.  Hit a key..."));
    EXPECT_FLOAT_EQ(gShapeModel.polys[0].u[0], 44);
}

// The fixture pictures of ImageMagick, crammed alone into a 64-pixel map,
// are the map ImageMagick reads back inside its one-pixel signature border.
TEST_F(Cram, MapsMatchImageMagicksViewOfTheTextures)
{
    // A binary PPM is this short text header followed directly by the RGB bytes.
    std::string ppm = "P6\n64 64\n255\n";
    const std::vector<uint8_t> rgb = cram_test::quadrants(64);
    ppm.append(rgb.begin(), rgb.end());
    writeText("art/src.ppm", ppm);
    // One picture in five forms: default orientation, top left origin, with an image id, with half
    // alpha, and run-length coded. The first four must cram; the last is kept for the refusal at
    // the end.
    ASSERT_EQ(shell(root_ / "art",
                    "convert src.ppm -type TrueColor A.TGA && "
                    "convert src.ppm -orient TopLeft -type TrueColor B.TGA && "
                    "convert src.ppm -set comment id -type TrueColor I.TGA && "
                    "convert src.ppm -alpha set -channel A -evaluate set 50% +channel -type TrueColorAlpha C.TGA && "
                    "convert src.ppm -compress RLE -type TrueColor R.TGA")
                  .exitCode,
              0);
    // An old opacity file of 64 x 64 bytes lies in the way. An opaque texture must remove it, or
    // the new map would be drawn with the opacity of another one; the half transparent texture
    // must write a new one.
    writeArt("MAP.OPA", std::vector<uint8_t>(4096, 7));
    struct Case {
        const char* texture;
        bool opaque;
    };
    for (const Case c : {Case{"A", true}, Case{"B", true}, Case{"I", true}, Case{"C", false}}) {
        SCOPED_TRACE(c.texture);
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        addQuad(std::string(c.texture) + ".RAW", 0, 256, 0, 256);
        // The area is 64 x 64 without padding, so it fills the map exactly and pixels can be
        // compared one to one.
        const CramOptions o = options("map", 64, 0);
        ASSERT_EQ(cramModelTextures(&o, false), 1);
        EXPECT_EQ(gShapeModel.polys[0].texture, "MAP.RAW");
        // The polygon now names the map but remembers the texture it came from, which is how an
        // area can be found again after the cram.
        EXPECT_EQ(gShapeModel.polys[0].sourceTexture, std::string(c.texture) + ".RAW");
        // The indices are read as a gray picture and looked up in the palette, read as a 256 x 1
        // picture; integer interpolation keeps neighbouring entries from blending. The texture is
        // turned upright and loses its alpha, the signature border is shaved from the result, and
        // the AE metric counts the pixels that differ.
        const std::string compare =
            std::string("convert -size 64x64 -depth 8 gray:MAP.RAW \\( -size 256x1 -depth 8 rgb:MAP.ACT \\) "
                        "-interpolate integer -clut map.png && convert map.png \\( ") +
            c.texture + ".TGA -auto-orient -alpha off \\) -shave 1x1 -metric AE -compare -format '%[distortion]' info:";
        const auto result = shell(root_ / "art", compare);
        EXPECT_EQ(result.out, "0") << result.err;
        EXPECT_EQ(exists("art/MAP.OPA"), !c.opaque);
        if (!c.opaque) {
            // Half of 255 is 127.5, which is stored as 128.
            EXPECT_EQ(art("MAP.OPA"), std::vector<uint8_t>(4096, 128));
        }
        EXPECT_EQ(art("tmp24.raw").size(), 3u * 64 * 64);
    }
    gShapeModel = std::move(*std::make_unique<ShapeModel>());
    addQuad("R.RAW", 0, 256, 0, 256);
    const CramOptions o = options("map", 64, 0);
    // The call must throw; returning normally is reported as a failure.
    try {
        cramModelTextures(&o, false);
        ADD_FAILURE() << "an RLE file was crammed";
    } catch (const VRK_BasicException& e) {
        EXPECT_STREQ(e.getMessage(), "ERROR: Not a 24- or 32-bit targa file: R.TGA.");
    }
}

TEST_F(Cram, BadOutputNamesAreRefusedBeforeAnythingIsWritten)
{
    writeArt("A.TGA", makeTarga(4, 4, cram_test::quadrants(4)));
    // A folder separator of either kind and a bare extension are refused, so the output stays in
    // the art folder under a real name. The model is built anew for each name.
    for (const char* name : {"", "..\\up", "sub/map", ".act"}) {
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        addQuad("A.RAW", 0, 256, 0, 256);
        const CramOptions o = options(name, 32, 0);
        try {
            cramModelTextures(&o, false);
            ADD_FAILURE() << name;
        } catch (const VRK_BasicException& e) {
            EXPECT_STREQ(e.getMessage(), "Bad file name.  Hit a key...") << name;
        }
    }
    // A map width of the options outside the four sizes is refused too.
    gShapeModel = std::move(*std::make_unique<ShapeModel>());
    addQuad("A.RAW", 0, 256, 0, 256);
    const CramOptions o = options("map", 0, 0);
    try {
        cramModelTextures(&o, false);
        ADD_FAILURE() << "a map of width 0 was made";
    } catch (const VRK_BasicException& e) {
        EXPECT_STREQ(e.getMessage(), "Texture map width must be 256, 128, 64, or 32.");
    }
    // Checked once after the loop and the width case, so none of the refused calls may have left
    // the working picture behind.
    EXPECT_FALSE(exists("art/tmp24.raw"));
}

// Each edge holds its text, least significant bit first: a pixel whose
// index differs from its neighbour's is a 1 bit.
TEST_F(Cram, EdgesCarryTheSignature)
{
    std::vector<uint8_t> palette(768);
    // A gray ramp makes each index a colour of its own, with the index as its brightness.
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
    for (int width : {256, 64, 32}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> map(static_cast<size_t>(width) * width);
        // A repeating pattern rather than one flat colour, so that the bits are signed over
        // neighbours of many different values.
        for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i * 7 % 251);
        signCrammedMap(map.data(), palette.data(), width);
        const SCramSignature& s = cramSignature(width);
        // The two dates follow each other without a space. Together they are 17 characters or 136
        // bits, which only the widest map can hold; on the others the text is cut at the corner.
        const std::string dates = "121426Dec 14 2026";
        struct Edge {
            std::string text;
            int start, step, neighbour;
        };
        const int W = width;
        // Each edge is given by its first pixel, the step along it and the offset to the pixel
        // just inside: the first row looks down, the left column right, the right column left and
        // the last row up.
        const Edge edges[] = {{s.maker, 0, 1, W}, {s.generator, 0, W, 1}, {s.rights, W - 1, W, -1},
                              {dates, W * (W - 1), 1, -W}};
        for (const Edge& edge : edges) {
            // The corners are left out: each belongs to two edges, which could ask for different
            // bits. Bit 0 of each text falls on a corner and is therefore not checked.
            for (int i = 1; i + 1 < W; ++i) {
                const int at = edge.start + i * edge.step;
                const bool bit = map[at] != map[at + edge.neighbour];
                // Pixel i holds bit i % 8 of character i / 8, and past the end of the text the
                // pixel must equal its neighbour. The dates start with the character 1, 0x31, so
                // of pixels 1 to 7 in the last row only 4 and 5 differ from those above. The
                // length test comes first so that the text is not read past its end.
                const bool expected =
                    i < 8 * static_cast<int>(edge.text.size()) && (static_cast<unsigned char>(edge.text[i / 8]) >> (i % 8) & 1);
                ASSERT_EQ(bit, expected) << edge.text << " bit " << i;
            }
        }
    }
    // The texts must fit their edge: 30 characters are 240 bits of 256, and for the small maps 8
    // and 4 characters are exactly 64 and 32 bits.
    EXPECT_EQ(std::strlen(cramSignature(256).maker), 30u);
    EXPECT_EQ(std::strlen(cramSignature(256).generator), 28u);
    EXPECT_EQ(std::strlen(cramSignature(256).rights), 19u);
    for (int width : {64, 32})
        for (const char* text : {cramSignature(width).maker, cramSignature(width).generator, cramSignature(width).rights})
            EXPECT_EQ(std::strlen(text), width == 64 ? 8u : 4u) << text;
}

// The shape editor's entry Q on a model of three textures, answered as a
// user would: the maps are written and every corner lands in its area.
TEST_F(Cram, MenuEntryCramsALoadedModel)
{
    writeEditorPalette();
    setShapeMenuCommand('Q', [] { cramModelTextures(nullptr, true); });
    std::vector<uint8_t> noise(3 * 48 * 40);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 % 256);
    writeArt("WALL.TGA", makeTarga(48, 40, noise));
    // The only texture with an alpha channel here; because of it the opacity file is expected
    // below.
    writeArt("ROOF.TGA", makeTarga(32, 32, cram_test::quadrants(32), std::vector<uint8_t>(32 * 32, 200)));
    writeArt("DOOR.TGA", makeTarga(16, 64, std::vector<uint8_t>(3 * 16 * 64, 90)));
    // The ranges try several paths at once: the whole texture, a part of it, one that is shifted
    // on both axes (300 .. 400 becomes 44 .. 144 and -20 .. 40 becomes 236 .. 296), and a second
    // use of WALL in lower case, which must share its entry.
    addQuad("WALL.RAW", 0, 256, 0, 256, 0);
    addQuad("ROOF.RAW", 64, 192, 10, 250, 1);
    addQuad("DOOR.RAW", 300, 400, -20, 40, 2);
    addQuad("wall.raw", 20, 100, 20, 100, 3);
    saveMdlFile("HOUSE.MDL");
    // The model in memory is emptied after saving, so the editor has to load it from the file.
    gShapeModel = std::move(*std::make_unique<ShapeModel>());

    const std::string enter = "\r";
    // The keys are read strictly in this order, so a prompt added or removed in the cram shifts
    // every later answer. Enter alone takes the default in brackets. The last row dismisses a
    // message, saves the model under a new name and leaves the editor with Esc.
    type("Q" + std::string("house") + enter +  // model to load
         enter + enter + enter + enter + enter + enter + enter +  // maps .. acceptable size
         enter + enter + "x" +  // texture information, acceptance, created
         enter + enter +        // output name, paint borders
         "x" + "crammed" + enter + std::string(1, 27));
    runShapeEditor();
    EXPECT_TRUE(drew(0, "Enter number of maps [1] : "));
    EXPECT_TRUE(drew(0, "Enter output .RAW name [HOUSE] : "));
    // The default map width is 256: 65536 bytes of indices and as many of opacity.
    ASSERT_EQ(art("HOUSE.RAW").size(), 65536u);
    EXPECT_EQ(art("HOUSE.ACT").size(), 768u);
    EXPECT_EQ(art("HOUSE.OPA").size(), 65536u);
    EXPECT_TRUE(exists("models/CRAMMED.MDL"));
    ASSERT_EQ(gShapeModel.npoly, 4);
    for (int p = 0; p < gShapeModel.npoly; ++p) {
        const ShapePolygon& polygon = gShapeModel.polys[static_cast<size_t>(p)];
        EXPECT_EQ(polygon.texture, "HOUSE.RAW");
        // The polygon's texture is now the map, so its area is looked up by the remembered source
        // name.
        const int entry = findCramEntry(polygon.sourceTexture);
        ASSERT_GE(entry, 0) << polygon.sourceTexture;
        const CramEntry& e = gCramList.entries[static_cast<size_t>(entry)];
        // A rotated area covers the map with its sides swapped.
        const int w = e.rotated ? e.mapHeight : e.mapWidth;
        const int h = e.rotated ? e.mapWidth : e.mapHeight;
        for (int k = 0; k < polygon.ncorners; ++k) {
            // The map is 256 pixels wide: map pixels and units are one.
            const float x = polygon.u[k], y = polygon.v[k];
            // The small tolerance allows for float rounding at the borders of the area.
            EXPECT_GE(x, e.mapX - 0.001f) << p;
            EXPECT_LE(x, e.mapX + w + 0.001f) << p;
            EXPECT_GE(y, e.mapY - 0.001f) << p;
            EXPECT_LE(y, e.mapY + h + 0.001f) << p;
        }
    }
    // The menu command is global; it is taken out so that later tests meet the plain menu.
    setShapeMenuCommand('Q', nullptr);
}

// Entry Q on a model named after its own texture: the default map name
// would overwrite that texture, so another name is asked for; an art file of
// that name is replaced only when the user answers yes.
TEST_F(Cram, MapsNeverReplaceTheModelsTextureAndAskBeforeReplacingArt)
{
    writeEditorPalette();
    setShapeMenuCommand('Q', [] { cramModelTextures(nullptr, true); });
    writeArt("ARTBOX.TGA", makeTarga(64, 64, cram_test::quadrants(64)));
    std::vector<uint8_t> texture(64 * 64);
    // Contents with a pattern, so that a map written over the texture would show in the comparison
    // at the end of each pass.
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 13 % 251);
    const std::vector<uint8_t> other(100, 7);
    const std::string enter = "\r";
    const std::string esc(1, 27);
    struct Case {
        const char* answer;
        bool replaced;
    };
    for (const Case& c : {Case{"n", false}, Case{"N", false}, Case{"y", true}}) {
        SCOPED_TRACE(c.answer);
        // Each pass starts from the same art folder: a pass that answers yes changes BOXMAP.RAW
        // and adds a palette beside it, which would otherwise count against the next pass.
        writeArt("artbox.raw", texture);
        writeArt("BOXMAP.RAW", other);
        std::filesystem::remove(root_ / "art" / "BOXMAP.ACT");
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        addQuad("artbox.raw", 0, 256, 0, 256);
        saveMdlFile("ARTBOX.MDL");
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        // Drawn lines pile up over the passes; cleared, the messages checked below can only come
        // from this pass.
        gLines.clear();
        // Enter at the output name takes the default ARTBOX, which is the model's own texture; a
        // key dismisses that message and the second name leads to the question about replacing.
        std::string keys = "Q" + std::string("artbox") + enter +              // model to load
                           enter + enter + enter + enter + enter + enter + enter +  // maps .. acceptable size
                           enter + enter + "x" +                             // texture information, acceptance
                           enter + enter +                                   // the default name, paint borders
                           "x" +                                             // it names the model's texture
                           "boxmap" + enter + enter + c.answer;              // another name, replace?
        // The two answers leave the editor in different places, so each needs its own keys to get
        // back out.
        if (c.replaced)
            keys += "x" + esc + esc;  // written; no model saved
        else
            keys += esc + "x" + esc;  // asked again: Esc abandons
        type(keys);
        runShapeEditor();
        EXPECT_TRUE(drew(2, "ARTBOX.RAW is a texture of the model."));
        EXPECT_TRUE(drew(2, "Replace art\\BOXMAP.RAW? (y/n)"));
        EXPECT_EQ(art("artbox.raw"), texture);
        // The refused name must not leave a palette behind either.
        EXPECT_FALSE(exists("art/ARTBOX.ACT"));
        if (c.replaced) {
            EXPECT_EQ(art("BOXMAP.RAW").size(), 65536u);
            EXPECT_EQ(art("BOXMAP.ACT").size(), 768u);
        } else {
            // Refusal keeps the old file byte for byte, and no palette is written next to it.
            EXPECT_EQ(art("BOXMAP.RAW"), other);
            EXPECT_FALSE(exists("art/BOXMAP.ACT"));
        }
    }
    setShapeMenuCommand('Q', nullptr);

    // Without prompts a map over the model's texture is refused before
    // anything is written.
    gShapeModel = std::move(*std::make_unique<ShapeModel>());
    addQuad("artbox.raw", 0, 256, 0, 256);
    // The name differs from the texture only in case and in the missing extension, and must still
    // count as the same file.
    const CramOptions o = options("Artbox", 64, 0);
    try {
        cramModelTextures(&o, false);
        ADD_FAILURE() << "the model's texture was replaced";
    } catch (const VRK_BasicException& e) {
        EXPECT_STREQ(e.getMessage(), "ARTBOX.RAW is a texture of the model.");
    }
    // The refusal came before the map was written, so the texture still has its own bytes.
    EXPECT_EQ(art("artbox.raw"), texture);
}

}  // namespace

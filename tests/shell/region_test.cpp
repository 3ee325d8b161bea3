// Regions: built from magenta-keyed backgrounds of every depth, kept in
// region files and read back, and bad region files refused.
#include "shell/app/region.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "bmp_test_support.h"
#include "shell/app/dib_section.h"
#include "support/temp_folder.h"

namespace {

using test_support::makeBmp;
using test_support::put32;

// 5 x 3, top row first: 'M' is magenta (cut), '.' kept.
const char* const kShape[3] = {"MM..M", "M...M", "M...M"};

// Takes y from the top row and checks no bounds, so callers must test the range first.
bool cut(int x, int y) { return kShape[y][x] == 'M'; }

// The shape's rows in a depth's own format, bottom-up and padded.
std::vector<uint8_t> shapeRows(int bits, uint32_t keep, uint32_t key)
{
    std::vector<uint8_t> rows;
    // Bitmap files store the bottom row first, so the shape is written from y = 2 up to y = 0.
    for (int y = 2; y >= 0; --y) {
        std::vector<uint8_t> row;
        uint8_t packed = 0;
        for (int x = 0; x < 5; ++x) {
            const uint32_t v = cut(x, y) ? key : keep;
            switch (bits) {
            case 4:
                // Two pixels share a byte, the even x in the high half. The fifth pixel has no
                // partner and is pushed alone: with key 3 and keep 1, "MM..M" becomes 0x33, 0x11,
                // 0x30.
                packed = static_cast<uint8_t>(x % 2 ? packed | v : v << 4);
                if (x % 2 || x == 4) row.push_back(packed);
                break;
            case 8: row.push_back(static_cast<uint8_t>(v)); break;
            // Low byte first, as bitmap files store it. Five pixels take 10 bytes, which the
            // padding below brings to 12.
            case 16: row.push_back(static_cast<uint8_t>(v)), row.push_back(static_cast<uint8_t>(v >> 8)); break;
            case 24:
                for (int b = 0; b < 3; ++b) row.push_back(static_cast<uint8_t>(v >> (8 * b)));
                break;
            case 32:
                for (int b = 0; b < 4; ++b) row.push_back(static_cast<uint8_t>(v >> (8 * b)));
                break;
            }
        }
        while (row.size() % 4) row.push_back(0);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

void expectShape(const CRgn& region, const char* name)
{
    // Goes one pixel beyond each edge to show that the region does not spill over. The range tests
    // in the condition come before cut(), which would otherwise index outside kShape.
    for (int y = -1; y <= 3; ++y)
        for (int x = -1; x <= 5; ++x) {
            const bool inside = x >= 0 && x < 5 && y >= 0 && y < 3 && !cut(x, y);
            EXPECT_EQ(region.Contains(x, y), inside) << name << " at " << x << "," << y;
        }
    // Of the 15 pixels, 3 + 2 + 2 are magenta, which leaves 8.
    EXPECT_EQ(region.GetArea(), 8) << name;
}

TEST(Region, MagentaKeyedBackgroundsOfEveryDepth)
{
    std::vector<uint32_t> palette256(256, 0x000000);
    palette256[200] = 0xF000F0;  // no exact magenta: the nearest candidate is the key
    // The pixels use indexes 50 and 200, so taking this entry as the key would cut nothing and
    // give an area of 15.
    palette256[3] = 0xFF00FF;    // exact, but a system colour
    palette256[50] = 0x00FF00;
    const std::vector<uint32_t> palette4 = {0x000000, 0x00FF00, 0x0000FF, 0xFF00FF};
    struct Case {
        const char* name;
        int bits;
        std::vector<uint32_t> table;
        uint32_t keep;
        uint32_t key;
    };
    // In 5-5-5, 0x7C1F is full red (31 << 10) plus full blue (31), and 0x03E0 is full green (31 <<
    // 5).
    const Case cases[] = {
        {"8 bits, nearest to magenta", 8, palette256, 50, 200},
        {"4 bits, exact magenta", 4, palette4, 1, 3},
        {"16 bits as 5-5-5", 16, {}, 0x03E0, 0x7C1F},
        {"24 bits", 24, {}, 0x00FF00, 0xFF00FF},
        {"32 bits", 32, {}, 0x00FF00, 0xFF00FF},
    };
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = makeBmp(5, 3, static_cast<uint16_t>(c.bits), 0, {}, c.table, shapeRows(c.bits, c.keep, c.key));
        CDIBSection background;
        std::string error;
        ASSERT_TRUE(background.LoadBytes(bytes.data(), bytes.size(), &error)) << c.name << ": " << error;
        CRgn region;
        buildRegionFromBackground(background, region);
        expectShape(region, c.name);
        // Right and bottom are exclusive: the kept pixels span columns 1 to 3 and rows 0 to 2.
        EXPECT_EQ(region.GetBoundingBox(), (SRgnRect{1, 0, 4, 3})) << c.name;

        // Written and read back: the same rectangles.
        ASSERT_TRUE(writeRegionFile("dialog.bmp", region));
        std::filesystem::create_directories("UI16");
        // The file is written to the current folder but looked for in the UI folders, so it has to
        // be moved. From the second case on, the rename replaces the file of the case before.
        std::filesystem::rename("dialog.RGN", "UI16/dialog.RGN");
        CRgn loaded;
        ASSERT_TRUE(loadRegionFile("dialog.bmp", loaded)) << c.name;
        EXPECT_EQ(loaded.GetRects(), region.GetRects()) << c.name;
        expectShape(loaded, c.name);
    }
}

TEST(Region, FewColoursWithoutMagentaCutNothing)
{
    // Index 2 holds the same near-magenta that serves as key in the 256-colour case. With this
    // small table it is no key, so all 5 * 3 pixels stay.
    const std::vector<uint8_t> bytes = makeBmp(5, 3, 4, 0, {}, {0x000000, 0x00FF00, 0xF000F0}, shapeRows(4, 1, 2));
    CDIBSection background;
    ASSERT_TRUE(background.LoadBytes(bytes.data(), bytes.size()));
    CRgn region;
    buildRegionFromBackground(background, region);
    EXPECT_EQ(region.GetArea(), 15);
}

TEST(Region, BadRegionFilesLeaveNoRegion)
{
    CRgn good;
    good.SetRect({0, 0, 10, 10});
    CRgn hole;
    hole.SetRect({2, 2, 4, 4});
    good.Subtract(hole);
    // The 2 x 2 hole leaves 100 - 4 = 96.
    EXPECT_EQ(good.GetArea(), 96);
    EXPECT_FALSE(good.Contains(3, 3));
    const std::vector<uint8_t> data = good.GetRegionData();
    // A 32-byte header, then four 32-bit edges for each rectangle.
    ASSERT_EQ(data.size(), 32u + 16 * good.GetRects().size());

    struct Case {
        const char* name;
        // Each case overwrites the 32-bit value at this byte offset and then drops cut bytes from
        // the end. Offset 32 + 8 is the right edge of the first rectangle. The truncated case
        // writes back the correct header size, so the missing byte is its one defect.
        size_t at;
        uint32_t value;
        size_t cut;
    };
    const Case cases[] = {
        {"header 40", 0, 40, 0},      {"type 2", 4, 2, 0},          {"no rectangles", 8, 0, 0},
        {"count too large", 8, 99, 0}, {"empty rectangle", 32 + 8, 0, 0}, {"truncated", 0, 32, 1},
    };
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    std::filesystem::create_directories("UI");
    CRgn region;
    // Filled with a good region first, so that a refused file must also clear what was there.
    ASSERT_TRUE(region.CreateFromData(data.data(), data.size()));
    EXPECT_EQ(region.GetRects(), good.GetRects());
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = data;
        put32(bytes, c.at, c.value);
        bytes.resize(bytes.size() - c.cut);
        folder.write("UI/shape.RGN", std::string(bytes.begin(), bytes.end()));
        EXPECT_FALSE(loadRegionFile("shape.bmp", region)) << c.name;
        EXPECT_TRUE(region.IsEmpty()) << c.name;
    }
    std::filesystem::remove("UI/shape.RGN");
    EXPECT_FALSE(loadRegionFile("shape.bmp", region));
    // The extension is replaced and the folder kept; a name without an extension gets one added.
    EXPECT_EQ(regionFileName("UI\\splash.bmp"), "UI\\splash.RGN");
    EXPECT_EQ(regionFileName("dialog"), "dialog.RGN");
}

TEST(Region, RegionDataHoldOnlyRectanglesWithin0To16384)
{
    struct Case {
        SRgnRect rect;
        bool accepted;
    };
    // The extreme edges make a width that does not fit in 32 bits, so the edges themselves have to
    // be checked.
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {{0, 0, 16384, 16384}, true},       {{16383, 16383, 16384, 16384}, true}, {{-1, 0, 5, 5}, false},
        {{0, -1, 5, 5}, false},             {{0, 0, 16385, 5}, false},            {{0, 0, 5, 16385}, false},
        {{lowest, lowest, highest, highest}, false},
    };
    for (const Case& c : cases) {
        CRgn source;
        // SetRect takes any edges; the limit applies when region data are read back. 16384 is
        // allowed as an exclusive right or bottom edge.
        source.SetRect(c.rect);
        const std::vector<uint8_t> data = source.GetRegionData();
        CRgn region;
        std::string error;
        EXPECT_EQ(region.CreateFromData(data.data(), data.size(), &error), c.accepted) << c.rect.left << "," << c.rect.right;
        if (c.accepted) {
            EXPECT_EQ(region.GetRects(), source.GetRects());
            continue;
        }
        EXPECT_EQ(error, "The region data hold a rectangle outside 0..16384.");
        EXPECT_TRUE(region.IsEmpty());
    }
}

TEST(Region, AreaAndBoundingBoxOfTheWidestRectangles)
{
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    CRgn region;
    region.SetRect({lowest, 0, highest, 2});
    // The width is 2^32 - 1 and there are two rows, giving 2^33 - 2. Both width and area need
    // 64-bit arithmetic.
    EXPECT_EQ(region.GetArea(), 2 * (int64_t{1} << 32) - 2);
    region.SetRect({0, 0, 16384, 16384});
    EXPECT_EQ(region.GetArea(), int64_t{1} << 28);
}

}  // namespace

// The texture packer: the placements its edge cases must give, and the
// invariants of its result over random sets of areas.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "models/cram/texture_packer.h"
#include "shape_test_support.h"
#include "support/temp_folder.h"

using namespace shape_test;

namespace {

// The packer writes its log and list to ..\shape: the tests work one folder
// below the scratch folder, which holds that shape folder.
class CramPacker : public ShapeTest {
protected:
    // The base set-up comes first because the folders are made under its root_. The current folder
    // moves to work last, so that the relative ..\shape of the packer resolves to the shape folder
    // made beside it.
    void SetUp() override
    {
        ShapeTest::SetUp();
        std::filesystem::create_directories(root_ / "work");
        std::filesystem::create_directories(root_ / "shape");
        inner_ = std::make_unique<test_support::CurrentFolder>(root_ / "work");
    }
    // Undoes SetUp in reverse: the current-folder object is dropped before the base class takes
    // its own set-up down.
    void TearDown() override
    {
        inner_.reset();
        ShapeTest::TearDown();
    }
    // Gives the packer one entry for each width and height pair, in order. Only the packed size is
    // set; the other fields keep the defaults of CramEntry, to be filled in by packTextures.
    std::vector<CramEntry> entries(const std::vector<std::pair<int, int>>& sizes)
    {
        std::vector<CramEntry> list(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            list[i].packedWidth = sizes[i].first;
            list[i].packedHeight = sizes[i].second;
        }
        return list;
    }
    // Splits the packer's list file into lines. The file holds one line for each area and then a
    // summary line, so the tests expect the number of areas plus one.
    std::vector<std::string> listLines() const
    {
        std::istringstream in(readText("shape/Quiltor.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Position of the next typed key to be read, so a value above 0 shows that the packer looked
    // at the keyboard.
    size_t keysTaken() const { return gNext; }
    std::unique_ptr<test_support::CurrentFolder> inner_;
};

TEST_F(CramPacker, OneTextureSitsInTheCorner)
{
    // The longer side decides the square: 40 x 24 needs a side of 40, and both returned sizes are
    // 40 although only 24 rows are used.
    auto list = entries({{40, 24}});
    int w = 0, h = 0;
    packTextures(1, list.data(), 256, 0, 95, 1, &w, &h, 1, 1, 0, 0);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(list[0].map, 0);
    EXPECT_EQ(list[0].squareX, 0);
    EXPECT_EQ(list[0].squareY, 0);
    EXPECT_EQ(list[0].squareWidth, 40);
    EXPECT_EQ(list[0].squareHeight, 24);
    EXPECT_EQ(listLines(), (std::vector<std::string>{
                               " 0:    40x24     Page 0 (    0,0    )-(   40,24   )    Rotated: 0",
                               "40x40 square found using 0 padding."}));
}

TEST_F(CramPacker, SecondEqualSquareGoesToTheSecondMap)
{
    // The corner of map 1 has key 7s, those beside the first square 14s.
    auto list = entries({{32, 32}, {32, 32}});
    // Two areas of 32 x 32 on one map would need a side of 64; a side of 32 is reached only with
    // one on each of the two maps.
    int w = 0, h = 0;
    packTextures(2, list.data(), 256, 0, 100, 1, &w, &h, 2, 0, 0, 0);
    EXPECT_EQ(w, 32);
    // The sum is 1 when one area is on map 0 and the other on map 1, whichever order the packer
    // chose.
    EXPECT_EQ(list[0].map + list[1].map, 1);
    EXPECT_EQ(list[1].squareX, 0);
    EXPECT_EQ(list[1].squareY, 0);
}

TEST_F(CramPacker, ExactFillEndsAtTheAcceptableSize)
{
    // Four 16 x 16 areas fill 32 x 32 exactly; coverage 100 raises the
    // acceptable size past the filled area, to 33, and the first complete
    // placement (32) ends the search.
    auto list = entries({{16, 16}, {16, 16}, {16, 16}, {16, 16}});
    int w = 0, h = 0;
    packTextures(4, list.data(), 256, 0, 100, 1, &w, &h, 1, 0, 0, 0);
    EXPECT_EQ(w, 32);
    const std::string log = readText("shape/cramlog.txt");
    EXPECT_NE(log.find("  bestSquareSize = 32, acceptableSize = 33\n"), std::string::npos) << log;
    // The first and the last occurrence are at the same place, so the message does not appear
    // twice: the search did not go on to a second solution.
    EXPECT_EQ(log.find("New best solution found!"), log.rfind("New best solution found!"));
}

TEST_F(CramPacker, UnderestimatedPadSearchesAgain)
{
    // A large target padding at a small map width: the pad guessed from the
    // acceptable size proves too small for the size the search finds.
    auto list = entries({{60, 10}, {60, 10}, {10, 60}, {7, 7}, {5, 40}});
    int w = 0, h = 0;
    packTextures(5, list.data(), 32, 6, 100, 1, &w, &h, 1, 0, 0, 0);
    const std::string log = readText("shape/cramlog.txt");
    const size_t mark = log.find("UNDERESTIMATED PAD!!\nacceptableSize now adjusted to ");
    ASSERT_NE(mark, std::string::npos) << log;
    EXPECT_GT(log.find("Guess #1\n", mark), mark);
    const std::vector<std::string> lines = listLines();
    // Five areas and the summary. This must stop the test on failure, since the summary is read
    // from the last line below.
    ASSERT_EQ(lines.size(), 6u);
    unsigned side = 0, side2 = 0, pad = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%ux%u square found using %u padding.", &side, &side2, &pad), 3);
    // The padding of 6 is meant for a map 32 pixels wide, so in the square it grows with side /
    // 32, rounded up. A side of 70 would need 420 / 32 = 13.1, that is 14; the pad reported must
    // be at least that.
    EXPECT_LE((side * 6 + 31) / 32, pad);
}

TEST_F(CramPacker, EscKeepsTheBestPlacementFound)
{
    // Esc is typed at once: it waits for the first complete placement.
    type(std::string(200, 27));
    std::vector<std::pair<int, int>> sizes;
    // The seed is fixed and the sequence of mt19937 is set by the standard, so each run packs the
    // same 40 areas, with sides from 8 to 47.
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) sizes.push_back({8 + static_cast<int>(random() % 40), 8 + static_cast<int>(random() % 40)});
    auto list = entries(sizes);
    int w = 0, h = 0;
    packTextures(40, list.data(), 256, 2, 100, 1, &w, &h, 1, 0, 1, 0);
    // Keys were taken, yet the size is positive and the list has its 40 areas and summary: Esc cut
    // the search short without losing the result.
    EXPECT_GT(keysTaken(), 0u);
    EXPECT_GT(w, 0);
    EXPECT_EQ(listLines().size(), 41u);
}

TEST_F(CramPacker, PlacementsNeverOverlapAndStayInsideTheSquare)
{
    std::mt19937 random(60);
    for (int set = 0; set < 50; ++set) {
        const int maps = 1 + static_cast<int>(random() % 9);
        // There are at least as many areas as maps and at most 11 more, so no set has fewer areas
        // than maps.
        const int count = maps + static_cast<int>(random() % 12);
        const int fill = static_cast<int>(random() % 2);
        std::vector<std::pair<int, int>> sizes;
        for (int i = 0; i < count; ++i)
            sizes.push_back({1 + static_cast<int>(random() % 120), 1 + static_cast<int>(random() % 120)});
        auto list = entries(sizes);
        int side = 0, side2 = 0;
        packTextures(count, list.data(), 256, 2, 95, 1, &side, &side2, maps, fill, 0, 1);
        SCOPED_TRACE(testing::Message() << "set " << set << " maps " << maps << " fill " << fill);
        ASSERT_EQ(side, side2);
        struct SBox {
            int map, x0, y0, x1, y1;
        };
        std::vector<SBox> boxes;
        for (const CramEntry& e : list) {
            // squareWidth and squareHeight keep the unrotated orientation, so the sides are
            // swapped for a rotated entry: 40 x 24 then covers 24 across and 40 down.
            const int w = e.rotated ? e.squareHeight : e.squareWidth;
            const int h = e.rotated ? e.squareWidth : e.squareHeight;
            ASSERT_GE(e.squareX, 0);
            ASSERT_GE(e.squareY, 0);
            ASSERT_LE(e.squareX + w, side);
            ASSERT_LE(e.squareY + h, side);
            ASSERT_GE(std::min(w, h), 1);
            ASSERT_GE(e.map, 0);
            ASSERT_LT(e.map, maps);
            boxes.push_back({e.map, e.squareX, e.squareY, e.squareX + w, e.squareY + h});
        }
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b) {
                const SBox& p = boxes[a];
                const SBox& q = boxes[b];
                // The boxes are half open, so areas that only touch are allowed: one that ends at
                // x = 40 and one that starts there do not overlap. Areas on different maps may
                // share coordinates.
                ASSERT_FALSE(p.map == q.map && p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1)
                    << a << " and " << b;
            }
        const std::vector<std::string> lines = listLines();
        ASSERT_EQ(lines.size(), static_cast<size_t>(count) + 1);
        EXPECT_NE(lines.back().find(" square found using "), std::string::npos);
    }
}

}  // namespace

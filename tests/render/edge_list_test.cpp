#include "render/pipeline/edge_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "twod_test_support.h"

using namespace twod_test;
using render_test::readFile;
using render_test::thrownMessage;
using render_test::writeFile;

namespace {

using render_test::put32;

class EdgeListTest : public DepthTest {};

TEST(EdgeRecords, LastWordHoldsTheSideAndASigned15BitY) {
  struct Case {
    uint8_t bytes[8];
    int x0, y0, x1, y1, side;
  } cases[] = {
      {{1, 0, 2, 0, 3, 0, 4, 0}, 1, 2, 3, 4, 0},
      {{0xFF, 0xFF, 0xFE, 0xFF, 0, 0x80, 0xFF, 0xFF}, -1, -2, -32768, -1, 1},
      {{0, 0, 0, 0, 0, 0, 0xFF, 0x3F}, 0, 0, 0, 16383, 0},
      {{0, 0, 0, 0, 0, 0, 0x00, 0xC0}, 0, 0, 0, -16384, 1},
  };
  for (const Case& c : cases) {
    const SAAEdge e = decodeEdge(c.bytes);
    EXPECT_EQ(e.x0, c.x0);
    EXPECT_EQ(e.y0, c.y0);
    EXPECT_EQ(e.x1, c.x1);
    EXPECT_EQ(e.y1, c.y1);
    EXPECT_EQ(e.side, c.side);
    uint8_t back[8];
    encodeEdge(e, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(c.bytes, c.bytes + 8));
  }
}

TEST_P(EdgeListTest, AaiRoundTrip) {
  SEdgeList lists[3];
  lists[0].edges = {{0, 0, 4, 1, 0}, {7, 2, 3, 9, 1}};
  lists[2].edges = {{-5, 6, 100, -1, 1}};
  std::FILE* f = std::fopen((root_ / "art" / "needle.aai").c_str(), "wb");
  writeEdgeLists(f, lists, 3);
  std::fclose(f);
  const std::vector<uint8_t> bytes = readFile(root_ / "art" / "needle.aai");
  ASSERT_EQ(bytes.size(), 4u + 4 + 16 + 4 + 4 + 8);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes[4 + 4 + 8 + 7], 0x80);  // the second edge's side flag

  EXPECT_TRUE(edgeListFileMatches("NEEDLE.AAI", 3));
  EXPECT_FALSE(edgeListFileMatches("needle.aai", 2));
  EXPECT_FALSE(edgeListFileMatches("none.aai", 3));
  SEdgeList read[3];
  loadEdgeLists("needle.aai", read, 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(read[i].count(), lists[i].count()) << i;
    for (int k = 0; k < read[i].count(); ++k) {
      EXPECT_EQ(read[i].edges[k].x0, lists[i].edges[k].x0);
      EXPECT_EQ(read[i].edges[k].y1, lists[i].edges[k].y1);
      EXPECT_EQ(read[i].edges[k].side, lists[i].edges[k].side);
    }
  }
  std::FILE* g = std::fopen((root_ / "art" / "one.aai").c_str(), "wb");
  writeEdgeLists(g, lists, 1);
  std::fclose(g);
  SEdgeList single;
  loadEdgeList("one.aai", single);
  EXPECT_EQ(single.count(), 2);
}

TEST_P(EdgeListTest, CorruptFilesAreRefusedWithTheirError) {
  auto file = [](std::vector<uint32_t> words, size_t extraBytes = 0) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) put32(out, w);
    out.insert(out.end(), extraBytes, 0);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "Unable to read number of edge lists (e.aai)."},
      // Refused before any list is read.
      {"list count differs from the frames", file({3}), "Invalid number of edge lists in file (e.aai)."},
      {"negative list count", file({0xFFFFFFFF}), "Invalid number of edge lists in file (e.aai)."},
      {"second edge count missing", file({2, 1}, 8), "Unable to read number of edges (e.aai)."},
      {"edges cut short", file({2, 1}, 7), "Unable to read edge list (e.aai)."},
      {"edge count far beyond the file", file({2, 0x7FFFFFFF}, 16), "Unable to read edge list (e.aai)."},
  };
  for (const Case& c : cases) {
    writeFile(root_ / "art" / "e.aai", c.bytes);
    SEdgeList lists[2];
    EXPECT_EQ(thrownMessage([&] { loadEdgeLists("e.aai", lists, 2); }), c.message) << c.what;
  }
  // Counts of 0 or below are empty lists.
  writeFile(root_ / "art" / "e.aai", file({2, 0, 0xFFFFFFFE}));
  SEdgeList lists[2];
  loadEdgeLists("e.aai", lists, 2);
  EXPECT_EQ(lists[1].count(), 0);
  EXPECT_EQ(thrownMessage([&] { loadEdgeLists("none.aai", lists, 2); }),
            "Unable to open edge list file (none.aai).");
}

// Clip window opened past the frame so that the edges of the frame can be
// blended (plots stay strictly inside the window).
void openClip() {
  gFrameBuffer.xMin = -1, gFrameBuffer.yMin = -1;
  gFrameBuffer.xMax = gFrameBuffer.xSize, gFrameBuffer.yMax = gFrameBuffer.ySize;
}

TEST_P(EdgeListTest, StraightEdgesDrawOnlyBetweenTheirEnds) {
  struct Case {
    int x0, y0, x1, y1;
    const char* pixels;
  } cases[] = {
      {1, 1, 2, 1, ""},
      {1, 1, 4, 1, "2,1 3,1 "},
      {5, 2, 2, 2, "4,2 3,2 "},
      {2, 0, 2, 3, "2,1 2,2 "},
      {2, 0, 2, 1, ""},
      {2, 3, 2, 0, ""},  // edges run downward
      {3, 3, 3, 3, ""},
  };
  for (const Case& c : cases) {
    TwoDFrame frame(6, 4, GetParam());
    openClip();
    drawAAEdge(c.x0, c.y0, c.x1, c.y1, 9, 9, 0);
    std::string got = frame.pixelsNot(0);
    std::string want = c.pixels;
    // Order of the listing is row by row.
    if (want == "4,2 3,2 ") want = "3,2 4,2 ";
    EXPECT_EQ(got, want) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
  }
}

// The blend weights, read in the 8-bit channels of a 32-bit frame.
TEST(EdgeBlends, EdgesBlendByTheirSide) {
  makeDistinctPalette();
  gPalette[9] = {255, 255, 255};
  struct Case {
    int x0, y0, x1, y1, side;
    std::vector<std::pair<std::pair<int, int>, uint32_t>> pixels;
  } cases[] = {
      // Flat, side 0: the pixel on the line keeps (acc / 256 + 1) / 256.
      {0, 0, 4, 1, 0, {{{1, 0}, 190}, {{2, 0}, 126}, {{3, 0}, 62}}},
      // Flat, side 1: the pixel below keeps (255 − acc / 256) / 256.
      {0, 0, 4, 1, 1, {{{1, 1}, 64}, {{2, 1}, 128}, {{3, 1}, 192}}},
      // Steep, side 0 going right: near side.
      {0, 0, 1, 4, 0, {{{0, 1}, 190}, {{0, 2}, 126}, {{0, 3}, 62}}},
      // Steep, side 1 going right: far side.
      {0, 0, 1, 4, 1, {{{1, 1}, 64}, {{1, 2}, 128}, {{1, 3}, 192}}},
      // Steep, side 1 going left: near side again.
      {4, 0, 3, 4, 1, {{{4, 1}, 190}, {{4, 2}, 126}, {{4, 3}, 62}}},
  };
  for (const Case& c : cases) {
    TwoDFrame frame(6, 5, 32);
    openClip();
    drawAAEdge(c.x0, c.y0, c.x1, c.y1, 9, 9, c.side);
    int drawn = 0;
    for (const auto& [at, level] : c.pixels) {
      EXPECT_EQ(frame.raw(at.first, at.second), level * 0x010101u) << at.first << "," << at.second;
      ++drawn;
    }
    const std::string changed = frame.pixelsNot(0);
    EXPECT_EQ(static_cast<int>(std::count(changed.begin(), changed.end(), ' ')), drawn);
  }
}

TEST_P(EdgeListTest, EdgesBesideTheWindowDrawNothing) {
  TwoDFrame frame(6, 6, GetParam());
  gFrameBuffer.xMin = 1, gFrameBuffer.yMin = 1, gFrameBuffer.xMax = 4, gFrameBuffer.yMax = 4;
  drawAAEdge(0, 0, 1, 5, 9, 9, 0);  // both ends at or left of the left bound
  drawAAEdge(4, 0, 5, 5, 9, 9, 0);  // both at or right of the right bound
  drawAAEdge(0, 1, 5, 1, 9, 9, 0);  // both on the top bound
  EXPECT_EQ(frame.pixelsNot(0), "");
}

TEST_P(EdgeListTest, EdgeListsTakeTheirColoursFromTheBitmap) {
  TwoDFrame frame(8, 8, GetParam());
  openClip();
  const std::vector<uint8_t> pixels = {5, 5, 5, 5, 0, 0, 0, 5};
  CPackedBitmap bitmap;
  bitmap.load(pixels.data(), 4, 2, 0, 0);
  // The first edge runs from a pixel of colour 5; the second from outside
  // the bitmap, where no pixel is: its blends are left out.
  const SAAEdge edges[] = {{0, 0, 3, 0, 0}, {-3, -1, 6, 9, 0}, {3, 1, 3, 5, 0}};
  drawEdgeList(bitmap, 2, 2, edges, 3);
  EXPECT_EQ(frame.pixelsNot(0), "3,2 4,2 5,4 5,5 5,6 ");
  EXPECT_TRUE(frame.is(3, 2, 5));
  EXPECT_TRUE(frame.is(5, 6, 5));
  CPackedBitmap empty;
  drawEdgeList(empty, 0, 0, edges, 3);
  EXPECT_TRUE(frame.guardIntact());
}

TEST(EdgeBlends, AntialiasedLine) {
  makeDistinctPalette();
  gPalette[9] = {255, 255, 255};
  {
    TwoDFrame frame(6, 3, 32);
    openClip();
    drawAALine(4, 1, 0, 0, 9);  // ends ordered by y
    const uint32_t w = 0x010101u;
    const uint32_t expect[3][5] = {{255 * w, 190 * w, 126 * w, 62 * w, 0}, {0, 64 * w, 128 * w, 192 * w, 255 * w}, {}};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(frame.raw(x, y), expect[y][x]) << x << "," << y;
  }
  TwoDFrame straight(6, 6, 32);
  openClip();
  drawAALine(0, 0, 3, 3, 9);
  drawAALine(5, 0, 5, 2, 9);
  EXPECT_EQ(straight.pixelsNot(0), "0,0 5,0 1,1 5,1 2,2 5,2 3,3 ");
}

INSTANTIATE_TEST_SUITE_P(Depths, EdgeListTest, ::testing::Values(8, 16, 32), depthName);

}  // namespace

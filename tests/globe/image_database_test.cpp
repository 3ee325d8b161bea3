#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/keg_test_util.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/image_buffer.h"
#include "globe/image_db_fixtures.h"
#include "globe/packed_dem_database.h"
#include "globe/packed_image_database.h"
#include "support/temp_folder.h"

namespace {

using globetest::PckBuilder;
using globetest::QtrFile;
using globetest::QtrNode;

std::string bytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::vector<uint32_t> pixelsOf(const CImageBuffer& image) {
  std::vector<uint32_t> out;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) out.push_back(image.GetPixel(x, y));
  return out;
}

std::vector<int> samplesOf(const CImageBuffer& image) {
  std::vector<int> out;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) out.push_back(static_cast<int16_t>(image.GetPixel(x, y)));
  return out;
}

class ImageDatabase : public ::testing::Test {
 protected:
  test_support::TempFolder folder;
  test_support::CurrentFolder current{folder.path()};
};

TEST_F(ImageDatabase, ImageBufferPixels) {
  CImageBuffer image;
  EXPECT_EQ(image.GetBytesPerPixel(), 1);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetPixels(), nullptr);
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[2 * 2 * 3]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  image.Attach(std::move(pixels), 2, 2, 3);
  EXPECT_EQ(image.GetPixel(1, 0), 0x060504u);
  EXPECT_EQ(image.GetPixel(0, 1), 0x090807u);
  EXPECT_EQ(image.GetRow(1), image.GetPixels() + 6);
  image.Free();
  EXPECT_EQ(image.GetPixels(), nullptr);
}

// A 6 x 2 image of 2 x 2 blocks written byte by byte from the file layout:
// blocks 0 and 2 stored (bits 1010 0000), block 1 left out.
TEST_F(ImageDatabase, HandWrittenPackedImage) {
  folder.write("data/hand.pck", bytesOf({
                                    1, 0, 0, 0, 1, 0, 0, 0,  // block shifts
                                    8, 0, 0, 0, 1, 0, 0, 0,  // 8 blocks across, 1 down
                                    6, 0, 0, 0, 2, 0, 0, 0,  // 6 x 2 pixels
                                    1, 0, 0, 0, 0, 0, 0, 0,  // 1 byte a pixel, reserved
                                    0, 0, 0, 0,              // row 0 starts at 0
                                    0xA0,                    // presence bits
                                    1, 2, 3, 4,              // block 0
                                    9, 10, 11, 12,           // block 2
                                }));
  CPackedImageDatabase db(8);
  db.Open("data\\hand.pck");
  EXPECT_EQ(db.GetXSize(), 6);
  EXPECT_EQ(db.GetYSize(), 2);
  EXPECT_EQ(db.GetBytesPerPixel(), 1);
  CImageBuffer image;
  db.GetRegion(0, 0, 5, 1, image);
  EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{1, 2, 0, 0, 9, 10, 3, 4, 0, 0, 11, 12}));
  EXPECT_EQ(db.GetBlockReads(), 2);

  // The builder writes the same bytes.
  PckBuilder builder(1, 1, 6, 2, 1);
  for (int v = 1; v <= 4; ++v) builder.SetPixel((v - 1) % 2, (v - 1) / 2, v);
  for (int v = 9; v <= 12; ++v) builder.SetPixel(4 + (v - 9) % 2, (v - 9) / 2, v);
  EXPECT_EQ(builder.Build(), folder.read("data/hand.pck"));
}

// A 1024 x 64 two-byte image in 16 x 16 blocks, every other block stored, each
// stored pixel x + 1024 y.
PckBuilder checkerboard() {
  PckBuilder builder(4, 4, 1024, 64, 2);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 1024; ++x)
      if (((x >> 4) + (y >> 4)) % 2 == 0) builder.SetPixel(x, y, static_cast<uint32_t>(x + 1024 * y) & 0xFFFF);
  return builder;
}

uint32_t checkerPixel(int x, int y) {
  return ((x >> 4) + (y >> 4)) % 2 == 0 ? static_cast<uint32_t>(x + 1024 * y) & 0xFFFF : 0;
}

TEST_F(ImageDatabase, PackedRegions) {
  folder.write("data/check.pck", checkerboard().Build());
  CPackedImageDatabase db(8);
  db.Open("data\\check.pck");

  struct Case {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> expected;  // source pixels, row after row
  } cases[] = {
      // Across the east edge: pixel 1023 of row 0, then pixel 0.
      {-1, 0, 0, 0, {{1023, 0}, {0, 0}}},
      {1023, 5, 1024, 5, {{1023, 5}, {0, 5}}},
      {2047, 3, 1025, 3, {{1023, 3}, {0, 3}, {1, 3}}},
      // Rows are cut to the image; wholly above it, its first row.
      {10, -5, 11, 1, {{10, 0}, {11, 0}, {10, 1}, {11, 1}}},
      {30, 62, 31, 90, {{30, 62}, {31, 62}, {30, 63}, {31, 63}}},
      {40, -20, 41, -10, {{40, 0}, {41, 0}}},
      // Crossing block edges both ways.
      {14, 14, 17, 17, {{14, 14}, {15, 14}, {16, 14}, {17, 14}, {14, 15}, {15, 15}, {16, 15}, {17, 15},
                        {14, 16}, {15, 16}, {16, 16}, {17, 16}, {14, 17}, {15, 17}, {16, 17}, {17, 17}}},
  };
  for (const Case& c : cases) {
    CImageBuffer image;
    db.GetRegion(c.x0, c.y0, c.x1, c.y1, image);
    ASSERT_EQ(image.GetBytesPerPixel(), 2);
    ASSERT_EQ(static_cast<size_t>(image.GetWidth()) * image.GetHeight(), c.expected.size()) << c.x0 << "," << c.y0;
    std::vector<uint32_t> expected;
    for (auto [x, y] : c.expected) expected.push_back(checkerPixel(x, y));
    EXPECT_EQ(pixelsOf(image), expected) << c.x0 << "," << c.y0;
  }

  // A whole row of the image in one region.
  CImageBuffer row;
  db.GetRegion(0, 20, 1023, 20, row);
  for (int x = 0; x < 1024; ++x) ASSERT_EQ(row.GetPixel(x, 0), checkerPixel(x, 20)) << x;
}

TEST_F(ImageDatabase, AbsentBlocksAndTheCache) {
  folder.write("data/check.pck", checkerboard().Build());
  CPackedImageDatabase db(8);
  db.Open("data\\check.pck");
  // Blocks (1, 0) and (0, 1) are left out: zeros, no read, one shared block.
  const uint8_t* first = db.GetBlock(1, 0);
  const uint8_t* second = db.GetBlock(0, 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[16 * 16 * 2 - 1], 0);
  EXPECT_EQ(db.GetBlockReads(), 0);

  // Eight stored blocks fill the cache; used again, none is read again.
  const int stored[9][2] = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {12, 0}, {14, 0}, {16, 0}};
  for (int i = 0; i < 8; ++i) db.GetBlock(stored[i][0], stored[i][1]);
  EXPECT_EQ(db.GetBlockReads(), 8);
  for (int i = 7; i >= 1; --i) db.GetBlock(stored[i][0], stored[i][1]);
  EXPECT_EQ(db.GetBlockReads(), 8);
  // A ninth replaces the one used longest ago, block (0, 0).
  const uint8_t* ninth = db.GetBlock(stored[8][0], stored[8][1]);
  EXPECT_EQ(db.GetBlockReads(), 9);
  EXPECT_EQ(ninth[0] | (ninth[1] << 8), 256);  // pixel (256, 0)
  db.GetBlock(2, 0);
  EXPECT_EQ(db.GetBlockReads(), 9);
  const uint8_t* again = db.GetBlock(0, 0);
  EXPECT_EQ(db.GetBlockReads(), 10);
  EXPECT_EQ(again[2] | (again[3] << 8), 1);  // pixel (1, 0)
}

TEST_F(ImageDatabase, PackedOpenFailures) {
  const std::string good = checkerboard().Build();
  constexpr size_t kCut = std::string::npos;
  struct Case {
    const char* what;
    size_t field;  // header offset to overwrite, or kCut to cut the file
    uint32_t value;
    size_t field2 = 0;  // a second field to overwrite, 0 for none
    uint32_t value2 = 0;
  } cases[] = {
      {"block shift outside 0..15", 0, 16},
      {"block shift outside 0..15", 4, 0xFFFFFFFF},
      {"block larger than 16 MiB", 0, 12, 4, 12},  // 4096 x 4096 x 2 bytes
      {"bytes per pixel outside 1..4", 24, 0},
      {"bytes per pixel outside 1..4", 24, 5},
      {"blocks across not a multiple of 8", 8, 68},
      {"blocks do not cover the image", 8, 56},
      {"blocks do not cover the image", 12, 3},
      {"blocks do not cover the image", 8, 0x80000000},
      {"tables past the end of the file", 12, 0x10000000},
      {"width or height below 1", 16, 0},
      {"width or height below 1", 20, 0xFFFFFFFF},
      {"header past the end of the file", kCut, 31},
      {"tables past the end of the file", kCut, 32 + 4 * 4 + 64 * 4 / 8 - 1},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    if (c.field == kCut) {
      bytes.resize(c.value);
    } else {
      globetest::set32(bytes, c.field, c.value);
      if (c.field2) globetest::set32(bytes, c.field2, c.value2);
    }
    folder.write("data/bad.pck", bytes);
    CPackedImageDatabase db(8);
    try {
      db.Open("data\\bad.pck");
      ADD_FAILURE() << "opened: " << c.what;
    } catch (const VRK_WinException& e) {
      EXPECT_NE(std::strstr(e.getMessage(), c.what), nullptr) << e.getMessage();
      EXPECT_NE(std::strstr(e.getMessage(), "data\\bad.pck"), nullptr) << e.getMessage();
    }
    EXPECT_EQ(db.GetXSize(), 0) << c.what;
  }

  CPackedImageDatabase db(8);
  try {
    db.Open("data\\missing.pck");
    ADD_FAILURE();
  } catch (const VRK_WinException& e) {
    EXPECT_STREQ(e.getMessage(), "Unable to open PCK file");
    EXPECT_STREQ(e.getUserMessageText(), gMsgFileReadError);
  }
}

TEST_F(ImageDatabase, ShortBlocksReadAsFill) {
  PckBuilder builder = checkerboard();
  std::string bytes = builder.Build();
  // Cut inside the last stored block, and point row 1 past the file.
  bytes.resize(bytes.size() - 10);
  globetest::set32(bytes, 32 + 4, 0x7FFFFF00);
  folder.write("data/short.pck", bytes);
  CPackedImageDatabase db(8);
  db.Open("data\\short.pck");
  CImageBuffer image;
  db.GetRegion(1008, 63, 1023, 63, image);  // the last stored block, cut short
  for (int x = 0; x < 16; ++x) EXPECT_EQ(image.GetPixel(x, 0), 0u) << x;
  db.GetRegion(16, 16, 17, 16, image);  // row 1, offset past the file
  EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{0, 0}));
  db.GetRegion(0, 0, 1, 0, image);  // still readable after the failures
  EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{0, 1}));
}

// Inside an archive a block that the member cuts short must not be read from
// the member behind it.
TEST_F(ImageDatabase, ArchiveMemberBlocks) {
  std::string bytes = checkerboard().Build();
  bytes.resize(bytes.size() - 10);
  folder.write("world.kgx", kegtest::makeKgx("WORLD", {{"DATA\\ALT.PCK", bytes},
                                                        {"DATA\\NEXT.BIN", std::string(4096, '\x55')}}));
  CKegManager keg;
  ASSERT_TRUE(keg.mount("world", true));
  CPackedImageDatabase db(8);
  db.Open("data\\alt.pck");
  CImageBuffer image;
  db.GetRegion(1008, 63, 1009, 63, image);  // the last stored block, cut short
  EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{0, 0}));
  db.GetRegion(992, 62, 993, 63, image);  // a whole block before it
  EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{checkerPixel(992, 62), checkerPixel(993, 62), checkerPixel(992, 63), checkerPixel(993, 63)}));
  db.GetRegion(0, 20, 1023, 20, image);
  for (int x = 0; x < 1024; ++x) ASSERT_EQ(image.GetPixel(x, 0), checkerPixel(x, 20)) << x;
  db.Close();
  keg.release();
}

// The hand-written tile: a 4 x 4 root split into a plane leaf, a raw leaf, a
// delta leaf (shift 3) and a second plane leaf.
const std::string kHandTile = bytesOf({
    5, 0,                    // node count
    0, 0, 0, 0,              // not read
    4, 0, 0, 0, 4, 0, 0, 0,  // root 4 x 4
    14, 0, 0, 0,             // data size
    0, 0, 0, 0, 0, 0, 0, 0,  // not read
    // root: children 1, 2, 3, 4
    0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0,
    // plane leaf: centre 50; corners 10, 30, 50, 70
    1, 50, 0, 10, 0, 30, 0, 50, 0, 70, 0,
    // raw leaf at 0
    3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // delta leaf at 8, shift 3
    0x65, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0,
    // plane leaf: centre -5; corners -10, -30, 0, 0
    1, 0xFB, 0xFF, 0xF6, 0xFF, 0xE2, 0xFF, 0, 0, 0, 0,
    // data: -1, 2, 300, -400; then base 100 and the bytes 0, 1, 2, 3
    0xFF, 0xFF, 2, 0, 0x2C, 1, 0x70, 0xFE, 100, 0, 0, 1, 2, 3,
});

const std::vector<int> kHandTileSamples = {
    10,  20,  -1,    2,     // plane: corner, midpoint of the top edge
    30,  50,  300,   -400,  // plane: midpoint of the left edge, centre
    100, 108, -10,   -20,   // delta: 100 + (0 << 3), 100 + (1 << 3); plane
    116, 124, 32763, -5,    // the midpoint of -10 and 0 taken unsigned
};

TEST_F(ImageDatabase, HandWrittenQuadTree) {
  folder.write("data/000.qtr", kHandTile);
  CPackedDEMDatabase db(4);
  EXPECT_EQ(db.GetXSize(), 16384);
  EXPECT_EQ(db.GetYSize(), 16384);
  EXPECT_EQ(db.GetBytesPerPixel(), 2);
  CImageBuffer image;
  db.GetRegion(0, 0, 4, 4, image);
  std::vector<int> expected;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) expected.push_back(x < 4 && y < 4 ? kHandTileSamples[y * 4 + x] : 0);
  EXPECT_EQ(samplesOf(image), expected);

  // The builder writes the same bytes.
  QtrFile file;
  file.rootWidth = file.rootHeight = 4;
  QtrNode root;
  for (int i = 0; i < 4; ++i) root.quarters[i] = static_cast<uint16_t>(i + 1);
  QtrNode plane{1, 50, 0, {10, 30, 50, 70}};
  QtrNode raw{3, 0, 0, {}};
  QtrNode delta{0x65, 0, 8, {}};
  QtrNode plane2{1, 0xFFFB, 0, {0xFFF6, 0xFFE2, 0, 0}};
  file.nodes = {root, plane, raw, delta, plane2};
  globetest::put16(file.data, 0xFFFF);
  globetest::put16(file.data, 2);
  globetest::put16(file.data, 300);
  globetest::put16(file.data, static_cast<uint16_t>(-400));
  globetest::put16(file.data, 100);
  file.data += bytesOf({0, 1, 2, 3});
  std::string built = file.Build();
  std::memset(built.data() + 2, 0, 4);
  std::memset(built.data() + 18, 0, 8);
  EXPECT_EQ(built, kHandTile);
}

TEST_F(ImageDatabase, PlaneLeaves) {
  struct Case {
    int w, h;
    uint16_t centre, corners[4];
    std::vector<int> expected;
  } cases[] = {
      {1, 1, 77, {1, 2, 3, 4}, {77}},
      {2, 2, 40, {0, 10, 20, 30}, {0, 5, 10, 40}},
      // One sample wide: no half across, so only the rows interpolate.
      {1, 3, 9, {2, 4, 6, 8}, {2, 4, 6}},
      {4, 1, 9, {0, 8, 6, 8}, {0, 2, 4, 6}},
      {3, 3, 8, {0, 4, 4, 8}, {0, 2, 4, 2, 8, 6, 4, 6, 8}},
  };
  for (const Case& c : cases) {
    QtrFile file;
    file.rootWidth = c.w;
    file.rootHeight = c.h;
    file.nodes = {QtrNode{1, c.centre, 0, {c.corners[0], c.corners[1], c.corners[2], c.corners[3]}}};
    folder.write("data/000.qtr", file.Build());
    CPackedDEMDatabase db(4);
    CImageBuffer image;
    db.GetRegion(0, 0, c.w - 1, c.h - 1, image);
    EXPECT_EQ(samplesOf(image), c.expected) << c.w << " x " << c.h;
  }
}

TEST_F(ImageDatabase, DeltaLeaf) {
  QtrFile file;
  file.rootWidth = 2;
  file.rootHeight = 1;
  file.nodes = {QtrNode{0x65, 0, 0, {}}};  // shift 3
  globetest::put16(file.data, 100);
  file.data += bytesOf({2, 255});
  folder.write("data/000.qtr", file.Build());
  CPackedDEMDatabase db(4);
  CImageBuffer image;
  db.GetRegion(0, 0, 1, 0, image);
  EXPECT_EQ(samplesOf(image), (std::vector<int>{116, 100 + 255 * 8}));
}

// Tiles 0 and 1 exist as raw tiles of x + 3 y - 1000 (over the whole grid);
// tile 32 below tile 0 and tile 31 (the grid's east end) are missing.
void writeRawTiles(test_support::TempFolder& folder) {
  for (int tile : {0, 1}) {
    const int ox = 512 * tile;
    QtrFile file = globetest::rawTile(512, 512, [ox](int x, int y) { return (ox + x + 3 * y - 1000) & 0xFFFF; });
    char name[32];
    std::snprintf(name, sizeof name, "data/%03x.qtr", tile);
    folder.write(name, file.Build());
  }
}

TEST_F(ImageDatabase, QuadTreeRegionsAndMissingTiles) {
  writeRawTiles(folder);
  CPackedDEMDatabase db(4);
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{510, 509, 513, 514}, {-2, 3, 1, 4}, {16383, 0, 0, 0}, {700, -5, 701, 1}, {100, 16380, 101, 20000}};
  for (const Case& c : cases) {
    CImageBuffer image;
    db.GetRegion(c.x0, c.y0, c.x1, c.y1, image);
    const int x0 = (c.x0 + 16384) % 16384;
    const int y0 = std::max(c.y0, 0);
    for (int v = 0; v < image.GetHeight(); ++v) {
      for (int u = 0; u < image.GetWidth(); ++u) {
        const int x = (x0 + u) % 16384, y = y0 + v;
        const int expected = x < 1024 && y < 512 ? static_cast<int16_t>((x + 3 * y - 1000) & 0xFFFF) : 0;
        ASSERT_EQ(static_cast<int16_t>(image.GetPixel(u, v)), expected) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(db.GetTileCount(), 2);
}

TEST_F(ImageDatabase, QuadTreeTileCache) {
  // Six tiles across the first row; a cache of 4 keeps the 4 used last.
  for (int tile = 0; tile < 6; ++tile) {
    QtrFile file = globetest::rawTile(2, 2, [tile](int, int) { return tile + 1; });
    char name[32];
    std::snprintf(name, sizeof name, "data/%03x.qtr", tile);
    folder.write(name, file.Build());
  }
  CPackedDEMDatabase db(4);
  CImageBuffer image;
  for (int tile = 0; tile < 4; ++tile) db.GetRegion(512 * tile, 0, 512 * tile, 0, image);
  EXPECT_EQ(db.GetTileLoads(), 4);
  db.GetRegion(0, 0, 0, 0, image);  // tile 0 used again
  EXPECT_EQ(db.GetTileLoads(), 4);
  db.GetRegion(512 * 4, 0, 512 * 4, 0, image);  // replaces tile 1
  EXPECT_EQ(db.GetTileLoads(), 5);
  EXPECT_EQ(db.GetTileCount(), 4);
  db.GetRegion(0, 0, 0, 0, image);
  db.GetRegion(512 * 2, 0, 512 * 2, 0, image);
  EXPECT_EQ(db.GetTileLoads(), 5);
  db.GetRegion(512, 0, 512, 0, image);
  EXPECT_EQ(db.GetTileLoads(), 6);
  EXPECT_EQ(static_cast<int16_t>(image.GetPixel(0, 0)), 2);
}

// Each damaged tile reads as missing (zeros); its neighbour still reads.
TEST_F(ImageDatabase, DamagedQuadTreeTilesReadAsMissing) {
  auto inner = [](uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return QtrNode{0, 0, 0, {a, b, c, d}}; };
  const QtrNode plane{1, 9, 0, {9, 9, 9, 9}};
  struct Case {
    const char* what;
    QtrFile file;
    size_t cutTo;
  } cases[] = {
      {"child outside the node count", QtrFile{{inner(1, 1, 1, 2), plane}, 4, 4, "", -1, -1}, 0},
      {"a cycle", QtrFile{{inner(0, 0, 0, 0)}, 4, 4, "", -1, -1}, 0},
      {"a cycle below the root", QtrFile{{inner(1, 1, 1, 1), inner(1, 0, 1, 1)}, 512, 512, "", -1, -1}, 0},
      {"an inner node of one sample", QtrFile{{inner(1, 1, 1, 1), plane}, 1, 1, "", -1, -1}, 0},
      {"raw data past the block", QtrFile{{QtrNode{3, 0, 2, {}}}, 2, 2, std::string(9, '\1'), -1, -1}, 0},
      {"raw data before the block", QtrFile{{QtrNode{3, 0, -2, {}}}, 2, 2, std::string(8, '\1'), -1, -1}, 0},
      {"delta data past the block", QtrFile{{QtrNode{5, 0, 0, {}}}, 2, 2, std::string(5, '\1'), -1, -1}, 0},
      {"root width 0", QtrFile{{plane}, 0, 4, "", -1, -1}, 0},
      {"root width 513", QtrFile{{plane}, 513, 4, "", -1, -1}, 0},
      {"root height -1", QtrFile{{plane}, 4, -1, "", -1, -1}, 0},
      {"data size past the file", QtrFile{{QtrNode{3, 0, 0, {}}}, 2, 2, std::string(8, '\1'), 9, -1}, 0},
      {"no nodes", QtrFile{{}, 2, 2, "", -1, -1}, 0},
      {"more nodes than the file", QtrFile{{plane}, 2, 2, "", -1, 3}, 0},
      {"cut in the header", QtrFile{{plane}, 2, 2, "", -1, -1}, 20},
      {"cut in a node", QtrFile{{plane}, 2, 2, "", -1, -1}, 30},
  };
  QtrFile neighbour = globetest::rawTile(2, 2, [](int, int) { return 42; });
  folder.write("data/001.qtr", neighbour.Build());
  for (const Case& c : cases) {
    std::string bytes = c.file.Build();
    if (c.cutTo) bytes.resize(c.cutTo);
    folder.write("data/000.qtr", bytes);
    CPackedDEMDatabase db(4);
    CImageBuffer image;
    db.GetRegion(510, 0, 512, 1, image);
    EXPECT_EQ(samplesOf(image), (std::vector<int>{0, 0, 42, 0, 0, 42})) << c.what;
    EXPECT_EQ(db.GetTileCount(), 1) << c.what;
  }
}

}  // namespace

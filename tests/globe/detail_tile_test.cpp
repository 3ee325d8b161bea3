/*
 * Tests the tiles that split one ground tile into a grid of cells, one kind for altitudes and one
 * for cell textures. Inputs go in through the shared gTileFiles, which holds the current file, its
 * path, its format and the texture list; results come back through getters, the recorded()
 * primitives or the counters in gGlobeDrawState. A tile needs Init before its cell count and its
 * data are set, and the elevation and segment tests call ComputeNormals once the altitudes are
 * final. Grid points are addressed as (x, z), x eastwards and z northwards, with one more point
 * than cells each way.
 */
#include "globe/altitude_detail_tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "globe/texture_detail_tile.h"
#include "render/pipeline/view_transform.h"
#include "tile_test_support.h"

using namespace tile_test;

namespace {

// The helper loads through the shared file state, so LoadAltitudes takes the same path as in use,
// only from memory. The path it sets is the one error messages must name.
class DetailTileTest : public TileTest {
 protected:
  // Reads a grid into the tile from bytes in the given form.
  void loadGrid(CAltitudeDetailTile& tile, const std::string& bytes, int format) {
    CMemoryFile file(bytes);
    gTileFiles.format = format;
    gTileFiles.altitudeFile = file.get();
    gTileFiles.altitudePath = "DATA\\D005002\\g10.al2";
    tile.LoadAltitudes();
    gTileFiles.altitudeFile = nullptr;
  }
};

// Copies the floats in the machine's own byte order, four bytes each, as the format 2 loads here
// expect them.
std::string floatBytes(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

TEST_F(DetailTileTest, CellCountsAndSizes) {
  CAltitudeDetailTile tile;
  int x = 0, z = 0;
  tile.GetCellCount(x, z);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(z, 4);
  tile.Init(tileInfo(320, 128));
  const double width = tile.GetCellWidth(), height = tile.GetCellHeight();
  tile.SetCellCount(2, 3);
  EXPECT_EQ(tile.GetTilesX(), 2);
  EXPECT_EQ(tile.GetTilesZ(), 3);
  // The tile keeps its size when the count changes: the width of four cells is shared out between
  // two, the height between three.
  EXPECT_NEAR(tile.GetCellWidth(), width * 4 / 2, 1e-9);
  EXPECT_NEAR(tile.GetCellHeight(), height * 4 / 3, 1e-9);

  // Each pair has at least one count out of range: the first two in x, the next two in z, the last
  // in both.
  for (const std::pair<int, int>& count : {std::pair{0, 1}, {5, 1}, {1, -1}, {1, 10}, {-128, 127}}) {
    const int cx = count.first, cz = count.second;
    const std::string message = thrown([&] { tile.SetCellCount(cx, cz); });
    EXPECT_NE(message.find("outside 1..4"), std::string::npos) << cx << " " << cz;
  }
  tile.GetCellCount(x, z);
  EXPECT_EQ(x, 2) << "a refused count changes nothing";
  EXPECT_EQ(z, 3);
}

// The file runs column by column, z fastest, so 30 and 40 land on (1, 0) and (1, 1). The four
// altitudes given to tileInfo run SW, SE, NE, NW and replace the file's corner values, so that
// neighbouring tiles can meet there. The range still comes from the file: 10 and 50 sit on corners
// that now read 100 and 200.
TEST_F(DetailTileTest, LoadedGridTakesTheTileCornersAndItsRange) {
  CAltitudeDetailTile tile;
  tile.Init(tileInfo(320, 128, 100, 200, 300, 400));
  tile.SetCellCount(2, 1);
  // x = 0: z = 0, 1; x = 1; x = 2.
  loadGrid(tile, floatBytes({10, 20, 30, 40, 50, 15}), 2);
  EXPECT_EQ(tile.GetGridAltitude(0, 0), 100);
  EXPECT_EQ(tile.GetGridAltitude(0, 1), 400);
  EXPECT_EQ(tile.GetGridAltitude(1, 0), 30);
  EXPECT_EQ(tile.GetGridAltitude(1, 1), 40);
  EXPECT_EQ(tile.GetGridAltitude(2, 0), 200);
  EXPECT_EQ(tile.GetGridAltitude(2, 1), 300);
  EXPECT_EQ(tile.GetLowest(), 10);
  EXPECT_EQ(tile.GetHighest(), 50);

  // With the flags cleared, an empty file raises no error. The grid stays at 0 and the range stays
  // inverted, lowest above highest, so a caller must not take it for real altitudes.
  gGlobeDrawState.flags = 0;
  CAltitudeDetailTile flat;
  flat.Init(tileInfo(320, 128));
  loadGrid(flat, "", 2);
  EXPECT_EQ(flat.GetGridAltitude(2, 2), 0);
  EXPECT_EQ(flat.GetLowest(), 100000);
  EXPECT_EQ(flat.GetHighest(), -100000);
}

TEST_F(DetailTileTest, BadGridsAreErrorsNamingTheFile) {
  struct Case {
    int format;
    std::string bytes;
  };
  const std::string longLine = std::string(509, ' ') + "1 2 3\n";  // 514 characters
  // The text form wants three lines of two values here, one line for each x. The text cases in
  // turn lack the last value, lack the last line, hold a word that is no number, and open with an
  // overlong line.
  const Case cases[] = {
      {2, floatBytes({1, 2, 3, 4, 5})},  // 2 x 1 cells need six values
      {1, "1 2\n3 4\n5\n"},
      {1, "1 2\n3 4\n"},
      {1, "1 2\n3 x\n5 6\n"},
      {1, longLine + "1 2\n1 2\n"},
  };
  for (const Case& c : cases) {
    CAltitudeDetailTile tile;
    tile.Init(tileInfo(320, 128, 7, 7, 7, 7));
    tile.SetCellCount(2, 1);
    // Point (1, 0) is no corner, so only the file could overwrite it. No case holds a 77, which
    // makes even a partly stored grid show.
    tile.SetGridAltitude(1, 0, 77);
    const std::string message = thrown([&] { loadGrid(tile, c.bytes, c.format); });
    EXPECT_NE(message.find("DATA\\D005002\\g10.al2"), std::string::npos) << message;
    EXPECT_EQ(tile.GetGridAltitude(1, 0), 77) << "the grid keeps its values";
  }
}

TEST_F(DetailTileTest, ElevationOnTheEastEdgeUsesTheLastColumn) {
  CAltitudeDetailTile tile;
  tile.Init(tileInfo(320, 128, 0, 40, 40, 0));
  tile.SetCellCount(2, 2);
  // Columns of 0, 20 and 40 make a plane rising eastwards, so the elevation is 40 times the
  // fraction: 0.75 gives 30.
  loadGrid(tile, floatBytes({0, 0, 0, 20, 20, 20, 40, 40, 40}), 2);
  tile.ComputeNormals();
  EXPECT_NEAR(tile.GetElevation(pointIn(tile, 1.0, 0.5)), 40.0, 1e-6);
  EXPECT_NEAR(tile.GetElevation(pointIn(tile, 0.75, 0.3)), 30.0, 1e-6);
  // Two cells have indexes 0 and 1, yet the east edge gives 2: the index is not clamped, and
  // GetElevation has to cope with it.
  EXPECT_EQ(tile.GetCellX(pointIn(tile, 1.0, 0.5)), 2);
  EXPECT_EQ(tile.GetCellZ(pointIn(tile, 0.2, 0.74)), 1);
}

TEST_F(DetailTileTest, MatchingANorthPlainNeighbourSamplesItsSurface) {
  CAltitudeDetailTile tile;
  tile.Init(tileInfo(320, 128));
  tile.SetCellCount(4, 2);
  CGroundTile north;
  north.Init(tileInfo(320, 129, 100, 200, 500, 300));
  north.ComputeNormals();
  // The neighbour's south edge climbs from 100 to 200 and becomes this tile's north row, z = 2.
  // Four cells put the points 25 apart: 125, 150, 175.
  tile.MatchNorthNeighbour(north);
  EXPECT_EQ(tile.GetCorner(CGroundTile::kNorthWest).altitude, 100);
  EXPECT_EQ(tile.GetCorner(CGroundTile::kNorthEast).altitude, 200);
  EXPECT_EQ(tile.GetGridAltitude(0, 2), 100);
  EXPECT_EQ(tile.GetGridAltitude(4, 2), 200);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(tile.GetGridAltitude(i, 2), 100 + 25 * i, 1e-3) << i;
  EXPECT_EQ(tile.GetGridAltitude(2, 1), 0) << "the interior stays";
}

// Replaces the drawing of a cell with a note of its indexes, so that Draw's order can be read
// back.
class OrderRecorder : public CAltitudeDetailTile {
 public:
  void DrawCell(const SPosition&, int x, int z) override { cells.emplace_back(x, z); }
  std::vector<std::pair<int, int>> cells;
};

TEST_F(DetailTileTest, CellsAreDrawnBackToFrontAroundTheEye) {
  OrderRecorder tile;
  tile.Init(tileInfo(320, 128));
  tile.Draw(pointIn(tile, 1.5 / 4, 2.5 / 4, 3000));
  // The eye is over cell (1, 2). Rows come as 3, 0, 1, 2 and columns as 0, 3, 2, 1: each side runs
  // from its far end towards the eye, whose own cell is last.
  const std::vector<std::pair<int, int>> expected = {{0, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 0}, {3, 0}, {2, 0}, {1, 0},
                                                     {0, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 2}, {3, 2}, {2, 2}, {1, 2}};
  EXPECT_EQ(tile.cells, expected);
  EXPECT_EQ(gGlobeDrawState.texturesUsed, 1);
  // Five by five grid points less the four corners leaves 21.
  EXPECT_EQ(gGlobeDrawState.rotations, 21) << "the four corners come from the corner cache";
}

TEST_F(DetailTileTest, LevelCellIsAQuadARaisedOneTwoTriangles) {
  CAltitudeDetailTile tile;
  tile.Init(tileInfo(320, 128));
  tile.SetCellCount(2, 2);
  loadGrid(tile, floatBytes({0, 0, 0, 0, 0, 0, 0, 0, 0}), 2);
  tile.SetGridAltitude(1, 1, 50);  // the NE corner of cell (0, 0), the NW of (1, 0)
  tile.DrawCell(pointIn(tile, 0.5, 0.5, 3000), 0, 0);
  ASSERT_EQ(recorded().size(), 2u);
  // Slots 0 to 3 are SW, SE, NE, NW. Even cells split along SW to NE and odd ones along NW to SE,
  // so the diagonals of both cells meet at the raised point.
  EXPECT_EQ(recorded()[0].slots, (std::vector<int32_t>{0, 3, 2})) << "even cell: SW, NW, NE";
  EXPECT_EQ(recorded()[1].slots, (std::vector<int32_t>{0, 1, 2}));
  recorded().clear();
  tile.DrawCell(pointIn(tile, 0.5, 0.5, 3000), 1, 0);
  ASSERT_EQ(recorded().size(), 2u);
  EXPECT_EQ(recorded()[0].slots, (std::vector<int32_t>{0, 3, 1})) << "odd cell: SW, NW, SE";
  EXPECT_EQ(recorded()[1].slots, (std::vector<int32_t>{2, 3, 1}));
  recorded().clear();
  tile.SetGridAltitude(1, 1, 0);
  tile.DrawCell(pointIn(tile, 0.5, 0.5, 3000), 1, 1);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].slots, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(DetailTileTest, SegmentWalk) {
  CAltitudeDetailTile tile;
  tile.Init(tileInfo(320, 8200));
  tile.SetCellCount(4, 4);
  std::vector<float> grid(25, 0.0f);
  // The index is x * 5 + z, as the file runs column by column.
  grid[3 * 5 + 2] = 80.0f;  // grid point (3, 2)
  loadGrid(tile, floatBytes(grid), 2);
  tile.ComputeNormals();

  // Straight down on the raised point's cell.
  SGroundRay ray;
  // 0.7 and 0.45 of four cells are 2.8 and 1.8: cell (2, 1), whose NE corner is the raised point.
  EXPECT_EQ(tile.IntersectSegment(pointIn(tile, 0.7, 0.45, 500), pointIn(tile, 0.7, 0.45, -500), ray), 1);
  EXPECT_NEAR(ray.hitPosition.altitude, tile.GetElevation(pointIn(tile, 0.7, 0.45)), 0.05);

  // A shallow segment from the west edge toward the east: it starts in cell
  // (0, 1) above the ground and meets the rise near grid point (3, 2).
  ray.Reset();
  // At z = 0.45 the rise reaches 80 * 0.8 = 64 on the line x = 0.75, just enough to stop a segment
  // at 60.
  EXPECT_EQ(tile.IntersectSegment(pointIn(tile, 0.05, 0.45, 60), pointIn(tile, 0.95, 0.45, 60), ray), 1);
  EXPECT_NEAR(ray.hitPosition.altitude, 60.0, 0.05);
  EXPECT_GT(ray.hitFraction, 0.5);

  // Through grid point (3, 2) exactly at its elevation, along the row line.
  ray.Reset();
  // 0.5 is the line between cell rows 1 and 2, and 80 is the peak itself, so the segment touches
  // one point, at 3 / 4 of its length.
  const SPosition start = pointIn(tile, 0.0, 0.5, 80), end = pointIn(tile, 1.0, 0.5, 80);
  EXPECT_EQ(tile.IntersectSegment(start, end, ray), 1);
  EXPECT_NEAR(ray.hitFraction, 0.75, 1e-6);

  // Far outside and above: no hit, and no runaway walk.
  ray.Reset();
  EXPECT_EQ(tile.IntersectSegment(pointIn(tile, -300, 0.5, 500), pointIn(tile, 300, 0.5, 500), ray), 0);
}

// The cells' folder is the one of the place the tile was last set up at.
TEST_F(DetailTileTest, CellFolderFollowsTheTile) {
  // A folder asked for before the second Init must not stick, hence both orders.
  for (const bool askedFirst : {false, true}) {
    SCOPED_TRACE(askedFirst);
    CTextureDetailTile tile;
    tile.Init(tileInfo(130, 7));
    if (askedFirst) {
      EXPECT_EQ(tile.GetCellFolder(), "DATA\\D002000\\D002007\\");
    }
    tile.Init(tileInfo(6464, 4100));
    // 6464 = 101 * 64 + 0 and 4100 = 64 * 64 + 4: the quotients name the outer folder, the
    // remainders the inner one.
    EXPECT_EQ(tile.GetCellFolder(), "DATA\\D101064\\D000004\\");
    tile.SetCellTextureName(0, 0, "c.raw");
    EXPECT_EQ(tile.GetCellTexturePath(0, 0), "DATA\\D101064\\D000004\\c.raw");
  }
}

TEST_F(DetailTileTest, TextureDetailFolderAndNames) {
  CTextureDetailTile tile;
  tile.Init(tileInfo(130, 7));
  EXPECT_EQ(tile.GetCellFolder(), "DATA\\D002000\\D002007\\");
  EXPECT_EQ(tile.GetTileKind(), 2);
  tile.SetCellCount(2, 2);
  tile.SetCellTextureName(1, 1, "cell11.raw");
  // A name for a cell outside the count is dropped without an error, and reading such a cell gives
  // an empty string.
  tile.SetCellTextureName(2, 0, "outside.raw");
  EXPECT_EQ(tile.GetCellTexturePath(1, 1), "DATA\\D002000\\D002007\\cell11.raw");
  EXPECT_EQ(tile.GetCellTexturePath(0, 0), "");
  EXPECT_EQ(tile.GetCellTexturePath(2, 0), "");
  EXPECT_EQ(tile.GetCellTextureName(-1, 0), "");
  tile.SetTexture("tile.raw");
  tile.ResolveTextureIndex();
  // The tile's own texture is registered first, at 0, then the named cells. Cells without a name
  // add nothing and keep -1.
  EXPECT_EQ(gTileFiles.textures, (std::vector<std::string>{"tile.raw", "cell11.raw"}));
  EXPECT_EQ(tile.GetCellTextureIndex(1, 1), 1);
  EXPECT_EQ(tile.GetCellTextureIndex(0, 0), -1);
}

TEST_F(DetailTileTest, BadCellTextureReferences) {
  struct Case {
    int format;
    std::string ref;
    std::string message;
  };
  const Case cases[] = {
      {1, "0\n0 1\n1 2\n", "Bad texture reference"},
      {1, "0\n0 1\n1\n", "g10.ref"},
      {1, "0\n0 1\n1 99999\n", "Bad texture reference"},
      {2, std::string("\0\0\0\0\0\0\1\0\1\0", 10), "g10.ref"},
  };
  for (const Case& c : cases) {
    // Two names make 0 and 1 the valid references, so the 2 in the first case is one past the end.
    gTileFiles.textures = {"a.raw", "b.raw"};
    CTextureDetailTile tile;
    tile.Init(tileInfo(130, 7));
    tile.SetCellCount(2, 2);
    CMemoryFile ref(c.ref);
    gTileFiles.format = c.format;
    gTileFiles.referenceFile = ref.get();
    gTileFiles.referencePath = "DATA\\D002000\\g10.ref";
    const std::string message = thrown([&] { tile.LoadTexture(); });
    // The file is a local of this pass, so the shared pointer is cleared before it goes.
    gTileFiles.referenceFile = nullptr;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(tile.GetCellTextureName(1, 0), "") << "no name taken from a refused record";
  }
}

}  // namespace

/*
 * Checks ground tiles of four kinds through their common base: surface queries and drawing,
 * texture names and paths, edge matching, texture mapping and the records in the tile files. A
 * tile is placed with Init, given normals or textures, then asked or drawn; drawing is judged by
 * the polygons in recorded(). Loading and saving go through the global gTileFiles, which holds the
 * open files, their format and the texture list that the stored indexes point into.
 */
#include "globe/ground_tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "globe/altitude_detail_tile.h"
#include "globe/globe_tile_piece.h"
#include "globe/texture_detail_tile.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/scan_convert.h"
#include "tile_test_support.h"
#include "support/joined_text.h"

using namespace tile_test;

namespace {

class GroundTileTest : public TileTest {};

// The numbers are those GetTileKind returns; callers use and free each kind through the base
// pointer.
std::unique_ptr<CGroundTile> makeTile(int kind) {
  switch (kind) {
    case 1: return std::make_unique<CAltitudeDetailTile>();
    case 2: return std::make_unique<CTextureDetailTile>();
    case 3: return std::make_unique<CGlobeTilePiece>();
    default: return std::make_unique<CGroundTile>();
  }
}

// Tiles (10, 4) and (11, 4): one diagonal each way. With the north-east
// corner raised, each query and the drawing must follow the same diagonal.
TEST_F(GroundTileTest, ElevationNormalHitAndDrawingFollowOneDiagonal) {
  struct Case {
    int x;
    double fx, fz;
    double elevation;
  };
  // Only the north-east corner is raised, to 100. In tile 10 the point (0.8, 0.1) lies in the
  // south-east triangle, where the height is 100 * fz = 10, and (0.1, 0.8) in the north-west one,
  // where it is 100 * fx = 10. In tile 11 the south-west triangle is flat at 0 and the other rises
  // as 100 * (fx + fz - 1), which is 80 at (0.9, 0.9).
  const Case cases[] = {
      {10, 0.8, 0.1, 10.0}, {10, 0.1, 0.8, 10.0}, {10, 0.9, 0.9, 90.0},  // south-west to north-east
      {11, 0.8, 0.1, 0.0},  {11, 0.1, 0.8, 0.0},  {11, 0.9, 0.9, 80.0},  // south-east to north-west
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.x << " at " << c.fx << ", " << c.fz);
    CGroundTile tile;
    tile.Init(tileInfo(c.x, 4, 0, 0, 100, 0));
    tile.ComputeNormals();
    const SPosition at = pointIn(tile, c.fx, c.fz);
    EXPECT_NEAR(tile.GetElevation(at), c.elevation, 1e-6);

    SVector normal;
    tile.GetNormal(normal, at);
    SGroundRay ray;
    // A vertical segment through the same point; 1 means a hit, which must land on the triangle
    // GetElevation and GetNormal chose.
    ASSERT_EQ(tile.IntersectSegment(pointIn(tile, c.fx, c.fz, 1000), pointIn(tile, c.fx, c.fz, -1000), ray), 1);
    EXPECT_NEAR(ray.hitPosition.altitude, c.elevation, 0.05);
    EXPECT_NEAR(ray.hitNormal.x, normal.x, 1e-4);
    EXPECT_NEAR(ray.hitNormal.y, normal.y, 1e-4);
    EXPECT_NEAR(ray.hitNormal.z, normal.z, 1e-4);
  }
  // The drawn triangles: slots SW 0, SE 1, NE 2, NW 3.
  struct DrawCase {
    int x;
    std::vector<std::vector<int32_t>> triangles;
    bool firstFlat;
  };
  // A tile's two triangles share its diagonal, 0-2 in tile 10 and 3-1 in tile 11. Only tile 11 has
  // a level triangle, the south-west one drawn first, whose upward normal is exactly 65536, or
  // 1.0.
  const DrawCase draws[] = {{10, {{0, 3, 2}, {0, 1, 2}}, false}, {11, {{0, 3, 1}, {2, 3, 1}}, true}};
  for (const DrawCase& d : draws) {
    recorded().clear();
    CGroundTile tile;
    tile.Init(tileInfo(d.x, 4, 0, 0, 100, 0));
    tile.ComputeNormals();
    tile.Draw(pointIn(tile, 0.5, 0.5, 5000));
    ASSERT_EQ(recorded().size(), 2u) << d.x;
    EXPECT_EQ(recorded()[0].slots, d.triangles[0]);
    EXPECT_EQ(recorded()[1].slots, d.triangles[1]);
    EXPECT_EQ(recorded()[0].normal[1] == 65536, d.firstFlat) << d.x;
    EXPECT_LT(recorded()[1].normal[1], 65536) << d.x;
  }
}

TEST_F(GroundTileTest, FlatTileHasUprightNormalsAndIsOneQuad) {
  CGroundTile tile;
  tile.Init(tileInfo(10, 4, 500, 500, 500, 500));
  tile.ComputeNormals();
  for (const auto& n : tile.GetNormals()) {
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[1], 65536);
    EXPECT_EQ(n[2], 0);
  }
  // With level corners both triangles lie in one plane, so a single four-cornered polygon can
  // stand for them.
  tile.Draw(pointIn(tile, 0.5, 0.5, 5000));
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].slots, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(gGlobeDrawState.tilesCulled, 0);
}

// A texture's folder is the one of the place the tile was last set up at,
// whether its path was asked for before the tile moved or not.
TEST_F(GroundTileTest, TexturePathFollowsTheTile) {
  for (const bool askedFirst : {false, true}) {
    SCOPED_TRACE(askedFirst);
    CGroundTile tile;
    // The folder is made of the tile numbers divided by 64, three digits each: 6464 / 64 = 101 and
    // 4100 / 64 = 64 give D101064, while 130 and 7 give 2 and 0, so D002000.
    tile.Init(tileInfo(6464, 4100));
    tile.SetTexture("abc.raw");
    if (askedFirst) {
      EXPECT_EQ(tile.GetTexturePath(), "DATA\\D101064\\abc.raw");
    }
    tile.Init(tileInfo(130, 7));
    EXPECT_EQ(tile.GetTexturePath(), "DATA\\D002000\\abc.raw");
    tile.SetTexture("b.raw");
    EXPECT_EQ(tile.GetTexturePath(), "DATA\\D002000\\b.raw");
    // A name with its own folder sets the path for that name alone; the next bare name goes back
    // to the tile's folder.
    tile.SetTexture("art\\farm.raw");
    tile.SetTexture("c.raw");
    EXPECT_EQ(tile.GetTexturePath(), "DATA\\D002000\\c.raw");
  }
}

TEST_F(GroundTileTest, TileSeenFromBelowIsCulled) {
  CGroundTile tile;
  tile.Init(tileInfo(10, 4, 500, 600, 700, 500));
  tile.ComputeNormals();
  tile.Draw(pointIn(tile, 0.5, 0.5, -1000));
  EXPECT_TRUE(recorded().empty());
  EXPECT_EQ(gGlobeDrawState.tilesCulled, 1);
}

TEST_F(GroundTileTest, SetTexture) {
  CGroundTile tile;
  tile.Init(tileInfo(6464, 4100));
  tile.SetTexture("abc.raw");
  EXPECT_EQ(tile.GetTexturePath(), "DATA\\D101064\\abc.raw");
  EXPECT_EQ(tile.GetTextureName(), "abc.raw");
  EXPECT_FALSE(tile.IsUntextured());

  tile.SetTexture("grass");  // no dot: untextured, names kept
  EXPECT_TRUE(tile.IsUntextured());
  EXPECT_EQ(tile.GetTextureName(), "abc.raw");
  EXPECT_EQ(tile.GetTexturePath(), "DATA\\D101064\\abc.raw");

  tile.SetTexture("art\\farm.raw");
  EXPECT_EQ(tile.GetTextureName(), "farm.raw");
  EXPECT_EQ(tile.GetTexturePath(), "art\\farm.raw");
  tile.Init(tileInfo(6464, 4100));  // a path given with the name stays
  EXPECT_EQ(tile.GetTexturePath(), "art\\farm.raw");

  STextureRecord record;
  std::string name;
  tile.GetTextureData(record, name);
  EXPECT_EQ(name, "farm.raw");
  // The name starts at byte 8 of the record and ends in a zero byte, which this comparison relies
  // on.
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 8), "farm.raw");

  EXPECT_EQ(thrown([&] { tile.SetTexture(nullptr); }), "Null passed to SetTexture())");
  EXPECT_EQ(thrown([&] { tile.SetTexture(""); }), "Null name passed to SetTexture())");
}

TEST_F(GroundTileTest, NeighbourMatching) {
  // Corners of the neighbour: SW 1, SE 2, NE 3, NW 4; of the tile 10, 20, 30, 40.
  struct Case {
    void (CGroundTile::*match)(const CGroundTile&);
    double sw, se, ne, nw;
  };
  // Shared corners take the neighbour's altitude. The north neighbour's south edge is the tile's
  // north edge, so NE takes its SE (2) and NW its SW (1). A diagonal neighbour gives one corner:
  // the south-west one passes its NE (3) to SW.
  const Case cases[] = {
      {&CGroundTile::MatchNorthNeighbour, 10, 20, 2, 1},     {&CGroundTile::MatchSouthNeighbour, 4, 3, 30, 40},
      {&CGroundTile::MatchWestNeighbour, 2, 20, 30, 3},      {&CGroundTile::MatchEastNeighbour, 10, 1, 4, 40},
      {&CGroundTile::MatchSouthWestNeighbour, 3, 20, 30, 40}, {&CGroundTile::MatchSouthEastNeighbour, 10, 4, 30, 40},
      {&CGroundTile::MatchNorthWestNeighbour, 10, 20, 30, 2}, {&CGroundTile::MatchNorthEastNeighbour, 10, 20, 1, 40},
  };
  for (const Case& c : cases) {
    CGroundTile tile, neighbour;
    tile.Init(tileInfo(10, 4, 10, 20, 30, 40));
    // The neighbour stays at (10, 5) for each method, so the side matched follows from the method
    // called, not from where the tiles lie.
    neighbour.Init(tileInfo(10, 5, 1, 2, 3, 4));
    (tile.*c.match)(neighbour);
    EXPECT_EQ(tile.GetCorner(CGroundTile::kSouthWest).altitude, c.sw);
    EXPECT_EQ(tile.GetCorner(CGroundTile::kSouthEast).altitude, c.se);
    EXPECT_EQ(tile.GetCorner(CGroundTile::kNorthEast).altitude, c.ne);
    EXPECT_EQ(tile.GetCorner(CGroundTile::kNorthWest).altitude, c.nw);
    EXPECT_NE(tile.GetNormals()[0][1], 0) << "normals recomputed";
  }
}

TEST_F(GroundTileTest, TextureSquareBySize) {
  struct Case {
    int side;
    int32_t low, high;         // plain tile
    int32_t pieceLow, pieceHigh;  // globe tile piece
  };
  // Coordinates span 256 units whatever the texture's size, so at side 32 a texel is 8 units. The
  // plain tile keeps two texels off the edge: 2 * 8 = 16, up to 240. The piece keeps three texels
  // off at sides 16 and 32 (3 * 8 = 24) and one at the larger sides (4 units at side 64).
  const Case cases[] = {{32, 16, 240, 24, 232}, {64, 8, 248, 4, 252},    {128, 4, 252, 2, 254},
                        {256, 2, 254, 1, 255},  {16, 32, 224, 48, 208}};
  for (const Case& c : cases) {
    gActiveTexture.side = c.side;
    CGroundTile tile;
    tile.Init(tileInfo(64 + 5, 64 + 9));
    tile.SetTextureCoordinates(0, 1, 2, 3);
    EXPECT_EQ(gEngineVertices[0].u, c.low << 16) << c.side;
    // v grows from north to south, so the south-west vertex takes the high end.
    EXPECT_EQ(gEngineVertices[0].v, c.high << 16);
    EXPECT_EQ(gEngineVertices[1].u, c.high << 16);
    EXPECT_EQ(gEngineVertices[2].v, c.low << 16);
    EXPECT_EQ(gEngineVertices[3].u, c.low << 16);

    CGlobeTilePiece piece;
    piece.Init(tileInfo(64 + 5, 64 + 9));
    piece.SetTextureCoordinates(0, 1, 2, 3);
    // A piece covers 1/64 of the square each way, picked by its tile numbers modulo 64: 69 gives
    // column 5 and 73 gives row 9. At side 256 its west edge is 1 + 5 * 254 / 64, about 20.8, well
    // inside the limits of 2 and 254.
    const int32_t step = ((c.pieceHigh - c.pieceLow) << 16) / 64;
    const int32_t west = (c.pieceLow << 16) + 5 * step, south = (c.pieceHigh << 16) - 9 * step;
    EXPECT_EQ(gEngineVertices[0].u, std::max(west, 2 << 16)) << c.side;
    EXPECT_EQ(gEngineVertices[0].v, std::min(south, 254 << 16));
    EXPECT_EQ(gEngineVertices[2].u, west + step);
    EXPECT_EQ(gEngineVertices[2].v, south - step);
  }
  gActiveTexture = SActiveTexture{};
  EXPECT_EQ(CGlobeTilePiece().GetTileKind(), 3);
}

TEST_F(GroundTileTest, PerspectiveLevel) {
  struct Case {
    int32_t rows[4];
    int clipped;  // a vertex that does not project, or -1
    int32_t level;
  };
  // The level is the spread of rows times 65536 / 32 = 2048, held at 0xFFFF since 40 * 2048 =
  // 81920 would pass it. Without vertex 2, rows 10, 12 and 15 spread over 5.
  const Case cases[] = {
      {{10, 12, 20, 15}, -1, 10 * 2048},  // the spread of 10 rows over 32
      {{0, 40, 10, 10}, -1, 0xFFFF},      // 40 rows reach past 1.0
      {{10, 12, 20, 15}, 2, 5 * 2048},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      gEngineVertices[i].sx = 5 << 16;
      gEngineVertices[i].sy = c.rows[i] << 16;
    }
    // The clip flags take the place of the screen position in sx, so this vertex's row must not
    // count.
    if (c.clipped >= 0) gEngineVertices[c.clipped].sx = static_cast<int32_t>(kClipFlagged | kClipBehind);
    CGroundTile tile;
    tile.SetPerspectiveLevel(0, 1, 2, 3);
    EXPECT_EQ(gPerspectiveLevel, c.level);
  }
  gEngineVertices[0].sx = gEngineVertices[1].sx = static_cast<int32_t>(kClipFlagged | kClipBehind);
  CGroundTile().SetPerspectiveLevel(0, 1, 2, 3);
  EXPECT_EQ(gPerspectiveLevel, 0xFFFF) << "two valid vertices are not enough";
}

// --- Records of the tile files ---

struct SRecordCase {
  int kind;
  int format;
  // Contents of the altitude and reference files, given to Load and, for a round trip, expected
  // back from Save.
  std::string al2;
  std::string ref;
};

std::string floats(std::initializer_list<float> values) {
  std::string bytes;
  for (float f : values) {
    uint32_t u;
    // Copies the float's bit pattern; the shifts then push the lowest byte first, so the records
    // are little-endian on any host.
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(u >> (8 * i)));
  }
  return bytes;
}

std::string int32s(std::initializer_list<int32_t> values) {
  std::string bytes;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
  return bytes;
}

std::string int16s(std::initializer_list<int16_t> values) {
  std::string bytes;
  for (int16_t v : values)
    for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<char>(static_cast<uint16_t>(v) >> (8 * i)));
  return bytes;
}

// Loads one tile's records and saves them again.
std::pair<std::string, std::string> roundTrip(CGroundTile& tile, const SRecordCase& c) {
  CMemoryFile al2In(c.al2), refIn(c.ref);
  gTileFiles.format = c.format;
  gTileFiles.altitudeFile = al2In.get();
  gTileFiles.altitudePath = "DATA\\D005002\\g10.al2";
  gTileFiles.referenceFile = refIn.get();
  gTileFiles.referencePath = "DATA\\D005002\\g10.ref";
  tile.Load();
  CMemoryFile al2Out, refOut;
  gTileFiles.altitudeFile = al2Out.get();
  gTileFiles.referenceFile = refOut.get();
  tile.Save();
  gTileFiles.altitudeFile = nullptr;
  gTileFiles.referenceFile = nullptr;
  return {al2Out.written(), refOut.written()};
}

TEST_F(GroundTileTest, EachKindsRecordsRoundTripByteForByte) {
  // A 2 x 3 grid whose outer corners are the tile's corners 1, 2, 3, 4.
  const std::string grid = floats({1, 5.5f, 6, 4, 7, 8.25f, -9, 10, 2, 11, 12, 3});
  // 2 x 3 cells have 3 x 4 points. Each row runs south to north and the rows go west to east, so
  // the first leads from corner 1 (SW) to 4 (NW) and the last from 2 (SE) to 3 (NE).
  const std::string gridText = "1.000000 5.500000 6.000000 4.000000 \n7.000000 8.250000 -9.000000 10.000000 \n"
                               "2.000000 11.000000 12.000000 3.000000 \n";
  // Format 1 is text and 2 is binary. Plain tiles and pieces store only a texture index; the
  // detail kinds add the height grid, and kind 2 also an index for each of its 6 cells.
  const SRecordCase cases[] = {
      {0, 2, "", int32s({2})},
      {0, 1, "", "2\n"},
      {3, 2, "", int32s({1})},
      {3, 1, "", "-1\n"},
      {1, 2, grid, int32s({0})},
      {1, 1, gridText, "0\n"},
      {2, 2, grid, int32s({2}) + int16s({1, -1, 0, 2, 2, -1})},
      {2, 1, gridText, "2\n1 -1 0 \n2 2 -1 \n"},
  };
  for (const SRecordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " format " << c.format);
    gTileFiles.textures = {"grass.raw", "abcdefghijklmnopqrs.raw", "rock.raw"};
    auto tile = makeTile(c.kind);
    tile->Init(tileInfo(320, 128, 1, 2, 3, 4));
    // The records hold no cell counts, so these must be set before loading for the tile to read 3
    // * 4 heights.
    tile->SetCellCount(2, 3);
    EXPECT_EQ(tile->GetTileKind(), c.kind);
    const auto [al2, ref] = roundTrip(*tile, c);
    EXPECT_EQ(al2, c.al2);
    EXPECT_EQ(ref, c.ref);
  }
}

TEST_F(GroundTileTest, LongTextureNamesSurviveLoadAndSave) {
  const std::string name = "abcdefghijklmnopqrs.raw";  // 23 characters
  gTileFiles.textures = {"x.raw", name};
  CGroundTile tile;
  tile.Init(tileInfo(320, 128));
  roundTrip(tile, {0, 1, "", "1\n"});
  EXPECT_EQ(tile.GetTextureName(), name);
  EXPECT_EQ(tile.GetTexturePath(), "DATA\\D005002\\" + name);
  // With the list emptied, the full name can come only from the tile, which adds it back as the
  // sole entry.
  gTileFiles.textures.clear();
  tile.ResolveTextureIndex();
  ASSERT_EQ(gTileFiles.textures.size(), 1u);
  EXPECT_EQ(gTileFiles.textures[0], name);
}

TEST_F(GroundTileTest, TextureReferences) {
  gTileFiles.textures = {"a.raw", "b.raw"};
  CGroundTile tile;
  tile.Init(tileInfo(320, 128));
  tile.SetTexture("c.raw");
  // A negative reference means no texture: -5 is read as -1 and leaves the tile untextured,
  // although a texture was set before.
  roundTrip(tile, {0, 2, "", int32s({-5})});
  EXPECT_EQ(tile.GetTextureIndex(), -1);
  EXPECT_TRUE(tile.IsUntextured());

  struct Case {
    int format;
    std::string ref;
    std::string message;  // a part of it
  };
  // Index 2 is one past a list of two names, in either format. The other entries do not yield a
  // usable number, such as two bytes where four are needed, and the message must name the
  // reference file.
  const Case bad[] = {
      {2, int32s({2}), "Bad texture reference"},
      {1, "2\n", "Bad texture reference"},
      {2, std::string("\x01\x00", 2), "DATA\\D005002\\g10.ref"},
      {2, "", "DATA\\D005002\\g10.ref"},
      {1, "one\n", "DATA\\D005002\\g10.ref"},
      {1, "", "DATA\\D005002\\g10.ref"},
      {1, std::string(600, '1') + "\n", "DATA\\D005002\\g10.ref"},
  };
  for (const Case& c : bad) {
    CGroundTile t;
    t.Init(tileInfo(320, 128));
    const std::string message = thrown([&] { roundTrip(t, {0, c.format, "", c.ref}); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(GroundTileTest, AltitudeFileMustBeOpen) {
  // Kinds 0 and 3 store no heights, yet they too must refuse when no altitude file is open.
  for (int kind : {0, 1, 2, 3}) {
    auto tile = makeTile(kind);
    EXPECT_EQ(thrown([&] { tile->LoadAltitudes(); }), "LoadAltitudes: altitude file is not open") << kind;
    EXPECT_EQ(thrown([&] { tile->SaveAltitudes(); }), "SaveAltitudes: altitude file is not open") << kind;
  }
}

TEST_F(GroundTileTest, TextureListRules) {
  EXPECT_EQ(addTexture("null"), -1);
  EXPECT_EQ(addTexture(""), -1);
  // The two refused names took no place, so the first real one gets 0, and adding it again returns
  // the same index.
  EXPECT_EQ(addTexture("a.raw"), 0);
  EXPECT_EQ(addTexture("b.raw"), 1);
  EXPECT_EQ(addTexture("a.raw"), 0);
  EXPECT_EQ(addTexture("A.raw"), 2) << "case counts";
  int index = -1;
  EXPECT_TRUE(findTexture("b.raw", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(findTexture("c.raw", index));
  gTileFiles.textures.clear();
  // 4095 different names fill the list, and the next new one must throw.
  for (int i = 0; i < 4095; ++i) addTexture(test_support::numbered("t", i, ".raw"));
  EXPECT_EQ(gTileFiles.textures.size(), 4095u);
  EXPECT_EQ(thrown([] { addTexture("one-more.raw"); }), "max textures exceeded during save");
}


// Paging frees and makes tiles by the thousand; memory a freed tile leaves
// serves later tiles, of every kind in any order, each made afresh (under
// the address checker a block of the wrong size is an overflow).
TEST_F(GroundTileTest, TilesMadeAfterOthersAreFreedStartAfresh) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<CGroundTile>> tiles;
    // The kinds run 0, 1, 2, 3 in round 0, then 1, 3, 1, 3, then 2, 1, 0, 3, so memory freed by
    // one kind can be asked for by another.
    for (int i = 0; i < 200; ++i) tiles.push_back(makeTile((i * (round + 1) + round) % 4));
    for (const auto& tile : tiles) {
      SCOPED_TRACE(tile->GetTileKind());
      EXPECT_EQ(tile->GetTextureName(), "");
      EXPECT_FALSE(tile->IsGeneric());
      int x = 0, z = 0;
      tile->GetCellCount(x, z);
      const int cells = tile->GetTileKind() == 1 || tile->GetTileKind() == 2 ? 4 : 1;
      EXPECT_EQ(x, cells);
      EXPECT_EQ(z, cells);
      if (auto* detail = dynamic_cast<CTextureDetailTile*>(tile.get())) {
        // Cell (3, 3) is the last of the default 4 x 4, so it is used before SetCellCount below
        // shrinks the grid.
        EXPECT_EQ(detail->GetCellTextureName(3, 3), "");
        detail->SetCellTextureName(3, 3, "a long cell texture name.raw");
      }
      // Moves the tile away from its defaults, so that anything left in reused memory would fail
      // the checks above in the next round.
      tile->SetTextureNameAndPath("grass.raw", "DATA\\D150085\\a long folder of its own\\grass.raw");
      tile->SetGeneric(true);
      tile->SetCellCount(2, 3);
    }
    // Freed out of the order they were made in.
    for (size_t i = 0; i < tiles.size(); i += 2) tiles[i].reset();
    for (size_t i = 1; i < tiles.size(); i += 2) tiles[i].reset();
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe_raw_image.h"
#include "globe/image_db_fixtures.h"
#include "globe/packed_dem_database.h"
#include "globe/packed_image_database.h"
#include "platform/crt_random.h"
#include "support/temp_folder.h"

namespace {

using globetest::PckBuilder;

std::string tileItem(int pixel, int texture, int count) {
  return "<tile>\n<bgno>\n\t<pixl> --- pixel value in tile type image ---\n\t" + std::to_string(pixel) +
         "\n\t<txti> --- texture Index ---\n\t" + std::to_string(texture) +
         "\n\t<tilc> --- number of tiles of this type ---\n\t" + std::to_string(count) + "\n<endo>\n";
}

class WorldTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    gTileNameScheme = "";
    gWorldTileDataCount = 0;
  }
  void TearDown() override {
    gTileNameScheme = "";
    gWorldTileDataCount = 0;
    gAltitudeImageCache.SetDatabase(nullptr);
  }

  // Writes data\gentiles.txt with a scheme line and the rows, and reads it.
  void loadTable(const std::string& schemeLine, const std::string& rows) {
    folder.write("data/gentiles.txt", "<bgno>\n<schm>\n" + schemeLine + "\n" + rows + "<endo>\n");
    CTileTypeRawImage reader;
    LoadTileTypeTable(reader);
  }

  // The usual table: code 30 is texture 3, 40 texture 10 (two variants),
  // 50 texture 5 (four variants).
  void loadUsualTable() {
    loadTable("<<1>><<2>><<3>>s<<4>>.raw", tileItem(30, 3, 1) + tileItem(40, 10, 2) + tileItem(50, 5, 4));
  }

  test_support::TempFolder folder;
  test_support::CurrentFolder current{folder.path()};
};

TEST_F(WorldTiles, TileTypeTable) {
  std::string rows = tileItem(30, 3, 1) + tileItem(60, 6, 0) + tileItem(61, 8, 2000) + tileItem(62, 9, 1999);
  for (int i = 4; i < 25; ++i) rows += tileItem(100 + i, i, 1);
  rows += tileItem(200, 20, 3) + tileItem(201, 21, 3);  // past the 25 rows
  loadTable("   \t<<1>>-<<4>>.raw", rows);

  EXPECT_STREQ(gTileNameScheme.getText(), "<<1>>-<<4>>.raw");
  EXPECT_EQ(gWorldTileDataCount, 25);
  struct Case {
    int pixel, texture, count;
  } cases[] = {
      {30, 3, 1}, {60, 6, 1}, {61, 8, 1}, {62, 9, 1999}, {124, 24, 1},
      {200, 7, -5}, {201, 7, -5}, {99, 7, -5},  // no row: texture 7, count untouched
  };
  for (const Case& c : cases) {
    int count = -5;
    EXPECT_EQ(FindTileData(c.pixel, count), c.texture) << c.pixel;
    EXPECT_EQ(count, c.count) << c.pixel;
    EXPECT_EQ(FindTextureIndex(c.pixel), c.texture) << c.pixel;
  }
  EXPECT_EQ(gWorldTileData[1].pixelValue, 60);
}

TEST_F(WorldTiles, RowWritesAndReadsItsItems) {
  CWorldTileData row;
  EXPECT_EQ(row.pixelValue, -1);
  EXPECT_EQ(row.textureIndex, -1);
  EXPECT_EQ(row.tileCount, -1);
  row.pixelValue = 12;
  row.textureIndex = 4;
  row.tileCount = 3;
  CMemoryStream stream(4096, 'gent', true, kTextStream);
  row.WriteObject(stream);
  const std::string text(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
  EXPECT_NE(text.find("<pixl> --- pixel value in tile type image ---\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<txti> --- texture Index ---\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<tilc> --- number of tiles of this type ---\n"), std::string::npos) << text;
  stream.Rewind();
  CWorldTileData copy;
  copy.ReadObject(stream, true);
  EXPECT_EQ(copy.pixelValue, 12);
  EXPECT_EQ(copy.textureIndex, 4);
  EXPECT_EQ(copy.tileCount, 3);
}

TEST_F(WorldTiles, MissingTableFails) {
  CTileTypeRawImage reader;
  EXPECT_THROW(LoadTileTypeTable(reader), VRK_WinException);
  EXPECT_STREQ(gTileNameScheme.getText(), "<<1>><<2>><<3>>s<<4>>.raw");
}

// A tile-type image of one pixel a ground tile (16384 x 16384, almost every
// block left out): ground tile (x, z) is pixel (x, 16383 - z).
std::unique_ptr<CPackedImageDatabase> tileTypes(test_support::TempFolder& folder) {
  PckBuilder builder(6, 6, 16384, 16384, 1);
  auto set = [&builder](int x, int z, int code) { builder.SetPixel(x, 16383 - z, static_cast<uint32_t>(code)); };
  set(100, 200, 30);
  set(101, 200, 40);
  set(100, 199, 30);
  for (auto [x, z] : {std::pair{300, 400}, {301, 400}, {300, 399}}) set(x, z, 50);
  for (auto [x, z] : {std::pair{500, 600}, {501, 600}, {500, 599}}) set(x, z, 99);
  set(700, 800, 40);
  set(701, 800, 30);
  set(700, 799, 30);
  folder.write("data/tiletype.pck", builder.Build());
  auto db = std::make_unique<CPackedImageDatabase>(8);
  db->Open("data\\tileType.pck");
  return db;
}

std::string chooseName(CCompressedImageDatabase& db, int x, int z) {
  CTileTypeRawImage image;
  image.LoadHalfTile(db, x / 32, z / 32);
  char name[80];
  image.ChooseTextureName(name, sizeof name, x, z);
  return name;
}

TEST_F(WorldTiles, ChooseTextureName) {
  loadUsualTable();
  auto db = tileTypes(folder);

  CTileTypeRawImage image;
  image.LoadHalfTile(*db, 3, 6);
  EXPECT_EQ(image.GetTileType(100, 200), 30);
  EXPECT_EQ(image.GetTileType(101, 200), 40);
  EXPECT_EQ(image.GetTileType(102, 200), 0);

  struct Case {
    int x, z;
    const char* name;
  } cases[] = {
      {100, 200, "3a3s1.raw"},  // neighbours differ: variant 1
      {700, 800, "a33s1.raw"},
      {500, 600, "777s1.raw"},  // a code no row names: texture 7, one variant
  };
  for (const Case& c : cases) EXPECT_EQ(chooseName(*db, c.x, c.z), c.name);

  // All three alike, four variants: 1 + the runtime's next number mod 4.
  platform::crtSrand(2026);
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) expected.push_back("555s" + std::to_string(1 + platform::crtRand() % 4) + ".raw");
  platform::crtSrand(2026);
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    const std::string name = chooseName(*db, 300, 400);
    EXPECT_EQ(name, expected[i]) << i;
    seen.insert(name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"555s1.raw", "555s2.raw", "555s3.raw", "555s4.raw"}));

  // A short buffer gets the start of the name.
  CTileTypeRawImage shortImage;
  shortImage.LoadHalfTile(*db, 3, 6);
  char name[4];
  shortImage.ChooseTextureName(name, sizeof name, 100, 200);
  EXPECT_STREQ(name, "3a3");
}

TEST_F(WorldTiles, SchemeWithoutSomePlaceholders) {
  loadTable("  tex<<1>>_<<4>>.raw", tileItem(30, 3, 1) + tileItem(40, 10, 2));
  auto db = tileTypes(folder);
  EXPECT_EQ(chooseName(*db, 100, 200), "tex3_1.raw");
}

TEST_F(WorldTiles, WindowWrapsAtLongitudeZero) {
  // 512 x 512 (32 ground tiles a pixel): column 0 holds 5, column 511 holds 77.
  PckBuilder builder(6, 6, 512, 512, 1);
  for (int y = 0; y < 512; ++y) {
    builder.SetPixel(0, y, 5);
    builder.SetPixel(511, y, 77);
  }
  folder.write("data/types.pck", builder.Build());
  CPackedImageDatabase db(8);
  db.Open("data\\types.pck");
  CTileTypeRawImage image;
  EXPECT_EQ(image.window.groundTilesPerPixel, CGlobeImageWindow::kNotLoaded);
  image.LoadHalfTile(db, 0, 100);
  EXPECT_EQ(image.window.groundTilesPerPixel, 32);
  EXPECT_EQ(image.window.x0, -1);
  EXPECT_EQ(image.window.x1, 2);
  EXPECT_EQ(image.window.image.GetWidth(), 4);
  for (int row = 0; row < image.window.image.GetHeight(); ++row) {
    EXPECT_EQ(image.window.image.GetPixel(0, row), 77u) << row;
    EXPECT_EQ(image.window.image.GetPixel(1, row), 5u) << row;
  }
  EXPECT_EQ(image.GetTileType(0, 3200), 5);
  EXPECT_EQ(image.GetTileType(31, 3231), 5);
}

// One raw quad-tree tile 000.qtr of x - 2 y + 100 metres (x, y its sample).
int16_t demSample(int x, int y) { return static_cast<int16_t>(x - 2 * y + 100); }

void writeDemTile(test_support::TempFolder& folder) {
  folder.write("data/000.qtr",
               globetest::rawTile(512, 512, [](int x, int y) { return static_cast<uint16_t>(demSample(x, y)); })
                   .Build());
}

TEST_F(WorldTiles, HeightsFromTheQuadTreeDatabase) {
  writeDemTile(folder);
  CPackedDEMDatabase db(4);
  CGlobeImageWindow window;
  window.LoadHalfTile(db, 0, 500);  // ground rows 16000..16031: samples 352..383
  EXPECT_EQ(window.groundTilesPerPixel, 1);
  // With one ground tile a pixel each corner is its own pixel, whatever the parity.
  for (int z = 16000; z <= 16032; ++z) {
    for (int x = 0; x <= 32; ++x) {
      const float expected = static_cast<float>(demSample(x, 16383 - z)) / 0.3048f;
      ASSERT_EQ(window.HeightAt(x, z), static_cast<double>(expected)) << x << "," << z;
    }
  }
  double h1, h2, h3, h4;
  window.GetCornerHeights(5, 16010, h1, h2, h3, h4);
  EXPECT_EQ(h1, window.HeightAt(5, 16010));
  EXPECT_EQ(h2, window.HeightAt(6, 16010));
  EXPECT_EQ(h3, window.HeightAt(6, 16011));
  EXPECT_EQ(h4, window.HeightAt(5, 16011));
  EXPECT_NEAR(h2 - h1, 1 / 0.3048, 1e-3);  // single precision
  EXPECT_NEAR(h4 - h1, 2 / 0.3048, 1e-3);

  // Rows past the northern edge take the window's first row.
  CGlobeImageWindow north;
  north.LoadHalfTile(db, 0, 511);
  int px = 0, py = 0;
  north.GroundTileToPixel(4, 16384 + 20, px, py);
  EXPECT_EQ(py, 0);
  north.GroundTileToPixel(4, 16383, px, py);
  EXPECT_EQ(north.image.GetPixel(px, py), static_cast<uint16_t>(demSample(4, 0)));
  EXPECT_EQ(north.HeightAt(4, 16384), static_cast<double>(static_cast<float>(demSample(4, 0)) / 0.3048f));
}

TEST_F(WorldTiles, HeightsInsideAPixel) {
  // 4096 x 4096: four ground tiles a pixel. Ground tile (2, 64) lies in pixel
  // (0, 4079); A = 0 there, B = (1, 4079) = 100, C = (1, 4078) = 100, D = 0.
  PckBuilder builder(6, 6, 4096, 4096, 2);
  builder.SetPixel(1, 4079, 100);
  builder.SetPixel(1, 4078, 100);
  folder.write("data/alt.pck", builder.Build());
  CPackedImageDatabase db(8);
  db.Open("data\\alt.pck");
  CGlobeImageWindow window;
  window.LoadHalfTile(db, 0, 2);
  EXPECT_EQ(window.groundTilesPerPixel, 4);
  struct Case {
    int x, z;
    double metres;
  } cases[] = {
      {0, 64, 0},    // the pixel's own corner
      {2, 64, 50},   // even diagonal, fx 0.5 > fz 0: halfway to B
      {3, 64, 75},   // odd diagonal, fx 0.75: B + (A - B) 0.25
      {2, 66, 50},   // fx = fz = 0.5 on the even diagonal
      {1, 66, 25},   // odd, fz 0.5 < 1 - fx 0.75: B + (A - B) 0.75 + (D - A) 0.5
      {4, 64, 100},  // the next pixel's corner
  };
  for (const Case& c : cases)
    EXPECT_NEAR(window.HeightAt(c.x, c.z), c.metres / 0.3048, 1e-3) << c.x << "," << c.z;
  EXPECT_NEAR(window.HeightAt(2, 64), 164.04, 0.005);
}

TEST_F(WorldTiles, AltitudeCacheKeepsFiftyWindows) {
  PckBuilder builder(6, 6, 512, 512, 2);
  folder.write("data/alt.pck", builder.Build());
  auto db = std::make_unique<CPackedImageDatabase>(8);
  db->Open("data\\alt.pck");
  gAltitudeImageCache.SetDatabase(std::move(db));
  // The load count runs since start-up: earlier tests load windows too.
  const int64_t before = gAltitudeImageCache.GetWindowLoads();

  for (int i = 0; i < 50; ++i) gAltitudeImageCache.GetWindow(i, 7);
  EXPECT_EQ(gAltitudeImageCache.GetWindowLoads() - before, 50);
  EXPECT_EQ(gAltitudeImageCache.GetItemCount(), 50);
  // Asked again, every window comes from the cache, the same window.
  CGlobeImageWindow& again = gAltitudeImageCache.GetWindow(10, 7);
  for (int i = 1; i < 50; ++i) gAltitudeImageCache.GetWindow(i, 7);
  EXPECT_EQ(&gAltitudeImageCache.GetWindow(10, 7), &again);
  EXPECT_EQ(again.originX, 320);
  EXPECT_EQ(gAltitudeImageCache.GetWindowLoads() - before, 50);
  // The 51st replaces window (0, 7), used longest ago.
  gAltitudeImageCache.GetWindow(50, 7);
  EXPECT_EQ(gAltitudeImageCache.GetWindowLoads() - before, 51);
  gAltitudeImageCache.GetWindow(49, 7);
  EXPECT_EQ(gAltitudeImageCache.GetWindowLoads() - before, 51);
  gAltitudeImageCache.GetWindow(0, 7);
  EXPECT_EQ(gAltitudeImageCache.GetWindowLoads() - before, 52);
  EXPECT_EQ(gAltitudeImageCache.GetItemCount(), 50);
}

TEST_F(WorldTiles, AltitudeSourceOfTheDataFolder) {
  folder.write("data/alt.pck", PckBuilder(6, 6, 512, 512, 2).Build());
  gAltitudeImageCache.OpenDatabase();
  EXPECT_NE(dynamic_cast<CPackedImageDatabase*>(gAltitudeImageCache.GetDatabase()), nullptr);
  EXPECT_EQ(gAltitudeImageCache.GetDatabase()->GetXSize(), 512);

  writeDemTile(folder);
  gAltitudeImageCache.OpenDatabase();
  EXPECT_NE(dynamic_cast<CPackedDEMDatabase*>(gAltitudeImageCache.GetDatabase()), nullptr);
  std::filesystem::remove(folder.path() / "data/000.qtr");

  // Images that cannot index the ground tiles are refused when they open.
  for (auto [w, h] : {std::pair{512, 256}, {768, 768}, {32768, 32768}}) {
    folder.write("data/alt.pck", PckBuilder(9, 9, w, h, 2).Build());
    EXPECT_THROW(gAltitudeImageCache.OpenDatabase(), VRK_WinException) << w << " x " << h;
    EXPECT_EQ(gAltitudeImageCache.GetDatabase(), nullptr);
  }
}

}  // namespace

// Cloud layer objects: the tagged stream of a layer, the opacity map a broken
// layer reads, how much of the sky a line through a layer sees, and the fade
// toward the edge of the layer.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/streams/memory_stream.h"
#include "render/render_test_support.h"
#include "sky/scene/cloud_layer.h"

namespace {

class CloudLayerTest : public render_test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    savedOrigin = gLatLon->GetOrigin();
    gLatLon->SetOrigin(SPosition(0.0, 0.0, 0.0));
  }
  void TearDown() override { gLatLon->SetOrigin(savedOrigin); }

  // A 256 x 256 map of one density, or of a density per cell.
  void writeMap(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(root_ / "art" / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  SPosition savedOrigin;
};

SPosition at(double east, double altitude, double north) {
  return SPosition(0.0, 0.0, 0.0).OffsetBy(SVector(east, altitude, north));
}

TEST_F(CloudLayerTest, StreamWritesBaseTypeAndNumberWithTheirComments) {
  CNewCloudLayer layer;
  layer.SetType(5);
  layer.SetLayerNumber(2);
  layer.SetBaseAltitude(3000.0f);
  CMemoryStream out(1 << 16, STag('scnw'), true, kTextStream);
  layer.WriteObject(out);
  std::string text(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
  const size_t balt = text.find("<balt>");
  const size_t type = text.find("<type>");
  const size_t lnum = text.find("<lnum>");
  ASSERT_NE(balt, std::string::npos);
  EXPECT_LT(balt, type);
  EXPECT_LT(type, lnum);
  for (const char* comment : {"---- base altitude ----", "---- layer type ----", "---- layer number ----"})
    EXPECT_NE(text.find(comment), std::string::npos) << comment;

  CNewCloudLayer back;
  CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), STag('scnw'), false, kTextStream);
  back.ReadObject(in, true);
  EXPECT_EQ(back.GetType(), 5);
  EXPECT_EQ(back.GetLayerNumber(), 2);
  EXPECT_DOUBLE_EQ(back.GetBaseAltitude(), 3000.0);
}

TEST_F(CloudLayerTest, DefaultsAndTheAltitudeOfADeck) {
  CNewCloudLayer deck;
  EXPECT_DOUBLE_EQ(deck.GetBaseAltitude(), 15000.0);
  EXPECT_DOUBLE_EQ(deck.GetThickness(), 1500.0);
  deck.SetType(4);
  deck.SetBaseAltitude(3000.0f);
  EXPECT_DOUBLE_EQ(deck.GetLayerAltitude(), 4600.0);
  EXPECT_EQ(deck.IsSeeThrough(), 1);
  deck.SetType(5);
  EXPECT_EQ(deck.IsSeeThrough(), 0);
  EXPECT_DOUBLE_EQ(deck.GetExtent(), 168960.0);
  EXPECT_DOUBLE_EQ(deck.GetHalfExtent(), 84480.0);
}

// Layer n reads art\brkn<n + 1>.opa; an overcast reads art\overcast.opa.
TEST_F(CloudLayerTest, OpacityMapIsNamedByLayerNumberAndMustBeWhole) {
  writeMap("brkn1.opa", std::vector<uint8_t>(CNewCloudLayer::kMapBytes, 0));
  writeMap("brkn2.opa", std::vector<uint8_t>(CNewCloudLayer::kMapBytes - 1, 0));
  writeMap("overcast.opa", std::vector<uint8_t>(CNewCloudLayer::kMapBytes, 255));
  CNewCloudLayer deck;
  deck.SetType(4);
  deck.SetLayerNumber(0);
  EXPECT_TRUE(deck.HasOpacityMap());
  deck.SetLayerNumber(1);  // brkn2.opa is a byte short
  EXPECT_FALSE(deck.HasOpacityMap());
  deck.SetType(5);
  EXPECT_FALSE(deck.HasOpacityMap());  // only a broken layer keeps a map
  EXPECT_EQ(deck.LoadOpacityMap(), 1);
  deck.SetType(3);
  EXPECT_EQ(deck.LoadOpacityMap(), 0);
}

TEST_F(CloudLayerTest, LinesThroughALayer) {
  writeMap("brkn1.opa", std::vector<uint8_t>(CNewCloudLayer::kMapBytes, 51));  // 80 % clear
  CNewCloudLayer broken;
  broken.SetType(4);
  broken.SetLayerNumber(0);
  broken.SetBaseAltitude(3000.0f);  // lies at 4600 ft
  CNewCloudLayer overcast;
  overcast.SetType(5);
  overcast.SetBaseAltitude(3000.0f);
  struct Case {
    CNewCloudLayer* layer;
    SPosition a, b;
    double expected;
  } cases[] = {
      {&overcast, at(0, 5000, 0), at(900, 9000, 50), 1.0},  // both above
      {&overcast, at(0, 100, 0), at(900, 4500, 50), 1.0},   // both below
      {&overcast, at(0, 100, 0), at(900, 9000, 50), 0.0},   // across an overcast
      {&broken, at(-3000, 100, 200), at(4000, 9000, -700), 0.8},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.layer->TransparencyBetween(c.a, c.b), c.expected, 1e-9);
  EXPECT_DOUBLE_EQ(overcast.CoverAbove(at(5, 10, 5)), 1.0);
  EXPECT_DOUBLE_EQ(overcast.CoverAbove(at(5, 4700, 5)), 0.0);
  EXPECT_NEAR(broken.CoverAbove(at(5, 10, 5)), 0.2, 1e-9);
}

// Any offset, west and south of the tile origin too, and one that rounds to
// the 257th texel, indexes a cell of the map.
TEST_F(CloudLayerTest, EveryOffsetIndexesInsideTheMap) {
  std::vector<uint8_t> map(CNewCloudLayer::kMapBytes, 255);
  map[0] = 0;  // the corner cell is clear
  writeMap("brkn1.opa", map);
  CNewCloudLayer deck;
  deck.SetType(4);
  deck.SetLayerNumber(0);
  const SVector origin = deck.GetTileOrigin();
  struct Case {
    double dx, dz;
    int index;
  } cases[] = {
      {0.0, 0.0, 0},
      {10559.0, 0.0, 0},               // 255.98 rounds to 256, which wraps
      {-43.56, 0.0, 255},               // a cell west of the origin
      {0.0, -43.56, 255 * 256},         // a cell south of it
      {-10560.0 * 3 + 43.56, 43.56, 256 + 1},
  };
  for (const Case& c : cases) {
    int index = -1;
    const double t = deck.TransparencyAt(origin.x + c.dx, origin.z + c.dz, index);
    EXPECT_EQ(index, c.index) << c.dx << ", " << c.dz;
    EXPECT_EQ(t, index == 0 ? 1.0 : 0.0);
  }
}

TEST_F(CloudLayerTest, FadeTowardTheEdge) {
  CNewCloudLayer deck;
  deck.SetFade(1000.0f, 2000.0f);
  struct Case {
    double dx, dz;
    int32_t fade;
  } cases[] = {{999.0, 0.0, 0}, {1000.0, 0.0, 512}, {0.0, 1500.0, 32768}, {1200.0, 1600.0, 65023},
               {5000.0, 0.0, 65023}};
  for (const Case& c : cases) EXPECT_EQ(deck.FadeAt(c.dx, c.dz), c.fade) << c.dx << ", " << c.dz;
  // A fade that ends where it starts is full from there on.
  deck.SetFade(1000.0f, 1000.0f);
  EXPECT_EQ(deck.FadeAt(999.0, 0.0), 0);
  EXPECT_EQ(deck.FadeAt(1000.0, 0.0), 65023);
}

}  // namespace

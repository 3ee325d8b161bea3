// The BSP-based cloud model: made by the model factory for its tag once the
// scene is installed, drawn at a scale and from one side only, and hit on
// its own box whatever the scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_util.h"
#include "models/bsp/bsp_model.h"
#include "models/model_test_support.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/situation_time.h"
#include "sky/scene/cloud_models.h"
#include "sky/scene/scene_hooks.h"

namespace {

using models_test::CBspBytes;
using models_test::Points;
using models_test::SNode;

// The corners of a cube of half side `half` (1/256 ft); one face, the square
// at z = -half, is the model's only polygon, drawable from either side.
Points cube(int32_t half)
{
  return {{-half, -half, -half}, {half, -half, -half}, {half, half, -half}, {-half, half, -half},
          {-half, -half, half},  {half, -half, half},  {half, half, half},  {-half, half, half}};
}

class ScatteredCloudModelTest : public models_test::ModelSceneTest {
 protected:
  void SetUp() override
  {
    ModelSceneTest::SetUp();
    const uint8_t white[3] = {250, 250, 250};
    writeCheckerTexture("cloud.raw", 64, white, white);
    savedServices = gSituationServiceHooks;
    savedSituationHooks = gSituationHooks;
    savedLightHooks = gSituationLightHooks;
    savedGlobeFrameHooks = gGlobeFrameHooks;
    savedGlobeHooks = gGlobeHooks;
    installSceneWeather();
  }
  void TearDown() override
  {
    gSituationServiceHooks = savedServices;
    gSituationHooks = savedSituationHooks;
    gSituationLightHooks = savedLightHooks;
    gGlobeFrameHooks = savedGlobeFrameHooks;
    gGlobeHooks = savedGlobeHooks;
    gModelEye = {0, 0, 0};
    ModelSceneTest::TearDown();
  }

  void writeCube(const char* name, int32_t half)
  {
    SNode face{{0, 0, 0, 0}, models_test::recordList({models_test::textureRecord("cloud.raw"),
                                                       models_test::polygon({0, 1, 2, 3})})};
    CBspBytes bytes;
    bytes.model(cube(half), {}, {face});
    writeBytes("models", name, bytes.bytes);
  }

  // The model seen from `distance` (1/256 ft) along z: from the negative
  // side looking along +z, or from the positive side looking back.
  golden::SImage view(CModel& model, int32_t distance, bool fromBelow)
  {
    frame(32, 80, 60);
    buildViewMatrix(0, 0, fromBelow ? 0 : 32768);
    gModelEye = {0, 0, fromBelow ? -distance : distance};
    model.Draw();
    return capture();
  }

  static int litPixels(const golden::SImage& image)
  {
    int lit = 0;
    for (size_t i = 0; i < image.rgb.size(); i += 3) lit += image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2] > 0;
    return lit;
  }

 private:
  SSituationServiceHooks savedServices;
  SSituationHooks savedSituationHooks;
  SSituationLightHooks savedLightHooks;
  SGlobeFrameHooks savedGlobeFrameHooks;
  SGlobeHooks savedGlobeHooks;
};

// The program's scene installs both cloud models in the model factory: a
// .bsp file loads as the scattered cloud model under 'sctr'.
TEST_F(ScatteredCloudModelTest, TheFactoryMakesBothCloudModels)
{
  writeCube("sctr.bsp", 256);
  CModel* scattered = CreateModel("sctr.bsp", 'sctr');
  auto* bsp = dynamic_cast<CScatteredCloudModel*>(scattered);
  ASSERT_NE(bsp, nullptr);
  EXPECT_EQ(bsp->GetVertexCount(), 8);
  EXPECT_EQ(bsp->GetScale(), 65536);
  scattered->Release();

  CModel* tessel = CreateModel("tess.bsp", kTesselCloudTag);
  EXPECT_NE(dynamic_cast<CTesselCloudModel*>(tessel), nullptr);
  tessel->Release();
}

// At half scale the model draws exactly as a model of half its size, and
// differently from itself at full scale.
TEST_F(ScatteredCloudModelTest, AScaleShrinksTheDrawnModel)
{
  writeCube("big.bsp", 512);
  writeCube("small.bsp", 256);
  auto* big = static_cast<CScatteredCloudModel*>(CreateModel("big.bsp", 'sctr'));
  auto* small = static_cast<CScatteredCloudModel*>(CreateModel("small.bsp", 'sctr'));
  for (const bool fromBelow : {true, false}) {
    SCOPED_TRACE(fromBelow);
    const golden::SImage half = view(*small, 2048, fromBelow);
    big->SetScale(65536);
    const golden::SImage whole = view(*big, 2048, fromBelow);
    big->SetScale(32768);
    const golden::SImage scaled = view(*big, 2048, fromBelow);
    EXPECT_EQ(scaled.rgb, half.rgb);
    EXPECT_EQ(litPixels(whole) == 0, litPixels(half) == 0);
    if (litPixels(half) > 0) {
      EXPECT_GT(litPixels(whole), litPixels(half));
    }
  }
  big->Release();
  small->Release();
}

// A polygon the BSP model draws from either side shows from one side only
// as a cloud (the projected winding decides); drawing leaves the winding,
// the ambient light as they were, and the translucency through the fog on
// the coloured-light path.
TEST_F(ScatteredCloudModelTest, DrawnFromOneSideWithTheStateRestored)
{
  writeCube("plain.bsp", 256);
  writeCube("cloud.bsp", 256);
  CModel* plain = CreateModel("plain.bsp", 'bspm');
  CModel* cloud = CreateModel("cloud.bsp", 'sctr');
  EXPECT_GT(litPixels(view(*plain, 2048, true)), 0);
  EXPECT_GT(litPixels(view(*plain, 2048, false)), 0);
  const int below = litPixels(view(*cloud, 2048, true));
  const int above = litPixels(view(*cloud, 2048, false));
  EXPECT_EQ(below > 0, above == 0) << below << " " << above;

  const struct {
    int path;
    int32_t fog;
    int32_t translucency;
  } cases[] = {{0, 0, 255}, {0, 32768, 127}, {1, 32768, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    gPathSwitch = c.path;
    gObjectFog = c.fog;
    setAmbientLight(16384);
    view(*cloud, 2048, true);
    EXPECT_EQ(gTranslucency, c.translucency);
    EXPECT_EQ(gCullingMode, 0);
    EXPECT_EQ(getAmbientLight(), 16384);
  }
  gPathSwitch = 1;
  gObjectFog = 0;
  plain->Release();
  cloud->Release();
}

// Segments (feet) against the box of the model's vertices, unscaled: a
// segment through the box meets its west face at any scale, one beside it
// nothing, and a farther hit does not replace a nearer one.
TEST_F(ScatteredCloudModelTest, SegmentsMeetTheUnscaledBox)
{
  writeCube("hit.bsp", 256);
  auto* cloud = static_cast<CScatteredCloudModel*>(CreateModel("hit.bsp", 'sctr'));
  for (const int32_t scale : {65536, 16384}) {
    SCOPED_TRACE(scale);
    cloud->SetScale(scale);
    // 0.75 ft up: inside the box, outside the model drawn at a quarter.
    EXPECT_EQ(cloud->HitTest(SVector(-10.0, 0.75, 0.0), SVector(10.0, 0.75, 0.0)), 1);
    EXPECT_EQ(cloud->HitTest(SVector(-10.0, 1.5, 0.0), SVector(10.0, 1.5, 0.0)), 0);
    SModelHit hit;
    hit.fraction = 65536;
    ASSERT_EQ(cloud->HitTestDetail(SVector(-10.0, 0.75, 0.0), SVector(10.0, 0.75, 0.0), hit), 1);
    EXPECT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.point[0], -256);
    EXPECT_EQ(hit.point[1], 192);
    // 9 ft of 20 to the face.
    EXPECT_NEAR(hit.fraction, 9.0 / 20.0 * 65536.0, 2.0);
    SModelHit nearer;
    nearer.fraction = 1000;
    EXPECT_EQ(cloud->HitTestDetail(SVector(-10.0, 0.75, 0.0), SVector(10.0, 0.75, 0.0), nearer), 0);
    EXPECT_EQ(nearer.hit, 0);
  }
  cloud->Release();
}

}  // namespace

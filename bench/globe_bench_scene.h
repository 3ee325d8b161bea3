#pragma once
// The terrain the drawing benchmarks share: a full window (visible radius 15)
// of textured generic tiles drawn through the software renderer into a
// 1024 x 768 16-bit frame, with distance fog and the distant terrain.
#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/image_db_fixtures.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scene_fixture.h"

namespace bench_globe {

class CBenchScene : public scene::SceneTest {
 public:
  void TestBody() override {}

  void Open() {
    SetUp();
    frame(16, 1024, 768);
    CGlobe::BuildLatitudeBands();
    const std::string empty = globetest::PckBuilder(6, 6, 512, 512, 1).Build();
    write("data/tileType.pck", empty);
    write("data/alt.pck", globetest::PckBuilder(6, 6, 512, 512, 2).Build());
    write("data/gentiles.txt",
          "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n"
          "<endo>\n<endo>\n");
    const uint8_t green[3] = {60, 150, 60}, olive[3] = {110, 130, 40};
    const uint8_t grey[3] = {120, 120, 120}, dark[3] = {70, 70, 70};
    writeCheckerTexture("333s1.raw", 16, green, olive);
    writeCheckerTexture("tilegrn.raw", 64, green, green);
    writeCheckerTexture("test64.raw", 8, grey, dark);

    CGlobe::sDesiredMaxPossibleVisibility = 200000.0f;
    globe = std::make_unique<CGlobe>();
    SPosition viewer;
    CGlobe::GetGroundTileCornerFlat(viewer, 9648, 128 * 64 + 16);
    viewer.altitude = 2000.0;
    globe->SetViewerPosition(viewer);
    globe->SetFlags(CGlobe::kPageHalfTiles);
    globe->SetVisibility(130000.0);
    gLatLon->SetOrigin(viewer);
    setGroundEye(viewer);
    buildViewMatrix(1000, 0, 3000);
  }

  void Close() {
    globe.reset();
    gAltitudeImageCache.SetDatabase(nullptr);
    gLatLon->SetOrigin(SPosition());
    TearDown();
  }

  // A cleared frame and depth buffer and an empty display list.
  void ClearFrame() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    std::fill(depth_.begin(), depth_.end(), 0);
    clearGlobeDisplayList();
  }

  void Frame() {
    ClearFrame();
    globe->Draw();
    globe->DrawDistantTerrain();
    CGlobe::CheckTextureBudget();
  }

  int Radius() const { return globe->GetVisibleRadius(); }

  // A texture of grey checks in the scene's art folder.
  void WriteTexture(const char* name) {
    const uint8_t light[3] = {230, 230, 235}, grey[3] = {190, 190, 200};
    writeCheckerTexture(name, 8, light, grey);
  }

 private:
  void write(const char* name, const std::string& bytes) {
    render_test::writeFile(root_ / name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }

  std::unique_ptr<CGlobe> globe;
};

}  // namespace bench_globe

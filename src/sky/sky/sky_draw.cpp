// The sky's per-frame drawing: the dome around the eye and the frames of the
// star sphere, the sun and the moon.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe.h"
#include "render/images/texture_cache.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "sky/sky/celestial_ephemeris.h"
#include "sky/sky/sky.h"


using namespace ephemeris;

namespace {

constexpr int kRings = 8;     // elevation rings 0..7, pi/16 apart
constexpr int kColumns = 17;  // azimuth columns 0..16, column 16 closing the ring at azimuth 0
constexpr int32_t kOne = 65536;  // 16.16

// Ground height under the eye for the sky: the globe's horizon, or while the
// viewer's tile is not loaded the lowest visible elevation, as the distant
// terrain takes it.
float skyGroundHeight()
{
  if (!gGlobe) return 0.0f;
  try {
    return gGlobe->GetHorizonHeight();
  } catch (const VRK_BasicException&) {
    float lowest = 0.0f;
    float highest = 0.0f;
    gGlobe->GetElevationRange(lowest, highest);
    return lowest;
  }
}

// A quad of engine vertices as a one-facet stream of a plain facet kind
// (the corners carry their own texture coordinates and colours).
void drawQuad(int32_t kind, const int32_t corners[4])
{
  int32_t record[6 + 4 + 1] = {kind, 4, 0, 0, 0, 0, corners[0], corners[1], corners[2], corners[3], MRGL_RETURN};
  drawMrgl(record);
}

}  // namespace

void CSky::Draw()
{
  const SPosition savedEye = gLatLon->GetEye();
  const SIntVector savedView = getViewPosition();
  gLatLon->SetEyeAltitude(skyGroundHeight());

  DrawDome();

  // The sky leaves the eye where it found it.
  gLatLon->SetEyePosition(savedEye);
  setViewPosition(savedView.x, savedView.y, savedView.z);
}

void CSky::SelectDomeTexture()
{
  int32_t record[6] = {MRGL_TEXTURE, 0, 0, 0, 0, 0};
  std::memcpy(record + 2, "woksky.raw", 10);
  mrglTexture(reinterpret_cast<uint8_t*>(record));
}

void CSky::DrawDome()
{
  for (int k = 0; k < kRings; ++k) {
    for (int j = 0; j < kColumns; ++j) {
      const SVector p = SphereToVector(mSphereRadius, static_cast<float>(k * kPi / 16.0),
                                       static_cast<float>((j % 16) * kPi / 8.0));
      setVertexFromVector(k * kColumns + j, p.x, p.y, p.z);
    }
  }
  SelectDomeTexture();
  // Coloured corners need the coloured-light path.
  const bool coloured = gPathSwitch == 0;
  for (int k = 0; k < kRings - 1; ++k) {
    for (int j = 0; j < 16; ++j) {
      const int ring[4] = {k, k, k + 1, k + 1};
      const int column[4] = {j, j + 1, j + 1, j};
      int32_t corners[4];
      for (int i = 0; i < 4; ++i) {
        corners[i] = ring[i] * kColumns + column[i];
        EngineVertex& vertex = gEngineVertices[corners[i]];
        const float b = BrightnessAt(column[i] % 16, ring[i]) / 256.0f;
        if (coloured) {
          vertex.shade = SkyChannel(b * 1.4f, ring[i]);
          vertex.green = SkyChannel(b * 1.0f, ring[i]);
          vertex.blue = SkyChannel(b, ring[i]);
        } else {
          vertex.shade = static_cast<int32_t>(std::rint(mAverageBrightness * 4095.0f + 256.0f));
        }
        vertex.shade = std::max(vertex.shade, 1024);
        vertex.green = std::max(vertex.green, 1024);
        vertex.blue = std::max(vertex.blue, 1024);

        const int r = ring[i];
        if (mDistantCloudsFlag && k < 2) {
          // The distant-cloud panorama repeats four times around the horizon.
          const int quarter = column[i] == j ? j % 4 : j % 4 + 1;
          const double uTexels = quarter == 4 ? 255.0 : 64.0 * quarter;
          const double vTexels = r == 0 ? 254.0 : r == 1 ? 128.0 : 2.0;
          vertex.u = static_cast<int32_t>(uTexels * kOne);
          vertex.v = static_cast<int32_t>(vTexels * kOne);
          vertex.fog = r == 0 ? 65535 : 0;
        } else {
          // One texel of the sky colour.
          vertex.u = 2 * kOne;
          vertex.v = 2 * kOne;
          if (mDistantCloudsFlag) vertex.fog = 0;
          else vertex.fog = r == 0 ? 65535 : r == 1 ? 32767 : r == 2 ? 8192 : 0;
        }
      }
      gCurrentColour = -255;
      drawQuad(36, corners);
      if (mOutlineFlag) {
        gCurrentColour = -252;
        const int32_t lines[] = {MRGL_LINES, 5, corners[0], corners[1], corners[2], corners[3], corners[0], MRGL_RETURN};
        drawMrgl(const_cast<int32_t*>(lines));
      }
    }
  }
}

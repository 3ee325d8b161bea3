// The sky's per-frame drawing: the dome around the eye and the frames of the
// star sphere, the sun and the moon.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe.h"
#include "render/images/texture_cache.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "sky/sky/celestial_ephemeris.h"
#include "sky/sky/sky.h"


namespace {

constexpr int kRings = 8;     // elevation rings 0..7, pi/16 apart
constexpr int kColumns = 17;  // azimuth columns 0..16, column 16 closing the ring at azimuth 0
constexpr int32_t kSkyDrawOne = 65536;  // 16.16
constexpr double kSkyDrawMinus10Degrees = -0.1745329251944444;

// A label at a point of the sky when the point projects onto the screen.
void drawLabel(const SVector& at, const char* text)
{
  EngineVertex* vertex = setVertexAt(0, static_cast<int32_t>(at.x * 256.0), static_cast<int32_t>(at.y * 256.0),
                                     static_cast<int32_t>(at.z * 256.0));
  if (vertexClipped(*vertex)) return;
  drawConsoleText(vertex->sx >> 16, vertex->sy >> 16, text);
}

}  // namespace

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

int32_t skyAngle(double radians) { return static_cast<int32_t>(std::rint(radians * 32768.0 / ephemeris::kPi)); }

void CSky::Draw()
{
  // The sky leaves the eye where it found it.
  const CKeptEye kept;
  gLatLon->SetEyeAltitude(skyGroundHeight());

  DrawDome();

  // The sun, the moon and the stars lie at infinity: they are drawn around
  // the eye itself, not around the ground point below it, so that they keep
  // their directions whatever the height.
  pushEyeOffset(gModelEye.x, gModelEye.y, gModelEye.z);
  pushMatrix(skyAngle(mColatitude), 0, 0, 0, 0, 0);
  pushMatrix(0, 0, skyAngle(mLocalSiderealAngle), 0, 0, 0);
  if (mGridFlag) DrawGrid();
  DrawStars();
  popMatrix();
  popMatrix();

  pushMatrix(0, 0, skyAngle(mSunAzimuth), 0, 0, 0);
  DrawSun();
  popMatrix();

  if (mMoonAltitude > kSkyDrawMinus10Degrees) {
    pushMatrix(0, 0, skyAngle(mMoonAzimuth), 0, 0, 0);
    DrawMoon();
    popMatrix();
  }
  popEyeOffset();
}

void CSky::DrawGrid()
{
  char label[32];
  for (int k = 0; k < 8; ++k) {
    std::snprintf(label, sizeof label, "%2.0f", k * 22.5);
    drawLabel(SphereToVector(mSphereRadius, static_cast<float>(k * ephemeris::kPi / 8.0), 0.0f), label);
  }
  for (int k = 0; k < 16; ++k) {
    std::snprintf(label, sizeof label, "%2.0f", k * 22.5);
    drawLabel(SphereToVector(mSphereRadius, 0.0f, static_cast<float>(k * ephemeris::kPi / 8.0)), label);
  }
}

SDomeCorner DomeCorner(bool distantClouds, int band, int column, int ring, bool nextColumn)
{
  SDomeCorner corner;
  if (distantClouds && band < 2) {
    // The distant-cloud panorama repeats four times around the horizon; the
    // fourth quarter ends a texel short of the wrap.
    const int quarter = column % 4 + (nextColumn ? 1 : 0);
    const double u = quarter == 4 ? 255.0 : 64.0 * quarter;
    const double v = ring == 0 ? 254.0 : ring == 1 ? 128.0 : 2.0;
    corner.u = static_cast<int32_t>(u * kSkyDrawOne);
    corner.v = static_cast<int32_t>(v * kSkyDrawOne);
    corner.haze = ring == 0 ? 65535 : 0;
    return corner;
  }
  // One texel of the sky colour.
  corner.u = 2 * kSkyDrawOne;
  corner.v = 2 * kSkyDrawOne;
  if (distantClouds) corner.haze = 0;
  else corner.haze = ring == 0 ? 65535 : ring == 1 ? 32767 : ring == 2 ? 8192 : 0;
  return corner;
}

void CSky::DrawDome()
{
  for (int k = 0; k < kRings; ++k) {
    for (int j = 0; j < kColumns; ++j) {
      const SVector p = SphereToVector(mSphereRadius, static_cast<float>(k * ephemeris::kPi / 16.0),
                                       static_cast<float>((j % 16) * ephemeris::kPi / 8.0));
      setVertexFromVector(k * kColumns + j, p.x, p.y, p.z);
    }
  }
  mDomeTexture.select();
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

        const SDomeCorner texel = DomeCorner(mDistantCloudsFlag != 0, k, j, ring[i], column[i] != j);
        vertex.u = texel.u;
        vertex.v = texel.v;
        vertex.fog = texel.haze;
      }
      gCurrentColour = -255;
      drawPlainFacet(36, 4, corners);
      if (mOutlineFlag) {
        int32_t lines[] = {MRGL_COLOR, -252, MRGL_LINES, 5, corners[0], corners[1], corners[2], corners[3], corners[0],
                           MRGL_RETURN};
        drawMrgl(lines);
      }
    }
  }
}

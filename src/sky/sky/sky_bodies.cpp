// The sun, the moon and the stars: their drawing inside the frames CSky::Draw
// sets up, their screen rectangles and the look-ups of what lies under a
// screen point.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

constexpr int32_t kSkyBodiesOne = 65536;  // 16.16
constexpr double kSkyBodies22Degrees = 0.383972435427777814;
constexpr double k10Degrees = 0.1745329251944444;
constexpr int32_t kHalfSide = 16384;  // 64 ft across
constexpr int32_t kSunDepth = 196608;  // 768 ft
// The same square at a third of kSunDepth, so it looks three times as wide.
constexpr int32_t kSunPictureDepth = 65536;
// Half side over depth is 1/30 here against 1/12 at kSunDepth, so the moon's square looks two and
// a half times smaller than the sun's disc.
constexpr int32_t kMoonDepth = 491520;
const int32_t kQuad[4] = {0, 1, 2, 3};

// Vertices 0..3 as a square of the half side at a depth, corners counter-
// clockwise from the lower left.
void setSquare(int32_t depth)
{
  // Overwrites the shared engine vertices 0 to 3. The body's matrices must already be pushed,
  // since GetScreenRect reads the projected positions straight afterwards.
  setVertexAt(0, -kHalfSide, -kHalfSide, depth);
  setVertexAt(1, kHalfSide, -kHalfSide, depth);
  setVertexAt(2, kHalfSide, kHalfSide, depth);
  setVertexAt(3, -kHalfSide, kHalfSide, depth);
}

// The fading of a body low over the distant-cloud band: a = altitude / 22
// degrees, applied twice.
int32_t lowTranslucency(int32_t full, double altitude)
{
  // The callers come here only below 22 degrees, where a is less than 1. At 11 degrees a is 0.5
  // and a full 65535 falls to about 16384, a quarter.
  const double a = altitude / kSkyBodies22Degrees;
  return static_cast<int32_t>(std::rint(std::rint(full * a) * a));
}

// Drops the 16 fraction bits: 98304 (1.5) gives 1.
int32_t pixel(int32_t fixed) { return fixed >> 16; }

}  // namespace

// The sign of the angle picks the series, 1 to 7 for positive and 10 to 16 otherwise; nearly full
// and nearly new moons share 0 and 8. The tests run in order, so each needs just one bound. A
// fraction of 0.5 gives 3 with a positive angle and 15 with a negative one.
int MoonPicture(double k, double brightLimbAngle)
{
  if (k >= 0.9) return 0;
  if (k <= 0.01) return 8;
  if (brightLimbAngle > 0.0) {
    if (k > 0.7) return 1;
    if (k > 0.55) return 2;
    if (k > 0.4) return 3;
    if (k > 0.22) return 4;
    if (k > 0.1) return 5;
    if (k > 0.035) return 6;
    return 7;
  }
  if (k < 0.02) return 10;
  if (k < 0.035) return 11;
  if (k < 0.125) return 12;
  if (k < 0.3) return 13;
  if (k < 0.5) return 14;
  if (k < 0.7) return 15;
  return 16;
}

// A smaller magnitude is a brighter star. Magnitude 1.5 gives factor 3 at about half opacity; from
// 3.0 on the factor drops while the intensity stays.
SStarLook StarLook(float magnitude)
{
  if (magnitude < 1.0f) return {3, 40960};
  if (magnitude < 2.0f) return {3, 32768};
  if (magnitude < 3.0f) return {3, 16384};
  return {2, 16384};
}

int StarSize(int factor, float brightness)
{
  // Factor 3 against brightness 0.1 gives 2.43, so 2 pixels; against 0.5 it gives 0.75, so 1.
  return static_cast<int>(std::rint(factor * (1.0f - brightness) * (1.0f - brightness)));
}

// Takes each vertex's pixel, or for a clipped one a point on or inside the window, and grows the
// rectangle around the four. The outputs are written even when the result is 0.
int CSky::GetScreenRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const
{
  const SClipWindow window = currentClipWindow();
  const SProjection projection = currentProjection();
  // Starts inside out, so that the first vertex sets all four sides.
  int32_t l = window.right, r = window.left, t = window.bottom, b = window.top;
  // Keeps the clip codes shared by all vertices so far; one unclipped vertex clears it.
  uint32_t common = ~0u;
  for (int i = 0; i < 4; ++i) {
    const EngineVertex& v = gEngineVertices[i];
    int32_t x = 0;
    int32_t y = 0;
    if (!vertexClipped(v)) {
      x = pixel(v.sx);
      y = pixel(v.sy);
      common = 0;
    } else {
      // Outside: the edge it lies beyond, else where it projects, kept on the screen.
      uint32_t codes = sideClipCodes(v);
      if (v.z < 1) codes |= kClipBehind;
      common &= codes;
      // At least 1, so that a vertex at or behind the eye does not divide by zero or flip its
      // sign.
      const int32_t z = std::max(v.z, 1);
      // The product is formed in 64 bits and clamped, because a small z can carry it far beyond 32
      // bits.
      const int32_t px = pixel(static_cast<int32_t>(
          std::clamp<int64_t>(static_cast<int64_t>(v.x) * projection.halfWidth / z + projection.centreX, INT32_MIN, INT32_MAX)));
      const int32_t py = pixel(static_cast<int32_t>(
          std::clamp<int64_t>(static_cast<int64_t>(v.y) * projection.halfHeight / z + projection.centreY, INT32_MIN, INT32_MAX)));
      x = codes & kClipXMax ? window.right : codes & kClipXMin ? window.left : std::clamp(px, window.left, window.right);
      // Engine y grows upwards and screen y downwards, so the upper limit maps to the window's
      // top.
      y = codes & kClipYMax ? window.top : codes & kClipYMin ? window.bottom : std::clamp(py, window.top, window.bottom);
    }
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
  }
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
  // A code common to all four means that the whole square lies beyond one edge, so nothing of it
  // shows even if the rectangle has an area.
  if (common != 0) return 0;
  // Widened before multiplying, so that the area cannot overflow.
  return static_cast<int64_t>(r - l) * (b - t) > 0 ? 1 : 0;
}

void CSky::DrawBodyQuad(CTextureRecord& texture, bool cornersOfTexture)
{
  texture.select();
  // Without this the vertices keep the u and v the caller has put in them, as DrawSun does.
  if (cornersOfTexture) setQuadTextureCoords(0, 1, 2, 3);
  drawPlainFacet(33, 4, kQuad);
}

void CSky::DrawSun()
{
  // The azimuth turn is already in place, so tilting by the altitude points the depth axis at the
  // sun.
  pushMatrix(skyAngle(-mSunAltitude), 0, 0, 0, 0, 0);
  setSquare(kSunDepth);
  // Measured on the smaller, deeper square, so that HitSun answers for the disc and not for its
  // glow.
  mSunOnScreen = GetScreenRect(&mSunRect[0], &mSunRect[1], &mSunRect[2], &mSunRect[3]);

  // The picture is three times the disc, with its glow.
  setSquare(kSunPictureDepth);
  // v runs down the picture, so the two lower corners take 124 and the upper ones 4.
  const int32_t texels[4][2] = {{4, 124}, {124, 124}, {124, 4}, {4, 4}};
  for (int i = 0; i < 4; ++i) {
    gEngineVertices[i].u = texels[i][0] * kSkyBodiesOne;
    gEngineVertices[i].v = texels[i][1] * kSkyBodiesOne;
  }
  int32_t translucency = 65535;
  if (mDistantCloudsFlag && mSunAltitude < kSkyBodies22Degrees) translucency = lowTranslucency(65535, mSunAltitude);
  setTranslucency(translucency);
  setBlendMode(1);
  DrawBodyQuad(mSunTexture, false);
  // Blending goes back to 0 so that what is drawn next does not inherit it.
  setBlendMode(0);
  popMatrix();
}

void CSky::DrawMoon()
{
  pushMatrix(skyAngle(-mMoonAltitude), 0, 0, 0, 0, 0);
  // Turned so that the picture keeps its bearing to the celestial pole.
  pushMatrix(0, skyAngle(-mParallacticAngle), 0, 0, 0, 0);
  setSquare(kMoonDepth);
  // Here the measured square is also the one drawn; both rotations must be pushed before it is
  // set.
  mMoonOnScreen = GetScreenRect(&mMoonRect[0], &mMoonRect[1], &mMoonRect[2], &mMoonRect[3]);

  const int picture = MoonPicture(mIlluminatedFraction, mBrightLimbAngle);
  const float b = LookupBrightness(static_cast<float>(mMoonAzimuth), static_cast<float>(mMoonAltitude));
  // Table entries up to 12 of 256 count as dark. In a lighter sky, or low over the clouds where
  // the moon fades, an opaque disc would stand out as a dark patch.
  if (b < 0.05f && (!mDistantCloudsFlag || mMoonAltitude > kSkyBodies22Degrees)) {
    // The dark disc hides the stars behind the unlit part.
    setBlendMode(0);
    setTranslucency(65535);
    DrawBodyQuad(mMoonBackground, true);
  }
  setBlendMode(1);
  int32_t translucency = 65535;
  if (mDistantCloudsFlag && mMoonAltitude < kSkyBodies22Degrees) translucency = lowTranslucency(65535, mMoonAltitude);
  setTranslucency(translucency);
  char name[16];
  std::snprintf(name, sizeof name, "moon%04d.raw", picture);
  mMoonTexture.setName(name);
  DrawBodyQuad(mMoonTexture, true);
  setBlendMode(0);
  // One pop for each of the two pushes above.
  popMatrix();
  popMatrix();
}

void CSky::DrawStars()
{
  if (mSunAltitude > k10Degrees) return;
  setBlendMode(1);
  const int32_t texels[4][2] = {{8, 248}, {248, 248}, {248, 8}, {8, 8}};
  // All stars share these coordinates and shades, so they are set once; the loop below changes
  // positions only.
  for (int i = 0; i < 4; ++i) {
    gEngineVertices[i].u = texels[i][0] * kSkyBodiesOne;
    gEngineVertices[i].v = texels[i][1] * kSkyBodiesOne;
    gEngineVertices[i].shade = 65535;
    gEngineVertices[i].fog = 0;
  }
  mStarTexture.select();
  const SProjection projection = currentProjection();
  const int64_t s1 = std::abs(projection.halfHeight);
  // At least 1, because the width correction below divides by it.
  const int64_t s2 = std::max<int64_t>(projection.halfWidth, 1);
  const double sinPhi = std::sin(mLatitude);
  const double cosPhi = std::cos(mLatitude);
  for (int i = 0; i < mStarCount; ++i) {
    SStar& star = mStars[i];
    star.visible = 0;
    // The stars lie at infinity: the view's rotation alone.
    EngineVertex at{};
    const int64_t sx = star.x, sy = star.y, sz = star.z;
    // Multiplies by the 16.16 view matrix and shifts the product back; no translation is added, so
    // moving the eye does not shift the stars.
    at.x = static_cast<int32_t>((sx * gViewMatrix[0] + sy * gViewMatrix[3] + sz * gViewMatrix[6]) >> 16);
    at.y = static_cast<int32_t>((sx * gViewMatrix[1] + sy * gViewMatrix[4] + sz * gViewMatrix[7]) >> 16);
    at.z = static_cast<int32_t>((sx * gViewMatrix[2] + sy * gViewMatrix[5] + sz * gViewMatrix[8]) >> 16);
    // Inside the pyramid |x| < z and |y| < z. Requiring z of at least 1 also keeps the projection
    // from dividing by zero.
    const bool inView = at.z >= 1 && at.x > -at.z && at.x < at.z && at.y > -at.z && at.y < at.z;
    if (inView) {
      projectPointNoClip(at);
      star.visible = 1;
      star.screenX = pixel(at.sx);
      star.screenY = pixel(at.sy);
    }
    if (mStarNameFlag && inView) drawConsoleText(star.screenX, star.screenY, star.name);
    if (!inView) continue;

    // The same hour angle, altitude and azimuth formulas as for the sun and the moon, applied to
    // the catalogue's coordinates.
    const double hourAngle = mMeanSiderealAngle - mWestLongitude - star.rightAscension;
    const double sinDelta = std::sin(static_cast<double>(star.declination));
    const double cosDelta = std::cos(static_cast<double>(star.declination));
    const double h = std::asin(sinDelta * sinPhi + cosDelta * cosPhi * std::cos(hourAngle));
    // With the distant clouds shown, stars below 22.5 degrees are left out altogether.
    if (h < 0.0 || (mDistantCloudsFlag && h < ephemeris::kPi / 8.0)) continue;
    const double azimuth = std::atan2(std::sin(hourAngle), sinPhi * std::cos(hourAngle) -
                                                               cosPhi * std::tan(static_cast<double>(star.declination))) +
                           ephemeris::kPi;
    const float b = LookupBrightness(static_cast<float>(azimuth), static_cast<float>(h));
    // Drops stars where the table entry is 26 or more; darker sky still shrinks them a little
    // through StarSize.
    if (b > 0.1f) continue;

    const SStarLook look = StarLook(star.magnitude);
    const int size = StarSize(look.factor, b);
    if (size == 0) continue;
    int32_t intensity = look.intensity;
    // Applies only without the distant clouds, as the test above has then already removed stars
    // this low. At 11 degrees an intensity of 16384 falls to about 4096.
    if (h < kSkyBodies22Degrees) intensity = lowTranslucency(intensity, h);

    // A square of `size` pixels around the star, at the star's depth.
    const int64_t e = std::llround(static_cast<double>(size) * at.z / (static_cast<double>(s1) / kSkyBodiesOne));
    // Corrects for the window's shape: with a half width of 400 pixels, 300 becomes 225, again 3
    // pixels on screen.
    const int64_t ex = e * s1 / s2;
    const int64_t xs[4] = {at.x - ex, at.x + ex, at.x + ex, at.x - ex};
    const int64_t ys[4] = {at.y - e, at.y - e, at.y + e, at.y + e};
    for (int c = 0; c < 4; ++c) {
      EngineVertex& vertex = gEngineVertices[c];
      vertex.x = static_cast<int32_t>(std::clamp<int64_t>(xs[c], INT32_MIN, INT32_MAX));
      vertex.y = static_cast<int32_t>(std::clamp<int64_t>(ys[c], INT32_MIN, INT32_MAX));
      vertex.z = at.z;
      // The corners are already in view space, so they are projected directly without passing
      // through the matrix stack.
      projectVertex(c);
    }
    setTranslucency(intensity);
    drawPlainFacet(33, 4, kQuad);
  }
  setBlendMode(0);
}

void CSky::DrawSunFlare()
{
  if (mSunBrightness <= 0.0f) return;
  // The source lies towards the sun from the eye itself.
  pushEyeOffset(gModelEye.x, gModelEye.y, gModelEye.z);
  // The light vector runs from the sun to the eye, so the minus sign turns it towards the sun;
  // 65536 is unit length.
  const int32_t source[3] = {static_cast<int32_t>(std::rint(-65536.0 * mSunLightVector.x)),
                             static_cast<int32_t>(std::rint(-65536.0 * mSunLightVector.y)),
                             static_cast<int32_t>(std::rint(-65536.0 * mSunLightVector.z))};
  mSunFlare.SetSource(source);
  // Asked only after SetSource, as it concerns the source just given. The eye offset is popped
  // whether or not the flare is drawn.
  const float visibility = mSunFlare.Visibility();
  if (visibility > 0.0f) mSunFlare.Draw(visibility * mSunBrightness);
  popEyeOffset();
}

int CSky::HitSun(int x, int y, double* km) const
{
  // The rectangle's edges count as hits.
  if (mSunOnScreen && x >= mSunRect[0] && x <= mSunRect[2] && y >= mSunRect[1] && y <= mSunRect[3]) {
    *km = static_cast<float>(mSunDistance);
    return 1;
  }
  *km = 0.0;
  return 0;
}

// Works like HitSun, but mMoonDistance is in metres and is divided by 1000 to give km.
int CSky::HitMoon(int x, int y, double* km) const
{
  if (mMoonOnScreen && x >= mMoonRect[0] && x <= mMoonRect[2] && y >= mMoonRect[1] && y <= mMoonRect[3]) {
    *km = static_cast<float>(mMoonDistance / 1000.0);
    return 1;
  }
  *km = 0.0;
  return 0;
}

// The result points into mStars, or is null when no star is close enough.
const SStar* CSky::FindStarAt(int x, int y) const
{
  const SStar* best = nullptr;
  double bestDistance = 0.0;
  for (int i = 0; i < mStarCount; ++i) {
    const SStar& star = mStars[i];
    if (!star.visible) continue;
    const int dx = star.screenX - x;
    const int dy = star.screenY - y;
    // Leaves at most 3 pixels each way, so the squares below stay small.
    if (std::abs(dx) >= 4 || std::abs(dy) >= 4) continue;
    const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // Strictly nearer is required, so of two equally near stars the earlier in the catalogue wins.
    if (!best || distance < bestDistance) {
      best = &star;
      bestDistance = distance;
    }
  }
  return best;
}

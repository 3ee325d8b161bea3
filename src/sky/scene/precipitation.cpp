/*
 * Moves rain and snow as points around the eye and draws each as a short streak. The particles sit
 * in file-level arrays, in feet from the viewpoint, so the eye's motion is subtracted from theirs.
 * Setting a count scatters new particles; Update then fetches the frame's inputs and hands them to
 * Step, which moves and wraps them. Draw turns each offset into engine units, a streak vector and,
 * for the library path, a fade by depth. Drops share one fall vector, while each flake has its own
 * drift.
 */
#include "sky/scene/precipitation.h"

#include <algorithm>
#include <cmath>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/math_util.h"
#include "globe/globe.h"
#include "render/files/art_files.h"
#include "render/images/texture_record.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/renderer_library.h"
#include "sim/situation.h"

// These constructors write to arrays defined further down. That works because the arrays are plain
// static storage, zeroed before any constructor runs and not initialised again later.
CRain gRain;
CSnow gSnow;

namespace {

constexpr double kKnotsToFeetPerSecond = 1.689;
// Drops nearer than 30 ft fill the screen with a single streak.
constexpr int32_t kNearestDepth = 7680;
// The palette colour of the software path's lines.
constexpr int32_t kStreakColour = -7;

struct SDrop {
  float offset[3];
};
struct SFlake {
  float offset[3];
  float drift[3];
};
SDrop gDrops[kMaxPrecipitation];
float gFall[3];
SFlake gFlakes[kMaxPrecipitation];

CTextureRecord& rainTexture()
{
  static CTextureRecord record = [] {
    CTextureRecord r;
    r.setName("NDROP1.RAW");
    return r;
  }();
  return record;
}

CTextureRecord& snowTexture()
{
  static CTextureRecord record = [] {
    CTextureRecord r;
    r.setName("SNOFLAKS.RAW");
    return r;
  }();
  return record;
}

// Keeps a coordinate inside the cube: out through one face, in through the other.
float wrap(float value, double half)
{
  // One pass shifts by a single cube side: with half = 100, 130 becomes -70 and -130 becomes 70.
  if (value < -half) value += static_cast<float>(2.0 * half);
  if (value > half) value -= static_cast<float>(2.0 * half);
  return value;
}

// What moves the particles each frame, from the situation, the origin and the globe.
bool frameInputs(double& dt, SVector& cameraVelocity, double& groundBelowEye)
{
  if (!gSituation || !gSituation->IsSimulating()) return false;
  dt = gSituation->GetFrameSeconds();
  cameraVelocity = gSituation->GetCameraVelocity();
  groundBelowEye = -1.0e9;
  if (gLatLon && gGlobe) {
    const SPosition origin = gLatLon->GetOrigin();
    // Height relative to the eye, like the offsets: ground at 300 ft under an origin at 500 ft
    // gives -200.
    groundBelowEye = gGlobe->GetElevation(origin) - origin.altitude;
  }
  return true;
}

// Unlike frameInputs, this does not ask for a running simulation, so streaks can still be drawn
// while the particles stand still.
SVector cameraVelocityNow() { return gSituation ? gSituation->GetCameraVelocity() : SVector(); }

double length(const SVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The streak from a particle: against its motion relative to the camera.
SIntVector streakVector(const SVector& particleMotion, const SVector& cameraVelocity, double atRest)
{
  // The motion gives the direction alone; the length comes from streakLength. Rain falling at 200
  // ft/s past a still camera gives (0, 200, 0), which is cut to 3 ft and returned as (0, 768, 0).
  SVector s(-particleMotion.x + cameraVelocity.x, -particleMotion.y + cameraVelocity.y,
            -particleMotion.z + cameraVelocity.z);
  const double l = length(s);
  const double wanted = streakLength(length(cameraVelocity), atRest);
  // A particle moving with the camera has no direction to normalise, so it gets an upright streak.
  if (l <= 0.0) s = SVector(0.0, wanted, 0.0);
  else s = SVector(s.x / l * wanted, s.y / l * wanted, s.z / l * wanted);
  return {static_cast<int32_t>(std::rint(s.x * 256.0)), static_cast<int32_t>(std::rint(s.y * 256.0)),
          static_cast<int32_t>(std::rint(s.z * 256.0))};
}

// A streak of the library path a little wide, square to the line of sight;
// p moves back by half of it.
SIntVector sideVector(SIntVector& p, double width)
{
  const double across = std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.z) * p.z);
  if (across <= 0.0) return {0, 0, 0};
  const double k = width / across;
  // (z, -x) is at right angles to (x, z). For p = (0, 0, 25600) and a width of 256 the side is
  // (256, 0, 0), and p.x becomes -128, which centres the quad on the particle.
  const SIntVector side{static_cast<int32_t>(std::rint(p.z * k)), 0, static_cast<int32_t>(std::rint(-p.x * k))};
  p.x -= side.x / 2;
  p.z -= side.z / 2;
  return side;
}

SIntVector add(const SIntVector& a, const SIntVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// One streak: vertex 0 at p, vertex 1 at p + s; on the library path a lit
// textured quad of the given texels, on the software path a 3-D line.
// Returns whether something was drawn.
bool drawStreak(bool library, const SIntVector& p, const SIntVector& s, const SIntVector& side, int32_t fade,
                CTextureRecord& texture, int32_t u0, int32_t u1, int32_t vAt0, int32_t vAt1)
{
  EngineVertex* first = setVertexAt(0, p.x, p.y, p.z);
  if (vertexClipped(*first) || first->z < kNearestDepth) return false;
  const SIntVector tip = add(p, s);
  if (!library) {
    const EngineVertex a = *first;
    const EngineVertex b = *setVertexAt(1, tip.x, tip.y, tip.z);
    draw3DLine(a, b);
    return true;
  }
  // Zero or less means the streak lies beyond the reach of the fade. The software path has already
  // returned, so its lines take no fade.
  if (fade <= 0) return false;
  fade = std::min(fade, 65535);
  setVertexAt(1, tip.x, tip.y, tip.z);
  const SIntVector tipSide = add(tip, side);
  setVertexAt(2, tipSide.x, tipSide.y, tipSide.z);
  const SIntVector baseSide = add(p, side);
  setVertexAt(3, baseSide.x, baseSide.y, baseSide.z);
  const int32_t texels[4][2] = {{u0, vAt0}, {u0, vAt1}, {u1, vAt1}, {u1, vAt0}};
  for (int k = 0; k < 4; ++k) {
    EngineVertex& vertex = gEngineVertices[k];
    vertex.u = texels[k][0] << 16;
    vertex.v = texels[k][1] << 16;
    vertex.shade = vertex.green = vertex.blue = fade;
  }
  texture.select();
  setTranslucency(fade);
  const int32_t corners[4] = {0, 1, 2, 3};
  drawPlainFacet(60, 4, corners);
  return true;
}

SIntVector engineUnits(const float offset[3])
{
  return {static_cast<int32_t>(std::rint(offset[0] * 256.0)), static_cast<int32_t>(std::rint(offset[1] * 256.0)),
          static_cast<int32_t>(std::rint(offset[2] * 256.0))};
}

}  // namespace

// Depth is in engine units. At 100 ft (25600) rain gives 29491 and snow 6553; rain reaches 0 near
// 400 ft and snow near 133 ft. Further out the values are negative, which drawStreak's library
// path takes as nothing to draw.
int32_t rainFadeAtDepth(int32_t depth) { return 39321 - static_cast<int32_t>(std::rint(76.8 / 200.0 * depth)); }
int32_t snowFadeAtDepth(int32_t depth) { return 26214 - static_cast<int32_t>(std::rint(76.8 / 100.0 * depth)); }

// In feet: rain, with 3 at rest, gets 7.09 at 100 ft/s and meets the limit of 12 near 220 ft/s.
double streakLength(double cameraSpeed, double atRest) { return std::min(0.0409 * cameraSpeed + atRest, 12.0); }

// ---------------------------------------------------------------- rain

CRain::CRain()
{
  for (SDrop& drop : gDrops) std::fill(std::begin(drop.offset), std::end(drop.offset), 0.0f);
  std::fill(std::begin(gFall), std::end(gFall), 0.0f);
}

void CRain::SetDropCount(int count)
{
  count = std::clamp(count, 0, kMaxPrecipitation);
  // Drops already in use keep their places: going from 100 to 150 scatters drops 100 to 149. Drops
  // cut off by a lower count are scattered afresh when it rises again.
  for (int i = mDropCount; i < count; ++i) {
    for (float& c : gDrops[i].offset) c = static_cast<float>(RandomFraction() * 200.0 - 100.0);
  }
  if (count > mDropCount) {
    gFall[0] = 0.0f;
    gFall[1] = -200.0f;
    gFall[2] = 0.0f;
  }
  mDropCount = count;
}

SVector CRain::GetDrop(int i) const
{
  return SVector(gDrops[i].offset[0], gDrops[i].offset[1], gDrops[i].offset[2]);
}

void CRain::SetDrop(int i, const SVector& offset)
{
  gDrops[i].offset[0] = static_cast<float>(offset.x);
  gDrops[i].offset[1] = static_cast<float>(offset.y);
  gDrops[i].offset[2] = static_cast<float>(offset.z);
}

const SVector& CRain::GetFall() const
{
  // One static holds the answer for every caller, so a kept reference changes with the next call;
  // copy the vector to keep it.
  static SVector fall;
  fall = SVector(gFall[0], gFall[1], gFall[2]);
  return fall;
}

void CRain::Update(const SVector& wind)
{
  double dt = 0.0;
  SVector camera;
  double ground = 0.0;
  if (frameInputs(dt, camera, ground)) Step(wind, dt, camera, ground);
}

void CRain::Step(const SVector& wind, double dt, const SVector& cameraVelocity, double groundBelowEye)
{
  // Wind comes in knots, the rest in ft/s. With a 10 knot wind and a camera speed of 100 ft/s,
  // both along x, the drops move at 16.89 - 100 = -83.11 ft/s in x as seen from the eye.
  const double motion[3] = {gFall[0] + wind.x * kKnotsToFeetPerSecond - cameraVelocity.x,
                            gFall[1] + wind.y * kKnotsToFeetPerSecond - cameraVelocity.y,
                            gFall[2] + wind.z * kKnotsToFeetPerSecond - cameraVelocity.z};
  for (int i = 0; i < mDropCount; ++i) {
    float* offset = gDrops[i].offset;
    for (int k = 0; k < 3; ++k) offset[k] += static_cast<float>(motion[k] * dt);
    if (offset[1] < groundBelowEye) offset[1] += static_cast<float>(2.0 * kHalfSize);
    for (int k = 0; k < 3; ++k) offset[k] = wrap(offset[k], kHalfSize);
  }
}

void CRain::Draw()
{
  const bool library = rendererIsActive();
  if (library) setBlendMode(1);
  else gCurrentColour = kStreakColour;
  const SIntVector s = streakVector(GetFall(), cameraVelocityNow(), 3.0);
  // Around the eye: the offsets are from the viewpoint.
  pushEyeOffset(gModelEye.x, gModelEye.y, gModelEye.z);
  for (int i = 0; i < mDropCount; ++i) {
    SIntVector p = engineUnits(gDrops[i].offset);
    // sideVector shifts p, so it must run before the depth is taken and the streak is drawn.
    const SIntVector side = library ? sideVector(p, 150.016) : SIntVector{0, 0, 0};
    // Even drops take u 8 to 128, odd ones 136 to 256.
    const int32_t u0 = 8 + 128 * ((i % 6) % 2);
    const int32_t depth = setVertexAt(0, p.x, p.y, p.z)->z;
    drawStreak(library, p, s, side, rainFadeAtDepth(depth), rainTexture(), u0, u0 + 120, 248, 8);
  }
  popEyeOffset();
  setBlendMode(0);
}

void CRain::CollectArtFiles(StringList& files)
{
  addArtFiles("NDROP1.RAW", files);
  addArtFiles("NDROP2.RAW", files);
  addArtFiles("NDROP3.RAW", files);
}

// ---------------------------------------------------------------- snow

CSnow::CSnow()
{
  for (SFlake& flake : gFlakes) {
    std::fill(std::begin(flake.offset), std::end(flake.offset), 0.0f);
    std::fill(std::begin(flake.drift), std::end(flake.drift), 0.0f);
  }
}

void CSnow::SetFlakeCount(int count)
{
  count = std::clamp(count, 0, kMaxPrecipitation);
  for (int i = mFlakeCount; i < count; ++i) {
    for (float& c : gFlakes[i].offset) c = static_cast<float>(RandomFraction() * 100.0 - 50.0);
    gFlakes[i].drift[0] = static_cast<float>(RandomFraction() - 0.5);
    gFlakes[i].drift[1] = static_cast<float>(RandomFraction() - 10.0);
    gFlakes[i].drift[2] = static_cast<float>(RandomFraction() - 0.5);
  }
  mFlakeCount = count;
}

SVector CSnow::GetFlake(int i) const
{
  return SVector(gFlakes[i].offset[0], gFlakes[i].offset[1], gFlakes[i].offset[2]);
}

void CSnow::SetFlake(int i, const SVector& offset)
{
  gFlakes[i].offset[0] = static_cast<float>(offset.x);
  gFlakes[i].offset[1] = static_cast<float>(offset.y);
  gFlakes[i].offset[2] = static_cast<float>(offset.z);
}

SVector CSnow::GetDrift(int i) const
{
  return SVector(gFlakes[i].drift[0], gFlakes[i].drift[1], gFlakes[i].drift[2]);
}

void CSnow::SetDrift(int i, const SVector& drift)
{
  gFlakes[i].drift[0] = static_cast<float>(drift.x);
  gFlakes[i].drift[1] = static_cast<float>(drift.y);
  gFlakes[i].drift[2] = static_cast<float>(drift.z);
}

void CSnow::Update(const SVector& wind)
{
  double dt = 0.0;
  SVector camera;
  double ground = 0.0;
  if (frameInputs(dt, camera, ground)) Step(wind, dt, camera, ground);
}

void CSnow::Step(const SVector& wind, double dt, const SVector& cameraVelocity, double groundBelowEye)
{
  for (int i = 0; i < mFlakeCount; ++i) {
    SFlake& flake = gFlakes[i];
    for (int k = 0; k < 3; ++k) {
      const double w = k == 0 ? wind.x : k == 1 ? wind.y : wind.z;
      const double c = k == 0 ? cameraVelocity.x : k == 1 ? cameraVelocity.y : cameraVelocity.z;
      flake.offset[k] += static_cast<float>((flake.drift[k] + w * kKnotsToFeetPerSecond - c) * dt);
    }
    if (flake.offset[1] < groundBelowEye) flake.offset[1] += static_cast<float>(2.0 * kHalfSize);
    for (float& c : flake.offset) c = wrap(c, kHalfSize);
  }
}

void CSnow::Draw()
{
  const bool library = rendererIsActive();
  if (library) setBlendMode(1);
  else gCurrentColour = kStreakColour;
  const SVector camera = cameraVelocityNow();
  const double speed = length(camera);
  // Slow flakes look thin: a narrower streak the faster the eye moves.
  const double f = std::clamp(speed > 0.0 ? 10.0 / speed : 1.0, 0.25, 1.0);
  pushEyeOffset(gModelEye.x, gModelEye.y, gModelEye.z);
  for (int i = 0; i < mFlakeCount; ++i) {
    const SFlake& flake = gFlakes[i];
    SIntVector p = engineUnits(flake.offset);
    if (speed < 15.0) {
      // Slow enough to see the flakes wobble.
      const int32_t a = i & 7;
      // The x sway follows the flake's height and repeats every 4096 units, or 16 ft, so the flake
      // swings as it falls. It moves the drawn point, not the stored offset. The strength varies
      // with a: 0 gives no sway in x, and 5 gives none in z.
      p.x += static_cast<int32_t>(static_cast<int64_t>(fixedSin((p.y & 0xfff) * 16)) * a / 1792);
      p.z += static_cast<int32_t>(static_cast<int64_t>(fixedCos((p.x & 0xfff) * 16)) * ((a + 3) & 7) / 2048);
    }
    const SIntVector side = library ? sideVector(p, 256.0 * f) : SIntVector{0, 0, 0};
    const SVector drift(flake.drift[0], flake.drift[1], flake.drift[2]);
    const SIntVector s = streakVector(drift, camera, 1.0);
    // The picture is used as a 4 x 4 grid of cells. Flake 22 takes cell 6, column 2, row 1: u 136
    // to 184 and v 72 to 120.
    const int c = i % 16;
    const int32_t u0 = 64 * (c % 4) + 8;
    const int32_t v0 = 64 * (c / 4) + 8;
    const int32_t depth = setVertexAt(0, p.x, p.y, p.z)->z;
    drawStreak(library, p, s, side, snowFadeAtDepth(depth), snowTexture(), u0, u0 + 48, v0, v0 + 48);
  }
  // The eye offset and blend mode outlast this call, so both are set back for whatever is drawn
  // next.
  popEyeOffset();
  setBlendMode(0);
}

void CSnow::CollectArtFiles(StringList& files) { addArtFiles("SNOFLAKS.RAW", files); }

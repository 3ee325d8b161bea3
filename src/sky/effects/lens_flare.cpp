/*
 * Reads, writes and draws a lens flare definition. Read fills the layer and ray tables, whose
 * counts bound the later loops. Visibility rates how much of the source shows, while Draw takes
 * its strength from the caller and does not test visibility itself. Draw reduces the source to a
 * point x/z, y/z in the view, DrawLayers spreads the layers along the line through that point, and
 * DrawLayer turns each into a textured quad in engine vertices 0 to 3.
 */
#include "sky/effects/lens_flare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/text/file_lines.h"
#include "render/files/art_files.h"
#include "render/files/data_files.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "sim/body/simulation_hooks.h"

SLensFlareHooks gLensFlareHooks;

namespace {

constexpr int32_t kOne = 65536;  // 16.16

[[noreturn]] void loadFailed() { raiseException("Error loading lens flare file!", gMsgUnexpectedError, "core/effects", __LINE__); }

// Skips the comment line before a value line and reads the value line.
std::string valueLine(FILE* file)
{
  std::string line;
  if (!readFileLine(file, line) || !readFileLine(file, line)) loadFailed();
  return line;
}

int32_t readCount(FILE* file, int32_t limit)
{
  int32_t count = 0;
  // The limit is the size of the table the count will index, so a count equal to it still fits.
  // Checking here keeps later loops inside the fixed arrays.
  if (std::sscanf(valueLine(file).c_str(), "%d", &count) != 1 || count < 0 || count > limit) loadFailed();
  return count;
}

}  // namespace

// A virtual call in a constructor or destructor runs this class's own version, so an override of
// Clear in a derived class is not reached from here.
CLensFlare::CLensFlare() { Clear(); }

CLensFlare::~CLensFlare() { Clear(); }

void CLensFlare::Reset() { Clear(); }

// The source position is left as it was; only SetSource and Read change it.
void CLensFlare::Clear()
{
  mType = -1;
  mRayCount = 0;
  std::memset(mRays, 0, sizeof mRays);
  mLayerCount = 0;
  for (SLayer& layer : mLayers) layer = SLayer();
  mMasterRadius = 1.0f;
}

void CLensFlare::SetSource(const int32_t xyz[3]) { std::memcpy(mSource, xyz, sizeof mSource); }

const int32_t* CLensFlare::GetSource() const { return mSource; }

int32_t CLensFlare::GetType() const { return mType; }

float CLensFlare::LayerScale(int32_t depth) const
{
  if (mType == 1) return 1.0f / mMasterRadius;
  // The size falls with distance: a radius of 10 ft at depth 25600 (100 ft) gives 2560 / 25600 =
  // 0.1. At depth 512 it would be 5 and is held at 2.5. The depth must not be 0; Draw rejects
  // anything below 1 first.
  return std::clamp(mMasterRadius * 256.0f / static_cast<float>(depth), 0.01f, 2.5f);
}

float CLensFlare::Visibility()
{
  // A flare without rays shows nothing.
  if (mRayCount <= 0) return 0.0f;
  int inView = 0;
  for (int i = 0; i < mRayCount; ++i) {
    const SIntVector v =
        transformToView({mSource[0] + mRays[i][0], mSource[1] + mRays[i][1], mSource[2] + mRays[i][2]});
    // A ray's end counts when it lies within a 90 degree pyramid before the eye. At z 256, x may
    // reach 256 either way. Nothing is tested for obstruction at this point.
    if (v.z > 0 && std::abs(v.x) <= v.z && std::abs(v.y) <= v.z) ++inView;
  }

  // The line from the viewer to the source, through the world.
  const SPosition from = gCameraObject ? gCameraObject->GetPosition() : gLatLon->GetOrigin();
  const SPosition to = from.OffsetBy(SVector(mSource[0] / 256.0, mSource[1] / 256.0, mSource[2] / 256.0));
  CWorldObject* leftOut = gLensFlareHooks.leftOutOfLineTest ? gLensFlareHooks.leftOutOfLineTest() : nullptr;
  SPickHit hit;
  const auto pick = gSimulationHooks.pick ? gSimulationHooks.pick : &defaultPick;
  // One line to the source itself decides for the whole flare, so any hit gives 0 whatever the
  // rays found. The haze is asked for only when the line is free.
  if (pick(from, to, kPickTerrain | kPickObjects | kPickSolidObjects, hit, leftOut, 0)) return 0.0f;
  const float haze = gLensFlareHooks.hazeFactor ? gLensFlareHooks.hazeFactor(from, to) : 1.0f;
  // With 20 of 25 rays in view and no haze the result is 0.8 * 0.5 = 0.4.
  return static_cast<float>(inView) / static_cast<float>(mRayCount) * 0.5f * haze;
}

void CLensFlare::Draw(float strength)
{
  if (strength <= 0.0f) return;
  strength = std::min(strength, 1.0f);
  SIntVector p{mSource[0], mSource[1], mSource[2]};
  // A type 1 source is an offset from the eye. Adding the eye position makes it a point that
  // transformToView can take, and the flare keeps its direction as the viewer moves.
  if (mType == 1) p = {p.x + gModelEye.x, p.y + gModelEye.y, p.z + gModelEye.z};
  const SIntVector v = transformToView(p);
  // Rejects sources behind the eye and keeps the divisions below from dividing by 0.
  if (v.z < 1) return;
  const float x = static_cast<float>(v.x) / static_cast<float>(v.z);
  const float y = static_cast<float>(v.y) / static_cast<float>(v.z);
  setBlendMode(1);
  setTranslucency(static_cast<int32_t>(std::rint(strength * 65536.0f)));
  DrawLayers(x, y, strength, LayerScale(v.z));
  setBlendMode(0);
}

void CLensFlare::DrawLayers(float x, float y, float strength, float scale)
{
  for (int i = 0; i < mLayerCount; ++i) {
    SLayer& layer = mLayers[i];
    // A source at x 0.4 puts a layer with axis position -0.5 at -0.2, across the centre.
    DrawLayer(layer, x * layer.axisPosition, y * layer.axisPosition, strength, scale * layer.radius);
  }
}

void CLensFlare::DrawLayer(SLayer& layer, float x, float y, float strength, float size)
{
  (void)strength;  // the translucency was set for all layers
  // The projection factor: the horizontal scale against a view of 90 degrees
  // across the window; a layer of size 1 spans half the window's width.
  const SProjection projection = currentProjection();
  const SClipWindow window = currentClipWindow();
  const float width = static_cast<float>(window.right - window.left + 1);
  // The window bounds are inclusive, hence the 1 in the width. A 640 pixel window with a halfWidth
  // of 320 in 16.16 gives a factor of 1.
  const float factor = static_cast<float>(projection.halfWidth) / kOne / (width / 2.0f);
  // Both values are divisors below. halfHeight may be negative, so only 0 is refused and its
  // magnitude is used.
  if (factor <= 0.0f || projection.halfHeight == 0) return;
  const float w = 66536.0f / factor * size / 2.0f;
  // Square on the screen: the vertical extent in view units by the ratio of
  // the two projection scales.
  const float h = w * static_cast<float>(projection.halfWidth) / std::fabs(static_cast<float>(projection.halfHeight));
  layer.texture.select();
  const float cx = x * kOne;
  const float cy = y * kOne;
  const float corners[4][2] = {{cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}};
  const int32_t texels[4][2] = {
      {layer.texX1, layer.texY1}, {layer.texX2, layer.texY1}, {layer.texX2, layer.texY2}, {layer.texX1, layer.texY2}};
  const int32_t quad[4] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    EngineVertex& vertex = gEngineVertices[i];
    // Clamping before the conversion keeps the value inside the 32-bit range, which ends near
    // 2.147e9.
    vertex.x = static_cast<int32_t>(std::lround(std::clamp(corners[i][0], -2.0e9f, 2.0e9f)));
    vertex.y = static_cast<int32_t>(std::lround(std::clamp(corners[i][1], -2.0e9f, 2.0e9f)));
    // With z at 1.0 in 16.16, x and y are directly the ratios to depth.
    vertex.z = kOne;
    vertex.u = texels[i][0] * kOne;
    vertex.v = texels[i][1] * kOne;
    projectVertex(i);
  }
  // Set for each layer, because the previous layer ended by switching blending off.
  setBlendMode(1);
  drawPlainFacet(33, 4, quad);
  setBlendMode(0);
}

void CLensFlare::LoadTextures()
{
  for (int i = 0; i < mLayerCount; ++i) mLayers[i].texture.select();
}

void CLensFlare::Read(FILE* file)
{
  // Clears old layers and rays first. A failure further on throws and leaves the values read so
  // far in place, so the object should not be drawn after one.
  Reset();
  if (std::sscanf(valueLine(file).c_str(), "%d", &mType) != 1) loadFailed();
  if (std::sscanf(valueLine(file).c_str(), "%d,%d,%d", &mSource[0], &mSource[1], &mSource[2]) != 3) loadFailed();
  if (std::sscanf(valueLine(file).c_str(), "%f", &mMasterRadius) != 1) loadFailed();
  mLayerCount = readCount(file, kMaxLayers);
  std::string line;
  if (!readFileLine(file, line)) loadFailed();  // the layers' comment
  for (int i = 0; i < mLayerCount; ++i) {
    SLayer& layer = mLayers[i];
    char name[16] = {};
    if (!readFileLine(file, line) ||
        std::sscanf(line.c_str(), "%15[^,], %f, %f, %d, %d, %d, %d", name, &layer.axisPosition, &layer.radius,
                    &layer.texX1, &layer.texY1, &layer.texX2, &layer.texY2) != 7) {
      loadFailed();
    }
    layer.texture.setName(name);
  }
  mRayCount = readCount(file, kMaxRays);
  if (!readFileLine(file, line)) loadFailed();  // the rays' comment
  for (int i = 0; i < mRayCount; ++i) {
    if (!readFileLine(file, line) || std::sscanf(line.c_str(), "%d, %d, %d", &mRays[i][0], &mRays[i][1], &mRays[i][2]) != 3)
      loadFailed();
  }
  if (std::ferror(file)) loadFailed();
}

void CLensFlare::Write(FILE* file)
{
  // Each comment line is part of the format: Read skips one before every single value and one
  // before each table.
  std::fprintf(file, "// type: 0=point, 1=offset\n%d\n", mType);
  std::fprintf(file, "// initial position: x,y,z  256=1ft\n%d,%d,%d\n", mSource[0], mSource[1], mSource[2]);
  std::fprintf(file,
               "// master radius: type0:, radius (ft), type1: a layer radius of this size is full screen size\n%f\n",
               mMasterRadius);
  std::fprintf(file, "// number of layers\n%d\n", mLayerCount);
  std::fprintf(file, "// layer data: texture, axis position, radius, texX1, texY1, texX2, texY2\n");
  for (int i = 0; i < mLayerCount; ++i) {
    const SLayer& layer = mLayers[i];
    std::fprintf(file, "%s, %f, %f, %d, %d, %d, %d\n", layer.texture.name(), layer.axisPosition, layer.radius,
                 layer.texX1, layer.texY1, layer.texX2, layer.texY2);
  }
  std::fprintf(file, "// number of vischecking rays\n%d\n", mRayCount);
  std::fprintf(file, "// vischecking rays: x, y, z  256=1ft\n");
  for (int i = 0; i < mRayCount; ++i) std::fprintf(file, "%d, %d, %d\n", mRays[i][0], mRays[i][1], mRays[i][2]);
  // Flushing first brings out write errors that were still hidden in the buffer.
  if (std::fflush(file) != 0 || std::ferror(file)) raiseException("Error saving lens flare file!", gMsgUnexpectedError, "core/effects", __LINE__);
}

void CLensFlare::ReadFile(const char* name)
{
  FILE* file = openDataFile("data", name, "rt");
  if (!file) loadFailed();
  try {
    Read(file);
  } catch (...) {
    // The file is closed on this path too, then the same exception goes on to the caller.
    closeDataFile(file);
    throw;
  }
  closeDataFile(file);
}

void CLensFlare::CollectArtFiles(StringList& files) const
{
  for (int i = 0; i < mLayerCount; ++i) addArtFiles(mLayers[i].texture.name(), files);
}

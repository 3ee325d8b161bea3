/*
 * Answers how much a cloud layer hides at a point or along a line, and draws its quads. One
 * opacity map repeats across the whole layer, shifted by the layer's offsets; a position becomes
 * an offset from the gLatLon origin and then a map cell. Type and layer number choose the map
 * file, so both setters load or drop the map. The texture records and the flutter table are shared
 * by all layers and set up again by each construction.
 */
#include "sky/scene/cloud_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "render/files/data_files.h"
#include "render/images/texture_record.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/pipeline.h"

namespace {

// brkn1..3, panl1..3, overcast and the three lightning pictures.
constexpr int kTextureCount = 10;
const char* const kTextureNames[kTextureCount] = {"brkn1.raw", "brkn2.raw", "brkn3.raw", "panl1.raw",
                                                  "panl2.raw", "panl3.raw", "overcast.raw", "ltning1.raw",
                                                  "ltning2.raw", "ltning3.raw"};
CTextureRecord gCloudTextures[kTextureCount];

// The flutter table: 256 x 256 bytes, written again by every construction.
uint8_t gFlutterTable[CNewCloudLayer::kMapBytes];
bool gFlutterLoaded = false;

// Reads exactly `count` bytes of a data file; a shorter file counts as missing.
std::unique_ptr<uint8_t[]> readWhole(const char* path, int count)
{
  FILE* file = openDataFile("", path, "rb");
  if (!file) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[count]);
  const size_t got = bytes ? readDataBytes(file, bytes.get(), static_cast<size_t>(count)) : 0;
  closeDataFile(file);
  if (got != static_cast<size_t>(count)) return nullptr;
  return bytes;
}

// The cell of an offset along one axis: the remainder taken positive, so that
// offsets west and south of the tile origin index inside the map, and the
// last half texel (which rounds to 256) wrapping to 0.
int cellOf(double offset)
{
  double r = std::fmod(std::rint(offset), CNewCloudLayer::kMapFeet);
  if (r < 0.0) r += CNewCloudLayer::kMapFeet;
  // One cell is 41.25 feet wide: 61 gives 1.48 and cell 1, 62 gives 1.50 and cell 2.
  const int cell = static_cast<int>(std::rint(r * 0.024242424242424242));
  return cell % CNewCloudLayer::kMapSide;
}

}  // namespace

SVector offsetFromReference(const SPosition& position)
{
  return gLatLon ? position.VectorFrom(gLatLon->GetOrigin()) : SVector();
}

bool cloudFlutterTableLoaded() { return gFlutterLoaded; }

// ---------------------------------------------------------------- CCloudLayer

CCloudLayer::~CCloudLayer() = default;

// The layer has to come from new and must not be touched after this call.
void CCloudLayer::Release() { delete this; }

int CCloudLayer::ReadTag(STag tag, CStream& stream)
{
  switch (tag.getCode()) {
    case 'balt':
      stream.ReadDouble(mBaseAltitude);
      return kTagHandled;
    case 'lnum':
      stream.ReadInt(mLayerNumber);
      return kTagHandled;
    case 'type':
      stream.ReadInt(mType);
      return kTagHandled;
    default:
      return CStreamableObject::ReadTag(tag, stream);
  }
}

void CCloudLayer::WriteTags(CStream& stream)
{
  CStreamableObject::WriteTags(stream);
  stream.WriteTag('balt', "---- base altitude ----");
  stream.WriteDouble(mBaseAltitude);
  stream.WriteTag('type', "---- layer type ----");
  stream.WriteInt(mType);
  stream.WriteTag('lnum', "---- layer number ----");
  stream.WriteInt(mLayerNumber);
}

// ---------------------------------------------------------------- CNewCloudLayer

CNewCloudLayer::CNewCloudLayer()
{
  for (int i = 0; i < kTextureCount; ++i) gCloudTextures[i].setName(kTextureNames[i]);
  gFlutterLoaded = false;
  // Read into a buffer first, so a missing or short file leaves the old table whole; the flag then
  // stays false and no type is set here.
  if (std::unique_ptr<uint8_t[]> flutter = readWhole("ART\\flutter.raw", kMapBytes)) {
    std::copy(flutter.get(), flutter.get() + kMapBytes, gFlutterTable);
    gFlutterLoaded = true;
    CNewCloudLayer::SetType(4);
  }
}

CNewCloudLayer::~CNewCloudLayer() = default;

void CNewCloudLayer::SetType(int type)
{
  mType = type;
  // Only type 4 looks up cells in the map; type 5 counts as solid cloud without one.
  if (type == 4) LoadOpacityMap();
  else mOpacityMap.reset();
}

void CNewCloudLayer::SetLayerNumber(int number)
{
  mLayerNumber = number;
  LoadOpacityMap();
}

int CNewCloudLayer::LoadOpacityMap()
{
  // Dropped first, so a failed load leaves no map instead of the previous one; TransparencyAt then
  // returns 0.0, solid cloud. Type 4 with layer number 0 reads brkn1.opa.
  mOpacityMap.reset();
  char path[64];
  if (mType == 4) std::snprintf(path, sizeof path, "art\\brkn%d.opa", mLayerNumber + 1);
  else if (mType == 5) std::snprintf(path, sizeof path, "art\\overcast.opa");
  else return 0;
  mOpacityMap = readWhole(path, kMapBytes);
  return mOpacityMap ? 1 : 0;
}

void CNewCloudLayer::CollectArtFiles(StringList& files)
{
  for (const char* name : kTextureNames) addArtFiles(name, files);
}

SVector CNewCloudLayer::GetTileOrigin() const
{
  const double half = GetHalfExtent();
  return SVector(std::fmod(static_cast<double>(mOffsetX), kMapFeet) - half, 0.0,
                 std::fmod(static_cast<double>(mOffsetZ), kMapFeet) - half);
}

double CNewCloudLayer::TransparencyAt(double x, double z, int& index) const
{
  const SVector origin = GetTileOrigin();
  // Rows follow z and columns x, and the index is set even when no map is loaded. A map byte of
  // 255 is solid and 0 clear: 51 gives 204 / 255 = 0.8.
  index = cellOf(z - origin.z) * kMapSide + cellOf(x - origin.x);
  if (mOpacityMap && mType == 4) return (255 - mOpacityMap[index]) / 255.0;
  return 0.0;
}

double CNewCloudLayer::TransparencyBetween(const SPosition& a, const SPosition& b)
{
  const double h = GetLayerAltitude();
  // 1.0 is a free view, 0.0 a blocked one. Two ends strictly on the same side do not meet the
  // layer; an end exactly at its altitude goes on to the tests below.
  if ((a.altitude < h && b.altitude < h) || (a.altitude > h && b.altitude > h)) return 1.0;
  if (mType == 5) return 0.0;
  const double rise = b.altitude - a.altitude;
  if (rise == 0.0) return 1.0;  // lying in the plane: no single cut
  // The layer lies between the two ends, so t stays within 0 to 1: from 1000 to 5000 with the
  // layer at 2000, t is 0.25.
  const double t = (h - a.altitude) / rise;
  const SVector from = offsetFromReference(a);
  const SVector to = offsetFromReference(b);
  int index = 0;
  return TransparencyAt(std::rint(from.x + (to.x - from.x) * t), std::rint(from.z + (to.z - from.z) * t), index);
}

double CNewCloudLayer::CoverAbove(const SPosition& position)
{
  // Cover is the opposite of transparency, 1.0 for solid cloud. A position level with the layer
  // still counts as under it.
  if (position.altitude > GetLayerAltitude()) return 0.0;
  if (mType == 5) return 1.0;
  const SVector offset = offsetFromReference(position);
  int index = 0;
  return 1.0 - TransparencyAt(offset.x, offset.z, index);
}

int32_t CNewCloudLayer::FadeAt(double dx, double dz) const
{
  const double d = std::sqrt(dx * dx + dz * dz);
  if (d < mFadeStart) return 0;
  // A fade that ends where it starts (or before) is complete at once.
  if (mFadeEnd <= mFadeStart) return 65023;
  // A quarter of the way from start to end gives 16384. The clamp keeps the result 512 away from
  // both 0 and 65535, so the fade jumps from 0 to 512 at its start.
  const double fade = std::rint((d - mFadeStart) / (mFadeEnd - mFadeStart) * 65535.0);
  return static_cast<int32_t>(std::clamp(fade, 512.0, 65023.0));
}

void CNewCloudLayer::SetFade(float start, float end)
{
  mFadeStart = start;
  mFadeEnd = end;
}

void CNewCloudLayer::DrawQuad(int i0, int i1, int i2, int i3)
{
  // Texture corners in ring order for i0 to i3, so the caller's vertices must go round the quad
  // the same way. The shift below stores them with 16 fraction bits.
  const int32_t texels[4][2] = {{2, 2}, {254, 2}, {254, 254}, {2, 254}};
  const int corners[4] = {i0, i1, i2, i3};
  const bool coloured = gPathSwitch == 0;
  for (int i = 0; i < 4; ++i) {
    EngineVertex& vertex = gEngineVertices[corners[i]];
    vertex.u = texels[i][0] << 16;
    vertex.v = texels[i][1] << 16;
    // Three light channels on the coloured-light path, a shade level on the main one.
    if (coloured) {
      vertex.shade = vertex.green = vertex.blue = mLightLevel;
    } else {
      vertex.shade = mLightLevel / 16;
    }
  }
  setBlendMode(0);
  int32_t facet[6 + 4] = {36, 4, 0, 0, 0, 0, corners[0], corners[1], corners[2], corners[3]};
  gClippingNeeded = 1;
  // The two flag values differ only in bit 0x200, which is set on the coloured path.
  drawFacetWithFlags(facet, coloured ? 871u : 359u, 1);
}

SVector CNewCloudLayer::ToView(const SPosition& position) const
{
  // Slot 0 of the shared vertices serves as scratch space and is put back for its other users. The
  // result is copied out first, since the returned pointer may refer to that slot.
  const EngineVertex saved = gEngineVertices[0];
  const EngineVertex* vertex = gLatLon->TransformFromPosition(0, position);
  const SVector view(vertex->x, vertex->y, vertex->z);
  gEngineVertices[0] = saved;
  return view;
}

/*
 * Builds, draws and hit-tests two kinds of cloud shape. The constructor of a tessel cloud rolls
 * its size, puffs and hit box from the runtime's random numbers, and Draw turns a share of those
 * puffs, fewer with distance, into quads facing the camera. A scattered cloud leaves its geometry
 * to CBSPModel and adds a 16.16 scale, light and fog. Both answer hits through the same two box
 * functions. Light is read from the situation at each draw, so a stored cloud needs no update when
 * it changes.
 */
#include "sky/scene/cloud_models.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "globe/ground_util.h"
#include "platform/crt_random.h"
#include "render/files/art_files.h"
#include "render/images/texture_record.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "sim/situation.h"
#include "sky/scene/polygon_counter.h"

namespace {

// A random number in [-0.5, 0.5] from the runtime's 15-bit random numbers.
double rnd() { return platform::crtRand() / 32767.0 - 0.5; }

// The product is formed in 64 bits so that it cannot overflow before the shift: 5120 by 32768, one
// half in 16.16, gives 2560.
int32_t mul16(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }

// The situation's ambient light, 0..65535.
int32_t ambientLight()
{
  // Without a situation the light is full. A level of 0.5 gives 32768, and 1.0 or more gives
  // 65535.
  const double level = gSituation ? gSituation->GetAmbientLevel() : 1.0;
  return static_cast<int32_t>(std::rint(std::clamp(level, 0.0, 1.0) * 65535.0));
}

CTextureRecord& smokeTexture()
{
  static CTextureRecord record = [] {
    CTextureRecord r;
    r.setName("SMOKEC.RAW");
    return r;
  }();
  return record;
}

}  // namespace

// ---------------------------------------------------------------- shared hit tests

int cloudBoxHit(const CModel& model, const SVector& start, const SVector& end)
{
  int32_t a[3];
  int32_t b[3];
  return segmentReachesModelBox(model, start, end, a, b) ? 1 : 0;
}

int cloudBoxHitDetail(const CModel& model, const SVector& start, const SVector& end, SModelHit& hit)
{
  int32_t a[3];
  int32_t b[3];
  // Called for the end points it puts in a and b; segmentBoxHitPoint below decides whether there
  // is a hit.
  segmentReachesModelBox(model, start, end, a, b);
  int32_t minimum[3];
  int32_t maximum[3];
  model.GetBoundingBox(minimum, maximum);
  int32_t point[3];
  int32_t normal[3];
  if (!segmentBoxHitPoint(a, b, minimum, maximum, point, normal)) return 0;
  double along = 0.0;
  double total = 0.0;
  for (int k = 0; k < 3; ++k) {
    along += static_cast<double>(point[k] - a[k]) * (point[k] - a[k]);
    total += static_cast<double>(b[k] - a[k]) * (b[k] - a[k]);
  }
  // The share of the segment's length in 16.16: a hit a quarter of the way along gives 16384. A
  // segment of no length gives 0 instead of a division by zero.
  const int32_t fraction = total > 0.0 ? static_cast<int32_t>(std::sqrt(along / total) * 65536.0) : 0;
  // The caller must set hit.fraction before the first query. At an equal fraction the earlier hit
  // stays, so several models can be tested in turn with one record.
  if (fraction >= hit.fraction) return 0;
  hit.hit = 1;
  std::copy(point, point + 3, hit.point);
  std::copy(normal, normal + 3, hit.normal);
  hit.fraction = fraction;
  return 1;
}

// ---------------------------------------------------------------- CTesselCloudModel

int32_t CTesselCloudModel::PuffTranslucency(const double position[3], double sizeX, double r)
{
  // The value stays at 16384 until the squared distance nears half of sizeX squared, then falls
  // towards 0. With r = 0, a puff at 0.8 of sizeX gives 1 - 0.64 = 0.36, so 11796. r changes the
  // falloff by up to a tenth either way.
  const double d2 = position[0] * position[0] + position[1] * position[1] + position[2] * position[2];
  const double t = std::clamp(1.0 - d2 / (sizeX * sizeX) * (r * 0.2 + 1.0), 0.0, 0.5);
  return static_cast<int32_t>(std::rint(t * 32768.0));
}

int CTesselCloudModel::PuffsDrawnAt(double distance)
{
  // All 50 puffs show up to 5,280 ft, then the number falls evenly: 25 at 31,680 ft and 5 at
  // 52,800 ft. Beyond that none is drawn.
  double share = 1.0;
  if (distance > 52800.0) share = 0.0;
  else if (distance >= 5280.0) share = 1.0 - (distance - 5280.0) / 52800.0;
  return static_cast<int>(std::rint(kPuffs * share));
}

CTesselCloudModel::CTesselCloudModel()
{
  size[0] = rnd() * 2500.0 + 7000.0;
  size[1] = rnd() * 500.0 + 1000.0;
  size[2] = rnd() * 2500.0 + 5000.0;
  const double radius = size[0] / 5.0;
  double low[3] = {0.0, 0.0, 0.0};
  double high[3] = {0.0, 0.0, 0.0};
  for (SPuff& puff : puffs) {
    puff.position[0] = rnd() * size[0];
    // Heights run from 0 to size[1], so the puff centres stand on or above the origin's level,
    // while x and z spread to both sides of it.
    puff.position[1] = (rnd() + 0.5) * size[1];
    puff.position[2] = rnd() * size[2];
    puff.translucency = PuffTranslucency(puff.position, size[0], rnd());
    puff.radius = static_cast<float>(radius);
    puff.variant = platform::crtRand() & 15;
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], puff.position[k]);
      high[k] = std::max(high[k], puff.position[k]);
    }
  }
  // Engine units x 0.8: what counts as the cloud for hits is a little smaller
  // than the puffs reach.
  for (int k = 0; k < 3; ++k) {
    // 204.8 is 256 x 0.8: a lowest x of -3500 ft with a radius of 1400 ft gives -4900 x 204.8 =
    // -1003520.
    boxMinimum[k] = static_cast<int32_t>(std::rint((low[k] - radius) * 204.8));
    boxMaximum[k] = static_cast<int32_t>(std::rint((high[k] + radius) * 204.8));
  }
}

CTesselCloudModel::~CTesselCloudModel() = default;

CStreamableObject* CTesselCloudModel::Create()
{
  auto* model = new (std::nothrow) CTesselCloudModel;
  if (!model) VRK_RAISE("No memory for new Tessel cloud model", gMsgInternalError);
  return model;
}

CTesselCloudModel* CTesselCloudModel::Clone() const
{
  // The new cloud first rolls a random shape of its own, which advances the runtime's random
  // sequence; the assignment then overwrites that shape.
  auto* copy = new (std::nothrow) CTesselCloudModel;
  if (!copy) VRK_RAISE("No memory for new Tessel cloud model", gMsgInternalError);
  copy->operator=(static_cast<const CModel&>(*this));
  return copy;
}

CModel& CTesselCloudModel::operator=(const CModel& other)
{
  if (this == &other) return *this;
  CModel::operator=(other);
  // A model of another kind hands over its CModel part alone; this cloud's size, box and puffs
  // then stay as they were.
  if (const auto* cloud = dynamic_cast<const CTesselCloudModel*>(&other)) {
    std::copy(cloud->size, cloud->size + 3, size);
    std::copy(cloud->boxMinimum, cloud->boxMinimum + 3, boxMinimum);
    std::copy(cloud->boxMaximum, cloud->boxMaximum + 3, boxMaximum);
    puffCount = cloud->puffCount;
    std::copy(cloud->puffs, cloud->puffs + kPuffs, puffs);
  }
  return *this;
}

void CTesselCloudModel::GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
  std::copy(boxMinimum, boxMinimum + 3, minimum);
  std::copy(boxMaximum, boxMaximum + 3, maximum);
}

int32_t CTesselCloudModel::GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const
{
  dx = boxMaximum[0] - boxMinimum[0];
  dy = boxMaximum[1] - boxMinimum[1];
  dz = boxMaximum[2] - boxMinimum[2];
  return dz;
}

int32_t CTesselCloudModel::GetRadius() const
{
  int32_t dx = 0, dy = 0, dz = 0;
  GetSize(dx, dy, dz);
  return std::max({dx, dy, dz}) / 2;
}

void CTesselCloudModel::DrawBoundingBox()
{
  drawBox3D({boxMinimum[0], boxMinimum[1], boxMinimum[2]}, {boxMaximum[0], boxMaximum[1], boxMaximum[2]}, -1);
}

void CTesselCloudModel::CollectTextures(StringList* files)
{
  if (files) addArtFiles("smokec.raw", *files);
}

void CTesselCloudModel::AddFiles(StringList* files)
{
  if (!files) return;
  addArtFiles("smokec.raw", *files);
  addArtFiles("smokec.act", *files);
}

int CTesselCloudModel::HitTest(const SVector& start, const SVector& end) { return cloudBoxHit(*this, start, end); }

int CTesselCloudModel::HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit)
{
  return cloudBoxHitDetail(*this, start, end, hit);
}

void CTesselCloudModel::Draw()
{
  CPolygonCount count(&CPolygonCounter::EndClouds);
  // The model's origin in view space: the eye seen from the model, turned.
  const SIntVector origin = transformToView({0, 0, 0});
  const double distance = std::sqrt(static_cast<double>(origin.x) * origin.x + static_cast<double>(origin.z) * origin.z) / 256.0;
  // Puffs are scattered independently, so cutting the tail of the array thins the whole cloud, and
  // the nearest view keeps the puffs seen from afar.
  const int drawn = std::min(PuffsDrawnAt(distance), puffCount);
  const int32_t light = ambientLight();
  const bool coloured = gPathSwitch == 0;
  smokeTexture().select();
  setBlendMode(0);
  for (int i = 0; i < drawn; ++i) {
    const SPuff& puff = puffs[i];
    // The puff faces the camera: its corners are placed around its centre in
    // view space.
    const SIntVector centre = transformToView({static_cast<int32_t>(std::rint(puff.position[0] * 256.0)),
                                               static_cast<int32_t>(std::rint(puff.position[1] * 256.0)),
                                               static_cast<int32_t>(std::rint(puff.position[2] * 256.0))});
    const int32_t r = static_cast<int32_t>(std::rint(puff.radius * 256.0));
    const int32_t corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    // Bits 0 and 1 give the column, bits 2 and 3 the row, in a 4 x 4 grid of 64-texel cells.
    // Variant 6 is column 2, row 1: u 130 to 190, v 66 to 126. The 2-texel inset keeps
    // neighbouring cells out of the puff's edges.
    const int32_t cu = puff.variant & 3;
    const int32_t cv = (puff.variant >> 2) & 3;
    const int32_t texels[4][2] = {{64 * cu + 2, 64 * cv + 2},
                                  {64 * cu + 62, 64 * cv + 2},
                                  {64 * cu + 62, 64 * cv + 62},
                                  {64 * cu + 2, 64 * cv + 62}};
    // Fog, the puff's own value and the light multiply, so full fog or no light brings the result
    // to 0. Without fog and at full light, a puff of 16384 gives 32767, then 8191, then 8190.
    const int32_t opacity = mul16(mul16((65535 - gObjectFog) / 2, puff.translucency), light);
    for (int k = 0; k < 4; ++k) {
      EngineVertex& vertex = gEngineVertices[k];
      vertex.x = centre.x + corners[k][0];
      vertex.y = centre.y + corners[k][1];
      vertex.z = centre.z;
      projectPoint(vertex);
      vertex.u = texels[k][0] << 16;
      vertex.v = texels[k][1] << 16;
      // Shade levels (256 + level / 16) on the main path, three light
      // channels on the coloured-light path.
      vertex.shade = vertex.green = vertex.blue = coloured ? light : light / 16 + 256;
      vertex.fog = opacity;
    }
    int32_t facet[6 + 4] = {36, 4, 0, 0, 0, 0, 0, 1, 2, 3};
    gClippingNeeded = 1;
    drawFacetWithFlags(facet, 871, 0);
  }
}

// ---------------------------------------------------------------- CScatteredCloudModel

CScatteredCloudModel::CScatteredCloudModel() = default;

CStreamableObject* CScatteredCloudModel::Create()
{
  auto* model = new (std::nothrow) CScatteredCloudModel;
  if (!model) VRK_RAISE("No memory for new scattered cloud model", gMsgInternalError);
  return model;
}

void CScatteredCloudModel::TransformVertices()
{
  if (mScale == 65536) {
    CBSPModel::TransformVertices();
    return;
  }
  gClippingNeeded = 1;
  const std::vector<int32_t>& list = GetVertexList();
  const std::vector<int32_t>& normals = GetNormals();
  for (int32_t i = 0; i < GetVertexCount(); ++i) {
    // Three entries come before the coordinates, so vertex 2 starts at index 9. The normals have
    // no such lead: its normal starts at 6.
    const int32_t* v = &list[3 + 3 * static_cast<size_t>(i)];
    setVertex(i, {mul16(v[0], mScale), mul16(v[1], mScale), mul16(v[2], mScale)});
    gEngineVertices[i].fog = gObjectFog;
    if (!normals.empty()) {
      const int32_t* n = &normals[3 * static_cast<size_t>(i)];
      gEngineVertices[i].shade = shadeNormalSpecular({n[0], n[1], n[2]});
    }
  }
}

void CScatteredCloudModel::Draw()
{
  // Winding and ambient light are pipeline-wide state. Both are set back after the base class has
  // drawn, or later models would take on the cloud's settings.
  setReverseWinding(1);
  const int32_t savedAmbient = getAmbientLight();
  setAmbientLight(ambientLight());
  setTranslucency(gPathSwitch == 0 ? 65535 - gObjectFog : 65535);
  CBSPModel::Draw();
  setReverseWinding(0);
  setAmbientLight(savedAmbient);
}

int CScatteredCloudModel::HitTest(const SVector& start, const SVector& end) { return cloudBoxHit(*this, start, end); }

int CScatteredCloudModel::HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit)
{
  return cloudBoxHitDetail(*this, start, end, hit);
}

/*
 * Draws a shadow for a model by sliding its facets along the light onto a plane.
 * ProjectModelShadow turns down heavy fog and grazing light, finds the display list's vertex table
 * and hands each later textured facet to ProjectFacetShadow, which writes the projected corners
 * into the shared engine vertices and draws them at once. Model points, light and plane must all
 * be in the same coordinates.
 */
#include "sky/shadows/shadow_projector.h"

#include <cmath>

#include "render/images/texture_record.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/clipper.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"

namespace {

// Above this fog level the shadow would be lost in the haze.
constexpr int32_t kShadowFogLimit = 8192;
constexpr int32_t kOne = 65536;
// The centre texel of "shadow.raw", 16.16.
constexpr int32_t kShadowTexel = 128 * kOne;
constexpr int32_t kLitTranslucentFacet = 55;
constexpr int32_t kTexturedFacet = 33;

CTextureRecord& shadowTexture()
{
    static CTextureRecord record = [] {
        CTextureRecord r;
        r.setName("shadow.raw");
        return r;
    }();
    return record;
}

}  // namespace

// A kind listed here must have the layout ProjectFacetShadow reads: corner count in word 1, normal
// in 2 to 4, plane distance in 5, then three words a corner from word 6, the vertex index first.
bool castsProjectedShadow(int32_t kind)
{
    switch (kind) {
    case 14: case 17: case 24: case 30: case 34: case 41: case 51: case 52: case 56: case 62: case 65:
        return true;
    default:
        return false;
    }
}

void ProjectFacetShadow(const int32_t* facet, const int32_t* vertices, const SVector& light,
    const SVector& planeNormal, const SVector& planePoint, int lift, int firstVertex)
{
    const int count = facet[1];
    if (count < 3 || count > kMaxPolygonCorners || vertices[0] != MRGL_VLIST) return;
    // Facets turned away from the light cast nothing: the plane distance
    // against the 16.16 dot product of the facet normal and the light.
    const int64_t dot = (int64_t{facet[2]} * std::lrint(light.x * kOne) + int64_t{facet[3]} * std::lrint(light.y * kOne) +
                            int64_t{facet[4]} * std::lrint(light.z * kOne)) >> 16;
    if (facet[5] / static_cast<double>(kOne) >= static_cast<double>(dot)) return;
    const double along = light.Dot(planeNormal);
    if (along == 0.0) return;
    const int32_t first = vertices[1];
    const int32_t listed = vertices[2];
    int32_t corners[kMaxPolygonCorners];
    for (int i = 0; i < count; ++i) {
        const int32_t index = facet[6 + 3 * i] - first;
        // A corner outside the vertex table or the engine vertex array drops the whole facet;
        // nothing of it has been drawn yet.
        if (index < 0 || index >= listed || firstVertex + i >= kEngineVertexCount) return;
        const int32_t* point = vertices + 3 + 3 * index;
        const SVector v(point[0] / 256.0, point[1] / 256.0, point[2] / 256.0);
        // Finds where the light through v meets the plane: with normal (0, 1, 0) at the origin, v
        // (0, 10, 0) and light (0.6, -0.8, 0), t is 12.5 and p is (7.5, 0, 0).
        const double t = -(v - planePoint).Dot(planeNormal) / along;
        SVector p = v + light * t;
        if (lift) p = p - light * kShadowLift;
        setVertexFromVector(firstVertex + i, p.x, p.y, p.z);
        gEngineVertices[firstVertex + i].u = kShadowTexel;
        gEngineVertices[firstVertex + i].v = kShadowTexel;
        corners[i] = firstVertex + i;
    }
    setTranslucency(kOne);
    drawPlainFacet(lift ? kLitTranslucentFacet : kTexturedFacet, count, corners);
}

void ProjectModelShadow(const int32_t* list, const SVector& planeNormal, const SVector& planePoint, int lift)
{
    if (!list || gObjectFog > kShadowFogLimit) return;
    const SVector light(gLightVector.x / static_cast<double>(kOne), gLightVector.y / static_cast<double>(kOne),
        gLightVector.z / static_cast<double>(kOne));
    // This also bounds the stretch: with a unit light, a point 100 feet from the plane slides at
    // most 100 / 0.15, about 667 feet.
    if (std::fabs(light.Dot(planeNormal)) < kGrazingLight) return;
    if (list[0] != MRGL_MAGNIFY) return;
    shadowTexture().select();
    const int32_t* record = list;
    while (record[0] != MRGL_RETURN && record[0] != MRGL_VLIST) record += MRGLSize(record) / 4;
    if (record[0] != MRGL_VLIST) return;
    const int32_t* vertices = record;
    // Record sizes are in bytes, the walk in 32-bit words. Facets index this first vertex table
    // throughout, and each reuses the engine vertices from 0.
    for (; record[0] != MRGL_RETURN; record += MRGLSize(record) / 4) {
        if (castsProjectedShadow(record[0]))
            ProjectFacetShadow(record, vertices, light, planeNormal, planePoint, lift, 0);
    }
}

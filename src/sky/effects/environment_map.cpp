/*
 * Adds a reflection pass over a model by walking its display list a second time. The pass reads
 * the view-space positions already in gEngineVertices, so it depends on the model's own vertices
 * still being there. For each reflected facet that faces the viewer it writes texture coordinates
 * into the corners and draws the facet with additive blending. Blend mode and translucency are
 * shared pipeline state and are put back at the end.
 */
#include "sky/effects/environment_map.h"

#include <bitset>
#include <cmath>

#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/vector.h"
#include "render/images/texture_record.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/clipper.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"

namespace {

constexpr double kStrengthFactor = 32768.0;
// Below a quarter of full light the reflection would not show.
constexpr int32_t kLeastStrength = 8192;
constexpr int32_t kAdditiveBlend = 1;
constexpr int32_t kLitTranslucentFacet = 55;
constexpr int32_t kOpaque = 65536;
// Maps a reflection component from -1..1, after adding 1, to 0..256 texels in 16.16. A component
// of 0 gives 128 texels, stored as 8388608.
constexpr double kTexelScale = 128.0 * 65536.0;

SEnvironmentMapCounts gCounts;
// One report a run: the pass would otherwise fail on every frame.
bool gTooManyReported = false;

CTextureRecord& reflectionTexture()
{
    static CTextureRecord record = [] {
        CTextureRecord r;
        r.setName("dnoise.raw");
        return r;
    }();
    return record;
}

void reportTooManyVertices()
{
    // The flag is set before raising, so a second oversized model returns here. The exception is
    // caught locally, and drawing goes on after the report.
    if (gTooManyReported) return;
    gTooManyReported = true;
    try {
        raiseException("Can't environment map model!", gMsgUnexpectedError, "core/Envmap", __LINE__);
    } catch (VRK_WinException& error) {
        reportWinException(error);
    }
}

double situationAmbient() { return gSituation ? gSituation->GetAmbientLevel() : 0.0; }

// 16.16 rotation of a view-space position back to the world's axes.
SVector turnedBack(const EngineVertex& v)
{
    const int32_t* m = gInverseViewMatrix;
    auto row = [&](int r) {
        // The products need 64 bits: a matrix entry of 65536 (1.0) times a coordinate of 40000
        // already exceeds the 32-bit range. The shift comes after the sum, so the row is rounded
        // only once.
        return static_cast<double>((int64_t{m[3 * r]} * v.x + int64_t{m[3 * r + 1]} * v.y + int64_t{m[3 * r + 2]} * v.z) >> 16);
    };
    return SVector(row(0), row(1), row(2));
}

}  // namespace

EnvironmentAmbientSource gEnvironmentAmbient = &situationAmbient;

bool isReflectedFacet(int32_t kind)
{
    switch (kind) {
    case 14: case 17: case 24: case 30: case 34: case 41: case 51: case 52: case 65:
        return true;
    default:
        return false;
    }
}

const SEnvironmentMapCounts& lastEnvironmentMapCounts() { return gCounts; }

void EnvironmentMapModel(const int32_t* model)
{
    // Cleared before the early exits, so a skipped pass reports zeros.
    gCounts = {};
    if (!model || !environmentMap || gFrameBuffer.bitsPerPixel <= 8) return;
    const int32_t strength = static_cast<int32_t>(std::rint(gEnvironmentAmbient() * kStrengthFactor));
    if (strength < kLeastStrength) return;
    if (model[0] != MRGL_MAGNIFY || model[2] != MRGL_VLIST) return;
    const int32_t* vertices = model + 2;
    const int32_t first = vertices[1];
    const int32_t count = vertices[2];
    if (count < 0) return;
    // The vertex table is three header words and three words for each vertex. With 10 vertices the
    // next record starts 33 words on.
    const int32_t* record = vertices + 3 + 3 * int64_t{count};
    if (record[0] != MRGL_NLIST) return;
    if (count > kMaxMappedVertices) {
        reportTooManyVertices();
        return;
    }
    std::bitset<kMaxMappedVertices> done;

    SVector toModel;
    if (gLatLon) toModel = gLatLon->GetEye().VectorFrom(gLatLon->GetOrigin());
    // A zero vector cannot be normalized, so straight up along z stands in.
    const SVector n = toModel.LengthSquared() > 0.0 ? toModel.GetNormalized() : SVector(0.0, 0.0, 1.0);
    const SVector offset(std::rint(toModel.x * 256.0), std::rint(toModel.y * 256.0), std::rint(toModel.z * 256.0));

    reflectionTexture().select();
    setBlendMode(kAdditiveBlend);
    setTranslucency(strength);
    // MRGLSize counts bytes while the pointer steps in 32-bit words. Only MRGL_RETURN ends the
    // walk.
    for (; record[0] != MRGL_RETURN; record += MRGLSize(record) / 4) {
        if (!isReflectedFacet(record[0])) continue;
        const int corners = record[1];
        if (corners < 3 || corners > kMaxPolygonCorners) continue;
        if (!facetVisible({record[2], record[3], record[4], record[5]})) continue;
        setTranslucency(gAmbientLevel);
        int32_t indices[kMaxPolygonCorners];
        for (int i = 0; i < corners; ++i) {
            const int32_t index = record[6 + 3 * i];
            indices[i] = index;
            const int32_t bit = index - first;
            // Corners shared between facets are computed once. With first 100 and count 8, index
            // 103 uses bit 3, and index 108 is out of range. The range tests must precede the
            // lookup in done.
            if (bit < 0 || bit >= count || index >= kEngineVertexCount || done[static_cast<size_t>(bit)]) continue;
            EngineVertex& corner = gEngineVertices[index];
            SVector d = turnedBack(corner) + offset;
            if (d.LengthSquared() > 0.0) d.Normalize();
            // Mirrors n about the line of sight d. If d equals n, r is n; if they are
            // perpendicular, r is -n. For n = (0, 0, 1) these give v of 256 and 0 texels.
            const SVector r = d * (2.0 * d.Dot(n)) - n;
            corner.u = static_cast<int32_t>(std::rint((r.x + 1.0) * kTexelScale));
            corner.v = static_cast<int32_t>(std::rint((r.z + 1.0) * kTexelScale));
            done.set(static_cast<size_t>(bit));
            ++gCounts.corners;
        }
        drawPlainFacet(kLitTranslucentFacet, corners, indices);
        ++gCounts.facets;
    }
    setBlendMode(0);
    setTranslucency(kOpaque);
}

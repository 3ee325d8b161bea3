// How the vehicle lights draw: a running light is a billboard that keeps a
// few pixels' size at any depth, a spot light a lit disc facing along its
// axis and, at high detail, a translucent cone of light.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/time/frame_time.h"
#include "globe/globe.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "scenery/objects/scenery_manager.h"
#include "sim/vehicle/vehicle_lights.h"

namespace {

constexpr uint32_t kLightFlags = 0x163;  // textured, keyed, over the frame, depth tested, vertex opacity
constexpr uint32_t kConeFlags = 0x167;   // the same, shaded per vertex
// Beyond this depth (36960 ft, 1/256 ft units) a light may shrink to nothing.
constexpr int32_t kAlwaysVisibleDepth = 9461760;
constexpr int32_t kNearSizeDepth = 128000;
constexpr int32_t kMaxSize = 6;
// Below this detail setting spot lights have no cone.
constexpr int32_t kConeDetail = 8;
constexpr int kConeSides = 6;

// A value truncated towards zero into 32 bits; what does not fit (or is not
// a number, from a zero radius) is 0.
int32_t truncated(double value)
{
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return static_cast<int32_t>(value);
}

int32_t toEngineAngle(float radians) { return truncated(static_cast<double>(radians) * 32768.0 / 3.1415926535); }

// A corner's texel (16.16), its opacity (0..65535, what the light's
// brightness fades) and its light level (read by the shaded cone).
void setCorner(int index, int32_t u, int32_t v, int32_t opacity, int32_t light)
{
    EngineVertex& vertex = gEngineVertices[index];
    vertex.u = u;
    vertex.v = v;
    vertex.fog = opacity;
    vertex.shade = light;
}

// A facet record of corner indices with no plane (always faces the eye).
template <int N>
void drawFacet(const int (&corners)[N], uint32_t flags)
{
    int32_t facet[6 + N] = {MRGL_FACET, N, 0, 0, 0, 0};
    for (int k = 0; k < N; ++k) facet[6 + k] = corners[k];
    gClippingNeeded = 1;
    drawFacetWithFlags(facet, flags, 0);
}

} // namespace

void CRunningLight::Draw()
{
    CTextureRecord& texture = textureSelect ? secondTexture : firstTexture;
    // A light without a texture (a strobe just placed in the editor) has
    // nothing to show; the texture cache would refuse the empty name.
    if (texture.name()[0] == '\0') return;
    texture.select();
    const int32_t* at = useAlternate ? alternateLocation : location;
    setVertex(0, {at[0], at[1], at[2]});
    const EngineVertex centre = gEngineVertices[0];
    const int32_t d = centre.z;
    // A light at or behind the eye has no size.
    if (d <= 0) return;
    const int32_t s = std::min(kNearSizeDepth / d, kMaxSize);
    int32_t size = truncated(static_cast<float>(intensity) * static_cast<float>(s) / 65536.0f + 0.5f);
    if (d < kAlwaysVisibleDepth && size < 1) size = 1;
    const SProjection projection = currentProjection();
    const int64_t vertical = std::llabs(static_cast<int64_t>(projection.halfHeight));
    const int64_t horizontal = std::llabs(static_cast<int64_t>(projection.halfWidth));
    if (vertical == 0 || horizontal == 0) return;
    const int32_t r = truncated(static_cast<double>(static_cast<int64_t>(d) * size * 65536 / vertical));
    if (r == 0) return;
    const int32_t w = truncated(static_cast<double>(static_cast<int64_t>(r) * vertical / horizontal));
    const int32_t offsets[4][2] = {{-w, r}, {w, r}, {w, -r}, {-w, -r}};
    const int32_t texels[4][2] = {{8, 248}, {248, 248}, {248, 8}, {8, 8}};
    for (int k = 0; k < 4; ++k) {
        EngineVertex& vertex = gEngineVertices[k];
        vertex.x = centre.x + offsets[k][0];
        vertex.y = centre.y + offsets[k][1];
        vertex.z = d;
        projectVertex(k);
        setCorner(k, texels[k][0] << 16, texels[k][1] << 16, 0x8000, 0xFFFF);
    }
    setBlendMode(1);
    drawFacet({3, 2, 1, 0}, kLightFlags);
    setBlendMode(0);
}

void CSpotLight::Draw()
{
    const int32_t* at = useAlternate ? alternateLocation : location;
    pushEyeOffset(at[0], at[1], at[2]);
    pushMatrix(0, 0, toEngineAngle(heading), 0, 0, 0);
    pushMatrix(toEngineAngle(pitch), 0, 0, 0, 0, 0);
    const SIntVector origin = transformToView({0, 0, 0});
    const float visibility = gGlobe ? static_cast<float>(gGlobe->GetVisibility()) : 0.0f;
    brightness = visibility > 0.0f ? 1.0f - static_cast<float>(origin.z) / (visibility * 256.0f) : 1.0f;
    brightness = std::max(brightness, 0.2f);

    setBlendMode(1);
    const double ex = gModelEye.x, ey = gModelEye.y, ez = gModelEye.z;
    const double length = std::sqrt(ex * ex + ey * ey + ez * ez);
    const float c = length > 0.0 ? static_cast<float>(ez / length) : 0.0f;
    if (c > 0.0f) {
        const int32_t R = truncated(radius * 256.0f);
        const int32_t corners[4][2] = {{R, R}, {-R, R}, {-R, -R}, {R, -R}};
        static constexpr int32_t kRight[4][2] = {{248, 8}, {8, 8}, {8, 248}, {248, 248}};
        static constexpr int32_t kLeft[4][2] = {{8, 8}, {248, 8}, {248, 248}, {8, 248}};
        const auto& texels = location[0] > 0 ? kRight : kLeft;
        const int32_t shade = truncated(c * brightness * 65535.0f);
        for (int k = 0; k < 4; ++k) {
            setVertex(k, {corners[k][0], corners[k][1], 0});
            setCorner(k, texels[k][0] << 16, texels[k][1] << 16, shade, 0xFFFF);
        }
        lightTexture.select();
        drawFacet({0, 1, 2, 3}, kLightFlags);
    }
    setBlendMode(0);

    if (gSceneryDetailLevel > kConeDetail && coneLength > 0.0f) {
        coneTexture.select();
        const int32_t L = truncated(coneLength * 256.0f);
        for (int k = 0; k < kConeSides; ++k) {
            const float theta = 3.1415927f + static_cast<float>(k) * 1.0471976f;
            const float cs = std::cos(theta), sn = std::sin(theta);
            setVertex(k, {truncated(cs * 256.0f * coneBaseRadius / 2.0f), truncated(sn * 256.0f * coneBaseRadius / 2.0f), 0});
            setCorner(k, 0, 0, 0x2000, 0x900);
            setVertex(k + kConeSides, {truncated(cs * 256.0f * coneRimRadius), truncated(sn * 256.0f * coneRimRadius), L});
            // The cone fades out towards its rim.
            setCorner(k + kConeSides, 0, 0, 0, 0x900);
        }
        const float seconds = static_cast<float>(gFrameTime) / 65536.0f;
        const float V = 68.0f + 120.0f * seconds;
        const float F = 64.0f * static_cast<float>(gFrameTime & 0xFF00) / 65536.0f;
        const float nearStep = 32.0f * coneBaseRadius / coneRimRadius;
        auto texel = [](float value) { return truncated(value * 65536.0f); };
        for (int k = 0; k < kConeSides; ++k) {
            const int j = k == 0 ? kConeSides - 1 : k - 1;
            gEngineVertices[k].u = texel(4.0f);
            gEngineVertices[k].v = texel(V);
            gEngineVertices[k + kConeSides].u = texel(252.0f);
            gEngineVertices[k + kConeSides].v = texel(V - F);
            gEngineVertices[j + kConeSides].u = texel(252.0f);
            gEngineVertices[j + kConeSides].v = texel(V - F + 64.0f);
            gEngineVertices[j].u = texel(4.0f);
            gEngineVertices[j].v = texel(V + nearStep);
            drawFacet({k, k + kConeSides, j + kConeSides, j}, kConeFlags);
        }
    }
    popMatrix();
    popMatrix();
    popEyeOffset();
}

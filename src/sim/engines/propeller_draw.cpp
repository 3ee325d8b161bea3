// The propeller's picture: the spinning part of the vehicle's model, or above
// a speed the propeller's own model with a disc of blurred blades.
#include <algorithm>
#include <cmath>

#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/model_services.h"
#include "sim/engines/propeller.h"

namespace {

constexpr double kPropellerDrawTwoPi = 6.283185307;
constexpr double kEighthPi = 0.3926991;
// Texture coordinates of every disc corner: (2.0, 2.0) in 16.16.
constexpr int32_t kDiscTexture = 0x20000;
// The disc's corners go into engine vertices of their own, clear of the
// vertex list of the model part being drawn around the callback.
constexpr int kDiscSlot = 9980;
// A plain facet, textured and lit by its corners' shades.
constexpr int32_t kShadedTexturedFacet = 8;
// The own model shown while the propeller spins fast.
constexpr const char* kSpinningModelTag = "nose";

// A 16.16 light level as the shade word of an engine vertex.
int32_t vertexShade(int32_t level) { return 256 + std::clamp(level, 0, 65535) / 16; }

} // namespace

int CPropeller::Draw()
{
    drawn = 1;
    if (projectedHeight(static_cast<int32_t>(256.0 * diameter)) < 10) {
        drawn = 0;
        return drawn;
    }
    if (modelManager && bladeCount * rpm > 450.0) {
        if (vehicleModel) vehicleModel->SetPartAngles(name, 0, 0, 0);
        modelManager->SelectTag(kSpinningModelTag);
        if (modelManager->HoldsModel()) modelManager->Draw();
        pushMatrix(0, rotationAngle, 0, 0, 0, 0);
        DrawDisc();
        popMatrix();
        drawn = 0;
    }
    if (drawn && vehicleModel) vehicleModel->SetPartAngles(name, 0, rotationAngle, 0);
    return drawn;
}

int CPropeller::DrawModel(void*, void*)
{
    if (drawn == 0 && modelManager) {
        modelManager->SelectTag(kSpinningModelTag);
        if (modelManager->HoldsModel()) modelManager->Draw();
    }
    return drawn;
}

std::vector<SDiscQuad> CPropeller::BuildDisc() const
{
    std::vector<SDiscQuad> quads;
    // The disc divides by the blade count; a count no propeller has draws
    // nothing (the physics keeps it).
    if (bladeCount < 1 || bladeCount > 16) return quads;
    const double s = std::min(rpm / 1800.0, 1.0);
    const int segments = std::max(1, static_cast<int>(static_cast<double>(16 / bladeCount) * s));
    const float R = static_cast<float>(diameter / 2.0);
    const double u = 1.0 - s;
    const int32_t t1 = static_cast<int32_t>(u * 16384.0 + 8192.0);
    const int32_t t2 = static_cast<int32_t>((u + 1.0) * 16384.0);
    const int32_t t3 = static_cast<int32_t>(u * 32768.0 + 16384.0);
    // Radii in 1/256 ft: the tip, 0.9 R, 0.45 R and the fixed hub at 0.3 ft.
    const double radii[4] = {256.0 * R, 230.4 * R, 115.2 * R, 76.8};
    for (int blade = 0; blade < bladeCount; ++blade) {
        const double a0 = kPropellerDrawTwoPi * blade / bladeCount;
        for (int j = 0; j < segments; ++j) {
            const double angles[2] = {a0 + j * kEighthPi, a0 + (j + 1) * kEighthPi};
            SDiscVertex ring[4][2];
            for (int r = 0; r < 4; ++r) {
                for (int e = 0; e < 2; ++e) {
                    SDiscVertex& v = ring[r][e];
                    v.x = static_cast<int32_t>(std::cos(angles[e]) * radii[r]);
                    v.y = static_cast<int32_t>(std::sin(angles[e]) * radii[r]);
                    v.u = v.v = kDiscTexture;
                }
            }
            const int32_t shades[4] = {65536 - t1, 65536 - t1, 65535 - t2, 65535 - t3};
            for (int r = 0; r < 4; ++r) ring[r][0].shade = ring[r][1].shade = shades[r];
            for (int r = 0; r < 3; ++r) quads.push_back({ring[r][0], ring[r][1], ring[r + 1][1], ring[r + 1][0]});
        }
    }
    return quads;
}

void CPropeller::DrawDisc()
{
    const std::vector<SDiscQuad> quads = BuildDisc();
    if (quads.empty()) return;
    discTexture.select();
    const int32_t corners[4] = {kDiscSlot, kDiscSlot + 1, kDiscSlot + 2, kDiscSlot + 3};
    for (const SDiscQuad& quad : quads) {
        for (size_t k = 0; k < quad.size(); ++k) {
            const SDiscVertex& corner = quad[k];
            EngineVertex* vertex = setVertexAt(corners[k], corner.x, corner.y, corner.z);
            vertex->u = corner.u;
            vertex->v = corner.v;
            vertex->shade = vertex->green = vertex->blue = vertexShade(corner.shade);
        }
        drawPlainFacet(kShadedTexturedFacet, static_cast<int>(quad.size()), corners);
    }
}

/*
 * Builds, thins, cuts and previews a list whose entries are either one light or a line that stands
 * for many. A line stays two ends and a spacing while it is added and clipped; LightPositions
 * turns it into separate places, counted from point1, and the preview draws those. Since a line
 * has a light on both its ends, the code that adds it decides which end to give up for a fillet's
 * own light. Clipping counts a rectangle's low sides as inside and its high sides as outside, so
 * two neighbouring tiles do not both take a single light on their border.
 */
#include "scenery/taxiways/taxiway_light.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "scenery/taxiways/taxiway_geometry.h"
#include "scenery/taxiways/taxiway_polygon.h"

namespace {

// Liang-Barsky clip of a segment to the closed rectangle; false when nothing
// of it lies inside.
bool clipSegment(SVector& a, SVector& b, const SVector& min, const SVector& max)
{
    // t0 and t1 bound the part still inside, as fractions from a to b. From x = -50 to 150 against
    // 0..100 the low side gives -50 / -200 = 0.25 and the high side 150 / 200 = 0.75, so the ends
    // become 0 and 100. Heights are dropped to 0.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x - a.x;
    const double dz = b.z - a.z;
    const double p[4] = {-dx, dx, -dz, dz};
    const double q[4] = {a.x - min.x, max.x - a.x, a.z - min.z, max.z - a.z};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    const SVector start = a;
    a = SVector(start.x + t0 * dx, 0.0, start.z + t0 * dz);
    b = SVector(start.x + t1 * dx, 0.0, start.z + t1 * dz);
    return true;
}

bool inside(const SVector& p, const SVector& min, const SVector& max)
{
    return min.x <= p.x && p.x < max.x && min.z <= p.z && p.z < max.z;
}

}  // namespace

void CTaxiwayLightList::Add(const CTaxiwayLight& light)
{
    lights.push_back(light);
}

void CTaxiwayLightList::AddLightLine(int32_t kind, const SVector& a, const SVector& b, int32_t colour, bool keepEnd)
{
    AddLightLine2(kind, a, b, colour, false, keepEnd);
}

void CTaxiwayLightList::AddLightLine2(int32_t kind, const SVector& a, const SVector& b, int32_t colour,
                                      bool keepStart, bool keepEnd)
{
    const double length = planarDistance(a, b);
    if (length == 0.0) return;
    // Rounding up keeps the gap within kMaxSpacing: 250 ft gives n = 3 and about 83.3 ft. With one
    // end given up 166.7 ft remain and the line is added; with both given up only 83.3 ft remain
    // and it is left out.
    const double n = std::ceil(length / kMaxSpacing);
    const double spacing = length / n;
    const SVector unit = (b - a) / length;
    const SVector start = keepStart ? a : a + unit * spacing;
    const SVector end = keepEnd ? b : b - unit * spacing;
    const double kept = length - (keepStart ? 0.0 : spacing) - (keepEnd ? 0.0 : spacing);
    // Rounding of the spacing must not drop a line of exactly 100 ft.
    if (kept < kMaxSpacing - 1e-9) return;
    CTaxiwayLight light;
    light.kind = kind;
    light.line = 1;
    light.point1 = start;
    light.point2 = end;
    light.spacing = static_cast<float>(spacing);
    light.colour = colour;
    Add(light);
}

SCornerArc CTaxiwayLightList::AddFilletLights(int32_t kind, const SVector& start, const SVector& corner,
                                              const SVector& end, double tangent, int32_t colour, int32_t count)
{
    if (count + 2 > CTaxiwayPolygonSet::kMaxStripePoints) count = CTaxiwayPolygonSet::kMaxFilletPoints;
    SCornerArc fillet;
    // When Set refuses the corner no light is added and the fillet is returned as Set left it;
    // AddFilletLightRun accepts only one whose valid is set.
    if (!fillet.Set(start, corner, end, static_cast<float>(tangent), count)) return fillet;
    for (const SVector& p : filletPoints(fillet)) {
        CTaxiwayLight light;
        light.kind = kind;
        light.point1 = p;
        light.colour = colour;
        Add(light);
    }
    return fillet;
}

void CTaxiwayLightList::AddFilletLightRun(int32_t kind, const SVector& start, const SVector& end,
                                          SCornerArc& fillet, int32_t colour)
{
    VRK_ASSERT(fillet.valid && "fillet.IsValid()");
    const std::vector<SVector> points = filletPoints(fillet);
    CTaxiwayLight line;
    line.kind = kind;
    line.line = 1;
    line.spacing = static_cast<float>(kMaxSpacing);
    line.colour = colour;
    line.point1 = start;
    line.point2 = points.front();
    Add(line);
    // Starts at 1 because the first line already has a light on its end, points.front().
    for (size_t i = 1; i < points.size(); ++i) {
        CTaxiwayLight single;
        single.kind = kind;
        single.point1 = points[i];
        single.colour = colour;
        Add(single);
    }
    line.point1 = points.back();
    line.point2 = end;
    Add(line);
}

void CTaxiwayLightList::Merge()
{
    for (CTaxiwayLight& light : lights) light.deleteMe = 0;
    // A light is compared with later ones whether or not those go too, so a chain shrinks to its
    // last: of x = 0, 0.6 and 1.2 only 1.2 stays. size - 1 would wrap on an empty list.
    for (size_t i = 0; i + 1 < lights.size(); ++i) {
        if (lights[i].line) continue;
        for (size_t j = i + 1; j < lights.size(); ++j) {
            if (lights[j].line) continue;
            if ((lights[j].point1 - lights[i].point1).Length() < 1.0) {
                lights[i].deleteMe = 1;
                break;
            }
        }
    }
    lights.erase(std::remove_if(lights.begin(), lights.end(), [](const CTaxiwayLight& l) { return l.deleteMe != 0; }),
                 lights.end());
}

void CTaxiwayLightList::ClipTo(const SVector& min, const SVector& max, CTaxiwayLightList& target) const
{
    for (const CTaxiwayLight& light : lights) {
        if (!light.line) {
            if (inside(light.point1, min, max)) target.Add(light);
            continue;
        }
        SVector a = light.point1;
        SVector b = light.point2;
        // clipSegment counts the far sides as inside, so a line along max.x survives it and is
        // dropped below. The midpoint keeps a diagonal between two far sides: (0, 100) to (100, 0)
        // has neither end inside a 0..100 square, but (50, 50) is.
        if (!clipSegment(a, b, min, max)) continue;
        // The far sides belong to the next tile.
        if (!inside(a, min, max) && !inside(b, min, max) && !inside((a + b) / 2.0, min, max)) continue;
        // The copy keeps the original spacing, now counted from the cut end. target must be
        // another list, since Add would grow the vector being walked.
        CTaxiwayLight copy = light;
        copy.point1 = a;
        copy.point2 = b;
        target.Add(copy);
    }
}

std::vector<SVector> CTaxiwayLightList::LightPositions(const CTaxiwayLight& light)
{
    std::vector<SVector> positions{light.point1};
    if (!light.line) return positions;
    const double length = planarDistance(light.point1, light.point2);
    if (length > 0.0 && light.spacing > 0.0f) {
        const SVector unit = (light.point2 - light.point1) / length;
        // The spacing is kept in single precision: a last step that lands on
        // the end (within a hundredth of a foot) is the end's own light.
        for (int k = 1; k * static_cast<double>(light.spacing) < length - 0.01; ++k)
            positions.push_back(light.point1 + unit * (k * static_cast<double>(light.spacing)));
    }
    positions.push_back(light.point2);
    return positions;
}

void CTaxiwayLightList::DrawPreview() const
{
    for (const CTaxiwayLight& light : lights) {
        if (light.colour != 2 && light.colour != 250 && light.colour != 4 && light.colour != 252)
            VRK_RAISE("bad taxiway light color", gMsgInternalError);
        // The sprite stands in the light's colour (green or blue).
        gColor = static_cast<uint32_t>(light.colour);
        for (const SVector& p : LightPositions(light)) {
            setVertexFromVector(0, p.x, p.y, p.z);
            const EngineVertex& v = gEngineVertices[0];
            if (v.sx < 0) continue;
            const double depth = v.z;
            // At depth 640000 the size is 4 and half is 2, a square of 4 by 4 pixels. Past 2560000
            // half rounds to 0 and is held at 1 until 9461760, from where the light is not drawn.
            double size = depth == 0.0 ? 6.0 : std::min(6.0, 2560000.0 / depth);
            int32_t half = static_cast<int32_t>(std::lround(size / 2.0));
            if (half < 1 && depth < 9461760.0) half = 1;
            if (half < 1) continue;
            const int32_t x = v.sx >> 16;
            const int32_t y = v.sy >> 16;
            for (int32_t row = y - half; row < y + half; ++row) drawClippedLine(x - half, row, x + half - 1, row);
        }
    }
}

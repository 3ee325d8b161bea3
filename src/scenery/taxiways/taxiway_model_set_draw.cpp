// The taxiway model set in the frame: which tiles are in view, the pavement,
// the markings that fade in near the ground, the lights and their lines, the
// pavement test and the editor's overlay. The eye is the model-relative eye
// of the set's origin frame (1/256 ft).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/ground_util.h"
#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "shell/startup/settings.h"

bool gTaxiwayDebugDisplay = false;
// DrawMarkingLists only adds to this, for edge markings and centrelines alike, so it keeps growing
// until it is set back elsewhere.
int32_t gTaxiwayFacetsDrawn = 0;

namespace {

// Three statute miles out in x or z, and 5,000 ft up: no pavement.
constexpr int32_t kNearRange = 4055040;
constexpr int32_t kPavementCeiling = 1280000;
// Markings and lights only below 100 ft.
constexpr int32_t kMarkingCeiling = 25600;
// The radii are feet, unlike the ranges and ceilings above, which are compared with the eye in
// 1/256 ft.
constexpr double kSurfaceRadius = 52800.0;
constexpr double kLimitedSurfaceRadius = 1000.0;
constexpr double kLightRadius = 1000.0;
// Marking vertices beyond 1,000 ft of the eye are not drawn.
constexpr double kMarkingVertexReach = 256000.0;
// Engine vertex slots from here hold the corners of the tile grid. The draw passes stop loading a
// tile's vertices below this slot, so the two do not overlap. A grid of 9 x 9 corners ends at
// 3080, short of the debug squares at 3100.
constexpr int kGridSlot = 3000;
constexpr int kDebugSlot = 3100;

SVector eyeFeet() { return {gModelEye.x / 256.0, gModelEye.y / 256.0, gModelEye.z / 256.0}; }

// 0..65536: full at the ground, none from 100 ft up.
double heightFactor()
{
    // The line below gives exactly 0 at the ceiling itself, so the fade has no jump there. An eye
    // at 50 ft (12800) gives 32768, one half. An eye below height 0 gives more than 65536, so
    // callers that need a bound must clamp.
    if (gModelEye.y >= kMarkingCeiling + 1) return 0.0;
    return 65536.0 - gModelEye.y * 65536.0 / kMarkingCeiling;
}

// A view-space direction turned into the frame (feet).
SVector viewToFrame(double vx, double vy, double vz)
{
    // The matrix entries are fixed point with 65536 as 1.0, hence the division. Each result
    // component steps through the matrix by three.
    const int32_t* m = gInverseViewMatrix;
    return {(m[0] * vx + m[3] * vy + m[6] * vz) / 65536.0, (m[1] * vx + m[4] * vy + m[7] * vz) / 65536.0,
            (m[2] * vx + m[5] * vy + m[8] * vz) / 65536.0};
}

// Any kind other than the edge light comes out green, so a new light kind needs a case here.
int32_t lightColour(int32_t kind) { return kind == kTaxiwayEdgeLight ? kTaxiwayLightBlue : kTaxiwayLightGreen; }

float wordFloat(int32_t word)
{
    // The word holds the bits of a float, not a number to convert; memcpy reinterprets them
    // without breaking the aliasing rules.
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// One record walk of a tile list: the vertex list and facets handed on;
// the magnification skipped; anything else refused with `unexpected`.
template <typename OnVertices, typename OnFacet>
void walkList(const TaxiwayWords& list, const char* unexpected, OnVertices&& onVertices, OnFacet&& onFacet)
{
    // Each record's length is checked against the words left before it is handed on, so callbacks
    // may read all the words of their count. MAGNIFY takes 2 words, a vertex list 3 plus 3 per
    // vertex, a facet 6 plus 1 per corner: a four-cornered facet moves on by 10. Whether the
    // vertex indices are in range is left to the callbacks.
    size_t at = 0;
    const size_t size = list.size();
    while (at < size) {
        const int32_t type = list[at];
        if (type == MRGL_RETURN) return;
        if (type == MRGL_MAGNIFY && at + 2 <= size) {
            at += 2;
        } else if (type == MRGL_VLIST && at + 3 <= size) {
            const int32_t first = list[at + 1];
            const int32_t count = list[at + 2];
            // The sign is tested first because a negative count cast to size_t would turn into a
            // huge number.
            if (count < 0 || at + 3 + 3 * static_cast<size_t>(count) > size) break;
            onVertices(first, count, &list[at + 3]);
            at += 3 + 3 * static_cast<size_t>(count);
        } else if (type == MRGL_FACET && at + 6 <= size) {
            const int32_t count = list[at + 1];
            if (count < 0 || at + 6 + static_cast<size_t>(count) > size) break;
            onFacet(count, &list[at + 6]);
            at += 6 + static_cast<size_t>(count);
        } else {
            break;
        }
    }
    // Reached by an unknown or cut-off record, and also when the words run out without
    // MRGL_RETURN; an empty list therefore raises, which is why callers skip empty lists first.
    VRK_RAISE(unexpected, gMsgInternalError);
}

void drawFacetSlots(int count, const int32_t* indices, int first)
{
    // The slot array bounds the facet: corners past the sixteenth are left out. Facet indices
    // count from the start of the vertex list, so the list's first slot is added to each.
    int32_t slots[16];
    const int n = std::min(count, 16);
    for (int i = 0; i < n; ++i) slots[i] = first + indices[i];
    gTextureMode = 1;
    gClippingNeeded = 1;
    selectSpanRoutine();
    gRunwayDrawPolygon(n, slots);
}

void outlineFacet(int count, const int32_t* indices, int first)
{
    gCurrentColour = -255;
    // The modulo joins the last corner back to the first.
    for (int i = 0; i < count; ++i)
        draw3DLine(gEngineVertices[first + indices[i]], gEngineVertices[first + indices[(i + 1) % count]]);
}

}  // namespace

int32_t taxiwayLightIntensity(double x, double z)
{
    const SVector e = eyeFeet();
    const double dx = x - e.x, dz = z - e.z;
    // The fade falls with the square of the distance. At 500 ft it is 8192 - 2048 = 6144, and with
    // the eye 50 ft up the height factor halves that to 3072. Past 1,000 ft it turns negative, and
    // the clamp holds it at -1 or above.
    const double fade = std::trunc(8192.0 - (dx * dx + dz * dz) / (1000.0 * 1000.0) * 8192.0);
    const double intensity = heightFactor() * fade / 65536.0;
    return static_cast<int32_t>(std::clamp(intensity, -1.0, 8192.0));
}

// ---- visibility ----

void CTaxiwayModelSet::MarkVisible(double radius, std::array<std::array<uint8_t, kMaxTilesXZ>, kMaxTilesXZ>& flags)
{
    // Cleared before the early returns, so a distant eye or an empty set leaves all tiles hidden
    // instead of keeping last frame's flags.
    flags = {};
    if (std::abs(gModelEye.x) > kNearRange || std::abs(gModelEye.z) > kNearRange) return;
    if (tilesX <= 0 || tilesZ <= 0 || !(feetPerTile > 0.0f)) return;
    const SVector e = eyeFeet();
    // The eye and four points at depth `radius`, each as far sideways and up or down as it is
    // deep, span the view. The tiles under these five points bound the part of the grid worth
    // testing.
    SVector points[5] = {e};
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        const SVector d = viewToFrame(corners[k][0] * radius, corners[k][1] * radius, radius);
        points[k + 1] = SVector(e.x + d.x, e.y + d.y, e.z + d.z);
    }
    int32_t x0 = INT32_MAX, z0 = INT32_MAX, x1 = INT32_MIN, z1 = INT32_MIN;
    for (const SVector& p : points) {
        int32_t tx = 0, tz = 0;
        TileIndex(p.x, p.z, tx, tz);
        x0 = std::min(x0, tx);
        x1 = std::max(x1, tx);
        z0 = std::min(z0, tz);
        z1 = std::max(z1, tz);
    }
    // One tile of margin on each side, then clamped to the grid. With the eye and view wholly off
    // the grid this still leaves the nearest edge tiles, which the clip codes below then judge.
    x0 = std::clamp(x0 - 1, 0, tilesX - 1);
    z0 = std::clamp(z0 - 1, 0, tilesZ - 1);
    x1 = std::clamp(x1 + 1, 0, tilesX - 1);
    z1 = std::clamp(z1 + 1, 0, tilesZ - 1);
    // One larger than the tile grid each way, because tile (i, j) also needs the corners at i + 1
    // and j + 1. tilesX and tilesZ must therefore not exceed kMaxTilesXZ.
    uint32_t codes[kMaxTilesXZ + 1][kMaxTilesXZ + 1] = {};
    for (int32_t j = z0; j <= z1 + 1; ++j)
        for (int32_t i = x0; i <= x1 + 1; ++i) {
            const int slot = kGridSlot + 9 * j + i;
            if (!(slot - kGridSlot >= 0 && slot - kGridSlot < 3999)) VRK_RAISE("(i >= 0) && (i < 3999)", gMsgInternalError);
            const double fx = lowerLeft.x + i * static_cast<double>(feetPerTile);
            const double fz = lowerLeft.z + j * static_cast<double>(feetPerTile);
            EngineVertex& v = gEngineVertices[slot];
            const SIntVector view = transformToView(
                {static_cast<int32_t>(fx * 256.0), static_cast<int32_t>(lowerLeft.y * 256.0), static_cast<int32_t>(fz * 256.0)});
            v = {};
            v.x = view.x;
            v.y = view.y;
            v.z = view.z;
            uint32_t c = sideClipCodes(v);
            // A corner behind the eye gets its own bit, so a tile wholly behind is rejected by the
            // common test as well.
            if (v.z < 1) c |= kClipBehind;
            codes[i][j] = c;
            projectPoint(v);
        }
    for (int32_t i = x0; i <= x1; ++i)
        for (int32_t j = z0; j <= z1; ++j) {
            if (!grid[i][j]) continue;
            // A bit left after the AND means all four corners lie outside the same side of the
            // view, so the square cannot be seen. With two corners off the left and two off the
            // right nothing is left, and the tile is kept since it may cross the view. The test
            // can keep an unseen tile.
            const uint32_t common = codes[i][j] & codes[i + 1][j] & codes[i + 1][j + 1] & codes[i][j + 1];
            flags[i][j] = common == 0 ? 1 : 0;
        }
}

void CTaxiwayModelSet::UpdateVisibility()
{
    // Both calls load the same grid slots, so the second overwrites the corners of the first; only
    // the flags last.
    MarkVisible(limitTaxiwayPavementDistance ? kLimitedSurfaceRadius : kSurfaceRadius, surfaceVisible);
    MarkVisible(kLightRadius, lightsVisible);
    const SVector e = eyeFeet();
    for (auto& column : grid)
        for (auto& tile : column) {
            // Hidden tiles get their fog refreshed too; the markings and lights read it later in
            // the frame, so this must run before they are drawn.
            if (!tile) continue;
            const double cx = lowerLeft.x + tile->x * static_cast<double>(feetPerTile);
            const double cz = lowerLeft.z + tile->z * static_cast<double>(feetPerTile);
            tile->fog = fogLevelAtOffset(cx - e.x, cz - e.z);
        }
}

// ---- drawing ----

void CTaxiwayModelSet::DrawPavement()
{
    if (std::abs(gModelEye.x) >= kNearRange || std::abs(gModelEye.z) >= kNearRange ||
        gModelEye.y >= kPavementCeiling)
        return;
    selectRunwayTexture("taxicmnt.raw");
    const SVector e = eyeFeet();
    // Maps the light level to 256 in the dark and 4351 (256 + 4095) at full light.
    const int32_t shade = 256 + std::clamp(gGlobeDrawState.lightLevel, 0, 65535) / 16;
    const double feet = feetPerTile;
    for (auto& column : grid)
        for (auto& tile : column) {
            // MarkVisible sets the flags by grid position while this reads them by the tile's own
            // x and z, so the two must agree.
            if (!tile || tile->pavement.empty() || !surfaceVisible[tile->x][tile->z]) continue;
            const double tileX = lowerLeft.x + tile->x * feet, tileZ = lowerLeft.z + tile->z * feet;
            int first = 0;
            walkList(
                tile->pavement, "Unexpected MRGL type",
                [&](int32_t start, int32_t count, const int32_t* points) {
                    first = start;
                    for (int32_t i = 0; i < count && start + i < kGridSlot; ++i) {
                        const int32_t* p = points + 3 * i;
                        setVertex(start + i, {p[0], p[1], p[2]});
                        EngineVertex& v = gEngineVertices[start + i];
                        const double x = p[0] / 256.0, z = p[2] / 256.0;
                        v.fog = fogLevelAtOffset(x - e.x, z - e.z);
                        // The texture coordinates run through 2^24 across one tile, measured from
                        // its lower-left corner and shifted by 0.001 of a tile. A vertex halfway
                        // across gets 0.501 x 16777216, or 8405385.
                        v.u = static_cast<int32_t>(((x - tileX) / feet + 0.001) * 16777216.0);
                        v.v = static_cast<int32_t>(((z - tileZ) / feet + 0.001) * 16777216.0);
                        v.shade = shade;
                    }
                },
                [&](int32_t count, const int32_t* indices) {
                    gDrawFlags = kDrawTextured | kDrawFog | kDrawDepthTest | kDrawDepthWrite;
                    drawFacetSlots(count, indices, first);
                    if (gTaxiwayDebugDisplay) outlineFacet(count, indices, first);
                });
        }
}

void CTaxiwayModelSet::DrawMarkingLists(TaxiwayWords CTaxiwayTile::*list)
{
    if (gModelEye.y >= kMarkingCeiling) return;
    selectRunwayTexture("ylwmark.raw");
    const SVector e = eyeFeet();
    const double height = heightFactor();
    for (auto& column : grid)
        for (auto& tile : column) {
            if (!tile || ((*tile).*list).empty() || !surfaceVisible[tile->x][tile->z]) continue;
            int first = 0;
            const int32_t* points = nullptr;
            // One flag per vertex of the current list, reset with each new vertex list.
            std::vector<uint8_t> far;
            walkList(
                (*tile).*list, "Unexpected MRGL type",
                [&](int32_t start, int32_t count, const int32_t* listPoints) {
                    first = start;
                    points = listPoints;
                    far.assign(static_cast<size_t>(count), 0);
                    for (int32_t i = 0; i < count && start + i < kGridSlot; ++i) {
                        const int32_t* p = listPoints + 3 * i;
                        setVertex(start + i, {p[0], p[1], p[2]});
                        EngineVertex& v = gEngineVertices[start + i];
                        // All vertices share one texture point, the middle of the 2^24 range, so a
                        // marking takes a single colour from the texture.
                        v.u = 128 << 16;
                        v.v = 128 << 16;
                        v.fog = tile->fog;
                        // The products are taken in double, as squares of distances in 1/256 ft
                        // would soon overflow 32 bits.
                        const double dx = p[0] - gModelEye.x, dy = p[1] - gModelEye.y, dz = p[2] - gModelEye.z;
                        far[static_cast<size_t>(i)] = dx * dx + dy * dy + dz * dz > kMarkingVertexReach * kMarkingVertexReach;
                    }
                },
                [&](int32_t count, const int32_t* indices) {
                    double cx = 0, cz = 0;
                    for (int32_t i = 0; i < count; ++i) {
                        const size_t index = static_cast<size_t>(indices[i]);
                        // One vertex out of reach drops the whole facet. A negative index becomes
                        // huge in the cast and is dropped too, and with no vertex list read yet
                        // `far` is empty, so `points` is not touched while null.
                        if (index >= far.size() || far[index]) return;
                        cx += points[3 * index] / 256.0;
                        cz += points[3 * index + 2] / 256.0;
                    }
                    cx /= count;
                    cz /= count;
                    const double dx = cx - e.x, dz = cz - e.z;
                    // The divisor is 25,000 ft squared, so within the 1,000 ft vertex reach
                    // distance takes little off. At 500 ft h is about 65509; an eye 50 ft up
                    // halves it to 32754 before fog.
                    double h = 65535.0 - (dx * dx + dz * dz) / 625000000.0 * 65535.0;
                    if (h < 1024.0) return;
                    h = h * height / 65536.0 * (65536.0 - tile->fog) / 65536.0;
                    setTranslucency(static_cast<int32_t>(h));
                    // Fog is already in the translucency, so kDrawFog is left out; so is
                    // kDrawDepthWrite, and the marking is tested against depth without being
                    // written to it.
                    gDrawFlags = kDrawTextured | kDrawDepthTest | kDrawOverFrame;
                    drawFacetSlots(count, indices, first);
                    ++gTaxiwayFacetsDrawn;
                });
        }
    // Translucency is shared drawing state; without this, later drawing would inherit the last
    // facet's fade.
    setTranslucency(65535);
}

void CTaxiwayModelSet::DrawEdgeMarkings() { DrawMarkingLists(&CTaxiwayTile::edgeMarkings); }

void CTaxiwayModelSet::DrawCenterlines() { DrawMarkingLists(&CTaxiwayTile::centerlines); }

void CTaxiwayModelSet::DrawLights()
{
    if (gModelEye.y >= kMarkingCeiling) return;
    for (auto& column : grid)
        for (auto& tile : column) {
            if (!tile || tile->lights.empty() || !lightsVisible[tile->x][tile->z]) continue;
            const TaxiwayWords& words = tile->lights;
            size_t at = 0;
            // A single light is 4 words (type, kind, x, z), a run 7 (type, kind, both ends,
            // spacing). The words are checked for a whole record before its positions are read.
            while (at < words.size() && words[at] != kTaxiwayLightEnd) {
                const int32_t kind = words[at + 1];
                if (words[at] == kTaxiwayLightSingle && at + 4 <= words.size()) {
                    const float x = wordFloat(words[at + 2]), z = wordFloat(words[at + 3]);
                    const int32_t intensity = taxiwayLightIntensity(x, z);
                    // Lights at an eighth of full intensity or less are skipped; with the eye at
                    // height 0 that happens from about 935 ft. IntensityAt applies the same limit
                    // to runs.
                    if (intensity > 1024)
                        drawLightPoint(gRunwayLightBatch, x, 0.0, z, lightColour(kind), tile->fog, intensity);
                    at += 4;
                } else if (words[at] == kTaxiwayLightRun && at + 7 <= words.size()) {
                    CTaxiwayLightLine line(kind, wordFloat(words[at + 2]), wordFloat(words[at + 3]),
                                           wordFloat(words[at + 4]), wordFloat(words[at + 5]),
                                           wordFloat(words[at + 6]), tile->fog);
                    line.Draw();
                    at += 7;
                } else {
                    VRK_RAISE("Need a new case in CTaxiwayTile::MassageModel", gMsgUnexpectedError);
                }
            }
        }
}

void CTaxiwayModelSet::DrawDebug()
{
    if (!gTaxiwayDebugDisplay) return;
    for (int32_t i = 0; i < kMaxTilesXZ; ++i)
        for (int32_t j = 0; j < kMaxTilesXZ; ++j) {
            // Each tile is one pixel, three apart, with surface flags in the left block and light
            // flags in the right. Screen y falls as j grows, so north is up.
            gColor = surfaceVisible[i][j] ? 255 : 0;
            putPixel(400 + 3 * i, 221 - 3 * j);
            gColor = lightsVisible[i][j] ? 255 : 0;
            putPixel(500 + 3 * i, 221 - 3 * j);
        }
    gCurrentColour = -4;
    const double feet = feetPerTile;
    for (auto& column : grid)
        for (auto& tile : column) {
            if (!tile) continue;
            const double x0 = lowerLeft.x + tile->x * feet, z0 = lowerLeft.z + tile->z * feet;
            const double corners[4][2] = {{x0, z0}, {x0 + feet, z0}, {x0 + feet, z0 + feet}, {x0, z0 + feet}};
            // The four slots are reused for each tile, so a square must be drawn before the next
            // one is loaded.
            for (int k = 0; k < 4; ++k)
                setVertex(kDebugSlot + k, {static_cast<int32_t>(corners[k][0] * 256.0), 0,
                                           static_cast<int32_t>(corners[k][1] * 256.0)});
            for (int k = 0; k < 4; ++k)
                draw3DLine(gEngineVertices[kDebugSlot + k], gEngineVertices[kDebugSlot + (k + 1) % 4]);
        }
}

// ---- the pavement test ----

bool CTaxiwayModelSet::OnPavement(const SVector& location) const
{
    // Written as a negated test so that a NaN tile size is turned away along with zero.
    if (!(feetPerTile > 0.0f)) return false;
    int32_t tx = 0, tz = 0;
    TileIndex(location.x, location.z, tx, tz);
    const CTaxiwayTile* tile = GetTile(tx, tz);
    if (!tile || tile->pavement.empty()) return false;
    const int32_t point[3] = {static_cast<int32_t>(location.x * 256.0), 0, static_cast<int32_t>(location.z * 256.0)};
    // Set to the start of the vertex list record, three words before its points, because the
    // polygon test is given the record with its header.
    const int32_t* vertexList = nullptr;
    bool inside = false;
    std::vector<int32_t> polygon;
    try {
        walkList(
            tile->pavement, "Unexpected MRGL type in taxiway tile",
            [&](int32_t, int32_t, const int32_t* points) { vertexList = points - 3; },
            [&](int32_t count, const int32_t* indices) {
                // The walk cannot be stopped early, so facets after a hit are passed over.
                if (inside) return;
                if (!vertexList) VRK_RAISE("pointList != NULL", gMsgInternalError);
                // The point-in-polygon test takes a textured-layout record.
                polygon.assign({MRGL_FACET_TMAP, count, 0, 65535, 0, 0});
                // Each corner grows from one word to three, the index and two zeros; a
                // four-cornered facet becomes 18 words.
                for (int32_t i = 0; i < count; ++i) polygon.insert(polygon.end(), {indices[i], 0, 0});
                if (pointInPolygonXZ(polygon.data(), vertexList, point)) inside = true;
            });
    } catch (...) {
        // A hit found before a malformed record stands; without a hit the error goes on to the
        // caller.
        if (!inside) throw;
    }
    return inside;
}

// ---- light lines ----

CTaxiwayLightLine::CTaxiwayLightLine(int32_t kind, float ax1, float az1, float ax2, float az2, float aSpacing,
                                     int32_t fog)
    : CLightLine(nullptr, ax1, az1, ax2, az2, aSpacing)
{
    color = lightColour(kind);
    fogStart = fog;
    fogEnd = fog;
    // The top of the intensity scale; the fading of each light comes from IntensityAt.
    intensity = 8192;
}

// The size is asked for at full intensity, so it follows the depth of the light and not its fade.
int32_t CTaxiwayLightLine::GetSize() { return lightSize(viewPosition[2], 8192); }

bool CTaxiwayLightLine::Overlaps(double distance, int32_t size, int32_t, int32_t lastSize, int32_t) const
{
    // Dividing by 2.0 keeps the half of an odd size: at size 5, lights 2 apart merge and lights 3
    // apart do not.
    return size == lastSize && distance < size / 2.0;
}

int32_t CTaxiwayLightLine::IntensityAt(const SVector& frame) const
{
    const int32_t lightIntensity = taxiwayLightIntensity(frame.x, frame.z);
    // -1 marks a light to leave out; 1025 is the lowest intensity that passes.
    return lightIntensity < 1025 ? -1 : lightIntensity;
}

// CAirport drawing: the display-list entry, the frame's contents (taxiways,
// runways, taxi-guidance arrows, lights, then the objects inside the area),
// the per-frame queues and the boundary the globe editor shows.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "render/images/color_tables.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/airports/runway_lights.h"
#include "scenery/objects/world_globals.h"

namespace {

constexpr double kTaxiwayLoadRange = 15840.0;    // ft (3 statute miles)
constexpr double kTaxiwayReleaseRange = 16896.0;  // ft: 1056 ft of hysteresis
constexpr double kTaxiwayLoadHeight = 5000.0;     // ft above the airport
// The 300 ft between the two heights does for altitude what the two ranges do for distance.
constexpr double kTaxiwayReleaseHeight = 5300.0;

// Chevron spacing and shape, feet.
constexpr double kChevronLength = 45.0;
// First of the vertex slots shared here: a chevron fills 9960 to 9965, the boundary 9960 to 9964.
// Both write their slots anew before drawing, so nothing may rely on what stands there afterwards.
constexpr int kArrowSlot = 9960;

SIntVector toEngine(const SVector& feet) { return {feetToEngine(feet.x), feetToEngine(feet.y), feetToEngine(feet.z)}; }

void renderAirport(void* object) { static_cast<CAirport*>(object)->DrawContents(); }

}  // namespace

// One chevron whose tip stands x ft across and z ft along the row: two
// quadrilaterals (tip, outer, inner, notch) on the ground.
void drawGroundChevron(double x, double z)
{
    // Indices 1 and 2 are the left arm, 4 and 5 its mirror image on the right, 3 the notch. The
    // arms trail some 45 ft behind the tip, so the chevron points towards growing z.
    const double points[6][2] = {{x, z},           {x - 7.5, z - 45.0},  {x - 4.54, z - 45.4931},
                                 {x, z - 18.253},  {x + 7.5, z - 45.0},   {x + 4.54, z - 45.4931}};
    for (int k = 0; k < 6; ++k) setVertex(kArrowSlot + k, {feetToEngine(points[k][0]), 0, feetToEngine(points[k][1])});
    // Fog is sampled at the tip alone and given to all six vertices.
    const int32_t fog = fogLevelAtVertex(kArrowSlot);
    for (int k = 0; k < 6; ++k) {
        EngineVertex& v = gEngineVertices[kArrowSlot + k];
        v.fog = fog;
        v.u = 0;
        v.v = 0;
        v.shade = 4351;
    }
    gDrawFlags = kDrawTextured | kDrawDepthTest;
    gTextureMode = 1;
    gClippingNeeded = 1;
    selectSpanRoutine();
    // Both halves use the tip and the notch, so they meet along the centre line of the chevron.
    const int32_t left[4] = {kArrowSlot, kArrowSlot + 1, kArrowSlot + 2, kArrowSlot + 3};
    const int32_t right[4] = {kArrowSlot, kArrowSlot + 4, kArrowSlot + 5, kArrowSlot + 3};
    gRunwayDrawPolygon(4, left);
    gRunwayDrawPolygon(4, right);
}

void drawGroundChevronRow(const SPosition& origin, double heading, double length)
{
    double distances[64];
    const int count = CAirport::TaxiArrowChevrons(length, distances, 64);
    if (count == 0) return;
    // The frame of the row: origin at its start, turned by its heading.
    const SIntVector savedEye = gModelEye;
    // Vertices are given relative to the start of the row, so the eye has to be expressed relative
    // to that same point. It is put back at the end, because whatever is drawn next relies on its
    // own eye.
    gModelEye = toEngine(gRunwayViewer().VectorFrom(origin));
    // Radians become 16-bit angle units, 65536 to the full turn. A heading of pi/2 gives 16383;
    // the mask wraps a negative heading, so -pi/2 gives 49153.
    const int32_t angle = static_cast<int32_t>(heading * 10430.0);
    pushMatrix(0, 0, angle & 0xFFFF, 0, 0, 0);
    const int32_t ambient = getAmbientLight();
    // The paint is drawn at full ambient light whatever the scene has; the saved level returns
    // after the last chevron.
    setAmbientLight(65535);
    selectRunwayTexture(kRunwayPaintTexture);
    for (int k = 0; k < count; ++k) drawGroundChevron(0.0, distances[k]);
    setAmbientLight(ambient);
    popMatrix();
    gModelEye = savedEye;
}

// ---------------------------------------------------------------- queues

void CAirport::AddDisplayItem(SDisplayListItem* item)
{
    if (mDisplayItemCount >= kMaxDisplayItems) {
        if (!mDisplayItemsLogged) {
            mDisplayItemsLogged = true;
            char text[120];
            std::snprintf(text, sizeof text, "Airport %s: more than %d objects in one frame; the rest are not drawn",
                          mKey.getText(), kMaxDisplayItems);
            runwayLog(text);
        }
        return;
    }
    mDisplayItems[mDisplayItemCount++] = item;
}

void CAirport::AddTaxiArrow(const SPosition& from, const SPosition& to)
{
    if (mTaxiArrowCount >= kMaxTaxiArrows) return;
    mTaxiArrows[mTaxiArrowCount][0] = from;
    mTaxiArrows[mTaxiArrowCount][1] = to;
    ++mTaxiArrowCount;
}

void CAirport::ClearFrameQueues()
{
    // Only the counts are reset. Old pointers stay in the array but are not read beyond the count,
    // and the logged mark survives, which keeps the overflow message to one per airport.
    mDisplayItemCount = 0;
    mTaxiArrowCount = 0;
}

// ---------------------------------------------------------------- drawing

void CAirport::Draw()
{
    ExtendByTaxiways();
    if (IsVisible() && gWorldGlobeHooks.addDisplayListEntry) {
        // The display list takes a point and a radius: the radius covers the
        // area rectangle from the reference point.
        double reach = 0.0;
        for (const SPosition& corner : mCorners) reach = std::max(reach, mPosition.DistanceTo(corner));
        SDisplayListEntry entry;
        entry.object = this;
        entry.position = mPosition;
        // The display list counts 256 units to the foot. One foot is added as margin and the
        // result is capped at 2.0e9 so that it fits 32 bits: a reach of 5000 ft gives 1280256.
        entry.radius = static_cast<int32_t>(std::min(reach * 256.0 + 256.0, 2.0e9));
        entry.render = &renderAirport;
        gWorldGlobeHooks.addDisplayListEntry(entry);
    }
    if (!gLatLon) return;
    const SPosition viewer = gLatLon->GetOrigin();
    const double distance = mPosition.DistanceTo(viewer);
    // Loading needs the viewer to be both near and low, while being either far or high is enough
    // to release. In between nothing changes: at 16000 ft a loaded set stays and an unloaded one
    // is not fetched.
    if (distance < kTaxiwayLoadRange && viewer.altitude < mPosition.altitude + kTaxiwayLoadHeight &&
        !mTaxiways.IsLoaded()) {
        LoadTaxiways();
    } else if ((distance > kTaxiwayReleaseRange || viewer.altitude > mPosition.altitude + kTaxiwayReleaseHeight) &&
               mTaxiways.IsLoaded()) {
        mTaxiways.Clear();
    }
}

void CAirport::PlaceEye() const
{
    if (!gLatLon) return;
    gLatLon->SetEyePosition(TaxiwayOrigin());
}

void CAirport::DrawContents()
{
    double ground = 0.0;
    // The terrain height under the reference point wins over the directory elevation. One value
    // serves all runways, which keeps them level with each other.
    const int32_t elevation = worldGroundElevation(mPosition, ground) ? static_cast<int32_t>(ground) : mElevation;
    PlaceEye();
    const bool lightsOn = AreLightsOn();
    mTaxiways.UpdateVisibility();
    mTaxiways.DrawPavement();
    mTaxiways.DrawEdgeMarkings();
    CRunwayIter runways(mRunways);
    while (CRunway* runway = runways.next()) {
        // Set before each draw, since it moves both ends, their touchdown points and the ILS
        // antennas to this frame's ground height.
        runway->SetElevation(elevation);
        runway->Draw(0);
    }
    // The eye is placed again before each later taxiway pass, so that it does not depend on the
    // eye the runways or arrows left behind.
    PlaceEye();
    mTaxiways.DrawCenterlines();
    for (int i = 0; i < mTaxiArrowCount; ++i) DrawTaxiArrow(mTaxiArrows[i][0], mTaxiArrows[i][1]);
    mTaxiArrowCount = 0;
    PlaceEye();
    if (lightsOn) {
        gRunwayLightBatch.Reset();
        mTaxiways.DrawLights();
        gRunwayLightBatch.Flush();
        CRunwayIter lit(mRunways);
        while (CRunway* runway = lit.next()) runway->Draw(1);
    }
    // The objects come last, over the finished pavement and lights. Clearing afterwards means that
    // an object must be queued again for every frame.
    DrawQueuedItems();
    ClearFrameQueues();
}

// Every queued item once; the display list's own mark keeps an item that was
// drawn after its ground tile from being drawn again.
void CAirport::DrawQueuedItems()
{
    for (int i = 0; i < mDisplayItemCount; ++i)
        if (mDisplayItems[i]) drawDisplayListEntry(*mDisplayItems[i]);
}

int CAirport::TaxiArrowChevrons(double length, double distances[], int capacity)
{
    // Written as a negated comparison so that a length that is not a number also yields no
    // chevrons.
    if (!(length > kChevronLength)) return 0;
    const double per = length / kChevronLength - 1.0;
    int n = static_cast<int>(length <= 3 * kChevronLength ? per / 2.0 : per / 4.0);
    n = std::max(n, 2);
    // This works out to length / n, so the chevrons divide the segment evenly and none stands at
    // either end. 900 ft gives per = 19, n = 4 and chevrons at 225, 450 and 675 ft; up to 135 ft n
    // is 2, with one chevron halfway.
    const double spacing = kChevronLength + (length - kChevronLength * n) / n;
    int count = 0;
    for (int k = 1; k < n && count < capacity; ++k) distances[count++] = spacing * k;
    return count;
}

void CAirport::DrawTaxiArrow(const SPosition& from, const SPosition& to) const
{
    const SPolarVector polar(to.VectorFrom(from));
    drawGroundChevronRow(from, polar.heading, polar.range);
}

void CAirport::DrawBoundary() const
{
    const SIntVector savedEye = gModelEye;
    gModelEye = toEngine(gRunwayViewer().VectorFrom(mPosition));
    gColor = 0xFFFFFFFFu;
    const int order[5] = {0, 1, 2, 3, 0};
    // The corners are taken relative to the reference point, as the eye is. The fifth vertex
    // repeats the first corner so that four lines close the rectangle.
    for (int i = 0; i < 5; ++i) setVertex(kArrowSlot + i, toEngine(mCorners[order[i]].VectorFrom(mPosition)));
    for (int i = 0; i < 4; ++i) draw3DLine(gEngineVertices[kArrowSlot + i], gEngineVertices[kArrowSlot + i + 1]);
    gModelEye = savedEye;
}

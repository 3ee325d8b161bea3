/*
 * Turns the corner points of one hull face into a normal and a centre, and a ground type into
 * friction coefficients. Corners must be added in winding order before ComputeNormal runs, because
 * moving a corner later does not refresh the normal. The three friction getters share Lookup and
 * differ in the table they hand it. Points belong to a damage region and are shared between its
 * faces.
 */
#include "sim/body/bounding_surface.h"

#include "shell/startup/settings.h"
#include "sim/damage_region.h"

const float kSlidingFriction[kFrictionMaterials][kSurfaceTypes] = {
    {0.5f, 0.6f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
    {0.6f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
    {0.6f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
    {0.6f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
};
const float kStaticFriction[kFrictionMaterials][kSurfaceTypes] = {
    {0.5f, 0.6f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
    {0.6f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
    {0.6f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
    {0.6f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f, 1.0f, 0.3f, 0.08f, 0.05f, 0.4f, 0.4f},
};
#define ZAV_ROLLING_ROW {0.02f, 0.03f, 0.05f, 0.07f, 0.01f, 0.01f, 0.09f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.03f, 0.02f}
const float kRollingFriction[kFrictionMaterials][kSurfaceTypes] = {
    ZAV_ROLLING_ROW, ZAV_ROLLING_ROW, ZAV_ROLLING_ROW, ZAV_ROLLING_ROW};
#undef ZAV_ROLLING_ROW

CBoundingSurface::CBoundingSurface(CDamageRegion* owner) : region(owner) { }

void CBoundingSurface::AddCorner(CScrapePoint* point)
{
    // The count doubles as the slot last written: after four corners a fifth goes into slot 1 and
    // sets the count back to 1.
    cornerCount = cornerCount >= 4 ? 1 : cornerCount + 1;
    corners[cornerCount - 1] = point;
}

void CBoundingSurface::ComputeNormal()
{
    if (!corners[0] || !corners[1] || !corners[2]) return;
    const SVector& c1 = corners[0]->feet;
    const SVector& c2 = corners[1]->feet;
    const SVector& c3 = corners[2]->feet;
    // The winding decides the sign. Corners (0,0,0), (0,1,0), (1,1,0) give (0,1,0) x (1,0,0) =
    // (0,0,-1).
    normal = (c2 - c1).Cross(c3 - c2);
    normal.SetLength(1.0);
}

double CBoundingSurface::Lookup(const float (&table)[kFrictionMaterials][kSurfaceTypes], int32_t surfaceType) const
{
    // An unknown ground (-1 where no ray hit) reads the first column.
    const int column = surfaceType >= 0 && surfaceType < kSurfaceTypes ? surfaceType : 0;
    // A material out of range reads row 1, the row a new face starts with.
    const int row = material >= 0 && material < kFrictionMaterials ? material : 1;
    // With material 1, surface type 1 and condition 0.5, sliding friction is 0.4 * 0.5 = 0.2.
    const double value = table[row][column];
    return ignoreSlickness ? value : value * condition;
}

double CBoundingSurface::GetSlidingFriction(int32_t surfaceType) const { return Lookup(kSlidingFriction, surfaceType); }
double CBoundingSurface::GetStaticFriction(int32_t surfaceType) const { return Lookup(kStaticFriction, surfaceType); }
double CBoundingSurface::GetCoefficientC(int32_t surfaceType) const { return Lookup(kRollingFriction, surfaceType); }

void CBoundingSurface::GetCenter(SVector& out) const
{
    // Corners 1 and 3 are diagonal, so their midpoint is the centre. Without both the result is
    // the zero vector.
    if (!corners[0] || !corners[2]) {
        out = SVector();
        return;
    }
    out = (corners[0]->feet + corners[2]->feet) * 0.5;
}

bool CBoundingSurface::HasCorner(const CScrapePoint* point) const
{
    if (!point) return false;
    for (const CScrapePoint* corner : corners) {
        if (corner == point) return true;
    }
    return false;
}

void CBoundingSurface::RaiseScrapePoints(double dy)
{
    // The other faces of the region use the same points and move too.
    if (!region) return;
    for (int i = 0; i < region->GetScrapePointCount(); ++i) region->GetScrapePoint(i)->Move(0.0, dy, 0.0);
}

void CBoundingSurface::CopyFrom(const CBoundingSurface& other)
{
    cornerCount = other.cornerCount;
    normal = other.normal;
    facing = other.facing;
    // Pointers are copied, not points, so both faces then refer to the same corners.
    for (int i = 0; i < 4; ++i) corners[i] = other.corners[i];
    region = other.region;
    material = other.material;
}

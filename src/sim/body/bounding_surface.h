#pragma once
// CBoundingSurface: one quadrilateral face of an object's collision hull. Its
// four corners are scrape points of a damage region (not owned); its outward
// normal follows from the first three. The friction coefficients of a face
// come from three tables by its material row and the ground's surface type.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/math/vector.h"

class CDamageRegion;
class CScrapePoint;

// Rows: materials 0..3; columns: surface types 0 Concrete .. 13 Treated.
inline constexpr int kFrictionMaterials = 4;
inline constexpr int kSurfaceTypes = 14;
// Sliding (A), static (B) and rolling (C) friction, single precision.
extern const float kSlidingFriction[kFrictionMaterials][kSurfaceTypes];
extern const float kStaticFriction[kFrictionMaterials][kSurfaceTypes];
extern const float kRollingFriction[kFrictionMaterials][kSurfaceTypes];

class CBoundingSurface {
public:
    explicit CBoundingSurface(CDamageRegion* owner = nullptr);
    virtual ~CBoundingSurface() = default;

    // The next corner slot, 1 to 4 and round again.
    virtual void AddCorner(CScrapePoint* point);
    virtual void ComputeNormal();
    // The tables' values times the condition factor (unless the setting
    // ignoreSlickness is on). A type outside 0..13 reads column 0.
    virtual double GetSlidingFriction(int32_t surfaceType) const;
    virtual double GetStaticFriction(int32_t surfaceType) const;
    virtual double GetCoefficientC(int32_t surfaceType) const;
    // Midpoint of corners 1 and 3.
    virtual void GetCenter(SVector& out) const;
    virtual bool HasCorner(const CScrapePoint* point) const;
    // Moves every scrape point of the face's region up by dy feet.
    virtual void RaiseScrapePoints(double dy);

    // Everything but the condition factor.
    void CopyFrom(const CBoundingSurface& other);
    CScrapePoint* GetCorner(int slot) const { return corners[slot - 1]; }

    int32_t cornerCount = 0;
    SVector normal;
    double facing = 1.0;
    CScrapePoint* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    CDamageRegion* region = nullptr;
    int32_t material = 1;
    double condition = 1.0;

private:
    double Lookup(const float (&table)[kFrictionMaterials][kSurfaceTypes], int32_t surfaceType) const;
};

class CBoundingSurfaceList : public DSTypedList<CBoundingSurface> {
public:
    explicit CBoundingSurfaceList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CBoundingSurfaceIter = DSTypedIterator<CBoundingSurface>;

#pragma once
// Damage regions and scrape points. A damage region is a named, axis-aligned
// box in a model part's coordinates with a hit-point count and a list of
// scrape points: chosen points of the model that can touch the ground or other
// objects. Coordinates are integers in 1/256 ft (256 is one foot); a scrape
// point also keeps its location in feet.
//
// Both classes read and write their items only in definition, situation and
// articulated-model editor streams ('fdef', 'levl', 'fedf'); into a stream of
// any other kind they write nothing.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"

class CDamageRegion;
struct STransform;

class CScrapePoint : public CStreamableObject {
public:
    CScrapePoint();
    CScrapePoint(CDamageRegion* owner, int32_t x, int32_t y, int32_t z);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The location, the region, the feet value and the collision flag; the
    // contact scratch fields stay.
    void CopyFrom(const CScrapePoint& other);
    CScrapePoint* Clone() const;
    // Rotates and moves the location to the nearest 1/256 ft.
    void Transform(const STransform& transform);
    // The integer location in feet.
    SVector GetLocation() const;
    // Adds each non-zero delta (feet) to the feet value and truncates the new
    // value to 1/256 ft; a zero delta leaves its component alone.
    void Move(double dx, double dy, double dz);
    // A short diagonal line through the point.
    void Draw() const;

    int32_t location[3] = {0, 0, 0}; // 1/256 ft
    SVector feet;
    CDamageRegion* region = nullptr; // not owned
    // Contact scratch of the bounding surfaces.
    double height = 0.0;
    int32_t frameStamp = 0;
    SVector horizontalOffset;
    SVector normalComponent;
    // Non-zero: the owner casts a collision ray through this point.
    int32_t collisionPoint = 0;

private:
    void UpdateFeet();
};

class CScrapePointList : public DSTypedList<CScrapePoint> {
public:
    explicit CScrapePointList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CScrapePointIter = DSTypedIterator<CScrapePoint>;

class CDamageRegion : public CStreamableObject {
public:
    CDamageRegion();
    ~CDamageRegion() override;
    CDamageRegion(const CDamageRegion&) = delete;
    CDamageRegion& operator=(const CDamageRegion&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    void SetBox(const int32_t minimum[3], const int32_t maximum[3]);
    // A box of all zeros becomes the point; any other grows to hold it.
    void GrowToInclude(int32_t x, int32_t y, int32_t z);
    // Moves one corner; a component never passes the other corner's.
    void MoveMin(int32_t dx, int32_t dy, int32_t dz);
    void MoveMax(int32_t dx, int32_t dy, int32_t dz);
    // Each corner value (as a float) times the factor, truncated.
    void ScaleBox(float factor);
    // Both corners and every scrape point, each on its own.
    void Transform(const STransform& transform);

    // Appends the point (the region owns it); returns the new position.
    uint16_t AddScrapePoint(CScrapePoint* point);
    // Takes the point out of the list without deleting it.
    void RemoveScrapePoint(CScrapePoint* point);
    // 0-based; null outside 0 .. count - 1.
    CScrapePoint* GetScrapePoint(int index) const;
    int GetScrapePointCount() const;

    void Draw() const;
    void DrawScrapePoints() const;

    // Name, box, hit points and clones of the other's scrape points (which
    // then refer to this region).
    CDamageRegion& Assign(const CDamageRegion& other);
    CDamageRegion* Clone() const;

    VRKStr name;
    int32_t minimum[3] = {0, 0, 0}; // 1/256 ft
    int32_t maximum[3] = {0, 0, 0}; // 1/256 ft
    int32_t hitPoints = 1;

private:
    void DeleteScrapePoints();

    CScrapePointList* scrapePoints = nullptr; // owned, with its points
};

class CDamageRegionList : public DSTypedList<CDamageRegion> {
public:
    explicit CDamageRegionList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CDamageRegionIter = DSTypedIterator<CDamageRegion>;

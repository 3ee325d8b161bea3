#pragma once
// Ground types: the surface under a point of the earth. Where the coarse world
// data is not fine enough, polygons carry a surface type and a nesting level;
// where they overlap, the highest level decides. A ground area is the content
// of one ground-type tile file: a default surface and, optionally, a set of
// such polygons.
//
// Vertices hold x = longitude and z = latitude in arc-seconds (y = 0). The x of
// shoreline polygons may be negative west of longitude 0 and is never wrapped;
// only the positions built for drawing and picking wrap it.
#include <cstdint>
#include <memory>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_polygon_set.h"

enum EGroundType : int32_t {
    kGroundConcrete = 0,
    kGroundAsphalt = 1,
    kGroundTurf = 2,
    kGroundDirt = 3,
    kGroundGravel = 4,
    kGroundMetal = 5,
    kGroundSand = 6,
    kGroundWood = 7,
    kGroundWater = 8,
    kGroundMats = 9,
    kGroundSnow = 10,
    kGroundIce = 11,
    kGroundGrooved = 12,
    kGroundTreated = 13,
};

// No polygon answered (never handed out as a surface by the database).
inline constexpr int32_t kNoGroundType = -1;

VRKStr GroundTypeName(int32_t type);

class CGroundTypePolygon : public CComplexPolygon {
public:
    explicit CGroundTypePolygon(CComplexPolygonSet* owner) : CComplexPolygon(owner) {}
    ~CGroundTypePolygon() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    std::unique_ptr<CComplexPolygon> Clone() const override;
    // Closed line loop / polyline in the engine's current line colour.
    virtual void DrawClosed() const;
    virtual void DrawOpen() const;
    virtual void CopyFrom(const CGroundTypePolygon& other);
    // Appends a pool vertex of the owner set as it is (the shoreline reader).
    void AppendPoolVertex(SComplexVertex* vertex) { AppendVertex(vertex); }

    int32_t type = kGroundDirt;
    int32_t level = 0;
};

class CGroundTypePolygonSet : public CComplexPolygonSet {
public:
    CGroundTypePolygonSet() = default;
    ~CGroundTypePolygonSet() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The highest-level polygon covering the whole rectangle; null when none
    // does or when any polygon edge crosses the rectangle.
    CComplexPolygon* FindPolygonContainingRectangle(const SVector& min, const SVector& max) const override;
    CComplexPolygon* PickPolygon(int32_t screenX, int32_t screenY) const override;
    SComplexVertex* PickVertex(int32_t screenX, int32_t screenY) const override;
    void Draw() const override;
    std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner) const override;
    // Takes the model's level and type (not its record index).
    std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner,
                                                const CComplexPolygon& model) const override;
    std::unique_ptr<CComplexPolygonSet> NewPolygonSet() const override;

    // The type of the highest-level polygon containing the position (the
    // first in the list on equal levels), or kNoGroundType.
    virtual int32_t GetGroundTypeAt(const SPosition& position) const;
    // Replaces the contents with the polygons of the shoreline file
    // "coast\<name>" (shoreline.cpp).
    void ReadShorelineFile(const char* name);
};

// The ground position under a screen point, for polygon picking; installed by
// the globe window (false: nothing hit, or no globe window).
using GroundPickHook = bool (*)(int32_t screenX, int32_t screenY, SPosition& position);
extern GroundPickHook gGroundPickHook;

class CGroundArea : public CStreamableObject {
public:
    CGroundArea() = default;
    ~CGroundArea() override;
    CGroundArea(const CGroundArea&) = delete;
    CGroundArea& operator=(const CGroundArea&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual void Draw() const;

    // The set's answer where it has one, else the default surface.
    int32_t GetGroundTypeAt(const SPosition& position) const;

    int32_t x = -1;
    int32_t z = -1;
    int32_t defaultType = kGroundDirt;
    std::unique_ptr<CGroundTypePolygonSet> polygons;
    uint32_t lastUse = 0;
};

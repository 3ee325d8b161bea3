#pragma once
// Roads and rivers: flat polygons laid on the terrain, kept per globe half
// tile in "roads\xxx_zzz.rod" and ".riv" (a binary tagged stream of one
// polygon set each) and drawn textured as overlay items of the globe. The
// overlay manager holds the sets of the four half tiles of the globe's
// window; the globe loads, moves and frees them through its hooks while it
// pages and has them enter their items each frame.
//
// Vertices are (longitude in degrees, altitude in feet, latitude in degrees).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/ds_list.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_polygon_set.h"

class StringList;

inline constexpr int32_t kOverlayRoads = 0;
inline constexpr int32_t kOverlayRivers = 1;

class CRoadPolygon : public CComplexPolygon {
public:
    using CComplexPolygon::CComplexPolygon;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Copy(const CComplexPolygon& other) override;
    std::unique_ptr<CComplexPolygon> Clone() const override;
    // Draws the polygon as one textured facet on the terrain: choice 0 the
    // road texture, 1 the river texture. Nothing when every corner lies in
    // full fog.
    virtual void DrawOverlay(int32_t choice);
    void DrawRoad() { DrawOverlay(kOverlayRoads); }
    void DrawRiver() { DrawOverlay(kOverlayRivers); }

    // The cell of the globe's altitude image the polygon is entered in.
    int32_t tileX = -1;
    int32_t tileZ = -1;
};

class CRoadPolygonSet : public CComplexPolygonSet {
public:
    // 0.0001 arc-second in degrees.
    static constexpr double kTolerance = 1.0 / 36000000.0;

    CRoadPolygonSet() { tolerance = kTolerance; }

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Enters every polygon as an overlay item of the globe.
    void Draw() const override;
    std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner) const override;
    std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner,
                                                const CComplexPolygon& model) const override;
    std::unique_ptr<CComplexPolygonSet> NewPolygonSet() const override;
    // Takes out the polygons the facet drawer cannot draw (fewer than 3 or
    // more than 16 corners); their number.
    int32_t DropUndrawablePolygons();

    int32_t overlayType = kOverlayRoads;
};

class CRoadPolygonSetList : public DSTypedList<CRoadPolygonSet> {
public:
    CRoadPolygonSetList() : DSTypedList<CRoadPolygonSet>(true) {}
};
using CRoadPolygonSetIter = DSTypedIterator<CRoadPolygonSet>;

class COverlayManager {
public:
    COverlayManager() = default;
    ~COverlayManager() { DeleteAll(); }
    COverlayManager(const COverlayManager&) = delete;
    COverlayManager& operator=(const COverlayManager&) = delete;

    // The road and river files of half tile (x, z) into quadrant (ax, az).
    // A file that fails to read is left out and reported; the rest loads.
    void LoadHalfTile(int32_t x, int32_t z, int32_t ax, int32_t az);
    // The destination first.
    void MoveQuadrant(int32_t dx, int32_t dz, int32_t sx, int32_t sz);
    void FreeQuadrant(int32_t ax, int32_t az);
    void EnterItems() const;
    void DeleteAll();
    static void AddArtFiles(StringList& files);

    const CRoadPolygonSetList* GetList(int32_t ax, int32_t az) const { return setList[ax][az]; }

private:
    void LoadFile(CRoadPolygonSetList& list, const std::string& name, int32_t type);

    CRoadPolygonSetList* setList[2][2] = {};
};

// The program's overlay manager, made by the globe through its hooks.
extern COverlayManager* gOverlayManager;
// Fills the globe's overlay hooks with the program's overlay manager.
void installOverlayManager();

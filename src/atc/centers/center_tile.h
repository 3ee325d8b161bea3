#pragma once
// CCenterTile: the centre areas of one quad-tree cell: their outlines as a
// polygon set in degrees (x longitude east, z latitude north) and, for
// each shapefile record, the centre's frequency and name. A record may
// hold several rings, outer ones and holes; each ring keeps its record's
// number, and the frequency and name are found through it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CComplexPolygonSet;
class VRKStr;

class CCenterTile {
public:
    // Names keep at most this many characters.
    static constexpr size_t kNameLength = 20;
    // Outlines meet within a few metres; the sets' usual tolerance (0.2)
    // would weld vertices whole degrees apart.
    static constexpr double kTolerance = 1e-7;

    CCenterTile();
    ~CCenterTile();
    CCenterTile(CCenterTile&&) noexcept;
    CCenterTile& operator=(CCenterTile&&) noexcept;

    CComplexPolygonSet& GetPolygons() { return *polygons; }
    const CComplexPolygonSet& GetPolygons() const { return *polygons; }
    void AddArea(int32_t recordNumber, float frequency, const std::string& name);
    // The area holding the point (inside an odd number of its record's
    // rings, so not in one of its holes): its frequency (MHz) and name.
    bool Find(double latitude, double longitude, float& frequency, VRKStr& name) const;
    int32_t GetAreaCount() const { return static_cast<int32_t>(areas.size()); }

private:
    struct SCenterArea {
        int32_t recordNumber = 0;
        float frequency = 0.0f;
        std::string name;
    };

    std::unique_ptr<CComplexPolygonSet> polygons;
    std::vector<SCenterArea> areas;
};

#include "atc/centers/center_tile.h"

#include "foundation/text/vrk_str.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_polygon_set.h"

CCenterTile::CCenterTile() : polygons(std::make_unique<CComplexPolygonSet>())
{
    polygons->SetTolerance(kTolerance);
}

CCenterTile::~CCenterTile() = default;
CCenterTile::CCenterTile(CCenterTile&&) noexcept = default;
CCenterTile& CCenterTile::operator=(CCenterTile&&) noexcept = default;

void CCenterTile::AddArea(int32_t recordNumber, float frequency, const std::string& name)
{
    areas.push_back(SCenterArea{recordNumber, frequency, name.substr(0, kNameLength)});
}

bool CCenterTile::Find(double latitude, double longitude, float& frequency, VRKStr& name) const
{
    // A record's rings are outlines and holes alike (a shapefile draws a
    // hole as an inner ring): a point lies in the record when an odd number
    // of its rings hold it. The first record that holds it answers.
    const SVector point(longitude, 0.0, latitude);
    const int32_t count = polygons->GetPolygonCount();
    for (const SCenterArea& area : areas) {
        int32_t holding = 0;
        for (int32_t i = 0; i < count; ++i) {
            const CComplexPolygon* ring = polygons->GetPolygon(i);
            if (ring->GetRecordIndex() == area.recordNumber && ring->ContainsPoint(point)) ++holding;
        }
        if (holding % 2 == 0) continue;
        frequency = area.frequency;
        name = area.name.c_str();
        return true;
    }
    return false;
}

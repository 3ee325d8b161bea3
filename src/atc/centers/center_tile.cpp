#include "atc/centers/center_tile.h"

#include "foundation/text/vrk_str.h"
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
    int32_t index = -1;
    if (!polygons->FindPolygonContaining(SVector(longitude, 0.0, latitude), index)) return false;
    const int32_t record = polygons->GetPolygon(index)->GetRecordIndex();
    for (const SCenterArea& area : areas) {
        if (area.recordNumber != record) continue;
        frequency = area.frequency;
        name = area.name.c_str();
        return true;
    }
    return false;
}

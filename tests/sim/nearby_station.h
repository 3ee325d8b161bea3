#pragma once
// A navigation station with a magnetic declination, for vehicles whose
// variation refresh needs one nearby (without one the magnetic model's file
// is asked for).
#include <cstring>

#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"

namespace vehicle_test {

inline CNavaid* makeStation(const SPosition& at, float declination)
{
    SNavaidRecord record{};
    const double fields[][2] = {{75, declination}, {101, at.latitude}, {109, at.longitude.value()}};
    for (const auto& field : fields) std::memcpy(record.bytes + static_cast<int>(field[0]), &field[1], 8);
    const int32_t type = 1;
    std::memcpy(record.bytes + 89, &type, 4);
    return new CNavaid(record);
}

// The program's navigation data for the life of the object: one station at a
// place.
class NearbyStation {
public:
    NearbyStation(const SPosition& at, float declination) : mPrevious(gNavDataManager)
    {
        gNavDataManager = &mNavigation;
        mNavigation.GetNavaids().add(makeStation(at, declination));
    }
    ~NearbyStation() { gNavDataManager = mPrevious; }
    NearbyStation(const NearbyStation&) = delete;
    NearbyStation& operator=(const NearbyStation&) = delete;

private:
    CNavDataManager mNavigation;
    CNavDataManager* mPrevious;
};

} // namespace vehicle_test

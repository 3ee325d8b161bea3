// The traffic search behind the controllers' advisories: airborne airplanes
// within 5 nautical miles of the subscription's airplane, in the situation's
// list order.
#include "atc/atc_subscription.h"

#include "atc/traffic_info.h"
#include "foundation/math/math_util.h"
#include "scenery/objects/model_object.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Traffic this high above the ground or lower is on the ground.
constexpr double kTrafficGroundHeight = 50.0;
// 5 nautical miles.
constexpr double kTrafficRange = 30380.0;

} // namespace

void CATCSubscription::FindTraffic(CTrafficInfo* found, int32_t& count) const
{
    count = 0;
    const CVehicle* own = GetVehicle();
    if (!own || !gSituation) return;
    const SPosition& here = own->GetPosition();
    const double heading = WrapRadians2Pi(own->GetAngles().y);
    CWorldObjectIter walk(gSituation->GetAirplaneList());
    while (CWorldObject* each = walk.next()) {
        if (count >= kMaxTrafficFound) return;
        if (static_cast<const CWorldObject*>(own) == each || each->GetPosition() == here) continue;
        const CModelObject* model = asModelObject(each);
        if (!model || model->GetHeightAboveGround() <= kTrafficGroundHeight) continue;
        const float distance = static_cast<float>(here.DistanceTo(model->GetPosition()));
        if (!(distance < kTrafficRange)) continue;
        const double bearing = WrapRadians2Pi(here.BearingTo(model->GetPosition()));
        const double relative = WrapRadians2Pi(bearing - heading);
        const int32_t degrees = static_cast<int32_t>(relative * 57.29577951308232);
        int32_t clock = degrees * 12 / 360;
        if (clock == 0) clock = 12;
        CTrafficInfo& info = found[count++];
        info.identity = model->GetSerialNumber();
        info.clock = clock;
        info.altitude = static_cast<int32_t>((model->GetPosition().altitude + 500.0) / 1000.0) * 1000;
        info.distance = static_cast<int32_t>(distance);
    }
}

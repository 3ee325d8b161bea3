// CAirplane: the co-pilot, an AI pilot that takes the user's airplane off
// from the airport it stands on or lands it at the nearest airport or the
// flight plan's destination, flying through the airplane control and the
// control systems in automatic mode.
#include <memory>

#include "foundation/text/vrk_str.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "sim/airplane/airplane.h"
#include "sim/airplane/airplane_control.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/vehicle/vehicle_equipment.h"

int32_t CAirplane::sCopilotMode = 0;

namespace {

// The radio that talks to air traffic control: type bit 1, unit 1.
constexpr int32_t kATCRadioType = 1;
constexpr int32_t kATCRadioUnit = 1;

// The flight plan's destination airport, when its last waypoint is an
// airport that is loaded or in the navigation database; null otherwise.
CAirport* flightPlanDestination(CVehicle& vehicle)
{
    const SFlightPlanEntry& plan = gVehicleEquipmentHooks.flightPlan;
    CEquipment* flightPlan = vehicle.GetFlightPlan();
    VRKStr key;
    if (!flightPlan || !plan.destinationKey || !plan.destinationKey(*flightPlan, key) || !gNavDataManager)
        return nullptr;
    return gNavDataManager->FindAirport(key.getText(), true);
}

} // namespace

void CAirplane::StartAIPilot()
{
    if (!GetAIPilot()) ToggleAIPilot();
    GetAirplaneControl()->BeginAutomaticSequence();
}

void CAirplane::EngageCopilot()
{
    ReleaseKey('alnd');
    if (GetAIPilot()) {
        ToggleAIPilot();
        PostAirplaneEvent(sCopilotMode < 1 ? "Auto Land Terminated ..." : "Auto Takeoff Terminated ...", 3, 'term');
        SetAIPilotObject(nullptr);
        return;
    }
    double distance = -1.0;
    std::unique_ptr<CAirport> start(
        gNavDataManager ? gNavDataManager->FindNearestAirport(GetCGPosition(), distance, 0) : nullptr);
    if (!start) {
        PostAirplaneEvent("Unable to engage Copilot ... She's all yours", 2, 'unab');
        UnlockThrottles();
        SetAIPilot(0);
        sCopilotMode = 0;
        return;
    }
    ToggleAIPilot();
    // The airplane's own contact answer, which also holds at the simple
    // level, where a vehicle without a hull never reports ground contact.
    if (GetGroundContactState() != kContactNot) {
        sCopilotMode = 1;
        PostAirplaneEvent("Auto Takeoff Engaged ...", 3, 'aup_');
    } else {
        sCopilotMode = -1;
        PostAirplaneEvent("Auto Land Engaged ...", 3, 'adn_');
    }
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    if (void* radio = GetRadio(kATCRadioType, kATCRadioUnit); radio && hooks.atc.unsubscribe)
        hooks.atc.unsubscribe(radio);
    // A destination found nowhere is planned as no flight plan would be: back
    // to the nearest airport. The pilot owns both ends, so they are two
    // objects.
    std::unique_ptr<CAirport> end(flightPlanDestination(*this));
    if (!end) end.reset(static_cast<CAirport*>(start->Clone()));
    if (!hooks.pilot.create) return;
    CEquipment* pilot = hooks.pilot.create(*this, STag());
    SetAIPilotObject(pilot);
    if (pilot && hooks.pilot.setUp) hooks.pilot.setUp(*pilot, *this, start.release(), end.release());
}

void CAirplane::AbortCopilot()
{
    ReleaseKey('aipa');
    if (GetAIPilot()) EngageCopilot();
    else PostAirplaneEvent("The Copilot is not active", 2, 'term');
}

void CAirplane::UpdateController()
{
    CAirVehicle::UpdateController();
    if (!GetAIPilotObject() && GetAIPilot()) GetAirplaneControl()->RunGoals();
}

/*
 * Plugs the AI pilot into the rest of the simulation by filling two tables: the creators that make
 * pilot goals by tag, and the pilot entry of the vehicle equipment hooks. The hooks take a plain
 * CEquipment and cast it down to CAIPilot before using it. Updating, restarting and setting up run
 * inside guarded, so a raised error becomes a failure status, which pilotState then reports.
 */
#include "atc/pilot/pilot_install.h"

#include <new>

#include "atc/atc_log.h"
#include "atc/pilot/enroute_goals.h"
#include "atc/pilot/flight_phase_install.h"
#include "atc/pilot/pilot_goal.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "scenery/airports/airport.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

CAIPilot* pilotOf(CEquipment& item) { return dynamic_cast<CAIPilot*>(&item); }

// A pilot only flies an airplane.
CEquipment* createPilot(CVehicle& vehicle, STag)
{
    auto* airplane = dynamic_cast<CAirplane*>(&vehicle);
    if (!airplane) return nullptr;
    // Null means either no airplane or no memory, and the caller has to expect both.
    auto* pilot = new (std::nothrow) CAIPilot;
    if (pilot) pilot->SetAirplane(airplane);
    return pilot;
}

// Nothing the pilot raises leaves the frame: it is logged and the pilot
// ends, which the airplane answers by deleting it.
template <class Work> void guarded(CAIPilot& pilot, Work work)
{
    try {
        work();
    } catch (const VRK_BasicException& error) {
        writeATCLog("AI pilot stopped: %s", error.getMessage());
        // Written after the work has unwound, so the work must not delete the pilot it runs for.
        pilot.status = CPilotGoal::kStatusFailure;
    }
}

void updatePilot(CEquipment& item)
{
    if (CAIPilot* pilot = pilotOf(item)) guarded(*pilot, [pilot] { pilot->Update(); });
}

int32_t pilotState(CEquipment& item)
{
    const CAIPilot* pilot = pilotOf(item);
    // An item that is not a pilot reads as failed, the same answer as a pilot that has ended.
    return pilot ? pilot->status : CPilotGoal::kStatusFailure;
}

void restartPilot(CEquipment& item)
{
    if (CAIPilot* pilot = pilotOf(item)) guarded(*pilot, [pilot] { pilot->ResolveSites(); });
}

void setUpPilot(CEquipment& item, CVehicle& vehicle, CAirport* start, CAirport* end)
{
    CAIPilot* pilot = pilotOf(item);
    auto* airplane = dynamic_cast<CAirplane*>(&vehicle);
    // The airports arrive with their ownership. When they cannot be handed to Assign they are
    // deleted here, and only once if both pointers name the same airport; a null one does no harm.
    if (!pilot || !airplane) {
        delete start;
        if (end != start) delete end;
        return;
    }
    guarded(*pilot, [&] { pilot->Assign(airplane, start, end); });
}

void drawPilot(CEquipment& item, int& x, int& y)
{
    if (CAIPilot* pilot = pilotOf(item)) pilot->DrawStatus(x, y);
}

} // namespace

void installPilotGoals()
{
    const STag goal('plgl');
    setTypeCreator(goal, STag('tran'), &createOfType<CPilotTransmitWaitAck>);
    setTypeCreator(goal, STag('flyt'), &createOfType<CPilotFlyTo>);
    setTypeCreator(goal, STag('txpk'), &createOfType<CPilotTaxiToParking>);
    setTypeCreator(goal, STag('txsg'), &createOfType<CPilotTaxiViaSegments>);
    setTypeCreator(goal, STag('dead'), &createOfType<CPilotDeadReckon>);
    setTypeCreator(goal, STag('wrap'), &createOfType<CPilotVesperWrapper>);
    // The arrival and departure goals; the top goal makes 'seng', 'dprt'
    // and 'arrv' through these rows.
    installPilotGoalCreators();

    SPilotEntry& pilot = gVehicleEquipmentHooks.pilot;
    pilot.create = &createPilot;
    pilot.update = &updatePilot;
    pilot.state = &pilotState;
    pilot.restart = &restartPilot;
    pilot.setUp = &setUpPilot;
    pilot.drawDebug = &drawPilot;
}

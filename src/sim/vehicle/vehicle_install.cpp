// What vehicles give the program: the flight bar's values and the idle hook.
#include "scenery/objects/world_globals.h"
#include "sim/situation_hooks.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine_manager.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_lights.h"

namespace {

// A vehicle has no work of its own while the world stands still.
void vehicleIdle(CWorldObject*) { }

} // namespace

bool vehicleFlightBarValues(CWorldObject* object, SFlightBarValues& values)
{
    auto* vehicle = dynamic_cast<CVehicle*>(object);
    if (!vehicle) return false;
    values.altitude = vehicle->GetAltitude();
    values.magneticHeading = vehicle->GetMagneticHeading();
    values.verticalSpeed = vehicle->GetInertialVelocity().y * 60.0;
    // The speed and the engine speeds are what the instruments answer; no
    // instrument answers yet.
    values.speed = 0.0;
    values.hasEngine1 = values.hasEngine2 = false;
    values.engine1 = values.engine2 = 0.0;
    return true;
}

void installVehicles()
{
    gSituationHooks.vehicleIdle = &vehicleIdle;
    gStatusOverlayHooks.getFlightBarValues = &vehicleFlightBarValues;
    installEngineManager();
    installAirplanes();
    installVehicleLights();
}

// What vehicles give the program: the flight bar's values and the idle hook.
#include "foundation/math/math_util.h"
#include "scenery/objects/world_globals.h"
#include "sim/situation_hooks.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine_manager.h"
#include "sim/navigation/navigation_install.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_lights.h"

namespace {

// A vehicle has no work of its own while the world stands still.
void vehicleIdle(CWorldObject*) { }

// The flight bar's questions go to the vehicle's own instruments: unit 1, a
// gauge. The answer, when one comes as a real, is the value.
bool askInstrument(CVehicle& vehicle, uint32_t group, double& value)
{
    constexpr int32_t kGauge = 6;
    EventMessage message(&vehicle);
    message.SetReal(0.0);
    message.SetUser(EventMessage::UNIT, 1);
    message.SetUser(EventMessage::HARDWARE, kGauge);
    message.Broadcast('getd', static_cast<int32_t>(group), 0);
    if (!message.GetReceiver() || message.GetDataType() != EventMessage::kTypeReal) return false;
    return message.GetReal(value);
}

} // namespace

bool vehicleFlightBarValues(CWorldObject* object, SFlightBarValues& values)
{
    auto* vehicle = dynamic_cast<CVehicle*>(object);
    if (!vehicle) return false;
    values.altitude = vehicle->GetAltitude();
    // A heading as a compass reads it: 347, not -13 west of a variation.
    values.magneticHeading = WrapDegrees360(vehicle->GetMagneticHeading());
    // What the instruments answer; without one the speed and the engine
    // speeds are 0 and the vertical speed is the inertial one (feet a minute).
    if (!askInstrument(*vehicle, 'sped', values.speed)) values.speed = 0.0;
    if (!askInstrument(*vehicle, 'vsi_', values.verticalSpeed))
        values.verticalSpeed = vehicle->GetInertialVelocity().y * 60.0;
    values.hasEngine1 = askInstrument(*vehicle, 'rpm1', values.engine1);
    if (!values.hasEngine1) values.engine1 = 0.0;
    values.hasEngine2 = askInstrument(*vehicle, 'rpm2', values.engine2);
    if (!values.hasEngine2) values.engine2 = 0.0;
    return true;
}

void installVehicles()
{
    gSituationHooks.vehicleIdle = &vehicleIdle;
    gStatusOverlayHooks.getFlightBarValues = &vehicleFlightBarValues;
    installEngineManager();
    installAirplanes();
    installVehicleLights();
    installNavigation();
}

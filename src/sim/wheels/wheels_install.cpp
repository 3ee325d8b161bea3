/*
 * Fills three entries of gVehicleEquipmentHooks with small functions that make, copy and drive
 * suspension, load and port managers. The vehicle deals with its equipment as CEquipment; the
 * functions cast each item back to its own class and pass the call on. The hooks have to be
 * installed before a vehicle uses them.
 */
#include "sim/wheels/wheels_install.h"

#include "sim/loads/variable_load.h"
#include "sim/ports/port.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/wheels/suspension_manager.h"

namespace {

// These casts make no check at run time. They hold as long as an entry's functions are given items
// that the same entry's create or clone has made.
CSuspensionManager& wheels(CEquipment& item) { return static_cast<CSuspensionManager&>(item); }
CVariableLoadManager& loads(CEquipment& item) { return static_cast<CVariableLoadManager&>(item); }
CPortManager& ports(CEquipment& item) { return static_cast<CPortManager&>(item); }

void installSuspension(SSuspensionEntry& e)
{
    e.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CSuspensionManager(&vehicle); };
    e.clone = [](const CEquipment& item, CVehicle& vehicle) -> CEquipment* {
        CSuspensionManager* copy = static_cast<const CSuspensionManager&>(item).Clone();
        // Clone leaves the copy and its units without an owner, so the new vehicle is set here
        // before the copy is handed out.
        copy->SetOwner(&vehicle);
        return copy;
    };
    e.holdsNothing = [](CEquipment& item) { return wheels(item).IsEmpty(); };
    // If surfaces are still missing at this point, Prepare gives up quietly and UpdateForces tries
    // again on each step.
    e.initialize = [](CEquipment& item) { wheels(item).Prepare(); };
    e.postStep = [](CEquipment& item) { wheels(item).UpdateModelParts(); };
    e.brakeState = [](CEquipment& item) -> int32_t { return wheels(item).AnyParkingBrake() ? 1 : 0; };
    // Some wheels down (3) and all wheels down (2) both count as on the ground.
    e.isOnGround = [](CEquipment& item) { return wheels(item).GetContactSummary() != 0 ? 1 : 0; };
    e.contactState = [](CEquipment& item) -> int32_t { return wheels(item).GetContactSummary(); };
    e.groundCoefficient = [](CEquipment& item) { return wheels(item).GetSteeringForceLimit(); };
    e.setRunwayCondition = [](CEquipment& item, int32_t code) { wheels(item).SetRunwayCondition(code); };
    // While the ground-brake key is held both sides' brakes come on.
    e.keyAction = [](CEquipment& item) { wheels(item).ApplyBrake(0); };
    // Converts from the full class to its second base, which lets the compiler adjust the pointer;
    // a CEquipment pointer reinterpreted directly would miss that.
    e.contact = [](CEquipment& item) -> CSuspensionContact* { return &wheels(item); };
    e.attach = [](CEquipment& item, CBoundingSurfaceManager& surfaces, int flag) {
        wheels(item).AttachSurfaces(surfaces, flag);
    };
    e.drawText = [](CEquipment& item, int& x, int& y) { wheels(item).PrintDebug(x, y); };
}

void installLoads(SMassEntry& e)
{
    e.create = [](CVehicle&, STag) -> CEquipment* { return new CVariableLoadManager; };
    e.clone = [](const CEquipment& item, CVehicle&) -> CEquipment* {
        return static_cast<const CVariableLoadManager&>(item).Clone();
    };
    // Worked out each time, so that a load set since reading counts.
    e.massProperties = [](CEquipment& item, double& mass, SVector& firstMoment, SVector& inertia) {
        loads(item).ComputeMass();
        loads(item).GetMassProperties(mass, firstMoment, inertia);
    };
}

void installPorts(SPortsEntry& e)
{
    e.create = [](CVehicle&, STag) -> CEquipment* { return new CPortManager; };
    // Unlike the suspension, ports and loads are copied without being told of their new vehicle.
    e.clone = [](const CEquipment& item, CVehicle&) -> CEquipment* {
        return static_cast<const CPortManager&>(item).Clone();
    };
    e.step = [](CEquipment& item, double dt) { ports(item).UpdateIce(dt); };
    e.update = [](CEquipment& item, double pressure, double density, const SVector& velocity,
                       const SVector& angularVelocity) {
        ports(item).UpdatePressure(pressure, density, velocity, angularVelocity);
    };
    e.setIcing = [](CEquipment& item, int on) { ports(item).SetIcing(on); };
    e.drawText = [](CEquipment& item, int& x, int& y) { ports(item).PrintDebug(x, y); };
}

} // namespace

void installWheelsLoadsAndPorts()
{
    installSuspension(gVehicleEquipmentHooks.suspension);
    installLoads(gVehicleEquipmentHooks.loads);
    installPorts(gVehicleEquipmentHooks.ports);
}

// The fuel manager as the vehicles' 'fman' item, and the creators of the
// fuel subsystem types.
#include "systems/fuel/fuel_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/fuel/fuel_manager.h"
#include "systems/fuel/fuel_subsystem.h"

namespace {

// The cast is unchecked. It holds because the create and clone hooks below put nothing but
// CFuelManager objects into this entry.
CFuelManager& fuelManagerOf(CEquipment& item) { return static_cast<CFuelManager&>(item); }


// Fills the hooks through which a vehicle handles its fuel item without knowing the class. Each
// one forwards to a CFuelManager method.
void installFuelManagerEntry()
{
    SMassEntry& entry = gVehicleEquipmentHooks.fuel;
    entry.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CFuelManager(&vehicle); };
    entry.clone = [](const CEquipment& item, CVehicle& vehicle) -> CEquipment* {
        CFuelManager* copy = static_cast<const CFuelManager&>(item).Clone();
        // Clone gives the copy the owner of the original. SetOwner then moves the manager and its
        // groups to the new vehicle; without it they would go on pointing at the old one.
        copy->SetOwner(&vehicle);
        return copy;
    };
    // A vehicle entry without a group leaves the vehicle without fuel.
    entry.holdsNothing = [](CEquipment& item) { return fuelManagerOf(item).IsEmpty() != 0; };
    entry.initialize = [](CEquipment& item) { fuelManagerOf(item).Initialize(); };
    entry.step = [](CEquipment& item, double dt) { fuelManagerOf(item).Update(dt); };
    entry.massProperties = [](CEquipment& item, double& mass, SVector& moment, SVector& inertia) {
        // The manager zeroes the three results before adding to them, so values already in them
        // are lost, not added to.
        fuelManagerOf(item).GetMassProperties(mass, moment, inertia);
    };
}

} // namespace

// Registers each class under the 'subs' type and its own tag, which lets a subsystem be created
// from the tag alone.
void installFuelSystems()
{
    installFuelManagerEntry();
    // For the gauges the tag here is the one their constructor passes to CFuelSubsystem; the two
    // must be changed together.
    setTypeCreator('subs', 'fgag', &createOfType<CFuelGage>);
    setTypeCreator('subs', 'fflw', &createOfType<CFuelflowGage>);
    setTypeCreator('subs', 'fprs', &createOfType<CFuelPressureGage>);
    setTypeCreator('subs', 'fpsw', &createOfType<CFuelPumpControl>);
    setTypeCreator('subs', 'edfp', &createOfType<CEngineFuelPump>);
    setTypeCreator('subs', 'ftnk', &createOfType<CFuelTank>);
    setTypeCreator('subs', 'fsrc', &createOfType<CFuelSource>);
    setTypeCreator('subs', 'fAPU', &createOfType<CAPUFuelSource>);
    setTypeCreator('subs', 'fmnt', &createOfType<CFuelManagement>);
    // The subsystem type; the groups' crossfeed numbers share the tag only.
    setTypeCreator('subs', 'xfed', &createOfType<CCrossfeedControl>);
    setTypeCreator('subs', 'fimb', &createOfType<CFuelImbalance>);
}

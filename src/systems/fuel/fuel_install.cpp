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

CFuelManager& fuelManagerOf(CEquipment& item) { return static_cast<CFuelManager&>(item); }

template <class T> CStreamableObject* createFuelSubsystem() { return new (std::nothrow) T; }

void installFuelManagerEntry()
{
    SMassEntry& entry = gVehicleEquipmentHooks.fuel;
    entry.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CFuelManager(&vehicle); };
    entry.clone = [](const CEquipment& item, CVehicle& vehicle) -> CEquipment* {
        CFuelManager* copy = static_cast<const CFuelManager&>(item).Clone();
        copy->SetOwner(&vehicle);
        return copy;
    };
    // A vehicle entry without a group leaves the vehicle without fuel.
    entry.holdsNothing = [](CEquipment& item) { return fuelManagerOf(item).IsEmpty() != 0; };
    entry.initialize = [](CEquipment& item) { fuelManagerOf(item).Initialize(); };
    entry.step = [](CEquipment& item, double dt) { fuelManagerOf(item).Update(dt); };
    entry.massProperties = [](CEquipment& item, double& mass, SVector& moment, SVector& inertia) {
        fuelManagerOf(item).GetMassProperties(mass, moment, inertia);
    };
}

} // namespace

void installFuelSystems()
{
    installFuelManagerEntry();
    setTypeCreator('subs', 'fgag', &createFuelSubsystem<CFuelGage>);
    setTypeCreator('subs', 'fflw', &createFuelSubsystem<CFuelflowGage>);
    setTypeCreator('subs', 'fprs', &createFuelSubsystem<CFuelPressureGage>);
    setTypeCreator('subs', 'fpsw', &createFuelSubsystem<CFuelPumpControl>);
    setTypeCreator('subs', 'edfp', &createFuelSubsystem<CEngineFuelPump>);
    setTypeCreator('subs', 'ftnk', &createFuelSubsystem<CFuelTank>);
    setTypeCreator('subs', 'fsrc', &createFuelSubsystem<CFuelSource>);
    setTypeCreator('subs', 'fAPU', &createFuelSubsystem<CAPUFuelSource>);
    setTypeCreator('subs', 'fmnt', &createFuelSubsystem<CFuelManagement>);
    // The subsystem type; the groups' crossfeed numbers share the tag only.
    setTypeCreator('subs', 'xfed', &createFuelSubsystem<CCrossfeedControl>);
    setTypeCreator('subs', 'fimb', &createFuelSubsystem<CFuelImbalance>);
}

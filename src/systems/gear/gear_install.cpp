/*
 * Connects the gear code to the vehicle and subsystem frameworks. The gear entry of
 * gVehicleEquipmentHooks receives lambdas that create, copy or drive a CGearManager through the
 * general CEquipment type. The gear and light subsystem types are then registered as creators
 * under 'subs', each by its own kSignature.
 */
#include "systems/gear/gear_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "systems/gear/gear_control.h"
#include "systems/gear/gear_manager.h"
#include "systems/lights/lights.h"

namespace {

// The cast is unchecked, so the item must be one that this entry's create or clone made.
CGearManager& gearManagerOf(CEquipment& item) { return static_cast<CGearManager&>(item); }


template <class T> void installGearSubsystem() { setTypeCreator('subs', T::kSignature, &createOfType<T>); }

void installGearManagerEntry()
{
    SGearEntry& entry = gVehicleEquipmentHooks.gear;
    entry.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CGearManager(&vehicle); };
    entry.clone = [](const CEquipment& item, CVehicle& vehicle) -> CEquipment* {
        CGearManager* copy = static_cast<const CGearManager&>(item).Clone();
        // The copy still points at the source's vehicle. This call gives it the new owner and
        // hands its parts that vehicle's model.
        copy->SetVehicle(&vehicle);
        return copy;
    };
    // The vehicle's model may come after the gear in its file: the parts
    // take it now.
    entry.initialize = [](CEquipment& item) {
        CGearManager& manager = gearManagerOf(item);
        manager.SetVehicle(manager.GetVehicle());
        manager.Settle();
    };
    entry.step = [](CEquipment& item, double dt) { gearManagerOf(item).Update(dt); };
    entry.postStep = [](CEquipment& item) { gearManagerOf(item).CheckSpeedLimits(); };
    entry.raise = [](CEquipment& item) { gearManagerOf(item).SetAllUp(); };
    entry.toggle = [](CEquipment& item) { gearManagerOf(item).ToggleAll(); };
    entry.isDown = [](CEquipment& item) { return gearManagerOf(item).AllDown(); };
    entry.isUp = [](CEquipment& item) { return gearManagerOf(item).AllUp(); };
    // Answers 1 even when value is null. The travel runs from 0 for up to 1 for down.
    entry.position = [](CEquipment& item, double* value) {
        if (value) *value = gearManagerOf(item).GetTravel();
        return 1;
    };
}

} // namespace

void installGearAndLights()
{
    installGearManagerEntry();
    installGearSubsystem<CGearControl>();
    installGearSubsystem<CGearWarning>();
    installGearSubsystem<CBrakeControl>();
    installGearSubsystem<CExteriorLight>();
    installGearSubsystem<CGearLight>();
    installGearSubsystem<CLightSettingState>();
}

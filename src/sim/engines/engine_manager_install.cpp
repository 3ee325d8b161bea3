// The engine manager as the vehicles' 'engm' equipment.
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/engines/engine_model_support.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

// The downcast is unchecked: the hooks below may only be given items that this entry's create or
// clone made.
CEngineManager& manager(CEquipment& item) { return static_cast<CEngineManager&>(item); }

// Passes 1 and 2 have their own lists; any other number is treated as the third pass.
void addFiles(CEquipment& item, StringList& files, int pass)
{
    if (pass == 1) manager(item).AddFiles(files);
    else if (pass == 2) manager(item).AddFilesPass2(files);
    else manager(item).AddFilesPass3(files);
}

} // namespace

// Fills the engine entry of the vehicle equipment hooks, so that vehicles can work with the
// manager through CEquipment alone. The lambdas capture nothing and get the item with each call,
// so one entry serves all vehicles. The engine creators are registered here too, before any hook
// can be used.
void installEngineManager()
{
    registerEngineTypes();
    registerEngineModels();
    SEngineEntry& entry = gVehicleEquipmentHooks.engine;
    // The caller receives a new object to own; the tag plays no part in the choice.
    entry.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CEngineManager(&vehicle); };
    entry.clone = [](const CEquipment& item, CVehicle& vehicle) -> CEquipment* {
        // The copy is tied to the receiving vehicle before it is handed over, so it does not go
        // out with the source's vehicle.
        CEngineManager* copy = static_cast<const CEngineManager&>(item).Clone();
        copy->SetVehicle(&vehicle);
        return copy;
    };
    // A vehicle entry that defines no engine leaves the vehicle without a manager.
    entry.holdsNothing = [](CEquipment& item) { return manager(item).GetEngineCount() == 0; };
    entry.initialize = [](CEquipment& item) { manager(item).InitializeEngines(); };
    entry.step = [](CEquipment& item, double dt) { manager(item).Simulate(dt); };
    entry.addFiles = &addFiles;
    entry.engineState = [](CEquipment& item, int32_t n) { return manager(item).GetEngineState(n); };
    entry.engineCount = [](CEquipment& item) { return static_cast<int32_t>(manager(item).GetEngineCount()); };
    entry.allRunning = [](CEquipment& item) { return manager(item).AreEnginesAllRunning() != 0; };
    entry.anyRunning = [](CEquipment& item) { return manager(item).IsAnyEngineRunning() != 0; };
    entry.throttle = [](CEquipment& item, int32_t n) { return static_cast<float>(manager(item).GetThrottle(n)); };
    // Force is 0, so the value goes through each control's ordinary Set and not SetUnconditional.
    entry.setAllThrottles = [](CEquipment& item, float value) { manager(item).SetAllThrottles(value, 0); };
    entry.lockThrottles = [](CEquipment& item, bool lock) {
        if (lock) manager(item).LockThrottles();
        else manager(item).UnlockThrottles();
    };
    entry.setIcing = [](CEquipment& item, int on) { manager(item).SetIcing(on); };
    // The hook returns nothing, so the earlier state that EnableControls reports is dropped here.
    entry.enableControls = [](CEquipment& item, int on) { manager(item).EnableControls(on); };
    entry.setControlsActive = [](CEquipment& item, int on) { manager(item).SetControlsActive(on); };
    entry.bindKeys = [](CEquipment& item, bool bind) {
        if (bind) manager(item).BindKeys();
        else manager(item).UnbindKeys();
    };
    // Only marks the lever sets; they are rebuilt in the next UpdateControls.
    entry.refreshControls = [](CEquipment& item) { manager(item).InvalidateControlSets(); };
    entry.drawDebugText = [](CEquipment& item, int& x, int& y) { manager(item).DrawDebugText(&x, &y); };
}

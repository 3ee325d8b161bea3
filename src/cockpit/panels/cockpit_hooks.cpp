/*
 * Fills the tables of callbacks through which the vehicle, the cockpit camera and the situation
 * reach a cockpit they hold only as an opaque item. Almost every callback casts that item to
 * CCockpitManager and forwards the call, turning integer flags into bool on the way. The cast is
 * unchecked, so an item handed to these callbacks must come from the create or clone installed
 * here. Nothing is kept per cockpit in this code: the state lives in the manager, apart from the
 * global settings useIFRPanels and gCockpitDisplay.
 */
#include "cockpit/panels/cockpit_hooks.h"

#include <string>

#include "cockpit/panel_report.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/panels/cockpit_window.h"
#include "scenery/cameras/cockpit_camera.h"
#include "scenery/objects/model_object.h"
#include "shell/startup/settings.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

// The vehicle's cockpit item is always a manager the entry's create made.
CCockpitManager& manager(CEquipment& item) { return static_cast<CCockpitManager&>(item); }

// The cockpit camera holds the vehicle's item as an opaque pointer.
CCockpitManager& managerOf(void* item) { return manager(*static_cast<CStreamableObject*>(item)); }

// A pass other than 1 to 3 leaves the list as it was.
void collectFiles(CEquipment& item, StringList& files, int pass)
{
    CCockpitManager& cockpit = manager(item);
    switch (pass) {
    case 1: cockpit.CollectPanelFiles(files); break;
    case 2: cockpit.CollectSecondaryFiles(files); break;
    case 3: cockpit.CollectSharedFiles(files); break;
    default: break;
    }
}

// Only a press (kind 0) passes capture on; drag, move and release leave the caller's pointer
// untouched. An unknown kind gives 0, the same answer as a manager without a current panel.
int passMouse(CEquipment& item, int kind, int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    CCockpitManager& cockpit = manager(item);
    switch (kind) {
    case 0: return cockpit.OnMouseDown(x, y, buttons, capture);
    case 1: return cockpit.OnMouseDrag(x, y, buttons);
    case 2: return cockpit.OnMouseMove(x, y);
    case 3: return cockpit.OnMouseUp(x, y, buttons);
    default: return 0;
    }
}

// The files of a panel the vehicle only names (its mini panel).
void namedPanelFiles(const char* name, StringList& files)
{
    // Null is tested before the name is examined, and again in the message, because a std::string
    // cannot be joined with a null pointer.
    if (!name || !isSafeDataFileName(name)) {
        reportPanelProblem(std::string("Mini panel file \"") + (name ? name : "") +
            "\" is not a file name inside the data folders; its files are not listed.");
        return;
    }
    // A temporary panel without an owner, outside any manager and gone when the function returns.
    // Unlike the manager's collectors, this asks it for its files without activating it.
    CCockpit panel;
    panel.Init(name, STag());
    panel.CollectPanelFiles(files);
}

void installVehicleEntry()
{
    SCockpitEntry& entry = gVehicleEquipmentHooks.cockpit;
    // The new manager is empty; its panels come later, one for each 'ckpt' entry that ReadTag
    // accepts. The tag argument is not used.
    entry.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CCockpitManager(&vehicle); };
    entry.clone = [](const CEquipment& item, CVehicle& vehicle) -> CEquipment* {
        // Clone gives a manager whose panels have no owner. SetOwner must follow, or the copy's
        // panels would not belong to the new vehicle and OwnerIsUser would stay false for it.
        CCockpitManager* copy = static_cast<const CCockpitManager&>(item).Clone();
        copy->SetOwner(&vehicle);
        return copy;
    };
    entry.holdsNothing = [](CEquipment& item) { return manager(item).GetCount() == 0; };
    entry.initialize = [](CEquipment& item) { manager(item).UpdateAllGauges(); };
    entry.addFiles = &collectFiles;
    entry.shutdown = [](CEquipment& item) { manager(item).ResetAllGauges(); };
    entry.setActive = [](CEquipment& item, int on) { manager(item).Activate(on != 0); };
    entry.deactivateAll = [](CEquipment& item) { manager(item).DeactivateAll(); };
    entry.cameraUpdate = [](CEquipment& item) { manager(item).UpdateScroll(); };
    entry.switchPanelMode = [](CEquipment& item) {
        // Flipped before the reload, so that the panels are read again under the new setting.
        useIFRPanels = !useIFRPanels;
        manager(item).ReloadAll(true);
    };
    entry.refresh = [](CEquipment& item) {
        if (gCockpitDisplay) manager(item).ShowAll();
        else manager(item).HideAll();
    };
    entry.draw2D = [](CEquipment& item, int flag) { manager(item).Draw(flag); };
    entry.draw3D = [](CEquipment& item) { manager(item).DrawModelPass(); };
    entry.hasCockpits = [](CEquipment& item) { return manager(item).GetCount() > 0; };
    entry.cameraView = [](CEquipment& item, int32_t view) {
        // The view number is a panel's tag code; the cast keeps its bits. The result is dropped,
        // so a number that matches no panel simply leaves the current one in place.
        manager(item).SelectCockpit(STag(static_cast<uint32_t>(view)), true);
    };
    entry.checklistView = [](CEquipment& item, int32_t what, STag panel, STag gauge, bool shown) {
        CCockpitManager& cockpit = manager(item);
        // An item that names a panel counts as handled even when it is not shown or its panel is
        // not found. With what 0 and a zero panel tag the last line answers false, because only
        // what 1 ends the checklist view.
        if (what == 0 && panel.getCode() != 0) {
            // Out of the cockpit view the item's panel is not forced on.
            if (shown) cockpit.ShowChecklistItem(panel, gauge);
            return true;
        }
        return what == 1 && cockpit.EndChecklistView(shown);
    };
    entry.reloadBitmaps = [](CEquipment& item) { manager(item).ReloadAll(false); };
    entry.mouse = &passMouse;
    entry.panelFiles = &namedPanelFiles;
}

void installCameraHooks()
{
    SCockpitManagerHooks& hooks = gCockpitManagerHooks;
    hooks.activate = [](void* item, int on) { managerOf(item).Activate(on != 0); };
    hooks.selectCockpit = [](void* item, STag panel, int activate) {
        managerOf(item).SelectCockpit(panel, activate != 0);
    };
    // The camera's y is up; a panel's scroll y (the screen row of its top)
    // grows as the panel moves down, uncovering more of the view above.
    hooks.scroll = [](void* item, int32_t dx, int32_t dy) { managerOf(item).ScrollBy(dx, dy); };
    hooks.scrollTo = [](void* item, int32_t x, int32_t y) { managerOf(item).SetScroll(x, y); };
    hooks.getScroll = [](void* item, int32_t& x, int32_t& y) { managerOf(item).GetScroll(x, y); };
    hooks.goHome = [](void* item) { managerOf(item).GoHome(); };
    hooks.lateralValue = [](void* item) { return managerOf(item).GetPanFraction(); };
}

} // namespace

void installCockpitHooks()
{
    installVehicleEntry();
    installCameraHooks();
    gSituationHooks.cockpitTakesPoint = [](CWorldObject* object, int32_t x, int32_t y) {
        // A null object or one that is not a vehicle gives null here, and so the answer false,
        // which also covers a vehicle without a mouse cockpit.
        auto* vehicle = dynamic_cast<CVehicle*>(object);
        CEquipment* cockpit = vehicle ? vehicle->GetMouseCockpit() : nullptr;
        return cockpit && manager(*cockpit).IsPointOnPanel(x, y);
    };
    registerCockpitWindow();
}

#include "systems/network/systems_install.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/objects/type_registry.h"
#include "systems/addons/dll_dependent.h"
#include "systems/cabin/cabin_install.h"
#include "systems/checklists/checklists.h"
#include "systems/container/systems_entry.h"
#include "systems/controls/controls_install.h"
#include "systems/electrical/electrical_install.h"
#include "systems/engine/engine_install.h"
#include "systems/fuel/fuel_install.h"
#include "systems/gear/gear_install.h"
#include "systems/instruments/instruments_install.h"
#include "systems/monitors/monitors_install.h"
#include "systems/network/placeholder_subsystem.h"

namespace {

// The factory holds 125 'subs' types; a creator takes no argument, so each
// placeholder type has a creator of its own, reading its tag from this table.
constexpr size_t kPlaceholderSlots = 125;
STag gPlaceholderTypes[kPlaceholderSlots];

template <size_t kSlot> CStreamableObject* createPlaceholderSubsystem()
{
    return new (std::nothrow) CPlaceholderSubsystem(gPlaceholderTypes[kSlot]);
}

template <size_t... kSlots>
void installPlaceholderSubsystems(std::index_sequence<kSlots...>)
{
    const CreationCallback creators[] = {&createPlaceholderSubsystem<kSlots>...};
    // A row keeps its slot, its place among the 'subs' rows, however often
    // this runs.
    size_t slot = 0;
    for (const STypeRegistryRow& row : gTypeRegistryRows) {
        if (row.baseType != 'subs' || slot == kPlaceholderSlots) continue;
        const STag type(row.subType);
        gPlaceholderTypes[slot] = type;
        // A family that has landed has set its own creator.
        if (!getTypeCreator('subs', type)) setTypeCreator('subs', type, creators[slot]);
        ++slot;
    }
}

CStreamableObject* createDependent() { return new (std::nothrow) CDependent; }

} // namespace

void installSystems()
{
    installChecklists();
    setTypeCreator('subs', 'dpnd', &createDependent);

    // ---- the container and the electrical panel parts
    installSystemsContainer();
    installElectricalSubsystems();
    // ---- end of the container and the electrical panel parts

    // ---- the checklist window's reads of the vehicle's checklists
    installChecklistReads();
    // ---- end of the checklist window's reads

    // ---- fuel: the vehicles' 'fman' item and the fuel subsystems
    installFuelSystems();
    // ---- end of fuel

    // ---- engines: instruments, levers, ignition and the electrical sources
    installEngineSystems();
    // ---- end of engines

    // ---- flight controls: surfaces, trims, flaps, air brakes, stall warning, monitors
    installFlightControls();
    // ---- end of flight controls

    // ---- gear and lights: the vehicles' 'germ' item, gear control, gear
    // warning, brakes, exterior, gear and setting lights
    installGearAndLights();
    // ---- end of gear and lights

    // ---- instruments: pitot-static, vacuum, gyros and compass, de-ice and anti-ice
    installInstrumentSystems();
    // ---- end of instruments

    // ---- cabin and panels: pressurization, cabin air, cowl flaps, wipers, clock/OAT, radio panels
    installCabinSystems();
    // ---- end of cabin and panels

    // ---- engine and flight monitors: true airspeed and temperature display, fast/slow meter
    installMonitorSystems();
    // ---- end of engine and flight monitors

    // Until its class is built, every other type is a dependent that keeps
    // what it cannot read.
    installPlaceholderSubsystems(std::make_index_sequence<kPlaceholderSlots>());
    // The dependents add-ons make, and the add-on services on them.
    installDLLDependents();
}

#include "systems/network/systems_install.h"

#include <new>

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
#include "systems/network/dependent.h"

namespace {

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

    // The dependents add-ons make, and the add-on services on them.
    installDLLDependents();
}

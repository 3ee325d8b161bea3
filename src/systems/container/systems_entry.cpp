// The vehicle's 'elec' entry and the airplane's whole-systems calls, both
// answered by the vehicle's system container.
#include "systems/container/systems_entry.h"

#include <new>

#include "foundation/objects/event_message.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "systems/container/systems.h"

namespace {

CSystems& containerOf(CEquipment& item) { return static_cast<CSystems&>(item); }

CSystems* containerOf(const CVehicle& vehicle) { return dynamic_cast<CSystems*>(vehicle.GetSystems()); }

// The vehicle reads into the container once it is bound, and hands it every
// message that it does not take itself.
CEquipment* bindToVehicle(CSystems* systems, CVehicle& vehicle)
{
    if (!systems) return nullptr;
    systems->SetVehicle(&vehicle);
    vehicle.AddReceiver(systems);
    return systems;
}

CEquipment* createSystems(CVehicle& vehicle, STag type)
{
    return bindToVehicle(new (std::nothrow) CSystems(type), vehicle);
}

CEquipment* cloneSystems(const CEquipment& item, CVehicle& vehicle)
{
    auto& source = const_cast<CSystems&>(static_cast<const CSystems&>(item));
    CSystems* copy = source.Clone();
    if (!bindToVehicle(copy, vehicle)) return nullptr;
    // The subsystem copies still refer to what the original's refer to: its
    // fuel manager, engines and dependents, which may go before the copy
    // does. Bound again here, to the copy's own (the vehicle copies its fuel,
    // engines and gear first), before the copy runs a frame.
    copy->Initialize();
    return copy;
}

bool systemsHoldNothing(CEquipment& item) { return containerOf(item).HoldsNothing(); }
STag systemsType(CEquipment& item) { return containerOf(item).GetId(); }
void initializeSystems(CEquipment& item) { containerOf(item).Initialize(); }
void simulateSystems(CEquipment& item) { containerOf(item).SimulateSystems(); }
void updateSystems(CEquipment& item) { containerOf(item).UpdateSystems(); }
void updateControlSystems(CEquipment& item, double) { containerOf(item).UpdateControlSystems(); }

void addSystemsFiles(CEquipment& item, StringList& files, int pass)
{
    if (pass == 1) containerOf(item).AddSoundFiles(files);
}

void systemsSound(CEquipment& item, int what)
{
    // Subsystem sounds are not placed in the scene: nothing to update.
    if (what == 1) containerOf(item).PauseSystems();
    else if (what == 2) containerOf(item).ResumeSystems();
}

// A new place: the subsystems that depend on it (the clock's time zone)
// take it.
void restartSystems(CEquipment& item) { containerOf(item).NotifyHookD(); }
int powerUpSystems(CEquipment& item) { return containerOf(item).RequestSubstituteStart(); }
// Nothing of the container belongs to the cockpit yet.
void dropCockpitParts(CEquipment&) { }
void* systemsChecklists(CEquipment& item) { return containerOf(item).GetChecklists(); }

void* findSubsystem(CEquipment& item, uint32_t unit, uint32_t hardware, int flag)
{
    return containerOf(item).FindResponder(STag(unit), static_cast<int32_t>(hardware), flag);
}

void* findSubsystemOfType(CEquipment& item, uint32_t type)
{
    return containerOf(item).FindSubsystemOfType(STag(type));
}

void startEngines(CVehicle& vehicle)
{
    if (CSystems* systems = containerOf(vehicle)) systems->EngineStart();
}

void stopEngines(CVehicle& vehicle)
{
    if (CSystems* systems = containerOf(vehicle)) systems->EngineStop();
}

void configure(CVehicle& vehicle, int32_t phase)
{
    if (CSystems* systems = containerOf(vehicle)) systems->Configure(phase);
}

// A message to every system of the autopilot's axes: system 'AXIS',
// hardware 7, the item in the data tag.
int sendAutopilotMessage(CSystems& systems, int32_t action, STag item, EventMessage& message)
{
    message.SetUser(EventMessage::HARDWARE, kAutopilotHardware);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(item.getCode()));
    message.SetId(action);
    message.SetGroup(0);
    message.SetSystem(static_cast<int32_t>(kAutopilotSystem));
    message.SetReceiver(nullptr);
    const int answer = systems.Distribute(action, 0, &message);
    message.SetResult(answer);
    return answer;
}

bool getData(CVehicle& vehicle, STag item, int32_t& value)
{
    CSystems* systems = containerOf(vehicle);
    if (!systems) return false;
    EventMessage message(systems);
    message.SetInt(0);
    if (sendAutopilotMessage(*systems, 'getd', item, message) != 1) return false;
    message.GetInt(value);
    return true;
}

void setData(CVehicle& vehicle, STag item, int32_t value)
{
    CSystems* systems = containerOf(vehicle);
    if (!systems) return;
    EventMessage message(systems);
    message.SetInt(value);
    sendAutopilotMessage(*systems, 'setd', item, message);
}

bool flightDirector(CVehicle& vehicle, double& pitch, double& roll)
{
    CSystems* systems = containerOf(vehicle);
    if (!systems) return false;
    EventMessage message(systems);
    message.SetInt(0);
    if (sendAutopilotMessage(*systems, 'getd', STag('apOn'), message) != 1) return false;
    auto* panel = dynamic_cast<CAutopilotPanelRole*>(message.GetReceiver());
    if (!panel) return false;
    pitch = panel->GetFlightDirectorPitch();
    roll = panel->GetFlightDirectorRoll();
    return true;
}

// What the vehicle does not take itself of its gauges' requests. The
// subsystems reach each other by their own links: their messages coming
// round through the vehicle are not handed back.
int systemsMessage(CEquipment& item, int32_t id, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    CEventHandler* sender = message->GetSender();
    if (dynamic_cast<CSubsystem*>(sender) || sender == static_cast<CEventHandler*>(&containerOf(item))) return 0;
    return containerOf(item).ReceiveMessage(id, group, message);
}

} // namespace

void installSystemsContainer()
{
    SSystemsEntry& entry = gVehicleEquipmentHooks.systems;
    entry.create = &createSystems;
    entry.clone = &cloneSystems;
    entry.holdsNothing = &systemsHoldNothing;
    entry.initialize = &initializeSystems;
    entry.step = &updateControlSystems;
    entry.postStep = &updateSystems;
    entry.addFiles = &addSystemsFiles;
    entry.typeOf = &systemsType;
    entry.subStep = &simulateSystems;
    entry.powerUp = &powerUpSystems;
    entry.restart = &restartSystems;
    entry.dropCockpitParts = &dropCockpitParts;
    entry.checklists = &systemsChecklists;
    entry.findSubsystem = &findSubsystem;
    entry.findSubsystemOfType = &findSubsystemOfType;
    entry.sound = &systemsSound;
    entry.receiveMessage = &systemsMessage;

    gAircraftSystemsHooks.start = &startEngines;
    gAircraftSystemsHooks.stop = &stopEngines;
    gAircraftSystemsHooks.configure = &configure;
    gAircraftSystemsHooks.getData = &getData;
    gAircraftSystemsHooks.setData = &setData;
    gAircraftSystemsHooks.flightDirector = &flightDirector;
}

// The container's checklist sequences: engine start and stop with the
// checklists that follow each engine, configurations and delayed checklists.
#include <cstdio>
#include <iterator>

#include "platform/assertion.h"
#include "foundation/errors/vrk_exception.h"
#include "shell/startup/settings.h"
#include "sim/engines/engine_manager.h"
#include "systems/container/check_set_manager.h"
#include "systems/container/systems.h"
#include "systems/container/systems_entry.h"
#include "foundation/text/string_list.h"
#include "sim/vehicle/vehicle_equipment.h"

// Drives engine start and stop as a state machine over startState and engineNumber, while the
// checklist manager carries out the steps. EngineStart and EngineStop queue a checklist and enter
// kStarting or kStopping. PostEngineStart and PostEngineStop, called from UpdateSystems, watch the
// engines, run the follow-up checklist and return to kIdle. In engineNumber a positive value
// awaits one engine, a negative one all engines and 0 none. RunChecklist does not test checklists,
// so its callers do.
void CSystems::RunChecklist(const char* name)
{
    checklists->SetMode(QuickStarts);
    checklists->Run(name);
}

void CSystems::SubstituteEngineStart()
{
    if (!checklists) return;
    checklists->SetMode(substituteStart);
    checklists->Clear();
    checklists->Run("SubstituteEngineStart");
}

void CSystems::EngineStart()
{
    if (startState == kIdle) {
        // An engine already turning is stopped before the start.
        CEngineManager* engines = EngineManager();
        // Leaving kIdle makes the test below return, so this call starts nothing; UpdateSystems
        // sees kStopPending and calls EngineStop.
        if (engines && !engines->AreEnginesAllStopped()) startState = kStopPending;
    }
    if (!checklists || startState != kIdle) return;
    checklists->SetMode(QuickStarts);
    checklists->Clear();
    checklists->Run("EngineStart");
    startState = kStarting;
}

void CSystems::EngineStop()
{
    if (startState == kIdle) {
        CEngineManager* engines = EngineManager();
        if (engines && !engines->AreEnginesAllRunning()) startState = kStopPending;
    }
    if (!checklists) return;
    // kStopPending passes, so a stop marked just above begins in this same call. A sequence in
    // kStarting or kStopping is not interrupted.
    if (startState != kIdle && startState != kStopPending) return;
    // Drops a number left from a start, so that PostEngineStop waits for an engine named during
    // this stop.
    engineNumber = 0;
    checklists->SetMode(QuickStarts);
    checklists->Clear();
    checklists->Run("EngineStop");
    startState = kStopping;
}

void CSystems::AdvanceChecklists()
{
    if (checklists) checklists->Advance(GetFrameTime());
}

void CSystems::Configure(int32_t kind)
{
    static const char* const kNames[] = {"ConfigureClean", "ConfigureTakeoff", "ConfigureLanding", "ConfigureTaxi",
        "ConfigureRollout", "ConfigureSlowFlight"};
    // The kind is an index into the table: 2 runs "ConfigureLanding", while -1 and 6 do nothing.
    if (!checklists || kind < 0 || kind >= static_cast<int32_t>(std::size(kNames))) return;
    checklists->SetMode(1);
    checklists->Clear();
    checklists->Run(kNames[kind]);
}

int32_t CSystems::RequestSubstituteStart()
{
    // Just a request; the next UpdateSystems of a fully simulated vehicle carries it out and
    // clears it.
    substituteStart = 1;
    return substituteStart;
}

void CSystems::InstantEngineStart()
{
    CEngineManager* engines = EngineManager();
    if (!engines) {
        platform::checkFailed("vehicle->engine", ZAV_SOURCE_FILE, __LINE__);
        return;
    }
    engines->PresetAllRunning();
}

void CSystems::PostEngineStart()
{
    if (startState != kStarting || engineNumber == 0 || !checklists) return;
    CEngineManager* engines = EngineManager();
    if (!engines) {
        engineNumber = 0;
        return;
    }
    if (engineNumber > 0) {
        const int n = engineNumber;
        if (engines->IsEngineRunning(n)) {
            // Engine 2 gives "PostEngine2Start"; 48 characters hold any int.
            char name[48];
            std::snprintf(name, sizeof name, "PostEngine%dStart", n);
            RunChecklist(name);
            engineNumber = 0;
        } else if (!engines->GetStarter(n)) {
            // The starter let go before the engine caught: stop it on the
            // next update.
            startState = kStopPending;
        }
    } else if (engines->AreEnginesAllRunning()) {
        engineNumber = 0;
        RunChecklist("PostEngineStart");
    }
    // With one of two engines running the state stays kStarting, ready for the next engine number.
    if (engines->AreEnginesAllRunning()) startState = kIdle;
}

void CSystems::PostEngineStop()
{
    if (startState != kStopping || !checklists) return;
    CEngineManager* engines = EngineManager();
    if (!engines) return;
    if (engineNumber < 0) {
        if (engines->AreEnginesAllOff()) {
            engineNumber = 0;
            RunChecklist("PostEngineStop");
        }
    } else if (engineNumber > 0) {
        const int n = engineNumber;
        if (engines->IsEngineOff(n)) {
            char name[48];
            std::snprintf(name, sizeof name, "PostEngine%dStop", n);
            RunChecklist(name);
            engineNumber = 0;
        }
    }
    if (engines->AreEnginesAllStopped()) startState = kIdle;
}

void CSystems::RunPendingChecklist()
{
    if (pendingName.getLength() == 0) return;
    // With a delay of 0.05 and frames of 0.02 the rest is 0.03, 0.01, then below zero, so the
    // checklist runs on the third call.
    pendingDelay -= static_cast<float>(GetFrameTime());
    if (pendingDelay > 0.0f) return;
    pendingDelay = 0.0f;
    if (checklists) RunChecklist(pendingName.getText());
    pendingName = VRKStr("");
}

// ---------------------------------------------------------------- the checklist window's reads

namespace {

// The cast is unchecked, so the item must be a CSystems.
CCheckSetManager* checklistsOf(CEquipment& item) { return static_cast<CSystems&>(item).GetChecklists(); }

int32_t checklistCount(CEquipment& item)
{
    CCheckSetManager* checklists = checklistsOf(item);
    if (!checklists) return 0;
    StringList names;
    checklists->GetChecklistNames(names);
    return names.count();
}

// The index counts from 0. On false, name and items are left untouched.
bool checklistAt(CEquipment& item, int32_t index, VRKStr& name, StringList& items)
{
    CCheckSetManager* checklists = checklistsOf(item);
    if (!checklists || index < 0) return false;
    StringList names;
    checklists->GetChecklistNames(names);
    if (index >= names.count()) return false;
    // The list counts from 1.
    name = *names.at(static_cast<uint16_t>(index + 1));
    checklists->GetChecklistItems(name.getText(), items);
    return true;
}

} // namespace

void installChecklistReads()
{
    gVehicleEquipmentHooks.systems.checklistCount = &checklistCount;
    gVehicleEquipmentHooks.systems.checklistAt = &checklistAt;
}

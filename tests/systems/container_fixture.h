#pragma once
// A vehicle whose 'elec' block is read into the real system container, with
// a frame time the test sets, a checklist manager that records what it is
// asked, an engine manager whose engines the test scripts, and subsystems
// that record their updates and messages.
#include <memory>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls_fixtures.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "shell/startup/settings.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"
#include "systems/container/check_set_manager.h"
#include "systems/container/systems.h"
#include "systems/container/systems_entry.h"
#include "systems/electrical/battery.h"
#include "systems/network/dependent.h"
#include "systems/network/systems_install.h"

namespace container_test {

// The creators of one base type's rows as they were, put back afterwards.
class CreatorsRestored {
public:
    explicit CreatorsRestored(uint32_t baseType = 'subs')
        : mBaseType(baseType)
    {
        for (const STypeRegistryRow& row : gTypeRegistryRows) {
            if (row.baseType == baseType) mSaved.emplace_back(STag(row.subType), getTypeCreator(baseType, row.subType));
        }
    }
    ~CreatorsRestored()
    {
        for (const auto& [type, creator] : mSaved) setTypeCreator(mBaseType, type, creator);
    }
    CreatorsRestored(const CreatorsRestored&) = delete;
    CreatorsRestored& operator=(const CreatorsRestored&) = delete;

private:
    uint32_t mBaseType;
    std::vector<std::pair<STag, CreationCallback>> mSaved;
};

// A container whose frames last as long as the test says.
class TimedSystems : public CSystems {
public:
    using CSystems::CSystems;
    double frameTime = 0.125;

protected:
    double GetFrameTime() const override { return frameTime; }
};

// Every call the container makes of its checklists, as lines.
inline std::vector<std::string>& checklistCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

class RecordingChecklists : public CCheckSetManager {
public:
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag != 'ckls') return CStreamableObject::ReadTag(tag, stream);
        VRKStr name;
        stream.ReadString(name);
        names.push_back(name.getText());
        return kTagHandled;
    }
    void WriteTags(CStream& stream) override
    {
        for (const std::string& name : names) {
            stream.WriteTag('ckls', "-- checklist --");
            stream.WriteString(VRKStr(name.c_str()));
        }
    }
    CCheckSetManager* Clone() const override
    {
        auto* copy = new RecordingChecklists;
        copy->names = names;
        return copy;
    }
    void Bind(CEventHandler* handler) override { bound = handler; }
    void AddSoundFiles(StringList&) override { }
    void SetMode(int32_t mode) override { checklistCalls().push_back("mode " + std::to_string(mode)); }
    void Clear() override { checklistCalls().push_back("clear"); }
    void Run(const char* name) override { checklistCalls().push_back(std::string("run ") + name); }
    void Advance(double) override { }
    bool IsRunning() const override { return running; }
    void GetChecklistNames(StringList& list) const override
    {
        for (const std::string& name : names) list.add(new VRKStr(name.c_str()));
    }
    void GetChecklistItems(const char* name, StringList& list) const override
    {
        const auto found = items.find(name);
        if (found == items.end()) return;
        for (const std::string& text : found->second) list.add(new VRKStr(text.c_str()));
    }

    static CCheckSetManager* create() { return new RecordingChecklists; }

    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> items;
    CEventHandler* bound = nullptr;
    static inline bool running = false;
};

// Engines whose states the test sets (1 OFF, 2 RUNNING, 3 STOPPING).
class ScriptedEngines : public CEngineManager {
public:
    explicit ScriptedEngines(CVehicle* vehicle) : CEngineManager(vehicle) { }
    int AreEnginesAllStopped() override { return all([](int32_t s) { return s == kEngineOff || s == kEngineStopping; }); }
    int AreEnginesAllRunning() override { return all([](int32_t s) { return s == kEngineRunning; }); }
    int AreEnginesAllOff() override { return all([](int32_t s) { return s == kEngineOff; }); }
    int IsEngineRunning(int n) override { return state(n) == kEngineRunning; }
    int IsEngineOff(int n) override { return state(n) == kEngineOff; }
    int GetStarter(int n) override { return n >= 1 && n <= static_cast<int>(starters.size()) ? starters[n - 1] : 0; }
    void PresetAllRunning() override
    {
        ++instantStarts;
        for (int32_t& s : states) s = kEngineRunning;
    }

    std::vector<int32_t> states;
    std::vector<int> starters;
    int instantStarts = 0;

private:
    template <class Test> int all(Test test) const
    {
        for (int32_t s : states) {
            if (!test(s)) return 0;
        }
        return 1;
    }
    int32_t state(int n) const { return n >= 1 && n <= static_cast<int>(states.size()) ? states[n - 1] : kEngineOff; }
};

// A dependent that keeps what reached it.
class RecordingSubsystem : public CDependent {
public:
    explicit RecordingSubsystem(STag type) : CDependent(type) { }
    void Update(double dt) override { updates.push_back(dt); }
    void Simulate(double dt) override { simulations.push_back(dt); }
    void UpdateLoads() override
    {
        ++loadPasses;
        CDependent::UpdateLoads();
    }
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override
    {
        received.push_back(messageId);
        return CDependent::ReceiveMessage(messageId, group, message);
    }
    void SetFlags(int32_t isSimulated, int32_t isControl)
    {
        simulated = isSimulated;
        control = isControl;
    }

    std::vector<double> updates;
    std::vector<double> simulations;
    std::vector<int32_t> received;
    int loadPasses = 0;
};

class RecordingBattery : public CBattery {
public:
    void UpdateLoads() override
    {
        ++loadPasses;
        CBattery::UpdateLoads();
    }
    int loadPasses = 0;
};

// Test types on rows of the factory: 'hist' and 'hifr' record, 'batt' is
// a battery that counts its electrical passes.
inline CStreamableObject* createRecordingHist() { return new RecordingSubsystem(STag('hist')); }
inline CStreamableObject* createRecordingHifr() { return new RecordingSubsystem(STag('hifr')); }
inline CStreamableObject* createRecordingBattery() { return new RecordingBattery; }

// An 'elec' subsystem entry of a type with the items of its object.
inline std::string entry(const char* type, const std::string& items = "")
{
    return std::string("<subs>\n") + type + "\n<bgno>\n" + items + "<endo>\n";
}

// A vehicle whose systems entry is the program's, with a timed container.
class VehicleWithSystems {
public:
    VehicleWithSystems()
    {
        installSystems();
        installSystemsContainer();
        setTypeCreator('subs', 'hist', &createRecordingHist);
        setTypeCreator('subs', 'hifr', &createRecordingHifr);
        setTypeCreator('subs', 'batt', &createRecordingBattery);
        gVehicleEquipmentHooks.systems.create = [](CVehicle& vehicle, STag type) -> CEquipment* {
            auto* systems = new TimedSystems(type);
            systems->SetVehicle(&vehicle);
            vehicle.AddReceiver(systems);
            return systems;
        };
        gVehicleEquipmentHooks.engine.create = [](CVehicle& vehicle, STag) -> CEquipment* {
            return new ScriptedEngines(&vehicle);
        };
        // The scripted engines come from an empty engine block, which the
        // program's entry (when an earlier test installed it) would drop.
        gVehicleEquipmentHooks.engine.holdsNothing = nullptr;
        checklistCalls().clear();
        RecordingChecklists::running = false;
        // The user's airplane: the whole systems simulation.
        vehicle->SetFullSimulation();
    }
    VehicleWithSystems(const VehicleWithSystems&) = delete;
    VehicleWithSystems& operator=(const VehicleWithSystems&) = delete;

    // The vehicle reads an 'elec' item: the type, then the block's object
    // text (between its begin and end lines).
    TimedSystems& read(const std::string& items, STag kind = 'sveh', const char* type = "elec")
    {
        std::string text = std::string(type) + "\n<bgno>\n" + items + "<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), kind, false, kTextStream);
        vehicle->ReadTag('elec', stream);
        return systems();
    }
    // A battery and the checklists, read with the checklist family present.
    TimedSystems& readWithChecklists(const std::string& items = "")
    {
        gCheckSetHooks.create = &RecordingChecklists::create;
        return read(entry("batt") + items + "<chck>\n<bgno>\n<endo>\n");
    }
    // The vehicle becomes an airplane with one wing section, "wing" (stall
    // angle 16), so that the systems that bind to an airplane connect.
    // Before the systems are read.
    template <class Airplane = CAirplane> Airplane& useAirplane()
    {
        auto airplane = std::make_unique<Airplane>();
        controls_test::giveWing(*airplane);
        airplane->SetFullSimulation();
        Airplane& made = *airplane;
        vehicle = std::move(airplane);
        return made;
    }
    // An empty block, for a test to read objects into.
    TimedSystems& create(STag kind = 'sveh') { return read("", kind); }
    TimedSystems& systems() { return *dynamic_cast<TimedSystems*>(vehicle->GetSystems()); }
    ScriptedEngines& engines(std::vector<int32_t> states)
    {
        std::string text = "<bgno>\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        vehicle->ReadTag('engm', stream);
        auto* made = dynamic_cast<ScriptedEngines*>(vehicle->GetEngineManager());
        made->states = std::move(states);
        return *made;
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) systems().UpdateSystems();
    }
    template <class T = RecordingSubsystem> T& at(int32_t position)
    {
        return *dynamic_cast<T*>(systems().GetSubsystem(position));
    }

private:
    CreatorsRestored mCreators;
    test_support::RestoredValue<SVehicleEquipmentHooks> mHooks{gVehicleEquipmentHooks};
    test_support::RestoredValue<SAircraftSystemsHooks> mAircraftHooks{gAircraftSystemsHooks};
    test_support::RestoredValue<SCheckSetHooks> mCheckSetHooks{gCheckSetHooks};

public:
    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
};


// A started container with recording checklists and scripted engines, the
// quick-start setting off.
struct SequenceFixture {
    explicit SequenceFixture(std::vector<int32_t> states)
    {
        QuickStarts = 0;
        systems = &vehicle.readWithChecklists();
        engines = &vehicle.engines(std::move(states));
        systems->Initialize();
    }
    test_support::RestoredValue<int32_t> quick{QuickStarts};
    VehicleWithSystems vehicle;
    TimedSystems* systems = nullptr;
    ScriptedEngines* engines = nullptr;
};

// A message description addressed to a unit of a hardware type, with any
// further items before its end.
inline std::string message(const char* unit, const char* hardware, const std::string& more = "")
{
    return std::string("<bgno>\n<grou>\n") + unit + "\n<user>\nHARDWARE," + hardware + "\n" + more + "<endo>\n";
}

} // namespace container_test

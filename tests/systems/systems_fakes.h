#pragma once
// A vehicle whose systems item is a recording stand-in for the container:
// it counts the electrical-update requests, may hold an open log file, keeps
// the changes published to it and offers every other message to its
// subsystems in list order until one answers.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"
#include "systems/network/dependent.h"
#include "systems/network/subsystem_container.h"

namespace systems_test {

class FakeSystems : public CStreamableObject, public CEventHandler, public CSubsystemContainer {
public:
    ~FakeSystems() override
    {
        if (log) std::fclose(log);
    }
    void RequestElectricalUpdate() override { ++electricalRequests; }
    FILE* GetLogFilePointer() override { return log; }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message) return 0;
        if (id == 'chan') {
            int32_t value = 0;
            message->GetInt(value);
            changes.push_back({group, value});
            return 0;
        }
        for (CSubsystem* subsystem : subsystems) {
            if (static_cast<CEventHandler*>(subsystem) == message->GetSender()) continue;
            if (subsystem->ReceiveMessage(id, group, message) == 1) return 1;
        }
        return 0;
    }
    // What the log holds so far.
    std::string logText() const
    {
        if (!log) return "";
        std::fflush(log);
        std::rewind(log);
        std::string text;
        char buffer[256];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, log)) > 0) text.append(buffer, got);
        return text;
    }

    struct SChange {
        int32_t group;
        int32_t value;
    };
    std::vector<CSubsystem*> subsystems;
    std::vector<SChange> changes;
    int electricalRequests = 0;
    FILE* log = nullptr;
};

// A vehicle (of the class given) that owns a FakeSystems; subsystems added
// are owned here and bound to the vehicle.
template <class Vehicle = CVehicle> class SystemsHarnessOf {
public:
    SystemsHarnessOf()
    {
        gVehicleEquipmentHooks.systems = SSystemsEntry();
        gVehicleEquipmentHooks.systems.create = [](CVehicle&, STag) -> CEquipment* { return new FakeSystems; };
        std::string item = "fake\n<bgno>\n<endo>\n";
        CMemoryStream stream(item.data(), static_cast<int32_t>(item.size()), 'sveh', false, kTextStream);
        vehicle.ReadTag('elec', stream);
        systems = dynamic_cast<FakeSystems*>(vehicle.GetSystems());
        vehicle.AddReceiver(systems);
    }
    ~SystemsHarnessOf()
    {
        owned.clear();
    }
    SystemsHarnessOf(const SystemsHarnessOf&) = delete;
    SystemsHarnessOf& operator=(const SystemsHarnessOf&) = delete;

    template <class T> T& add(std::unique_ptr<T> subsystem)
    {
        T& added = *subsystem;
        added.SetOwner(&vehicle);
        systems->subsystems.push_back(&added);
        owned.push_back(std::move(subsystem));
        return added;
    }
    // A dependent with an address, a hardware type and wires to the unit ids
    // of its asks (all of hardware type `askHardware`).
    CDependent& dependent(const char* unit, HardwareType hardware, std::vector<const char*> asks = {},
        HardwareType askHardware = HW::BUS)
    {
        auto made = std::make_unique<CDependent>();
        made->SetAddress(STag::fromChars(unit), hardware, 1);
        for (const char* ask : asks) made->AddWire(STag::fromChars(ask), askHardware);
        return add(std::move(made));
    }
    // The container's start: initialize, connect, and the first states.
    void start()
    {
        for (CSubsystem* s : systems->subsystems) s->Initialize();
        for (CSubsystem* s : systems->subsystems) s->Connect();
        for (CSubsystem* s : systems->subsystems) s->UpdateState();
    }
    void openLog() { systems->log = std::tmpfile(); }

private:
    test_support::RestoredValue<SSystemsEntry> mRestoreEntry{gVehicleEquipmentHooks.systems};

public:
    Vehicle vehicle;
    FakeSystems* systems = nullptr;

private:
    std::vector<std::unique_ptr<CSubsystem>> owned;
};
using SystemsHarness = SystemsHarnessOf<>;

} // namespace systems_test

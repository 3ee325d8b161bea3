#pragma once
// Fuel models built in code for the fuel tests: tanks from a row of
// settings, groups of tanks, managers of groups.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include <string>
#include <utility>

#include "sim/sim_stream.h"
#include "systems/fuel/fuel_manager.h"
#include "systems_fakes.h"

namespace fuel_test {

struct STank {
    double capacity = 100.0; // pounds
    double quantity = 100.0; // pounds
    int32_t priority = 0;
    int32_t valve = 1;
    int32_t fillOrder = 1;
    SVector position{};
    double leak = 0.0;
    // psi of pump slot 0, switched on when above 0.
    int32_t pumpPressure = 0;
    int32_t group = 0;
};

inline CFuel* makeTank(const STank& wanted)
{
    auto* tank = new CFuel;
    tank->SetCapacity(wanted.capacity);
    tank->SetQuantity(wanted.quantity);
    tank->SetPriority(wanted.priority);
    tank->SetValve(wanted.valve);
    tank->SetFillOrder(wanted.fillOrder);
    tank->SetPosition(wanted.position);
    tank->SetLeakRate(wanted.leak);
    tank->SetGroup(wanted.group);
    if (wanted.pumpPressure > 0) {
        tank->GetPump(0).SetPressure(wanted.pumpPressure);
        tank->SetPump(0, 1);
    }
    return tank;
}

// A group with its cutoff open and pump #1 (slot 1) on at `pumpPressure`
// psi (off when 0).
inline CEngineFuel* makeGroup(std::initializer_list<STank> tanks, int32_t pumpPressure = 5, int32_t cutoff = 1)
{
    auto* group = new CEngineFuel;
    for (const STank& wanted : tanks) group->AddTank(makeTank(wanted));
    group->SetCutoff(cutoff);
    if (pumpPressure > 0) {
        group->GetPump(1).SetPressure(pumpPressure);
        group->SetPump(1, 1);
    }
    return group;
}

// A manager of the groups, initialized.
inline std::unique_ptr<CFuelManager> makeManager(std::initializer_list<CEngineFuel*> groups)
{
    auto manager = std::make_unique<CFuelManager>();
    for (CEngineFuel* group : groups) manager->AddEngineFuel(group);
    manager->Initialize();
    return manager;
}

// Answers 'FUEL' with the fuel manager, as an untyped pointer, as the
// vehicle's system container does.
class FuelDesk : public CSubsystem {
public:
    explicit FuelDesk(CFuelManager* fuel) : CSubsystem('desk'), mFuel(fuel) { }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'refr' || group != 'FUEL' || !mFuel) return 0;
        message->SetVoid(static_cast<CStreamableObject*>(mFuel), this);
        return 1;
    }

private:
    CFuelManager* mFuel;
};

// A vehicle on the stand-in container with a fuel manager (or none), the
// desk that hands it out and a subsystem that sends the tests' messages.
struct FuelBench {
    explicit FuelBench(std::unique_ptr<CFuelManager> made) : manager(std::move(made))
    {
        harness.add(std::make_unique<FuelDesk>(manager.get()));
        asker = &harness.add(std::make_unique<CSubsystem>('askr'));
    }
    // A subsystem read from the items of a stream of the kind.
    template <class T> T& add(const std::string& items, STag kind = 'sveh')
    {
        auto made = std::make_unique<T>();
        sim_test::readObject(*made, "<bgno>\n" + items + "<endo>\n", kind);
        return harness.add(std::move(made));
    }
    CEngineFuel& group(int n) { return *manager->GetEngineFuel(n); }
    // A message of the asker with the address fields.
    EventMessage message(HardwareType hardware, uint32_t datum = 0, int32_t unit = 0, int32_t engine = 0,
        int32_t tank = 0)
    {
        EventMessage made(asker);
        made.SetUser(EventMessage::HARDWARE, hardware);
        made.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        made.SetUser(EventMessage::UNIT, unit);
        made.SetUser(EventMessage::ENGINE, engine);
        made.SetUser(EventMessage::TANK, tank);
        return made;
    }
    // The vehicle flies level and north at the speed (feet per second).
    void fly(double feetPerSecond)
    {
        harness.vehicle.SetBodyVelocity(SVector(0.0, 0.0, feetPerSecond));
        harness.vehicle.PlacementChanged();
    }

    std::unique_ptr<CFuelManager> manager;
    systems_test::SystemsHarness harness;
    CSubsystem* asker = nullptr;
};

} // namespace fuel_test

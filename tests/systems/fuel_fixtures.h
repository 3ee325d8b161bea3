#pragma once
// Fuel models built in code for the fuel tests: tanks from a row of
// settings, groups of tanks, managers of groups.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "systems/fuel/fuel_manager.h"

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

inline CFuel* makeTank(const STank& spec)
{
    auto* tank = new CFuel;
    tank->SetCapacity(spec.capacity);
    tank->SetQuantity(spec.quantity);
    tank->SetPriority(spec.priority);
    tank->SetValve(spec.valve);
    tank->SetFillOrder(spec.fillOrder);
    tank->SetPosition(spec.position);
    tank->SetLeakRate(spec.leak);
    tank->SetGroup(spec.group);
    if (spec.pumpPressure > 0) {
        tank->GetPump(0).SetPressure(spec.pumpPressure);
        tank->SetPump(0, 1);
    }
    return tank;
}

// A group with its cutoff open and pump #1 (slot 1) on at `pumpPressure`
// psi (off when 0).
inline CEngineFuel* makeGroup(std::initializer_list<STank> tanks, int32_t pumpPressure = 5, int32_t cutoff = 1)
{
    auto* group = new CEngineFuel;
    for (const STank& spec : tanks) group->AddTank(makeTank(spec));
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

} // namespace fuel_test

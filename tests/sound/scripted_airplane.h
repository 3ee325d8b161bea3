#pragma once
// An airplane whose engine manager holds engines the test scripts: their
// run state and sound ratios. The manager is read empty through the
// vehicles' engine entry, which the caller keeps (and restores).
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace sound_test {

class ScriptedEngine : public CEngine {
public:
    ScriptedEngine() : CEngine(STag('scrp')) { }
    int32_t state = 1;
    float rpm = 1.0f;
    float shaft = 1.0f;
    float spool = 1.0f;
    int32_t GetState() override { return state; }
    float GetRPMFactor() override { return rpm; }
    float GetShaftFactor() override { return shaft; }
    float GetSpoolFactor() override { return spool; }
};

// A new airplane with `count` scripted engines (none: no engine manager);
// the engines go into `engines`, owned by the airplane.
inline std::unique_ptr<CAirplane> makeScriptedAirplane(int count, std::vector<ScriptedEngine*>& engines)
{
    auto airplane = std::make_unique<CAirplane>();
    engines.clear();
    if (count <= 0) return airplane;
    gVehicleEquipmentHooks.engine.create = [](CVehicle& owner, STag) -> CEquipment* {
        return new CEngineManager(&owner);
    };
    // The engines join after the manager is read empty.
    gVehicleEquipmentHooks.engine.holdsNothing = nullptr;
    std::string text = "<bgno>\n<endo>\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
    airplane->ReadTag('engm', stream);
    CEngineManager* manager = engineManagerOf(*airplane);
    for (int i = 0; manager && i < count; ++i) {
        auto* engine = new ScriptedEngine;
        manager->AddEngine(engine);
        engines.push_back(engine);
    }
    return airplane;
}

} // namespace sound_test

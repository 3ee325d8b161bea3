// A piston engine model started with its key on a live bus: it cranks, runs,
// the key springs back, and once the throttle is open the alternator comes on
// line and charges the battery.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "sim/engine_model_fixture.h"
#include "sim/engines/engine_manager.h"
#include "sim/engines/engine_model_support.h"
#include "sim/engines/plane_engine.h"
#include "sim/vehicle_fakes.h"
#include "systems/container_fixture.h"
#include "systems/electrical/battery.h"
#include "systems/electrical/power_sources.h"
#include "systems/engine/engine_controls.h"
#include "systems/engine/engine_ignition.h"

using container_test::entry;
using container_test::VehicleWithSystems;

namespace {

// A 200 hp piston engine (200 hp at 0.25 lb/s of air) whose starter turns
// it at up to 1000 rpm.
std::string pistonEngine()
{
    return "<bgno>\n<engn>\nengP\n<bgno>\n<irpm>\n600\n<rrpm>\n2400\n<rbhp>\n200\n<srpm>\n1000\n<ffsc>\n60\n<hpaf>\n" +
        engine_model_test::table({{0.0, 0.0}, {0.25, 200.0}}) + "<endo>\n<endo>\n";
}

} // namespace

TEST(EngineStart, TheKeyStartsAPistonEngineAndTheAlternatorTakesOver)
{
    container_test::CreatorsRestored engineTypes('engn');
    registerEngineTypes();
    registerEngineModels();
    VehicleWithSystems bench;
    bench.vehicle = std::make_unique<engine_model_test::EngineVehicle>();
    bench.vehicle->SetFullSimulation();
    gVehicleEquipmentHooks.engine.create = [](CVehicle& vehicle, STag) -> CEquipment* {
        return new CEngineManager(&vehicle);
    };
    std::string engines = pistonEngine();
    CMemoryStream engineStream(engines.data(), static_cast<int32_t>(engines.size()), 'sveh', false, kTextStream);
    bench.vehicle->ReadTag('engm', engineStream);
    auto* manager = dynamic_cast<CEngineManager*>(bench.vehicle->GetEngineManager());
    ASSERT_NE(manager, nullptr);
    CEngine* engine = manager->GetEngine(1);
    ASSERT_NE(dynamic_cast<CPlaneEngine*>(engine), nullptr);

    auto& systems = bench.read(entry("batt", "<unId>\nBAT1\n<volt>\n28\n") +
        entry("dpnd", "<unId>\nBUS1\n<hwId>\nBUS\n<batt>\nBAT1\n") +
        entry("rign", "<eBus>\nBUS1\n") + entry("natr", "<unId>\nALT1\n<eBus>\nBUS1\n<mxld>\n60\n") +
        entry("thro") + entry("dpnd", "<unId>\nLOAD\n<eBus>\nBUS1\n<load>\n10\n"));
    systems.Initialize();
    manager->InitializeEngines();
    auto& key = bench.at<CRotoryIgnitionSwitch>(3);
    auto& alternator = bench.at<CAlternator>(4);
    auto& battery = bench.at<CBattery>(1);
    auto& throttle = bench.at<CThrottleControl>(5);
    EXPECT_EQ(engine->GetThrottleControl(), &throttle);

    const double dt = 1.0 / 30.0;
    systems.frameTime = dt;
    auto frame = [&] {
        engine->SetTimeStep(dt);
        engine->Simulate();
        systems.UpdateSystems();
    };
    frame();
    EXPECT_EQ(engine->GetState(), kEngineOff);
    EXPECT_EQ(alternator.GetState(), 0);

    // The throttle cracked open, then START on the live bus: the starter
    // cranks and draws its 50 A.
    throttle.SetValue(0.1);
    EventMessage turn(bench.vehicle.get());
    turn.SetUser(EventMessage::HARDWARE, HW::SWITCH);
    turn.SetInt(CRotoryIgnitionSwitch::kStart);
    ASSERT_EQ(turn.Broadcast('setd', 'ignS', 0), 1);
    EXPECT_EQ(engine->GetStarter(), 1);
    EXPECT_DOUBLE_EQ(key.GetOwnLoad(), 50.0);
    std::vector<int32_t> states{kEngineOff};
    bool keyWasAtStartWhileCranking = false;
    for (int i = 0; i < 30 * 20 && engine->GetState() != kEngineRunning; ++i) {
        frame();
        if (engine->GetState() != states.back()) states.push_back(engine->GetState());
        if (engine->GetState() == kEngineStarting && key.GetPosition() == CRotoryIgnitionSwitch::kStart)
            keyWasAtStartWhileCranking = true;
    }
    EXPECT_EQ(states, (std::vector<int32_t>{kEngineOff, kEngineStarting, kEngineRunning}));
    EXPECT_TRUE(keyWasAtStartWhileCranking);
    frame();
    // The key springs back to BOTH and the starter's load goes.
    EXPECT_EQ(key.GetPosition(), CRotoryIgnitionSwitch::kBoth);
    EXPECT_EQ(engine->GetStarter(), 0);
    EXPECT_DOUBLE_EQ(key.GetOwnLoad(), 0.0);
    EXPECT_EQ(engine->GetState(), kEngineRunning);

    // Below its regulated range the alternator is off and the battery
    // carries the bus.
    ASSERT_LT(engine->GetRPM(), 950.0);
    EXPECT_EQ(alternator.GetState(), 0);
    EXPECT_EQ(battery.GetChargingState(), CBattery::kDischarging);
    // Opened up past 950 rpm, the alternator comes on line and charges.
    throttle.SetValue(1.0);
    for (int i = 0; i < 30 * 20 && engine->GetRPM() <= 950.0; ++i) frame();
    ASSERT_GT(engine->GetRPM(), 950.0);
    frame();
    frame();
    EXPECT_EQ(alternator.GetState(), 1);
    EXPECT_EQ(battery.GetChargingState(), CBattery::kCharging);
    EXPECT_GT(alternator.GetSuppliedCurrent(), 10.0 - 1e-9);
}

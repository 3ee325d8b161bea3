// The container's per-frame simulation list: every subsystem class with a
// per-frame Simulate of its own marks itself simulated, so that the list
// takes it; the Collins tuning unit's page timeout and power-up reset then
// run through the container's own frames.
#include <gtest/gtest.h>

#include <memory>

#include "avionics/collins/collins_rtu.h"
#include "container_fixture.h"
#include "foundation/objects/type_registry.h"
#include "systems/container/systems.h"

namespace {

using container_test::VehicleWithSystems;

// The classes that run each frame in Simulate: the flight-control
// surfaces, the magnetic compass, the clock and the tuning unit.
TEST(SimulationList, EveryClassWithAPerFrameSimulateIsSimulated)
{
    VehicleWithSystems fixture;
    setTypeCreator('subs', 'crtu', &createOfType<CCollinsRTU>);
    for (uint32_t type : {'elvr', 'ailr', 'rudr', 'mcmp', 'doat', 'crtu'}) {
        std::unique_ptr<CSubsystem> made(CreateSubsystem(type));
        ASSERT_NE(made, nullptr) << STag(type).getText();
        EXPECT_EQ(made->IsSimulated(), 1) << STag(type).getText();
        std::unique_ptr<CSubsystem> copy(made->Clone());
        ASSERT_NE(copy, nullptr) << STag(type).getText();
        EXPECT_EQ(copy->IsSimulated(), 1) << STag(type).getText();
    }
}

// A page lasts 15 s of frames, then the main page returns; power-up shows
// the main page with no line.
TEST(SimulationList, TheTuningUnitTimesOutAndResetsInTheContainersFrames)
{
    VehicleWithSystems fixture;
    setTypeCreator('subs', 'crtu', &createOfType<CCollinsRTU>);
    container_test::TimedSystems& systems =
        fixture.read(container_test::entry("batt") + container_test::entry("crtu", "<unId>\nRTU1\n"));
    systems.Initialize();
    systems.frameTime = 0.125;
    auto* unit = dynamic_cast<CCollinsRTU*>(systems.GetSubsystem(2));
    ASSERT_NE(unit, nullptr);
    unit->SetCircuitState(1);
    // The simulation step of each frame; the test holds the power itself.
    auto frame = [&] { systems.SimulateSystems(); };
    frame();
    unit->SetMode(2);
    unit->SetLine(3);
    // 15 s are 120 frames of 1/8 s: the page holds for 119.
    for (int i = 0; i < 119; ++i) frame();
    EXPECT_EQ(unit->GetMode(), 2);
    frame();
    EXPECT_EQ(unit->GetMode(), 0);
    // Off and on again: the next frame starts at the main page, no line.
    unit->SetMode(4);
    unit->SetLine(3);
    unit->SetCircuitState(0);
    frame();
    unit->SetCircuitState(1);
    frame();
    EXPECT_EQ(unit->GetMode(), 0);
    EXPECT_EQ(unit->GetLine(), 0);
}

} // namespace

// The fuel system in a vehicle with the real system container: the vehicle
// item and the subsystems that bind to it, their streams, and an engine
// that burns from its group and starves when its cutoff closes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "sim/engine_model_fixture.h"
#include "sim/engines/engine_manager.h"
#include "sim/engines/plane_engine.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "shell/startup/settings.h"
#include "support/restored_value.h"
#include "systems/engine/engine_controls.h"
#include "systems/container_fixture.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/fuel/fuel_manager.h"
#include "systems/fuel/fuel_subsystem.h"

namespace {

using container_test::entry;
using container_test::VehicleWithSystems;
using vehicle_test::RecordingChecks;

// Reads in binary mode so that line ends arrive unchanged, which the byte-for-byte comparison with
// a pinned file needs. A file that cannot be opened gives an empty string and no error here.
std::string fuelText(const char* name)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/systems/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The vehicle reads its 'fman' item from an object's text.
CFuelManager* readFuelItem(CVehicle& vehicle, const std::string& object, STag kind = 'sveh', int32_t mode = kTextStream)
{
    // The stream takes a pointer to writable bytes, so the constant text is copied first. The copy
    // lives until the function returns, longer than the stream that reads from it.
    std::string bytes = object;
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kind, false, mode);
    vehicle.ReadTag('fman', stream);
    // Gives null when the vehicle ended up without a manager, which one test below expects.
    return dynamic_cast<CFuelManager*>(vehicle.GetFuelManager());
}

// One subsystem of every fuel class, bound to the fixture's two groups.
std::string everyFuelPart()
{
    // The order is fixed: tests fetch the parts by position, counted from 1, so the gauge is 1,
    // the pump switch 4, the tank valve 6, the source 7 and the battery 12. Insert new parts at
    // the end or adjust those numbers. The pinned text file follows this order too.
    return entry("fgag", "<unId>\nFQ01\n<eNum>\n1\n<tNum>\n1\n<lowF>\n5\n<dUnt>\ngals\n") +
        entry("fflw", "<unId>\nFF01\n<eNum>\n1\n<_pph>\n<loFw>\n20\n") +
        entry("fprs", "<unId>\nFP01\n<eNum>\n2\n<loPs>\n3\n") +
        entry("fpsw", "<unId>\nPMP1\n<eNum>\n1\n<tNum>\n1\n<pNum>\n1\n<crct>\n<hwId>\nSWITCH\n") +
        entry("edfp", "<unId>\nEDP1\n<eNum>\n1\n") + entry("ftnk", "<unId>\nTNK2\n<eNum>\n2\n<tNum>\n2\n") +
        entry("fsrc", "<unId>\nFSR1\n<eNum>\n1\n") +
        entry("fAPU", "<unId>\nAPU1\n<eNum>\n1\n<mFS_>\n<bgno>\n<grou>\nFSR1\n<endo>\n") +
        entry("fmnt", "<unId>\nFMC1\n") +
        entry("xfed", "<unId>\nXF01\n<posn>\n<bgno>\n<_id_>\nOFF_\n<sact>\n<bgno>\n<uNum>\n1\n<st8t>\n0\n<endo>\n<endo>\n"
                      "<posn>\n<bgno>\n<_id_>\nNONE\n<st8t>\n3\n<endo>\n") +
        entry("fimb", "<unId>\nIMB1\n<mass>\n40\n") +
        // The electrical pass starts from a battery.
        entry("batt", "<unId>\nBAT1\n");
}

TEST(FuelVehicle, TheContainerHandsTheVehiclesFuelToEveryPart)
{
    VehicleWithSystems vehicle;
    CFuelManager* fuel = readFuelItem(*vehicle.vehicle, fuelText("fuel_manager.input.txt"));
    ASSERT_NE(fuel, nullptr);
    auto& systems = vehicle.read(everyFuelPart());
    // The manager is initialized before the container, so its groups and quantities are ready when
    // the parts bind to them.
    fuel->Initialize();
    systems.Initialize();
    auto& gauge = vehicle.at<CFuelGage>(1);
    EXPECT_EQ(gauge.GetFuelManager(), fuel);
    EXPECT_EQ(gauge.GetTank(), fuel->GetEngineFuel(1)->GetTank(1));
    EXPECT_EQ(vehicle.at<CFuelPressureGage>(3).GetEngineFuel(), fuel->GetEngineFuel(2));
    EXPECT_EQ(vehicle.at<CFuelTank>(6).GetTank(), fuel->GetEngineFuel(2)->GetTank(2));
    EXPECT_EQ(vehicle.at<CAPUFuelSource>(8).GetFuelSource(), &vehicle.at<CFuelSource>(7));
    // Nothing has burned yet, so the initial fuel the computer took over at start still equals the
    // manager's total in pounds.
    EXPECT_DOUBLE_EQ(vehicle.at<CFuelManagement>(9).GetInitialFuel(), fuel->GetQuantityPounds());
    // No message has moved the selector, so it stands on OFF_, the first position listed.
    EXPECT_EQ(vehicle.at<CCrossfeedControl>(10).GetCurrentTag(), STag('OFF_'));
}

TEST(FuelVehicle, FuelAndEveryFuelPartComeBackEqualInBothKindsAndForms)
{
    for (int32_t mode : sim_test::kModes) {
        RecordingChecks checks;
        VehicleWithSystems first;
        first.engines({kEngineOff});
        CFuelManager* fuel = readFuelItem(*first.vehicle, fuelText("fuel_manager.input.txt"));
        auto& original = first.read(everyFuelPart());
        fuel->Initialize();
        original.Initialize();
        // A switch turned on and a valve closed: the situation's state.
        first.at<CFuelPumpControl>(4).SetState(1);
        first.at<CFuelTank>(6).SetValve(0);
        // Four streams are kept: the fuel manager and the container, each once as a vehicle
        // ('sveh') and once as a situation ('levl').
        const std::string fuelVehicle = sim_test::writeObject(*fuel, 'sveh', mode);
        const std::string fuelSituation = sim_test::writeObject(*fuel, 'levl', mode);
        const std::string vehicle = sim_test::writeObject(original, 'sveh', mode);
        const std::string situation = sim_test::writeObject(original, 'levl', mode);

        VehicleWithSystems second;
        second.engines({kEngineOff});
        CFuelManager* fuelCopy = readFuelItem(*second.vehicle, fuelVehicle, 'sveh', mode);
        ASSERT_NE(fuelCopy, nullptr);
        // The situation goes on top of the vehicle that was just read, first for the fuel and then
        // for the container. The second vehicle is not initialized, so what it holds comes from
        // the streams alone.
        readFuelItem(*second.vehicle, fuelSituation, 'levl', mode);
        auto& copy = second.create();
        sim_test::readObject(copy, vehicle, 'sveh', mode);
        sim_test::readObject(copy, situation, 'levl', mode);
        EXPECT_EQ(sim_test::writeObject(*fuelCopy, 'sveh', mode), fuelVehicle) << mode;
        EXPECT_EQ(sim_test::writeObject(*fuelCopy, 'levl', mode), fuelSituation) << mode;
        EXPECT_EQ(sim_test::writeObject(copy, 'sveh', mode), vehicle) << mode;
        EXPECT_EQ(sim_test::writeObject(copy, 'levl', mode), situation) << mode;
        // Eleven fuel parts and the battery. Reading the situation after the vehicle must fill the
        // existing parts and not add new ones.
        EXPECT_EQ(copy.GetSubsystems()->count(), 12) << mode;
        EXPECT_EQ(checks.failed(), std::vector<std::string>{}) << mode;
    }
}

TEST(FuelVehicle, TheFuelPartsArePinnedWithTheirComments)
{
    VehicleWithSystems vehicle;
    auto& systems = vehicle.read(everyFuelPart());
    // The container is written as it was read, without a fuel manager and without Initialize. A
    // wanted change to the written form or to everyFuelPart needs the pinned file changed with it.
    EXPECT_EQ(sim_test::writeObject(systems, 'sveh'), fuelText("fuel_parts.sveh.txt"));
}

TEST(FuelVehicle, AVehicleFuelItemWithoutGroupsLeavesNoManager)
{
    VehicleWithSystems vehicle;
    // An object without an <engn> entry makes no manager at all, while a single empty group is
    // enough for one.
    EXPECT_EQ(readFuelItem(*vehicle.vehicle, "<bgno>\n<endo>\n"), nullptr);
    EXPECT_NE(readFuelItem(*vehicle.vehicle, "<bgno>\n<engn>\n<bgno>\n<endo>\n<endo>\n"), nullptr);
}

// A 200 hp piston engine with 60 pph at full throttle.
const char* const kPistonEngine = "<bgno>\n<engn>\nengP\n<bgno>\n<irpm>\n600\n<rrpm>\n2400\n<rbhp>\n200\n"
                                  "<srpm>\n1000\n<ffsc>\n60\n<endo>\n<endo>\n";

// One group: a full 26.5-gallon tank, a pump at 5 psi, the cutoff open.
const char* const kOneGroup = "<bgno>\n<engn>\n<bgno>\n<ctof>\n<pmp1>\n<bgno>\n<pres>\n5\n<st8t>\n<endo>\n"
                              "<cell>\n<bgno>\n<fqty>\n26.5\n<valv>\n<fcap>\n26.5\n<endo>\n<endo>\n<endo>\n";

// The piston engine on its one fuel group, in a vehicle with the real
// system container holding `parts` (the fuel source first).
struct PistonOnFuel {
    // The order of the steps matters: engine types and the creation hook come first, then the
    // vehicle's engines and fuel are read, then the container, and the initialization comes last.
    explicit PistonOnFuel(const std::string& parts)
        : engineTypes('engn')
    {
        registerEngineTypes();
        registerEngineModels();
        // An airplane's air around it, at sea level.
        bench.vehicle = std::make_unique<engine_model_test::EngineVehicle>();
        bench.vehicle->SetFullSimulation();
        // Has to be set before 'engm' is read below, as the vehicle creates its engine manager
        // through this hook.
        gVehicleEquipmentHooks.engine.create = [](CVehicle& vehicle, STag) -> CEquipment* {
            return new CEngineManager(&vehicle);
        };
        std::string engines = kPistonEngine;
        CMemoryStream engineStream(engines.data(), static_cast<int32_t>(engines.size()), 'sveh', false, kTextStream);
        bench.vehicle->ReadTag('engm', engineStream);
        manager = dynamic_cast<CEngineManager*>(bench.vehicle->GetEngineManager());
        engine = manager ? manager->GetEngine(1) : nullptr;
        fuel = readFuelItem(*bench.vehicle, kOneGroup);
        // The source is entry 1, so the parts passed in by a test start at position 2.
        systems = &bench.read(entry("fsrc", "<unId>\nFSR1\n<eNum>\n1\n") + parts);
        // The fuel is initialized before the source that binds to its group, and the engines last,
        // when the source they draw from is in place. The null checks let a failed setup reach the
        // test's own assertions.
        if (fuel) fuel->Initialize();
        systems->Initialize();
        if (manager) manager->InitializeEngines();
    }
    // Declared first, so it is constructed before the constructor body registers the engine types
    // and destroyed after the bench that uses them.
    container_test::CreatorsRestored engineTypes;
    RecordingChecks checks;
    VehicleWithSystems bench;
    // These pointers are borrowed from the bench and are valid as long as it lives. Manager,
    // engine and fuel stay null when their part of the setup fails.
    CEngineManager* manager = nullptr;
    CEngine* engine = nullptr;
    CFuelManager* fuel = nullptr;
    container_test::TimedSystems* systems = nullptr;
};

TEST(FuelVehicle, ThePistonEngineBurnsFromItsGroupAndStarvesWithItsCutoffClosed)
{
    PistonOnFuel piston(entry("edfp", "<unId>\nEDP1\n<eNum>\n1\n"));
    auto& bench = piston.bench;
    CEngine* engine = piston.engine;
    CFuelManager* fuel = piston.fuel;
    auto& systems = *piston.systems;
    ASSERT_NE(dynamic_cast<CPlaneEngine*>(engine), nullptr);
    ASSERT_NE(fuel, nullptr);
    auto& source = bench.at<CFuelSource>(1);
    ASSERT_EQ(engine->GetFuelSource(), &source);

    // Standing, the engine-driven pump stops.
    auto& enginePump = bench.at<CEngineFuelPump>(2);
    // The pump is updated by hand while the engine is still at rest, so its state follows from the
    // engine not turning.
    enginePump.Update(0.1);
    EXPECT_EQ(enginePump.GetState(), 0);
    EXPECT_EQ(fuel->GetEngineFuel(1)->IsPumpOn(CEngineFuel::kEngineDrivenPump), 0);

    engine->SetThrottle(1.0);
    engine->SetIgniter(1, 1);
    engine->SetIgniter(2, 1);
    // The speed is set directly in place of a start with the starter, so a single Simulate call is
    // enough to get a running engine's fuel flow.
    engine->SetRPM(2000);
    engine->SetTimeStep(0.01);
    engine->Simulate();
    CEngineFuel* group = fuel->GetEngineFuel(1);
    // One step of the engine puts its demand, in pounds a second, on the group by way of the
    // source. No fuel has left the tank yet.
    EXPECT_NEAR(group->GetFuelFlow(), 0.0227273, 1e-7);
    // The engine-driven pump runs while the engine turns.
    enginePump.Update(0.1);
    EXPECT_EQ(enginePump.GetState(), 1);
    EXPECT_EQ(group->IsPumpOn(CEngineFuel::kEngineDrivenPump), 1);
    const double before = group->GetQuantity();
    fuel->Update(1.0);
    // One second at 0.0227273 pounds a second. The group has a single tank, so its mean quantity
    // drops by the full amount.
    EXPECT_NEAR(before - group->GetQuantity(), 0.0227273, 1e-7);

    // The cutoff closed through the container: no fuel, and the engine
    // runs down.
    EventMessage close(bench.vehicle.get());
    close.SetInt(0);
    systems.ReceiveMessage('setd', 'FSR1', &close);
    EXPECT_EQ(group->IsCutoffOn(), 0);
    EXPECT_EQ(engine->IsFuelAvailable(), 0);
    engine->SetTimeStep(1.0 / 30.0);
    // Allows up to 120 simulated seconds at 30 frames a second and ends early once the engine is
    // off.
    for (int frame = 0; frame < 30 * 120 && engine->GetState() != kEngineOff; ++frame) engine->Simulate();
    EXPECT_EQ(engine->GetState(), kEngineOff);
    EXPECT_EQ(group->GetFuelFlow(), 0.0);
    enginePump.Update(0.1);
    // An engine that is off may still be turning, so the expected pump state is taken from the
    // speed and not from the engine's state.
    EXPECT_EQ(enginePump.GetState(), engine->GetRPM() > 0.0 ? 1 : 0);
}

TEST(FuelVehicle, AMixtureAtCutoffStopsTheEngineAndKeepsItStoppedUnderTheAutomaticMixture)
{
    // The setting is a global, so it is put back when the test ends, also when an assertion leaves
    // early. Declared before the fixture, it is restored after the fixture is gone.
    test_support::RestoredValue<int32_t> restore(autoMixture);
    autoMixture = 15;
    PistonOnFuel piston(entry("mixt", "<eNum>\n1\n"));
    CEngine* engine = piston.engine;
    ASSERT_NE(dynamic_cast<CPlaneEngine*>(engine), nullptr);
    ASSERT_NE(piston.fuel, nullptr);
    auto& mixture = piston.bench.at<CMixtureControl>(2);
    engine->SetThrottle(1.0);
    engine->SetMixture(1.0);
    engine->SetIgniter(1, 1);
    engine->SetIgniter(2, 1);
    engine->SetRPM(2000);
    const double dt = 1.0 / 30.0;
    engine->SetTimeStep(dt);
    // The mixture control runs before the engine, so a mixture it changed would take effect in the
    // same frame. The fuel update comes last and burns the flow the engine has just asked for.
    auto frame = [&] {
        mixture.Update(dt);
        engine->Simulate();
        piston.fuel->Update(dt);
    };
    // One second of running shows that the engine keeps going by itself before the mixture is cut.
    for (int n = 0; n < 30; ++n) frame();
    ASSERT_NE(engine->GetState(), kEngineOff);
    // Cutoff: the engine runs down and stays stopped for 70 s.
    engine->SetMixture(0.0);
    int stoppedFrames = 0;
    for (int n = 0; n < 30 * 90; ++n) {
        frame();
        // Checked in each frame, because an automatic mixture that lifts the value for even one
        // frame could start the turning engine again.
        EXPECT_EQ(engine->GetMixture(), 0.0) << n;
        // Counts frames in a row: a frame with the engine running sets the count back to 0, so a
        // short restart cannot hide in the total.
        if (engine->GetState() == kEngineOff) ++stoppedFrames;
        else stoppedFrames = 0;
    }
    // 2100 of the 2700 frames must be one unbroken stop at the end, which leaves the engine 600
    // frames, or 20 seconds, to run down.
    EXPECT_GE(stoppedFrames, 30 * 70);
    EXPECT_EQ(engine->GetState(), kEngineOff);
}

} // namespace

/*
 * Checks a piston aircraft engine against hand-worked numbers: its mixture curves, fuel flow,
 * manifold pressure, torque, start and stop sequence, temperatures, turbocharger, propeller and
 * stream format. Most tests take an engine from the fixture, which builds it from tagged text and
 * wires it to a vehicle and a recording fuel control. They then set the controls, step the engine
 * and read its getters. Failed engine checks collect in the shared gChecks list, so tests compare
 * that list exactly or clear it before the part that matters.
 */
#include "sim/engines/plane_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "foundation/math/units.h"
#include "sim/engines/propeller.h"
#include "engine_model_fixture.h"
#include "support/temp_folder.h"

namespace {

using namespace engine_model_test;
using engine_test::CRecordingFuel;
using engine_test::gChecks;
using sim_test::readObject;
using sim_test::writeObject;

// A 200 hp engine: idle 600, rated 2400, starter 1000 rpm, 60 pph at full
// throttle, 200 hp at 0.25 lb/s of air.
std::string pistonItems(const std::string& extra = "")
{
    // Writes each tag on one line and its value on the next. The extra items go last, after the
    // complete base engine, so a test only has to supply the tags it adds.
    return "<irpm>\n600\n<rrpm>\n2400\n<rbhp>\n200\n<srpm>\n1000\n<ffsc>\n60\n<hpaf>\n" +
        table({{0.0, 0.0}, {0.25, 200.0}}) + extra;
}

class PlaneEngineTest : public EngineModelTest {
protected:
    // Connects the vehicle and the fuel control before Initialize. The engine is handed the
    // addresses of fixture members, which outlive it because the tests keep the returned pointer
    // in a local variable.
    std::unique_ptr<CPlaneEngine> Make(const std::string& extra = "")
    {
        auto engine = readEngine<CPlaneEngine>('engP', pistonItems(extra));
        engine->SetVehicle(&vehicle);
        engine->AttachControl(&fuel);
        engine->Initialize();
        return engine;
    }
    EngineVehicle vehicle;
    CRecordingFuel fuel;
    void SetUp() override
    {
        EngineModelTest::SetUp();
        // Fuel is available by default; a test that needs a dry tank sets this to 0 itself.
        fuel.available = 1;
    }
};

TEST_F(PlaneEngineTest, BuiltInCurves)
{
    // Built directly instead of through Make, so it has no tables, no rated power and no vehicle,
    // and only the built-in formulas can answer.
    CPlaneEngine engine;
    // Ratios are pounds of fuel per pound of air, so 1/15 is about 0.067. The burning range ends
    // somewhere between 1/25, which still gives a negative value, and 1/31, which gives exactly 0.
    struct Case {
        double fuelAir, combustion;
    } combustion[] = {
        {1.0 / 25.0, -0.6489},  // too lean: rough
        {1.0 / 15.0, 0.99814},
        {1.0 / 11.0, 0.96504},
        {1.0 / 20.0, 0.90066},
        {1.0 / 10.0, 0.9413},
        {1.0 / 4.0, -0.6695304}, // too rich: rough
        {1.0 / 31.0, 0.0},      // beyond burning
        {0.0, 0.0},
        {-0.1, 0.0},
    };
    for (const Case& c : combustion)
        EXPECT_NEAR(engine.GetCombustionEfficiency(c.fuelAir), c.combustion, 1e-4) << c.fuelAir;
    // Both corrections are 0 at the outer ratios 0.04 and 0.11 and negative between them. At 0.055
    // the EGT line gives 2.96065 - 3.167 = -0.20635; at 0.08 it gives 1.4286 - 1.9432 = -0.5146,
    // which the cap at 0 leaves alone.
    struct Mix {
        double fuelAir, egt, cht;
    } mixes[] = {
        {0.04, 0.0, 0.0},
        {0.11, 0.0, 0.0},
        {0.055, 53.83 * 0.055 - 3.167, 125.4 * 0.055 - 7.6},
        {0.08, std::min(1.4286 - 24.29 * 0.08, 0.0), std::min(1.0989 - 18.1319 * 0.08, 0.0)},
    };
    for (const Mix& m : mixes) {
        EXPECT_NEAR(engine.GetEGTFromMixture(m.fuelAir), m.egt, 1e-12) << m.fuelAir;
        EXPECT_NEAR(engine.GetCHTFromMixture(m.fuelAir), m.cht, 1e-12) << m.fuelAir;
    }
    // Without tables the engine makes no power and has no friction.
    EXPECT_EQ(engine.GetFrictionTorque(2000), 0.0);
    EXPECT_EQ(engine.GetPowerFromAirflow(0.2), 0.0);
    // The exact comparison shows that the power query reports its missing table once, while the
    // friction query accepts a missing table silently.
    EXPECT_EQ(gChecks, std::vector<std::string>{"bhpAirflowTable"});
    EXPECT_EQ(engine.GetPowerFraction(), 0.0); // no rated power
}

TEST_F(PlaneEngineTest, SeaLevelFullThrottleFullRich)
{
    auto engine = Make();
    engine->SetThrottle(1.0);
    engine->SetIgniter(1, 1);
    engine->SetIgniter(2, 1);
    engine->SetRPM(2000);
    Run(*engine, 1, 0.01);
    // Full throttle moves 0.25 lb/s of air, and full rich burns one pound of fuel to 11 of air:
    // 0.25 / 11 = 0.0227273 lb/s.
    EXPECT_NEAR(engine->GetFuelFlow(), 0.0227273, 1e-7);
    EXPECT_NEAR(engine->GetFuelAirRatio(), 1.0 / 11.0, 1e-12);
    EXPECT_NEAR(engine->GetIgnitionEfficiency(), 0.96504, 1e-5);
    // The factor 0.01414 turns pounds per square foot into inches of mercury: 2116.2 * 0.01414 =
    // 29.923.
    EXPECT_NEAR(engine->GetManifoldPressure(), 2116.2 * 0.01414, 1e-9);
    EXPECT_NEAR(engine->GetManifoldPressure(), 29.92, 0.005);
    // Neither the starter nor PresetRunning was used: turning at 2000 rpm with fuel, throttle and
    // both magnetos on is enough to be running after one step.
    EXPECT_EQ(engine->GetState(), kEngineRunning);
    // 200 hp at 2000 rpm, scaled by the combustion efficiency.
    EXPECT_NEAR(engine->GetEngineTorque(), 5252.113122032534 / 2000.0 * 200.0 * 0.96504, 1e-2);
    EXPECT_NEAR(fuel.demand, engine->GetFuelFlow(), 1e-15);
    const auto lines = debugLines(*engine);
    EXPECT_TRUE(hasLine(lines, "a/f: 11.0"));
    EXPECT_EQ(lines.front(), "PlaneEngine");
    // Pounds a second, then gallons an hour (81.82 pph at 6 lb a gallon).
    EXPECT_TRUE(hasLine(lines, "ff: 0.022727"));
    EXPECT_TRUE(hasLine(lines, "ff: 13.636364"));
}

TEST_F(PlaneEngineTest, ManifoldPressureAndFuelLimits)
{
    // Airflow scales with throttle, and below 600 rpm also with rpm / 600. The fourth row
    // therefore has 0.125 lb/s of air, divided by 11 and halved for 300 rpm. Manifold pressure
    // runs linearly from 15 closed to 29.92 open, so half throttle gives 15 + 0.5 * 14.92 = 22.46
    // whatever the rpm.
    struct Case {
        double throttle, mixture, primer, rpm;
        double fuelFlow, manifold;
    } cases[] = {
        {0.0, 1.0, 0.0, 2000, 0.0, 15.0},                  // no idle flow: no fuel, and 15 inHg closed
        {1.0, 0.5, 0.0, 2000, 0.25 / 11.0 * 0.5, 29.92},
        {1.0, 0.0, 1.0, 2000, 0.25 / 11.0, 29.92},          // primer alone feeds it
        {0.5, 1.0, 0.0, 300, 0.125 / 11.0 * 0.5, 22.46},    // below idle the flow shrinks
        {1.0, 1.0, 0.0, 0, 0.0, 29.92},
    };
    for (const Case& c : cases) {
        // A new engine for each row keeps primer charge and shaft speed from leaking into the next
        // one.
        auto engine = Make();
        engine->SetThrottle(c.throttle);
        engine->SetMixture(c.mixture);
        engine->AddPrime(c.primer);
        engine->SetRPM(c.rpm);
        Run(*engine, 1, 0.001);
        EXPECT_NEAR(engine->GetFuelFlow(), c.fuelFlow, 1e-12) << c.throttle << " " << c.mixture;
        EXPECT_NEAR(engine->GetManifoldPressure(), c.manifold, 0.005) << c.throttle;
        // Fuel over air stays a number when no air flows.
        EXPECT_TRUE(std::isfinite(engine->GetFuelAirRatio()));
    }
}

TEST_F(PlaneEngineTest, PrimerDecaysByRateTimesStep)
{
    auto engine = Make();
    engine->AddPrime(1.0);
    Run(*engine, 1);
    // One step at Run's default length takes 1/900 of a full charge, leaving about 0.99889.
    EXPECT_NEAR(engine->GetPrimerCharge(), 1.0 - 1.0 / 900.0, 1e-12);
    // The charge by itself causes no flow: neither throttle nor rpm has been set, so no air is
    // drawn for the fuel to follow.
    EXPECT_EQ(engine->GetFuelFlow(), 0.0);
    fuel.available = 0;
    engine->AddPrime(1.0);
    EXPECT_NEAR(engine->GetPrimerCharge(), 1.0 - 1.0 / 900.0, 1e-12); // no fuel, no prime
}

TEST_F(PlaneEngineTest, MagnetosContactAndNegativeG)
{
    struct Case {
        // Bit 0 switches magneto 1 and bit 1 magneto 2, so 3 means both and 0 neither. One magneto
        // alone costs a tenth of the efficiency.
        int igniters;
        int32_t contact;
        double lagged;
        // Dividing by 0.96504 cancels the factor applied in the check below, so the -0.8 row
        // expects an efficiency of exactly 0.5 and the -0.6 row 0.75.
        double share; // of the plain efficiency, on the frames that fire
        double firing; // share of frames that fire
    } cases[] = {
        {3, 0, 0.0, 1.0, 1.0},
        {1, 0, 0.0, 0.9, 1.0},
        {2, 0, 0.0, 0.9, 1.0},
        {0, 0, 0.0, 0.0, 0.0},
        {3, 1, 0.0, 0.0, 0.0},  // a surface on the ground
        {3, 2, 0.0, 1.0, 1.0},  // on its wheels
        {3, 4, 0.0, 0.0, 0.0},  // floating
        {3, 0, -0.99, 0.0, 0.0},
        {3, 0, -0.8, 0.5 / 0.96504, 3.0 / 4.0},
        {3, 0, -0.6, 0.75 / 0.96504, 7.0 / 8.0},
        {3, 0, -0.4, 1.0, 15.0 / 16.0},
        {3, 0, -0.1, 1.0, 31.0 / 32.0},
    };
    for (const Case& c : cases) {
        // Contact and load factor belong to the vehicle, so each row gets its own. No fuel control
        // is attached to this engine, and it fires without one.
        EngineVehicle air;
        if (c.contact) air.SetContact(c.contact);
        air.SetLoadFactor(c.lagged);
        auto engine = readEngine<CPlaneEngine>('engP', pistonItems("<nGt_>\n1\n"));
        engine->SetVehicle(&air);
        engine->Initialize();
        engine->SetThrottle(1.0);
        engine->SetIgniter(1, c.igniters & 1);
        engine->SetIgniter(2, (c.igniters >> 1) & 1);
        engine->SetTimeStep(0.01);
        int fired = 0;
        const int frames = 1600;
        for (int i = 0; i < frames; ++i) {
            // Setting the speed again on each frame stops the shaft from integrating away. It
            // drifts from 2000 to only about 2117 rpm over the 1600 frames, so the frames differ
            // while the efficiency stays within tolerance.
            engine->SetRPM(2000.0 + i * 0.0731);
            engine->SetLaggedLoadFactor(c.lagged);
            engine->Simulate();
            const double e = engine->GetIgnitionEfficiency();
            // A missed frame reports exactly 0. It counts against the firing share but must not
            // reach the efficiency check.
            if (e == 0.0) continue;
            ++fired;
            EXPECT_NEAR(e, 0.96504 * c.share, 1e-4) << c.igniters << " " << c.lagged;
        }
        // The tolerance is just below 1/32 = 0.03125, so an engine that never missed a frame would
        // still fail the last row.
        EXPECT_NEAR(static_cast<double>(fired) / frames, c.firing, 0.03) << c.igniters << " " << c.lagged;
        if (c.firing == 0.0) {
            // Without combustion the compression drags the shaft.
            EXPECT_EQ(engine->GetIgnitionEfficiency(), 0.0);
            // This engine has no friction table, and friction is 0 without one, so the whole -150
            // is compression drag.
            EXPECT_NEAR(engine->GetEngineTorque(), -150.0, 1e-9);
        }
    }
}

TEST_F(PlaneEngineTest, StartsWithTheStarterAndStopsWithTheMagnetos)
{
    auto engine = Make("<fttb>\n" + table({{0.0, 0.0}, {3000.0, 300.0}}));
    std::vector<int32_t> states{engine->GetState()};
    // Appends a state only when it differs from the last one, so the list holds the transitions
    // and not the frames.
    auto record = [&] {
        if (engine->GetState() != states.back()) states.push_back(engine->GetState());
    };
    engine->SetThrottle(0.6);
    engine->SetIgniter(1, 1);
    engine->SetIgniter(2, 1);
    engine->SetStarter(1);
    engine->SetTimeStep(1.0 / 30.0);
    // Allows at most 300 steps of 1/30 s, or ten seconds. If the engine never catches, the loop
    // still ends and the state list exposes it.
    for (int i = 0; i < 300 && engine->GetState() != kEngineRunning; ++i) {
        engine->Simulate();
        record();
    }
    engine->SetStarter(0);
    for (int i = 0; i < 60; ++i) {
        engine->Simulate();
        record();
    }
    // Two seconds after the starter is released the shaft is still above idle, so combustion alone
    // keeps it turning.
    EXPECT_GT(engine->GetRPM(), 600.0);
    engine->SetIgniter(1, 0);
    engine->SetIgniter(2, 0);
    for (int i = 0; i < 900 && engine->GetState() != kEngineOff; ++i) {
        engine->Simulate();
        record();
    }
    // A state that flickers back and forth would add entries, so this proves the order and also
    // that each change happens once.
    EXPECT_EQ(states, (std::vector<int32_t>{kEngineOff, kEngineStarting, kEngineRunning, kEngineStopping, kEngineOff}));
    EXPECT_LE(engine->GetRPM(), 1.0);
}

TEST_F(PlaneEngineTest, TemperaturesStayAboveAmbient)
{
    auto engine = Make();
    vehicle.PlaceAt(10000);
    // The air's temperature is absolute, while the engine's getters use Fahrenheit.
    const double ambient = vehicle.Air()->GetTemperature() - air::kFahrenheitOffset;
    // The third value is the oil temperature. It starts 5 degrees above ambient and has 300
    // simulated seconds to settle there without dropping below.
    engine->SetTemperatures(300.0, 300.0, ambient + 5.0);
    Run(*engine, 3000, 0.1);
    EXPECT_NEAR(engine->GetOilTemperature(), ambient, 1e-6);
    EXPECT_NEAR(engine->GetCHT(), ambient, 0.5);
    // Off and still, the oil heads for min(CHT, 600).
    engine->SetTemperatures(900.0, 700.0, 100.0);
    Run(*engine, 1, 0.1);
    // The target is 600 because 700 is capped. Oil warms by 0.1 degree a second here, so one 0.1 s
    // step adds 0.01.
    EXPECT_NEAR(engine->GetOilTemperature(), 100.0 + 0.1 * 0.1, 1e-9);
}

TEST_F(PlaneEngineTest, TurbochargerHoldsTheBoostAltitudesAir)
{
    auto engine = Make("<bost>\n12000\n30\n");
    // The ratio compares the boost pressure with sea level: 30 inHg is about 2121.64 psf, and over
    // 2116.2 that gives about 1.0026.
    EXPECT_NEAR(engine->GetBoostRatio(), 30.0 / 0.01414 / 2116.2, 1e-12);
    // Taken before the vehicle moves or the engine runs, so Initialize must already have set up
    // the air of the 12000 ft boost altitude.
    const double atBoost = engine->GetEngineAir().GetDensity();
    vehicle.PlaceAt(3000);
    engine->SetThrottle(1.0);
    Run(*engine, 1, 0.01);
    // Below the critical altitude the engine breathes the boost altitude's air.
    EXPECT_NEAR(engine->GetEngineAir().GetDensity(), atBoost, 1e-12);
    vehicle.PlaceAt(20000);
    Run(*engine, 1, 0.01);
    EXPECT_LT(engine->GetEngineAir().GetDensity(), atBoost);
    // Must come before the next engine is built, because that one is meant to add a report.
    EXPECT_TRUE(gChecks.empty());

    // A boost altitude without pressure is refused: the engine stays off.
    auto refused = Make("<bost>\n12000\n0\n<prop>\n" + propellerBody());
    EXPECT_EQ(gChecks, std::vector<std::string>{"boostPressure > 0"});
    // Preset running and fitted with a propeller, this engine would normally push; zero force here
    // therefore comes from the refusal.
    refused->PresetRunning();
    Run(*refused, 5);
    EXPECT_EQ(refused->GetState(), kEngineOff);
    EXPECT_EQ(refused->GetForce().z, 0.0);
    EXPECT_EQ(fuel.demand, 0.0);
}

TEST_F(PlaneEngineTest, PropellerPushesAndTurnsTheVehicle)
{
    auto engine = Make("<prop>\n" + propellerBody() + "<bPos>\n0\n0\n5\n");
    engine->PresetRunning();
    engine->SetThrottle(1.0);
    Run(*engine, 3);
    CPropeller& propeller = *engine->GetPropeller();
    EXPECT_GT(engine->GetThrust(), 0.0);
    EXPECT_EQ(engine->GetForce().z, propeller.GetThrustVector().z);
    // The moment is the propeller's own torque plus the mounting arm crossed with the force. With
    // the arm along z the cross product has no z part, so the z moment is the propeller's torque
    // alone.
    const SVector expected = propeller.GetTorqueVector() + SVector(0, 0, 5).Cross(engine->GetForce());
    EXPECT_NEAR(engine->GetMoment().x, expected.x, 1e-9);
    EXPECT_NEAR(engine->GetMoment().z, expected.z, 1e-9);
    EXPECT_STREQ(propeller.GetName().getText(), "prop");
}

TEST_F(PlaneEngineTest, OneFrameOfANonFiniteAirspeedLeavesAFiniteEngine)
{
    auto engine = Make("<prop>\n" + propellerBody() + "<fttb>\n" + table({{0.0, 0.0}, {3000.0, 300.0}}));
    engine->PresetRunning();
    engine->SetThrottle(1.0);
    vehicle.SetBodyAirVelocity(SVector(0.0, 0.0, 120.0));
    Run(*engine, 30);
    ASSERT_EQ(engine->GetState(), kEngineRunning);
    // Drops anything reported while warming up, so the list below covers only the bad frame and
    // the good one after it.
    gChecks.clear();
    vehicle.SetBodyAirVelocity(SVector(0.0, 0.0, std::nan("")));
    Run(*engine, 1);
    vehicle.SetBodyAirVelocity(SVector(0.0, 0.0, 120.0));
    Run(*engine, 1);
    // Values carried from one step to the next would stay NaN for good once spoiled, so they are
    // read after a further, healthy step.
    for (double value : {engine->GetRPM(), engine->GetEGT(), engine->GetCHT(), engine->GetOilTemperature(),
             engine->GetOilPressure(), engine->GetManifoldPressure(), engine->GetFuelFlow(), engine->GetThrust(),
             engine->GetForce().z, engine->GetMoment().z})
        EXPECT_TRUE(std::isfinite(value)) << value;
    // A single entry means the bad speed was caught in its own frame and did not come back in the
    // next.
    EXPECT_EQ(gChecks, std::vector<std::string>{"rpm is finite"});
    // And it runs on.
    Run(*engine, 300);
    EXPECT_TRUE(std::isfinite(engine->GetRPM()));
    // Shows the shaft kept turning; recovering by resetting the speed to zero would fail here.
    EXPECT_GT(engine->GetRPM(), 100.0);
}

TEST_F(PlaneEngineTest, AnEngineFileMayNameItsPropellersFile)
{
    test_support::TempFolder temp;
    // The items are wrapped in begin and end tags to make a complete file; its propeller entry
    // holds nothing but a file name.
    temp.write("world/o320.eng", pistonItems("<prop>\n<bgno>\n<prpf>\nfixed.prp\n<endo>\n").insert(0, "<bgno>\n") +
            "<endo>\n");
    // The propeller file names itself, and an engine file is no propeller's.
    temp.write("world/fixed.prp", "<bgno>\n<diam>\n6.5\n<blad>\n3\n<prpf>\nfixed.prp\n<endo>\n");
    // These two files name each other. Loading must end with the propeller's own data instead of
    // following the circle.
    temp.write("world/loop.eng", "<bgno>\n<prop>\n<bgno>\n<prpf>\nloop.prp\n<endo>\n<endo>\n");
    temp.write("world/loop.prp", "<bgno>\n<diam>\n5\n<ngnf>\nloop.eng\n<endo>\n");
    // Files are found by bare name in the world folder below the current one, so the switch has to
    // precede readEngine. Being declared after temp, this object is destroyed first.
    test_support::CurrentFolder here(temp.path());
    struct Case {
        const char* engineFile;
        const char* diameter;
        const char* blades;
    };
    const Case cases[] = {
        {"o320.eng", "---- prop diameter ----\n\t6.5\n", "---- blade count ----\n\t3\n"},
        {"loop.eng", "---- prop diameter ----\n\t5.\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineFile);
        auto engine = readEngine<CPlaneEngine>('engP', std::string("<ngnf>\n") + c.engineFile + "\n");
        ASSERT_NE(engine, nullptr);
        CPropeller* propeller = engine->GetPropeller();
        ASSERT_NE(propeller, nullptr);
        // The written text is searched because the diameter and blade count exist only in the
        // propeller files, so finding them proves the files were read.
        const std::string written = writeObject(*propeller, 'sveh');
        EXPECT_NE(written.find(c.diameter), std::string::npos) << written;
        if (c.blades) {
            EXPECT_NE(written.find(c.blades), std::string::npos) << written;
        }
    }
}

TEST_F(PlaneEngineTest, RoundTripsByStreamKind)
{
    const std::string items = pistonItems("<prop>\n" + propellerBody() + "<spin>\n1\n<bost>\n9000\n28\n<egts>\n2\n" +
        "<cbtb>\n" + table({{0.05, 0.5}, {0.08, 1.0}}) + "<oilp>\n" + table({{0.0, 0.0}, {2000.0, 60.0}}) +
        "<idle>\n6\n");
    auto engine = readEngine<CPlaneEngine>('engP', items);
    expectVehicleRoundTrip(*engine);
    const std::string text = writeObject(*engine, 'sveh');
    // Both tags appear twice in the saved text. Searching again from one character past the first
    // hit finds the second.
    for (const char* twice : {"<rbhp>", "<rrpm>"}) {
        const size_t first = text.find(twice);
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(text.find(twice, first + 1), std::string::npos) << twice;
    }
    EXPECT_NE(text.find("-- fuelflow scalar (pph) --\n\t60.\n"), std::string::npos);
    EXPECT_NE(text.find("-- Oil Pressure vs PRM --"), std::string::npos);
    EXPECT_NE(text.find("-- Scalar for EGT vs Mixture Table --"), std::string::npos);
    // The items set an EGT scalar but no CHT scalar, and an unset one is left out of the file.
    EXPECT_EQ(text.find("-- Scalar for CHT vs Mixture Table --"), std::string::npos);
    // Situation files carry the running state only.
    engine->SetRPM(1500);
    EXPECT_EQ(levelTags(*engine), std::set<std::string>{"drpm"});
}

} // namespace

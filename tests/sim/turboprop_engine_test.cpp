/*
 * Builds a turboprop engine from text items and checks its core, propeller control, run-down and
 * streams. The fixture holds the vehicle and the recording fuel source that each engine is
 * attached to before it is initialized. Some tests call one calculation directly, such as the core
 * or the conditioner, while others step the whole engine and compare its force, torque and fuel
 * demand with the propeller and the fuel source. The last test writes the engine to vehicle and
 * situation streams and reads the latter into a second engine.
 */
#include "sim/engines/turboprop_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "sim/engines/propeller.h"
#include "engine_model_fixture.h"

namespace {

using namespace engine_model_test;
using engine_test::CRecordingFuel;
using engine_test::gChecks;
using sim_test::readObject;
using sim_test::writeObject;

// A small turboprop core: pressure ratio 8 at 2200 °R, 10 lb/s of air,
// static at sea level; beta range 0.2 with blade angles −10°, 0° and 15°.
std::string turbopropItems(const std::string& extra = "")
{
    // Each item is a tag line followed by its value line. The extra text comes last, so a test can
    // give a tag again, as the beta cases do with their own range after the 0.2 here.
    return "<cSHR>\n1.4\n<tSHR>\n1.33\n<cshp>\n0.24\n<tshp>\n0.276\n<HprD>\n18400\n<_PdD>\n0.99\n<_PbD>\n0.96\n"
           "<_PnD>\n0.99\n<cEff>\n0.9\n<tEff>\n0.89\n<bEff>\n0.99\n<mEff>\n0.99\n<_PcD>\n8\n<Tt4D>\n2200\n"
           "<_M0D>\n0\n<_T0D>\n518.6663193\n<_P0D>\n14.696\n<amfD>\n10\n<PtHD>\n0.45\n<TtHD>\n0.82\n"
           "<minL>\n60\n<minH>\n70\n<maxL>\n100\n<maxH>\n100\n<govL>\n5\n<govK>\n20\n<ruTk>\n0.5\n<stTk>\n0.5\n"
           "<irpm>\n1000\n<rrpm>\n2000\n<beta>\n0.2\n<btaP>\n100\n<btLo>\n-10\n<btMd>\n0\n<btHi>\n15\n"
           "<pcLo>\n0.2\n<pcHi>\n0.8\n<dRPM>\n2000\n" +
        extra;
}

class TurbopropTest : public EngineModelTest {
protected:
    // Passing extra text replaces the default propeller block, so a caller that still wants a
    // propeller must include one. The engine gets plain pointers to the vehicle and the fuel
    // source, so both must outlive it; a test with its own vehicle declares it before the engine.
    std::unique_ptr<CTurbopropEngine> Make(const std::string& extra = "<prop>\n" + propellerBody(),
        CVehicle* on = nullptr)
    {
        auto engine = readEngine<CTurbopropEngine>('Tprp', turbopropItems(extra));
        engine->SetVehicle(on ? on : &vehicle);
        engine->AttachControl(&fuel);
        engine->Initialize();
        return engine;
    }
    void SetUp() override
    {
        EngineModelTest::SetUp();
        fuel.available = 1;
    }
    EngineVehicle vehicle;
    CRecordingFuel fuel;
};

TEST_F(TurbopropTest, GasGeneratorTurnsAtFullSpeedAtItsDesignPoint)
{
    auto engine = Make();
    EXPECT_TRUE(gChecks.empty());
    EXPECT_FALSE(engine->IsRefused());
    // The arguments repeat the file's design temperature, pressure and turbine temperature, so the
    // ratio must settle at 1 and the airflow at the design 10 lb/s.
    for (int i = 0; i < 40; ++i) engine->ComputeCore(0.0, 518.6663193, 14.696, 2200);
    EXPECT_NEAR(engine->GetGasGeneratorRatio(), 1.0, 1e-12);
    EXPECT_NEAR(engine->GetAirflow(), 10.0, 1e-9);
    EXPECT_GT(engine->GetPowerTurbineRatio(), 0.0);
    EXPECT_GT(engine->GetPropellerPower(), 0.0);
    // Static: the core's jet does no thrust work.
    EXPECT_EQ(engine->GetCoreThrustPower(), 0.0);
    EXPECT_EQ(engine->GetShaftHorsepower(), engine->GetPropellerPower());
}

TEST_F(TurbopropTest, BetaRangeAndConditioner)
{
    // Forward, the lever is (throttle - range) / (1 - range): 0.6 with range 0.2 gives 0.4 / 0.8 =
    // 0.5, and 0.1 gives -0.125. In beta it is throttle / range, held at 1: 0.3 / 0.2 becomes 1.
    // Where the divisor is 0, a positive throttle gives 1 and a zero throttle 0. NAN marks a
    // forward case, whose blade angle is not checked.
    struct Case {
        double throttle, range, reverser;
        int32_t contact;
        int mode;
        double lever, angle;
    } cases[] = {
        {0.1, 0.2, 0.0, 1, 1, 0.5, 7.5},    // ground fine, halfway from middle to high
        {0.1, 0.2, 0.0, 0, 0, -0.125, NAN},  // in the air: below the forward range
        {0.3, 0.2, 1.0, 1, 2, 1.0, -10.0},  // reverse: the low angle
        {0.6, 0.2, 0.0, 1, 0, 0.5, NAN},
        {0.5, 0.0, 1.0, 1, 2, 1.0, -10.0},  // no beta range: the lever's end
        {0.0, 0.0, 1.0, 1, 2, 0.0, 0.0},
        {0.5, 1.0, 0.0, 0, 0, 1.0, NAN},    // all beta, in the air: the end again
        {0.0, 1.0, 0.0, 0, 0, 0.0, NAN},
    };
    for (const Case& c : cases) {
        EngineVehicle here;
        if (c.contact) here.SetContact(c.contact);
        char range[32];
        std::snprintf(range, sizeof range, "<beta>\n%g\n", c.range);
        auto engine = Make("<prop>\n" + propellerBody() + range, &here);
        engine->SetThrottle(c.throttle);
        engine->SetReverser(c.reverser);
        Run(*engine, 1);
        EXPECT_EQ(engine->GetBetaMode(), c.mode) << c.throttle << " " << c.range;
        EXPECT_NEAR(engine->GetLever(), c.lever, 1e-12) << c.throttle << " " << c.range;
        if (!std::isnan(c.angle)) {
            EXPECT_NEAR(engine->GetBetaBladeAngle(), c.angle, 1e-12);
            EXPECT_NEAR(engine->GetPropeller()->GetBladeAngle() * kRadiansToDegrees, c.angle, 1e-9);
        }
    }
    // With thresholds 0.2 and 0.8 from the items, both boundary values belong to the middle state;
    // the state changes only beyond them.
    struct Conditioner {
        double lever;
        int state;
    } conditioners[] = {{0.1, 0}, {0.2, 1}, {0.5, 1}, {0.8, 1}, {0.9, 2}};
    for (const Conditioner& c : conditioners) {
        auto engine = Make();
        engine->SetConditionLever(c.lever);
        engine->UpdateConditioner();
        EXPECT_EQ(engine->GetConditionerState(), c.state) << c.lever;
        EXPECT_EQ(engine->GetConditionLever(), c.lever);
    }
}

TEST_F(TurbopropTest, ShaftRunsDownAtLeastFiftyRpmASecond)
{
    // The run-down must hold without a propeller as well as with one.
    for (const std::string& extra : {std::string(), "<prop>\n" + propellerBody()}) {
        auto engine = Make(extra);
        engine->SetRPM(2000);
        double previous = engine->GetRPM();
        engine->SetTimeStep(0.1);
        // Fifty rpm a second is 5 rpm per 0.1 s step, so 2000 rpm is gone within 400 steps. The
        // remaining steps check that the speed stays at 0 and does not go negative.
        for (int i = 0; i < 600; ++i) {
            engine->Simulate();
            EXPECT_EQ(engine->GetState(), kEngineOff);
            EXPECT_LE(engine->GetRPM(), std::max(0.0, previous - 5.0)) << i;
            EXPECT_GE(engine->GetRPM(), 0.0);
            previous = engine->GetRPM();
        }
        EXPECT_EQ(engine->GetRPM(), 0.0);
    }
}

TEST_F(TurbopropTest, RunsAndDrivesThePropeller)
{
    auto engine = Make();
    engine->PresetRunning();
    engine->SetRPM(1800);
    engine->SetThrottle(0.8);
    Run(*engine, 60, 0.05);
    EXPECT_EQ(engine->GetState(), kEngineRunning);
    EXPECT_GT(engine->GetShaftHorsepower(), 0.0);
    EXPECT_GT(engine->GetForce().z, 0.0);
    // Compared exactly, because the engine must pass on the propeller's own thrust and torque.
    EXPECT_EQ(engine->GetForce().z, engine->GetPropeller()->GetThrustVector().z);
    EXPECT_EQ(engine->GetTorque(), engine->GetPropeller()->GetTorque());
    EXPECT_NEAR(fuel.demand, engine->GetFuelFlow(), 1e-15);
    EXPECT_GT(engine->GetFuelFlow(), 0.0);
    const auto lines = debugLines(*engine);
    EXPECT_EQ(lines.front(), "Turboprop");
    char ittc[64];
    // The temperature is held in Fahrenheit and printed in Celsius, so 212 would print as
    // 100.000000.
    std::snprintf(ittc, sizeof ittc, "ITTC: %f", (engine->GetITT() - 32.0) * 5.0 / 9.0);
    EXPECT_TRUE(hasLine(lines, ittc));
    // A conditioner below its low threshold shuts it down.
    engine->SetConditionLever(0.0);
    Run(*engine, 200, 0.05);
    EXPECT_NE(engine->GetState(), kEngineRunning);
    EXPECT_EQ(engine->GetFuelFlow(), 0.0);
}

TEST_F(TurbopropTest, RoundTripsByStreamKind)
{
    auto engine = Make("<prop>\n" + propellerBody() + "<spin>\n1\n<oilp>\n" + table({{0.0, 0.0}, {1.0, 80.0}}));
    expectVehicleRoundTrip(*engine);
    const std::string text = writeObject(*engine, 'sveh');
    for (const char* comment : {"-- Beta Brake (hp) --", "-- Power Conditioner (High) --", "-- Propeller Data --"})
        EXPECT_NE(text.find(comment), std::string::npos) << comment;
    engine->SetSpools(0.7, 0.9);
    engine->SetConditionLever(0.5);
    // The set must match exactly: a tag added to the situation stream, or one lost from it, fails
    // here.
    EXPECT_EQ(levelTags(*engine), (std::set<std::string>{"_n1_", "_n2_", "cTt4", "pCon"}));
    const std::string level = writeObject(*engine, kSituationStream);
    // Read back into the running engine, the power turbine takes N1.
    auto other = Make();
    readObject(*other, level, kSituationStream);
    EXPECT_EQ(other->GetN1Target(), 0.7);
    EXPECT_EQ(other->GetConditionLever(), 0.5);
}

} // namespace

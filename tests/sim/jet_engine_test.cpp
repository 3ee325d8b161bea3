/*
 * Builds the turbofan, the turbine APU and the simple jet from item text, then drives them in two
 * ways. Calling ComputeCycle with Mach number, temperature, pressure and turbine temperature works
 * the thermodynamics alone, while setting the levers and calling Simulate adds the start sequence,
 * the governor and the fuel supply. The cycle carries its unknowns from call to call, so a result
 * is only worth comparing once Settle has found the thrust at rest. The expected figures are
 * recorded values and, at the design point, a separate analysis in onDesign. Failed checks collect
 * in gChecks, which tests with several bad engines clear between cases.
 */
#include "sim/engines/jet_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "foundation/math/units.h"
#include "engine_model_fixture.h"
#include "turbofan_design.h"

namespace {

using namespace engine_model_test;
using engine_test::CRecordingFuel;
using engine_test::gChecks;
using sim_test::readObject;
using sim_test::writeObject;
using namespace turbofan_design;

// The textbook on-design analysis of a separate-exhaust turbofan with
// polytropic component efficiencies, choked convergent nozzles and no
// pressure thrust, at the design point of the items.
struct SOnDesign {
    double thrust, fuelAir, tsfc;
};

// Works through the engine from front to back in ratios to the outside air, so temperatures come
// as multiples of T0 and speeds as multiples of a0. Nothing is iterated: at the design point each
// ratio follows from those before it, which makes the result independent of the solver under test.
SOnDesign onDesign(const SItems& d)
{
    const double gc = d.at("cSHR"), gt = d.at("tSHR"), cpc = d.at("cshp"), cpt = d.at("tshp");
    const double ecp = (gc - 1) / gc, etp = (gt - 1) / gt;
    // The gas constants follow from the specific heats, with 778.3 ft·lbf to the Btu. With a heat
    // ratio of 1.4 and 0.24 Btu per pound and degree, Rc is 0.2857 × 0.24 × 778.3 = 53.37.
    const double Rc = ecp * cpc * 778.3, Rt = etp * cpt * 778.3;
    const double M0 = d.at("_M0D"), T0 = d.at("_T0D"), alpha = d.at("bprD");
    const double a0 = std::sqrt(gc * Rc * 32.174 * T0);
    // Ram compression alone: at Mach 0.8 with a heat ratio of 1.4, tr is 1 + 0.2 × 0.64 = 1.128
    // and pr is 1.128 to the power 3.5, about 1.52.
    const double tr = 1 + (gc - 1) / 2 * M0 * M0, pr = std::pow(tr, 1 / ecp);
    const double tl = cpt * d.at("Tt4D") / (cpc * T0);
    // Dividing the exponent by the polytropic efficiency makes the air hotter for the same
    // pressure ratio. An efficiency of 1 leaves the ideal relation.
    const double tc = std::pow(d.at("_PcD"), ecp / d.at("cEff"));
    const double tf = std::pow(d.at("_PfD"), ecp / d.at("fEff"));
    // Energy balance of the burner per pound of core air. The numerator is the heating from the
    // compressor's exit to Tt4, and the denominator is the heat a pound of fuel gives, less what
    // it takes to bring that fuel itself to Tt4.
    const double f = (tl - tr * tc) / (d.at("bEff") * d.at("HprD") / (cpc * T0) - tl);
    // The high-pressure turbine drives only the compression behind the fan, hence tc - tf. The
    // low-pressure turbine drives the fan, which moves 1 + alpha pounds for each pound of core
    // air. Its ratio is divided by ttH because it receives gas the first turbine has already
    // cooled, so ttH must come first.
    const double ttH = 1 - tr * (tc - tf) / (d.at("mEff") * (1 + f) * tl);
    const double ttL = 1 - tr * (1 + alpha) * (tf - 1) / (d.at("mEff") * (1 + f) * tl * ttH);
    const double ptH = std::pow(ttH, 1 / (etp * d.at("tEff")));
    const double ptL = std::pow(ttL, 1 / (etp * d.at("tEff")));
    // The pressure ratio at which a convergent nozzle chokes, about 1.89 for a heat ratio of 1.4.
    // Capping r9 and r19 at it gives exactly Mach 1 at the exit. Below it the nozzle expands fully
    // to the outside pressure.
    const double critT = std::pow((gt + 1) / 2, 1 / etp), critC = std::pow((gc + 1) / 2, 1 / ecp);
    const double pt9 = pr * d.at("_PdD") * d.at("_PcD") * d.at("_PbD") * ptH * ptL * d.at("_PnD");
    const double r9 = std::min(pt9, critT);
    const double M9 = std::sqrt(2 / (gt - 1) * (std::pow(r9, etp) - 1));
    const double T9 = cpc / cpt * tl * ttH * ttL / std::pow(r9, etp);
    const double v9 = M9 * std::sqrt(gt * Rt * T9 / (gc * Rc));
    const double pt19 = pr * d.at("_PdD") * d.at("_PfD") * d.at("PfnD");
    const double r19 = std::min(pt19, critC);
    const double M19 = std::sqrt(2 / (gc - 1) * (std::pow(r19, ecp) - 1));
    const double v19 = M19 * std::sqrt(tr * tf / std::pow(r19, ecp));
    const double specific = a0 / (32.174 * (1 + alpha)) * ((1 + f) * v9 - M0 + alpha * (v19 - M0));
    // The specific thrust is per pound of total air each second, so it is multiplied by the whole
    // design airflow. The fuel-air ratio counts core air only and is therefore divided by 1 +
    // alpha. The consumption is in pounds of fuel per second and pound of thrust.
    return {specific * d.at("amfD"), f, f / ((1 + alpha) * specific)};
}

class JetEngineTest : public EngineModelTest {
protected:
    // The vehicle and the fuel supply are attached before Initialize runs. The engine is handed
    // the addresses of fixture members, which outlive it because the tests hold their engines in
    // local variables.
    template <class E> std::unique_ptr<E> Make(uint32_t type, const std::string& items)
    {
        auto engine = readEngine<E>(type, items);
        engine->SetVehicle(&vehicle);
        engine->AttachControl(&fuel);
        engine->Initialize();
        return engine;
    }
    std::unique_ptr<CTurbofanEngine> Turbofan(const SItems& changes = {})
    {
        return Make<CTurbofanEngine>('Tfan', itemsText(merged(kDesign, kSpools), changes));
    }
    // Calls at one condition until the thrust moves by less than 0.01 lb;
    // the number of calls.
    static int Settle(CTurbofanEngine& engine, double M0, double T0, double P0, double Tt4, int limit = 200)
    {
        // Starting from -1 keeps an engine that gives no thrust from counting as settled on its
        // very first call, where there is nothing to compare with.
        double last = -1.0;
        for (int calls = 1; calls <= limit; ++calls) {
            engine.ComputeCycle(M0, T0, P0, Tt4);
            if (std::fabs(engine.GetThrust() - last) < 0.01) return calls;
            last = engine.GetThrust();
        }
        // One more than the limit means the thrust never came to rest, so a caller's upper bound
        // fails instead of taking the last call for an answer.
        return limit + 1;
    }
    void SetUp() override
    {
        EngineModelTest::SetUp();
        // A supply has to be told that it has fuel. The simple jet's test leaves its own supply
        // untouched and gets an engine that stays off.
        fuel.available = 1;
    }
    EngineVehicle vehicle;
    CRecordingFuel fuel;
};

// The tolerance is a fraction of the expected value: 5e-4 of 6428 lb allows 3.2 lb. An expected
// value of zero would allow nothing.
void expectWithin(double actual, double expected, double relative, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative) << what;
}

TEST_F(JetEngineTest, TurbofanSettlesAtItsDesignPoint)
{
    auto engine = Turbofan();
    EXPECT_TRUE(gChecks.empty());
    EXPECT_LT(Settle(*engine, 0.8, 390, 3.28, 3200), 30);
    struct Value {
        const char* what;
        double (*get)(CTurbofanEngine&);
        double expected;
    } values[] = {
        {"thrust", [](CTurbofanEngine& e) { return e.GetThrust(); }, 6428},
        {"N1", [](CTurbofanEngine& e) { return e.GetN1Target(); }, 0.9895},
        {"N2", [](CTurbofanEngine& e) { return e.GetN2Target(); }, 0.9929},
        {"airflow", [](CTurbofanEngine& e) { return e.GetAirflow(); }, 593.3},
        {"bypass", [](CTurbofanEngine& e) { return e.GetBypassRatio(); }, 8.193},
        {"f", [](CTurbofanEngine& e) { return e.GetFuelAirRatio(); }, 0.03198},
        {"TSFC", [](CTurbofanEngine& e) { return e.GetTSFC(); }, 3.211e-4},
    };
    // The recorded figures agree with one another: 593.3 / 9.193 is 64.5 lb/s of core air, and
    // times 0.03198 that is 2.064 lb/s of fuel, the same as 6428 × 3.211e-4.
    for (const Value& v : values) expectWithin(v.get(*engine), v.expected, 5e-4, v.what);
    // Settled values stay put: what creep is left shrinks call by call.
    const double thrust = engine->GetThrust();
    double previous = thrust;
    for (int i = 0; i < 20; ++i) {
        engine->ComputeCycle(0.8, 390, 3.28, 3200);
        EXPECT_LT(std::fabs(engine->GetThrust() - previous), 0.01);
        previous = engine->GetThrust();
    }
    // Tighter than the steps alone would promise: twenty steps of just under 0.01 lb in one
    // direction could add up to 0.2 lb.
    EXPECT_NEAR(engine->GetThrust(), thrust, 0.05);
    EXPECT_NEAR(engine->GetFuelFlow(), engine->GetThrust() * engine->GetTSFC(), 1e-12);

    // The textbook analysis of the same data: within 1.5 % for the spools
    // and the airflow, 3 % for the rest (the high-pressure compressor takes
    // the whole compressor's efficiency here).
    const SOnDesign book = onDesign(kDesign);
    // The book's own results are pinned first, so a slip in onDesign shows up here and is not
    // mistaken for a fault in the engine.
    expectWithin(book.thrust, 6569, 5e-4, "book thrust");
    expectWithin(book.fuelAir, 0.03195, 5e-4, "book f");
    expectWithin(book.tsfc, 3.243e-4, 5e-4, "book TSFC");
    expectWithin(engine->GetN1Target(), 1.0, 0.015, "N1");
    expectWithin(engine->GetN2Target(), 1.0, 0.015, "N2");
    expectWithin(engine->GetAirflow(), 600, 0.015, "airflow");
    expectWithin(engine->GetBypassRatio(), 8, 0.03, "bypass");
    expectWithin(engine->GetThrust(), book.thrust, 0.03, "thrust");
    expectWithin(engine->GetFuelAirRatio(), book.fuelAir, 0.03, "f");
    expectWithin(engine->GetTSFC(), book.tsfc, 0.03, "TSFC");

    // From another running condition it comes back as quickly.
    Settle(*engine, 0.3, 500, 10, 2500);
    EXPECT_LT(Settle(*engine, 0.8, 390, 3.28, 3200), 30);
    expectWithin(engine->GetThrust(), 6428, 5e-4, "thrust again");
    // The steps of a settled call are few.
    EXPECT_LE(engine->GetIterationCount(), 2);
}

TEST_F(JetEngineTest, IdealCompressionMatchesTheTextbookClosely)
{
    // With both efficiencies at 1 it no longer matters which one the high-pressure compressor
    // uses, so the bounds shrink from percents to 0.05 %. The turbine ratios are data, not
    // results, and must be changed too, because the work asked of that turbine depends on the
    // efficiencies. The book's fuel-air ratio rises from 0.03195 to 0.03400, since cooler
    // compressed air needs more heating to reach Tt4.
    const SItems ideal = {{"cEff", 1.0}, {"fEff", 1.0}, {"TtHD", 0.8108}, {"PtHD", 0.3868}};
    auto engine = Turbofan(ideal);
    EXPECT_LT(Settle(*engine, 0.8, 390, 3.28, 3200), 30);
    const SOnDesign book = onDesign(merged(kDesign, ideal));
    expectWithin(book.thrust, 6627, 5e-4, "book thrust");
    expectWithin(book.fuelAir, 0.03400, 5e-4, "book f");
    expectWithin(book.tsfc, 3.420e-4, 5e-4, "book TSFC");
    expectWithin(engine->GetN1Target(), 1.0, 5e-4, "N1");
    expectWithin(engine->GetN2Target(), 1.0, 5e-4, "N2");
    expectWithin(engine->GetAirflow(), 600, 5e-4, "airflow");
    expectWithin(engine->GetBypassRatio(), 8, 5e-4, "bypass");
    expectWithin(engine->GetThrust(), book.thrust, 5e-4, "thrust");
    expectWithin(engine->GetFuelAirRatio(), book.fuelAir, 5e-4, "f");
    expectWithin(engine->GetTSFC(), book.tsfc, 5e-4, "TSFC");
}

TEST_F(JetEngineTest, TurbofanSettlesOverTheEnvelope)
{
    // One engine goes through the whole envelope, so each condition starts from the unknowns of
    // the one before. A fresh engine for each would not test that carry-over.
    auto engine = Turbofan();
    int conditions = 0;
    for (double M0 : {0.0, 0.5, 1.0, 1.5, 2.0}) {
        for (double feet : {0.0, 11250.0, 22500.0, 33750.0, 45000.0}) {
            CAir air;
            air.SetAltitude(feet);
            for (double Tt4 : {900.0, 2300.0, 3700.0}) {
                // Pressure per square foot becomes pressure per square inch, the unit the cycle
                // takes: 2116 / 144 is about 14.7 at sea level.
                const double P0 = air.GetPressure() / 144.0;
                const double T0 = air.GetTemperature();
                // The first calls carry the unknowns over from the last
                // condition; the rest creep geometrically onto the balance.
                EXPECT_LT(Settle(*engine, M0, T0, P0, Tt4), 100) << M0 << " " << feet << " " << Tt4;
                for (int i = 0; i < 300; ++i) engine->ComputeCycle(M0, T0, P0, Tt4);
                const double settled = engine->GetThrust();
                double low = settled, high = settled;
                for (int i = 0; i < 20; ++i) {
                    engine->ComputeCycle(M0, T0, P0, Tt4);
                    low = std::min(low, engine->GetThrust());
                    high = std::max(high, engine->GetThrust());
                }
                // The floor of 1 lb turns the relative bound into an absolute one where the thrust
                // is near zero. Without it, a condition with almost no thrust would allow almost
                // no spread.
                EXPECT_LE(high - low, 1e-6 * std::max(1.0, std::fabs(settled)))
                    << M0 << " " << feet << " " << Tt4;
                EXPECT_TRUE(std::isfinite(settled));
                ++conditions;
            }
        }
    }
    // Five Mach numbers, five altitudes and three temperatures make 75.
    EXPECT_EQ(conditions, 75);
}

TEST_F(JetEngineTest, TurbofanStartSequenceAndCutoff)
{
    for (double lever : {0.1, 1.0}) {
        auto engine = Turbofan();
        engine->SetConditionLever(lever);
        // The lever works as a switch whose threshold belongs to the off side: exactly 0.1 reads
        // back as 0, and anything above it as 1.
        EXPECT_EQ(engine->GetConditionLever(), lever > 0.1 ? 1.0 : 0.0);
        // Begins with the state at rest and gains an entry only when the state changes, so the
        // list shows the order of states, and a skipped or repeated one makes the comparison fail.
        std::vector<int32_t> states{engine->GetState()};
        engine->SetStarter(1);
        engine->SetThrottle(0.5);
        engine->SetTimeStep(0.1);
        double peak = 0.0;
        for (int i = 0; i < 600; ++i) {
            // The igniters come on once the spool turns past light-off speed.
            if (engine->GetN1() >= 0.2) engine->SetIgniter(1, 1);
            // The starter stays engaged through motoring and starting and is let go only once the
            // engine runs by itself.
            if (engine->GetState() == kEngineRunning) engine->SetStarter(0);
            engine->Simulate();
            // Taken only while motoring, so the later check on the peak says that light-off came
            // before the second spool had passed 25 %.
            if (engine->GetState() == kEngineMotoring) peak = std::max(peak, engine->GetN2());
            if (engine->GetState() != states.back()) states.push_back(engine->GetState());
            EXPECT_TRUE(engine_models::isFinite(engine->GetForce()));
        }
        if (lever <= 0.1) {
            // Cut off: the starter only motors the spools toward 25 %.
            EXPECT_EQ(states, (std::vector<int32_t>{kEngineOff, kEngineMotoring}));
            EXPECT_NEAR(engine->GetN2(), 0.25, 1e-3);
            EXPECT_EQ(engine->GetForce().z, 0.0);
        } else {
            EXPECT_EQ(states, (std::vector<int32_t>{kEngineOff, kEngineMotoring, kEngineStarting, kEngineRunning}));
            EXPECT_LE(peak, 0.25);
            EXPECT_GT(engine->GetForce().z, 0.0);
            EXPECT_GT(engine->GetITT(), 0.0);
            EXPECT_NEAR(fuel.demand, engine->GetFuelFlow(), 1e-15);
        }
    }
}

TEST_F(JetEngineTest, LowThrottleScalesAndReverserTurnsTheThrust)
{
    // Without governor gain Tt4 stays where it is, so each engine runs the
    // same cycle.
    struct Case {
        double throttle, reverser, share;
    } cases[] = {{0.05, 0.0, 0.05}, {0.0, 0.0, 0.0}, {0.1, 1.0, -1.5}, {0.05, 1.0, -0.075}};
    // Below a throttle of 0.1 the thrust is multiplied by the throttle itself, not by its part of
    // 0.1, so 0.05 leaves 5 % of the reference, which stands unscaled at 0.1. The reverser then
    // multiplies by -1.5, and 0.05 × -1.5 gives the share of -0.075.
    for (const Case& c : cases) {
        auto reference = Turbofan({{"govK", 0}, {"kRev", 1.5}});
        auto engine = Turbofan({{"govK", 0}, {"kRev", 1.5}});
        for (CTurbofanEngine* e : {reference.get(), engine.get()}) {
            e->SetConditionLever(1);
            e->PresetRunning();
            e->SetTimeStep(0.05);
        }
        reference->SetThrottle(0.1);
        engine->SetThrottle(c.throttle);
        engine->SetReverser(c.reverser);
        reference->Simulate();
        engine->Simulate();
        ASSERT_EQ(engine->GetState(), kEngineRunning);
        // Without a real thrust in the reference the comparison below would hold for two dead
        // engines.
        EXPECT_GT(reference->GetForce().z, 1000.0);
        EXPECT_NEAR(engine->GetForce().z, reference->GetForce().z * c.share, 1e-9 * reference->GetForce().z)
            << c.throttle << " " << c.reverser;
    }
}

TEST_F(JetEngineTest, AutoMixtureCapsTheTurbineTemperature)
{
    struct Case {
        int32_t setting;
        double cap;
    } cases[] = {{0, 3700}, {15, 3200}, {18, 3200}};
    for (const Case& c : cases) {
        autoMixture = c.setting;
        // These two values push Tt4 against its limit within the 200 steps, or ten seconds. The
        // exact comparison at the end then shows both that the cap was reached and that no step
        // went over it.
        auto engine = Turbofan({{"maxL", 140}, {"govK", 400}});
        engine->SetConditionLever(1);
        engine->PresetRunning();
        engine->SetThrottle(1.0);
        double highest = 0.0;
        engine->SetTimeStep(0.05);
        for (int i = 0; i < 200; ++i) {
            engine->Simulate();
            highest = std::max(highest, engine->GetTt4());
        }
        EXPECT_DOUBLE_EQ(highest, c.cap) << c.setting;
    }
}

TEST_F(JetEngineTest, DesignDataWithoutAReferenceIsRefused)
{
    struct Case {
        // An empty list of checks means that only the refusal is required. Any check that did fail
        // in such a case goes unnoticed here.
        SItems changes;
        std::vector<std::string> checks;
    } cases[] = {
        {{{"TtHD", 0.0}}, {}},
        {{{"tEff", 0.0}}, {}},
        {{{"cEff", 0.0}}, {}},
        {{{"PfnD", 0.0}}, {"Vehicle()->IsLoFidelitySim() || Pf09 > 1.0"}},
    };
    for (const Case& c : cases) {
        gChecks.clear();
        // The expected check passes by itself for a low-fidelity vehicle, so the vehicle has to be
        // a full one before the engine is built.
        vehicle.SetFull(true);
        auto engine = Turbofan(c.changes);
        EXPECT_TRUE(engine->IsRefused()) << c.changes.begin()->first;
        for (const std::string& check : c.checks)
            EXPECT_NE(std::find(gChecks.begin(), gChecks.end(), check), gChecks.end()) << check;
        // All that could set the engine going is applied, and a refused engine must stay off
        // through it.
        engine->SetConditionLever(1);
        engine->PresetRunning();
        engine->SetThrottle(1.0);
        Run(*engine, 5);
        EXPECT_EQ(engine->GetState(), kEngineOff);
        EXPECT_EQ(engine->GetForce().z, 0.0);
        EXPECT_EQ(fuel.demand, 0.0);
    }
    vehicle.SetFull(false);
}

TEST_F(JetEngineTest, NonFiniteCycleGivesNoForceAndResets)
{
    auto engine = Turbofan();
    // Read before the first cycle, while the ratios still hold their starting values. The cycle at
    // 3000 then moves the unknowns away from them, so the exact comparisons show a reset and not
    // values that never changed.
    const double tauTL = engine->GetLowPressureTurbineTemperatureRatio();
    const double piTL = engine->GetLowPressureTurbinePressureRatio();
    const double tauF = engine->GetFanTemperatureRatio();
    engine->ComputeCycle(0.8, 390, 3.28, 3000);
    // An inlet at absolute zero cannot give a finite cycle.
    engine->ComputeCycle(0.8, 0.0, 3.28, 3200);
    EXPECT_EQ(engine->GetThrust(), 0.0);
    EXPECT_EQ(engine->GetFuelFlow(), 0.0);
    EXPECT_EQ(engine->GetAirflow(), 0.0);
    EXPECT_EQ(engine->GetLowPressureTurbineTemperatureRatio(), tauTL);
    EXPECT_EQ(engine->GetLowPressureTurbinePressureRatio(), piTL);
    EXPECT_EQ(engine->GetFanTemperatureRatio(), tauF);
    EXPECT_LT(Settle(*engine, 0.8, 390, 3.28, 3200), 30);
    expectWithin(engine->GetThrust(), 6428, 5e-4, "thrust after");
}

// A small APU: pressure ratio 4 at 2000 °R, 5 lb/s of air, static at sea level.
const SItems kAPU = {
    {"cSHR", 1.4}, {"tSHR", 1.33}, {"cshp", 0.24}, {"tshp", 0.276}, {"HprD", 18400}, {"_PdD", 0.99},
    {"_PbD", 0.96}, {"_PnD", 0.99}, {"cEff", 0.90}, {"tEff", 0.89}, {"bEff", 0.99}, {"mEff", 0.99},
    {"_PcD", 4}, {"Tt4D", 2000}, {"_M0D", 0}, {"_T0D", 518.6663193}, {"_P0D", 14.696}, {"amfD", 5},
    {"PtHD", 0.7}, {"TtHD", 0.92}, {"minL", 30}, {"maxL", 100}, {"govL", 5}, {"govK", 40},
};

TEST_F(JetEngineTest, ANonPhysicalDesignValueLeavesTheEngineOffNamingTheField)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char* field;
        double value;
        const char* check;
    };
    // A NaN fails any comparison, but infinity is greater than 0, so the engine must also test
    // that a value is finite, though the text of the check does not say so. Zero is refused where
    // the text says > 0 and allowed where it says >= 0.
    const Case cases[] = {
        {"Tt4D", -5.0, "Tt4D > 0"}, {"Tt4D", 0.0, "Tt4D > 0"}, {"Tt4D", nan, "Tt4D > 0"},
        {"Tt4D", inf, "Tt4D > 0"}, {"amfD", -5.0, "amfD > 0"}, {"amfD", nan, "amfD > 0"},
        {"amfD", 0.0, "amfD > 0"}, {"amfD", -inf, "amfD > 0"}, {"_P0D", -3.0, "_P0D > 0"},
        {"HprD", inf, "HprD > 0"}, {"_M0D", -0.5, "_M0D >= 0"},
        {"bprD", -1.0, "bprD >= 0"}, {"_PfD", 0.0, "_PfD > 0"}, {"mEff", nan, "mEff > 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
        gChecks.clear();
        fuel.demand = 0.0;
        auto engine = Turbofan({{c.field, c.value}});
        EXPECT_TRUE(engine->IsRefused());
        // The whole list is compared, so one bad value must give one failed check, without further
        // ones from results worked out from it.
        EXPECT_EQ(gChecks, std::vector<std::string>{c.check});
        engine->SetConditionLever(1);
        engine->PresetRunning();
        engine->SetThrottle(1.0);
        Run(*engine, 5);
        EXPECT_EQ(engine->GetState(), kEngineOff);
        EXPECT_EQ(engine->GetThrust(), 0.0);
        EXPECT_EQ(engine->GetFuelFlow(), 0.0);
        EXPECT_EQ(engine->GetForce().z, 0.0);
        EXPECT_EQ(fuel.demand, 0.0);
    }
    // The gas generators of the APU and the turboprop check the same data.
    for (const Case& c : {Case{"Tt4D", -5.0, "Tt4D > 0"}, Case{"amfD", nan, "amfD > 0"}}) {
        SCOPED_TRACE(c.field);
        gChecks.clear();
        auto apu = Make<CTurbineAPU>('Tapu', itemsText(kAPU, {{c.field, c.value}}));
        EXPECT_TRUE(apu->IsRefused());
        EXPECT_EQ(gChecks, std::vector<std::string>{c.check});
        apu->PresetRunning();
        Run(*apu, 5);
        EXPECT_EQ(apu->GetState(), kEngineOff);
        EXPECT_EQ(apu->GetFuelFlow(), 0.0);
    }
    // A design Mach number of 0 (a static design point) is sound.
    gChecks.clear();
    auto apu = Make<CTurbineAPU>('Tapu', itemsText(kAPU));
    EXPECT_FALSE(apu->IsRefused());
    EXPECT_TRUE(gChecks.empty());
}

TEST_F(JetEngineTest, APUStartsRunsAndBurnsItsOwnFuel)
{
    auto engine = Make<CTurbineAPU>('Tapu', itemsText(kAPU));
    CRecordingAPUFuel apuFuel;
    // Replaces the supply that Make attached, which is why the recorder shared by the other
    // engines must stay untouched to the end.
    engine->AttachControl(&apuFuel);
    EXPECT_EQ(engine->GetAPUFuelSource(), &apuFuel);
    EXPECT_TRUE(engine->IsAPU());
    EXPECT_TRUE(gChecks.empty());
    // At its design point the gas generator turns at 100 %.
    engine->ComputeCycle(0, 518.6663193, 14.696, 2000);
    for (int i = 0; i < 50; ++i) engine->ComputeCycle(0, 518.6663193, 14.696, 2000);
    // Static sea level at 2000 °R is the APU's own design data, so nothing is left to approximate
    // and the bounds can be close to rounding.
    EXPECT_NEAR(engine->GetN2Target(), 1.0, 1e-12);
    EXPECT_NEAR(engine->GetAirflow(), 5.0, 1e-9);
    std::vector<int32_t> states{engine->GetState()};
    engine->SetStarter(1);
    engine->SetTimeStep(0.1);
    for (int i = 0; i < 600; ++i) {
        // Unlike the turbofan, the APU is given neither igniters nor a condition lever here: the
        // starter alone takes it through to running.
        if (engine->GetState() == kEngineRunning) engine->SetStarter(0);
        engine->Simulate();
        if (engine->GetState() != states.back()) states.push_back(engine->GetState());
        EXPECT_EQ(engine->GetForce().z, 0.0);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{kEngineOff, kEngineMotoring, kEngineStarting, kEngineRunning}));
    EXPECT_GT(engine->GetFuelFlow(), 0.0);
    EXPECT_EQ(apuFuel.consumed, engine->GetFuelFlow());
    EXPECT_EQ(fuel.demand, -1.0); // the engines' supply is not the APU's
    // The cycle works in degrees Rankine and the gauge reads Fahrenheit, so 2000 would show as
    // 1540.33.
    EXPECT_NEAR(engine->GetITT(), engine->GetTt4() - 459.67, 1e-9);
    // Out of fuel it runs down.
    apuFuel.available = 0;
    Run(*engine, 600, 0.1);
    EXPECT_EQ(engine->GetState(), kEngineOff);
    const auto lines = debugLines(*engine);
    EXPECT_EQ(lines.front(), "APU");
}

TEST_F(JetEngineTest, SimpleJetLapsesWithMachAndAltitude)
{
    struct Case {
        double mach, feet, throttle, share; // of the maximum × throttle × density ratio
    } cases[] = {{0.0, 0.0, 1.0, 1.0}, {0.0, 30000.0, 0.5, 1.0}, {2.0, 0.0, 1.0, 0.0}, {0.5, 10000.0, 1.0, 0.675},
        {0.8, 40000.0, 1.0, 0.12}};
    for (const Case& c : cases) {
        EngineVehicle moving;
        // The altitude comes first because the airspeed is worked out from the speed of sound in
        // the air at that height.
        moving.PlaceAt(c.feet);
        moving.SetAirspeed(c.mach * moving.Air()->GetSpeedOfSound());
        // The engine sits one foot out along x, so a force along z turns about y with a moment of
        // the same size and opposite sign. The moment check below relies on this arm of 1.
        auto engine = readEngine<CEzJetEngine>('eZnJ', "<maxt>\n5000\n<bPos>\n1\n0\n0\n");
        engine->SetVehicle(&moving);
        engine->Initialize();
        engine->SetThrottle(c.throttle);
        engine->Simulate();
        // The share is what remains after throttle and density. Standing still it is 1 even at
        // 30,000 ft, where only the thinner air counts, and at Mach 2 nothing is left.
        const double expected = 5000.0 * c.throttle * moving.Air()->GetDensityRatio() * c.share;
        EXPECT_NEAR(engine->GetForce().z, expected, 1e-6) << c.mach << " " << c.feet;
        EXPECT_NEAR(engine->GetMoment().y, -expected, 1e-6);
        EXPECT_EQ(engine->GetState(), kEngineRunning);
    }
    auto dry = readEngine<CEzJetEngine>('eZnJ', "<maxt>\n5000\n");
    // An attached supply with no fuel keeps the engine off, whereas the engines above run with no
    // supply attached at all.
    CRecordingFuel empty;
    dry->AttachControl(&empty);
    dry->SetThrottle(1.0);
    dry->Simulate();
    EXPECT_EQ(dry->GetState(), kEngineOff);
    EXPECT_EQ(dry->GetForce().z, 0.0);
}

TEST_F(JetEngineTest, PlainJetCloneIsReported)
{
    CJetEngine plain;
    std::unique_ptr<CEngine> copy(plain.Clone());
    // The recorded text is the failed condition itself, a constant 0, so the check fails whenever
    // this Clone is reached. A usable copy is still returned.
    EXPECT_EQ(gChecks, std::vector<std::string>{"0"});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeTag(), STag('engJ'));
}

TEST_F(JetEngineTest, RoundTripsByStreamKind)
{
    const std::string oil = "<oilp>\n" + table({{0.0, 0.0}, {1.0, 50.0}}) + "<oilt>\n" + table({{0.0, 0.0}, {1.0, 180.0}});
    struct Case {
        uint32_t type;
        std::string items;
        std::set<std::string> level; // beyond the base engine's
    } cases[] = {
        {'Tfan', itemsText(merged(kDesign, kSpools), {{"kRev", 1.5}}) + oil + "<cOff>\n0\n", {"_n1_", "_n2_", "cTt4", "cOff"}},
        {'Tapu', itemsText(kAPU) + oil, {"_n1_", "_n2_", "cTt4"}},
        {'eZnJ', "<maxt>\n4200\n", {}},
    };
    const std::set<std::string> base = {"drpm", "thro", "igni", "sttr", "ignr", "stat", "fire", "extg", "alrm"};
    for (const Case& c : cases) {
        std::unique_ptr<CEngine> engine(CreateEngine(c.type));
        readObject(*engine, "<bgno>\n" + c.items + "<endo>\n", 'sveh');
        expectVehicleRoundTrip(*engine);
        // Gives the engine some running state, so the level stream has more to write than an
        // engine at rest.
        engine->SetRPM(100);
        engine->SetIgniter(1, 1);
        const std::set<std::string> tags = levelTags(*engine);
        std::set<std::string> allowed = base;
        allowed.insert(c.level.begin(), c.level.end());
        // The two loops ask different things. No tag outside the allowed set may be written, but
        // base tags may be missing, while the tags listed for the engine's own type must all be
        // there.
        for (const std::string& tag : tags) EXPECT_TRUE(allowed.count(tag)) << tag;
        for (const std::string& tag : c.level) EXPECT_TRUE(tags.count(tag)) << tag;
    }
    auto turbofan = Turbofan({{"kRev", 1.5}});
    // The constant is kept negative although the item gave 1.5, and the text below shows it
    // written as -1.5. This is the sign that turned the thrust round in the reverser cases.
    EXPECT_EQ(turbofan->GetReverseThrustConstant(), -1.5);
    const std::string text = writeObject(*turbofan, 'sveh');
    // These labels are matched letter by letter, spelling included, so changing a word here or in
    // the writer alone breaks the test.
    for (const char* comment : {"-- Reverse Trust Constant --\n\t-1.5\n", "-- design High Pressure Trubine Temperature ratio --",
             "-- design cumbustion temperature --", "-- Fan efficiency --"})
        EXPECT_NE(text.find(comment), std::string::npos) << comment;
    // The shared design items come twice; reading both gives the same values.
    const size_t first = text.find("<_PcD>");
    // If the tag were missing altogether, first + 1 would wrap to 0 and the search would again
    // find nothing, so the check fails in that case as well.
    EXPECT_NE(text.find("<_PcD>", first + 1), std::string::npos);
}

TEST(JetInlet, SupersonicInletLosesRecovery)
{
    // Recovery is full up to Mach 1 and then falls by 0.075 × (M0 - 1) to the power 1.35: 0.925 at
    // Mach 2 and about 0.809 at Mach 3.
    struct Case {
        double M0, recovery;
    } cases[] = {{0.0, 1.0}, {0.9, 1.0}, {1.0, 1.0}, {2.0, 0.925}, {3.0, 1.0 - 0.075 * std::pow(2.0, 1.35)}};
    for (const Case& c : cases) EXPECT_NEAR(CTurbofanEngine::RamRecovery(c.M0), c.recovery, 1e-15) << c.M0;
}

} // namespace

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

namespace {

using namespace engine_model_test;
using engine_test::CRecordingFuel;
using engine_test::gChecks;
using sim_test::readObject;
using sim_test::writeObject;

using SItems = std::map<std::string, double>;

// The turbofan's design point.
const SItems kDesign = {
    {"cSHR", 1.4}, {"tSHR", 1.33}, {"cshp", 0.24}, {"tshp", 0.276},
    {"HprD", 18400}, {"_PdD", 0.99}, {"_PbD", 0.96}, {"_PnD", 0.99},
    {"PfnD", 0.99}, {"cEff", 0.90}, {"fEff", 0.89}, {"tEff", 0.89},
    {"bEff", 0.99}, {"mEff", 0.99}, {"_PcD", 36}, {"_PfD", 1.7},
    {"bprD", 8}, {"Tt4D", 3200}, {"_M0D", 0.8}, {"_T0D", 390},
    {"_P0D", 3.28}, {"amfD", 600}, {"PtHD", 0.3130}, {"TtHD", 0.7737},
};
// Spool settings for the running cases.
const SItems kSpools = {{"minL", 25}, {"minH", 30}, {"maxL", 100}, {"maxH", 102}, {"govL", 5}, {"govK", 40}};

std::string itemsText(SItems items, const SItems& changes = {})
{
    for (const auto& [tag, value] : changes) items[tag] = value;
    std::string text;
    char line[64];
    for (const auto& [tag, value] : items) {
        std::snprintf(line, sizeof line, "<%s>\n%.17g\n", tag.c_str(), value);
        text += line;
    }
    return text;
}

SItems merged(SItems a, const SItems& b)
{
    for (const auto& [tag, value] : b) a[tag] = value;
    return a;
}

// The textbook on-design analysis of a separate-exhaust turbofan with
// polytropic component efficiencies, choked convergent nozzles and no
// pressure thrust, at the design point of the items.
struct SOnDesign {
    double thrust, fuelAir, tsfc;
};

SOnDesign onDesign(const SItems& d)
{
    const double gc = d.at("cSHR"), gt = d.at("tSHR"), cpc = d.at("cshp"), cpt = d.at("tshp");
    const double ecp = (gc - 1) / gc, etp = (gt - 1) / gt;
    const double Rc = ecp * cpc * 778.3, Rt = etp * cpt * 778.3;
    const double M0 = d.at("_M0D"), T0 = d.at("_T0D"), alpha = d.at("bprD");
    const double a0 = std::sqrt(gc * Rc * 32.174 * T0);
    const double tr = 1 + (gc - 1) / 2 * M0 * M0, pr = std::pow(tr, 1 / ecp);
    const double tl = cpt * d.at("Tt4D") / (cpc * T0);
    const double tc = std::pow(d.at("_PcD"), ecp / d.at("cEff"));
    const double tf = std::pow(d.at("_PfD"), ecp / d.at("fEff"));
    const double f = (tl - tr * tc) / (d.at("bEff") * d.at("HprD") / (cpc * T0) - tl);
    const double ttH = 1 - tr * (tc - tf) / (d.at("mEff") * (1 + f) * tl);
    const double ttL = 1 - tr * (1 + alpha) * (tf - 1) / (d.at("mEff") * (1 + f) * tl * ttH);
    const double ptH = std::pow(ttH, 1 / (etp * d.at("tEff")));
    const double ptL = std::pow(ttL, 1 / (etp * d.at("tEff")));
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
    return {specific * d.at("amfD"), f, f / ((1 + alpha) * specific)};
}

class JetEngineTest : public EngineModelTest {
protected:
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
        double last = -1.0;
        for (int calls = 1; calls <= limit; ++calls) {
            engine.ComputeCycle(M0, T0, P0, Tt4);
            if (std::fabs(engine.GetThrust() - last) < 0.01) return calls;
            last = engine.GetThrust();
        }
        return limit + 1;
    }
    void SetUp() override
    {
        EngineModelTest::SetUp();
        fuel.available = 1;
    }
    EngineVehicle vehicle;
    CRecordingFuel fuel;
};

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
    for (const Value& v : values) expectWithin(v.get(*engine), v.expected, 5e-4, v.what);
    // Settled values stay put: what creep is left shrinks call by call.
    const double thrust = engine->GetThrust();
    double previous = thrust;
    for (int i = 0; i < 20; ++i) {
        engine->ComputeCycle(0.8, 390, 3.28, 3200);
        EXPECT_LT(std::fabs(engine->GetThrust() - previous), 0.01);
        previous = engine->GetThrust();
    }
    EXPECT_NEAR(engine->GetThrust(), thrust, 0.05);
    EXPECT_NEAR(engine->GetFuelFlow(), engine->GetThrust() * engine->GetTSFC(), 1e-12);

    // The textbook analysis of the same data: within 1.5 % for the spools
    // and the airflow, 3 % for the rest (the high-pressure compressor takes
    // the whole compressor's efficiency here).
    const SOnDesign book = onDesign(kDesign);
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
    auto engine = Turbofan();
    int conditions = 0;
    for (double M0 : {0.0, 0.5, 1.0, 1.5, 2.0}) {
        for (double feet : {0.0, 11250.0, 22500.0, 33750.0, 45000.0}) {
            CAir air;
            air.SetAltitude(feet);
            for (double Tt4 : {900.0, 2300.0, 3700.0}) {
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
                EXPECT_LE(high - low, 1e-6 * std::max(1.0, std::fabs(settled)))
                    << M0 << " " << feet << " " << Tt4;
                EXPECT_TRUE(std::isfinite(settled));
                ++conditions;
            }
        }
    }
    EXPECT_EQ(conditions, 75);
}

TEST(JetInlet, SupersonicInletLosesRecovery)
{
    struct Case {
        double M0, recovery;
    } cases[] = {{0.0, 1.0}, {0.9, 1.0}, {1.0, 1.0}, {2.0, 0.925}, {3.0, 1.0 - 0.075 * std::pow(2.0, 1.35)}};
    for (const Case& c : cases) EXPECT_NEAR(CTurbofanEngine::RamRecovery(c.M0), c.recovery, 1e-15) << c.M0;
}

} // namespace

/*
 * Checks an atmosphere model in feet, pounds, slugs and degrees Rankine, first against its own
 * formulas and then against a Python library run as a child process. Setting an altitude turns the
 * sea-level conditions into current pressure, temperature, density and speed of sound. A changed
 * day reaches those values at the next SetAltitude, even for the same height, so tests set the
 * conditions first and the altitude after them.
 */
#include "sim/air.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

constexpr double kT0 = air::kSeaLevelTemperature;

TEST(Air, NewObjectHoldsTheStandardSeaLevel)
{
    CAir a;
    EXPECT_EQ(a.GetPressure(), 2116.2);
    EXPECT_EQ(a.GetTemperature(), 518.6663193);
    EXPECT_EQ(a.GetDensity(), 0.002377);
    EXPECT_EQ(a.GetSpeedOfSound(), 1116.39);
    EXPECT_EQ(a.GetPressureRatio(), 1.0);
    EXPECT_EQ(a.GetTemperatureRatio(), 1.0);
    EXPECT_EQ(a.GetDensityRatio(), 1.0);
    EXPECT_EQ(a.GetAltitude(), 0.0);
    EXPECT_EQ(a.GetStandardDay(), 1);
}

// 0.00356616 degrees per foot over 5000 ft is 17.8308, which leaves 500.836 degrees and a theta of
// about 0.9656. The rest derives from theta: pressure is a power of it, density ratio is pressure
// over temperature, about 0.862, and speed of sound goes with its square root.
TEST(Air, LapseRateLayerAtFiveThousandFeet)
{
    CAir a;
    a.SetAltitude(5000);
    const double theta = 1.0 - 17.8308 / kT0;
    EXPECT_DOUBLE_EQ(a.GetTemperatureRatio(), theta);
    EXPECT_NEAR(a.GetTemperature(), 500.836, 0.0005);
    EXPECT_DOUBLE_EQ(a.GetPressureRatio(), std::pow(theta, 1.0 / air::kExponent));
    EXPECT_NEAR(a.GetPressureRatio(), 0.832, 0.0005);
    EXPECT_DOUBLE_EQ(a.GetDensityRatio(), a.GetPressureRatio() / theta);
    EXPECT_DOUBLE_EQ(a.GetSpeedOfSound(), 1116.39 * std::sqrt(theta));
}

TEST(Air, TropopauseAndAboveKeepTheTropopauseTemperature)
{
    CAir top, above;
    top.SetAltitude(36089);
    above.SetAltitude(40000);
    // e = 1 at the tropopause: the ratios are the float-rounded ones.
    const double theta = 1.0 - 0.00356616 * 36089 / kT0;
    // The cast has to match the rounding in the class; a double here would differ in the low
    // digits and fail the exact comparison.
    const float delta = static_cast<float>(std::pow(theta, 1.0 / air::kExponent));
    EXPECT_EQ(top.GetPressureRatio(), static_cast<double>(delta));
    EXPECT_EQ(top.GetDensityRatio(), static_cast<double>(static_cast<float>(delta / theta)));
    EXPECT_EQ(above.GetTemperature(), top.GetTemperature());
    EXPECT_LT(above.GetPressure(), top.GetPressure());
}

TEST(Air, SameAltitudeTwiceDoesNothingButNewConditionsRecompute)
{
    CAir a;
    a.SetSeaLevelConditions(kT0 + 30, 2000);
    EXPECT_EQ(a.GetStandardDay(), 0);
    EXPECT_EQ(a.GetAltitude(), 0.0);
    // Still at 0 ft: the new day reaches the current values all the same.
    a.SetAltitude(0);
    EXPECT_EQ(a.GetPressure(), 2000);
    EXPECT_EQ(a.GetTemperature(), kT0 + 30);
    // This comes to about 0.002124. The speed of sound stays at 1116.39 although the day is 30
    // degrees warmer.
    EXPECT_DOUBLE_EQ(a.GetDensity(), 2000 / (32.174 * 53.35 * (kT0 + 30)));
    EXPECT_EQ(a.GetSpeedOfSound(), 1116.39);

    a.SetAltitude(8000);
    const double pressure = a.GetPressure();
    a.SetStandardDay(1);
    EXPECT_EQ(a.GetPressure(), pressure) << "current values wait for the altitude";
    // This is the height already set, yet the call must recompute: an early return on equal
    // altitude alone would leave the old day's pressure.
    a.SetAltitude(8000);
    CAir standard;
    standard.SetAltitude(8000);
    EXPECT_EQ(a.GetPressure(), standard.GetPressure());
    EXPECT_EQ(a.GetDensity(), standard.GetDensity());
}

// Passing the values already stored keeps the density at exactly 0.002377. Starting from 3000 ft
// makes the reset of the altitude visible.
TEST(Air, SettingTheStoredConditionsClearsOnlyTheFlagAndAltitude)
{
    CAir a;
    a.SetAltitude(3000);
    a.SetSeaLevelConditions(kT0, 2116.2);
    EXPECT_EQ(a.GetSeaLevelDensity(), 0.002377);
    EXPECT_EQ(a.GetStandardDay(), 0);
    EXPECT_EQ(a.GetAltitude(), 0.0);
    a.SetStandardDay(0);
    EXPECT_EQ(a.GetSeaLevelDensity(), 0.002377);
}

// The day and the current values are copied but the altitude isn't, so b reports the pressure of
// 12000 ft while its altitude reads 0. The clone then reaches the same pressure by computing it
// from the copied day.
TEST(Air, CopyLeavesTheAltitudeAndCloneIsStandardPlusCopy)
{
    CAir a;
    a.SetSeaLevelConditions(500, 2000);
    a.SetAltitude(12000);
    CAir b;
    b.CopyFrom(a);
    EXPECT_EQ(b.GetAltitude(), 0.0);
    EXPECT_EQ(b.GetPressure(), a.GetPressure());
    EXPECT_EQ(b.GetSeaLevelTemperature(), 500);
    EXPECT_EQ(b.GetStandardDay(), 0);
    b.CopyFrom(b);
    EXPECT_EQ(b.GetSeaLevelTemperature(), 500);
    std::unique_ptr<CAir> c(a.Clone());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetAltitude(), 0.0);
    c->SetAltitude(12000);
    EXPECT_EQ(c->GetPressure(), a.GetPressure());
}

TEST(Air, PressureAndDensityAltitudes)
{
    EXPECT_EQ(PressureAltitude(2116.2f), 0.0f);
    CAir a;
    a.SetAltitude(3000);
    EXPECT_FLOAT_EQ(a.GetPressureAltitude(), 3000.0f);
    // On the standard day the density altitude equals the height. The tolerance grows from 0.01 ft
    // at 0 to 0.05 ft at 20000, as a larger float has coarser steps.
    for (float h : {-1000.0f, 0.0f, 3000.0f, 20000.0f}) {
        EXPECT_NEAR(DensityAltitude(static_cast<float>(kT0), h), h, 0.01f + std::fabs(h) * 2e-6f) << h;
    }
    // The day's temperature is in the density ratio; the last factor is the
    // standard temperature, so a warm day does not scale the answer again.
    // With x = 1 - L h / T, σ^m = x (T0 / T)^m.
    const double warmDay = kT0 + 40;
    const double x = 1.0 - 0.00356616 * 10000.0 / warmDay;
    const double m = air::kExponent / (1.0 - air::kExponent);
    EXPECT_NEAR(DensityAltitude(static_cast<float>(warmDay), 10000.0f),
                (1.0 - x * std::pow(kT0 / warmDay, m)) * kT0 / 0.00356616, 1.0);
    // On a standard day the object's density altitude is its altitude, in both
    // layers.
    for (double h : {0.0, 5000.0, 36089.0, 40000.0, 60000.0}) {
        CAir s;
        s.SetAltitude(h);
        EXPECT_NEAR(s.GetDensityAltitude(), h, 0.02 + h * 1e-6) << h;
    }
}

// The first case is 50 + 0.00356616 * 1000. The reductions take Fahrenheit while CAir holds
// Rankine, so the station at 2000 ft goes in as about 51.86. At height 0 there is nothing to
// reduce and the pressure comes back unchanged.
TEST(Air, SeaLevelReductions)
{
    EXPECT_FLOAT_EQ(SeaLevelTemperature(50.0f, 1000.0f), 53.56616f);
    // A station on the standard day reduces to the standard pressure.
    CAir a;
    a.SetAltitude(2000);
    const float stationF = static_cast<float>(a.GetTemperature() - 459.67);
    EXPECT_NEAR(SeaLevelPressure(static_cast<float>(a.GetPressure()), stationF, 2000.0f), 2116.2f, 0.05f);
    EXPECT_NEAR(SeaLevelPressureFromAltimeter(2116.2f, stationF, 2000.0f), 2116.2f, 0.05f);
    EXPECT_FLOAT_EQ(SeaLevelPressure(1500.0f, 59.0f, 0.0f), 1500.0f);
}

// ---------------------------------------------------------------- peer

// The 1976 standard atmosphere of python3-fluids: "state <geopotential ft>"
// answers pressure (Pa), temperature (K), density (kg/m³) and speed of sound
// (m/s); "dalt <density kg/m³>" answers the geopotential feet at which the
// standard density is that.
const char* kPeerScript = R"(
import sys
from fluids.atmosphere import ATMOSPHERE_1976
r0 = 6356766.0
def geometric(feet):
    h = feet * 0.3048
    return r0 * h / (r0 - h)
for line in sys.stdin:
    kind, value = line.split()
    value = float(value)
    if kind == 'state':
        a = ATMOSPHERE_1976(geometric(value))
        print(a.P, a.T, a.rho, a.v_sonic)
    else:
        lo, hi = -4000.0, 40000.0
        for _ in range(200):
            mid = 0.5 * (lo + hi)
            if ATMOSPHERE_1976(mid).rho > value: lo = mid
            else: hi = mid
        z = 0.5 * (lo + hi)
        print(r0 * z / (r0 + z) / 0.3048)
)";

std::string question(const char* kind, double value)
{
    std::ostringstream line;
    line.precision(17);
    line << kind << ' ' << value << '\n';
    return line.str();
}

// Runs the peer once for the whole batch and returns one list of numbers for each output line, in
// question order. A failed run is reported without stopping, as a fatal gtest assertion can't be
// used in a function that returns a value, so callers must check the sizes before indexing.
std::vector<std::vector<double>> askPeer(const std::string& questions)
{
    test_support::ProgramRun run;
    run.program = "/usr/bin/python3";
    run.args = {"-c", kPeerScript};
    run.input = questions;
    const test_support::ProgramResult result = test_support::runProgram(run);
    EXPECT_EQ(result.exitCode, 0) << "python3-fluids is needed: " << result.err;
    std::vector<std::vector<double>> answers;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<double> values;
        double v;
        while (words >> v) values.push_back(v);
        answers.push_back(values);
    }
    return answers;
}

// 2116.2 psf becomes about 101324 Pa, and 0.002377 slug/ft³ about 1.225 kg/m³.
constexpr double kPascalPerPsf = 47.88025898;
constexpr double kKgM3PerSlugFt3 = 515.3788184;

TEST(AirPeer, AgreesWithThe1976StandardAtmosphere)
{
    const double feet[] = {-1000, 0, 5000, 20000, 36089, 40000, 60000};
    std::string questions;
    for (double h : feet) questions += question("state", h);
    const auto answers = askPeer(questions);
    ASSERT_EQ(answers.size(), std::size(feet));
    for (size_t i = 0; i < std::size(feet); ++i) {
        ASSERT_EQ(answers[i].size(), 4u);
        CAir a;
        a.SetAltitude(feet[i]);
        // Rankine times 5/9 gives kelvin. Comparing quotients lets one tolerance of 0.2 percent
        // serve four quantities of very different size.
        const double ours[4] = {a.GetPressure() * kPascalPerPsf, a.GetTemperature() * 5.0 / 9.0,
                                a.GetDensity() * kKgM3PerSlugFt3, a.GetSpeedOfSound() * 0.3048};
        const char* names[4] = {"pressure", "temperature", "density", "speed of sound"};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(ours[k] / answers[i][k], 1.0, 0.002) << names[k] << " at " << feet[i] << " ft";
    }
}

TEST(AirPeer, DensityAltitudeOnWarmAndColdDays)
{
    struct Case {
        double offset, feet;
    };
    std::vector<Case> cases;
    for (double offset : {20.0, -20.0})
        for (double h : {0.0, 5000.0, 20000.0, 40000.0}) cases.push_back({offset, h});
    std::string questions;
    std::vector<float> ours;
    for (const Case& c : cases) {
        CAir a;
        // The conditions go first, because setting them puts the altitude back to 0.
        a.SetSeaLevelConditions(kT0 + c.offset, 2116.2);
        a.SetAltitude(c.feet);
        ours.push_back(a.GetDensityAltitude());
        // The peer looks for the height by halving an interval: density falls with height, so a
        // midpoint denser than ours raises the lower bound. Questions and our results are built in
        // one loop, which keeps their indices in step.
        questions += question("dalt", a.GetDensity() * kKgM3PerSlugFt3);
    }
    const auto answers = askPeer(questions);
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(answers[i].size(), 1u);
        EXPECT_NEAR(ours[i], answers[i][0], 50.0)
            << cases[i].offset << " °R at " << cases[i].feet << " ft";
    }
}

} // namespace

// The pressure instruments and the pitot-static switches on the real
// container and the real ports: the Kollsman setting and its correction,
// the altimeter against the 1976 standard atmosphere of python3-fluids, a
// blocked static port, the airspeeds at altitude, the decision height, the
// messages the gauges send and the switches' ports.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "instrument_fixtures.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle.h"
#include "support/run_program.h"
#include "systems/instruments/pitot_static.h"

namespace {

using container_test::entry;
using instrument_test::reported;
using vehicle_test::RecordingChecks;
using instrument_test::InstrumentBench;
using instrument_test::kKnot;

// Times the knots factor 0.5920663114 used below, 168.9 ft/s comes to 100.000 kt. At sea level it
// gives an impact pressure of about 33.9 lb/ft², the figure of the clear case in the airspeed
// test.
constexpr double kHundredKnots = 168.9; // ft/s, as the port model's own case

// ---------------------------------------------------------------- Kollsman

TEST(PitotStaticInstruments, TheKollsmanSettingGivesThePressureAltitudeOfItsPressureAsCorrection)
{
    // The correction belongs to the last pressure set and is not the step between the two. The
    // first case passes through 30.42, whose own correction is -456.47 ft, and still ends at
    // 2.837.
    struct Case {
        double from;
        double to;
        double correction;
        double tolerance;
    };
    // The single-precision product moves the first by up to 0.002 ft.
    const Case cases[] = {
        {30.42, 29.92, 2.837, 0.003},
        {29.92, 30.42, -456.47, 0.01},
        {29.92, 29.42, 468.40, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // A new bench for each case, because the correction stays with an altimeter and would
        // spoil the check for 0.0 below.
        InstrumentBench bench;
        bench.start(entry("alti", "<gNum>\n1\n"));
        auto& altimeter = bench.at<CAltimeter>(1);
        EXPECT_EQ(altimeter.GetAltitudeCorrection(), 0.0) << "a new altimeter is not corrected";
        altimeter.SetKollsman(c.from);
        // Coming back to 29.92 leaves 2.837 ft and not the 0.0 of a new altimeter: once the
        // setting has changed, the correction is computed from the pressure, even at the standard
        // value.
        altimeter.SetKollsman(c.to);
        EXPECT_NEAR(altimeter.GetAltitudeCorrection(), c.correction, c.tolerance);
        // A tolerance of 1e-12 holds only if the setting itself is kept in double precision; the
        // single-precision rounding touches the correction alone.
        EXPECT_NEAR(bench.ask('baro'), c.to, 1e-12);
    }
}

TEST(PitotStaticInstruments, KollsmanLimitsAndUnits)
{
    struct Case {
        const char* name;
        const char* items;
        // The set and shown values are in the gauge's own unit, while inches is what the altimeter
        // holds. 1200 mbar is 35.42 inches, so it is cut to 34.99 and shown as 34.99 × 33.88 =
        // 1185.46 mbar.
        double set;
        double inches;
        double shown;
    };
    const Case cases[] = {
        {"above the maximum", "", 35.5, 34.99, 34.99},
        {"below the minimum", "", 20.0, 25.01, 25.01},
        {"inside", "", 30.01, 30.01, 30.01},
        {"own limits", "<hiKn>\n31.0\n<loKn>\n28.0\n", 32.0, 31.0, 31.0},
        // Limits the wrong way round: the minimum is compared last and wins.
        {"reversed limits, low", "<hiKn>\n25.0\n<loKn>\n30.0\n", 20.0, 30.0, 30.0},
        {"reversed limits, high", "<hiKn>\n25.0\n<loKn>\n30.0\n", 40.0, 30.0, 30.0},
        {"reversed limits, between", "<hiKn>\n25.0\n<loKn>\n30.0\n", 27.0, 30.0, 30.0},
        {"millibar", "<mbar>\n", 1013.25, 29.907, 1013.25},
        {"millibar above the maximum", "<mbar>\n", 1200.0, 34.99, 34.99 * 33.88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        // The items follow the group number inside the same entry, so an empty string tests the
        // built-in limits, 25.01 and 34.99 inches.
        bench.start(entry("alti", std::string("<gNum>\n1\n") + c.items));
        auto& altimeter = bench.at<CAltimeter>(1);
        // As a gauge's knob sets it.
        EXPECT_EQ(bench.setReal('baro', c.set), 1);
        // 1013.25 / 33.88 = 29.90702, so half a thousandth of an inch allows for the rounding of
        // the expected 29.907 and no more.
        EXPECT_NEAR(altimeter.GetKollsmanInches(), c.inches, 0.0005);
        EXPECT_NEAR(bench.ask('baro'), c.shown, 0.01);
    }
}

TEST(PitotStaticInstruments, AnUnchangedSettingPublishesNothingAndKeepsTheCorrection)
{
    InstrumentBench bench;
    bench.start(entry("alti", "<gNum>\n1\n"));
    auto& altimeter = bench.at<CAltimeter>(1);
    // The first setting has to differ from the one the altimeter starts with, or there would be no
    // change to count.
    altimeter.SetKollsman(30.42);
    EXPECT_EQ(bench.changesOf('baro'), 1);
    // Kept so that the second setting can be compared exactly: a correction worked out again from
    // another state would show here.
    const double correction = altimeter.GetAltitudeCorrection();
    altimeter.SetKollsman(30.42);
    // A value above the maximum lands on it; set twice, it changes once.
    EXPECT_EQ(bench.changesOf('baro'), 1);
    EXPECT_EQ(altimeter.GetAltitudeCorrection(), correction);
    altimeter.SetKollsman(40.0);
    // Both 40.0 and 41.0 are cut to 34.99 before the comparison with the current setting, so the
    // second call finds nothing changed and the count stops at 2.
    altimeter.SetKollsman(41.0);
    EXPECT_EQ(bench.changesOf('baro'), 2);
}

TEST(PitotStaticInstruments, UnitConversionsAnswerZeroForAnUnknownUnit)
{
    // No container or stream is needed here: the conversions depend on the unit alone.
    CAltimeter altimeter;
    struct Case {
        int32_t unit;
        double display;  // of 29.92 inches
        double inches;   // of 1000 in the unit
    };
    // Unit 0 is inches and passes values through; unit 1 multiplies by 33.88 for display and
    // divides by it on the way back, so 1000 gives 29.5159. With 2 and -1 both directions answer 0
    // and do not fall back to inches.
    const Case cases[] = {{0, 29.92, 1000.0}, {1, 29.92 * 33.88, 29.515938606847696}, {2, 0.0, 0.0}, {-1, 0.0, 0.0}};
    for (const Case& c : cases) {
        altimeter.SetKollsmanUnit(c.unit);
        EXPECT_NEAR(altimeter.ToDisplayUnit(29.92), c.display, 1e-9) << c.unit;
        EXPECT_NEAR(altimeter.ToInchesHg(1000.0), c.inches, 1e-9) << c.unit;
    }
    // The loop leaves the unit at -1, which would turn the next conversion into 0.
    altimeter.SetKollsmanUnit(1);
    EXPECT_NEAR(altimeter.ToInchesHg(1013.25), 29.907, 0.0005);
}

// ---------------------------------------------------------------- the 1976 atmosphere

// python3-fluids' 1976 atmosphere at geopotential feet: "psf <ft>" answers
// the pressure in lb/ft², "inhg <ft>" in inches of mercury, "air <ft>" the
// density ratio and the speed of sound in ft/s.
const char* kPeerScript = R"(
import sys
import fluids.atmosphere as A
r0 = 6356766.0
def at(feet):
    h = feet * 0.3048
    return A.ATMOSPHERE_1976(r0 * h / (r0 - h))
for line in sys.stdin:
    kind, feet = line.split()
    a = at(float(feet))
    if kind == 'psf': print(a.P / 47.88025898033584)
    elif kind == 'inhg': print(a.P / 3386.389)
    else: print(a.rho / at(0.0).rho, a.v_sonic / 0.3048)
)";

// Returns the answers as one flat list in the order of the questions. A pressure question adds one
// number and an "air" question two, so an index into the list depends on the kinds asked before
// it.
std::vector<double> askPeer(const std::vector<std::pair<const char*, double>>& questions)
{
    std::ostringstream input;
    // Seventeen significant digits carry a double through text unchanged, so the peer works on
    // exactly the altitude asked.
    input.precision(17);
    for (const auto& [kind, feet] : questions) input << kind << ' ' << feet << '\n';
    const test_support::ProgramResult result = test_support::runProgram({"/usr/bin/python3", {"-c", kPeerScript}, "", input.str()});
    // A fatal assertion cannot be used in a function that returns a value. A failed run is
    // recorded here and goes on with whatever was printed; the caller's check of the count stops
    // it.
    EXPECT_EQ(result.exitCode, 0) << "python3-fluids is needed: " << result.err;
    std::vector<double> answers;
    // Whitespace separates the numbers, so the two that "air" prints on one line are read like two
    // lines. Reading ends at the first text that is not a number.
    std::istringstream lines(result.out);
    double value = 0.0;
    while (lines >> value) answers.push_back(value);
    return answers;
}

TEST(PitotStaticPeer, TheAltimeterReadsThe1976Atmosphere)
{
    // Index 0 is the inches of mercury, 1 to 3 are the pressures at 5,000, 10,000 and 30,000 ft, 4
    // and 5 the density ratio and speed of sound at 10,000 ft, and 6 and 7 the same pair at 30,000
    // ft.
    const std::vector<double> answers =
        askPeer({{"inhg", -456.47}, {"psf", 5000.0}, {"psf", 10000.0}, {"psf", 30000.0}, {"air", 10000.0},
            {"air", 30000.0}});
    // This must be fatal, since the lines below index up to 7.
    ASSERT_EQ(answers.size(), 8u);
    // The density ratio at 10,000 ft, and the Mach limit of 0.8 at 30,000 ft
    // as an equivalent speed, from the peer's air and from ours.
    EXPECT_NEAR(answers[4], 0.73848, 0.00001);
    CAir air;
    air.SetAltitude(10000.0);
    EXPECT_NEAR(air.GetDensityRatio(), answers[4], 0.00002);
    // Mach 0.8 times the speed of sound, about 995 ft/s, is the true speed. The root of the
    // density ratio, about 0.374, turns it into an equivalent speed and the constant turns ft/s
    // into knots: about 288.17.
    const double peerLimit = 0.5920663114268798 * 0.8 * answers[7] * std::sqrt(answers[6]);
    EXPECT_NEAR(peerLimit, 288.17, 0.01);
    air.SetAltitude(30000.0);
    EXPECT_NEAR(0.5920663114268798 * 0.8 * air.GetSpeedOfSound() * std::sqrt(air.GetDensityRatio()), peerLimit, 0.05);
    // The correction of 30.42 inches is the standard altitude of that pressure.
    EXPECT_NEAR(answers[0], 30.418, 0.001);
    // The peer finds 30.418 inches at -456.47 ft, two thousandths from the setting, which ties the
    // correction in the Kollsman test to an outside source.
    EXPECT_NEAR(answers[0], 30.42, 0.003);
    struct Case {
        double feet;
        double pressure;
        // The reading is listed apart from the altitude because the altimeter shows 4999.5 for the
        // peer's pressure at 5,000 ft. The two higher cases allow 0.02 percent instead, which is 2
        // ft and 6 ft.
        double reading;
        double tolerance;
    };
    const Case cases[] = {
        {5000.0, answers[1], 4999.5, 0.05},
        {10000.0, answers[2], 10000.0, 10000.0 * 0.0002},
        {30000.0, answers[3], 30000.0, 30000.0 * 0.0002},
    };
    const double published[] = {1760.794, 1455.332, 628.434};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.feet);
        // Checks the peer against fixed figures first, so that a changed library shows up here and
        // not as an altimeter error.
        EXPECT_NEAR(c.pressure, published[i], 0.001);
        InstrumentBench bench;
        bench.ports();
        // The pressure is written straight into the static port and the ports are not fed
        // afterwards, so the altimeter sees the peer's air and not the simulator's own. The port
        // holds a float, hence the cast.
        bench.port(2).pressure = static_cast<float>(c.pressure);
        bench.start(entry("alti", "<gNum>\n1\n"));
        // With the flag at 0 the altimeter shows the true altitude and would not look at the port
        // at all.
        gSimulateFlag = 1;
        EXPECT_NEAR(bench.ask('alti'), c.reading, c.tolerance);
    }
}

// ---------------------------------------------------------------- blocked static port

TEST(PitotStaticInstruments, ABlockedStaticPortFreezesTheAltimeterAndTheVerticalSpeedLagsToZero)
{
    const char* ways[] = {"iced", "disabled"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        InstrumentBench bench;
        bench.ports();
        // The time constant of 1 second gives the vertical speed a lag; without the item it
        // follows within one frame, as the flight bar test shows.
        bench.start(entry("alti", "<gNum>\n1\n") + entry("vsi_", "<gNum>\n1\n<timK>\n1.0\n"));
        gSimulateFlag = 1;
        bench.script->placeAt(5000.0);
        EXPECT_NEAR(bench.vehicle->Air()->GetPressure(), 1760.76, 0.01);
        // Level flight first, so that the altimeter is checked at 5,000 ft before the climb
        // begins.
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, kHundredKnots));
        bench.script->feedPorts();
        EXPECT_NEAR(bench.ask('alti'), 5000.0, 0.05);
        // Climbing at 500 ft/min, wings level.
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 500.0 / 60.0, kHundredKnots));
        // 100 frames are 12.5 seconds. Each frame leaves 0.875 of the remaining error, so less
        // than 0.001 ft/min of the 500 is still missing at the end.
        bench.frames(100, 0.125);
        ASSERT_NEAR(bench.ask('vsi_'), 500.0, 0.01);
        // Two independent ways to lose the port, full ice or the manager's switch, and the
        // instruments must react to both alike.
        if (std::string(way) == "iced") bench.port(2).ice = 1.0;
        else bench.portManager().SetEnabled(2, 0);
        double altitude = 5000.0;
        double previous = 500.0;
        // A step is 500 / 60 × 0.125 = 1.0417 ft, so 3,000 ft take about 2,880 frames.
        for (int frame = 0; altitude < 8000.0; ++frame) {
            altitude += 500.0 / 60.0 * 0.125;
            bench.script->placeAt(altitude);
            // The blocked port is fed the new altitude in each frame, so a frozen reading means
            // the port refuses the pressure and not that none arrived.
            bench.script->feedPorts();
            bench.frames(1, 0.125);
            const double vs = bench.ask('vsi_');
            if (frame == 0) {
                // One frame of 0.125 s against the 1 s constant takes an eighth away: 500 × 0.875
                // = 437.5.
                EXPECT_NEAR(vs, 437.5, 0.01);
            }
            // The decay is geometric, so even after some 2,880 frames the value is around 1e-164
            // and still falling, and the strict comparison holds to the end.
            ASSERT_LT(vs, previous) << frame;
            previous = vs;
            ASSERT_NEAR(bench.ask('alti'), 5000.0, 0.05) << altitude;
        }
        EXPECT_NEAR(previous, 0.0, 1e-6);
        // Working again, it reads the climb.
        bench.port(2).ice = 0.0;
        // Both blockages are lifted whichever one was applied; the other call changes nothing.
        bench.portManager().SetEnabled(2, 1);
        bench.script->feedPorts();
        // Adding up the steps can end the loop one step past 8,000 ft, about 1 ft, which the 2 ft
        // tolerance has to cover.
        EXPECT_NEAR(bench.ask('alti'), 8000.0, 2.0);
    }
}

// ---------------------------------------------------------------- airspeed

TEST(PitotStaticInstruments, TheAirspeedFollowsWhatThePortsSense)
{
    struct Case {
        const char* name;
        double pitotIce;
        double staticIce;
        // The difference of pitot and static pressure in lb/ft². It may be negative here; the
        // airspeed made from it may not.
        double impact;
        double knots;
        double tolerance;
    };
    // Airspeed goes with the root of the impact pressure. Half of 33.9 gives 100 × √0.5 = 70.71
    // kt, and 2116.2 + 33.9 = 2150.1, about 63.4 times as much, gives about 796 kt.
    const Case cases[] = {
        {"clear", 0.0, 0.0, 33.9, 100.0, 0.05},
        // The static pressure counts as 0: the full pitot pressure drives it.
        {"static iced", 0.0, 1.0, 2150.10, 796.3, 0.05},
        {"pitot half iced", 0.5, 0.0, 16.95, 70.71, 0.01},
        // No working pitot port: a negative impact pressure reads 0.
        {"pitot iced", 1.0, 0.0, -2116.2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        bench.ports();
        bench.start(entry("sped", "<gNum>\n1\n"));
        // The pitot port starts from a known 0 and gets its ice before the feeding, so the result
        // does not depend on what it held before.
        bench.port(1).pressure = 0.0f;
        bench.port(1).ice = c.pitotIce;
        bench.port(2).ice = c.staticIce;
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, kHundredKnots));
        bench.script->feedPorts();
        auto& airspeed = bench.at<CAirspeedIndicator>(1);
        EXPECT_NEAR(airspeed.GetImpactPressure(), c.impact, 0.05);
        EXPECT_NEAR(bench.ask('sped'), c.knots, c.tolerance);
        // Both groups give the indicated airspeed, and the getter below must agree with the value
        // last answered.
        EXPECT_NEAR(bench.ask('kias'), c.knots, c.tolerance);
        EXPECT_NEAR(airspeed.GetLastIndicatedAirspeed(), c.knots, c.tolerance);
    }
}

TEST(PitotStaticInstruments, TrueDensityAndLimitSpeedsAtAltitude)
{
    struct Case {
        double feet;
        // An entry of 0.0 is no expected reading but a mark: the loop then computes the value from
        // the density ratio.
        double indicated;
        // The lower of the two limits applies. At sea level Mach 0.8 is about 529 kt, so the 350
        // kt of Vmo win; at 30,000 ft the Mach limit has dropped to 288.15.
        double maxOperating;
    };
    // 100 kt true along the body axis; Mmo 0.8 and Vmo 350 kt.
    const Case cases[] = {
        {0.0, 100.0, 350.0},
        {10000.0, 85.93, 350.0},
        {30000.0, 0.0, 288.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet);
        InstrumentBench bench;
        bench.ports();
        bench.start(entry("sped", "<gNum>\n1\n<rMmo>\n0.8\n<rVmo>\n350\n"));
        // The place comes before the feeding, since the port pressures have to be those of the new
        // altitude.
        bench.script->placeAt(c.feet);
        bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 100.0 * kKnot));
        bench.script->feedPorts();
        if (c.feet == 10000.0) {
            EXPECT_NEAR(bench.vehicle->Air()->GetDensityRatio(), 0.73847, 0.00001);
        }
        // 100 kt × √σ.
        const double indicated = c.indicated > 0.0 ? c.indicated : 100.0 * std::sqrt(bench.vehicle->Air()->GetDensityRatio());
        EXPECT_NEAR(bench.ask('kias'), indicated, 0.01);
        // The density airspeed starts from the sensed pressure and divides the density ratio out
        // again, hence the wider tolerance. The next two come from the vehicle's motion and are
        // exact to 1e-9.
        EXPECT_NEAR(bench.ask('kdas'), 100.0, 0.05);
        EXPECT_NEAR(bench.ask('ktas'), 100.0, 1e-9);
        EXPECT_NEAR(bench.ask('ktgs'), 100.0, 1e-9);
        EXPECT_NEAR(bench.ask('dvmo'), c.maxOperating, 0.01);
    }
}

TEST(PitotStaticInstruments, GroundSpeedGoesNegativeBackwardAndTrueAirspeedStopsAtZero)
{
    InstrumentBench bench;
    bench.start(entry("sped", "<gNum>\n1\n"));
    // Backward along the body's third axis, with no ports set up: these two speeds do not need
    // any.
    bench.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, -50.0));
    EXPECT_NEAR(bench.ask('ktgs'), -50.0 * 0.5920663114268798, 1e-9);
    EXPECT_EQ(bench.ask('ktas'), 0.0);
}

TEST(PitotStaticInstruments, WithoutVehicleOrPortsTheyReadZeroAndReportMissingAirOnce)
{
    RecordingChecks checks;
    CAirspeedIndicator airspeed;
    // Vmo is set to 600 kt so that the Mach limit, 0.8 × 1116.39 × 0.592 = 528.8 kt, is the lower
    // one and shows in the last check.
    std::string text = "<bgno>\n<gNum>\n1\n<rMmo>\n0.8\n<rVmo>\n600\n<endo>\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
    airspeed.ReadObject(stream, true);
    EXPECT_EQ(airspeed.GetStaticPressure(), 0.0);
    EXPECT_EQ(airspeed.GetPitotPressure(), 0.0);
    EXPECT_EQ(airspeed.HasStaticPort(), 0);
    EXPECT_EQ(airspeed.GetIndicatedAirspeed(), 0.0);
    EXPECT_EQ(airspeed.GetTrueAirspeed(), 0.0);
    EXPECT_EQ(airspeed.GetGroundSpeed(), 0.0);
    // Three calls and a single report: a missing vehicle must not fill the log frame after frame.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(airspeed.GetDensityAirspeed(), 0.0);
    EXPECT_EQ(reported("Air()"), 1);
    // Without air the Mach limit takes the sea-level speed of sound.
    EXPECT_NEAR(airspeed.GetMaxOperatingSpeed(), 0.8 * 1116.39 * 0.5920663114268798, 1e-9);
}

// ---------------------------------------------------------------- altimeter states

TEST(PitotStaticInstruments, TheEditorShowsTheTrueAltitudeAndAMissingGroupIsReportedOnce)
{
    RecordingChecks checks;
    InstrumentBench bench;
    bench.ports();
    bench.start(entry("alti", "<gNum>\n1\n") + entry("alti", "<uNum>\n2\n"));
    bench.script->placeAt(1234.0);
    bench.at<CAltimeter>(1).SetKollsman(30.42);
    gSimulateFlag = 0;
    // The correction for 30.42 is -456.47 ft and is subtracted, so the altitude shown rises to
    // 1690.47. The Kollsman setting thus counts in the editor too.
    EXPECT_NEAR(bench.at<CAltimeter>(1).GetIndicatedAltitude(), 1234.0 + 456.47, 0.01);
    gSimulateFlag = 1;
    // This altimeter has no group number, so it has no static port to read and answers 0 while
    // simulating.
    auto& ungrouped = bench.at<CAltimeter>(2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ungrouped.GetIndicatedAltitude(), 0.0);
    EXPECT_EQ(reported("portGroupNumber > 0"), 1);
}

TEST(PitotStaticInstruments, TheDecisionHeightAnnouncerFollowsTheLaggedRadioAltitude)
{
    InstrumentBench bench;
    bench.start(entry("alti", "<gNum>\n1\n") + entry("alti", "<uNum>\n2\n<st8t>\n0\n"));
    auto& altimeter = bench.at<CAltimeter>(1);
    struct Step {
        double height;
        int32_t below;
    };
    // The decision height starts at 200 and the comparison is strict: 199.5 is below, 200.0 is
    // not. Going back up clears the announcer, so it does not latch.
    const Step steps[] = {{500.0, 0}, {200.5, 0}, {199.5, 1}, {10.0, 1}, {200.0, 0}, {150.0, 1}, {1000.0, 0}};
    for (const Step& s : steps) {
        bench.script->heightAboveGround = s.height;
        // The announcer is brought up to date by a frame, not by asking for the altitude, so each
        // step runs one before checking.
        bench.frames(1, 0.125);
        EXPECT_EQ(altimeter.GetDecisionHeightAnnouncer()->GetValue(), s.below) << s.height;
        EXPECT_EQ(bench.ask('rAlt', HW::GAUGE, 1), s.height);
    }
    // Unpowered: a radio altitude of 0, below the decision height.
    EXPECT_EQ(bench.ask('rAlt', HW::GAUGE, 2), 0.0);
    EXPECT_EQ(bench.at<CAltimeter>(2).GetDecisionHeightAnnouncer()->GetValue(), 1);
    // A new decision height.
    EXPECT_EQ(bench.setReal('dh__', 1200.0), 1);
    EXPECT_EQ(bench.ask('dh__', HW::GAUGE, 1), 1200.0);
    // The height is still 1,000 ft from the last step; only the new limit of 1,200 makes it count
    // as below.
    bench.frames(1, 0.125);
    EXPECT_EQ(altimeter.GetDecisionHeightAnnouncer()->GetValue(), 1);
}

TEST(PitotStaticInstruments, TheInstrumentsAnswerTheirGroupsAtTheirUnitOnly)
{
    InstrumentBench bench;
    bench.ports();
    bench.start(entry("alti", "<gNum>\n1\n<unId>\nALT1\n") + entry("vsi_", "<gNum>\n1\n<unId>\nVSI1\n") +
                entry("sped", "<gNum>\n1\n<unId>\nASI1\n"));
    gSimulateFlag = 1;
    // 10 ft/s upward is 600 ft/min, and with no time constant given the full value is there after
    // one frame.
    bench.vehicle->SetBodyAirVelocity(SVector(0.0, 10.0, kHundredKnots));
    bench.script->feedPorts();
    bench.frames(1, 0.125);
    const uint32_t groups[] = {'alti', 'baro', 'dh__', 'rAlt', 'vsi_', 'kias', 'sped', 'ktas', 'ktgs', 'kdas', 'dvmo'};
    for (uint32_t group : groups) {
        SCOPED_TRACE(STag(group).getText());
        // Any hardware, the unit 0 or 1.
        EXPECT_FALSE(std::isnan(bench.ask(group, HW::GAUGE, 0)));
        EXPECT_FALSE(std::isnan(bench.ask(group, HW::OTHER, 1)));
        // NaN is the bench's sign that nobody answered, which keeps it apart from an instrument
        // that answers 0.
        EXPECT_TRUE(std::isnan(bench.ask(group, HW::GAUGE, 2)));
    }
    EXPECT_NEAR(bench.ask('vsi_'), 600.0, 1e-9);
    EXPECT_EQ(bench.ask('dh__'), 200.0);
}

// ---------------------------------------------------------------- switches

TEST(PitotStaticSwitches, HeatersFollowTheSwitchAndTheAlternateSourceEnablesItsPorts)
{
    RecordingChecks checks;
    InstrumentBench bench;
    bench.ports();
    // The list starts with its count: the heat switch gets one port, number 1, and the alternate
    // source one port, number 2. The third switch has no list and serves the last part of the
    // test.
    bench.start(entry("phsw", "<aray>\n1\n1\n") + entry("sssw", "<aray>\n1\n2\n") +
                entry("phsw", "<uNum>\n2\n"));
    EXPECT_EQ(bench.port(1).GetHeater(), 0);
    EXPECT_EQ(bench.setInt('phsw', 1, HW::SWITCH), 1);
    EXPECT_EQ(bench.port(1).GetHeater(), 1);
    // The heater of a port not in the switch's list must stay off.
    EXPECT_EQ(bench.port(2).GetHeater(), 0);
    EXPECT_EQ(bench.ask('phsw', HW::SWITCH, 1), 1.0);
    EXPECT_EQ(bench.at<CPitotHeatControl>(1).GetHeater(), 1);
    EXPECT_EQ(bench.setInt('phsw', 0, HW::SWITCH), 1);
    EXPECT_EQ(bench.port(1).GetHeater(), 0);

    // Starting the bench may already have published changes, so the checks compare with this count
    // and not with 0.
    const int before = bench.changesOf('sssw');
    EXPECT_EQ(bench.ask('sssw', HW::SWITCH, 1), 1.0);
    EXPECT_EQ(bench.setInt('sssw', 0, HW::SWITCH), 1);
    EXPECT_EQ(bench.portManager().IsEnabled(2), 0);
    EXPECT_EQ(bench.ask('sssw', HW::SWITCH), 0.0);
    EXPECT_EQ(bench.changesOf('sssw'), before + 1);
    EXPECT_EQ(bench.setInt('sssw', 0, HW::SWITCH), 1);
    EXPECT_EQ(bench.changesOf('sssw'), before + 1) << "unchanged";
    EXPECT_EQ(bench.setInt('sssw', 1, HW::SWITCH), 1);
    EXPECT_EQ(bench.portManager().IsEnabled(2), 1);
    // Only at their own address.
    EXPECT_TRUE(std::isnan(bench.ask('sssw', HW::GAUGE)));

    // A switch without ports reports it once, however often it is used.
    auto& bare = bench.at<CPitotHeatControl>(3);
    for (int i = 0; i < 3; ++i) {
        bare.SetHeaters(1);
        EXPECT_EQ(bare.GetHeater(), 0);
    }
    EXPECT_EQ(reported("portNumbers"), 1);
}

TEST(PitotStaticSwitches, ABadPortCountIsReportedAndItsNumbersPassedOver)
{
    const char* counts[] = {"0", "-3", "1025"};
    for (const char* count : counts) {
        SCOPED_TRACE(count);
        RecordingChecks checks;
        CPitotHeatControl control;
        // A good list with port 4 comes first, so that an empty result proves the bad count
        // cleared it. The numbers 1 and 2 after the bad count are left in the stream, and the
        // group number 7 shows that reading found the next tag behind them.
        std::string text = std::string("<bgno>\n<aray>\n1\n4\n<aray>\n") + count + "\n1\n2\n<gNum>\n7\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        control.ReadObject(stream, true);
        EXPECT_EQ(reported("size>0"), 1);
        EXPECT_TRUE(control.GetPortNumbers().empty()) << "the old list is gone";
        EXPECT_EQ(control.GetGroupNumber(), 7);
    }
    CPitotHeatControl control;
    std::string text = "<bgno>\n<aray>\n3\n4\n5\n6\n<endo>\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
    control.ReadObject(stream, true);
    EXPECT_EQ(control.GetPortNumbers(), (std::vector<int32_t>{4, 5, 6}));
}

// ---------------------------------------------------------------- the flight bar

TEST(PitotStaticInstruments, TheFlightBarReadsTheRealInstruments)
{
    InstrumentBench bench;
    bench.ports();
    bench.start(entry("sped", "<gNum>\n1\n") + entry("vsi_", "<gNum>\n1\n"));
    gSimulateFlag = 1;
    bench.vehicle->SetBodyAirVelocity(SVector(0.0, 500.0 / 60.0, 100.0 * kKnot));
    bench.script->feedPorts();
    bench.frames(1, 0.125);
    SFlightBarValues values;
    // Fatal, because the values mean something only when the function reports success.
    ASSERT_TRUE(vehicleFlightBarValues(bench.vehicle, values));
    // The static port senses a little of the climb.
    EXPECT_NEAR(values.speed, 100.0, 0.2);
    EXPECT_NEAR(values.verticalSpeed, 500.0, 1e-9);
    // A blocked static port reads 0 in the bar as on the gauge.
    bench.port(2).ice = 1.0;
    bench.frames(1, 0.125);
    ASSERT_TRUE(vehicleFlightBarValues(bench.vehicle, values));
    // Without a time constant the vertical speed drops to exactly 0 in the single frame after the
    // blockage.
    EXPECT_EQ(values.verticalSpeed, 0.0);
}

} // namespace

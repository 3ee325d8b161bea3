// The true airspeed and temperature display and the fast/slow meter: the
// meter's five states, its needle and ratio, its place as the airplane's
// stall warning, the display's link to an airspeed indicator, and both in
// vehicle and situation files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "sim/airplane/aero_center.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "subsystem_types_fixture.h"
#include "systems/instruments/pitot_static.h"
#include "systems/monitors/flight_displays.h"

namespace {

using controls_test::ControlsBench;
using controls_test::ControlsBenchOf;
using controls_test::GroundAirplane;
using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;

// An airplane whose stall speed the test sets, with the wing "wing".
class StallSpeedAirplane : public GroundAirplane {
public:
    // Read from the field at each call, so a test may change the stall speed after the meter is
    // connected. At 100 ft/s and a ratio of 1.3 the meter's reference is 130 ft/s.
    double GetStallSpeed() override { return stallSpeed; }
    double stallSpeed = 100.0; // ft/s
};

// The wing is given in the constructor, before a meter can be added, because the meter looks its
// wing up by name when the bench starts.
struct MeterBench {
    MeterBench() { controls_test::giveWing(bench.harness.vehicle); }
    // Puts the wing item ahead of the case's own items, so a case lists only what it is about.
    // Call it before the harness starts.
    CFastSlowMeter& add(const std::string& items)
    {
        return bench.add<CFastSlowMeter>("<wing>\nwing\n" + items);
    }
    ControlsBenchOf<StallSpeedAirplane> bench;
};

// The limits are in knots: at 1.689 ft/s a knot, 15 becomes 25.335 ft/s and 5 becomes 8.445 ft/s.
constexpr char kLimits[] = "<spdR>\n1.3\n<outL>\n15\n<inrL>\n5\n";

// The needle is (speed - 130) / 25.335 held to -1..1, and the states count down as the speed
// rises. 138 is 8 over, inside the inner limit of 8.445, so state 2; 140 is 10 over, so state 1;
// 160 is 30 over, past the outer limit, so state 0 with a full needle. Below the reference 115
// gives state 3 and 100 gives state 4.
TEST(FastSlowMeter, TheStateAndNeedleFollowTheSpeedAgainstTheReference)
{
    // Reference 130 ft/s; limits 25.3 and 8.4 ft/s.
    struct Case {
        double speed;
        int32_t state;
        double deviation;
    } cases[] = {
        {130.0, 2, 0.0},  {138.0, 2, 8.0 / 25.335},  {140.0, 1, 10.0 / 25.335}, {155.0, 1, 25.0 / 25.335},
        {160.0, 0, 1.0},  {400.0, 0, 1.0},           {115.0, 3, -15.0 / 25.335}, {122.0, 2, -8.0 / 25.335},
        {100.0, 4, -1.0}, {0.0, 4, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Made anew for each case: failed() is static, and names recorded in one case must not
        // show up in the next.
        RecordingChecks checks;
        MeterBench meter;
        CFastSlowMeter& fosm = meter.add(kLimits);
        meter.bench.harness.start();
        // Set after the start and before Update, so the state and needle checked below have to
        // come from the current speed and not from one seen while connecting.
        meter.bench.harness.vehicle.SetAirspeed(c.speed);
        fosm.Update(0.1);
        EXPECT_TRUE(RecordingChecks::failed().empty());
        EXPECT_DOUBLE_EQ(fosm.GetStallSpeed(), 100.0);
        EXPECT_NEAR(fosm.GetReferenceSpeed(), 130.0, 1e-9);
        EXPECT_EQ(fosm.GetSpeedState(), c.state);
        EXPECT_NEAR(fosm.GetDeviation(), c.deviation, 1e-9);
        // The cockpit's questions, at the stall warning's address with the
        // meter's hardware type.
        EXPECT_EQ(meter.bench.ask('stal', HW::GAUGE, 'FOSm'), c.state);
        // The three tags split the five states: '___F' covers 0 and 1, '___O' only 2, '___S' 3 and
        // 4. Exactly one of them answers 1 in each case.
        EXPECT_EQ(meter.bench.ask('stal', HW::GAUGE, '___F'), c.state <= 1 ? 1 : 0);
        EXPECT_EQ(meter.bench.ask('stal', HW::GAUGE, '___O'), c.state == 2 ? 1 : 0);
        EXPECT_EQ(meter.bench.ask('stal', HW::GAUGE, '___S'), c.state >= 3 ? 1 : 0);
    }
}

// The ratio is held to 1.2..1.5 by three ways in: the setter, a message and a file. NaN compares
// false with both bounds, so a plain clamp would let it through; here it must end at 1.2.
TEST(FastSlowMeter, TheRatioStaysBetweenOnePointTwoAndOnePointFive)
{
    struct Case {
        double asked;
        double kept;
    } cases[] = {
        {2.0, 1.5}, {1.0, 1.2}, {1.3, 1.3}, {1.2, 1.2}, {1.5, 1.5}, {-4.0, 1.2},
        {std::numeric_limits<double>::quiet_NaN(), 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        MeterBench meter;
        CFastSlowMeter& fosm = meter.add("");
        meter.bench.harness.start();
        fosm.SetSpeedRatio(c.asked);
        EXPECT_EQ(fosm.GetSpeedRatio(), c.kept);
        // Moves the ratio to a value no case expects, so the message check below can't pass on
        // what the setter left behind.
        fosm.SetSpeedRatio(1.35);
        // The message answers 1 even when its value is out of range: it was taken, then limited.
        EXPECT_EQ(meter.bench.setReal('stal', HW::GAUGE, c.asked, 'spdR'), 1);
        EXPECT_EQ(meter.bench.ask('stal', HW::GAUGE, 'spdR'), c.kept);
        // From a file too.
        auto read = controls_test::readControl<CFastSlowMeter>("<spdR>\n" + std::to_string(c.asked) + "\n", 'levl');
        // std::to_string turns NaN into a word and not a number, so the value read from the file
        // is checked for the finite cases only.
        if (!std::isnan(c.asked)) {
            EXPECT_EQ(read->GetSpeedRatio(), c.kept);
        }
    }
}

// An outer limit of 0 would be the needle's divisor. At 300 ft/s the airplane is far above any
// possible reference (at most 150), so only the special case for a zero limit can give a needle of
// 0.
TEST(FastSlowMeter, WithoutLimitsOrLiftTheNeedleAndRatioAreZero)
{
    MeterBench meter;
    CFastSlowMeter& fosm = meter.add("<outL>\n0\n");
    meter.bench.harness.start();
    meter.bench.harness.vehicle.SetAirspeed(300.0);
    fosm.Update(0.1);
    EXPECT_EQ(fosm.GetDeviation(), 0.0);
    // The wing has no lift curve of its own: no highest coefficient.
    EXPECT_EQ(fosm.GetLiftRatio(), 0.0);
    EXPECT_EQ(meter.bench.ask('stal', HW::GAUGE, 'lftR'), 0.0);
    // Read without any wing item, so there is no wing to ask for a coefficient; the ratio must
    // still be 0.
    auto alone = controls_test::readControl<CFastSlowMeter>("");
    EXPECT_EQ(alone->GetLiftRatio(), 0.0);
}

// Both units use the unit id 'stal' and both can fill the airplane's single stall warning role, so
// the order of adding decides who answers the airplane, while messages still reach each of them by
// hardware type.
TEST(FastSlowMeter, ItAnswersAtTheStallWarningsAddressAndTakesItsRole)
{
    // The stall warning warns from 11.2 degrees, the meter (factor 1) from
    // 16: at 13.6 only the stall warning warns. Whichever comes later in
    // the file is the airplane's stall warning.
    struct Case {
        bool meterLater;
        int32_t active;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meterLater);
        MeterBench meter;
        // Well above the 20 knots (about 33.8 ft/s) under which a stall warning is silent; slower,
        // both orders would answer 0 and the test would show nothing.
        meter.bench.harness.vehicle.SetAirspeed(100.0);
        if (c.meterLater) meter.bench.add<CStallWarning>("<wing>\nwing\n");
        CFastSlowMeter& fosm = meter.add("<_nf_>\n1\n");
        if (!c.meterLater) meter.bench.add<CStallWarning>("<wing>\nwing\n");
        meter.bench.harness.start();
        fosm.Update(0.1);
        EXPECT_EQ(fosm.GetUnitId(), STag('stal'));
        // Set after Update, with no further Update: the warning works from the wing's angle at the
        // moment it is asked.
        meter.bench.harness.vehicle.FindWingSection(VRKStr("wing"))->SetAngleOfAttack(13.6);
        double level = -1.0;
        EXPECT_EQ(meter.bench.harness.vehicle.IsStallWarningActive(&level), c.active);
        // The hardware type tells the two apart.
        EXPECT_NEAR(meter.bench.ask('stal', HW::OTHER, 'FOSm'), 0.5, 1e-6);
        // With a ratio of at least 1.2 the reference is 120 ft/s or more, so 100 ft/s lies at
        // least 20 below it, past the default outer limit of 15.
        EXPECT_EQ(meter.bench.ask('stal', HW::GAUGE, 'FOSm'), CFastSlowMeter::kSlow);
    }
}

// The fields are in feet per second and the file in knots, so 15 ft/s is written as 8.88. Zero and
// negative limits are read as they stand (-1 knot gives -1.689), but a limit is written only when
// it is above zero.
TEST(FastSlowMeter, LimitsAreReadAndWrittenInKnots)
{
    struct Case {
        const char* items;
        double outer; // ft/s
        double inner;
        const char* written;
    } cases[] = {
        // The defaults are feet per second: 8.88 and 2.96 knots.
        {"", 15.0, 5.0, "<outL> -- Outer Speed Limit (KIAS) --\n\t8.88"},
        {kLimits, 25.335, 8.445, "<outL> -- Outer Speed Limit (KIAS) --\n\t15."},
        {"<outL>\n0\n<inrL>\n-1\n", 0.0, -1.689, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto fosm = controls_test::readControl<CFastSlowMeter>(c.items);
        EXPECT_NEAR(fosm->GetOuterLimit(), c.outer, 1e-9);
        EXPECT_NEAR(fosm->GetInnerLimit(), c.inner, 1e-9);
        const std::string vehicle = writeObject(*fosm, 'sveh');
        // An empty text marks the case whose limits are not written, where there is nothing to
        // look for.
        if (c.written[0] != '\0') {
            EXPECT_NE(vehicle.find(c.written), std::string::npos) << vehicle;
        }
        EXPECT_EQ(vehicle.find("<outL>") != std::string::npos, c.outer > 0.0) << vehicle;
        EXPECT_EQ(vehicle.find("<inrL>") != std::string::npos, c.inner > 0.0) << vehicle;
        EXPECT_EQ(vehicle.find("<spdR>"), std::string::npos) << vehicle;
        // Starts from the defaults of 15 and 5 ft/s, so for the knots case the limits can only
        // match if they were read back.
        auto back = controls_test::readControl<CFastSlowMeter>("");
        readObject(*back, vehicle, 'sveh');
        if (c.outer > 0.0) {
            // A wider tolerance than for reading, since the value has been through text in knots.
            EXPECT_NEAR(back->GetOuterLimit(), c.outer, 1e-4);
        }
        if (c.inner > 0.0) {
            EXPECT_NEAR(back->GetInnerLimit(), c.inner, 1e-4);
        }
        // The ratio is the pilot's, kept with the situation.
        const std::string situation = writeObject(*fosm, 'levl');
        EXPECT_NE(situation.find("<spdR> -- Speed Ratio --"), std::string::npos) << situation;
        EXPECT_EQ(situation.find("<outL>"), std::string::npos) << situation;
    }
}

// What the display reported, without the indicators' own reports.
std::vector<std::string> displayChecks()
{
    // Keeps order and repeats, so comparing with a list of two names also proves that neither
    // check failed twice.
    std::vector<std::string> found;
    for (const std::string& failed : RecordingChecks::failed()) {
        if (failed == "ptrAirspeed" || failed == "msgAirspeed") found.push_back(failed);
    }
    return found;
}

// The address under which an airspeed indicator answers: group 'sped', hardware type GAUGE. The
// display sends it to find the indicator it takes the true airspeed from.
constexpr char kAirspeedMessage[] = "<mSPD>\n<bgno>\n<grou>\nsped\n<user>\nHARDWARE,GAUGE\n<endo>\n";

// The display has no airspeed of its own: it shows the linked indicator's, in knots, and 0 when
// there is none. Both temperatures come straight from the vehicle, so they are right with or
// without a link.
TEST(TemperatureAirSpeedDisplay, TheTrueAirspeedComesFromTheIndicatorItNames)
{
    struct Case {
        const char* items;
        bool indicator;
        double trueAirspeed;
        std::vector<std::string> reported;
    } cases[] = {
        {kAirspeedMessage, true, 200.0 * kGaugeKnotsPerFootPerSecond, {}},
        // Without a message it connects silently and shows 0.
        {"", true, 0.0, {}},
        // A message nobody answers is reported once.
        {kAirspeedMessage, false, 0.0, {"ptrAirspeed", "msgAirspeed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.items) + (c.indicator ? " with" : " without"));
        RecordingChecks checks;
        ControlsBench bench;
        bench.harness.vehicle.SetAirspeed(200.0);
        if (c.indicator) bench.add<CAirspeedIndicator>("");
        auto& display = bench.add<CTemperatureAirSpeedDisplay>(c.items);
        bench.harness.start();
        // The start has connected it already. This second call shows that a failed link is not
        // reported again.
        display.Connect();
        EXPECT_EQ(displayChecks(), c.reported);
        EXPECT_NEAR(display.GetTrueAirspeed(), c.trueAirspeed, 1e-9);
        EXPECT_EQ(display.GetOutsideTemperature(), bench.harness.vehicle.GetAirTemperature());
        EXPECT_EQ(display.GetTotalTemperature(), bench.harness.vehicle.GetTotalAirTemperature());
    }
}

// The altimeter answers the message, so 'msgAirspeed' is not reported, but it is not an airspeed
// indicator, so 'ptrAirspeed' is. The display must check the class of what it finds before using
// it.
TEST(TemperatureAirSpeedDisplay, AnotherClassAtTheAddressIsNoIndicator)
{
    RecordingChecks checks;
    ControlsBench bench;
    bench.harness.vehicle.SetAirspeed(200.0);
    bench.add<CAltimeter>("");
    auto& display = bench.add<CTemperatureAirSpeedDisplay>(
        "<mSPD>\n<bgno>\n<grou>\nalti\n<user>\nHARDWARE,GAUGE\n<endo>\n");
    bench.harness.start();
    display.Connect();
    EXPECT_EQ(displayChecks(), std::vector<std::string>{"ptrAirspeed"});
    EXPECT_EQ(display.GetTrueAirspeed(), 0.0);
}

TEST(TemperatureAirSpeedDisplay, ModeIsAskedAndSetByMessage)
{
    ControlsBench bench;
    auto& display = bench.add<CTemperatureAirSpeedDisplay>("<mode>\n2\n");
    bench.harness.start();
    EXPECT_EQ(bench.ask('tasd', HW::OTHER, 'mode'), 2);
    EXPECT_EQ(bench.setInt('tasd', HW::OTHER, 3, 'mode'), 1);
    EXPECT_EQ(display.GetMode(), 3);
    // Another hardware type is not this display.
    EXPECT_NE(bench.setInt('tasd', HW::GAUGE, 5, 'mode'), 1);
    EXPECT_EQ(display.GetMode(), 3);
}

class FlightDisplaysStream : public container_test::SubsystemTypesTest {
protected:
    // A member, so failed checks are recorded through the whole test body and not case by case.
    RecordingChecks checks;
};

// Each type is made by its tag, filled from text, then written and read back in every mode for
// both stream kinds. The empty cases show that a unit left at its defaults survives the trip too.
TEST_F(FlightDisplaysStream, BothRoundTripThroughBothStreamsAndForms)
{
    struct Case {
        const char* type;
        const char* vehicle;
        const char* situation;
    } cases[] = {
        {"tasd", "<mode>\n1\n<mSPD>\n<bgno>\n<grou>\nsped\n<user>\nHARDWARE,GAUGE\n<endo>\n", ""},
        {"tasd", "", ""},
        {"fosm", "<wing>\nwing\n<_nf_>\n0.8\n<outL>\n12\n<inrL>\n4\n", "<spdR>\n1.25\n"},
        {"fosm", "", ""},
    };
    for (const Case& c : cases) {
        for (STag kind : {STag('sveh'), STag('levl')}) {
            const std::string items = kind == 'sveh' ? c.vehicle : c.situation;
            std::unique_ptr<CSubsystem> source = make(c.type);
            // The items are wrapped as one object's block, and always read as text; only the
            // writing changes with the mode.
            readObject(*source, "<bgno>\n" + items + "<endo>\n", kind);
            for (int32_t mode : sim_test::kModes) {
                SCOPED_TRACE(std::string(c.type) + " " + items + kind.getText() + " " + std::to_string(mode));
                const std::string written = expectRoundTrip(*source, c.type, kind, mode);
                // Tags can be searched for only in the text form; the other modes end with the
                // round trip itself.
                if (mode != kTextStream) continue;
                // Walks the tags of the input: each is six characters, '<', four letters and '>'.
                // The marks of blocks and the message's inner items are skipped, so only the
                // unit's own items must turn up in the written text.
                for (size_t at = items.find('<'); at != std::string::npos; at = items.find('<', at + 1)) {
                    const std::string item = items.substr(at, 6);
                    if (item == "<bgno>" || item == "<endo>" || item == "<grou>" || item == "<user>") continue;
                    EXPECT_NE(written.find(item), std::string::npos) << item;
                }
            }
        }
    }
}

} // namespace

// The vacuum system on the real container with real engines: each pump's
// pressure line, the gauge's range and the pumps' announcers, what an
// air-driven instrument counts as driven and as normal, and the refusal of a
// pump whose line cannot be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "instrument_fixtures.h"
#include "support/thrown_message.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/vacuum.h"

namespace {

using container_test::entry;
using instrument_test::reported;
using vehicle_test::RecordingChecks;
using instrument_test::InstrumentBench;

using instrument_test::pump;

// A vacuum system is built from container text on a bench with real engines, run for some frames,
// and read through the gauge, its pumps and the gyro instruments. Engines and their rpm are set
// before the start; de-ice or a power switch is then set on the running objects, found by their
// place in the text, counted from 1. Pressure flows from engine rpm to pump, from the pumps to the
// gauge, and from there to the instruments, unless an instrument is wired to a circuit. The later
// tests cover missing parts, pumps refused while being read, and announcer links.
TEST(VacuumSystem, ThePumpLineAndTheGaugeRange)
{
    struct Case {
        const char* name;
        const char* items;
        double rpm;
        int deice;
        double pressure;
        int32_t range;
        int32_t inoperative;
        int32_t deiceAnnounced;
    };
    // The default line runs from 2.0 at 500 rpm to 5.0 at 1500, so 1000 rpm gives 3.5 and 0 rpm
    // gives 0.5. De-ice raises the upper end to 18, which makes the half-way value 10. The line
    // goes on below the minimum rpm but stops at 0: 1 - 1000 × 4 / 100 would be -39. Inoperative
    // depends on the rpm, not the pressure: a stopped pump at 3.5 still announces it, while one at
    // exactly 500 rpm does not. De-ice is announced only at its full pressure.
    const Case cases[] = {
        {"half way", "", 1000.0, 0, 3.5, 1, 0, 0},
        {"full pressure", "", 1500.0, 0, 5.0, 2, 0, 0},
        {"above full pressure", "", 2700.0, 0, 5.0, 2, 0, 0},
        {"at the minimum rpm", "", 500.0, 0, 2.0, 1, 0, 0},
        {"de-ice", "", 1500.0, 1, 18.0, 3, 0, 1},
        {"de-ice half way", "", 1000.0, 1, 10.0, 3, 0, 0},
        {"below the minimum rpm", "", 250.0, 0, 1.25, 1, 1, 0},
        {"stopped", "", 0.0, 0, 0.5, 1, 1, 0},
        {"stopped, high least pressure", "<mSct>\n4\n<suct>\n5\n", 0.0, 0, 3.5, 1, 1, 0},
        {"the line below 0 stops at 0", "<mSct>\n1\n<Lrpm>\n1000\n<Hrpm>\n1100\n", 0.0, 0, 0.0, 1, 1, 0},
        {"own suction", "<suct>\n4\n", 1500.0, 0, 4.0, 2, 0, 0},
        {"own de-ice pressure", "<dIce>\n6\n", 1500.0, 1, 6.0, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        bench.engines(1);
        bench.setRpm(1, c.rpm);
        bench.start(entry("suct", pump(c.items)));
        auto& gauge = bench.at<CSuctionGage>(1);
        gauge.SetDeice(c.deice);
        // With no timK in the text, two frames are enough for the gauge to show the pump's
        // pressure.
        bench.frames(2, 0.125);
        CPneumaticPump& first = *gauge.GetPump(0);
        EXPECT_NEAR(first.GetPressure(), c.pressure, 1e-6);
        EXPECT_NEAR(bench.ask('suct'), c.pressure, 1e-6);
        EXPECT_EQ(gauge.GetRange(), c.range);
        EXPECT_EQ(gauge.IsInGreen(), c.range == 2 ? 1 : 0);
        EXPECT_EQ(gauge.IsHigh(), c.range == 3 ? 1 : 0);
        EXPECT_EQ(first.GetInoperativeAnnouncer()->GetValue(), c.inoperative);
        EXPECT_EQ(first.GetDeiceAnnouncer()->GetValue(), c.deiceAnnounced);
        // Back to suction.
        gauge.SetDeice(0);
        // A single frame must clear the announcement.
        bench.frames(1, 0.125);
        EXPECT_EQ(first.GetDeiceAnnouncer()->GetValue(), 0);
    }
}

TEST(VacuumSystem, TheGaugeShowsTheBestPumpAndLagsToIt)
{
    InstrumentBench bench;
    bench.engines(2);
    bench.setRpm(1, 0.0);
    bench.setRpm(2, 1500.0);
    // Engine 1 stands still, so its pump gives 0.5 against the 5.0 of the other; the gauge has to
    // follow the higher one. The lag factor for a frame is 2.0 × 0.125 = 0.25.
    bench.start(entry("suct", "<timK>\n2.0\n" + pump("<eNum>\n1\n") + pump("<eNum>\n2\n")));
    auto& gauge = bench.at<CSuctionGage>(1);
    EXPECT_EQ(gauge.GetRange(), 1) << "before the first update";
    bench.frames(1, 0.125);
    // 0 + 0.25 × (5 − 0).
    EXPECT_NEAR(gauge.GetSuction(), 1.25, 1e-9);
    // Each frame leaves 0.75 of the remaining gap, so after a hundred more it is far below the
    // tolerance.
    bench.frames(100, 0.125);
    EXPECT_NEAR(gauge.GetSuction(), 5.0, 1e-6);
    EXPECT_EQ(gauge.GetPump(0)->GetInoperativeAnnouncer()->GetValue(), 1);
    EXPECT_EQ(gauge.GetPump(1)->GetInoperativeAnnouncer()->GetValue(), 0);
    // The pumps answer their own address through the gauge.
    EXPECT_EQ(bench.ask('pnep', HW::OTHER), 1.0);
    EXPECT_EQ(bench.ask('suct', HW::GAUGE, 1), gauge.GetSuction());
    // There is one gauge, so number 2 has no answer, although the gauge has two pumps.
    EXPECT_TRUE(std::isnan(bench.ask('suct', HW::GAUGE, 2)));
}

TEST(VacuumSystem, AnUnpoweredGaugeReadsZeroAndLeavesItsPumpsAlone)
{
    InstrumentBench bench;
    bench.engines(1);
    bench.setRpm(1, 1500.0);
    // The gauge is read as switched off. Its engine turns at 1500 rpm, so a pump that had been run
    // would show 5.0 and not 0.
    bench.start(entry("suct", "<st8t>\n0\n" + pump()) + entry("atti"));
    bench.frames(3, 0.125);
    auto& gauge = bench.at<CSuctionGage>(1);
    EXPECT_EQ(gauge.GetSuction(), 0.0);
    EXPECT_EQ(gauge.GetPump(0)->GetPressure(), 0.0f) << "not run";
    auto& horizon = bench.at<CAttitudeIndicator>(2);
    // The horizon still links to the unpowered gauge; it is the reading of 0 that leaves it
    // undriven.
    EXPECT_EQ(horizon.GetSuctionGage(), &gauge);
    EXPECT_EQ(horizon.IsDriven(), 0);
    EXPECT_EQ(horizon.IsSuctionNormal(), 0);
}

TEST(VacuumSystem, DrivenAndNormalByTheGaugeOrByTheCircuit)
{
    struct Case {
        const char* name;
        double rpm;
        int deice;
        const char* items;
        int32_t driven;
        int32_t normal;
    };
    // At 500 rpm the suction is 2.0, too little to drive the gyro; 3.5 drives it but is not
    // normal; 5.0 is both. The 18 of de-ice counts as normal only with a regulator.
    const Case cases[] = {
        {"low", 1000.0, 0, "", 1, 0},
        {"barely turning", 500.0, 0, "", 0, 0},
        {"green", 1500.0, 0, "", 1, 1},
        {"high, unregulated", 1500.0, 1, "", 1, 0},
        {"high, regulated", 1500.0, 1, "<regd>\n", 1, 1},
        // Electrically driven: the circuit alone decides.
        {"wired, stopped engine", 0.0, 0, "<batt>\nBAT1\n", 1, 1},
        {"wired, high", 1500.0, 1, "<batt>\nBAT1\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        bench.engines(1);
        bench.setRpm(1, c.rpm);
        bench.start(entry("batt", "<unId>\nBAT1\n") + entry("suct", pump()) + entry("gyro", c.items));
        bench.at<CSuctionGage>(2).SetDeice(c.deice);
        bench.frames(2, 0.125);
        auto& gyro = bench.at<CDirectionalGyro>(3);
        EXPECT_EQ(gyro.IsDriven(), c.driven);
        EXPECT_EQ(gyro.IsSuctionNormal(), c.normal);
        if (std::string(c.items).find("batt") != std::string::npos) {
            // No frame runs after the battery goes off, so both answers must follow the circuit at
            // once.
            bench.at<CDependent>(1).SetState(0);
            EXPECT_EQ(gyro.IsDriven(), 0);
            EXPECT_EQ(gyro.IsSuctionNormal(), 0);
        }
    }
}

TEST(VacuumSystem, TheAttitudeGyrosSourceRunsByItsGaugeOrByTheCircuit)
{
    struct Case {
        const char* name;
        const char* items;
        int32_t running;
        int32_t switchedOff;  // with the battery (wired) or the gauge off
    };
    // The engine stands still in both rows, yet the source counts as running: the question is
    // whether the gauge or the circuit is on, not whether the suction is enough to drive the gyro.
    const Case cases[] = {
        {"by the suction gauge", "", 1, 0},
        {"wired", "<batt>\nBAT1\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBench bench;
        bench.engines(1);
        bench.setRpm(1, 0.0);
        bench.start(entry("batt", "<unId>\nBAT1\n") + entry("suct", pump()) + entry("atti", c.items));
        bench.frames(2, 0.125);
        auto& horizon = bench.at<CAttitudeIndicator>(3);
        EXPECT_EQ(horizon.IsSourceRunning(), c.running);
        // Switches off what the row depends on: the gauge, second in the text, or the battery,
        // first.
        if (std::string(c.items).empty()) bench.at<CDependent>(2).SetState(0);
        else bench.at<CDependent>(1).SetState(0);
        EXPECT_EQ(horizon.IsSourceRunning(), c.switchedOff);
    }
    // Without a suction gauge (reported) nothing runs it.
    RecordingChecks checks;
    InstrumentBench alone;
    alone.start(entry("atti"));
    EXPECT_EQ(alone.at<CAttitudeIndicator>(1).IsSourceRunning(), 0);
}

TEST(VacuumSystem, AMissingGaugeOrPumpListIsReportedOnce)
{
    RecordingChecks checks;
    InstrumentBench bench;
    bench.start(entry("suct") + entry("atti"));
    // Several frames are run to show that the missing pump list is not reported again on each one.
    bench.frames(5, 0.125);
    EXPECT_EQ(reported("pumpList"), 1);
    EXPECT_EQ(reported("suction"), 0);
    EXPECT_EQ(bench.at<CSuctionGage>(1).GetSuction(), 0.0);

    // The recorder spans both benches, so the count of 0 above must become 1 through this one
    // alone.
    InstrumentBench alone;
    alone.start(entry("atti"));
    EXPECT_EQ(reported("suction"), 1);
    EXPECT_EQ(alone.at<CAttitudeIndicator>(1).IsDriven(), 0);
    EXPECT_EQ(alone.at<CAttitudeIndicator>(1).IsSuctionNormal(), 0);
}

TEST(VacuumSystem, APumpWithoutARisingLineIsRefusedWhenRead)
{
    struct Case {
        const char* items;
        const char* values;
    };
    // The upper rpm must be greater than the lower; equal values are refused too. The message
    // quotes the upper one, which in the last row is the default 1500, below the given 2000.
    const Case cases[] = {
        {"<Hrpm>\n500\n<Lrpm>\n500\n", "(500)"},
        {"<Hrpm>\n400\n<Lrpm>\n500\n", "(400)"},
        {"<Lrpm>\n2000\n", "(1500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        container_test::VehicleWithSystems fixture;
        // If nothing is thrown the message stays empty and both searches below fail, so a pump
        // that is wrongly accepted cannot pass.
        std::string message;
        try {
            fixture.read(entry("suct", pump(c.items)));
        } catch (const VRK_WinException& e) {
            message = e.getMessage();
            EXPECT_STREQ(e.getUserMessageText(), gMsgUnexpectedError);
        }
        EXPECT_NE(message.find(c.values), std::string::npos) << message;
        EXPECT_NE(message.find("min RPM"), std::string::npos) << message;
    }
}

TEST(VacuumSystem, TheGaugeLinksAndWritesThePumpsAnnouncers)
{
    InstrumentBench bench;
    bench.engines(1);
    bench.start(entry("suct", pump()));
    auto& gauge = bench.at<CSuctionGage>(1);
    CPneumaticPump& only = *gauge.GetPump(0);
    // The clone is a separate object, so linking it shows that the gauge does not go by the
    // address. The stranger has the de-ice tag but no text, and the tag alone is not enough.
    std::unique_ptr<CAnnouncer> same(const_cast<CAnnouncer*>(only.GetDeiceAnnouncer())->Clone());
    EXPECT_EQ(gauge.LinkAnnouncer(same.get()), 1);
    CAnnouncer stranger;
    stranger.Set(STag('dIce'), nullptr);
    EXPECT_EQ(gauge.LinkAnnouncer(&stranger), 0);
    // The pump's own message names its engine.
    EXPECT_EQ(only.GetMessageInfo()->GetUser(EventMessage::ENGINE), 1);
}

} // namespace

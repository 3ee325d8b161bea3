// The autopilot units frame by frame: their self tests, the KAP 140's NAV
// arming, the altitude alerter, and the master panel's two sides.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_master_panel.h"
#include "atc/autopilot/autopilot_panel_variants.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"
#include "systems/systems_fakes.h"

namespace autopilot_variants_test {

// Wires autopilot panels to a small battery and bus in a systems harness, steps them by hand and
// compares lamps, counters and modes with expected values frame by frame. The fixture's add builds
// a unit from text and hands it to the harness, and the tests add their units before
// harness.start(). Pilot actions go in through set as messages, while this airplane lets a test
// write altitude and vertical speed straight into its state, so no flight model has to bring it
// there. Time passes just by the seconds given to Update or AltitudeAlertStep.
class VariantAirplane : public CAirplane {
public:
    // The y component of the inertial velocity is the vertical one, positive in a climb: the
    // alerter test descends with -20.
    void VerticalSpeed(double feetPerSecond) { mInertialVelocity.y = feetPerSecond; }
    void Altitude(double feet) { mPosition.altitude = feet; }
};

// Reaches the state the frame steps keep.
template <class Unit> class Open : public Unit {
public:
    // The course runs from 0 to 3600 arc-seconds of latitude on the zero meridian, so one degree
    // long.
    void GiveSegment() { this->SetLateralSegment(new CSegment(SPosition(0, 0, 0), SPosition(3600, 0, 0))); }
    int32_t NavBlink() const { return this->mNavArmBlink; }
    int32_t Autopilot() const { return this->mAutopilot; }
    void ForceAutopilot(int32_t v) { this->mAutopilot = v; }
};

// Five loops, each with an empty object of its own, under the unit's number and hardware id. The
// final three closing tags end the last loop, the autopilot block and the unit, so a loop added
// here must keep that nesting.
const char* const kUnitObject = "<bgno>\n<uNum>\n1\n<hwId>\nOTHER\n<atop>\n<bgno>\n"
                                "<loop>\nayaw\n<bgno>\n<endo>\n<loop>\nahdg\n<bgno>\n<endo>\n"
                                "<loop>\napit\n<bgno>\n<endo>\n<loop>\navrh\n<bgno>\n<endo>\n"
                                "<loop>\naalt\n<bgno>\n<endo>\n<endo>\n<endo>\n";

class AutopilotVariantsTest : public ::testing::Test {
protected:
    AutopilotVariantsTest()
    {
        // Runs ahead of any ReadObject, since the units' text names loops that have to be known by
        // then.
        installAutopilotLoops();
        harness.dependent("BAT1", HW::BATTERY).SetLoad(1.0);
        harness.dependent("BUS1", HW::BUS, {"BAT1"}, HW::BATTERY);
    }
    // Reads the unit from kUnitObject first and sets the address afterwards, so the caller's
    // address and number are the ones that hold. The wire to BUS1 is what powers it. The harness
    // owns the unit from here on, so the returned reference is good as long as the harness is.
    template <class Unit> Open<Unit>& add(int32_t unit = 1, uint32_t address = 'appl')
    {
        auto made = std::make_unique<Open<Unit>>();
        std::string text = kUnitObject;
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        made->ReadObject(stream, true);
        made->SetAddress(STag(address), HW::OTHER, unit);
        made->AddWire(STag('BUS1'), HW::BUS);
        return harness.add(std::move(made));
    }
    // Acts as a 'setd' message to the unit's own address, with the item as its data tag. Without
    // real the value is cut to an integer, so a fractional value needs real set to true.
    static void set(CAutopilotPanel& to, uint32_t item, double value, bool real = false)
    {
        EventMessage message;
        if (real) message.SetReal(value);
        else message.SetInt(static_cast<int32_t>(value));
        message.SetUser(EventMessage::HARDWARE, HW::OTHER);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(item));
        to.ReceiveMessage('setd', static_cast<int32_t>(to.GetUnitId().getCode()), &message);
    }

    systems_test::SystemsHarnessOf<VariantAirplane> harness;
};

TEST_F(AutopilotVariantsTest, TheKfcTestMachinesBlinkTheTrimLightThenTheAutopilotField)
{
    // Frames are 0.25 s. The autopilot field lights at 28, 32, 36 and 40 on the KFC 200, four
    // times, and on to 72 on the KFC 150, twelve times. Step five comes four frames after the last
    // of them.
    struct Case {
        bool kfc150;
        int lastAutopilotFrame, stepFiveFrame;
    } cases[] = {{false, 40, 44}, {true, 72, 76}};
    for (const Case& c : cases) {
        // A harness for each case, so that the second unit starts on a fresh bus and airplane.
        systems_test::SystemsHarnessOf<VariantAirplane> own;
        own.dependent("BAT1", HW::BATTERY).SetLoad(1.0);
        own.dependent("BUS1", HW::BUS, {"BAT1"}, HW::BATTERY);
        std::unique_ptr<CAlerterPanel> made;
        if (c.kfc150) made = std::make_unique<CKFC150Panel>();
        else made = std::make_unique<CKFC200Panel>();
        made->SetAddress(STag('appl'), HW::OTHER, 1);
        made->AddWire(STag('BUS1'), HW::BUS);
        CAlerterPanel& panel = own.add(std::move(made));
        own.start();
        set(panel, 'test', 1);
        for (int frame = 1; frame <= c.stepFiveFrame + 1; ++frame) {
            panel.Update(0.25);
            EXPECT_EQ(panel.GetTestState(), frame <= 9 ? 1 : 0) << frame;
            // Lit one frame in four: 11, 15, 19 and 23.
            const bool trimLit = frame >= 11 && frame <= 23 && (frame - 11) % 4 == 0;
            if (!c.kfc150 || frame >= 11) { EXPECT_EQ(panel.GetTrimLight(), trimLit ? 1 : 0) << frame; }
            const bool apLit = frame >= 28 && frame <= c.lastAutopilotFrame && (frame - 28) % 4 == 0;
            EXPECT_EQ(panel.GetAutopilot(), apLit ? 1 : 0) << frame;
            if (frame == c.stepFiveFrame) { EXPECT_EQ(panel.GetTestMachineStep(), 5); }
        }
        // The loop runs one frame past step five, and in that frame the machine is back at step 1.
        EXPECT_EQ(panel.GetTestMachineStep(), 1);
    }
}

TEST_F(AutopilotVariantsTest, TheKap140CountsItsSelfTestDownAfterPowerReturns)
{
    auto& panel = add<CKAP140Panel>();
    harness.start();
    panel.SetState(0);
    panel.UpdateState();
    ASSERT_FALSE(panel.IsOn());
    // An update without power leaves the test state at 1, which is what starts the count once the
    // power is back.
    panel.Update(0.25);
    ASSERT_EQ(panel.GetTestState(), 1);
    panel.SetState(1);
    panel.UpdateState();
    ASSERT_TRUE(panel.IsOn());
    for (int frame = 1; frame <= 29; ++frame) {
        panel.Update(0.25);
        // Each number stands for four frames of 0.25 s, one second: frame 5 gives 7 - 4 / 4 = 6,
        // frame 24 gives 7 - 23 / 4 = 2, and frame 29 ends the count at 0.
        const int expected = frame <= 4 ? 7 : frame >= 25 && frame <= 28 ? 1 : frame == 29 ? 0 : 7 - (frame - 1) / 4;
        EXPECT_EQ(panel.GetTestState(), expected) << frame;
    }
}

TEST_F(AutopilotVariantsTest, TheKap140ArmsNavAfterFiveBlinkingSeconds)
{
    auto& panel = add<CKAP140Panel>();
    harness.start();
    set(panel, 'apOn', 1);
    EXPECT_EQ(panel.GetAutopilot(), 1) << "no flight director needed";
    panel.GiveSegment();
    panel.ArmNav();
    // Two frames lit and two dark at 0.125 s each: a blink every half second.
    const int lamp[] = {1, 1, 0, 0, 1, 1, 0, 0};
    for (int frame = 1; frame <= 40; ++frame) {
        panel.Update(0.125);
        if (frame <= 8) { EXPECT_EQ(panel.NavBlink(), lamp[frame - 1]) << frame; }
        // Forty frames of 0.125 s make the five seconds, so NAV must stay uncoupled through frame
        // 39, or 4.875 s.
        if (frame < 40) { EXPECT_EQ(panel.GetLateralCoupled(), 0) << frame; }
    }
    EXPECT_EQ(panel.NavBlink(), 0);
}

TEST_F(AutopilotVariantsTest, TheAlerterLightsOnTheWayInAndBlinksOnArrival)
{
    auto& panel = add<CKFC200Panel>();
    harness.start();
    harness.vehicle.Altitude(5000.0);
    set(panel, 'AltC', 3000.0, true);
    // Against the selected 3000 ft the light is dark at 1000 ft off, lit at 990 and 500, and dark
    // again at 299. From 3009 ft it is lit for three steps of 0.5 s and dark from the fourth, when
    // the 2 s are used up. Climbing away to 301 ft off lights it once more.
    struct Step {
        double indicated, vs;
        int32_t light;
    } steps[] = {{4200, -20, 0}, {4000, -20, 0}, {3990, -20, 1}, {3500, -20, 1}, {3299, -20, 0}, {3100, -20, 0},
        {3009, -1, 1}, {3008.5, -1, 1}, {3008, -1, 1}, {3007.5, -1, 0}, {3007, -1, 0}, {3301, 5, 1}};
    for (const Step& s : steps) {
        harness.vehicle.Altitude(s.indicated);
        harness.vehicle.VerticalSpeed(s.vs);
        // The alerter's step is called alone, so each row depends on the altitude, the vertical
        // speed and what earlier rows left behind; the rows can't be reordered.
        panel.AltitudeAlertStep(0.5);
        EXPECT_EQ(panel.GetAlertLight(), s.light) << s.indicated;
        if (s.indicated == 3100) { EXPECT_EQ(panel.GetAlertBlinkTime(), 2.0f); }
        if (s.indicated == 3007) { EXPECT_EQ(panel.GetAlertMonitor(), -1); }
    }
}

TEST_F(AutopilotVariantsTest, TheMasterSelectsASideAndMovesTheEngagement)
{
    auto& first = add<CKFC200Panel>(1, 'AP01');
    auto& second = add<CKFC200Panel>(1, 'AP02');
    auto master = std::make_unique<CAutopilotMasterPanel>();
    // Both sides share unit number 1 and the same hardware, so the group tag is what tells AP01
    // from AP02.
    std::string text = "<bgno>\n<uNum>\n1\n<hwId>\nOTHER\n<mAP1>\n<bgno>\n<grou>\nAP01\n<user>\nHARDWARE,OTHER\n"
                       "<endo>\n<mAP2>\n<bgno>\n<grou>\nAP02\n<user>\nHARDWARE,OTHER\n<endo>\n<endo>\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
    master->ReadObject(stream, true);
    master->SetAddress(STag('MAP1'), HW::OTHER, 1);
    master->AddWire(STag('BUS1'), HW::BUS);
    CAutopilotMasterPanel& unit = harness.add(std::move(master));
    harness.start();
    ASSERT_EQ(unit.GetSide(1), &first);
    ASSERT_EQ(unit.GetSide(2), &second);
    EXPECT_EQ(unit.GetSelection(), 1);
    unit.Transfer();
    EXPECT_EQ(unit.GetSelection(), 2);
    // With neither side engaged a transfer moves the selection and engages nothing.
    EXPECT_EQ(first.GetAutopilot() + second.GetAutopilot(), 0);
    unit.SetAutopilot(true);
    EXPECT_EQ(second.GetAutopilot(), 1);
    // Now the second side is engaged, so the transfer must carry the engagement to the first and
    // drop it on the second.
    unit.Transfer();
    EXPECT_EQ(first.GetAutopilot(), 1);
    EXPECT_EQ(second.GetAutopilot(), 0);
    EXPECT_FALSE(unit.IsSecondSideSelected());
}

TEST_F(AutopilotVariantsTest, TheAfcs85FallsBackToHeadingClimbsBySchedulesAndArmsAhead)
{
    auto& panel = add<CAFCS85Panel>();
    harness.start();
    set(panel, 'fdOn', 1);
    set(panel, '_Nav', 1);
    // Without a beam NAV goes off and the unit falls back to HDG.
    EXPECT_EQ(panel.GetNavMode(), 0);
    EXPECT_EQ(panel.GetModeState('_Hdg'), 1);
    // Targets are in feet per second: 388, 422 and 439 are about 230, 250 and 260 knots.
    struct Climb {
        int32_t schedule, feetPerSecond;
    } climbs[] = {{1, 388}, {2, 422}, {3, 439}};
    for (const Climb& c : climbs) {
        set(panel, 'clmb', c.schedule);
        EXPECT_EQ(panel.GetIASTarget(), c.feetPerSecond) << c.schedule;
    }
    set(panel, '_Dsc', 1);
    // A descent of 1000 feet per minute, held in feet per second: -16.67.
    EXPECT_DOUBLE_EQ(panel.GetManager().GetVerticalRateTarget(), -1000.0 / 60.0);
    struct Arm {
        double indicated;
        bool armed;
    } arms[] = {{8700, true}, {8800, false}};
    harness.vehicle.VerticalSpeed(10.0);
    // Climbing at 10 ft/s towards 9000 ft, the unit arms from 300 ft below but not from 200. No
    // frame runs in between, so the decision falls while 'AltC' is received: altitude and climb
    // must be in place before it, and 'AltS' is cleared so the previous row doesn't count.
    for (const Arm& a : arms) {
        set(panel, 'AltS', 0);
        harness.vehicle.Altitude(a.indicated);
        set(panel, 'AltC', 9000.0, true);
        EXPECT_EQ(panel.IsAltitudeArmed(), a.armed) << a.indicated;
    }
}

} // namespace autopilot_variants_test

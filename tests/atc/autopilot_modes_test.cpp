// The autopilot panel's modes: the arithmetic of the buttons, the aides and
// the synchronisation, the capture tests, and the loops the frame engages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_panel.h"
#include "foundation/math/units.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/airplane.h"
#include "systems/systems_fakes.h"

namespace autopilot_modes_test {

// Writes the climb rate and the altitude straight into the airplane's state, so a test can place
// it in any situation without flying it there.
class ModesAirplane : public CAirplane {
public:
    // Takes feet per second, while the panel selects feet per minute: 8.75 here is 525 fpm.
    void VerticalSpeed(double feetPerSecond) { mInertialVelocity.y = feetPerSecond; }
    void Altitude(double feet) { mPosition.altitude = feet; }
};

// A panel with both axes that engages without the flight director, with
// the selection timer run out on request.
class AxesPanel : public CAutopilotPanel {
public:
    // The axes are set by hand because kModesPanel names none.
    AxesPanel()
    {
        mPitchAxis = 1;
        mRollAxis = 1;
    }
    bool AutopilotNeedsFlightDirector() const override { return false; }
    void RunOutSelection() { mSelectionTimer = 0.0f; }
    // Changes the panel's held altitude alone and leaves the manager's target as it is, so a test
    // can make the two differ.
    void Hold(double feet) { mHeldAltitude = feet; }
};

// A panel whose embedded manager holds every loop the modes engage.
const char* const kModesPanel = "<bgno>\n<uNum>\n1\n<hwId>\nOTHER\n<atop>\n<bgno>\n"
                                "<loop>\nayaw\n<bgno>\n<endo>\n<loop>\nahdg\n<bgno>\n<endo>\n"
                                "<loop>\napit\n<bgno>\n<endo>\n<loop>\navrh\n<bgno>\n<endo>\n"
                                "<loop>\naalt\n<bgno>\n<endo>\n<endo>\n<endo>\n";

// Builds a powered panel on a battery and a bus. The loops are installed before the panel's text
// is read, since that text names them by tag, and the harness starts only after the panel has its
// address and its wire. The harness owns the panel; the pointer kept here is borrowed from it.
class AutopilotModesTest : public ::testing::Test {
protected:
    AutopilotModesTest()
    {
        installAutopilotLoops();
        harness.dependent("BAT1", HW::BATTERY).SetLoad(1.0);
        harness.dependent("BUS1", HW::BUS, {"BAT1"}, HW::BATTERY);
        auto made = std::make_unique<AxesPanel>();
        std::string text = kModesPanel;
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        made->ReadObject(stream, true);
        made->SetAddress(STag('appl'), HW::OTHER, 1);
        made->AddWire(STag('BUS1'), HW::BUS);
        panel = &harness.add(std::move(made));
        harness.start();
    }
    // Sends one switch setting as a gauge would. Unless real is set the value is cut to a whole
    // number, so a rate or an altitude meant as a real needs the flag.
    static void set(CAutopilotPanel& to, uint32_t item, double value, bool real = false)
    {
        EventMessage message;
        if (real) message.SetReal(value);
        else message.SetInt(static_cast<int32_t>(value));
        message.SetUser(EventMessage::HARDWARE, HW::OTHER);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(item));
        to.ReceiveMessage('setd', static_cast<int32_t>('appl'), &message);
    }
    CAirplaneAutopilotManager& manager() { return panel->GetManager(); }

    systems_test::SystemsHarnessOf<ModesAirplane> harness;
    AxesPanel* panel = nullptr;
};

// The limit is 3038 ft on either side and excludes itself, and the distance is compared as a
// float. Floats near 3038 lie about 0.000244 apart, so 3037.999755859375 is the last one below the
// limit and is captured, while 3037.9999 rounds up to 3038 and is not.
TEST(AutopilotModeArithmetic, NavCaptureIsHalfAMileInSinglePrecision)
{
    struct Case {
        double crossTrack;
        bool captured;
    } cases[] = {{3037.0, true}, {-3037.0, true}, {3037.999755859375, true}, {3038.0, false},
        {-3038.0, false}, {3037.9999, false}, {3038.5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CAutopilotPanel::IsWithinNavCapture(c.crossTrack), c.captured) << c.crossTrack;
    // The glide slope limit also excludes itself: 99.9 on the negative side is captured, 100 is
    // not.
    EXPECT_TRUE(CAutopilotPanel::IsWithinGlideSlopeCapture(-99.9));
    EXPECT_FALSE(CAutopilotPanel::IsWithinGlideSlopeCapture(100.0));
}

// Both results have the opposite sign to the input, and small inputs give zero. Bank comes in
// steps of five degrees, returned in radians; the rate comes in steps of 50 fpm, returned in feet
// per second, so -0.27 gives 250 / 60 = 4.1667.
TEST(AutopilotModeArithmetic, PilotInputsStepInFivesAndFifties)
{
    struct Bank {
        double input, degrees;
    } banks[] = {{0.4, -10}, {-0.9, 25}, {0.1, 0}, {0.5, -15}};
    for (const Bank& c : banks)
        EXPECT_DOUBLE_EQ(CAutopilotPanel::BankForInput(c.input), c.degrees * kRadiansPerDegree)
            << c.input;
    // EXPECT_DOUBLE_EQ above forgives a few units in the last place; this line pins the exact
    // double.
    EXPECT_EQ(CAutopilotPanel::BankForInput(0.4), -0.17453292519943334);
    struct Rate {
        double input, feetPerSecond;
    } rates[] = {{0.3, -5}, {0.07, -0.8333333333333334}, {-0.27, 4.166666666666667}, {0.049, 0}};
    for (const Rate& c : rates) EXPECT_EQ(CAutopilotPanel::VerticalRateForInput(c.input), c.feetPerSecond) << c.input;
}

// With a gyro reading, the bug's offset from that reading is added to the airplane's heading: 100
// + (120 - 95) = 125. A null reading takes the other way, bug plus variation: 120 - 13 = 107. Both
// wrap at 360, so 350 + 13 gives 3.
TEST(AutopilotModeArithmetic, TheBugTurnsIntoAHeading)
{
    struct Case {
        double airplane;
        int32_t bug;
        bool gyro;
        double reading, variation, heading;
    } cases[] = {{100, 120, true, 95, 0, 125}, {350, 10, true, 355, 0, 5}, {0, 120, false, 0, -13, 107},
        {0, 350, false, 0, 13, 3}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(
            CAutopilotPanel::BugHeading(c.airplane, c.bug, c.gyro ? &c.reading : nullptr, c.variation), c.heading)
            << c.bug;
    }
}

// Synchronize takes the rate to the nearest 10 fpm with halves away from zero, so 525 becomes 530
// and -525 becomes -530. The altitude goes to the nearest 100 ft, 5050 up to 5100, and lands in
// both the held and the selected altitude.
TEST_F(AutopilotModesTest, SynchronizeRoundsTheRateAndTheAltitude)
{
    struct Rate {
        double feetPerSecond, selected;
    } rates[] = {{8.75, 530}, {-8.75, -530}, {-25, -1500}, {0.0, 0}};
    set(*panel, 'apOn', 1);
    ASSERT_EQ(panel->GetAutopilot(), 1);
    for (const Rate& c : rates) {
        harness.vehicle.VerticalSpeed(c.feetPerSecond);
        set(*panel, 'VS_S', 1);
        panel->Synchronize();
        EXPECT_EQ(panel->GetSelectedVerticalSpeed(), c.selected) << c.feetPerSecond;
    }
    struct Altitude {
        double indicated, held;
    } altitudes[] = {{5049, 5000}, {5050, 5100}, {-49, 0}};
    for (const Altitude& c : altitudes) {
        harness.vehicle.Altitude(c.indicated);
        set(*panel, '_Alt', 1);
        panel->Synchronize();
        EXPECT_EQ(panel->GetHeldAltitude(), c.held) << c.indicated;
        EXPECT_EQ(panel->GetSelectedAltitude(), c.held) << c.indicated;
    }
}

// The value is cut toward zero to a hundred, then moved by one hundred: 5050 is cut to 5000 and
// gives 5100 or 4900. Below zero the cut goes upward, so -450 becomes -400 and gives -300 or -500.
TEST_F(AutopilotModesTest, UpAndDownStepTheHeldAltitudeAndTheRate)
{
    set(*panel, 'apOn', 1);
    struct Altitude {
        double target, up, down;
    } altitudes[] = {{5050, 5100, 4900}, {-50, 100, -100}};
    for (const Altitude& c : altitudes) {
        for (bool up : {true, false}) {
            set(*panel, '_Alt', 1);
            // The buttons step from the altitude held, whatever the loop's
            // target.
            panel->Hold(c.target);
            // A step taken from this zero target would give 100 or -100 instead of 5100 or 4900.
            manager().HoldAltitude(0.0);
            set(*panel, up ? '__up' : '__dn', 1);
            set(*panel, up ? '__up' : '__dn', 0);
            EXPECT_EQ(panel->GetHeldAltitude(), up ? c.up : c.down) << c.target;
            // The new altitude reaches the loop's target with the button itself; no Update runs in
            // between.
            EXPECT_EQ(manager().GetAltitudeTarget(), up ? c.up : c.down) << c.target;
        }
    }
    struct Rate {
        double selected, up, down;
    } rates[] = {{450, 500, 300}, {-450, -300, -500}, {1950, 2000, 1800}};
    for (const Rate& c : rates) {
        for (bool up : {true, false}) {
            set(*panel, 'VS_S', 1);
            set(*panel, 'VS_C', c.selected, true);
            set(*panel, up ? '__up' : '__dn', 1);
            set(*panel, up ? '__up' : '__dn', 0);
            EXPECT_EQ(panel->GetSelectedVerticalSpeed(), up ? c.up : c.down) << c.selected;
        }
    }
}

// Synchronize releases the elevator loops at once, and the loop of the current mode returns only
// with the fifth Update after it. Frames one to four must show it still off.
TEST_F(AutopilotModesTest, TheEngagementDelayReengagesTheRateAndTheAltitudeInTheFifthFrame)
{
    harness.vehicle.Altitude(5000.0);
    set(*panel, 'apOn', 1);
    set(*panel, 'VS_S', 1);
    ASSERT_TRUE(manager().IsEngaged('avrh'));
    panel->Synchronize();
    EXPECT_FALSE(manager().IsAnyEngaged(kChannelElevator));
    for (int frame = 1; frame <= 5; ++frame) {
        panel->Update(0.1);
        EXPECT_EQ(manager().IsEngaged('avrh') != 0, frame == 5) << frame;
    }
    // In ALT the delay brings the altitude hold back too.
    set(*panel, '_Alt', 1);
    panel->Synchronize();
    EXPECT_FALSE(manager().IsAnyEngaged(kChannelElevator));
    for (int frame = 1; frame <= 5; ++frame) {
        panel->Update(0.1);
        EXPECT_EQ(manager().IsEngaged('aalt') != 0, frame == 5) << frame;
    }
    EXPECT_DOUBLE_EQ(manager().GetAltitudeTarget(), 5000.0);
}

// At 10 ft/s the capture begins less than 50 ft before the selected altitude, which is five
// seconds of flight: 49 ft away captures, 50 ft does not. At 1.5 ft/s nothing is captured even 1
// ft away, so a slow approach is left out.
TEST_F(AutopilotModesTest, ThePreselectCapturesAheadOfTheSelectedAltitude)
{
    struct Case {
        double selected, vs, indicated;
        bool captured;
    } cases[] = {{5000, 10, 4951, true}, {5000, 10, 4950, false}, {3000, -10, 3049, true},
        {3000, -10, 3050, false}, {5000, 1.5, 4999, false}, {3000, -1.5, 3001, false}};
    // The cases share one panel. The first leaves a capture behind and the second expects none, so
    // the switches set anew have to clear it.
    for (const Case& c : cases) {
        set(*panel, 'apOn', 1);
        harness.vehicle.Altitude(c.indicated);
        harness.vehicle.VerticalSpeed(c.vs);
        set(*panel, 'VS_S', 1);
        set(*panel, 'AltC', c.selected, true);
        set(*panel, 'AltS', 1);
        panel->RunOutSelection();
        panel->UpdateModes();
        EXPECT_EQ(panel->IsAltitudeCapture(), c.captured) << c.indicated;
        // A capture ends the climb: the rate goes to zero, the preselect disarms and the altitude
        // loop takes over.
        if (c.captured) {
            EXPECT_EQ(panel->GetHeldAltitude(), c.selected);
            EXPECT_EQ(panel->GetSelectedVerticalSpeed(), 0.0);
            EXPECT_FALSE(panel->IsAltitudeArmed());
            EXPECT_TRUE(manager().IsEngaged('aalt'));
        }
    }
}

// This panel's text names no gauges, so the target is the bug plus the variation, 120 - 13 = 107
// degrees, held by the manager in radians.
TEST_F(AutopilotModesTest, HeadingFollowsTheBugAndTheApOffReleasesEverything)
{
    harness.vehicle.SetMagneticVariation(-13.0);
    set(*panel, 'apOn', 1);
    set(*panel, '_Bug', 120);
    set(*panel, '_Hdg', 1);
    panel->Update(0.1);
    EXPECT_TRUE(manager().IsEngaged('ahdg'));
    EXPECT_NEAR(manager().GetHeadingTarget(), 107.0 * kRadiansPerDegree, 1e-12);
    set(*panel, 'apOn', 0);
    // An empty mask means that no loop on any channel is left engaged.
    EXPECT_EQ(manager().GetEngagedMask(), 0);
}

} // namespace autopilot_modes_test

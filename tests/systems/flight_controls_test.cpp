// The stick, the pedals and the trims: how inputs become the surface
// command, the lag and the failure, the lockout, the messages and the
// rudder's coupling to the ailerons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "sim/vehicle_fakes.h"
#include "systems/controls/aero_control.h"
#include "systems/controls/trim_control.h"

namespace {

using controls_test::ControlsBench;
using controls_test::readControl;
using vehicle_test::RecordingChecks;

constexpr char kLockoutText[] = "Computer Pilot Enabled ... Press Auto Land Key to take control.";

TEST(AeroControls, InputsBecomeTheCommand)
{
    // `command` includes the curve and the autopilot; `pilot` is the input after limiting but
    // before the curve. With bend b the curve is (1 - b) x + b x |x|, so 0.5 at bend 0.5 gives
    // 0.25 + 0.125 = 0.375, and the sign is kept.
    struct Case {
        const char* name;
        const char* items;
        std::function<void(CAeroControl&)> act;
        double command;
        double pilot;
    } cases[] = {
        {"curve", "<bend>\n1\n", [](CAeroControl& c) { c.SetInput(0.5); }, 0.25, 0.5},
        {"curve, negative", "<bend>\n1\n", [](CAeroControl& c) { c.SetInput(-0.5); }, -0.25, -0.5},
        {"half curve", "<bend>\n0.5\n", [](CAeroControl& c) { c.SetInput(0.5); }, 0.375, 0.5},
        {"straight", "", [](CAeroControl& c) { c.SetInput(0.5); }, 0.5, 0.5},
        {"limited", "", [](CAeroControl& c) { c.SetInput(3.0); }, 1.0, 1.0},
        {"no number", "", [](CAeroControl& c) { c.SetInput(std::nan("")); }, 0.0, 0.0},
        {"a travel of no number", "", [](CAeroControl& c) { c.SetScaledInput(std::nan("")); }, 0.0, 0.0},
        {"scaled", "<scal>\n20\n", [](CAeroControl& c) { c.SetScaledInput(-5.0); }, -0.25, -0.25},
        {"no travel", "<scal>\n0\n", [](CAeroControl& c) { c.SetScaledInput(5.0); }, 0.0, 0.0},
        {"autopilot adds", "",
            [](CAeroControl& c) {
                c.SetAutopilotInput(0.5);
                c.SetInput(0.7);
            },
            1.0, 0.7},
        {"flyable takes the autopilot alone", "",
            [](CAeroControl& c) {
                // With flyable on, the pilot's 0.9 is still recorded but adds nothing.
                c.SetAutopilotInput(0.4);
                c.FlyableOn();
                c.SetInput(0.9);
            },
            0.4, 0.9},
        {"override replaces the input", "",
            [](CAeroControl& c) {
                c.SetOverride(0.3);
                c.SetInput(0.8);
            },
            0.3, 0.3},
        {"an override of 0 replaces nothing", "",
            [](CAeroControl& c) {
                // 0 is the value for no override, so an override can't hold the control at its
                // centre.
                c.SetOverride(0.0);
                c.SetInput(0.8);
            },
            0.8, 0.8},
        {"releasing the override centres", "",
            [](CAeroControl& c) {
                // The input of 0.6 isn't brought back: the override took its place, and releasing
                // it leaves 0 until the next input.
                c.SetInput(0.6);
                c.SetOverride(0.3);
                c.SetOverride(0.0);
            },
            0.0, 0.0},
        {"autopilot 0 gives the command back to the pilot's input at once", "",
            [](CAeroControl& c) {
                // No input follows the last call, so setting the autopilot must itself rework the
                // command, from 0.7 to 0.2.
                c.SetAutopilotInput(0.5);
                c.SetInput(0.2);
                c.SetAutopilotInput(0.0);
            },
            0.2, 0.2},
        {"autopilot 0 through the curve", "<bend>\n1\n",
            [](CAeroControl& c) {
                // The way back also passes the curve: at bend 1 the pilot's 0.5 gives 0.25, not
                // 0.5.
                c.SetInput(0.5);
                c.SetAutopilotInput(-0.5);
                c.SetAutopilotInput(0.0);
            },
            0.25, 0.5},
        {"autopilot 0 when flyable leaves nothing", "",
            [](CAeroControl& c) {
                c.SetAutopilotInput(0.4);
                c.FlyableOn();
                c.SetInput(0.9);
                c.SetAutopilotInput(0.0);
            },
            0.0, 0.9},
        {"steps", "<step>\n0.1\n",
            [](CAeroControl& c) {
                c.Increment();
                c.Increment();
                c.Decrement();
            },
            0.1, 0.1},
        {"full", "", [](CAeroControl& c) { c.FullNegative(); }, -1.0, -1.0},
        {"a situation restores the input", "<posn>\n0.4\n", [](CAeroControl&) {}, 0.4, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No bench and no Simulate are needed, because the command is worked out in the setters
        // themselves.
        auto control = readControl<CElevatorControl>(c.items);
        c.act(*control);
        EXPECT_NEAR(control->GetCommand(), c.command, 1e-12);
        EXPECT_NEAR(control->GetPilotInput(), c.pilot, 1e-12);
    }
}

// In a situation `posn` is the surface position after the curve, so reading it must solve the
// curve backwards for the pilot input that belongs to it.
TEST(AeroControls, ASituationReloadKeepsTheSurfacePosition)
{
    struct Case {
        const char* bend;
        double position;
        double pilot; // the input that the curve turns into the position
    } cases[] = {
        // 0.5 x + 0.5 x² = 0.25 at x = (√3 − 1) ÷ 2.
        {"0.5", 0.25, 0.36602540378443865},
        {"0.5", -0.375, -0.5},
        {"1", 0.25, 0.5},
        {"0", 0.25, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bend) + " " + std::to_string(c.position));
        auto control = readControl<CElevatorControl>(std::string("<bend>\n") + c.bend + "\n");
        sim_test::readObject(*control, "<bgno>\n<posn>\n" + std::to_string(c.position) + "\n<endo>\n", 'levl');
        // Repeated so that a drift shows: applying the curve again on each load would take 0.25 at
        // bend 1 to 0.0625 and then lower still.
        for (int cycle = 0; cycle < 3; ++cycle) {
            const std::string saved = sim_test::writeObject(*control, 'levl');
            auto reloaded = readControl<CElevatorControl>(std::string("<bend>\n") + c.bend + "\n");
            sim_test::readObject(*reloaded, saved, 'levl');
            control = std::move(reloaded);
            EXPECT_NEAR(control->GetCommand(), c.position, 1e-12) << cycle;
        }
        // Were the position itself taken as the input, 0.25 at bend 1 would jump to 0.0625 at the
        // next input.
        EXPECT_NEAR(control->GetPilotInput(), c.pilot, 1e-12);
        // The pilot's input goes on from there.
        control->SetInput(control->GetPilotInput());
        EXPECT_NEAR(control->GetCommand(), c.position, 1e-12);
    }
}

TEST(AeroControls, TheSurfaceLagsAndAFailureTakesItsShare)
{
    // Without `timK` the surface arrives in one call. With 2 it covers half the way in 0.25 s and
    // all of it in 0.5 s. The failure is a percentage: 50 leaves 0.5 of a full input, 100 leaves
    // nothing.
    struct Case {
        const char* items;
        int32_t failure;
        double dt;
        double indication;
    } cases[] = {
        {"", 0, 0.1, 1.0},
        {"<timK>\n2\n", 0, 0.25, 0.5},
        {"<timK>\n2\n", 0, 0.5, 1.0},
        {"", 50, 0.1, 0.5},
        {"", 100, 0.1, 0.0},
    };
    for (const Case& c : cases) {
        ControlsBench bench;
        CElevatorControl& control = bench.add<CElevatorControl>(std::string("<scal>\n30\n") + c.items);
        bench.harness.start();
        EXPECT_EQ(control.IsSimulated(), 1);
        ASSERT_EQ(bench.setReal('elvr', HW::UNKNOWN, c.failure, 'fail'), 1);
        EXPECT_EQ(control.GetFailure(), c.failure);
        control.SetInput(1.0);
        control.Simulate(c.dt);
        EXPECT_NEAR(control.GetIndication(), c.indication, 1e-12) << c.items << " " << c.failure;
        // The angle follows the indication, so the failure cuts it too: 0.5 of a travel of 30 is
        // 15 degrees.
        EXPECT_NEAR(control.GetAngle(), 30.0 * c.indication, 1e-9);
    }
}

TEST(AeroControls, PilotCommandsWhileLockedOutPostTheEventAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(CElevatorControl&)> act;
    } cases[] = {
        {"full up", [](CElevatorControl& c) { c.FullPositive(); }},
        {"full down", [](CElevatorControl& c) { c.FullNegative(); }},
        {"step key", [](CElevatorControl& c) { c.StepUp(); }},
        {"step down", [](CElevatorControl& c) { c.Decrement(); }},
        {"override", [](CElevatorControl& c) { c.SetOverride(0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsBench bench;
        CElevatorControl& control = bench.add<CElevatorControl>();
        bench.harness.start();
        // The autopilot's 0.3 gives a command other than 0, so a key that cleared or replaced it
        // would be noticed.
        control.SetAutopilotInput(0.3);
        control.SetAutomatic(1);
        EXPECT_EQ(control.IsLocked(), 1);
        const double command = control.GetCommand();
        c.act(control);
        EXPECT_EQ(control.GetCommand(), command);
        EXPECT_EQ(control.GetPilotInput(), 0.0);
        EXPECT_EQ(control.GetOverride(), 0.0);
        ASSERT_EQ(bench.posted().size(), 1u);
        EXPECT_EQ(bench.posted()[0].text, kLockoutText);
        EXPECT_EQ(bench.posted()[0].code, 2);
        EXPECT_EQ(bench.posted()[0].type, static_cast<uint32_t>('aiOn'));
        EXPECT_EQ(bench.posted()[0].seconds, 5);
        EXPECT_EQ(bench.posted()[0].target, static_cast<void*>(&bench.harness.vehicle));
        // Back to the pilot: the autopilot's share is gone with the next input.
        control.SetAutomatic(0);
        control.SetInput(0.2);
        EXPECT_NEAR(control.GetCommand(), 0.2, 1e-12);
    }
}

TEST(AeroControls, MessagesAnswerBySelectorAndTag)
{
    struct Case {
        const char* name;
        const char* unitId;
        // The hardware field of the message carries the selector when the unit id is the control's
        // own tag. 101 to 103 pick the indication, the pilot input and the travel; the other
        // values here, 0 and 7, get the angle, 0.5 x 20 = 10.
        HardwareType selector;
        double answer;
    } cases[] = {
        // Indication 0.5 of a travel of 20, pilot input 0.5.
        {"indication", "elvr", 101, 0.5},
        {"pilot input", "elvr", 102, 0.5},
        {"maximum deflection", "elvr", 103, 20.0},
        {"deflection", "elvr", 0, 10.0},
        {"deflection, any other", "elvr", 7, 10.0},
        // Another unit id than its tag: the dependent answers with its state,
        // and only to its own hardware type.
        {"renamed", "ELV2", 0, 1.0},
        {"renamed, other hardware", "ELV2", 101, -12345.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsBench bench;
        CElevatorControl& control = bench.add<CElevatorControl>(std::string("<unId>\n") + c.unitId + "\n<scal>\n20\n");
        bench.harness.start();
        control.SetInput(0.5);
        control.Simulate(0.1);
        EXPECT_EQ(bench.ask(STag::fromChars(c.unitId).getCode(), c.selector), c.answer);
    }
}

TEST(AeroControls, SetMessagesStepOrSetTheInput)
{
    struct Case {
        const char* name;
        // An integer message carries either a key word or a travel: 'incr' and 'decr' move the
        // input by the step of 0.1, while 10 is scaled to 10 / 20 = 0.5. Selector 101 takes the
        // value as it is, so -0.4 isn't divided by 20.
        std::function<int(ControlsBench&)> send;
        double pilot;
    } cases[] = {
        {"incr", [](ControlsBench& b) { return b.setInt('elvr', HW::UNKNOWN, 'incr'); }, 0.3},
        {"decr", [](ControlsBench& b) { return b.setInt('elvr', HW::UNKNOWN, 'decr'); }, 0.1},
        {"normalised", [](ControlsBench& b) { return b.setReal('elvr', 101, -0.4); }, -0.4},
        {"scaled", [](ControlsBench& b) { return b.setReal('elvr', HW::UNKNOWN, 5.0); }, 0.25},
        {"scaled integer", [](ControlsBench& b) { return b.setInt('elvr', HW::UNKNOWN, 10); }, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsBench bench;
        CElevatorControl& control = bench.add<CElevatorControl>("<scal>\n20\n<step>\n0.1\n");
        bench.harness.start();
        control.SetInput(0.2);
        EXPECT_EQ(c.send(bench), 1);
        EXPECT_NEAR(control.GetPilotInput(), c.pilot, 1e-12);
    }
}

TEST(RudderControl, FollowsTheAileronsWhenCoupled)
{
    // When coupled, the aileron's 0.4 times a gain replaces the pedal input of 0.1. The default
    // gains are -1 on the ground and -0.5 in the air, giving -0.4 and -0.2; the file's air gain of
    // 0.5 gives 0.2.
    struct Case {
        const char* name;
        int32_t coupled;
        bool onGround;
        bool locked;
        const char* items;
        double pilot;
    } cases[] = {
        {"on the ground", 2, true, false, "", -0.4},
        {"in the air", 2, false, false, "", -0.2},
        {"not coupled", 0, true, false, "", 0.1},
        {"locked out", 2, true, true, "", 0.0},
        {"gains of the file", 2, false, false, "<gndG>\n1\n<airG>\n0.5\n", 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsBench bench;
        coupleRudderAileron = c.coupled;
        bench.harness.vehicle.PutOnGround(c.onGround);
        CAileronControl& aileron = bench.add<CAileronControl>();
        CRudderControl& rudder = bench.add<CRudderControl>(c.items);
        bench.harness.start();
        EXPECT_EQ(rudder.GetAileronControl(), &aileron);
        aileron.SetInput(0.4);
        // The aileron runs first, so its input and its indication are both 0.4 when the rudder
        // reads it.
        aileron.Simulate(0.1);
        rudder.SetInput(0.1);
        // Locked after the pedal input, so a result of 0.0 shows that neither the earlier 0.1 nor
        // the coupling gets through.
        if (c.locked) rudder.LockOn();
        rudder.Simulate(0.1);
        EXPECT_NEAR(rudder.GetPilotInput(), c.pilot, 1e-12);
        EXPECT_EQ(rudder.GetSteering(), rudder.GetIndication());
    }
}

TEST(RudderControl, AMissingAileronIsLoggedOrReportedOnce)
{
    for (bool withLog : {false, true}) {
        SCOPED_TRACE(withLog);
        RecordingChecks checks;
        ControlsBench bench;
        if (withLog) bench.harness.openLog();
        CRudderControl& rudder = bench.add<CRudderControl>();
        bench.harness.start();
        // Starting has already tried to connect; the expected list holds one entry at most, so a
        // second report of the check would fail here.
        rudder.Connect();
        const std::vector<std::string> expected = withLog ? std::vector<std::string>{} : std::vector<std::string>{"ptrAileron"};
        EXPECT_EQ(RecordingChecks::failed(), expected);
        const std::string log = bench.harness.systems->logText();
        EXPECT_EQ(log.find("\nUnable to contact AileronControl Subsystem\n") != std::string::npos, withLog) << log;
        EXPECT_EQ(log.find("AileronControl Subsystem Info\n") != std::string::npos, withLog) << log;
        // The rudder still flies, without coupling.
        coupleRudderAileron = 2;
        // Coupling is on with no aileron to read; the pedal input must stay as given instead of
        // being replaced by 0.
        rudder.SetInput(0.3);
        rudder.Simulate(0.1);
        EXPECT_NEAR(rudder.GetPilotInput(), 0.3, 1e-12);
    }
}

TEST(TrimControls, StepsAreKeptInTheirRange)
{
    // The range is 0.001 to 0.25 and a value outside it goes to the nearer end. NaN compares false
    // with both ends, so it could slip through a plain clamp; it has to end at 0.001.
    struct Case {
        double set;
        double step;
    } cases[] = {{0.0, 0.001}, {1.0, 0.25}, {0.1, 0.1}, {-1.0, 0.001}, {0.0005, 0.001}, {std::nan(""), 0.001}};
    for (const Case& c : cases) {
        auto trim = readControl<CRudderTrimControl>("");
        CTrimControlRole& role = *trim;
        role.SetStep(c.set);
        EXPECT_EQ(role.GetStep(), c.step) << c.set;
    }
}

TEST(TrimControls, TrimKeysWhileAutomaticPostTheEventAndChangeNothing)
{
    const std::function<void(CElevatorTrimControl&)> keys[] = {
        [](CElevatorTrimControl& t) { t.StepUp(); },
        [](CElevatorTrimControl& t) { t.StepDown(); },
        [](CElevatorTrimControl& t) { t.FullPositive(); },
        [](CElevatorTrimControl& t) { t.FullNegative(); },
        [](CElevatorTrimControl& t) { t.SetFromAxis(0.5); },
    };
    for (const auto& key : keys) {
        ControlsBench bench;
        // The position starts away from 0, so a key that moved it would show. Being read from a
        // situation, the 0.2 doesn't count as the pilot's position, which stays 0.
        CElevatorTrimControl& trim = bench.add<CElevatorTrimControl>("<posn>\n0.2\n", 'levl');
        bench.harness.start();
        trim.SetAutomatic(1);
        key(trim);
        EXPECT_EQ(trim.GetPosition(), 0.2);
        EXPECT_EQ(trim.GetPilotPosition(), 0.0);
        ASSERT_EQ(bench.posted().size(), 1u);
        EXPECT_EQ(bench.posted()[0].text, kLockoutText);
        EXPECT_EQ(bench.posted()[0].type, static_cast<uint32_t>('aiOn'));
        // The autopilot still trims.
        trim.SetAutopilotPosition(-0.3);
        EXPECT_EQ(trim.GetPosition(), -0.3);
        // Leaving automatic keeps the position the autopilot set, so the next key goes on from
        // there: -0.3 plus the default step of 0.05.
        trim.SetAutomatic(0);
        trim.StepUp();
        EXPECT_NEAR(trim.GetPosition(), -0.25, 1e-12);
    }
}

TEST(TrimControls, TheIndicationSettlesAtThePositionLessTheFailure)
{
    // The target is the position less the failed share: 0.8 at 50 percent is 0.4. The lag covers a
    // share of the remaining way, so `timK` 1 for 0.5 s moves half of 0.8, to 0.4; a constant
    // speed of 1 a second would reach 0.5.
    struct Case {
        const char* items;
        int32_t failure;
        double dt;
        double indication;
    } cases[] = {
        {"", 0, 0.1, 0.8},
        {"", 50, 0.1, 0.4},
        {"<timK>\n1\n", 0, 0.5, 0.4},
        {"<scal>\n10\n", 0, 0.1, 0.8},
    };
    for (const Case& c : cases) {
        ControlsBench bench;
        CAileronTrimControl& trim = bench.add<CAileronTrimControl>(c.items);
        bench.harness.start();
        ASSERT_EQ(bench.setInt('atrm', HW::UNKNOWN, c.failure, 'fail'), 1);
        trim.SetPosition(0.8);
        trim.Update(c.dt);
        EXPECT_NEAR(trim.GetIndication(), c.indication, 1e-12) << c.items << c.failure;
        // Selector 101 answers the indication itself, the plain message multiplies it by the
        // travel: 0.8 of 10 gives 8.
        EXPECT_NEAR(bench.ask('atrm', 101), c.indication, 1e-12);
        EXPECT_NEAR(bench.ask('atrm', HW::UNKNOWN), trim.GetScale() * c.indication, 1e-12);
    }
}

TEST(TrimControls, PositionsAreClearedAfterReadingByTheirTag)
{
    // noPropTorque clears the trim tagged 'atrm' and noPfactor the one tagged 'rtrm'. The crossed
    // rows show that the other switch leaves each alone, and 'etrm' keeps its 0.5 with both on.
    struct Case {
        uint32_t tag;
        int32_t noTorque;
        int32_t noFactor;
        double position;
    } cases[] = {
        {'atrm', 1, 0, 0.0},
        {'atrm', 0, 1, 0.5},
        {'rtrm', 0, 1, 0.0},
        {'rtrm', 1, 0, 0.5},
        {'etrm', 1, 1, 0.5},
    };
    for (const Case& c : cases) {
        // Both globals are put back at the end of each pass, so later tests see their own values.
        // The guards must be made before the assignments, or they would save the test's values.
        test_support::RestoredValue<int32_t> torque(noPropTorque);
        test_support::RestoredValue<int32_t> factor(noPfactor);
        noPropTorque = c.noTorque;
        noPfactor = c.noFactor;
        // One class under every tag: the rule follows the tag.
        CElevatorTrimControl trim;
        // The tag is set before reading because the position is cleared as part of the read; set
        // later, it could no longer choose the rule.
        trim.SetTag(STag(c.tag));
        sim_test::readObject(trim, "<bgno>\n<posn>\n0.5\n<endo>\n", 'levl');
        EXPECT_EQ(trim.GetPosition(), c.position) << STag(c.tag).getText();
    }
}

} // namespace

// The engine levers: throttle steps and holds, automatic mixture and
// priming, the idle lever's igniter, the propeller governor and feathering,
// and the primer's strokes; and the engine manager's keys reaching them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixtures.h"
#include "fuel_fixtures.h"
#include "shell/startup/settings.h"
#include "support/restored_value.h"
#include "systems/engine/engine_controls.h"

using engine_test::EngineBench;

TEST(EngineControls, TheThrottleStepsWithinItsRangeAndHolds)
{
    struct Case {
        const char* name;
        double start;
        // A plain function pointer is enough because the lambdas capture nothing; a case that
        // needs outside data must carry it in a field.
        void (*act)(CThrottleControl&);
        bool held;
        double expected;
    };
    const Case cases[] = {
        {"up to the stop", 0.98, [](CThrottleControl& t) { t.Increase(); }, false, 1.0},
        {"down to the stop", 0.02, [](CThrottleControl& t) { t.Decrease(); }, false, 0.0},
        {"a step", 0.5, [](CThrottleControl& t) { t.Increase(); }, false, 0.55},
        {"full", 0.5, [](CThrottleControl& t) { t.SetMax(); }, false, 1.0},
        {"off", 0.5, [](CThrottleControl& t) { t.SetMin(); }, false, 0.0},
        {"held: no step", 0.5, [](CThrottleControl& t) { t.Increase(); }, true, 0.5},
        {"held: no value", 0.5, [](CThrottleControl& t) { t.SetValue(0.9); }, true, 0.5},
        {"held: unconditional", 0.5, [](CThrottleControl& t) { t.ApplyUnheld(0.9); }, true, 0.9},
        {"out of range", 0.5, [](CThrottleControl& t) { t.SetValue(7.0); }, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineBench bench;
        auto& throttle = bench.add<CThrottleControl>();
        bench.harness.start();
        // The start value goes straight into the scripted engine after start(), so nothing the
        // control does while starting can replace it, and a step has to work from the engine's own
        // setting.
        bench.engine().throttleSet = c.start;
        if (c.held) throttle.Hold();
        c.act(throttle);
        EXPECT_NEAR(bench.engine().throttleSet, c.expected, 1e-12);
    }
}

// The three levers belong to engine 2. A message with engine 0 reaches them as well as one with
// engine 2, while one for engine 1 goes unanswered.
TEST(EngineControls, TheLeversAnswerTheirFixedGroups)
{
    struct Case {
        const char* name;
        uint32_t group;
        int32_t engine;
        double value;
        bool answered;
    };
    const Case cases[] = {
        {"throttle", 'thro', 0, 0.7, true},
        {"throttle of its engine", 'thro', 2, 0.7, true},
        {"throttle of another engine", 'thro', 1, 0.7, false},
        {"mixture", 'mixt', 2, 0.4, true},
        {"propeller", 'blad', 0, 0.6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two engines are needed so that number 2 exists and a message for engine 1 names a real
        // engine that these levers do not serve.
        EngineBench bench(2);
        // Unit ids of their own: the fixed groups reach them all the same.
        auto& throttle = bench.add<CThrottleControl>("<eNum>\n2\n<unId>\nTHR2\n");
        bench.add<CMixtureControl>("<eNum>\n2\n<unId>\nMIX2\n");
        auto& propeller = bench.add<CPropellerControl>("<eNum>\n2\n<unId>\nPRP2\n");
        bench.harness.start();
        // The hold is set before the message on purpose: SetValue is refused by a hold, but the
        // 'setd' path has to get past it.
        throttle.Hold();
        // Any hardware type.
        const int answered = bench.setReal(c.group, HW::UNKNOWN, c.value, 0, c.engine);
        EXPECT_EQ(answered == 1, c.answered);
        const double asked = bench.ask(c.group, HW::SWITCH, 0, 0, c.engine);
        // With no answer, ask() returns its marker of -12345, so the value checks below make sense
        // for answered cases alone.
        if (!c.answered) continue;
        EXPECT_DOUBLE_EQ(asked, c.value);
        switch (c.group) {
        case 'thro':
            // A held throttle still follows a 'setd'.
            EXPECT_DOUBLE_EQ(bench.engine(2).throttleSet, c.value);
            break;
        case 'mixt':
            EXPECT_DOUBLE_EQ(bench.engine(2).mixtureSet, c.value);
            break;
        // The propeller is checked on the control and not on the engine: its lever sets a speed
        // target, and the engine's pitch moves when Update runs, which this test does not call.
        default:
            EXPECT_DOUBLE_EQ(propeller.GetLever(), c.value);
            break;
        }
    }
}

// The global setting is corrected by the time the control has started. Values above 1 are clamped
// to 11 to 19, so 5 becomes 11 and 25 becomes 19. Exactly 1 is a case of its own and becomes 15,
// where a clamp would give 11. Zero and negative values pass unchanged.
TEST(EngineControls, TheAutoMixtureSettingIsNormalised)
{
    struct Case {
        int32_t setting;
        int32_t normalised;
    };
    const Case cases[] = {{1, 15}, {25, 19}, {5, 11}, {11, 11}, {19, 19}, {14, 14}, {0, 0}, {-3, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Declared before the bench, so it is destroyed after it: the subsystems are gone before
        // the global setting gets its old value back.
        test_support::RestoredValue<int32_t> restore(autoMixture);
        // The setting has to be in place before the control is added and started, since that is
        // when it is normalised.
        autoMixture = c.setting;
        EngineBench bench;
        bench.add<CMixtureControl>();
        bench.harness.start();
        EXPECT_EQ(autoMixture, c.normalised);
    }
}

// One Update multiplies the lever by the measured air to fuel ratio over the target ratio. With
// 0.8 and 12.5 against 15 that gives about 0.667, which leans an over-rich mixture. The exceptions
// have an order: a lever at 0 stays there even where low rpm would ask for full rich, and zero
// fuel flow leaves the lever alone, as there is no ratio to form.
TEST(EngineControls, TheAutoMixtureHoldsTheRatio)
{
    struct Case {
        const char* name;
        int32_t setting;
        double rpm;
        int starter;
        double mixture, air, fuel;
        double expected;
    };
    const Case cases[] = {
        // Ratio 1.0 ÷ 0.08 = 12.5 against 15: 0.8 × 12.5 ÷ 15.
        {"leaned to the target", 15, 2000.0, 0, 0.8, 1.0, 0.08, 0.8 * 12.5 / 15.0},
        // A lever at cutoff stays there, running, cranking or stopped.
        {"cutoff stays cutoff", 15, 2000.0, 0, 0.0, 1.0, 0.08, 0.0},
        {"cutoff cranking", 15, 400.0, 1, 0.0, 1.0, 0.08, 0.0},
        {"cutoff stopped", 15, 0.0, 0, 0.0, 1.0, 0.0, 0.0},
        {"no fuel flow: unchanged", 15, 2000.0, 0, 0.6, 1.0, 0.0, 0.6},
        {"below 500 rpm: full rich", 15, 400.0, 0, 0.6, 1.0, 0.08, 1.0},
        {"cranking: leaned", 15, 400.0, 1, 0.8, 1.0, 0.08, 0.8 * 12.5 / 15.0},
        {"manual", 0, 2000.0, 0, 0.6, 1.0, 0.08, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::RestoredValue<int32_t> restore(autoMixture);
        autoMixture = c.setting;
        EngineBench bench;
        auto& mixture = bench.add<CMixtureControl>();
        bench.harness.start();
        auto& engine = bench.engine();
        engine.SetRPM(c.rpm);
        // The starter flag separates the two cases at 400 rpm: without it the lever goes to full
        // rich, with it the ratio is held as in a running engine.
        engine.SetStarter(c.starter);
        engine.mixtureSet = c.mixture;
        engine.air = c.air;
        engine.fuel = c.fuel;
        // The expected values hold no time factor, so the whole correction must come in this
        // single call, whatever the 0.1 s step.
        mixture.Update(0.1);
        EXPECT_NEAR(engine.mixtureSet, c.expected, 1e-9);
    }
}

// With the engine stopped, the mixture lever meters both the prime added per update and the flow
// forced on the engine's fuel group. Once the engine runs, or where no fuel group was found, both
// stay at 0.
TEST(EngineControls, AFuelInjectedMixturePrimesWhileTheEngineIsStopped)
{
    struct Case {
        const char* name;
        bool withGroup;
        int32_t state;
        double expectedPrime;
        double expectedGroupFlow;
    };
    const Case cases[] = {
        // 0.5 × rate 2 × 0.1 s; the group flows 0.5 × 36 ÷ 3600 lb/s.
        {"stopped", true, kEngineOff, 0.1, 0.005},
        {"running: the override ends", true, kEngineRunning, 0.0, 0.0},
        {"no fuel group", false, kEngineOff, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::RestoredValue<int32_t> restore(autoMixture);
        // Automatic mixture is off so that it cannot move the 0.5 lever that the expected amounts
        // are computed from.
        autoMixture = 0;
        EngineBench bench;
        std::unique_ptr<CFuelManager> fuel = fuel_test::makeManager({fuel_test::makeGroup({fuel_test::STank{}})});
        // The desk has to join before start(), so that the control can find its fuel group while
        // starting. Leaving it out is how the case without a group is made.
        if (c.withGroup) bench.harness.add(std::make_unique<fuel_test::FuelDesk>(fuel.get()));
        auto& mixture = bench.add<CMixtureControl>("<injd>\n<prmr>\n2\n<prff>\n36\n");
        bench.harness.start();
        EXPECT_EQ(mixture.GetEngineFuel() != nullptr, c.withGroup);
        // The stream gives the flow per hour and the control keeps it per second: 36 ÷ 3600 =
        // 0.01. This holds with or without a fuel group.
        EXPECT_DOUBLE_EQ(mixture.GetPrimingFuelFlow(), 0.01);
        bench.engine().mixtureSet = 0.5;
        bench.engine().SetState(c.state);
        mixture.Update(0.1);
        EXPECT_NEAR(bench.engine().prime, c.expectedPrime, 1e-12);
        // The group is read from the manager itself, not through the control, so the case without
        // a desk can also show that its flow was left at 0.
        EXPECT_NEAR(fuel->GetEngineFuel(1)->GetFuelFlow(), c.expectedGroupFlow, 1e-12);
    }
}

// The automatic igniter needs several conditions at once: N2 above the set speed, the lever open,
// the engine starting but not yet running, power, and the rpm option not 0. Apart from the first
// two rows, which straddle the speed, a row takes away one condition from the working case.
TEST(EngineControls, TheAutomaticIgniterSwitchesAboveItsSpeed)
{
    struct Case {
        const char* name;
        std::string items;
        double n2;
        double lever;
        int32_t state;
        bool powered;
        int expected;
    };
    const Case cases[] = {
        {"below 12 %", "<Aign>\n<Arpm>\n12\n", 0.11, 0.5, kEngineStarting, true, 0},
        {"past 12 %", "<Aign>\n<Arpm>\n12\n", 0.13, 0.5, kEngineStarting, true, 1},
        {"lever closed", "<Aign>\n<Arpm>\n12\n", 0.13, 0.05, kEngineStarting, true, 0},
        {"already running", "<Aign>\n<Arpm>\n12\n", 0.13, 0.5, kEngineRunning, true, 0},
        {"unpowered", "<Aign>\n<Arpm>\n12\n", 0.13, 0.5, kEngineStarting, false, 0},
        {"rpm option 0", "<Aign>\n<Arpm>\n12\n<rpmO>\n0\n", 0.13, 0.5, kEngineStarting, true, 0},
        {"manual", "<Mign>\n<Arpm>\n12\n", 0.13, 0.5, kEngineStarting, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineBench bench;
        auto& idle = bench.add<CIdleControl>(c.items);
        bench.harness.start();
        auto& engine = bench.engine();
        // N2 is a fraction here while the stream's threshold is in percent, so 0.13 is past 12 and
        // 0.11 is below it.
        engine.n2 = c.n2;
        engine.condition = c.lever;
        engine.SetState(c.state);
        if (!c.powered) {
            // The igniter is lit first, so the expected 0 proves that losing power switches it off
            // and does not merely keep it from coming on.
            engine.SetIgniter(1, 1);
            idle.SetState(0);
        }
        idle.Update(0.1);
        EXPECT_EQ(engine.GetIgniter(1), c.expected);
    }
}

// A manual igniter follows the lever as the message arrives, with no Update in between: 0.8 lights
// it and 0.05 puts it out. The accepted move is also published to receivers as a 'chan' message.
TEST(EngineControls, TheIdleLeverMovesByMessageAndWorksAManualIgniter)
{
    EngineBench bench;
    auto& idle = bench.add<CIdleControl>("<Mign>\n");
    bench.harness.start();
    engine_test::ChangeListener listener;
    idle.AddReceiver(&listener);
    EXPECT_EQ(bench.setReal('idle', HW::OTHER, 0.8), 1);
    EXPECT_DOUBLE_EQ(bench.engine().condition, 0.8);
    EXPECT_EQ(bench.engine().GetIgniter(1), 1);
    // This has to stop the test on failure, because the next lines index the first entry.
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].group, static_cast<int32_t>('idle'));
    EXPECT_DOUBLE_EQ(listener.changes[0].value, 0.8);
    EXPECT_EQ(bench.setReal('idle', HW::OTHER, 0.05), 1);
    EXPECT_EQ(bench.engine().GetIgniter(1), 0);
    EXPECT_DOUBLE_EQ(bench.ask('idle', HW::OTHER), 0.05);
    // The wrong hardware type is not its.
    EXPECT_NE(bench.setReal('idle', HW::GAUGE, 0.9), 1);
    // The listener is declared after the bench and dies first, so it must be detached while the
    // control that points to it still exists.
    idle.RemoveReceiver(&listener);
}

// The target is the minimum speed plus the lever's share of the range. Each update changes the
// pitch by the error, cut to ±100 rpm, times gain times dt, and more pitch slows the engine. With
// gain 1 at 2250.5 rpm, the 0.5 excess adds 0.5 × 1.0 × 0.1 = 0.05. In the running row that does
// not feather, 1836 is exactly 1800 + 900 × 0.04, so the pitch has no reason to move.
TEST(EngineControls, TheGovernorMovesThePitchTowardItsTarget)
{
    struct Case {
        const char* name;
        std::string items;
        double lever;
        int32_t state;
        double rpm;
        double pitchBefore;
        double pitchAfter;
        int feather;
    };
    const Case cases[] = {
        // Target 1800 + 900 × 0.5 = 2250; at 2450 the error of −200 is cut
        // to −100: 100 × 0.001 × 0.1 more pitch.
        {"too fast", "", 0.5, kEngineRunning, 2450.0, 0.3, 0.31, 0},
        {"too slow", "", 0.5, kEngineRunning, 2200.0, 0.3, 0.3 - 50 * 0.001 * 0.1, 0},
        {"on speed", "", 0.5, kEngineRunning, 2250.0, 0.3, 0.3, 0},
        {"gain 1", "<gvnr>\n1.0\n", 0.5, kEngineRunning, 2250.5, 0.3, 0.3 + 0.5 * 0.1, 0},
        // A stopped engine feathers with the lever back, or with auto
        // feather; the target is then 0 and the pitch grows.
        {"stopped, lever back", "", 0.04, kEngineOff, 0.0, 0.3, 0.3, 1},
        {"stopping, lever back", "", 0.04, kEngineStopping, 0.0, 0.3, 0.3, 1},
        {"stopped, auto feather", "<afet>\n", 0.5, kEngineOff, 0.0, 0.3, 0.3, 1},
        {"stopped, lever forward", "", 0.5, kEngineOff, 0.0, 0.3, 0.3 - 100 * 0.001 * 0.1, 0},
        {"running never feathers", "<afet>\n", 0.04, kEngineRunning, 1836.0, 0.3, 0.3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineBench bench;
        // The speed limits come first and the case's items follow, so a row can add a gain or auto
        // feather without repeating the range.
        auto& propeller = bench.add<CPropellerControl>("<minr>\n1800\n<maxr>\n2700\n" + c.items);
        bench.harness.start();
        auto& engine = bench.engine();
        propeller.SetLever(c.lever);
        engine.SetState(c.state);
        engine.SetRPM(c.rpm);
        engine.pitch = c.pitchBefore;
        propeller.Update(0.1);
        // The tolerance is far below the smallest change expected in the table, 0.005, so a
        // governor that did nothing would still fail the rows that move.
        EXPECT_NEAR(engine.pitch, c.pitchAfter, 1e-6);
        EXPECT_EQ(engine.feather, c.feather);
    }
}

// The comparison is exact because in beta mode a governor update must leave the pitch entirely as
// it was.
TEST(EngineControls, InBetaTheGovernorLeavesTheBladesAlone)
{
    EngineBench bench;
    auto& propeller = bench.add<CPropellerControl>("<minr>\n1800\n<maxr>\n2700\n");
    bench.harness.start();
    bench.engine().beta = 1;
    bench.engine().SetState(kEngineRunning);
    bench.engine().SetRPM(2600.0);
    bench.engine().pitch = 0.4;
    propeller.Update(0.1);
    EXPECT_DOUBLE_EQ(bench.engine().pitch, 0.4);
}

// This closes the loop that the single-step cases leave open: the pitch set by one update decides
// the rpm the next one sees. Starting 750 rpm too fast, the governor first works at its error
// limit and then eases in.
TEST(EngineControls, TheGovernorSettlesOnItsTarget)
{
    // An engine that turns 3000 − 1500 × pitch rpm: on target at pitch 0.5.
    EngineBench bench;
    auto& propeller = bench.add<CPropellerControl>("<minr>\n1800\n<maxr>\n2700\n");
    bench.harness.start();
    auto& engine = bench.engine();
    engine.SetState(kEngineRunning);
    propeller.SetLever(0.5);
    engine.pitch = 0.0;
    const double dt = 1.0 / 30.0;
    double settledAt = -1.0;
    // 360 steps of 1/30 s make 12 s, which leaves time after the 8 s limit to catch a governor
    // that drifts off again.
    for (int step = 1; step <= 30 * 12; ++step) {
        engine.SetRPM(3000.0 - 1500.0 * engine.pitch);
        propeller.Update(dt);
        const double rpm = 3000.0 - 1500.0 * engine.pitch;
        if (std::fabs(rpm - 2250.0) < 1.0) {
            if (settledAt < 0.0) settledAt = step * dt;
        } else {
            // Leaving the ±1 rpm band clears the time, so settledAt marks the start of the last
            // unbroken stay and a mere pass through the target does not count.
            settledAt = -1.0;
        }
    }
    ASSERT_GE(settledAt, 0.0);
    // At the limit the pitch grows 0.1 per second, or 150 rpm per second, so 3000 to 2350 takes
    // about 4.3 s. The remaining 100 rpm shrink at a rate of 1.5 per second and reach 1 after
    // about 3 s, for roughly 7.4 s in total.
    EXPECT_LT(settledAt, 8.0);
    EXPECT_NEAR(engine.pitch, 0.5, 0.001);
}

// One propeller serves all the cases, so their order matters: NAN expects 1.0 because the case
// before it left the lever there.
TEST(EngineControls, TheLeverStaysInItsRange)
{
    struct Case {
        double set;
        double lever;
    };
    // A value that is no number leaves the lever where it was.
    const Case cases[] = {{0.3, 0.3}, {-1.0, 0.0}, {2.0, 1.0}, {NAN, 1.0}};
    // No bench or engine is attached; moving the lever must work on a bare control.
    CPropellerControl propeller;
    for (const Case& c : cases) {
        propeller.SetLever(c.set);
        EXPECT_DOUBLE_EQ(propeller.GetLever(), c.lever) << c.set;
    }
    propeller.SetLever(0.98);
    propeller.Increase();
    EXPECT_DOUBLE_EQ(propeller.GetLever(), 1.0);
}

// Two strokes are asked for at once but are worked one after the other, 11 updates or 1.375 s
// apiece, and the prime arrives in one lump of 0.5 at the end of a stroke.
TEST(EngineControls, EachPrimerStrokePrimesHalfAUnit)
{
    EngineBench bench;
    auto& primer = bench.add<CPrimeControl>();
    bench.harness.start();
    EXPECT_EQ(bench.setInt('prim', HW::UNKNOWN, 2), 1);
    std::vector<int> primedOn;
    double before = 0.0;
    // Thirty updates run 8 past the second stroke, enough to show that nothing more is primed soon
    // after the pending strokes are used up.
    for (int update = 1; update <= 30; ++update) {
        // 0.125 is exact in binary, so the times add up without rounding and the update numbers
        // can be compared exactly.
        primer.Update(0.125);
        if (bench.engine().prime != before) {
            EXPECT_DOUBLE_EQ(bench.engine().prime - before, 0.5) << update;
            primedOn.push_back(update);
            before = bench.engine().prime;
        }
    }
    EXPECT_EQ(primedOn, (std::vector<int>{11, 22}));
    EXPECT_DOUBLE_EQ(bench.engine().prime, 1.0);
    EXPECT_DOUBLE_EQ(primer.GetPlunger(), 1.0);
}

// A 'setd' adds to the pending strokes instead of replacing them, and the sum is kept within 0 to
// 5. Adding 2147483647 to 5 would overflow 32 bits, so the limit must hold without the sum
// wrapping to a negative number.
TEST(EngineControls, PendingStrokesStayWithinFive)
{
    struct Case {
        int start;
        int added;
        int pending;
    };
    // The lowest int is written as a subtraction because 2147483648 does not fit an int as a
    // literal.
    const Case cases[] = {{0, 2, 2}, {4, 3, 5}, {2, -5, 0}, {5, 2147483647, 5}, {3, -2147483647 - 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        EngineBench bench;
        auto& primer = bench.add<CPrimeControl>();
        bench.harness.start();
        primer.AddStrokes(c.start);
        EXPECT_EQ(bench.setInt('prim', HW::UNKNOWN, c.added), 1);
        EXPECT_EQ(primer.GetPendingStrokes(), c.pending);
    }
}

// The keys go from the manager through the engine to the control registered with it, which is why
// the three links are checked before a key is pressed.
TEST(EngineControls, TheEngineManagersKeysMoveTheLevers)
{
    EngineBench bench;
    auto& throttle = bench.add<CThrottleControl>();
    auto& propeller = bench.add<CPropellerControl>();
    auto& primer = bench.add<CPrimeControl>();
    bench.harness.start();
    auto& engine = bench.engine();
    EXPECT_EQ(engine.GetThrottleControl(), &throttle);
    EXPECT_EQ(engine.GetPropellerControl(), &propeller);
    EXPECT_EQ(engine.GetPrimeControl(), &primer);
    test_support::RestoredValue<int32_t> repeat0(CEngineManager::sRepeatCounters[0]);
    test_support::RestoredValue<int32_t> repeat1(CEngineManager::sRepeatCounters[1]);
    test_support::RestoredValue<int32_t> repeat2(CEngineManager::sRepeatCounters[2]);
    // The counters are static and limit how often a held key repeats; at the full interval the
    // next key press acts at once.
    for (int32_t& counter : CEngineManager::sRepeatCounters) counter = CEngineManager::kRepeatInterval;
    engine.throttleSet = 0.5;
    bench.manager->ThrottleUp();
    EXPECT_DOUBLE_EQ(engine.throttleSet, 0.55);
    propeller.SetLever(0.5);
    bench.manager->PropPitchDecrease();
    EXPECT_DOUBLE_EQ(propeller.GetLever(), 0.45);
    bench.manager->Prime();
    EXPECT_EQ(primer.GetPendingStrokes(), 1);
    // The autothrottle's lock holds the lever against the keys.
    bench.manager->LockThrottles();
    // The counters are raised again so that the unchanged throttle is due to the lock and not to
    // the repeat limit.
    for (int32_t& counter : CEngineManager::sRepeatCounters) counter = CEngineManager::kRepeatInterval;
    bench.manager->ThrottleUp();
    EXPECT_DOUBLE_EQ(engine.throttleSet, 0.55);
}

// The engine fire system on a two-engine manager, and the history's one
// update of state per supply that turns on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "container_fixture.h"
#include "controls_fixtures.h"
#include "engine_fixtures.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "subsystem_types_fixture.h"
#include "systems/monitors/fire_history.h"

namespace {

using engine_test::EngineBench;
using engine_test::EngineBenchOf;
using sim_test::readObject;
using vehicle_test::RecordingChecks;

// A two-engine bench with one fire system, by default that of engine 1. Messages go through the
// vehicle's broadcast with an engine number, so a test can address a second fire system added
// later.
struct FireBench {
    explicit FireBench(const char* items = "<eNum>\n1\n")
    {
        fire = &bench.add<CFireSystem>(items);
        // Starting comes after adding, so the first fire system is started with the bench. One
        // added afterwards has to be given its Initialize and Connect calls by the test.
        bench.harness.start();
    }
    // A 'setd' or 'getd' to the fire system of the engine.
    int set(uint32_t datum, int32_t value, int32_t engine = 1)
    {
        return bench.setInt('fire', HW::OTHER, value, datum, engine);
    }
    // When no fire system answers for the engine, the result is -12345, which cannot be mistaken
    // for a level or a bottle state.
    double ask(uint32_t datum, int32_t engine = 1) { return bench.ask('fire', HW::OTHER, datum, 0, engine); }
    CEngineManager& engines() { return *bench.manager; }

    // The vehicle is one that can be put on the ground, because recharging a bottle depends on
    // that.
    EngineBenchOf<controls_test::GroundVehicle> bench{2};
    CFireSystem* fire = nullptr;
};

TEST(FireSystem, ConnectingPutsFiresOutAndChargesTheBottle)
{
    RecordingChecks checks;
    FireBench fire;
    // The state is spoiled first, with an empty bottle and a fire on each engine, so that what
    // Connect changes can be seen.
    fire.engines().SetHasExtinguisher(1, 0);
    fire.engines().SetFireEnable(1, 1);
    fire.engines().SetFireEnable(2, 1);
    fire.fire->Connect();
    EXPECT_EQ(fire.engines().GetHasExtinguisher(1), 1);
    EXPECT_EQ(fire.engines().GetFireEnable(1), 0);
    // The other engine is its own fire system's.
    EXPECT_EQ(fire.engines().GetFireEnable(2), 1);
    EXPECT_TRUE(RecordingChecks::failed().empty());
}

TEST(FireSystem, TheBellRingsWhenTheLevelRises)
{
    // The rows form one sequence on a single bench: each starts from the state the row before
    // left, so their order matters.
    struct Step {
        const char* what;
        uint32_t datum; // 0: no message
        int32_t value;
        int32_t level;
        int32_t bell;
        int32_t quiet;
    } steps[] = {
        {"test", 'test', 1, 1, 1, 0},
        {"silence the test", 'qiet', 1, 1, 0, 1},
        {"test ends", 'test', 0, 0, 0, 0},
        {"fire", 'fire', 1, 1, 1, 0},
        {"silence", 'qiet', 1, 1, 0, 1},
        {"fire persists", 0, 0, 1, 0, 1},
        {"fire out", 'fire', 0, 0, 0, 0},
        {"a new fire", 'fire', 1, 1, 1, 0},
    };
    RecordingChecks checks;
    FireBench fire;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.datum) {
            EXPECT_EQ(fire.set(s.datum, s.value), 1);
        }
        // The message only stores the request; level, bell and announcer are looked at after an
        // update has worked them out.
        fire.fire->Update(0.1);
        EXPECT_EQ(fire.fire->GetFireLevel(), s.level);
        EXPECT_EQ(fire.ask('fire'), s.level);
        // The bell follows a rise of the level and not the level itself. After a silence the level
        // stays 1 with the bell at 0, and when the fire goes out the quiet flag clears as well, so
        // the new fire in the last row rings again.
        EXPECT_EQ(fire.engines().IsAnyFireAlarm(), s.bell);
        // The bell rings through the burning engine alone.
        EXPECT_EQ(fire.engines().GetEngine(1)->GetFireAlarm(), s.bell);
        EXPECT_EQ(fire.engines().GetEngine(2)->GetFireAlarm(), 0);
        EXPECT_EQ(fire.ask('qiet'), s.quiet);
        ASSERT_NE(fire.fire->GetFireAnnouncer(), nullptr);
        // The announcer keeps showing the fire after the bell is silenced, since it follows the
        // level.
        EXPECT_EQ(fire.fire->GetFireAnnouncer()->GetValue(), s.level);
    }
}

TEST(FireSystem, ATwinRingsTheBellWhileAnyEngineBurnsAndADischargePutsTheFireOut)
{
    struct Case {
        const char* what;
        int32_t burning;   // the engine on fire
        int32_t discharge; // the fire system that discharges (0: none)
    } cases[] = {
        {"engine 1, discharged", 1, 1},
        {"engine 2 alone", 2, 0},
        {"engine 2, discharged", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingChecks checks;
        FireBench fire;
        auto& second = fire.bench.add<CFireSystem>("<eNum>\n2\n");
        // The bench was started before this system was added, so it is initialized and connected
        // by hand, in that order.
        second.Initialize();
        second.Connect();
        const double dt = 1.0 / 30.0;
        // The program's frame: the engines, then the systems in list order.
        auto run = [&](double seconds) {
            int rung = 0;
            // Adding 0.5 rounds to the nearest frame. 5 seconds at 1/30 s is 150 frames, and a
            // quotient a hair below 150 would otherwise be cut to 149.
            const int frames = static_cast<int>(seconds / dt + 0.5);
            for (int n = 0; n < frames; ++n) {
                fire.engines().Simulate(dt);
                fire.fire->Update(dt);
                second.Update(dt);
                // The alarm is read after both fire systems have updated, so a system without a
                // fire that switched off the other's bell would leave this frame uncounted.
                rung += fire.engines().IsAnyFireAlarm();
            }
            return rung == frames;
        };
        EXPECT_EQ(fire.set('fire', 1, c.burning), 1);
        EXPECT_TRUE(run(5.0)) << "the bell rings every frame";
        // The level belongs to the burning engine's fire system, whichever of the two that is.
        CFireSystem& own = c.burning == 1 ? *fire.fire : second;
        EXPECT_EQ(own.GetFireLevel(), 1);
        if (!c.discharge) continue;
        // The value names the bottle and the address names the engine to be put out; here both are
        // the burning engine.
        EXPECT_EQ(fire.set('xtig', c.burning, c.discharge), 1);
        // The result is ignored, because the bell is expected to stop at some point within these
        // 10 seconds.
        run(10.0);
        EXPECT_EQ(own.GetFireLevel(), 0);
        EXPECT_EQ(fire.engines().GetFireEnable(c.burning), 0);
        EXPECT_EQ(fire.engines().IsAnyFireAlarm(), 0);
        // The discharge used up the bottle, and putting the fire out does not fill it again.
        EXPECT_EQ(fire.engines().GetHasExtinguisher(c.burning), 0);
    }
}

TEST(FireSystem, DischargeEmptiesABottleOrRechargesOnTheGround)
{
    struct Case {
        const char* what;
        // Bottle numbers sent one after the other to engine 1's fire system. 0 and 7 name no
        // engine, so its own bottle is used in their place.
        std::vector<int32_t> discharges;
        bool onGround;
        int32_t ownState;
        int32_t ownBottle;
        int32_t otherBottle;
        // Whether engine 1 is being extinguished. It is 1 in the cross-feed row too, as the agent
        // from bottle 2 still goes to engine 1.
        int32_t discharged;
    } cases[] = {
        {"own bottle", {1}, false, kEngineRunning, 0, 1, 1},
        {"again in the air", {1, 1}, false, kEngineOff, 0, 1, 1},
        {"again on the ground, engine off", {1, 1}, true, kEngineOff, 1, 1, 1},
        {"again on the ground, engine running", {1, 1}, true, kEngineRunning, 0, 1, 1},
        {"cross-feed", {2}, false, kEngineRunning, 1, 0, 1},
        {"no engine: own bottle", {0}, false, kEngineRunning, 0, 1, 1},
        {"no engine, empty: nothing", {0, 7}, true, kEngineOff, 0, 1, 1},
    };
    // Two rows show the recharge rule. {1, 1} on the ground with the engine off empties the bottle
    // and then fills it, ending at 1. {0, 7} under the same conditions ends at 0: the first
    // empties the bottle, and the second, naming no engine, does not recharge it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingChecks checks;
        FireBench fire;
        // Ground contact, bottle 2 and the engine state are set before any message, since the
        // second discharge decides by them.
        fire.bench.harness.vehicle.PutOnGround(c.onGround);
        // Only engine 1 has a fire system here, so the test fills the second bottle itself.
        fire.engines().SetHasExtinguisher(2, 1);
        fire.bench.engine(1).SetState(c.ownState);
        for (int32_t n : c.discharges) EXPECT_EQ(fire.set('xtig', n), 1);
        EXPECT_EQ(fire.fire->GetBottle(1), c.ownBottle);
        EXPECT_EQ(fire.ask('shot'), c.ownBottle);
        EXPECT_EQ(fire.fire->GetBottle(2), c.otherBottle);
        EXPECT_EQ(fire.engines().GetFireExtinguishing(1), c.discharged);
        EXPECT_EQ(fire.engines().GetFireExtinguishing(2), 0);
    }
}

TEST(FireSystem, MessagesReachOnlyTheFireSystemOfTheirEngine)
{
    RecordingChecks checks;
    FireBench fire;
    auto& second = fire.bench.add<CFireSystem>("<eNum>\n2\n");
    second.Initialize();
    second.Connect();
    // Value 1 goes to engine 2; the first fire system hears the same broadcast and must leave
    // engine 1 without a fire.
    EXPECT_EQ(fire.set('fire', 1, 2), 1);
    EXPECT_EQ(fire.engines().GetFireEnable(1), 0);
    EXPECT_EQ(fire.engines().GetFireEnable(2), 1);
    // No fire system of engine 3 answers.
    EXPECT_EQ(fire.ask('fire', 3), -12345.0);
    // The bottle is armed again by message.
    EXPECT_EQ(fire.set('xtig', 2, 2), 1);
    EXPECT_EQ(fire.ask('shot', 2), 0);
    // Setting 'shot' fills the bottle directly, without the ground and engine conditions that a
    // second discharge needs.
    EXPECT_EQ(fire.set('shot', 1, 2), 1);
    EXPECT_EQ(fire.ask('shot', 2), 1);
}

TEST(FireSystem, WithoutAnEngineManagerItIsReportedAndInert)
{
    RecordingChecks checks;
    EngineBench bench(2, false);
    auto& fire = bench.add<CFireSystem>("<eNum>\n1\n");
    bench.harness.start();
    fire.Connect();
    // Exactly one check is recorded, although the calls that follow also lack a manager.
    EXPECT_EQ(RecordingChecks::failed(), std::vector<std::string>{"engine"});
    fire.SetTest(1);
    fire.Update(0.1);
    fire.Discharge(1);
    // The test, update and discharge calls above must run through without a manager, and the
    // answers stay at zero.
    EXPECT_EQ(fire.IsBellOn(), 0);
    EXPECT_EQ(fire.GetBottle(1), 0);
}

// A history wired to a bus of the test's.
struct HistoryBench {
    // The supply is added before the history that names it, and the whole is started once both are
    // in place.
    explicit HistoryBench(const std::string& items = "")
    {
        supply = &harness.dependent("SUPP", HW::BUS);
        auto made = std::make_unique<CHistory>();
        made->SetTag(STag(CHistory::kSignature));
        readObject(*made, "<bgno>\n<unId>\nHIST\n<eBus>\nSUPP\n" + items + "<endo>\n", 'sveh');
        // The harness takes ownership, and the bench keeps a plain pointer for the tests.
        history = &harness.add(std::move(made));
        harness.start();
    }
    systems_test::SystemsHarness harness;
    CDependent* supply = nullptr;
    CHistory* history = nullptr;
};

TEST(History, ASupplyTurningOnGivesExactlyOneUpdateOn)
{
    struct Case {
        const char* items;
        int32_t supplyAtStart;
        // The pulse lasts one update: {1, 0, 0, 0} means on at the first update after the supply
        // came on and off from the next one.
        std::vector<int32_t> states; // after each update, the supply turned on before the first
    } cases[] = {
        {"", 0, {1, 0, 0, 0}},
        // Already on at the snapshot: nothing.
        {"", 1, {0, 0, 0, 0}},
        // A hardware type that is not quiet is made quiet again.
        {"<hwId>\nLIGHT\n", 0, {1, 0, 0, 0}},
        {"<hwId>\nSWITCH\n<st8t>\n1\n", 0, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.items) + std::to_string(c.supplyAtStart));
        RecordingChecks checks;
        HistoryBench bench(c.items);
        bench.supply->SetState(c.supplyAtStart);
        // Settle: the first updates release what the start left on.
        for (int i = 0; i < 3; ++i) bench.history->Update(0.1);
        // Changes recorded while starting and settling are dropped, so the loop at the end judges
        // those of the pulse alone.
        bench.harness.systems->changes.clear();
        // In the row that starts with the supply on this changes nothing, so there is no rise to
        // detect and the state stays 0.
        bench.supply->SetState(1);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.states.size(); ++i) {
            bench.history->Update(0.1);
            seen.push_back(bench.history->GetState());
        }
        EXPECT_EQ(seen, c.states);
        EXPECT_TRUE(RecordingChecks::failed().empty());
        for (const auto& change : bench.harness.systems->changes) {
            // The pulse shows in the history's own state and must not go out as a change under its
            // unit id.
            EXPECT_NE(change.group, static_cast<int32_t>('HIST'));
        }
    }
}

TEST(History, ItReArmsAtTheNextEvaluation)
{
    RecordingChecks checks;
    HistoryBench bench;
    bench.supply->SetState(0);
    for (int i = 0; i < 3; ++i) bench.history->Update(0.1);
    std::vector<int32_t> seen;
    for (int round = 0; round < 2; ++round) {
        bench.supply->SetState(1);
        for (int i = 0; i < 3; ++i) {
            bench.history->Update(0.1);
            seen.push_back(bench.history->GetState());
        }
        // The supply goes off; the detector settles and waits.
        bench.supply->SetState(0);
        // Two updates with the supply off bring the phase back to 0, from where the next rise can
        // be detected.
        bench.history->Update(0.1);
        bench.history->Update(0.1);
        EXPECT_EQ(bench.history->GetPhase(), 0);
    }
    // Three updates from each round: one on and two off, the same the second time, so the detector
    // is not used up by its first pulse.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 0, 0, 1, 0, 0}));
}

TEST(History, ItPulsesThroughTheContainersFrameWhenASwitchGoesOffAndOn)
{
    RecordingChecks checks;
    container_test::VehicleWithSystems fixture;
    // The container's fixture records 'hist'; this test wants the real one.
    setTypeCreator('subs', 'hist', &createOfType<CHistory>);
    // By place in the list, the battery is 1, the switch 2 and the history 3. The switch starts
    // on, so the first frames also cover a supply that was live from the beginning.
    auto& systems = fixture.read(container_test::entry("batt", "<unId>\nBAT1\n") +
        container_test::entry("dpnd", "<unId>\nSW01\n<hwId>\nSWITCH\n<batt>\nBAT1\n<st8t>\n1\n") +
        container_test::entry("hist", "<unId>\nHIST\n<swch>\nSW01\n"));
    systems.Initialize();
    auto& history = fixture.at<CHistory>(3);
    auto& toggle = fixture.at<CDependent>(2);
    // Frames run one at a time with the state noted after each, because a pulse of one frame would
    // be missed by looking only at the end.
    auto states = [&](int frames) {
        std::vector<int32_t> seen;
        for (int i = 0; i < frames; ++i) {
            fixture.frames(1);
            seen.push_back(history.GetState());
        }
        return seen;
    };
    states(4);
    EXPECT_EQ(history.GetState(), 0);
    toggle.SetState(0);
    // Going off gives no pulse; only the return does.
    EXPECT_EQ(states(4), (std::vector<int32_t>{0, 0, 0, 0}));
    toggle.SetState(1);
    EXPECT_EQ(states(4), (std::vector<int32_t>{1, 0, 0, 0}));
    // Off and on again: one more pulse.
    toggle.SetState(0);
    // These frames with the switch off give the history time to see the loss; its states are not
    // needed here.
    states(2);
    toggle.SetState(1);
    EXPECT_EQ(states(4), (std::vector<int32_t>{1, 0, 0, 0}));
    EXPECT_TRUE(RecordingChecks::failed().empty());
}

TEST(FireSystem, ARequestWithoutADatumReadsTheFireFlagFromTheUnit)
{
    struct Case {
        uint32_t datum;
        bool fire;
        int32_t answer;
    } cases[] = {
        {0, false, 0},
        {0, true, 1},
        {'fire', true, 1},
        {'shot', true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datum);
        RecordingChecks checks;
        FireBench fire;
        if (c.fire) {
            EXPECT_EQ(fire.set('fire', 1), 1);
        }
        fire.fire->Update(0.1);
        // Built by hand and not through ask, because the test also needs the message afterwards to
        // see who received it.
        EventMessage asked = fire.bench.message(HW::OTHER, c.datum, 0, 1);
        // Starts at -1, which no row expects, so an answer of 0 has to come from the fire system
        // and not from an untouched message.
        asked.SetReal(-1.0);
        EXPECT_EQ(asked.Broadcast('getd', 'fire', 0), 1);
        EXPECT_EQ(asked.GetReceiver(), fire.fire) << "the asker finds the unit";
        // With no datum the answer is the fire flag, 0 or 1 by row. The 'shot' row gives 1 for the
        // full bottle and not for the fire.
        EXPECT_EQ(messageNumber(asked), c.answer);
    }
}

class FireHistoryStream : public container_test::SubsystemTypesTest {
protected:
    // Held by the fixture, so it is in place before the test body makes its first subsystem.
    RecordingChecks checks;
};

TEST_F(FireHistoryStream, BothRoundTripThroughBothStreamsAndForms)
{
    for (const char* type : {"fire", "hist"}) {
        for (STag kind : {STag('sveh'), STag('levl')}) {
            // A new source for each stream kind, so what the vehicle stream read cannot carry over
            // into the situation pass.
            std::unique_ptr<CSubsystem> source = make(type);
            // Engine 2 is used because 1 is the default and would not be written to a vehicle
            // stream.
            readObject(*source, "<bgno>\n<eNum>\n2\n<endo>\n", kind);
            for (int32_t mode : sim_test::kModes) {
                SCOPED_TRACE(std::string(type) + " " + kind.getText() + " " + std::to_string(mode));
                expectRoundTrip(*source, type, kind, mode);
            }
        }
    }
}

} // namespace

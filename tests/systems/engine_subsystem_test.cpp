// The engine subsystems' base: binding to the engine of its number through
// the manager, the engine operations, the 'chan' forms with the engine
// number, and its two stream items.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixtures.h"
#include "support/throwing_assertions.h"
#include "systems/engine/engine_subsystem.h"

using engine_test::ChangeListener;
using engine_test::EngineBench;

namespace {

// The smallest engine subsystem: a prime control as far as the engine can
// tell, so that binding shows.
class Probe : public CEngineSubsystem, public CPrimeControlRole {
public:
    // The hardware type matters to the change test, which expects GAUGE on changes sent without an
    // explicit type.
    Probe() : CEngineSubsystem('prob') { hardwareType = HW::GAUGE; }
    // Left empty because these tests look at which engine holds the probe as its prime control and
    // not at strokes.
    void AddStrokes(int) override { }
    CSubsystem* Clone() override
    {
        // A fresh probe is built first and then assigned, so the base's members come over through
        // its assignment operator. The caller owns the result.
        auto* copy = new Probe;
        *copy = *this;
        return copy;
    }
    // Without a unId item the probe's changes go out under 'prob'; clearing the id lets a test
    // reach the fallback to the tag.
    void ClearUnitId() { unitId = STag(); }
    using CEngineSubsystem::Engines;
};

} // namespace

TEST(EngineSubsystem, OperationsReachTheEngineOfItsNumberOnly)
{
    // Two engines are needed, so that a call reaching the wrong one can be told from a call
    // reaching none.
    EngineBench bench(2);
    Probe& probe = bench.add<Probe>("<eNum>\n2\n");
    bench.harness.start();
    ASSERT_EQ(probe.GetEngineManager(), bench.manager.get());
    // The probe has the prime control role, so the engine it bound to holds a pointer to it.
    // Engine 1 must hold none, as the probe's number is 2.
    EXPECT_EQ(bench.engine(2).GetPrimeControl(), &probe);
    EXPECT_EQ(bench.engine(1).GetPrimeControl(), nullptr);

    engine_test::ScriptedEngine& two = bench.engine(2);
    // These values go straight into the engine, past the manager, so the getters below are tested
    // apart from the setters.
    two.SetRPM(2300.0);
    two.n1 = 0.85;
    two.n2 = 0.9;
    two.fuel = 0.02;
    two.air = 1.5;
    two.beta = 1;
    two.SetState(kEngineStopping);
    EXPECT_DOUBLE_EQ(probe.GetRpm(), 2300.0);
    // The engine holds its spool speeds as fractions and the subsystem answers in percent: 0.85
    // reads as 85 and 0.9 as 90.
    EXPECT_DOUBLE_EQ(probe.GetN1Percent(), 85.0);
    EXPECT_DOUBLE_EQ(probe.GetN2Percent(), 90.0);
    EXPECT_DOUBLE_EQ(probe.GetEngineFuelFlow(), 0.02);
    EXPECT_DOUBLE_EQ(probe.GetAirFlow(), 1.5);
    EXPECT_EQ(probe.IsBetaMode(), 1);
    EXPECT_EQ(probe.GetStatus(), kEngineStopping);
    // Stopping is a state of its own and does not count as running.
    EXPECT_EQ(probe.IsRunning(), 0);

    // The levers are clamped by the manager.
    probe.SetThrottle(1.5);
    // Below the range on purpose: -0.5 must arrive as 0.0, just as the throttle's 1.5 must arrive
    // as 1.0.
    probe.SetMixture(-0.5);
    probe.SetPropPitch(0.25);
    probe.SetIdleLever(0.75);
    probe.AddPrime(0.5);
    probe.SetFeather(1);
    probe.SetStarter(1);
    probe.SetIgniter(1);     // unit number 1
    probe.SetIgniterN(1, 2); // and the other one
    EXPECT_DOUBLE_EQ(two.throttleSet, 1.0);
    EXPECT_DOUBLE_EQ(two.mixtureSet, 0.0);
    EXPECT_DOUBLE_EQ(probe.GetPropPitch(), 0.25);
    EXPECT_DOUBLE_EQ(probe.GetIdleLever(), 0.75);
    EXPECT_DOUBLE_EQ(two.prime, 0.5);
    EXPECT_EQ(two.feather, 1);
    EXPECT_EQ(probe.IsStarterOn(), 1);
    EXPECT_EQ(probe.IsIgniterOn(), 1);
    EXPECT_EQ(two.GetIgniter(2), 1);
    // Engine 1 saw none of it.
    EXPECT_DOUBLE_EQ(bench.engine(1).throttleSet, 0.0);
    EXPECT_EQ(bench.engine(1).GetStarter(), 0);
}

TEST(EngineSubsystem, AnEngineNumberOutsideTheListReadsZeroAndSetsNothing)
{
    // The manager would report a number out of its range: the subsystem
    // must not hand it one, every frame, from a file's mistake.
    test_support::ThrowingAssertions throwing;
    // With two engines, 0 and -1 lie below the list, 3 is the first number past its end, and 1000
    // is far outside.
    for (int number : {0, -1, 3, 1000}) {
        SCOPED_TRACE(number);
        EngineBench bench(2);
        Probe& probe = bench.add<Probe>("<eNum>\n" + std::to_string(number) + "\n");
        bench.harness.start();
        // Both engines turn at 1000 rpm, so a probe that fell back to either one would read 1000
        // and not 0.
        for (int n : {1, 2}) bench.engine(n).SetRPM(1000.0);
        // A null answer here is how a bad number is caught in one place: the getters then give
        // zero and the setters do nothing, as if there were no manager.
        EXPECT_EQ(probe.Engines(), nullptr);
        EXPECT_DOUBLE_EQ(probe.GetRpm(), 0.0);
        EXPECT_DOUBLE_EQ(probe.GetThrottle(), 0.0);
        EXPECT_EQ(probe.IsStarterOn(), 0);
        EXPECT_EQ(probe.GetStatus(), kEngineOff);
        probe.SetThrottle(0.5);
        probe.SetStarter(1);
        probe.AddPrime(1.0);
        // Each engine is looked at, because a setter that clamped the number into the list would
        // move the first or the last one.
        for (int n : {1, 2}) {
            EXPECT_DOUBLE_EQ(bench.engine(n).throttleSet, 0.0);
            EXPECT_EQ(bench.engine(n).GetStarter(), 0);
            EXPECT_DOUBLE_EQ(bench.engine(n).prime, 0.0);
        }
    }
}

TEST(EngineSubsystem, WithoutAnEngineManagerEverythingIsZero)
{
    test_support::ThrowingAssertions throwing;
    EngineBench bench(0, false);
    Probe& probe = bench.add<Probe>();
    bench.harness.start();
    EXPECT_EQ(probe.GetEngineManager(), nullptr);
    probe.SetThrottle(0.5);
    // The throttle set a line earlier is dropped and not kept in the subsystem, so it reads back
    // as zero.
    EXPECT_DOUBLE_EQ(probe.GetThrottle(), 0.0);
    EXPECT_DOUBLE_EQ(probe.GetN2Percent(), 0.0);
    EXPECT_EQ(probe.GetStatus(), 0);
}

TEST(EngineSubsystem, ChangesCarryTheEngineNumber)
{
    struct Case {
        // Chooses between the two forms of SendChange: the short one, addressed by the probe's own
        // id, and the one that names group, hardware and engine.
        bool ownAddress;
        bool unitIdCleared;
        int32_t expectedGroup;
        int32_t expectedUnit;
    };
    const Case cases[] = {
        {true, false, 'prob', 3},
        // Without a unit id the change goes to the entry's tag.
        {true, true, 'ptag', 3},
        // The addressed form: UNIT stays 0, the last argument is the engine.
        {false, false, 'trgt', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedGroup);
        EngineBench bench(2);
        // Engine 2 and unit 3 differ deliberately, so a message that mixes up the two fields
        // fails.
        Probe& probe = bench.add<Probe>("<eNum>\n2\n<uNum>\n3\n");
        probe.SetTag('ptag');
        if (c.unitIdCleared) probe.ClearUnitId();
        bench.harness.start();
        ChangeListener listener;
        probe.AddReceiver(&listener);
        double stored = 0.0;
        int32_t storedInt = 0;
        if (c.ownAddress) {
            // The stored value goes from 0.0 to 0.5, so this sends and returns 1. The same call
            // again finds 0.5 already stored and returns 0, which is why two changes are expected
            // below and not three.
            EXPECT_EQ(probe.SendChange(&stored, 0.5), 1);
            EXPECT_EQ(probe.SendChange(&stored, 0.5), 0); // unchanged: nothing sent
            EXPECT_EQ(probe.SendChange(&storedInt, 4), 1);
        } else {
            EXPECT_EQ(probe.SendChange('trgt', &stored, 0.5, HW::SWITCH, 2), 1);
            EXPECT_EQ(probe.SendChange('trgt', &storedInt, 4, HW::SWITCH, 2), 1);
        }
        ASSERT_EQ(listener.changes.size(), 2u);
        for (const ChangeListener::SChange& change : listener.changes) {
            EXPECT_EQ(change.group, c.expectedGroup);
            EXPECT_EQ(change.unit, c.expectedUnit);
            EXPECT_EQ(change.engine, 2);
            // The short form takes the probe's own hardware type; the addressed form passes on the
            // one it was given.
            EXPECT_EQ(change.hardware, c.ownAddress ? HW::GAUGE : HW::SWITCH);
        }
        EXPECT_DOUBLE_EQ(listener.changes[0].value, 0.5);
        EXPECT_DOUBLE_EQ(listener.changes[1].value, 4.0);
        // The container hears of the same two changes as the listener, so both routes are covered.
        EXPECT_EQ(bench.harness.systems->changes.size(), 2u);
        // The listener is declared after the bench and is destroyed first, so it has to be taken
        // off the probe before the scope ends.
        probe.RemoveReceiver(&listener);
    }
}

TEST(EngineSubsystem, EngineNumberAndRpmOptionGoIntoVehicleStreamsWhenNotDefault)
{
    struct Case {
        std::string items;
        int32_t engine;
        int32_t option;
        bool engineWritten;
        bool optionWritten;
    };
    const Case cases[] = {
        {"", 1, 0, false, false},
        {"<eNum>\n2\n<rpmO>\n2\n", 2, 2, true, true},
        {"<rpmO>\n1\n", 1, 1, false, true},
    };
    // An empty item list gives engine 1 and option 0, and neither is written. With option 1 alone,
    // the option is written while the engine number stays out.
    for (const Case& c : cases) {
        for (int32_t mode : sim_test::kModes) {
            SCOPED_TRACE(c.items + (mode == kTextStream ? " text" : " binary"));
            Probe read;
            sim_test::readObject(read, "<bgno>\n" + c.items + "<endo>\n", 'sveh');
            const std::string text = sim_test::writeObject(read, 'sveh');
            // The item's written comment serves as the sign that it is in the text. This check
            // uses the text form in both passes, since the comments are looked up there.
            EXPECT_EQ(text.find("-- engine number --") != std::string::npos, c.engineWritten);
            EXPECT_EQ(text.find("-- Rpm Option (0=rpm, 1=N1, 2=N2) --") != std::string::npos, c.optionWritten);
            Probe back;
            // The round trip itself uses the form under test, and an item left out as a default
            // must come back as that default.
            sim_test::readObject(back, sim_test::writeObject(read, 'sveh', mode), 'sveh', mode);
            EXPECT_EQ(back.GetEngineNumber(), c.engine);
            EXPECT_EQ(back.GetRpmOption(), c.option);
            // Configuration only: a situation stream keeps neither.
            EXPECT_EQ(sim_test::writeObject(read, 'levl').find("eNum"), std::string::npos);
        }
    }
}

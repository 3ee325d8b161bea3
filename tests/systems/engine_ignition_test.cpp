// The key, the starter, igniter and magneto switches and the turbine's
// starter-igniter in the real container: what each position or state does to
// the engine and the bus, and how they spring back.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixtures.h"
#include "systems/electrical/battery.h"
#include "systems/engine/engine_ignition.h"

using container_test::entry;
using engine_test::EngineVehicle;

namespace {

// A battery, a switch on it that is on or off, and then the entries.
std::string panel(int switchOn, const std::string& more)
{
    // The order fixes the positions that at<>() uses in the tests: the battery is 1, the switch 2,
    // and the first entry in more is 3. That entry has to name SW01 as its switch to be fed
    // through it.
    return entry("batt", "<unId>\nBAT1\n<volt>\n28\n") +
        entry("dpnd", "<unId>\nSW01\n<hwId>\nSWITCH\n<batt>\nBAT1\n<st8t>\n" + std::to_string(switchOn) + "\n") + more;
}

// A 'setd' of v from the vehicle; 1 when a subsystem took it.
int setSwitch(EngineVehicle& bench, uint32_t group, int32_t value, HardwareType hardware = HW::SWITCH)
{
    // The vehicle is the sender, and no engine or unit is named, so the group and hardware type
    // alone select the subsystem.
    EventMessage message(bench.fixture.vehicle.get());
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.SetInt(value);
    return message.Broadcast('setd', static_cast<int32_t>(group), 0);
}

// The message starts out holding -1, which is not a valid switch position, so a query that nobody
// answers cannot pass for a switch that is off.
int32_t askSwitch(EngineVehicle& bench, uint32_t group)
{
    EventMessage message(bench.fixture.vehicle.get());
    message.SetUser(EventMessage::HARDWARE, HW::SWITCH);
    message.SetInt(-1);
    message.Broadcast('getd', static_cast<int32_t>(group), 0);
    int32_t value = -1;
    message.GetInt(value);
    return value;
}

} // namespace

// The key drives the starter and both magnetos from one position. START keeps both magnetos on
// while it cranks, and it is the one position that draws current, 50 A.
TEST(EngineIgnition, EachKeyPositionWorksStarterAndMagnetos)
{
    struct Case {
        int32_t position;
        int starter, magneto1, magneto2;
        double load;
    };
    const Case cases[] = {
        {CRotoryIgnitionSwitch::kOff, 0, 0, 0, 0.0},
        // LEFT runs magneto 2 alone, RIGHT magneto 1.
        {CRotoryIgnitionSwitch::kLeft, 0, 0, 1, 0.0},
        {CRotoryIgnitionSwitch::kRight, 0, 1, 0, 0.0},
        {CRotoryIgnitionSwitch::kBoth, 0, 1, 1, 0.0},
        {CRotoryIgnitionSwitch::kStart, 1, 1, 1, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EngineVehicle bench;
        bench.start(panel(1, entry("rign", "<swch>\nSW01\n")));
        EXPECT_EQ(setSwitch(bench, 'ignS', c.position), 1);
        auto& engine = bench.engine();
        EXPECT_EQ(engine.GetStarter(), c.starter);
        EXPECT_EQ(engine.GetIgniter(1), c.magneto1);
        EXPECT_EQ(engine.GetIgniter(2), c.magneto2);
        EXPECT_DOUBLE_EQ(bench.at<CRotoryIgnitionSwitch>(3).GetOwnLoad(), c.load);
        EXPECT_EQ(askSwitch(bench, 'ignS'), c.position);
    }
}

// START holds while the engine is not yet running and springs back to BOTH, not OFF, once it is,
// so the magnetos stay on and the engine keeps firing. The starter's load must leave the battery
// as well as the key.
TEST(EngineIgnition, TheKeySpringsBackFromStart)
{
    EngineVehicle bench;
    bench.start(panel(1, entry("rign", "<swch>\nSW01\n")));
    auto& key = bench.at<CRotoryIgnitionSwitch>(3);
    // Its tag is its entry's, as the container gives it.
    EXPECT_EQ(key.GetTag(), STag('rign'));
    key.SetPosition(CRotoryIgnitionSwitch::kStart);
    bench.frames(2, 0.1);
    EXPECT_EQ(key.GetPosition(), CRotoryIgnitionSwitch::kStart);
    // The starter's 50 A are on the battery.
    EXPECT_DOUBLE_EQ(bench.at<CBattery>(1).GetTotalLoad(), 50.0);
    bench.engine().SetState(kEngineRunning);
    bench.frames(2, 0.1);
    EXPECT_EQ(key.GetPosition(), CRotoryIgnitionSwitch::kBoth);
    EXPECT_EQ(bench.engine().GetStarter(), 0);
    EXPECT_DOUBLE_EQ(key.GetOwnLoad(), 0.0);
    EXPECT_DOUBLE_EQ(bench.at<CBattery>(1).GetTotalLoad(), 0.0);
}

// Without power the starter does not turn, yet the magneto comes on. The key stays in START for
// three frames, 0.375 s, and returns on the fourth, when the time reaches 0.5 s; the timer is then
// back at 0.
TEST(EngineIgnition, AKeyWithoutPowerReturnsAfterHalfASecond)
{
    EngineVehicle bench;
    bench.start(panel(0, entry("rign", "<swch>\nSW01\n")));
    auto& key = bench.at<CRotoryIgnitionSwitch>(3);
    key.SetPosition(CRotoryIgnitionSwitch::kStart);
    EXPECT_EQ(bench.engine().GetStarter(), 0);
    EXPECT_EQ(bench.engine().GetIgniter(1), 1);
    bench.frames(3, 0.125);
    EXPECT_EQ(key.GetPosition(), CRotoryIgnitionSwitch::kStart);
    bench.frames(1, 0.125);
    EXPECT_EQ(key.GetPosition(), CRotoryIgnitionSwitch::kBoth);
    EXPECT_DOUBLE_EQ(key.GetStartTimer(), 0.0);
}

// The values -1 and 5 lie just outside the range. BOTH is set first, so a bad value taken as OFF
// would show up in the position and in magneto 2.
TEST(EngineIgnition, AKeyTakesOnlyItsFivePositions)
{
    for (int32_t value : {7, -1, 5}) {
        SCOPED_TRACE(value);
        EngineVehicle bench;
        bench.start(panel(1, entry("rign", "<swch>\nSW01\n")));
        bench.at<CRotoryIgnitionSwitch>(3).SetPosition(CRotoryIgnitionSwitch::kBoth);
        // Accepted, and nothing changes.
        EXPECT_EQ(setSwitch(bench, 'ignS', value), 1);
        EXPECT_EQ(bench.at<CRotoryIgnitionSwitch>(3).GetPosition(), CRotoryIgnitionSwitch::kBoth);
        EXPECT_EQ(bench.engine().GetIgniter(2), 1);
    }
}

// The switch's state and the engine's starter are separate: a manual switch without power stays in
// at 1 while the starter remains off. The others release within one frame when the engine runs or
// the power is gone, without the key's half second.
TEST(EngineIgnition, AStarterSwitchReleasesItselfUnlessManual)
{
    struct Case {
        const char* name;
        std::string items;
        int switchOn;
        int32_t engineState;
        int32_t stateAfter;
    };
    const Case cases[] = {
        {"engine running", "", 1, kEngineRunning, 0},
        {"still cranking", "", 1, kEngineStarting, 1},
        {"manual stays in", "<manl>\n", 1, kEngineRunning, 1},
        {"power gone", "", 0, kEngineStarting, 0},
        {"manual without power", "<manl>\n", 0, kEngineStarting, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineVehicle bench;
        bench.start(panel(c.switchOn, entry("strt", "<swch>\nSW01\n" + c.items)));
        EXPECT_EQ(setSwitch(bench, 'strt', 1), 1);
        auto& starter = bench.at<CStarterControl>(3);
        EXPECT_EQ(bench.engine().GetStarter(), c.switchOn);
        EXPECT_DOUBLE_EQ(starter.GetOwnLoad(), c.switchOn ? 50.0 : 0.0);
        bench.engine().SetState(c.engineState);
        bench.frames(1, 0.1);
        EXPECT_EQ(starter.GetState(), c.stateAfter);
        // The announcer has to follow the release too, or whatever listens to it would still show
        // the starter engaged.
        EXPECT_EQ(starter.GetStarterAnnouncer()->GetValue(), c.stateAfter);
        EXPECT_EQ(bench.engine().GetStarter(), c.stateAfter && c.switchOn ? 1 : 0);
    }
}

// An igniter needs power and a magneto does not, since both kinds are run with the supply off. The
// unit number chooses which of the engine's two igniters is worked; without one it is the first.
TEST(EngineIgnition, MagnetosAndIgnitersFollowTheirSwitches)
{
    struct Case {
        const char* name;
        const char* type;
        std::string items;
        int switchOn;
        int igniter1, igniter2;
    };
    const Case cases[] = {
        // A magneto follows its switch even without power.
        {"magneto", "neto", "", 1, 1, 0},
        {"magneto without power", "neto", "", 0, 1, 0},
        {"magneto 2", "neto", "<uNum>\n2\n", 1, 0, 1},
        {"igniter", "ignc", "", 1, 1, 0},
        {"igniter without power", "ignc", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineVehicle bench;
        bench.start(panel(c.switchOn, entry(c.type, "<swch>\nSW01\n" + c.items)));
        // The entry's type is also its message group, so one string serves to build the subsystem
        // and to address it.
        EXPECT_EQ(setSwitch(bench, STag::fromChars(c.type).getCode(), 1), 1);
        EXPECT_EQ(bench.engine().GetIgniter(1), c.igniter1);
        EXPECT_EQ(bench.engine().GetIgniter(2), c.igniter2);
        // With the switch off the sum of both must be 0, which also catches a unit that had lit
        // the wrong one.
        setSwitch(bench, STag::fromChars(c.type).getCode(), 0);
        EXPECT_EQ(bench.engine().GetIgniter(1) + bench.engine().GetIgniter(2), 0);
    }
}

// Value 2 turns the starter and lights the igniter, 1 turns the starter alone, and 0 stops both.
// The state is 1 for either kind of start, so it does not tell them apart.
TEST(EngineIgnition, TheStarterIgniterSetsStarterAndIgniterTogether)
{
    struct Case {
        int32_t value;
        int32_t state;
        int starter;
        int igniter;
    };
    const Case cases[] = {{2, 1, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EngineVehicle bench;
        bench.start(panel(1, entry("StIg", "<swch>\nSW01\n")));
        // The igniter is lit beforehand, so values 1 and 0 have to put it out and cannot pass by
        // leaving it alone.
        bench.engine().SetIgniter(1, 1);
        EXPECT_EQ(setSwitch(bench, 'StIg', c.value), 1);
        auto& switchUnit = bench.at<CStarterIgniter>(3);
        EXPECT_EQ(switchUnit.GetState(), c.state);
        EXPECT_EQ(bench.engine().GetStarter(), c.starter);
        EXPECT_EQ(bench.engine().GetIgniter(1), c.igniter);
    }
    // It lets go once the engine runs; without power after half a second.
    for (int switchOn : {1, 0}) {
        SCOPED_TRACE(switchOn);
        EngineVehicle bench;
        bench.start(panel(switchOn, entry("StIg", "<swch>\nSW01\n")));
        setSwitch(bench, 'StIg', 1);
        auto& switchUnit = bench.at<CStarterIgniter>(3);
        // Without power the starter does not turn.
        if (!switchOn) bench.engine().SetStarter(0);
        // Three frames make 0.375 s, still short of the half second, so the switch must hold with
        // or without power. The fourth frame releases it, for the running engine in one pass and
        // for the elapsed 0.5 s in the other.
        bench.frames(3, 0.125);
        EXPECT_EQ(switchUnit.GetState(), 1);
        if (switchOn) bench.engine().SetState(kEngineRunning);
        bench.frames(1, 0.125);
        EXPECT_EQ(switchUnit.GetState(), 0);
        // The announcer uses the plain starter switch's tag 'strt', not the unit's own 'StIg'.
        EXPECT_EQ(switchUnit.GetStarterAnnouncer()->GetId(), STag('strt'));
    }
}

// The electrical network of dependents: gates, wires, loops, loads,
// voltages and the caps on runaway walks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/network/dependent.h"
#include "systems_fakes.h"

namespace {

using sim_test::readObject;
using systems_test::SystemsHarness;
using vehicle_test::RecordingChecks;

// Builds small electrical networks from tagged text and checks what CDependent makes of them:
// whether a unit is on, its default state, the voltage that reaches it and the load its source
// carries. The network cases create dependents through SystemsHarness, which wires them by name,
// and evaluate them once those names are resolved. The state cases read a bare CDependent instead.
// The runaway cases keep a RecordingChecks object, which turns failed checks into a list to
// compare.
struct SWire {
    const char* independent;
    int32_t inverted;
    int32_t passive;
};

// Beside the dependent under test stand an on bus "ON__" and an off one
// "OFF_".
TEST(DependentGates, GateOverTheWires)
{
    // The gate is an index into kGateTags below, so the tags there must follow the order of the
    // constants. The unit's own state counts besides its wires: OR over off and on gives 1, but 0
    // once the unit is switched off.
    struct Case {
        const char* name;
        int32_t gate;
        std::vector<SWire> wires;
        int32_t hardwareState;
        int32_t on;
    } cases[] = {
        {"no wires on", CDependent::kOr, {}, 1, 1},
        {"no wires off", CDependent::kOr, {}, 0, 0},
        {"OR off and on", CDependent::kOr, {{"OFF_", 0, 0}, {"ON__", 0, 0}}, 1, 1},
        {"OR off and on, switched off", CDependent::kOr, {{"OFF_", 0, 0}, {"ON__", 0, 0}}, 0, 0},
        {"AND off and on", CDependent::kAnd, {{"OFF_", 0, 0}, {"ON__", 0, 0}}, 1, 0},
        {"AND on and on", CDependent::kAnd, {{"ON__", 0, 0}, {"ON__", 0, 0}}, 1, 1},
        {"inverted off", CDependent::kOr, {{"OFF_", 1, 0}}, 1, 1},
        {"inverted on", CDependent::kOr, {{"ON__", 1, 0}}, 1, 0},
        {"NOR off", CDependent::kNor, {{"OFF_", 0, 0}}, 1, 1},
        {"NOR on", CDependent::kNor, {{"ON__", 0, 0}}, 1, 0},
        {"NAND on and on", CDependent::kNand, {{"ON__", 0, 0}, {"ON__", 0, 0}}, 1, 0},
        {"NAND on and off", CDependent::kNand, {{"ON__", 0, 0}, {"OFF_", 0, 0}}, 1, 1},
        {"all passive", CDependent::kOr, {{"OFF_", 0, 1}, {"OFF_", 0, 1}}, 1, 1},
        {"passive off beside on", CDependent::kOr, {{"OFF_", 0, 1}, {"ON__", 0, 0}}, 1, 1},
        {"passive on beside off", CDependent::kOr, {{"ON__", 0, 1}, {"OFF_", 0, 0}}, 1, 0},
        // A passive wire counts in the number of wires: AND never reaches it.
        {"AND with a passive wire", CDependent::kAnd, {{"ON__", 0, 0}, {"ON__", 0, 1}}, 1, 0},
    };
    for (const Case& c : cases) {
        SystemsHarness harness;
        harness.dependent("ON__", HW::BUS);
        harness.dependent("OFF_", HW::BUS).SetAddress('OFF_', HW::BUS, 0);
        std::string text = "<bgno>\n<unId>\nTEST\n";
        static const char* const kGateTags[] = {"", "_OR_", "_AND", "_NOR", "NAND"};
        text += std::string("<") + kGateTags[c.gate] + ">\n";
        for (const SWire& wire : c.wires)
            text += std::string("<eBus>\n") + (wire.inverted ? "~" : wire.passive ? ":" : "") + wire.independent + "\n";
        text += "<endo>\n";
        auto made = std::make_unique<CDependent>();
        readObject(*made, text, 'sveh');
        made->SetAddress('TEST', HW::UNKNOWN, c.hardwareState);
        CDependent& tested = harness.add(std::move(made));
        harness.start();
        EXPECT_EQ(tested.IsOn(), c.on) << c.name;
        // The same on every evaluation, and the same without walking.
        EXPECT_EQ(tested.EvaluateCircuit(), c.on) << c.name;
        EXPECT_EQ(tested.EvaluateCircuit(), c.on) << c.name;
        // IsSupplied speaks for the wires, so it is compared where they decide the result. With
        // the hardware state at 0 the unit is off even when an on bus feeds it. Building a
        // std::string makes this a comparison of text and not of pointers.
        if (c.hardwareState && !c.wires.empty() && c.name != std::string("all passive")) {
            EXPECT_EQ(tested.IsSupplied(), c.on) << c.name;
        }
    }
}

TEST(DependentGates, LoopOfTwoEndsAtTheReentry)
{
    SystemsHarness harness;
    CDependent& a = harness.dependent("A___", HW::BUS, {"B___"});
    CDependent& b = harness.dependent("B___", HW::BUS, {"A___"});
    harness.start();
    // The walk goes from A to B and back to A, where it stops instead of recursing without end.
    // Both units are on themselves, so the loop yields 1 from either side.
    EXPECT_EQ(a.EvaluateCircuit(), 1);
    EXPECT_EQ(b.EvaluateCircuit(), 1);
    b.SetState(0);
    // A's only wire leads to B, which is off now.
    EXPECT_EQ(a.IsOn(), 0);
    EXPECT_EQ(b.IsOn(), 0);
}

TEST(DependentStates, HardwareTypeGivesTheDefaultOnlyBeforeAState)
{
    // The quiet state follows the hardware type: a BUS read with state 0 still has quiet state 1.
    // A state in the text wins whether it stands before or after the type, and a value of 5 is
    // read as 1.
    struct Case {
        const char* items;
        int32_t state;
        int32_t quiet;
    } cases[] = {
        {"<hwId>\nSWITCH\n", 0, 0},
        {"<st8t>\n1\n<hwId>\nSWITCH\n", 1, 0},
        {"<hwId>\nSWITCH\n<st8t>\n1\n", 1, 0},
        {"<hwId>\nBUS\n", 1, 1},
        {"<st8t>\n0\n<hwId>\nBUS\n", 0, 1},
        {"<hwId>\nLIGHT\n", 1, 0},
        {"<hwId>\nFUSE\n", 1, 0},
        {"<st8t>\n5\n", 1, 1},
        {"<st8t>\n-1\n<hwId>\nBATTERY\n", 1, 1},
    };
    for (const Case& c : cases) {
        CDependent dependent;
        readObject(dependent, std::string("<bgno>\n<unId>\nSW01\n") + c.items + "<endo>\n", 'sveh');
        EXPECT_EQ(dependent.GetState(), c.state) << c.items;
        EXPECT_EQ(dependent.GetQuietState(), c.quiet) << c.items;
    }
    // The flag is set again by every object: a state read by one dependent
    // does not keep the next one's default away.
    CDependent first;
    readObject(first, "<bgno>\n<unId>\nSW01\n<st8t>\n1\n<endo>\n", 'sveh');
    CDependent second;
    readObject(second, "<bgno>\n<unId>\nSW02\n<hwId>\nSWITCH\n<endo>\n", 'sveh');
    EXPECT_EQ(second.GetState(), 0);
}

TEST(DependentStates, SituationRestoresOffAndOnStates)
{
    // The telling rows are those that differ from the default of their type: a FUSE starts at 1,
    // so a 0 afterwards must come from the situation.
    struct Case {
        const char* hardware;
        int32_t saved;
    } cases[] = {{"FUSE", 0}, {"FUSE", 1}, {"SWITCH", 1}, {"SWITCH", 0}, {"BUS", 0}};
    for (int32_t mode : sim_test::kModes) {
        for (const Case& c : cases) {
            const std::string vehicle = std::string("<bgno>\n<unId>\nF001\n<hwId>\n") + c.hardware + "\n<endo>\n";
            CDependent before;
            readObject(before, vehicle, 'sveh');
            before.SetState(c.saved);
            const std::string situation = sim_test::writeObject(before, 'levl', mode);
            // The situation is read into the dependent the vehicle file built.
            CDependent after;
            readObject(after, vehicle, 'sveh');
            readObject(after, situation, 'levl', mode);
            EXPECT_EQ(after.GetState(), c.saved) << c.hardware << " " << mode;
        }
    }
}

TEST(DependentVoltages, WholeVoltsAndThePassCounter)
{
    // The fraction is cut off, not rounded: 13.99 becomes 13 and 0.4 becomes 0.
    struct Case {
        double volts;
        double shown;
    } cases[] = {{27.8, 27.0}, {28.0, 28.0}, {0.4, 0.0}, {13.99, 13.0}};
    for (const Case& c : cases) {
        SystemsHarness harness;
        CDependent& source = harness.dependent("SRC_", HW::BATTERY);
        readObject(source, "<bgno>\n<unId>\nSRC_\n<volt>\n" + std::to_string(c.volts) + "\n<endo>\n", 'sveh');
        CDependent& bus = harness.dependent("BUS_", HW::BUS, {"SRC_"}, HW::BATTERY);
        harness.start();
        source.UpdateLoads();
        EXPECT_DOUBLE_EQ(source.GetMaxVoltage(), c.shown) << c.volts;
        EXPECT_DOUBLE_EQ(bus.GetMaxVoltage(), c.shown) << c.volts;
    }
    SystemsHarness harness;
    CDependent& source = harness.dependent("SRC_", HW::BATTERY);
    harness.start();
    std::vector<int32_t> passes;
    // 259 passes are enough to see the counter turn over: the 257th stores 257 at index 256, the
    // 258th starts again at 1, and 0 does not come up in between.
    for (int i = 0; i < 259; ++i) {
        source.UpdateLoads();
        passes.push_back(source.GetLoadPass());
    }
    EXPECT_EQ(passes.front(), 1);
    EXPECT_EQ(passes[255], 256);
    EXPECT_EQ(passes[256], 257);
    EXPECT_EQ(passes[257], 1);
    EXPECT_EQ(passes[258], 2);
}

// A 27.8-V source feeds a bus with a 5-A and a 3-A load; a 2-A load hangs
// (OR) on both of them.
class NetworkPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = &harness.dependent("SRC_", HW::BATTERY);
        readObject(*source, "<bgno>\n<unId>\nSRC_\n<volt>\n27.8\n<endo>\n", 'sveh');
        bus = &harness.dependent("BUS_", HW::BUS, {"SRC_"}, HW::BATTERY);
        five = &harness.dependent("L5__", HW::UNKNOWN, {"BUS_"});
        three = &harness.dependent("L3__", HW::UNKNOWN, {"BUS_"});
        two = &harness.dependent("L2__", HW::UNKNOWN, {"L5__", "L3__"}, HW::UNKNOWN);
        // A second read into a dependent brings its load and leaves the wires from above in place;
        // without them no amps would reach the source.
        readObject(*five, "<bgno>\n<unId>\nL5__\n<load>\n5\n<endo>\n", 'sveh');
        readObject(*three, "<bgno>\n<unId>\nL3__\n<load>\n3\n<endo>\n", 'sveh');
        readObject(*two, "<bgno>\n<unId>\nL2__\n<load>\n2\n<endo>\n", 'sveh');
        harness.start();
    }
    // The container's pass: every maximum voltage cleared, then the source.
    void pass()
    {
        // Clearing comes before the walk, so a unit that the walk does not supply reads 0 and not
        // an older voltage.
        const double zero = 0.0;
        for (CDependent* d : {source, bus, five, three, two}) d->SetMaxVoltage(&zero);
        source->UpdateLoads();
    }

    SystemsHarness harness;
    CDependent* source = nullptr;
    CDependent* bus = nullptr;
    CDependent* five = nullptr;
    CDependent* three = nullptr;
    CDependent* two = nullptr;
};

// The source carries 5 + 3 + 2 = 10 A. Counting the 2-A load once for each of its two paths would
// give 12.
TEST_F(NetworkPass, LoadsAddUpOnceAndVoltagesComeDown)
{
    pass();
    // The 2-A load is reached on two paths and counted once.
    EXPECT_DOUBLE_EQ(source->GetTotalLoad(), 10.0);
    for (CDependent* d : {source, bus, five, three, two}) EXPECT_DOUBLE_EQ(d->GetMaxVoltage(), 27.0);
}

TEST_F(NetworkPass, SwitchingALoadOffTakesItsAmpsAndVolts)
{
    // Without the 3-A load the sum is 5 + 2 = 7. The 2-A load stays on because its OR gate is
    // still fed through L5__.
    three->SetState(0);
    pass();
    EXPECT_DOUBLE_EQ(source->GetTotalLoad(), 7.0);
    EXPECT_DOUBLE_EQ(three->GetMaxVoltage(), 0.0);
    EXPECT_EQ(two->IsOn(), 1);
    EXPECT_DOUBLE_EQ(two->GetMaxVoltage(), 27.0);
    // A load's own walk goes up to the source.
    two->UpdateLoads();
    EXPECT_DOUBLE_EQ(source->GetTotalLoad(), 7.0);
    // The walk started at the load counts as a pass of the source too: pass() was the first, this
    // one the second.
    EXPECT_EQ(source->GetLoadPass(), 2);
}

// Every level has two wires to the level below, so the paths double with each step and a full walk
// from level 40 would take more than 10^12 visits, although the chain contains no loop.
TEST(DependentRunaway, DoubledChainIsCutAtTheVisitCap)
{
    RecordingChecks checks;
    SystemsHarness harness;
    harness.dependent("L000", HW::BUS);
    CDependent* top = nullptr;
    for (int level = 1; level <= 40; ++level) {
        char name[5];
        char below[5];
        std::snprintf(name, sizeof name, "L%03d", level);
        std::snprintf(below, sizeof below, "L%03d", level - 1);
        top = &harness.dependent(name, HW::BUS, {below, below});
        // The AND gate needs both wires on, so a first wire that is on does not settle the result
        // and the second has to be walked too.
        readObject(*top, std::string("<bgno>\n<unId>\n") + name + "\n<_AND>\n<endo>\n", 'sveh');
        top->SetAddress(STag::fromChars(name), HW::BUS, 1);
    }
    for (CSubsystem* s : harness.systems->subsystems) s->Initialize();
    for (CSubsystem* s : harness.systems->subsystems) s->Connect();
    ASSERT_TRUE(checks.failed().empty());
    // A walk that is cut counts as off, although every bus in the chain is on.
    EXPECT_EQ(top->EvaluateCircuit(), 0);
    EXPECT_LE(CDependent::GetLastEvaluationVisits(), 100000);
    // The chain is 41 dependents deep, far below the depth limit of 1000, so it is the visit limit
    // that ends this walk.
    EXPECT_GT(CDependent::GetLastEvaluationVisits(), 1000);
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"walk.depth < 1000 && walk.visits < 100000"}));
    // Reported once for the dependent.
    EXPECT_EQ(top->EvaluateCircuit(), 0);
    EXPECT_EQ(checks.failed().size(), 1u);
    // A short chain is whole.
    CDependent* low = dynamic_cast<CDependent*>(harness.systems->subsystems[5]);
    // 31 is 1 + 2 + 4 + 8 + 16, five levels of doubled visits, far below the cap.
    EXPECT_EQ(low->EvaluateCircuit(), 1);
    EXPECT_EQ(CDependent::GetLastEvaluationVisits(), 31);
}

TEST(DependentRunaway, UnresolvedWireFallsBackToTheHardwareStateAndReportsOnce)
{
    // With a log open the unresolved name goes there and no check fails; without one, three checks
    // are recorded, however many frames follow.
    struct Case {
        bool log;
        std::vector<std::string> checks;
    } cases[] = {
        {false, {"v", "(ask != NULL) || GetLogFilePointer()", "wireList->GetCount() == count"}},
        {true, {}},
    };
    for (const Case& c : cases) {
        RecordingChecks checks;
        SystemsHarness harness;
        if (c.log) harness.openLog();
        harness.dependent("ON__", HW::BUS);
        CDependent& lonely = harness.dependent("LONE", HW::BUS, {"ON__", "GONE"});
        harness.start();
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(lonely.EvaluateCircuit(), 1);
        EXPECT_EQ(checks.failed(), c.checks);
        if (c.log) {
            EXPECT_NE(harness.systems->logText().find("Address Id: GONE\n"), std::string::npos);
        }
    }
}

} // namespace

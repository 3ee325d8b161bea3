// The AI goals: their records and stream items, the goal manager's frame and
// links, and the bounds that keep bad data from hanging or crashing a frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/ai_goals/goal_classes.h"
#include "atc/ai_goals/goal_manager.h"
#include "atc/control/airplane_control.h"
#include "atc/ai_goals/ai_fault_report.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "support/temp_folder.h"

namespace {

// Returns exactly the bytes the stream has advanced over, so a binary stream with zero bytes in it
// comes back whole, which the binary round trip below relies on.
std::string writeGoalObject(CStreamableObject& object, STag kind, int32_t mode = kTextStream)
{
    CMemoryStream stream(1 << 16, kind, true, mode);
    object.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// `bytes` is taken by value because the stream wants a writable buffer, and the copy lives until
// the read is over.
void readGoalObject(CStreamableObject& object, std::string bytes, STag kind, int32_t mode = kTextStream)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kind, true, mode);
    object.ReadObject(stream, true);
}

// A goal of a type read from its items ("<sped>\n100\n" ...).
std::unique_ptr<CGoal> goalFromItems(STag type, const std::string& items)
{
    // The unique_ptr takes ownership before the read starts, so a read that throws does not leak
    // the goal.
    std::unique_ptr<CGoal> goal(CreateGoal(type));
    readGoalObject(*goal, "<bgno>\n" + items + "<endo>\n", 'levl');
    return goal;
}

// The value line after an item's tag line, blanks cut; "" when the item is
// absent, "(none)" when no value follows.
std::string itemValue(const std::string& text, const std::string& tag)
{
    // Only the first occurrence of the tag counts, so in a text with several goals this gives the
    // first goal's item.
    const size_t at = text.find("<" + tag + ">");
    if (at == std::string::npos) return "";
    const size_t line = text.find('\n', at);
    if (line == std::string::npos) return "(none)";
    const size_t end = text.find('\n', line + 1);
    // `end` is npos when the value is the last line without a newline; the subtraction is then
    // skipped and the rest of the text is taken.
    std::string value = text.substr(line + 1, end == std::string::npos ? std::string::npos : end - line - 1);
    // For a line of blanks only, find_first_not_of gives npos and erase empties the whole string,
    // which the next line turns into "(none)".
    value.erase(0, value.find_first_not_of(" \t"));
    // A line that begins with '<' is already the next tag. For "<from>\n<mode>\n2\n" the item
    // "from" therefore gives "(none)" and not "<mode>".
    return value.empty() || value[0] == '<' ? "(none)" : value;
}

// The internal message of the goal system's throw.
template <class F> std::string goalThrow(F&& action)
{
    // Only VRK_BasicException is caught; another exception type goes on to the test framework. An
    // action that does not throw gives "", so comparing with an expected message also proves that
    // the throw happened.
    try {
        action();
    } catch (const VRK_BasicException& failure) {
        return failure.getMessage();
    }
    return "";
}

// The reports of the frame, caught instead of shown.
class CapturedReports {
public:
    // Both report routes go into one list, so a test that counts `texts` also notices a fault told
    // through the wrong route or through both. The hooks are global, so an instance must exist
    // before the goals run.
    CapturedReports()
    {
        setOtherExceptionReportHook([this](const char* text) { texts.emplace_back(text); });
        setAIFaultSink([this](const std::string& line) { texts.push_back(line); });
    }
    ~CapturedReports()
    {
        // The hooks hold this object's address and must be cleared before `texts` is gone, or a
        // later report would write into a dead object.
        setOtherExceptionReportHook(nullptr);
        setAIFaultSink(nullptr);
    }
    // A copy would clear the global hooks in its destructor while the first object still expects
    // reports, and the hooks would go on pointing to the first object only.
    CapturedReports(const CapturedReports&) = delete;
    CapturedReports& operator=(const CapturedReports&) = delete;
    std::vector<std::string> texts;
};

// What the scripted controller does with a goal of a type.
enum class EScript { kYield, kFinish, kKeep, kPush, kContinue, kThrow };

// A controller flagged as an airplane control whose goals are done by a
// script by tag; it records each goal it was handed.
class ScriptedController : public CVehicleControl {
public:
    ScriptedController() : CVehicleControl(STag('scrp')) { SetFlags(2); }

    // Does the step for a goal by making one call to the goal manager, chosen by the goal's type.
    // A type without a script entry yields, which ends the frame with that goal still at work, so
    // tests need to list only the types that do something else.
    void PerformGoal(CStreamableObject& object) override
    {
        auto& goal = dynamic_cast<CGoal&>(object);
        // Recorded before the action, so a step that throws or finishes its goal still appears in
        // `performed`.
        performed.emplace_back(goal.GetType().getText());
        auto* goals = dynamic_cast<CGoalManager*>(GetGoals());
        const auto found = script.find(goal.GetType().getCode());
        const EScript action = found == script.end() ? EScript::kYield : found->second;
        switch (action) {
        case EScript::kYield: goals->Yield(); break;
        case EScript::kFinish: goals->GoalDone(); break;
        case EScript::kKeep: goals->GoalDoneKeep(); break;
        case EScript::kPush: goals->PushGoal(pushType, true); break;
        // Returns without telling the manager anything, so only the manager's own bound can end
        // the frame.
        case EScript::kContinue: break;
        case EScript::kThrow: throwGoalError("bad phase");
        }
    }

    // Creates the manager on first use and hands it to the control through SetGoals. Tests call
    // this before StepGoals so that there is a list to step. The reference cast throws if the
    // control holds another kind of manager.
    CGoalManager& Goals()
    {
        if (!GetGoals()) SetGoals(newGoalManager(*this));
        return dynamic_cast<CGoalManager&>(*GetGoals());
    }

    // Keyed by the tag's code. Tests replace the whole map between frames to change what the goals
    // do next.
    std::map<uint32_t, EScript> script;
    STag pushType{'taxi'};
    std::vector<std::string> performed;
};

// Lists the types in list order, not in chain order: a sub-goal stands where its link is, so tkof
// with sub-goal taxi and a waiting land reads "tkof land taxi". Link positions count from 1.
std::string typesOf(const CGoalManager& goals)
{
    std::string types;
    for (int i = 1; i <= goals.GetEntryCount(); ++i) {
        if (!types.empty()) types += ' ';
        types += goals.GetLink(i)->goal->GetType().getText();
    }
    return types;
}

class AIGoalTest : public ::testing::Test {
protected:
    // CreateGoal and the stream reader find goal classes through the creators set here, so this
    // must run before a test makes its first goal.
    void SetUp() override { installAIGoals(); }
};

} // namespace

// ---------------------------------------------------------------- records

TEST_F(AIGoalTest, StreamUnitsAreConvertedOnReadingAndBackOnWriting)
{
    // `field` is a pointer to member, so one loop can check different fields of CGoal; `stored` is
    // the value in the goal's own units.
    struct Case {
        std::string items;
        double CGoal::*field;
        double stored;
        std::string tag;
    };
    // A speed of 100 is stored as 100 * 1.689 = 168.9 and a range of 2 as 2 * 6076 = 12152.
    // Bearings are brought into one turn: 370 becomes 10 and -30 becomes 330, but 720 becomes 360
    // and not 0.
    const Case cases[] = {
        {"<sped>\n100\n", &CGoal::speed, 168.9, "sped"},
        {"<rang>\n2\n", &CGoal::range, 12152.0, "rang"},
        {"<bear>\n370\n", &CGoal::bearing, 10.0, "bear"},
        {"<bear>\n-30\n", &CGoal::bearing, 330.0, "bear"},
        {"<bear>\n720\n", &CGoal::bearing, 360.0, "bear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto goal = goalFromItems('goto', c.items);
        EXPECT_NEAR((*goal).*c.field, c.stored, 1e-9);
        // Written back in the stream's units.
        auto back = goalFromItems('goto', "<" + c.tag + ">\n" + itemValue(writeGoalObject(*goal, 'levl'), c.tag) + "\n");
        // The tolerance is wider than for the first read because this value has also been through
        // the written decimal text.
        EXPECT_NEAR((*back).*c.field, c.stored, 1e-4);
        const double written = std::stod(itemValue(writeGoalObject(*goal, 'levl'), c.tag));
        // Undoes the factor for the field at hand: 168.9 / 1.689 must be written as 100 and 12152
        // / 6076 as 2, while a bearing is written as stored.
        EXPECT_NEAR(written, c.stored / (c.field == &CGoal::speed ? 1.689 : c.field == &CGoal::range ? 6076.0 : 1.0), 1e-4);
    }
}

TEST_F(AIGoalTest, DefaultsAreNotWritten)
{
    struct Case {
        STag type;
        std::string items;
        std::map<std::string, std::string> values; // "" for absent
    };
    // Phase 1 is left out and phase 3 is written. A visibility of 0 is written as "0.", so zero is
    // not its default. The mode of 'vorn' is written even at its starting value 1, and "from" is a
    // bare tag with no value line.
    const Case cases[] = {
        {'goto', "<phaz>\n1\n", {{"phaz", ""}, {"wypt", ""}}},
        {'goto', "<phaz>\n3\n", {{"phaz", "3"}, {"wypt", ""}}},
        {'tkof', "", {{"mviz", ""}, {"gear", ""}, {"port", ""}}},
        {'tkof', "<mviz>\n0\n", {{"mviz", "0."}}},
        {'vorn', "<from>\n", {{"from", "(none)"}, {"mode", "1"}, {"cfrq", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto goal = goalFromItems(c.type, c.items);
        const std::string text = writeGoalObject(*goal, 'levl');
        for (const auto& [tag, value] : c.values) EXPECT_EQ(itemValue(text, tag), value) << tag << "\n" << text;
    }
    // The bare "from" tag must not take the following line as its value: the flag becomes 1 and
    // the mode item after it is still read as 2.
    auto from = goalFromItems('vorn', "<from>\n<mode>\n2\n");
    EXPECT_EQ(dynamic_cast<CAGoalRadioNav&>(*from).from, 1);
    EXPECT_EQ(from->mode, 2);
}

TEST_F(AIGoalTest, LabelsStartModesAndTheAirportItems)
{
    struct Case {
        STag type;
        std::string items;
        std::string label;
        int32_t mode;
    };
    // A takeoff without a runway keeps the blank after the airport, "Takeoff SMP ". The starting
    // mode depends on the type: 1 for dead reckoning, VOR and NDB goals, 4 for the RNAV pair and 0
    // for the others listed.
    const Case cases[] = {
        {'tkof', "<port>\nSMP\n<rway>\n36\n", "Takeoff SMP 36", 0},
        {'tkof', "<port>\nSMP\n", "Takeoff SMP ", 0},
        {'apro', "<port>\nSMP\n<rway>\n18\n", "Approach SMP 18", 0},
        {'seng', "", "Airplane Start Engiens", 0},
        {'drkn', "", "Airplane Dead Reckon", 1},
        {'vorn', "", "Airplane VOR Nav", 1},
        {'vors', "", "Airplane VOR Steer", 1},
        {'ndbn', "", "Airplane NDB Nav", 1},
        {'ndbs', "", "Airplane NDB Steer", 1},
        {'rnvn', "", "Airplane RNAV Nav", 4},
        {'rnvs', "", "Airplane RNAV Steer", 4},
        {'ptrn', "", "Airplane Procedure Turn", 0},
        {'rept', "", "Repeat", 0},
        {'tele', "", "Teleport", 0},
        {'stnd', "<port>\nSMP\n<rway>\n36\n", "Airplane Landing Pattern", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto goal = goalFromItems(c.type, c.items);
        EXPECT_EQ(std::string(goal->GetLabel()), c.label);
        EXPECT_EQ(goal->mode, c.mode);
        EXPECT_EQ(goal->secondAltitude, 0.0);
    }
    // The landing pattern is a CAGoalOps too, but the port and gear items leave its airport empty
    // and its gear flag 0, and its label names no airport.
    auto pattern = goalFromItems('stnd', "<port>\nSMP\n<gear>\n1\n");
    EXPECT_EQ(dynamic_cast<CAGoalOps&>(*pattern).airportId.getLength(), 0);
    EXPECT_EQ(dynamic_cast<CAGoalOps&>(*pattern).gearDown, 0);
    VRKStr description;
    pattern->GetDescription(description);
    EXPECT_STREQ(description.getText(), "## Airplane Landing Pattern Goal ##");
}

TEST_F(AIGoalTest, ClonesCopyWhatTheirClassKeeps)
{
    // The copy keeps the phase and mode but has no airport, although the items named SMP.
    auto takeoffToTaxi = goalFromItems('ttto', "<port>\nSMP\n<phaz>\n4\n<mode>\n7\n");
    std::unique_ptr<CGoal> taxiCopy(takeoffToTaxi->Clone());
    EXPECT_EQ(dynamic_cast<CAGoalTaxiToTakeoff&>(*taxiCopy).airportId.getLength(), 0);
    EXPECT_EQ(taxiCopy->phase, 4);
    EXPECT_EQ(taxiCopy->mode, 7);

    auto taxi = goalFromItems('taxi', "");
    // The kind is set directly on the goal, and the clone must start again at 0.
    dynamic_cast<CAGoalTaxi&>(*taxi).taxiKind = 2;
    std::unique_ptr<CGoal> taxiClone(taxi->Clone());
    EXPECT_EQ(dynamic_cast<CAGoalTaxi&>(*taxiClone).taxiKind, 0);

    auto segments = goalFromItems('txvs', "");
    auto& via = dynamic_cast<CAGoalTaxiViaSegments&>(*segments);
    via.teleport = 1;
    via.taxiKind = 1;
    // One segment is enough to tell a copied path from an empty one.
    via.path->Append(CSegment(SPosition(), SPosition(10.0, 10.0, 0.0)));
    std::unique_ptr<CGoal> viaClone(segments->Clone());
    auto& viaCopy = dynamic_cast<CAGoalTaxiViaSegments&>(*viaClone);
    EXPECT_EQ(viaCopy.teleport, 1);
    // Of the fields set above, the teleport flag and the path go into the clone, but the taxi kind
    // does not.
    EXPECT_EQ(viaCopy.taxiKind, 0);
    EXPECT_EQ(viaCopy.path->GetEntryCount(), 1);

    auto approach = goalFromItems('apro', "<port>\nSMP\n<rway>\n36\n<mviz>\n3\n<gear>\n1\n");
    dynamic_cast<CAGoalOps&>(*approach).afterApproach = 3;
    approach->secondAltitude = 1500.0;
    std::unique_ptr<CGoal> approachClone(approach->Clone());
    auto& ops = dynamic_cast<CAGoalOps&>(*approachClone);
    EXPECT_STREQ(ops.runwayId.getText(), "36");
    EXPECT_EQ(ops.visibility, 3.0);
    EXPECT_EQ(ops.gearDown, 1);
    // What to do after the approach is the one field set here that the clone does not keep;
    // runway, visibility, gear and second altitude go with it.
    EXPECT_EQ(ops.afterApproach, 0);
    EXPECT_EQ(approachClone->secondAltitude, 1500.0);
    EXPECT_EQ(std::string(approachClone->GetLabel()), "Approach SMP 36");
}

TEST_F(AIGoalTest, CreateGoalAndEntryErrors)
{
    // The type registry is shared by the whole program, so the creator is saved here and put back
    // after the loop. Otherwise later tests would get a landing goal for 'atop'.
    const CreationCallback saved = getTypeCreator('goal', 'atop');
    // Registers a class whose own type is not 'atop', so the lookup succeeds and the check of the
    // created goal's type is what has to throw.
    setTypeCreator('goal', 'atop', createOfType<CAGoalLand>);
    struct Case {
        std::string name;
        std::function<void()> action;
        std::string message;
    };
    // After the goal tag comes either the type alone or the type with parent and sub-goal
    // positions. One word and three words are accepted, as shown below the loop; two and four are
    // refused.
    const Case cases[] = {
        {"unregistered", [] { delete CreateGoal('zzzz'); }, "AI goal is not registered"},
        {"another class", [] { delete CreateGoal('atop'); }, "CreateGoal: wrong goal type returned"},
        {"two words", [] {
             CGoalManager goals;
             readGoalObject(goals, "<bgno>\n<goal>\ntaxi 0\n<bgno>\n<endo>\n<endo>\n", 'levl');
         }, "bad token count"},
        {"four words", [] {
             CGoalManager goals;
             readGoalObject(goals, "<bgno>\n<goal>\ntaxi 0 0 0\n<bgno>\n<endo>\n<endo>\n", 'levl');
         }, "bad token count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(goalThrow(c.action), c.message);
    }
    setTypeCreator('goal', 'atop', saved);

    // A bare type means no parent and no sub-goal, so "taxi" and "taxi 0 0" must give lists that
    // are written alike.
    CGoalManager one;
    readGoalObject(one, "<bgno>\n<goal>\ntaxi\n<bgno>\n<endo>\n<endo>\n", 'levl');
    CGoalManager three;
    readGoalObject(three, "<bgno>\n<goal>\ntaxi 0 0\n<bgno>\n<endo>\n<endo>\n", 'levl');
    EXPECT_EQ(writeGoalObject(one, 'levl'), writeGoalObject(three, 'levl'));
}

// ---------------------------------------------------------------- the manager

TEST_F(AIGoalTest, FramesStartAtTheFirstLink)
{
    struct Case {
        std::string name;
        std::vector<STag> goals;
        std::map<uint32_t, EScript> script;
        int frames;
        std::string performed;  // over all frames
        std::string left;
    };
    // In the first case goto finishes in frame 1 and land runs in that same frame and yields;
    // frame 2 starts with land, giving "goto land land". 'arnd' is not reached because land yields
    // first. A kept goal stays in the list but lets the frame go on, so fuel comes before land in
    // each of the three frames.
    const Case cases[] = {
        {"finished goal leaves the next frame to the second", {'goto', 'land', 'arnd'},
            {{'goto', EScript::kFinish}}, 2, "goto land land", "land arnd"},
        {"kept goal is looked at first every frame", {'fuel', 'land'}, {{'fuel', EScript::kKeep}}, 3,
            "fuel land fuel land fuel land", "fuel land"},
        {"landing now is consumed at once", {'lndn', 'gsrv', 'land'},
            {{'lndn', EScript::kFinish}, {'gsrv', EScript::kFinish}}, 1, "lndn gsrv land", "land"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedController control;
        control.script = c.script;
        // Types without a script entry yield, so land ends each frame and stays in the list.
        for (STag type : c.goals) control.Goals().AddGoal(type, 0, 0);
        for (int frame = 0; frame < c.frames; ++frame) control.StepGoals();
        std::string performed;
        for (const auto& type : control.performed) performed += (performed.empty() ? "" : " ") + type;
        EXPECT_EQ(performed, c.performed);
        EXPECT_EQ(typesOf(control.Goals()), c.left);
    }
}

TEST_F(AIGoalTest, APushedSubGoalRunsAndHandsBackToItsParent)
{
    ScriptedController control;
    CGoal* parent = control.Goals().AddGoal('tkof', 0, 0);
    // A phase other than 1, so that the check after the push can see it change.
    parent->phase = 3;
    control.script = {{'tkof', EScript::kPush}, {'taxi', EScript::kYield}};
    control.StepGoals();
    // Pushing a sub-goal sets the parent back from phase 3 to phase 1, so the parent starts over
    // when it gets control again.
    EXPECT_EQ(parent->phase, 1);
    EXPECT_EQ(typesOf(control.Goals()), "tkof taxi");
    // The sub-goal ran within the frame that pushed it, and it was the one to yield.
    EXPECT_EQ(control.Goals().GetYieldedGoal()->GetType(), STag('taxi'));
    // The sub-goal finishes: the parent runs again in the same frame and the
    // finished link leaves the list at once.
    control.script = {{'tkof', EScript::kYield}, {'taxi', EScript::kFinish}};
    control.performed.clear();
    control.StepGoals();
    EXPECT_EQ(control.performed, (std::vector<std::string>{"taxi", "tkof"}));
    ASSERT_EQ(control.Goals().GetEntryCount(), 1);
    // The parent must lose its pointer to the removed link, and it must not count as done itself,
    // or it would leave the list with its sub-goal.
    EXPECT_EQ(control.Goals().GetLink(1)->subGoal, nullptr);
    EXPECT_EQ(control.Goals().GetLink(1)->done, 0);
    control.script = {{'tkof', EScript::kFinish}};
    control.StepGoals();
    EXPECT_EQ(control.Goals().GetEntryCount(), 0);
}

// A goal that pushes one sub-goal after another (a leg retried without its
// station) keeps one link for it, not one more for each finished sub-goal,
// also behind goals that wait their turn.
TEST_F(AIGoalTest, FinishedSubGoalsDoNotPileUp)
{
    ScriptedController control;
    control.Goals().AddGoal('vorn', 0, 0);
    control.Goals().AddGoal('land', 0, 0);
    for (int frame = 0; frame < 20; ++frame) {
        control.script = {{'vorn', EScript::kPush}, {'taxi', EScript::kYield}};
        control.StepGoals();
        // The three links are vorn, the waiting land and the pushed taxi. If finished sub-goals
        // stayed, the list would gain one link per round and end with 22 after 20 rounds.
        EXPECT_EQ(control.Goals().GetEntryCount(), 3);
        control.script = {{'vorn', EScript::kYield}, {'taxi', EScript::kFinish}};
        control.StepGoals();
        ASSERT_EQ(control.Goals().GetEntryCount(), 2) << frame;
    }
    EXPECT_EQ(typesOf(control.Goals()), "vorn land");
}

TEST_F(AIGoalTest, ChainsSurviveASituationRoundTripAndAClone)
{
    // Both stream forms are tried because each must carry the links as well as the goals.
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        SCOPED_TRACE(mode);
        ScriptedController control;
        CGoalManager& goals = control.Goals();
        goals.AddGoal('tkof', 0, 0);
        goals.AddGoal('land', 0, 0);
        control.script = {{'tkof', EScript::kPush}, {'taxi', EScript::kYield}};
        control.StepGoals(); // [tkof, land, taxi sub of tkof]
        const std::string written = writeGoalObject(goals, 'levl', mode);
        CGoalManager back;
        readGoalObject(back, written, 'levl', mode);
        ASSERT_EQ(typesOf(back), "tkof land taxi");
        // In the stream a link is a position in the list, so the sub-goal in third place has to be
        // found again although land stands between it and its parent.
        EXPECT_EQ(back.GetLink(1)->subGoal, back.GetLink(3));
        EXPECT_EQ(back.GetLink(3)->parent, back.GetLink(1));
        EXPECT_EQ(back.GetLink(2)->subGoal, nullptr);
        // Writing the list that was read gives the same bytes, so nothing the stream carries was
        // lost or changed on the way.
        EXPECT_EQ(writeGoalObject(back, 'levl', mode), written);

        std::unique_ptr<CGoalManager> copy(goals.CloneManager());
        ASSERT_EQ(copy->GetEntryCount(), 3);
        // The clone's links must point to each other, not into the source list, or they would
        // dangle once the source is destroyed.
        EXPECT_EQ(copy->GetLink(1)->subGoal, copy->GetLink(3));
        EXPECT_EQ(copy->GetLink(3)->parent, copy->GetLink(1));
        EXPECT_NE(copy->GetLink(1)->goal.get(), goals.GetLink(1)->goal.get());
    }
}

TEST_F(AIGoalTest, FinishedSubGoalsAreNotWritten)
{
    ScriptedController control;
    CGoalManager& goals = control.Goals();
    goals.AddGoal('tkof', 0, 0);
    control.script = {{'tkof', EScript::kPush}, {'taxi', EScript::kYield}};
    control.StepGoals();
    control.script = {{'tkof', EScript::kYield}, {'taxi', EScript::kFinish}};
    control.StepGoals(); // taxi finished and gone
    // With the sub-goal gone the parent is written without a sub-goal position; a position left
    // over from taxi would be refused on reading as a bad link.
    ASSERT_EQ(goals.GetEntryCount(), 1);
    CGoalManager back;
    readGoalObject(back, writeGoalObject(goals, 'levl'), 'levl');
    EXPECT_EQ(typesOf(back), "tkof");
    EXPECT_EQ(back.GetLink(1)->subGoal, nullptr);
}

// ---------------------------------------------------------------- bounds

TEST_F(AIGoalTest, AHandlerThatNeverCallsTheManagerEndsTheFrame)
{
    // Declared before the control, so the hooks are still in place while the control is destroyed.
    CapturedReports reports;
    ScriptedController control;
    control.Goals().AddGoal('goto', 0, 0);
    control.script = {{'goto', EScript::kContinue}};
    control.StepGoals();
    // The handler never yields, finishes or pushes, so the manager has to stop by itself. It does
    // so after 68 calls in each frame, and the goal stays in the list, which gives 680 calls after
    // ten frames.
    EXPECT_EQ(control.performed.size(), 68u);
    for (int frame = 1; frame < 10; ++frame) control.StepGoals();
    EXPECT_EQ(control.performed.size(), 680u);
    // Ten frames hit the bound, but the fault is told only once.
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_NE(reports.texts[0].find("goal loop"), std::string::npos);
}

TEST_F(AIGoalTest, BadLinksInAReadAreRefused)
{
    const std::string entry = "<bgno>\n<endo>\n";
    // In order: a sub-goal position past the end of a one-entry list, a goal that is its own
    // parent, a goal that is its own sub-goal, and two goals that are each other's parent and
    // sub-goal.
    const std::string cases[] = {
        "<goal>\ntaxi 0 3\n" + entry,
        "<goal>\ntaxi 1 0\n" + entry,
        "<goal>\ntaxi 0 1\n" + entry,
        "<goal>\ntaxi 2 2\n" + entry + "<goal>\ntaxi 1 1\n" + entry,
        // The sub-goal's parent does not name it back.
        "<goal>\ntaxi 0 2\n" + entry + "<goal>\ntaxi 0 0\n" + entry,
    };
    for (const std::string& items : cases) {
        SCOPED_TRACE(items);
        EXPECT_EQ(goalThrow([&] {
            CGoalManager goals;
            readGoalObject(goals, "<bgno>\n" + items + "<endo>\n", 'levl');
        }), "bad goal link");
    }
}

// A chain of links as a goal file writes it: each goal the sub-goal of the
// one before, the last one's sub-goal the first when `ring`.
std::string chainedGoals(int count, bool ring)
{
    std::string items;
    for (int i = 1; i <= count; ++i) {
        const int parent = i > 1 ? i - 1 : ring ? count : 0;
        const int sub = i < count ? i + 1 : ring ? 1 : 0;
        items += "<goal>\ntaxi " + std::to_string(parent) + " " + std::to_string(sub) + "\n<bgno>\n<endo>\n";
    }
    return "<bgno>\n" + items + "<endo>\n";
}

// Long chains read and write whole and linked; one closed into a ring, or
// with a ring beside a sound chain, is refused and leaves no link behind.
TEST_F(AIGoalTest, LongChainsReadAndWriteWholeAndRingsAreRefused)
{
    constexpr int kChain = 400;
    CGoalManager goals;
    const std::string chain = chainedGoals(kChain, false);
    readGoalObject(goals, chain, STag('levl'));
    ASSERT_EQ(goals.GetEntryCount(), kChain);
    for (int i = 1; i < kChain; ++i) {
        ASSERT_EQ(goals.GetLink(i)->subGoal, goals.GetLink(i + 1)) << i;
        ASSERT_EQ(goals.GetLink(i + 1)->parent, goals.GetLink(i)) << i;
    }
    // Two writes in a row must agree, which shows that writing does not alter the list or its
    // links.
    EXPECT_EQ(writeGoalObject(goals, STag('levl')), writeGoalObject(goals, STag('levl')));
    CGoalManager back;
    readGoalObject(back, writeGoalObject(goals, STag('levl')), STag('levl'));
    EXPECT_EQ(writeGoalObject(back, STag('levl')), writeGoalObject(goals, STag('levl')));

    // Entries without links, used to put the ring at positions 3 and 4. A check that only followed
    // the chain from the first goal would miss it.
    const std::string entry = "<goal>\ntaxi 0 0\n<bgno>\n<endo>\n";
    // Two sound goals, then a ring of two after them.
    const std::string ringBeside = "<bgno>\n" + entry + "<goal>\ntaxi 0 0\n<bgno>\n<endo>\n" +
        "<goal>\ntaxi 4 4\n<bgno>\n<endo>\n<goal>\ntaxi 3 3\n<bgno>\n<endo>\n<endo>\n";
    for (const std::string& text : {chainedGoals(kChain, true), ringBeside}) {
        CGoalManager refused;
        EXPECT_EQ(goalThrow([&] { readGoalObject(refused, text, STag('levl')); }), "bad goal link");
        // Entries may remain after the refusal, but none may keep a pointer to another, so a later
        // walk along the links cannot run in circles.
        for (int i = 1; i <= refused.GetEntryCount(); ++i) {
            EXPECT_EQ(refused.GetLink(i)->subGoal, nullptr) << i;
            EXPECT_EQ(refused.GetLink(i)->parent, nullptr) << i;
        }
    }
}

// A goal file damaged after its first goal, or whose links close into a
// ring, brings none of its goals; the goals before it stay, and the file is
// told once however often it is read again.
TEST_F(AIGoalTest, ADamagedGoalFileBringsNoneOfItsGoalsAndIsToldOnce)
{
    CapturedReports reports;
    test_support::TempFolder temp;
    const std::string entry = "<bgno>\n<port>\nSMP\n<endo>\n";
    // The text stops after the mode tag of the second goal, so the first goal has been read whole
    // before the fault shows. In the next file the second goal has an unregistered type.
    temp.write("world/cut.gol", "<bgno>\n<goal>\ntkof\n" + entry + "<goal>\ndrkn\n<bgno>\n<mode>\n");
    temp.write("world/unknown.gol", "<bgno>\n<goal>\ntkof\n" + entry + "<goal>\nwxyz\n" + entry + "<endo>\n");
    temp.write("world/ring.gol", chainedGoals(40, true));
    // Goal files are looked up in "world" below the current folder. Declared after `temp`, this
    // object is destroyed before the temporary folder is.
    test_support::CurrentFolder current(temp.path());
    for (const char* file : {"cut.gol", "unknown.gol", "ring.gol"}) {
        SCOPED_TRACE(file);
        reports.texts.clear();
        ScriptedController control;
        CGoalManager& goals = control.Goals();
        readGoalObject(goals, std::string("<bgno>\n<glfn>\n") + file + "\n<endo>\n", 'levl');
        EXPECT_EQ(goals.GetEntryCount(), 0);
        goals.AddGoal('goto', 0, 0);
        // With the read through the file name item above, the file is tried four times, yet one
        // report is expected. The name must be kept after the failure for these calls to try it
        // again.
        for (int reload = 0; reload < 3; ++reload) goals.LoadGoalFile();
        EXPECT_EQ(typesOf(goals), "goto");
        ASSERT_EQ(reports.texts.size(), 1u);
        EXPECT_NE(reports.texts[0].find(std::string(file) + " not read: "), std::string::npos) << reports.texts[0];
        // rfind with position 0 matches only at the start of the text, so this is a test for a
        // prefix.
        EXPECT_EQ(reports.texts[0].rfind("Goal file world", 0), 0u) << reports.texts[0];
    }
}

// A file's link positions are shifted by the number of goals already in the list, or its links
// would land on goals that were there before.
TEST_F(AIGoalTest, GoalFilesCountPositionsFromTheirOwnFirstEntry)
{
    test_support::TempFolder temp;
    const std::string entry = "<bgno>\n<endo>\n";
    temp.write("world/chain.gol", "<bgno>\n<goal>\ntkof 0 2\n" + entry + "<goal>\ntaxi 1 0\n" + entry + "<endo>\n");
    // The two files name each other. Each must be read only once, which gives "land arnd" in place
    // of an endless load.
    temp.write("world/a.gol", "<bgno>\n<goal>\nland\n" + entry + "<glfn>\nb.gol\n<endo>\n");
    temp.write("world/b.gol", "<bgno>\n<goal>\narnd\n" + entry + "<glfn>\na.gol\n<endo>\n");
    test_support::CurrentFolder current(temp.path());

    ScriptedController control;
    CGoalManager& goals = control.Goals();
    for (STag type : {STag('goto'), STag('land'), STag('arnd')}) goals.AddGoal(type, 0, 0);
    readGoalObject(goals, "<bgno>\n<glfn>\nchain.gol\n<endo>\n", 'levl');
    ASSERT_EQ(typesOf(goals), "goto land arnd tkof taxi");
    // The file says "tkof 0 2" and "taxi 1 0". With three goals ahead of them, positions 1 and 2
    // become links 4 and 5.
    EXPECT_EQ(goals.GetLink(4)->subGoal, goals.GetLink(5));
    EXPECT_EQ(goals.GetLink(5)->parent, goals.GetLink(4));
    EXPECT_EQ(goals.GetLink(1)->subGoal, nullptr);

    CGoalManager loop;
    readGoalObject(loop, "<bgno>\n<glfn>\na.gol\n<endo>\n", 'levl');
    EXPECT_EQ(typesOf(loop), "land arnd");

    // Names that step up out of the folder or start at a drive or a root are not loaded, and the
    // manager does not keep them as its file name either.
    const char* unsafe[] = {"..\\..\\system\\zav.ini", "C:\\x", "/etc/passwd", "../a.gol"};
    for (const char* name : unsafe) {
        SCOPED_TRACE(name);
        CGoalManager refused;
        readGoalObject(refused, std::string("<bgno>\n<glfn>\n") + name + "\n<endo>\n", 'levl');
        EXPECT_EQ(refused.GetEntryCount(), 0);
        EXPECT_EQ(refused.GetGoalFileName().getLength(), 0);
    }
}

TEST_F(AIGoalTest, ARepeatDoesNotGrowTheKeptGoals)
{
    test_support::TempFolder temp;
    const std::string entry = "<bgno>\n<endo>\n";
    temp.write("world/loop.gol", "<bgno>\n<goal>\nfuel\n" + entry + "<goal>\nrept\n" + entry + "<endo>\n");
    temp.write("world/fast.gol", "<bgno>\n<goal>\nrept\n" + entry + "<goal>\nlndn\n" + entry + "<endo>\n");
    test_support::CurrentFolder current(temp.path());

    ScriptedController control;
    // fuel is kept in the list each time it is done, so a repeat that loaded the file again
    // without regard to it would add another fuel each time round.
    control.script = {{'fuel', EScript::kKeep}, {'lndn', EScript::kFinish}};
    readGoalObject(control.Goals(), "<bgno>\n<glfn>\nloop.gol\n<endo>\n", 'levl');
    for (int frame = 0; frame < 10; ++frame) {
        control.StepGoals();
        EXPECT_LE(control.Goals().GetEntryCount(), 2);
    }
    EXPECT_EQ(typesOf(control.Goals()), "fuel rept");

    ScriptedController fast;
    fast.script = {{'lndn', EScript::kFinish}};
    readGoalObject(fast.Goals(), "<bgno>\n<glfn>\nfast.gol\n<endo>\n", 'levl');
    fast.StepGoals();
    // lndn finishes at once, so no goal here holds a frame up by working on. The single frame must
    // still come to an end, with the list at three goals.
    EXPECT_EQ(typesOf(fast.Goals()), "lndn rept lndn");
}

// A goal file written back is the whole list, however long.
TEST_F(AIGoalTest, ALongListIsWrittenBackWhole)
{
    test_support::TempFolder temp;
    // Each goal is linked to the next, so both a cut list and a lost link would show.
    temp.write("world/long.gol", chainedGoals(3000, false));
    test_support::CurrentFolder current(temp.path());
    ScriptedController control;
    readGoalObject(control.Goals(), "<bgno>\n<glfn>\nlong.gol\n<endo>\n", 'levl');
    ASSERT_EQ(control.Goals().GetEntryCount(), 3000);
    // The returned text is not needed: a write for 'sveh' puts the goals into the goal file, and
    // that file is what is read back.
    writeGoalObject(control.Goals(), 'sveh');
    CGoalManager back;
    readGoalObject(back, "<bgno>\n<glfn>\nlong.gol\n<endo>\n", 'levl');
    ASSERT_EQ(back.GetEntryCount(), 3000);
    // The last pair is the part that a size limit would lose first.
    EXPECT_EQ(back.GetLink(2999)->subGoal, back.GetLink(3000));
}

TEST_F(AIGoalTest, AThrowingStepIsReportedAndRemoved)
{
    // Uses the real airplane control rather than the scripted one, so the path from a goal to its
    // Perform method and the handling of a throw in RunGoals are tested as well.
    class ThrowingControl : public CAirplaneControl {
    public:
        void PerformTakeoff(CAGoalTakeoff&) override { throwGoalError("bad phase"); }
        // A goal behind it that works over several frames.
        void PerformLand(CAGoalLand&) override { GetGoalManager()->Yield(); }
    };
    CapturedReports reports;
    ThrowingControl control;
    // Must come before GetGoalManager is dereferenced on the next line.
    control.ResetManagers();
    CGoalManager& goals = *control.GetGoalManager();
    goals.AddGoal('tkof', 0, 0);
    goals.AddGoal('land', 0, 0);
    control.RunGoals();
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_NE(reports.texts[0].find("bad phase"), std::string::npos);
    // Only the goal that threw is removed; land moves up to first place.
    EXPECT_EQ(typesOf(goals), "land");
    // No label is left from the removed takeoff. The label appears after the next frame, when land
    // has run and yielded.
    EXPECT_EQ(control.GetGoalLabel(), nullptr);
    control.RunGoals();
    EXPECT_STREQ(control.GetGoalLabel(), "Airplane Land");
    EXPECT_EQ(reports.texts.size(), 1u);
}

// ---------------------------------------------------------------- installation

TEST_F(AIGoalTest, InstallationSetsEveryCreator)
{
    // A new goal type needs its tag in this list to be checked. The loop compares types after
    // creating and after cloning, so it also catches a creator registered under the wrong tag and
    // a class whose Clone makes its base class.
    const uint32_t tags[] = {'rept', 'fuel', 'mngn', 'refl', 'lndn', 'gsrv', 'seng', 'ttto', 'tkof', 'vorn', 'vors',
        'ndbn', 'ndbs', 'rnvn', 'rnvs', 'drkn', 'goto', 'apro', 'ttpk', 'arnd', 'ptrn', 'txvs', 'tele', 'taxi', 'aEnd',
        'stnd', 'land'};
    for (uint32_t tag : tags) {
        SCOPED_TRACE(STag(tag).getText());
        std::unique_ptr<CGoal> goal(CreateGoal(tag));
        EXPECT_EQ(goal->GetType(), STag(tag));
        std::unique_ptr<CGoal> copy(goal->Clone());
        EXPECT_EQ(copy->GetType(), STag(tag));
        EXPECT_STREQ(copy->GetLabel(), goal->GetLabel());
    }
    EXPECT_EQ(gVehicleControlHooks.newGoals, &newGoalManager);
    const CreationCallback control = getTypeCreator('cont', 'airc');
    ASSERT_NE(control, nullptr);
    std::unique_ptr<CStreamableObject> made(control());
    EXPECT_NE(dynamic_cast<CAirplaneControl*>(made.get()), nullptr);
}

TEST_F(AIGoalTest, AVehicleStreamNamesTheGoalFileAndWritesIt)
{
    test_support::TempFolder temp;
    // No goal file is written beforehand in this test, so the folder that the manager writes into
    // has to be made here.
    std::filesystem::create_directories(temp.path() / "world");
    test_support::CurrentFolder current(temp.path());
    ScriptedController control;
    CGoalManager& goals = control.Goals();
    goals.AddGoal('tkof', 0, 0);
    goals.AddGoal('land', 0, 0);
    goals.SetGoalFileName("out.gol");
    // For 'sveh' the stream gets only the file's name and the goals go into the file; for 'levl',
    // as in the tests above, the goals stand in the stream itself.
    const std::string vehicle = writeGoalObject(goals, 'sveh');
    EXPECT_EQ(itemValue(vehicle, "glfn"), "out.gol");
    // An empty string means that the tag is absent, unlike "(none)", which means a tag without a
    // value.
    EXPECT_EQ(itemValue(vehicle, "goal"), "");
    ASSERT_TRUE(std::filesystem::exists(temp.path() / "world" / "out.gol"));
    CGoalManager back;
    readGoalObject(back, "<bgno>\n<glfn>\nout.gol\n<endo>\n", 'levl');
    EXPECT_EQ(typesOf(back), "tkof land");
    StringList files;
    back.CollectFiles(files);
    ASSERT_EQ(files.count(), 1);
    // The collected path includes the folder and uses a backslash. The list counts from 1.
    EXPECT_STREQ(files.at(1)->getText(), "world\\out.gol");
    // No name: nothing is written.
    CGoalManager unnamed;
    unnamed.AddGoal('land', 0, 0);
    // The tag is still written, but with no value after it.
    EXPECT_EQ(itemValue(writeGoalObject(unnamed, 'sveh'), "glfn"), "(none)");
}

// The AI control's progress as a situation keeps it: written into a
// situation stream and read back by an airplane whose own file gave it its
// goal file's goals, the control holds the goals, segments, runway end,
// engaged loops and target speed it had, and none of the file's; a pattern
// read back in its descending turn turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atc/ai_goals/ai_fault_report.h"
#include "foundation/errors/app_hooks.h"

#include "atc/ai_world_fixture.h"
#include "foundation/math/math_util.h"

namespace {

constexpr double kProgressDeg = ai_world::kDegree;
constexpr uint32_t kLevel = 'levl';

// The control's object as a situation stream holds it.
std::string situationText(CAirplaneControl& control, int32_t mode = kTextStream)
{
    CMemoryStream stream(1 << 16, STag(kLevel), true, mode);
    control.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// The airplane reads its 'apAI' item from the text.
void readProgress(CAirplane& airplane, std::string text, uint32_t kind = kLevel, int32_t mode = kTextStream)
{
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag(kind), false, mode);
    airplane.ReadTag('apAI', stream);
}

std::string progressGoalTypes(const CGoalManager& goals)
{
    std::string types;
    for (int i = 1; i <= goals.GetEntryCount(); ++i) {
        if (!types.empty()) types += ' ';
        types += goals.GetLink(i)->goal->GetType().getText();
    }
    return types;
}

class AIProgressTest : public ::testing::Test {
protected:
    AIProgressTest()
    {
        control().SetAirport(*world.airport);
        EXPECT_TRUE(control().ChooseRunwayEnd("18"));
    }
    CAirplaneControl& control() { return *world.control; }
    // A pattern goal for the chosen end at the phase, its downwind leg
    // current in the pattern and in the control's segments.
    CAGoalStandardLandingPattern& PatternAt(int32_t phase)
    {
        auto& goal = world.AddGoal<CAGoalStandardLandingPattern>('stnd');
        EXPECT_EQ(control().BuildPatternSegments(*goal.path), 1);
        goal.path->First();
        goal.path->Next();
        world.Segments().AppendAndSelect(*goal.path->GetCurrent());
        goal.phase = phase;
        return goal;
    }
    ai_world::AIWorld world;
};

TEST_F(AIProgressTest, ASituationKeepsTheGoalsSegmentsRunwayLoopsAndSpeedInPlaceOfTheGoalFiles)
{
    auto& pattern = PatternAt(6);
    pattern.turnDirection = -1;
    world.AddGoal<CAGoalApproach>('apro').speed = ai_world::kApproach;
    control().HoldSpeed(150.0);
    control().HoldAltitude(1197.0);
    control().SteerLateral(nullptr);
    control().SetTargetSpeed(140.0);
    const std::string text = situationText(control());

    // Another airplane, as its own file left it: the goal file's goals from
    // their start and no runway chosen.
    auto other = world.MakeAirplane();
    CAirplaneControl& reread = *ai_world::AIWorld::ControlOf(*other);
    reread.SetAirport(*world.airport);
    reread.GetGoalManager()->SetGoalFileName("circuit.gol");
    for (uint32_t type : {'tkof', 'drkn', 'land'}) reread.GetGoalManager()->AddGoal(type, 0, 0);
    readProgress(*other, text);

    const CGoalManager& goals = *reread.GetGoalManager();
    EXPECT_EQ(progressGoalTypes(goals), "stnd apro");
    EXPECT_STREQ(goals.GetGoalFileName().getText(), "circuit.gol");
    const auto* back = dynamic_cast<const CAGoalStandardLandingPattern*>(goals.GetLink(1)->goal.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->phase, 6);
    ASSERT_EQ(back->path->GetEntryCount(), 3);
    EXPECT_EQ(back->path->GetCurrentPosition(), pattern.path->GetCurrentPosition());
    // The turns onto the base leg and the final: the pattern flies by them.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NEAR(back->path->GetAt(i)->GetRelativeCourse(), -90.0 * kProgressDeg, 1e-6) << i;
    ASSERT_NE(reread.GetSegmentManager(), nullptr);
    ASSERT_EQ(reread.GetSegmentManager()->GetEntryCount(), 1);
    EXPECT_EQ(reread.GetSegmentManager()->GetCurrentKind(), DownwindSegment);
    ASSERT_NE(reread.GetRunwayEnd(), nullptr);
    EXPECT_STREQ(reread.GetRunwayEnd()->identifier.getText(), "18");

    const CAirplaneAutopilotManager& loops = reread.GetAutopilotManager();
    EXPECT_EQ(loops.GetEngagedMask(), control().GetAutopilotManager().GetEngagedMask());
    for (uint32_t type : {'zspd', 'zalt', 'zlbs'}) {
        SCOPED_TRACE(STag(type).getText());
        const CAutopilot* loop = loops.Find(type);
        ASSERT_NE(loop, nullptr);
        EXPECT_TRUE(loop->IsActive());
        EXPECT_NEAR(loop->GetTarget(), control().GetAutopilotManager().Find(type)->GetTarget(), 1e-6);
    }
    EXPECT_EQ(loops.Find('zlbs')->GetSegment().GetKind(), DownwindSegment);
    EXPECT_LT(loops.Find('zlbs')->GetSegment().GetEndPoint(1).VectorFrom(
        world.Segments().GetCurrent()->GetEndPoint(1)).Length(), 0.01);
    EXPECT_DOUBLE_EQ(reread.GetTargetSpeed(), 140.0);
}

// What a vehicle description holds of the control is unchanged, and an
// airplane whose control flies nothing keeps nothing in a situation.
TEST_F(AIProgressTest, OnlyASituationKeepsProgressAndOnlyOfAControlThatFliesSomewhere)
{
    PatternAt(6);
    control().HoldSpeed(150.0);
    CMemoryStream description(1 << 16, STag('sveh'), true, kTextStream);
    control().WriteObject(description);
    const std::string described(description.GetBuffer(), static_cast<size_t>(description.GetPosition()));
    for (const char* item : {"<kept>", "<hold>", "<cRwy>", "<segm>"}) EXPECT_EQ(described.find(item), std::string::npos) << item;

    auto idle = std::make_unique<ai_world::AIAirplane>();
    EXPECT_FALSE(idle->GetAirplaneControl()->HasProgress());
    CMemoryStream situation(1 << 16, STag(kLevel), true, kTextStream);
    idle->WriteTags(situation);
    const std::string written(situation.GetBuffer(), static_cast<size_t>(situation.GetPosition()));
    EXPECT_EQ(written.find("<apAI>"), std::string::npos);
    EXPECT_TRUE(world.airplane->GetAirplaneControl()->HasProgress());
}

// The descending turn's side is not kept: read back in the turn, the
// pattern chooses it again instead of flying straight on.
TEST_F(AIProgressTest, APatternReadBackInItsDescendingTurnTurns)
{
    auto& pattern = PatternAt(4);
    ASSERT_EQ(pattern.turnDirection, 0);
    const CSegment& downwind = *world.Segments().GetCurrent();
    // 2 nm beyond the downwind's start, 3000 ft above the pattern, heading
    // away from the leg's course.
    const double back = downwind.GetHeading() + ai_world::kPi;
    const SPosition start = downwind.GetEndPoint(0);
    const SPosition at = start.OffsetBy(SVector(std::sin(back) * 12152.0, 0.0, std::cos(back) * 12152.0));
    world.airplane->Place(at, 4000.0, back / kProgressDeg, ai_world::kApproach);
    const double heading = world.airplane->GetAngles().y;
    world.Frames(200);
    EXPECT_NE(pattern.turnDirection, 0);
    EXPECT_GT(std::fabs(WrapRadiansPi(world.airplane->GetAngles().y - heading)), 30.0 * kProgressDeg);
}

// A situation's progress numbers that are no numbers (a binary situation
// holds any bit pattern) are refused one by one, each told with the airplane
// and the item: the target speed and the leg's turn and lead keep what they
// were, the loop whose target is no number stays off, and the rest is read.
TEST_F(AIProgressTest, ProgressNumbersThatAreNoNumbersAreRefusedAndTold)
{
    const double nan = std::nan("");
    PatternAt(6);
    world.Segments().GetCurrent()->SetLeadDistance(nan);
    world.Segments().GetCurrent()->SetRelativeCourse(nan);
    control().HoldSpeed(nan);
    control().HoldAltitude(1197.0);
    control().SetTargetSpeed(nan);
    const std::string bytes = situationText(control(), kBinaryStream);

    std::vector<std::string> told;
    const AIFaultSink kept = setAIFaultSink([&told](const std::string& line) { told.push_back(line); });
    setOtherExceptionReportHook([&told](const char* text) { told.push_back(text ? text : ""); });
    auto other = world.MakeAirplane();
    CAirplaneControl& reread = *ai_world::AIWorld::ControlOf(*other);
    reread.SetAirport(*world.airport);
    reread.SetTargetSpeed(120.0);
    readProgress(*other, bytes, kLevel, kBinaryStream);
    setOtherExceptionReportHook(nullptr);
    setAIFaultSink(kept);

    EXPECT_DOUBLE_EQ(reread.GetTargetSpeed(), 0.0) << "the 'kept' item forgets the old speed; NaN is not taken";
    const CAirplaneAutopilotManager& loops = reread.GetAutopilotManager();
    ASSERT_NE(loops.Find('zalt'), nullptr);
    EXPECT_TRUE(loops.Find('zalt')->IsActive());
    ASSERT_NE(loops.Find('zspd'), nullptr);
    EXPECT_FALSE(loops.Find('zspd')->IsActive());
    ASSERT_NE(reread.GetSegmentManager(), nullptr);
    ASSERT_EQ(reread.GetSegmentManager()->GetEntryCount(), 1);
    EXPECT_EQ(reread.GetSegmentManager()->GetCurrent()->GetRelativeCourse(), 0.0);
    EXPECT_EQ(reread.GetSegmentManager()->GetCurrent()->GetLeadDistance(), 0.0);
    const std::string name = other->HasName() ? other->GetName().getText() : other->GetTailNumber().getText();
    for (const std::string& line :
         {"AI airplane " + name + ": 'tSpd' refused, it is not a number; the old value is kept",
          "AI airplane " + name + ": 'hold' refused, it is not a number; the old value is kept",
          std::string("Segment: 'rcrs' refused, it is not a number; the old value is kept"),
          std::string("Segment: 'lead' refused, it is not a number; the old value is kept")})
        EXPECT_NE(std::find(told.begin(), told.end(), line), told.end()) << line << "\n" << testing::PrintToString(told);
}

} // namespace

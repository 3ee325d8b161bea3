// The AI pilot's shared parts: the goal stack, the status lines, the top
// goal's cycle from engine start to the wait before the next departure, and
// what it does with a stranded airplane or a radio that is off.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai_pilot_fixture.h"
#include "foundation/errors/vrk_exception.h"

namespace ai_pilot_test {

namespace {

// Runs the action and gives back the message of a VRK_BasicException it throws, or "" when it
// returns normally, so that comparing with "" checks that nothing was thrown. An exception of
// another type is not caught here and fails the test through gtest.
std::string pilotThrow(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VRK_BasicException& error) {
        return error.getMessage();
    }
    return "";
}

} // namespace

// Each pair is a phase and the goal to resume with it, and a null goal is a valid entry. With i =
// 17 the pair is 117 and a goal, with i = 18 it is 118 and null, so the pops must bring back both
// halves in reverse order.
TEST(PilotGoalStack, HoldsNineteenPairsLastInFirstOut)
{
    CPilotGoalStack stack;
    for (int32_t i = 0; i < 19; ++i) stack.Push(100 + i, i % 2 ? std::make_unique<CPilotGoal>() : nullptr);
    // The twentieth push must throw before it changes anything: the count stays 19 and phase 7
    // does not turn up among the pops below.
    EXPECT_EQ(pilotThrow([&] { stack.Push(7, nullptr); }), "Push: Pilot Goal stack overflow");
    EXPECT_EQ(stack.GetCount(), 19);
    for (int32_t i = 18; i >= 0; --i) {
        int32_t phase = 0;
        std::unique_ptr<CPilotGoal> goal = stack.Pop(phase);
        EXPECT_EQ(phase, 100 + i);
        EXPECT_EQ(goal != nullptr, i % 2 == 1) << i;
    }
    // An empty stack throws instead of returning null, because a null goal can also come from a
    // pair that was really pushed.
    int32_t phase = 0;
    EXPECT_EQ(pilotThrow([&] { stack.Pop(phase); }), "Pop: Pilot Goal stack empty");
}

// StartSubGoal takes the phase to resume, the child and the phase to hold while the child runs.
// The parent sits in 40 until an Update finds the child ended, then takes 17 from the stack. The
// starting phase 12 differs from both, so neither result can be a leftover.
TEST(PilotGoalStack, AnEndedSubGoalResumesThePairPushedForIt)
{
    CFlightInfo info;
    CPilotGoal parent;
    parent.Start(&info);
    parent.phase = 12;
    auto child = makePilotGoal<CPilotGoal>(&info);
    // Ownership moves to the parent in StartSubGoal, so this plain pointer is the test's only way
    // to end the child. It is not used after Update, when the parent no longer holds the child.
    CPilotGoal* running = child.get();
    parent.StartSubGoal(17, std::move(child), 40);
    EXPECT_EQ(parent.phase, 40);
    EXPECT_EQ(parent.GetSubGoal(), running);
    running->phase = CPilotGoal::kPhaseSuccess;
    parent.Update();
    EXPECT_EQ(parent.phase, 17);
    EXPECT_EQ(parent.GetSubGoal(), nullptr);
    EXPECT_EQ(parent.GetCount(), 0);
    EXPECT_EQ(parent.status, CPilotGoal::kStatusRunning);
}

// A line holds the depth, the goal's name and a word for its phase. A phase without a word prints
// "?", as 15 and 1000 do here.
TEST(PilotGoalDescribe, PhaseWordsAndTheTransmitGoal)
{
    struct Case {
        int32_t phase;
        const char* line;
    };
    const Case cases[] = {
        {0, "(0: CPilotGoal,none) "},
        {1000, "(0: CPilotGoal,?) "},
        {1001, "(0: CPilotGoal,success) "},
        {1002, "(0: CPilotGoal,fail) "},
        {15, "(0: CPilotGoal,?) "},
    };
    for (const Case& c : cases) {
        CPilotGoal goal;
        goal.phase = c.phase;
        std::vector<std::string> lines;
        goal.Describe(lines, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
    }
    // The depth given to Describe is where the numbering starts, so the parent prints 3. The
    // transmit goal writes its own line, with neither a depth nor a class name.
    CPilotGoal parent;
    parent.SetSubGoal(std::make_unique<CPilotTransmitWaitAck>());
    std::vector<std::string> lines;
    parent.Describe(lines, 3);
    EXPECT_EQ(lines, (std::vector<std::string> {"(3: CPilotGoal,none) ", "(Transmit Wait Ack,waiting for channel) "}));
}

TEST_F(AIPilotTest, DescribesTheLegAndDrawsTheStatus)
{
    auto pilot = AssignedPilot();
    ASSERT_EQ(UpdatesUntilPhase(*pilot, CAIPilot::kPhaseDepart), 4);
    // The phase is set by hand so that the sub goal's line is known beforehand. It has no word in
    // the description and prints as "?".
    pilot->GetSubGoal()->phase = CPilotGoal::kPhaseTransmit;
    EXPECT_EQ(Describe(*pilot), (std::vector<std::string> {"(0: CAIPilot,Depart from SMP) ", "(1: Depart,?) "}));
    std::vector<std::string> lines;
    pilot->GetStatusLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "AI Pilot N1AI : SMP to SME");
}

// The check is on the pointers and not on the airports' keys: one object given twice would have
// two owners' claims on it, while two separate objects that are both SMP are accepted.
TEST_F(AIPilotTest, AssignTakesTwoAirportObjectsNeverOneTwice)
{
    auto pilot = std::make_unique<CAIPilot>();
    auto* one = new CAirport("SMP", true);
    EXPECT_EQ(pilotThrow([&] { pilot->Assign(world->airplane.get(), one, one); }),
        "CAIPilot owns its start and end pointers so they can't be the same pointer");
    EXPECT_EQ(pilotThrow([&] {
        pilot->Assign(world->airplane.get(), new CAirport("SMP", true), new CAirport("SMP", true));
    }),
        "");
    EXPECT_EQ(pilot->phase, CAIPilot::kPhaseStartEngines);
    EXPECT_STREQ(pilot->startName.getText(), "SMP");
    EXPECT_STREQ(pilot->endName.getText(), "SMP");
}

// Near the start airport on the ground the pilot departs, at the end airport it waits, and in the
// air it flies on. The 1.9 nm here and the 2.1 nm of the stranded airplane below lie on either
// side of the distance that still counts as being at a field.
TEST_F(AIPilotTest, DecidesByWhereTheAirplaneIs)
{
    const SPosition smp = sampleAirportPoint();
    const SPosition sme = sampleEastAirportPoint();
    struct Case {
        const char* what;
        SPosition at;
        double height;
        int32_t phase;
        bool departs;
    };
    const Case cases[] = {
        {"on the ground 1.9 nm from SMP", smp.OffsetBy(SVector(0.0, 0.0, -1.9 * kNauticalMile)), 0.0,
            CAIPilot::kPhaseDepart, true},
        {"on the ground at SME", sme, 0.0, CAIPilot::kPhaseDelay, false},
        {"airborne", smp.OffsetBy(SVector(0.0, 0.0, -5 * kNauticalMile)), 3000.0, CAIPilot::kPhaseFlyTo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceAndSettle(c.at, c.height, 0.0, c.height > 0.0 ? ai_world::kCruise : 0.0);
        // The counter is global and would carry the first case's departure into the next ones,
        // which expect 0.
        gScriptedStarts[kDepartSlot] = 0;
        auto pilot = AssignedPilot();
        EXPECT_EQ(UpdatesUntilPhase(*pilot, c.phase), 4);
        EXPECT_EQ(gScriptedStarts[kDepartSlot], c.departs ? 1 : 0);
        EXPECT_EQ(gScriptedStarts[kEnginesSlot] > 0, true);
    }
}

TEST_F(AIPilotTest, AStrandedAirplaneIsLiftedOnlyAtTheSimpleLevelAndBelowItsCeiling)
{
    // 2.1 nm south of SMP, west of the line to SME: far from both.
    const SPosition away = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, -2.1 * kNauticalMile));
    PlaceAndSettle(away, 0.0);
    auto pilot = AssignedPilot();
    ASSERT_EQ(UpdatesUntilPhase(*pilot, CAIPilot::kPhaseDecide), 3);
    // No jump: the leg to the end airport starts where the airplane stands
    // and its terrain guard lifts it at a climb.
    pilot->Update();
    EXPECT_EQ(pilot->phase, CAIPilot::kPhaseFlyTo);
    ASSERT_NE(pilot->GetSubGoal(), nullptr);
    EXPECT_STREQ(pilot->GetSubGoal()->GetClassName(), "Fly To");
    EXPECT_NEAR(world->airplane->GetPosition().altitude, ai_world::kGround, 1.0);
    world->Frame();
    pilot->Update();
    // More than 1 ft shows that the airplane has left the ground, and less than 100 ft that one
    // frame of climb did it and not a jump to the leg's altitude.
    const double climbed = world->airplane->GetPosition().altitude - ai_world::kGround;
    EXPECT_GT(climbed, 1.0);
    EXPECT_LT(climbed, 100.0);
    EXPECT_EQ(pilot->phase, CAIPilot::kPhaseFlyTo);

    // Full simulation: it stays where it is and waits.
    // The flight model is not run here: the airplane says it is on the ground.
    world->airplane->Place(away, 0.0, 0.0, 0.0);
    world->airplane->SetFullSimulation();
    world->airplane->contactState = 2;
    pilot = AssignedPilot();
    ASSERT_EQ(UpdatesUntilPhase(*pilot, CAIPilot::kPhaseDecide), 3);
    // Further updates must leave the pilot in the same phase: being stranded is neither a failure
    // nor a reason to fly.
    for (int i = 0; i < 3; ++i) pilot->Update();
    EXPECT_EQ(pilot->phase, CAIPilot::kPhaseDecide);
    EXPECT_NEAR(world->airplane->GetPosition().altitude, ai_world::kGround, 1.0);
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().front(), "tooF: Too far from any known runway");
}

// The refusal must show as a failure status, since an exception from Update would reach the
// caller. Three updates lead to the decision, as in the test above, and two more leave room for
// the failure to come through.
TEST_F(AIPilotTest, ALiftAboveTheCeilingEndsThePilotWithoutAThrow)
{
    const SPosition away = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, -2.1 * kNauticalMile));
    PlaceAndSettle(away, 0.0);
    SetCeiling(1500.0);
    // Holds the premise of the test: with a ceiling at or over this height the lift might be
    // allowed and nothing would be refused.
    ASSERT_LT(world->airplane->GetCeiling(), ai_world::kGround + 2000.0);
    auto pilot = AssignedPilot();
    EXPECT_EQ(pilotThrow([&] {
        for (int i = 0; i < 5; ++i) pilot->Update();
    }),
        "");
    EXPECT_EQ(pilot->status, CPilotGoal::kStatusFailure);
}

TEST_F(AIPilotTest, TheUsersAirplaneWithItsRadioOffLosesThePilot)
{
    world->airplane->SetGestalt(world->airplane->GetGestalt() | kGestaltUserVehicle);
    radio.SetCircuitState(0);
    // The airplane takes the pilot over in SetAIPilotObject, so the test does not delete it and
    // later only compares its address.
    auto* pilot = new CAIPilot;
    pilot->Assign(world->airplane.get(), new CAirport("SMP", true), new CAirport("SME", true));
    world->airplane->SetAIPilotObject(pilot);
    // The loop stops early if the pilot is already gone, so that the assertion after it reports a
    // loss that comes before the third update.
    for (int i = 0; i < 2 && world->airplane->GetAIPilotObject(); ++i) world->airplane->UpdateController();
    ASSERT_EQ(world->airplane->GetAIPilotObject(), pilot);
    world->airplane->UpdateController();
    EXPECT_EQ(world->airplane->GetAIPilotObject(), nullptr);
    EXPECT_EQ(Events(), std::vector<std::string> {"finl: Please turn on COM radio 1 first."});
}

TEST_F(AIPilotTest, AfterAMinuteOnTheGroundTheAirportsSwapAndItDepartsAgain)
{
    PlaceAndSettle(sampleEastAirportPoint(), 0.0);
    auto pilot = AssignedPilot();
    ASSERT_EQ(UpdatesUntilPhase(*pilot, CAIPilot::kPhaseDelay), 4);
    // The frame length is set only once the wait has begun, so every update counted below is half
    // a second long.
    gSituation->SetFrameSeconds(0.5f);
    int updates = 0;
    // 120 updates of 0.5 s make the 60 s, and the phase changes on the one after them, hence 121.
    // The limit of 200 turns a wait that never ends into a failed check instead of a hang.
    while (pilot->phase == CAIPilot::kPhaseDelay && updates < 200) {
        pilot->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 121);
    EXPECT_EQ(pilot->phase, CAIPilot::kPhaseDepart);
    EXPECT_STREQ(pilot->startName.getText(), "SME");
    EXPECT_STREQ(pilot->endName.getText(), "SMP");
    std::vector<std::string> lines;
    pilot->GetStatusLines(lines);
    EXPECT_EQ(lines[0], "AI Pilot N1AI : SME to SMP");
}

// The airports swap when the wait ends, not when a departure succeeds. A failed departure
// therefore has to leave SME as the start; swapped again, SME would be the end airport and the
// airplane standing there would go back to waiting.
TEST_F(AIPilotTest, ADepartureThatFailsAfterTheSwapIsTriedAgainFromTheSameField)
{
    PlaceAndSettle(sampleEastAirportPoint(), 0.0);
    auto pilot = AssignedPilot();
    ASSERT_EQ(UpdatesUntilPhase(*pilot, CAIPilot::kPhaseDelay), 4);
    gSituation->SetFrameSeconds(0.5f);
    for (int i = 0; i < 121; ++i) pilot->Update();
    ASSERT_EQ(pilot->phase, CAIPilot::kPhaseDepart);
    ASSERT_STREQ(pilot->startName.getText(), "SME");
    ASSERT_EQ(gScriptedStarts[kDepartSlot], 1);
    // No clearance came: the departure fails where the airplane stands.
    gScriptedEnd[kDepartSlot] = CPilotGoal::kStatusFailure;
    pilot->Update();
    // Cleared at once, because the script is shared by every departure goal and would end the
    // second attempt as well.
    gScriptedEnd[kDepartSlot] = 0;
    EXPECT_EQ(UpdatesUntilPhase(*pilot, CAIPilot::kPhaseDepart, 3), 1);
    EXPECT_EQ(gScriptedStarts[kDepartSlot], 2);
    // Still leaving SME: the airports are not swapped back.
    EXPECT_STREQ(pilot->startName.getText(), "SME");
    EXPECT_STREQ(pilot->endName.getText(), "SMP");
    std::vector<std::string> lines;
    pilot->GetStatusLines(lines);
    EXPECT_EQ(lines[0], "AI Pilot N1AI : SME to SMP");
}

} // namespace ai_pilot_test

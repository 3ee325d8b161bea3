// The goal framework: the stack of suspended pairs, the stream of a goal
// tree and its binding to a subscription, saying a message and waiting for
// its read-back, the read-back a pilot says, the voices of the facilities
// and the root's service menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "atc/atc_window.h"
#include "atc/goals/atc_top.h"
#include "atc/goals/clearance.h"
#include "atc/goals/flight_service.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc_goals_fixture.h"
#include "foundation/streams/memory_stream.h"
#include "sim/sim_stream.h"
#include "platform/assertion.h"
#include "shell/startup/settings.h"
#include "support/thrown_message.h"

namespace {

using atc_goal_test::kClearance;
using atc_goal_test::kFlightService;
using atc_goal_test::kTower;

// Failed checks counted while a test replaces the handler.
int32_t gGoalTestReports = 0;

// Builds the message a test hands to ReceiveMessage in place of a click in the window. Choices
// count from 1, so 2 picks the second line of the menu; -1 stands for a cancelled menu.
EventMessage choiceMessage(int32_t value)
{
    EventMessage message;
    message.SetInt(value);
    return message;
}

class ATCGoals : public atc_goal_test::ATCGoalTest {
protected:
    // A wait-ack for a controller message with these items.
    std::unique_ptr<CGoalTransmitWaitAck> waitAck(int32_t phrase, int32_t readback)
    {
        // The order matters: the header comes first, the phrase is added to it, and
        // PrepareReadback then works out the pilot's answer from the items present. Adding the
        // phrase after PrepareReadback would leave its read-back out. A readback of -1 gives a
        // message that needs no answer.
        subscription->PrepareControllerMessage(subscription->msg);
        subscription->AddPhrase(subscription->msg, phrase, STag('test'), readback);
        CATCGoal::PrepareReadback(*subscription, subscription->msg);
        return std::make_unique<CGoalTransmitWaitAck>(subscription.get(), subscription->msg);
    }

    // Gives null while no window with the ATC tag is open, so the tests assert on it before
    // reading its lines or choices.
    CATCWindow* atcWindow() const
    {
        return dynamic_cast<CATCWindow*>(situation.FindWindowByTag(STag(CATCWindow::kWindowTag)));
    }
};

TEST_F(ATCGoals, TheStackHoldsEightPairsAndRefusesANinth)
{
    CATCGoal goal;
    // Even phases are pushed without a subgoal and odd ones with one, since a suspended pair may
    // hold either. The last push is phase 7, which has a subgoal.
    for (int32_t i = 0; i < CGoalStack::kCapacity; ++i) goal.Push(i, i % 2 ? std::make_unique<CATCGoal>() : nullptr);
    EXPECT_EQ(test_support::thrownBy([&] { goal.Push(8, nullptr); }), "Push: ATC goal stack is full");
    int32_t phase = -1;
    // Popping phase 7 with its subgoal also shows that the refused ninth push left the top of the
    // stack as it was.
    EXPECT_NE(goal.Pop(phase), nullptr);
    EXPECT_EQ(phase, 7);
    goal.Clear();
    // An empty stack throws instead of returning null, because null is also what a valid pair
    // without a subgoal gives.
    EXPECT_EQ(test_support::thrownBy([&] { goal.Pop(phase); }), "Pop: ATC goal stack is empty");
}

TEST_F(ATCGoals, StreamCountsOutsideTheArraysAreReadErrors)
{
    struct Case {
        const char* items;
        const char* error;
    };
    // The two counts lie just outside the range at either end: 9 is one above the capacity of 8,
    // and -1 is below zero.
    const Case cases[] = {
        {"<cont>\n9\n<subs>\n", "ATC goal stack count 9 is not between 0 and 8"},
        {"<cont>\n-1\n", "ATC goal stack count -1 is not between 0 and 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CATCGoal read;
        EXPECT_EQ(test_support::thrownBy(
                      [&] { sim_test::readObject(read, std::string("<bgno>\n") + c.items + "<endo>\n", 'levl'); }),
            c.error);
        // A refused count must not leave a partly filled stack behind.
        EXPECT_EQ(read.GetCount(), 0);
    }
    // A chain of 40 nested roots is refused at the 33rd.
    std::string nested = "<bgno>\n<phas>\n2\n<endo>\n";
    // The text grows from the inside out: each pass wraps what exists so far as the subgoal of a
    // new root, and the innermost block holds just a phase.
    for (int i = 0; i < 40; ++i) nested = "<bgno>\n<goal>\natop\n" + nested + "<endo>\n";
    CGoalATCTop deep;
    EXPECT_EQ(test_support::thrownBy([&] { sim_test::readObject(deep, nested, 'levl'); }),
        "ATC goals nested deeper than 32");
}

TEST_F(ATCGoals, AGoalItemOfAnotherKindOrAnUnknownTagIsSkipped)
{
    CATCGoal read;
    // The unknown goal has a block of its own with phase 3 and its own end mark. Reading 7
    // afterwards shows that the whole block was passed over: had its end mark closed the outer
    // object, the second phase would never have been reached.
    sim_test::readObject(read, "<bgno>\n<goal>\nzzzz\n<bgno>\n<phas>\n3\n<endo>\n<phas>\n7\n<endo>\n", 'levl');
    EXPECT_EQ(read.GetSubgoal(), nullptr);
    EXPECT_EQ(read.phase, 7);
}

// Follows the timing by update number. The message goes out at update 2 and the wait for the
// read-back begins at 7, five updates later. It lasts 21 updates, to 28, and the question is on
// the air at 29. The second question at 56 follows the same pattern, so its wait begins at 61 and
// runs out at 82, where the goal fails instead of asking again.
TEST_F(ATCGoals, AMessageThatNeedsAReadbackIsAskedForTwiceThenFails)
{
    makeSite({{0x1, kTower}});
    // Header and phrase: 2 s on the air.
    auto goal = waitAck(2510, 2511);
    std::vector<int32_t> sent;
    int32_t waiting = 0;
    int32_t failed = 0;
    for (int32_t update = 1; update <= 90 && !failed; ++update) {
        // The goal and the frequency space are stepped by hand here, so that the count taken
        // around the goal's update shows just what the goal itself sent. Zero means "not yet" in
        // the counters below, which works because updates are numbered from 1.
        const int32_t before = space.GetTransmissionCount();
        goal->Update(atc_goal_test::kFrame);
        if (space.GetTransmissionCount() > before) sent.push_back(update);
        if (!waiting && goal->phase == CGoalTransmitWaitAck::kWaitReadback) waiting = update;
        if (goal->status == CATCGoal::kStatusFailure) failed = update;
        // These are the two updates at which a repeat is sent. What is heard then is a request for
        // the read-back, not the first message again.
        if (update == 29 || update == 56) {
            EXPECT_EQ(onAir().back(), "[980][1030]");
        }
        space.Update(atc_goal_test::kFrame);
    }
    EXPECT_EQ(sent, (std::vector<int32_t> {2, 29, 56}));
    EXPECT_EQ(waiting, 7);
    EXPECT_EQ(failed, 82);
}

TEST_F(ATCGoals, AMessageWithoutReadbackEndsOnceSaid)
{
    makeSite({{0x1, kTower}});
    auto goal = waitAck(1140, -1);
    int32_t ended = 0;
    for (int32_t update = 1; update <= 20 && !ended; ++update) {
        frame(*goal);
        if (goal->status == CATCGoal::kStatusSuccess) ended = update;
    }
    // Update 7 is also where a message with a read-back starts to wait for it; with none to wait
    // for, the goal succeeds at that point.
    EXPECT_EQ(ended, 7);
}

TEST_F(ATCGoals, SayAgainRestartsFromTheLastTransmissionAndAReadbackEndsIt)
{
    makeSite({{0x1, kTower}});
    auto goal = waitAck(2510, 2511);
    // After 35 updates the first repeat, sent at 29, is off the air and the second, due at 56, has
    // not gone out, so one repeat is counted and the goal is waiting.
    for (int32_t update = 0; update < 35; ++update) frame(*goal);
    ASSERT_EQ(goal->repeatCount, 1);
    ASSERT_EQ(goal->phase, CGoalTransmitWaitAck::kWaitReadback);
    answer(STag('syag'));
    frame(*goal);
    // Asking to say again is not a failed attempt: the count of repeats starts over, and the goal
    // goes back to waiting for a free channel with the last transmission as its text.
    EXPECT_EQ(goal->repeatCount, 0);
    EXPECT_EQ(goal->phase, CGoalTransmitWaitAck::kWaitChannel);
    EXPECT_EQ(goal->transmission.text, subscription->lastTransmission.text);
    EXPECT_TRUE(subscription->pilotToController.IsEmpty());
    // Enough updates to send the message again and return to the wait, and too few for that wait
    // to run out.
    for (int32_t update = 0; update < 8; ++update) frame(*goal);
    ASSERT_EQ(goal->phase, CGoalTransmitWaitAck::kWaitReadback);

    // The user's "Readback": the airplane queues its read-back, which the
    // radio sends and the frequency space delivers.
    goal->ShowMenu();
    ASSERT_NE(atcWindow(), nullptr);
    EXPECT_EQ(atcWindow()->GetChoices(), (std::vector<std::string> {"Say again", "Readback"}));
    EventMessage readback = choiceMessage(2);
    EXPECT_EQ(goal->ReceiveMessage('none', 'atcw', &readback), 1);
    // The choice merely queues the read-back on the radio. The goal is not finished until the
    // words have passed through the frequency space.
    ASSERT_FALSE(radio.GetSecondQueue().IsEmpty());
    EXPECT_EQ(radio.GetSecondQueue().Front()->text, "[900][1160][2511]");
    // Does the radio's part by hand. The entry is transmitted before Pop, because Front points
    // into the queue.
    space.Transmit(*radio.GetSecondQueue().Front());
    radio.GetSecondQueue().Pop();
    // A status of 0 means the goal is still running, so the loop stops at the first result, and
    // the limit of 10 updates keeps a goal that never ends from hanging the test.
    for (int32_t update = 0; update < 10 && goal->status == 0; ++update) frame(*goal);
    EXPECT_EQ(goal->status, CATCGoal::kStatusSuccess);
}

TEST_F(ATCGoals, TheReadbackRepeatsTheItemsAfterAnAcknowledgementUnlessTheFirstNeedsNone)
{
    makeSite({{0x1, kTower}});
    struct Case {
        const char* name;
        std::function<void(CATCSubscription&)> add;
        const char* readback;
    };
    // Each spoken read-back opens with [900]. [1160] is the acknowledgement, said once however
    // many items follow, as the climb and squawk case shows. It is left out when the first item
    // needs none, as for off course. An item without a read-back leaves the text empty.
    const std::vector<Case> cases = {
        {"contact tower", [](CATCSubscription& s) { s.AddContactTower(118.3f); }, "[900][1160][2511]"},
        {"off course", [](CATCSubscription& s) { s.AddOffc(12000.0f); }, "[900][7511]"},
        {"climb and squawk",
            [](CATCSubscription& s) {
                s.desiredSquawkCode = 4521;
                s.AddClimb(5000.0f);
                s.AddSquawk();
            },
            "[900][1160][5551][1071]"},
        {"radar contact", [](CATCSubscription& s) { s.AddRadarContact(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one message, so it is prepared anew each time; otherwise the items of
        // the case before would turn up in this read-back.
        subscription->PrepareControllerMessage(subscription->msg);
        c.add(*subscription);
        CATCGoal::PrepareReadback(*subscription, subscription->msg);
        EXPECT_EQ(subscription->msg.readbackText, c.readback);
    }
}

TEST_F(ATCGoals, EachFacilityOfTheAirportHasItsOwnStableVoice)
{
    makeSite({{0x1, kTower}});
    struct Case {
        int32_t speakerType;
        int32_t service;
        int32_t voice;
    };
    // SMP adds up to 240: 272 mod 3 = 2 (speaker 4), 241 mod 3 = 1 (speaker 2).
    const Case cases[] = {{0, 32, 4}, {0, 2, 4}, {0, 1, 2}, {0, 4, 2}, {2, 128, 3}, {0, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        CATCGoal goal;
        goal.Start(subscription.get());
        for (int pass = 0; pass < 2; ++pass) {
            // Clearing the speaker before each pass makes the second one choose again, so equal
            // results show a choice that depends on the facility and service and not on what was
            // set before.
            subscription->atcSpeakerNumber = -1;
            goal.ChooseVoice(c.speakerType, c.service);
            EXPECT_EQ(subscription->atcSpeakerNumber, c.voice);
        }
    }
}

TEST_F(ATCGoals, WithoutAnATISVoiceTheBroadcastRunsWithoutWordsAndNothingIsReported)
{
    makeSite({{0x80, 127.35}});
    // The list names an atc and a pilot speaker and no voice for the broadcast.
    folder.write("DATA/speakers.txt",
        "<bgno>\n\t<spkr>\n\tatc\n\tatc_a.txt\n\t<spkr>\n\tpilot\n\tpilot_a.txt\n<endo>\n");
    phrases.Load("speakers.txt", true);
    CGoalATCTop root(subscription.get());
    gGoalTestReports = 0;
    // The handler is a plain function pointer, so the lambda can capture nothing and counts in the
    // global, which is set to zero first. The previous handler is put back before the results are
    // checked.
    const platform::AssertionHandler previous =
        platform::setAssertionHandler(+[](const char*, const char*, int) { ++gGoalTestReports; });
    for (int32_t update = 0; update < 4; ++update) EXPECT_NO_THROW(frame(root));
    platform::setAssertionHandler(previous);
    // A damaged or missing voice was told when the list was read: the
    // service runs, without words, and no check fails.
    EXPECT_EQ(root.phase, CGoalATCTop::kUseService);
    EXPECT_NE(root.GetSubgoal(), nullptr);
    EXPECT_EQ(subscription->atcSpeakerNumber, -1);
    EXPECT_EQ(gGoalTestReports, 0);
}

TEST_F(ATCGoals, AFacilityOfSeveralServicesWaitsForTheUsersChoice)
{
    // 0x22 is 0x20 and 0x2 together. With two services the root cannot pick one itself and waits
    // for the user.
    makeSite({{0x22, kFlightService}});
    CGoalATCTop root(subscription.get());
    frame(root);
    EXPECT_EQ(root.phase, CGoalATCTop::kWaitForActivation);
    root.ShowMenu();
    frame(root);
    ASSERT_NE(atcWindow(), nullptr);
    EXPECT_EQ(atcWindow()->GetChoices(), (std::vector<std::string> {"Clearance Delivery", "Flight Service"}));
    EventMessage beyond = choiceMessage(3);
    // A number past the end of the two choices is not taken and returns 0, while a cancel is
    // taken, returns 1 and sends the root back to waiting.
    EXPECT_EQ(root.ReceiveMessage('none', 'atcw', &beyond), 0);
    EventMessage cancel = choiceMessage(-1);
    EXPECT_EQ(root.ReceiveMessage('none', 'atcw', &cancel), 1);
    EXPECT_EQ(root.phase, CGoalATCTop::kWaitForActivation);
    // The messages go straight to the root and not through the window, so the test closes the
    // window itself before the menu is opened again.
    situation.CloseWindowsByTag(STag('atcw'));
    root.ShowMenu();
    frame(root);
    EventMessage second = choiceMessage(2);
    EXPECT_EQ(root.ReceiveMessage('none', 'atcw', &second), 1);
    frame(root);
    EXPECT_EQ(root.phase, CGoalATCTop::kUseService);
    ASSERT_NE(root.GetSubgoal(), nullptr);
    EXPECT_EQ(root.GetSubgoal()->GetTag(), STag('fss_'));
    // The choice narrows the subscription from 0x22 to the one service picked.
    EXPECT_EQ(subscription->GetServiceBits(), 0x20);
}

TEST_F(ATCGoals, RadioChecksAndAltimeterRequestsAreAnsweredUnderAnyService)
{
    makeSite({{0x20, kFlightService}});
    CGoalATCTop root(subscription.get());
    frame(root);
    ASSERT_EQ(root.phase, CGoalATCTop::kUseService);
    struct Case {
        uint32_t request;
        const char* reply;
    };
    const Case cases[] = {{'ralt', "[1020]"}, {'rdck', "[1010]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Gives whatever is being said time to end before the next request is made.
        for (int32_t update = 0; update < 10; ++update) frame(root);
        answer(STag(c.request));
        // The first frame takes the request off the pilot's queue and the second has the reply on
        // the air. The reply is searched for within the text, since other phrases may stand around
        // it.
        frame(root);
        EXPECT_TRUE(subscription->pilotToController.IsEmpty());
        frame(root);
        ASSERT_FALSE(onAir().empty());
        EXPECT_NE(onAir().back().find(c.reply), std::string::npos) << onAir().back();
    }
}

TEST_F(ATCGoals, ATreeReadBackAndBoundGoesOnAlike)
{
    makeSite({{0x2, kClearance}});
    subscription->atisCode = 'O';
    CGoalATCTop root(subscription.get());
    frame(root);
    answer(STag('cldl'));
    frame(root);
    ASSERT_EQ(root.GetSubgoal()->phase, CATCGoal::kPhaseTransmit);
    // Until the clearance (its squawk code and altitude spoken) is off the air.
    const auto waiting = [&] {
        const CATCGoal* ack = root.GetSubgoal()->GetSubgoal();
        return ack && ack->phase == CGoalTransmitWaitAck::kWaitReadback;
    };
    for (int32_t update = 0; update < 40 && !waiting(); ++update) frame(root);
    std::vector<std::string> lines;
    root.GetStatusText(lines, 0);
    const std::vector<std::string> expected = {"(0: ATC Top,use atc service) ", "(1: Clearance Delivery,transmit) ",
        "(2: Transmit Wait Ack,wait for readback) "};
    // Also catches the case where the loop above ran out of updates before the wait was reached.
    ASSERT_EQ(lines, expected);
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = sim_test::writeObject(root, 'levl', mode);
        CGoalATCTop read;
        sim_test::readObject(read, bytes, 'levl', mode);
        // The stream does not hold the subscription, so a tree read back has to be bound to one
        // before it is updated.
        read.Bind(subscription.get());
        std::vector<std::string> readLines;
        read.GetStatusText(readLines, 0);
        EXPECT_EQ(readLines, expected);
        // Both read back alike once answered.
        answer(STag('rogr'));
        // Just the tree read back is updated. The root it was written from stays in its wait, so
        // the next mode writes the same state. After the answer the wait-ack is gone and the
        // clearance goal is on top again.
        for (CATCGoal* goal : {static_cast<CATCGoal*>(&read)}) goal->Update(atc_goal_test::kFrame);
        readLines.clear();
        read.GetStatusText(readLines, 0);
        EXPECT_EQ(readLines,
            (std::vector<std::string> {"(0: ATC Top,use atc service) ", "(1: Clearance Delivery,none) "}));
    }
}

TEST_F(ATCGoals, ARootRestoredInItsServiceWithoutTheServiceStartsItAfresh)
{
    makeSite({{0x2, kClearance}});
    CGoalATCTop read;
    // A root with one suspended pair, which has no subgoal, and no current goal of its own. Bind
    // cannot resume a service that is not there, so it empties the stack and goes back to
    // spawning; the next frame then makes the clearance goal from the facility's service.
    sim_test::readObject(read, "<bgno>\n<cont>\n1\n<subs>\n2\nnull\n<phas>\n1\n<endo>\n", 'levl');
    ASSERT_EQ(read.atc, nullptr);
    read.Bind(subscription.get());
    EXPECT_EQ(read.phase, CGoalATCTop::kSpawnService);
    EXPECT_EQ(read.GetCount(), 0);
    frame(read);
    ASSERT_NE(read.GetSubgoal(), nullptr);
    EXPECT_EQ(read.GetSubgoal()->GetTag(), STag('cler'));
}

TEST_F(ATCGoals, TheSubscriptionKeepsOnlyAnATCGoalTreeInItsStream)
{
    makeSite({{0x2, kClearance}});
    subscription->StartGoal();
    ASSERT_NE(subscription->GetGoal(), nullptr);
    // With a single service one frame is enough for the root to start it, so the stream holds a
    // tree of two levels.
    frame(*subscription->GetGoal());
    const std::string bytes = sim_test::writeObject(*subscription, 'levl');
    EXPECT_NE(bytes.find("---- goal tree ----"), std::string::npos);
    CATCSubscription read;
    sim_test::readObject(read, bytes, 'levl');
    ASSERT_NE(read.GetGoal(), nullptr);
    EXPECT_EQ(read.GetGoal()->GetTag(), STag('atop'));
    ASSERT_NE(read.GetGoal()->GetSubgoal(), nullptr);
    EXPECT_EQ(read.GetGoal()->GetSubgoal()->GetTag(), STag('cler'));
    std::vector<std::string> lines;
    subscription->PrintGoals(lines);
    EXPECT_EQ(lines,
        (std::vector<std::string> {"ATC", "(0: ATC Top,use atc service) ", "(1: Clearance Delivery,none) "}));
    // Another kind of goal under the tag is not kept.
    CATCSubscription other;
    // The goal is dropped along with its block, and the item after it is still read into the
    // subscription.
    sim_test::readObject(other, "<bgno>\n<goal>\nland\n<bgno>\n<phas>\n1\n<endo>\n<vfr_>\n0\n<endo>\n", 'levl');
    EXPECT_EQ(other.GetGoal(), nullptr);
    EXPECT_EQ(other.vfr, 0);
}

TEST_F(ATCGoals, AFullControllerQueueDropsWhatIsSaidWithAReport)
{
    makeSite({{0x1, kTower}});
    CATCGoal goal;
    goal.Start(subscription.get());
    gGoalTestReports = 0;
    const platform::AssertionHandler previous =
        platform::setAssertionHandler(+[](const char*, const char*, int) { ++gGoalTestReports; });
    // The queue holds one entry fewer than kCapacity, so the last pass is the one that finds it
    // full. That message is dropped with one report and no exception, and the entries already
    // queued stay.
    for (int32_t i = 0; i < CRadioTransmissionQueue::kCapacity; ++i) {
        subscription->PrepareControllerMessage(subscription->msg);
        subscription->AddRadarContact();
        EXPECT_NO_THROW(goal.Say());
    }
    platform::setAssertionHandler(previous);
    EXPECT_EQ(subscription->controllerToPilot.GetCount(), CRadioTransmissionQueue::kCapacity - 1);
    EXPECT_EQ(gGoalTestReports, 1);
}

TEST_F(ATCGoals, MenuTitlesOnlyWhileServiceNamesAreShown)
{
    makeSite({{0x2, kClearance}});
    CGoalClearance clearance(subscription.get());
    for (int32_t shown : {1, 0}) {
        SCOPED_TRACE(shown);
        // Puts the setting back at the end of each pass, so the change does not reach other tests.
        test_support::RestoredValue<int32_t> names {showServiceNames};
        showServiceNames = shown;
        clearance.ShowMenu();
        ASSERT_NE(atcWindow(), nullptr);
        // With names shown the window has a title line above its one other line; without them that
        // line stands alone.
        EXPECT_EQ(atcWindow()->GetLines().size(), shown ? 2u : 1u);
        situation.CloseWindowsByTag(STag('atcw'));
    }
    // A message of another type is reported and not taken.
    EventMessage text;
    // A choice must arrive as an integer. A character message returns 0, as not taken, and makes
    // one report through the handler.
    text.SetChar('x');
    gGoalTestReports = 0;
    const platform::AssertionHandler previous =
        platform::setAssertionHandler(+[](const char*, const char*, int) { ++gGoalTestReports; });
    EXPECT_EQ(clearance.ReceiveMessage('none', 'atcw', &text), 0);
    platform::setAssertionHandler(previous);
    EXPECT_EQ(gGoalTestReports, 1);
}

TEST_F(ATCGoals, ATowerAndGroundFacilityOffersTheTowerAlone)
{
    // 0x5 is 0x4 and 0x1 together. Two bits make the root wait for the user, yet the menu offers
    // one choice.
    makeSite({{0x5, kTower}});
    CGoalATCTop root(subscription.get());
    frame(root);
    EXPECT_EQ(root.phase, CGoalATCTop::kWaitForActivation);
    root.ShowMenu();
    EXPECT_EQ(root.phase, CGoalATCTop::kChooseService);
    frame(root);
    ASSERT_NE(atcWindow(), nullptr);
    EXPECT_EQ(atcWindow()->GetChoices(), (std::vector<std::string> {"Tower"}));
    EventMessage tower = choiceMessage(1);
    EXPECT_EQ(root.ReceiveMessage('none', 'atcw', &tower), 1);
    EXPECT_EQ(root.phase, CGoalATCTop::kSpawnService);
    // Picking the tower drops the 0x4 bit from the subscription.
    EXPECT_EQ(subscription->GetServiceBits(), 0x1);
    // The tower is a service of its own module: without its maker the root
    // waits again.
    const ATCServiceMaker maker = getATCServiceMaker(kCommTower);
    frame(root);
    EXPECT_EQ(root.phase, maker ? CGoalATCTop::kUseService : CGoalATCTop::kWaitForActivation);
}

} // namespace

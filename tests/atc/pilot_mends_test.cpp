// What the pilot does where a plain reading of its rules would fail: a
// read-back with no room to send it, a frequency that does not tune, and
// pilots read back from streams (a count out of range, a goal of an unknown
// type, a tree in the middle of a leg).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ai_pilot_fixture.h"
#include "atc/atc_subscription.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/navigation/comm.h"
#include "shell/startup/settings.h"
#include "support/restored_value.h"

using namespace ai_pilot_test;

namespace {

// Hears 'gtto' (the departure's "go to the tower") and moves on once.
class CHearingGoal : public CPilotGoal {
public:
    void Update() override
    {
        CPilotGoal::Update();
        // ReadReplies follows the base step in the same update, so one call of Update is enough
        // for a waiting message to reach HearPhrase.
        ReadReplies();
    }
    void HearPhrase(const SPhraseItem& phrase) override
    {
        if (phrase.tag == STag('gtto')) {
            ++heard;
            // The phase set here survives only when no read-back starts; a read-back that starts
            // afterwards replaces it with kPhaseTransmit.
            phase = 16;
        }
    }
    // A count and not a flag, so that a message heard again on a later update shows as 2 or more.
    int heard = 0;
};

std::string pilotText(CStreamableObject& object)
{
    // The buffer holds 65536 bytes. The text is cut at the stream's position, so the unused rest
    // of the buffer never reaches the string.
    CMemoryStream stream(1 << 16, STag('situ'), true, kTextStream);
    object.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// Takes the text by value because the stream is given a writable pointer to it. The caller's
// string stays as it was and can be edited and read again.
void readPilotText(CStreamableObject& object, std::string text)
{
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('situ'), true, kTextStream);
    object.ReadObject(stream, true);
}

// Returns the message of a VRK_BasicException, or an empty string when the action ends normally.
// Exceptions of other types pass through and fail the test by themselves.
std::string mendThrow(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VRK_BasicException& error) {
        return error.getMessage();
    }
    return "";
}

} // namespace

class PilotMendsTest : public AIPilotTest {
protected:
    // A subscription of com 1 to SME's tower on 118.7, as tuning makes it.
    void Subscribe(CFlightInfo& info)
    {
        CComm tower;
        tower.SetType(kCommTower);
        tower.SetFrequency(0, 118.7);
        subscription = std::make_unique<CATCSubscription>();
        subscription->SetComm(&tower);
        subscription->Attach(info.endSite, &radio, world->airplane.get(), 118.7f);
        // The flight record gets a plain pointer while the fixture keeps the ownership, so the
        // subscription has to outlive each use of the pilot's record.
        info.atc = subscription.get();
        info.site = info.endSite;
    }
    // A controller message to the airplane whose one phrase wants a read-back.
    static CRadioTransmission Message(STag tag)
    {
        CRadioTransmission message;
        message.frequency = 118.7f;
        message.phraseCount = 1;
        message.phrases[0] = SPhraseItem {3010, 7010, tag};
        message.text = "N1AI contact tower";
        // The read-back text differs from the message text so that the test can tell which of the
        // two the pilot says.
        message.readbackText = "tower, N1AI";
        return message;
    }
    void TearDown() override
    {
        // The subscription is attached to the radio and the airplane of the base fixture, so it
        // goes before the base class takes those down.
        subscription.reset();
        AIPilotTest::TearDown();
    }
    std::unique_ptr<CATCSubscription> subscription;
};

TEST_F(PilotMendsTest, AReadBackWithoutRoomIsNotSentButTheMessageIsHeardOnce)
{
    world->airplane->SetTailNumber("N1AI");
    auto pilot = AssignedPilot();
    Subscribe(*pilot->GetFlightInfo());
    CHearingGoal goal;
    goal.Start(pilot->GetFlightInfo());
    // Seven messages fill the send queue, which leaves no place for a read-back.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(radio.GetSecondQueue().Push(Message(STag('rqto'))));
    ASSERT_TRUE(radio.GetSecondQueue().IsFull());
    radio.GetQueue().Push(Message(STag('gtto')));
    // Three updates, because a message left waiting for room would be heard on each of them and
    // give a count of 3.
    for (int i = 0; i < 3; ++i) goal.Update();
    EXPECT_EQ(goal.heard, 1);
    EXPECT_EQ(goal.phase, 16);
    EXPECT_EQ(goal.GetSubGoal(), nullptr);
    EXPECT_TRUE(radio.GetQueue().IsEmpty());
    EXPECT_EQ(space.GetTransmissionCount(), 0);

    // With room the read-back is said by a wait goal, on the message's
    // frequency.
    radio.GetSecondQueue().Clear();
    radio.GetQueue().Push(Message(STag('gtto')));
    goal.Update();
    // HearPhrase ran again and set phase 16, yet the phase checked below is kPhaseTransmit: the
    // sub-goal is started after the phrases are heard.
    EXPECT_EQ(goal.heard, 2);
    ASSERT_NE(goal.GetSubGoal(), nullptr);
    EXPECT_EQ(goal.phase, CPilotGoal::kPhaseTransmit);
    auto* wait = dynamic_cast<CPilotTransmitWaitAck*>(goal.GetSubGoal());
    ASSERT_NE(wait, nullptr);
    // The answer opens with the pilot's own 'rogr' phrase, not with the controller's 'gtto', and
    // its text is the message's readbackText.
    EXPECT_EQ(wait->transmission.phrases[0].tag, STag('rogr'));
    EXPECT_EQ(wait->transmission.text, "tower, N1AI");
    EXPECT_NE(wait->transmission.frequency, 0.0f);
}

TEST_F(PilotMendsTest, AFrequencyThatDoesNotTuneIsLoggedOnceAndAnswered)
{
    test_support::RestoredValue<int32_t> logSetting(useATCLog);
    useATCLog = 1;
    auto pilot = AssignedPilot();
    CPilotGoal goal;
    goal.Start(pilot->GetFlightInfo());
    CComm ground;
    ground.SetType(kCommGround);
    // A frequency of zero is the one that does not tune; the log prints it with three decimals, as
    // 0.000.
    ground.SetFrequency(0, 0.0);
    // Repeated calls stand for a pilot that tries again on each update: each one must return
    // false, but only the first may write to the log.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(goal.TuneTo(ground, pilot->GetFlightInfo()->startSite));
    EXPECT_EQ(pilot->GetFlightInfo()->atc, nullptr);
    std::ifstream log("atclog.txt");
    std::stringstream text;
    text << log.rdbuf();
    const std::string line = "Failed to tune SMP ground at freq 0.000";
    const size_t first = text.str().find(line);
    EXPECT_NE(first, std::string::npos) << text.str();
    // Searching from one past the first hit finds a second copy of the line. Had the first search
    // failed, npos + 1 wraps to 0 and this check passes, so the check before it is the one that
    // reports a missing line.
    EXPECT_EQ(text.str().find(line, first + 1), std::string::npos) << text.str();
}

TEST_F(PilotMendsTest, APilotReadBackKeepsItsLegPhaseAndGoals)
{
    PlaceAndSettle(sampleAirportPoint().OffsetBy(SVector(20 * kNauticalMile, 0.0, 0.0)), 5000.0, 90.0, ai_world::kCruise);
    auto pilot = AssignedPilot();
    // A value that is written exactly in decimal and in binary, so the trip through text cannot
    // round it.
    pilot->delayTimer = 12.5f;
    ASSERT_GT(UpdatesUntilPhase(*pilot, CAIPilot::kPhaseFlyTo), 0);
    auto* flyTo = dynamic_cast<CPilotFlyTo*>(pilot->GetSubGoal());
    ASSERT_NE(flyTo, nullptr);
    // Together with the pilot and its fly-to goal this makes a tree three levels deep, so the
    // reader has to rebuild a sub-goal inside a sub-goal.
    auto wait = makePilotGoal<CPilotTransmitWaitAck>(pilot->GetFlightInfo());
    wait->transmission.text = "roger";
    wait->phase = CPilotTransmitWaitAck::kSayMessage;
    // The fly-to goal takes ownership, and wait is null from here on.
    flyTo->StartSubGoal(0, std::move(wait), CPilotGoal::kPhaseTransmit);
    const std::string text = pilotText(*pilot);
    // These headings stand in the same text that is read back below, so the reader has to get past
    // them.
    EXPECT_NE(text.find("---- leave SMP ----"), std::string::npos) << text;
    EXPECT_NE(text.find("---- goto SME ----"), std::string::npos);

    CAIPilot read;
    // The airplane is set before the read: SetAirplane lets go of the pilot's sites, as the
    // assignment test below shows, so calling it after ResolveSites would undo that step.
    read.SetAirplane(world->airplane.get());
    readPilotText(read, text);
    // The stream carries airport names; this step turns them into sites, which the flight record
    // needs before the pilot can go on.
    read.ResolveSites();
    EXPECT_EQ(read.status, CPilotGoal::kStatusRunning);
    EXPECT_EQ(read.phase, CAIPilot::kPhaseFlyTo);
    EXPECT_STREQ(read.startName.getText(), "SMP");
    EXPECT_STREQ(read.endName.getText(), "SME");
    EXPECT_FLOAT_EQ(read.delayTimer, 12.5f);
    ASSERT_NE(read.GetFlightInfo()->endSite, nullptr);
    std::vector<std::string> lines;
    read.GetStatusLines(lines);
    // A heading comes first, then one line for each goal from the outermost inwards. The goals
    // that have a sub-goal carry their depth, 0 and 1, and the innermost has none.
    EXPECT_EQ(lines, (std::vector<std::string> {"AI Pilot N1AI : SMP to SME", "(0: CAIPilot,Fly to SME) ",
                         "(1: Fly To,?) ", "(Transmit Wait Ack,say message) "}));
    auto* readFlyTo = dynamic_cast<CPilotFlyTo*>(read.GetSubGoal());
    ASSERT_NE(readFlyTo, nullptr);
    // Goals made by the reader must point at the new pilot's flight record, not at that of the
    // pilot that was saved.
    EXPECT_EQ(readFlyTo->info, read.GetFlightInfo());
    EXPECT_FLOAT_EQ(readFlyTo->desiredAltitude, flyTo->desiredAltitude);
    EXPECT_EQ(readFlyTo->GetSubGoal()->info, read.GetFlightInfo());
    // It flies on.
    EXPECT_EQ(mendThrow([&] {
        for (int i = 0; i < 5; ++i) read.Update();
    }),
        "");
}

TEST_F(PilotMendsTest, StreamsOutOfBoundsAreRefusedAndUnknownGoalsRestartTheTree)
{
    auto pilot = AssignedPilot();
    pilot->delayTimer = 33.0f;
    // One entry on the pilot's stack, so that the count of 0 after the restart below proves the
    // stack was emptied.
    pilot->Push(16, nullptr);
    pilot->phase = CAIPilot::kPhaseDepart;
    const std::string text = pilotText(*pilot);
    const size_t count = text.find("<cont>");
    ASSERT_NE(count, std::string::npos) << text;
    // The value stands on the line after its tag. Only the characters between the two line ends
    // are replaced, so the rest of the text stays readable.
    const size_t value = text.find('\n', count) + 1;
    const size_t valueEnd = text.find('\n', value);
    // Besides a plainly large and a negative count, 20 is refused too, so the largest count that
    // can be read is at most 19.
    for (const char* bad : {"25", "-1", "20"}) {
        std::string edited = text;
        edited.replace(value, valueEnd - value, bad);
        CAIPilot read;
        read.SetAirplane(world->airplane.get());
        EXPECT_NE(mendThrow([&] { readPilotText(read, edited); }), "") << bad;
    }

    // A sub-goal of a type nobody makes.
    std::string unknown = text;
    const size_t phase = unknown.find("<phas>");
    ASSERT_NE(phase, std::string::npos);
    // The block goes in front of the pilot's own phase and has its own begin, phase and end, so
    // the reader has to pass over all of it and still find the pilot's fields behind it.
    unknown.insert(phase, "<subg>\nzzzz\n<bgno>\n<phas>\n3\n<endo>\n");
    CAIPilot read;
    read.SetAirplane(world->airplane.get());
    EXPECT_EQ(mendThrow([&] { readPilotText(read, unknown); }), "");
    // The saved phase was kPhaseDepart with one stack entry. Both are given up for a fresh start,
    // while the airport names and the delay timer are kept.
    EXPECT_EQ(read.phase, CAIPilot::kPhaseStartEngines);
    EXPECT_EQ(read.GetSubGoal(), nullptr);
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_STREQ(read.startName.getText(), "SMP");
    EXPECT_FLOAT_EQ(read.delayTimer, 33.0f);
}

TEST_F(PilotMendsTest, ANewAssignmentReleasesTheSitesOfTheOldOne)
{
    auto pilot = AssignedPilot();
    EXPECT_EQ(manager.PrintSites(), "0: SMP, 1 ai ref, 0 subs\n1: SME, 1 ai ref, 0 subs\n");
    pilot->Assign(world->airplane.get(), new CAirport("SME", true), new CAirport("SMP", true));
    // The airports are swapped, so both sites are in use again. An old reference that was not
    // released would show here as 2.
    EXPECT_EQ(manager.PrintSites(), "0: SMP, 1 ai ref, 0 subs\n1: SME, 1 ai ref, 0 subs\n");
    pilot->SetAirplane(world->airplane.get());
    // Setting the airplane alone drops both references; the sites themselves stay in the manager's
    // list.
    EXPECT_EQ(manager.PrintSites(), "0: SMP, 0 ai ref, 0 subs\n1: SME, 0 ai ref, 0 subs\n");
    EXPECT_EQ(pilot->phase, CAIPilot::kPhaseStartEngines);
}

TEST_F(PilotMendsTest, AnUnknownAirportOrNoRadioEndsTheReadPilot)
{
    struct Case {
        const char* start;
        bool radio;
    };
    // Each case has one cause of failure: an unknown start airport with a radio, then a known one
    // without.
    const Case cases[] = {{"XXX", true}, {"SMP", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        gComRadioOne = c.radio ? &radio : nullptr;
        CAIPilot read;
        read.SetAirplane(world->airplane.get());
        readPilotText(read, std::string("<bgno>\n<strt>\n") + c.start + "\n<end_>\nSME\n<phas>\n16\n<endo>\n");
        // The failure is told by the goal's status and not by an exception.
        EXPECT_EQ(mendThrow([&] { read.ResolveSites(); }), "");
        EXPECT_EQ(read.status, CPilotGoal::kStatusFailure);
    }
}

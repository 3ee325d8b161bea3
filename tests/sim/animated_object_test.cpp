// Animated objects on a fixed frame of 0.1 s: the chain and its actions at
// the end, the rates and the heading, the sounds through a recording sound
// hook, and the items read from a stream.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "rigid_body_fixture.h"
#include "sim/objects/animated_object.h"
#include "sim/objects/object_sound.h"
#include "sim/sim_stream.h"

namespace {

using body_test::kOrigin;
using body_test::kPi;

// One call to the sound hooks. The events are kept in the order of the calls, so a test can check
// what came first.
struct SSoundEvent {
    std::string what; // "start", "stop"
    std::string file;
    int32_t handle;
};

std::vector<SSoundEvent> gEvents;
std::vector<bool> gPlaying; // by handle - 1
// Stop is given only a handle; this list, with the same index as gPlaying, supplies the file name
// for its event.
std::vector<std::string> gFiles;

int32_t fakeStart(const char* file, const SPosition&, double)
{
    gPlaying.push_back(true);
    gFiles.push_back(file);
    // The size after the push, so the first handle is 1 and 0 is not given out. A file started
    // twice gets two handles.
    const int32_t handle = static_cast<int32_t>(gPlaying.size());
    gEvents.push_back({"start", file, handle});
    return handle;
}

void fakeStop(int32_t handle)
{
    // The handle must be one that fakeStart returned, since it is used as an index without a
    // check.
    gPlaying[handle - 1] = false;
    gEvents.push_back({"stop", gFiles[handle - 1], handle});
}

class AnimatedObjectTest : public ::testing::Test, protected body_test::WorldFixture {
protected:
    void SetUp() override
    {
        // The whole table is saved here and put back in TearDown, as the hooks are global.
        mSaved = gObjectSoundHooks;
        gObjectSoundHooks.start = &fakeStart;
        gObjectSoundHooks.stop = &fakeStop;
        // A sound counts as playing until it is stopped: the fake has no length of its own for any
        // file, so even a one-shot goes on.
        gObjectSoundHooks.isPlaying = [](int32_t handle) { return gPlaying[handle - 1] ? 1 : 0; };
        gObjectSoundHooks.move = [](int32_t, const SPosition&) {};
        // Cleared for each test, so that handles start at 1 again and event counts hold for one
        // test alone.
        gEvents.clear();
        gPlaying.clear();
        gFiles.clear();
    }
    void TearDown() override { gObjectSoundHooks = mSaved; }

public:
    // A segment of the given seconds from kOrigin moved by `from` to `to` (feet).
    static CAnimationSegment* Segment(const char* id, const SVector& from, const SVector& to, double seconds)
    {
        // The segment is a bare pointer that the caller must pass on; Make gives it to an object
        // through AppendSegment.
        auto* segment = new CAnimationSegment;
        segment->id = STag::fromChars(id);
        segment->start = kOrigin.OffsetBy(from);
        segment->end = kOrigin.OffsetBy(to);
        segment->seconds = seconds;
        // Works out the rates from start, end and seconds, and the heading offset in radians. It
        // must come after the fields are set, and again if one of them is changed later.
        segment->EndRead();
        return segment;
    }

protected:
    static std::unique_ptr<CAnimatedObject> Make(int32_t action, std::vector<CAnimationSegment*> segments,
        const char* current = nullptr)
    {
        // The action and the name of the current segment are given the way a file gives them, so
        // the object's own reader sets them.
        std::string text = "<bgno>\n<actn>\n" + std::to_string(action) + "\n";
        if (current) text += std::string("<crnt>\n") + current + "\n";
        text += "<endo>\n";
        auto object = std::make_unique<CAnimatedObject>();
        // The segments are appended before the text is read, so the chain is complete when the
        // action and the current name arrive.
        for (CAnimationSegment* segment : segments) object->AppendSegment(segment);
        sim_test::readObject(*object, text, kSituationStream);
        // The object moves by rates from where it stands, so it must begin at the start of its
        // segment. With no current segment it is put at kOrigin.
        object->SetPosition(object->GetCurrentSegment() ? object->GetCurrentSegment()->start : kOrigin);
        object->Initialize();
        return object;
    }

    // Frames until the current segment's id changes (at most `limit`).
    static int RunUntilSwitch(CAnimatedObject& object, int limit = 1000)
    {
        // The state is taken before the first frame. The segment may become null on the way, which
        // counts as a change as well.
        const STag before = object.GetCurrentId();
        const CAnimationSegment* segment = object.GetCurrentSegment();
        const int32_t direction = object.GetDirection();
        for (int frame = 1; frame <= limit; ++frame) {
            RunFrame(object);
            // The direction is compared too, because a turn at the end of the chain keeps the same
            // segment and id.
            if (object.GetCurrentSegment() != segment || object.GetCurrentId() != before ||
                object.GetDirection() != direction)
                return frame;
        }
        // A limit of 1000 frames is 100 s at 0.1 s a frame, far more than a leg of 10 s needs.
        // Callers ask for a result above 0, so -1 fails the test instead of hanging it.
        return -1;
    }

    SObjectSoundHooks mSaved;
};

// 600 ft north in 10 s, then 600 ft east in 10 s (6 arc-seconds of latitude
// per second: the 10" reach is met in the last two frames or so).
std::vector<CAnimationSegment*> TwoLegs()
{
    // In these offsets z is north and x is east. The second leg starts where the first ends, so
    // the object passes from one to the other without a jump.
    return {AnimatedObjectTest::Segment("AAAA", SVector(), SVector(0, 0, 6000), 10.0),
        AnimatedObjectTest::Segment("BBBB", SVector(0, 0, 6000), SVector(6000, 0, 6000), 10.0)};
}

TEST_F(AnimatedObjectTest, LoopRunsFirstSecondFirstWithoutEnd)
{
    auto object = Make(CAnimatedObject::kLoop, TwoLegs());
    // The chain is closed to a ring in both directions. A walk along next must therefore stop at
    // the last segment, as it meets no null.
    EXPECT_EQ(object->GetLastSegment()->next, object->GetFirstSegment());
    EXPECT_EQ(object->GetFirstSegment()->previous, object->GetLastSegment());
    // The object starts on AAAA, so the first switch leads to BBBB. Four switches cross the
    // closing link from last to first twice.
    const char* expected[] = {"BBBB", "AAAA", "BBBB", "AAAA"};
    for (const char* id : expected) {
        ASSERT_GT(RunUntilSwitch(*object), 0);
        EXPECT_EQ(object->GetCurrentId(), STag::fromChars(id));
    }
}

TEST_F(AnimatedObjectTest, TurnBackRunsTheChainBackAndRatesChangeSign)
{
    auto object = Make(CAnimatedObject::kTurnBack, TwoLegs());
    CAnimationSegment* first = object->GetFirstSegment();
    CAnimationSegment* second = object->GetLastSegment();
    // An arc-second of latitude is about 101.27 ft, so 6000 ft are some 59.2 arc-seconds, or 5.9 a
    // second over 10 s.
    EXPECT_NEAR(first->latitudeRate, 6000.0 / 101.27 / 10.0, 0.2); // about 6"/s north
    // Kept before the first turn, since the rates in the segments themselves are changed by it.
    const double firstRate = first->latitudeRate;
    const double secondRate = second->longitudeRate;
    ASSERT_GT(RunUntilSwitch(*object), 0); // onto the second
    EXPECT_EQ(object->GetCurrentSegment(), second);
    // The turn counts as a switch of its own: the direction goes from 0 to 1 while the segment
    // stays the second.
    ASSERT_GT(RunUntilSwitch(*object), 0); // the turn at the chain's end
    EXPECT_EQ(object->GetDirection(), 1);
    EXPECT_EQ(object->GetCurrentSegment(), second);
    // All segments change sign at the turn, so the first has its backward rate before the object
    // comes back to it.
    EXPECT_DOUBLE_EQ(first->latitudeRate, -firstRate);
    EXPECT_DOUBLE_EQ(second->longitudeRate, -secondRate);
    ASSERT_GT(RunUntilSwitch(*object), 0); // back onto the first
    EXPECT_EQ(object->GetCurrentSegment(), first);
    ASSERT_GT(RunUntilSwitch(*object), 0); // the turn at the start
    // The second turn changes the signs once more, which must give back the very values of the
    // start, or the object would drift from its path with each round.
    EXPECT_EQ(object->GetDirection(), 0);
    EXPECT_LT(object->GetPosition().AngularDistance(first->start), kSegmentEndReach);
    EXPECT_DOUBLE_EQ(first->latitudeRate, firstRate);
    EXPECT_DOUBLE_EQ(second->longitudeRate, secondRate);
}

TEST_F(AnimatedObjectTest, StopKeepsTheObjectAtTheEndAndSilencesIt)
{
    auto legs = TwoLegs();
    // The sounds are set before Make, so they are in place when the segment becomes current.
    legs[1]->continuousSound = "engine.wav";
    legs[1]->endSound = "horn.wav";
    auto object = Make(CAnimatedObject::kStop, legs);
    ASSERT_GT(RunUntilSwitch(*object), 0);
    // At this second switch there is no next segment: the current one becomes null and the id an
    // empty tag.
    ASSERT_GT(RunUntilSwitch(*object), 0);
    EXPECT_EQ(object->GetCurrentSegment(), nullptr);
    EXPECT_EQ(object->GetCurrentId(), STag());
    const SPosition stopped = object->GetPosition();
    // The object stays where it came within reach of the end; it is not moved onto the end point,
    // so the check allows that distance.
    EXPECT_LE(stopped.AngularDistance(legs[1]->end), kSegmentEndReach);
    // Two more seconds of frames. The position must not change at all, hence the exact comparison
    // below.
    for (int i = 0; i < 20; ++i) RunFrame(*object);
    EXPECT_EQ(object->GetPosition().latitude, stopped.latitude);
    EXPECT_EQ(object->GetPosition().longitude.value(), stopped.longitude.value());
    // The engine started with the segment, and at the end the horn played and
    // the engine stopped, each once.
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[0].what + gEvents[0].file, "startengine.wav");
    EXPECT_EQ(gEvents[1].what + gEvents[1].file, "starthorn.wav");
    EXPECT_EQ(gEvents[2].what + gEvents[2].file, "stopengine.wav");
}

TEST_F(AnimatedObjectTest, FinishStopsAndFlagsTheObjectForRemoval)
{
    auto object = Make(CAnimatedObject::kFinish, TwoLegs());
    ASSERT_GT(RunUntilSwitch(*object), 0);
    // Passing from the first leg to the second must not set the flag; that belongs to the end of
    // the chain.
    EXPECT_FALSE(object->IsRemovePending());
    ASSERT_GT(RunUntilSwitch(*object), 0);
    EXPECT_EQ(object->GetCurrentSegment(), nullptr);
    // The object is only marked. It still exists here, held by the unique_ptr, so it can be asked.
    EXPECT_TRUE(object->IsRemovePending());
}

TEST_F(AnimatedObjectTest, LeavingBackwardStopsTheContinuousSoundWithoutTheEndSound)
{
    auto legs = TwoLegs();
    legs[1]->continuousSound = "engine.wav";
    legs[1]->endSound = "horn.wav";
    auto object = Make(CAnimatedObject::kTurnBack, legs);
    ASSERT_GT(RunUntilSwitch(*object), 0); // onto the second: engine starts
    ASSERT_GT(RunUntilSwitch(*object), 0); // turn: horn, engine stops
    ASSERT_GT(RunUntilSwitch(*object), 0); // back onto the first
    int horns = 0;
    // The comparison adds 1 or 0, so this counts the horn's events.
    for (const SSoundEvent& event : gEvents) horns += event.file == "horn.wav";
    // The one horn comes from the turn at the forward end. A second would mean that leaving the
    // segment at its start had played the end sound.
    EXPECT_EQ(horns, 1);
    EXPECT_EQ(gEvents.back().what, "stop");
    EXPECT_EQ(gEvents.back().file, "engine.wav");
    // The engine of the segment left backward does not stay behind (the horn
    // is a one-shot the fake never ends).
    for (size_t i = 0; i < gFiles.size(); ++i)
        if (gFiles[i] == "engine.wav") {
            // Every start has its own handle, so all starts of the engine are looked at, not just
            // the latest one.
            EXPECT_FALSE(gPlaying[i]) << i;
        }
}

TEST_F(AnimatedObjectTest, CurrentNamesTheSegmentToStartWith)
{
    auto object = Make(CAnimatedObject::kStop, TwoLegs(), "BBBB");
    EXPECT_EQ(object->GetCurrentSegment(), object->GetLastSegment());
    // A name that no segment has is no error: the object begins with the first segment.
    auto unknown = Make(CAnimatedObject::kStop, TwoLegs(), "ZZZZ");
    EXPECT_EQ(unknown->GetCurrentSegment(), unknown->GetFirstSegment());
}

TEST_F(AnimatedObjectTest, TenSecondClimbOf1000FeetGives100FeetPerSecond)
{
    auto* climb = Segment("UPUP", SVector(), SVector(0, 1000, 0), 10.0);
    // The rate is ready as soon as EndRead has run: 1000 ft over 10 s. No object is needed for it.
    EXPECT_DOUBLE_EQ(climb->altitudeRate, 100.0);
    auto object = Make(CAnimatedObject::kStop, {climb});
    const double start = object->GetPosition().altitude;
    RunFrame(*object);
    // A frame of 0.1 s at 100 ft a second climbs 10 ft.
    EXPECT_NEAR(object->GetPosition().altitude - start, 10.0, 1e-6); // the frame time is a float
}

TEST_F(AnimatedObjectTest, HeadingFollowsTheCourseWithItsOffset)
{
    struct Case {
        double offset;   // degrees
        double expected; // radians
    };
    // The course is east, 90 degrees. With 180 added it is 270, and with 270 added it is 360,
    // which is the same heading as 0.
    const Case cases[] = {{0.0, kPi / 2.0}, {180.0, 3.0 * kPi / 2.0}, {270.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        auto* east = Segment("EAST", SVector(), SVector(6000, 0, 0), 10.0);
        east->headingOffset = c.offset;
        // Segment has already called EndRead with an offset of 0, so the radians must be worked
        // out again from the new value.
        east->EndRead();
        auto object = Make(CAnimatedObject::kStop, {east});
        // The heading is set while the object moves, so one frame has to run before it is checked.
        RunFrame(*object);
        // The remainder lies between -pi and pi, so a heading just below a full turn counts as
        // close to 0.
        const double heading = std::remainder(object->GetAngles().y - c.expected, 2.0 * kPi);
        EXPECT_NEAR(heading, 0.0, 1e-3);
    }
}

TEST_F(AnimatedObjectTest, ASegmentEndsWhenItsTimeIsUsedUp)
{
    // 20 ft in 0.25 s steps over the 10" reach without entering it.
    gSituation->SetFrameSeconds(1.0f);
    // The leg lasts 1.5 s and a frame is a full second. The first frame leaves 0.5 s, and the
    // second uses that up, so the switch comes in frame 2.
    auto object = Make(CAnimatedObject::kStop, {Segment("FAST", SVector(), SVector(0, 0, 100000), 1.5)});
    EXPECT_EQ(RunUntilSwitch(*object, 5), 2);
    EXPECT_EQ(object->GetCurrentSegment(), nullptr);
}

TEST_F(AnimatedObjectTest, InitializeGivesAZeroMaximumStepAQuarterSecond)
{
    auto object = Make(CAnimatedObject::kLoop, TwoLegs());
    EXPECT_EQ(object->GetMaxStep(), kAnimatedMaxStep);
    // Initialize also takes the reference position from the place the object was given before it,
    // which is why Make sets the position first.
    EXPECT_EQ(object->GetReferencePosition().latitude, object->GetPosition().latitude);
}

TEST_F(AnimatedObjectTest, StreamItemsAndBadValues)
{
    struct Case {
        const char* action;
        int32_t expected;
    };
    // Actions 0 to 3 are legal. Values outside, such as 4 and -1, are replaced by 2.
    const Case cases[] = {{"0", 0}, {"3", 3}, {"4", 2}, {"-1", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string text = std::string("<bgno>\n<actn>\n") + c.action +
            "\n<anim>\n<bgno>\n<id__>\nSEG1\n<strt>\n47-0-0N\n122-0-0W\n100\n<end_>\n47-0-10N\n122-0-0W\n300\n"
            "<secs>\n-2\n<hrot>\n90\n<snap>\n<cvol>\n0.5\n<endo>\n"
            "<anim>\n<bgno>\n<id__>\nSEG2\n<secs>\n4\n<endo>\n<crnt>\nSEG2\n<endo>\n";
        CAnimatedObject object;
        sim_test::readObject(object, text, kSituationStream);
        EXPECT_EQ(object.GetAction(), c.expected);
        CAnimationSegment* first = object.GetFirstSegment();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->id, STag::fromChars("SEG1"));
        // The time is divided by when the rates are worked out, so a negative one is not taken and
        // the segment keeps 1 second.
        EXPECT_EQ(first->seconds, 1.0); // -2 refused
        // With that 1 second the rates equal the distances: 10 arc-seconds of latitude and 300 -
        // 100 = 200 ft. The reader works them out, as Initialize is not called here.
        EXPECT_NEAR(first->latitudeRate, 10.0, 1e-9);
        EXPECT_NEAR(first->altitudeRate, 200.0, 1e-9);
        EXPECT_NEAR(first->headingOffsetRadians, kPi / 2.0, 1e-12);
        // The snap item has no value line; its presence alone sets the flag.
        EXPECT_TRUE(first->snap);
        EXPECT_EQ(first->continuousVolume, 0.5);
        EXPECT_EQ(object.GetLastSegment()->seconds, 4.0);
        // The current item follows the segments in this text and names SEG2, so it must win over
        // the first segment.
        EXPECT_EQ(object.GetCurrentSegment(), object.GetLastSegment());
    }
}

TEST_F(AnimatedObjectTest, AStreamBrokenInsideASegmentLeavesNothingBehind)
{
    // The segment's reader meets a damaged tag line and the read is given up:
    // the half-read segment must not be lost (the leak check sees it).
    const std::string text = "<bgno>\n<actn>\n1\n<anim>\n<bgno>\n<id__>\nLEG1\n\xff\xff\xff\xfft>\n37-30-0no>\n";
    CAnimatedObject object;
    try {
        // The read may throw or simply end; both are accepted. What counts is the state of the
        // object afterwards.
        sim_test::readObject(object, text, kSituationStream);
    } catch (const VRK_WinException&) {
    }
    // Action 1 leaves the chain open, so this walk ends at null. A segment that made it into the
    // chain must point back to the object.
    for (CAnimationSegment* segment = object.GetFirstSegment(); segment; segment = segment->next)
        EXPECT_EQ(segment->owner, &object);
}

// Everything the reader takes is written back: a scenery stream, in text and
// in binary form, gives the same action, segments and current segment, and
// a second pass writes the same bytes.
TEST_F(AnimatedObjectTest, WrittenItemsReadBackAsTheSameObject)
{
    // Each kind of item occurs at least once, and most values differ from each other, so two items
    // that were mixed up would show.
    const std::string source = "<bgno>\n<actn>\n1\n"
        "<anim>\n<bgno>\n<id__>\nLEG1\n<strt>\n47-0-0N\n122-0-0W\n100\n<end_>\n47-0-10N\n122-0-0W\n300\n"
        "<secs>\n12.5\n<hrot>\n90\n<snap>\n<csfx>\nhorn.wav\n<cvol>\n0.5\n<ssfx>\nbell.wav\n<endo>\n"
        "<anim>\n<bgno>\n<id__>\nLEG2\n<strt>\n47-0-10N\n122-0-0W\n300\n<end_>\n47-0-10N\n121-59-50W\n250\n"
        "<secs>\n4\n<esfx>\nstop.wav\n<evol>\n0.25\n<svol>\n0.75\n<endo>\n"
        "<crnt>\nLEG2\n<endo>\n";
    CAnimatedObject original;
    sim_test::readObject(original, source, kSituationStream);
    ASSERT_NE(original.GetFirstSegment(), nullptr);
    ASSERT_EQ(original.GetFirstSegment()->next, original.GetLastSegment());

    auto segments = [](const CAnimatedObject& object) {
        std::vector<const CAnimationSegment*> list;
        for (const CAnimationSegment* s = object.GetFirstSegment(); s; s = s->next) {
            list.push_back(s);
            // In a ring next is not null after the last segment, so the walk has to end here.
            if (s == object.GetLastSegment()) break;
        }
        return list;
    };
    for (const int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode == kTextStream ? "text" : "binary");
        const std::string written = sim_test::writeObject(original, kSituationStream, mode);
        CAnimatedObject copy;
        sim_test::readObject(copy, written, kSituationStream, mode);
        EXPECT_EQ(copy.GetAction(), CAnimatedObject::kTurnBack);
        EXPECT_EQ(copy.GetCurrentId(), STag::fromChars("LEG2"));
        EXPECT_EQ(copy.GetCurrentSegment(), copy.GetLastSegment());
        const auto expected = segments(original);
        const auto actual = segments(copy);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            const CAnimationSegment& a = *actual[i];
            const CAnimationSegment& e = *expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(a.id, e.id);
            // Start and end get the same checks. Altitude is compared exactly, the two angles only
            // within 0.05 arc-seconds.
            for (const auto& [got, want] : {std::pair{&a.start, &e.start}, std::pair{&a.end, &e.end}}) {
                // Positions go through the file's degree, minute and second texts.
                EXPECT_NEAR(got->latitude, want->latitude, 0.05);
                EXPECT_NEAR(got->longitude.value(), want->longitude.value(), 0.05);
                EXPECT_EQ(got->altitude, want->altitude);
            }
            EXPECT_EQ(a.seconds, e.seconds);
            EXPECT_EQ(a.headingOffset, e.headingOffset);
            EXPECT_EQ(a.snap, e.snap);
            EXPECT_STREQ(a.continuousSound.getText(), e.continuousSound.getText());
            EXPECT_STREQ(a.startSound.getText(), e.startSound.getText());
            EXPECT_STREQ(a.endSound.getText(), e.endSound.getText());
            EXPECT_EQ(a.continuousVolume, e.continuousVolume);
            EXPECT_EQ(a.startVolume, e.startVolume);
            EXPECT_EQ(a.endVolume, e.endVolume);
            // The rates come from positions that went through the text, so they carry its
            // rounding: LEG1 has about 10 / 12.5 = 0.8 arc-seconds a second.
            EXPECT_NEAR(a.latitudeRate, e.latitudeRate, 0.05);
            EXPECT_NEAR(a.longitudeRate, e.longitudeRate, 0.05);
        }
        // Compares the bytes of a second pass, which shows that the rounding does not add up each
        // time a file is saved.
        EXPECT_EQ(sim_test::writeObject(copy, kSituationStream, mode), written);
    }
    // A ring (action 0) is written once round, not for ever.
    CAnimatedObject ring;
    sim_test::readObject(ring, "<bgno>\n<actn>\n0\n<anim>\n<bgno>\n<id__>\nONLY\n<endo>\n<endo>\n", kSituationStream);
    // A ring of one segment is the tightest case: its next is the segment itself.
    ASSERT_EQ(ring.GetLastSegment()->next, ring.GetFirstSegment());
    CAnimatedObject ringCopy;
    sim_test::readObject(ringCopy, sim_test::writeObject(ring, kSituationStream), kSituationStream);
    ASSERT_NE(ringCopy.GetFirstSegment(), nullptr);
    // First and last being the same segment shows that it was written once; a second copy in the
    // stream would have made the chain longer.
    EXPECT_EQ(ringCopy.GetFirstSegment(), ringCopy.GetLastSegment());
    EXPECT_EQ(ringCopy.GetFirstSegment()->id, STag::fromChars("ONLY"));
}

TEST_F(AnimatedObjectTest, FactoryMakesAnimatedObjects)
{
    const CreationCallback create = getTypeCreator('wobj', 'anim');
    ASSERT_NE(create, nullptr);
    std::unique_ptr<CStreamableObject> made(create());
    // The cast checks the real type of the new object, since the creator returns it as the base
    // class.
    ASSERT_NE(dynamic_cast<CAnimatedObject*>(made.get()), nullptr);
}

} // namespace

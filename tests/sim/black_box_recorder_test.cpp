// The black-box recorder: its ring of records over a byte buffer, the
// interpolated replay, the replay commands and the entry's encoding.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/objects/event_message.h"
#include "foundation/streams/memory_stream.h"
#include "sim/situation.h"
#include "sim/vehicle/black_box_entry.h"
#include "sim/vehicle/black_box_recorder.h"

namespace {

// Gives each test a situation of its own under the global pointer, because the recorder stamps its
// records with that situation's clock; SetClock is how a test moves time.
class BlackBoxRecorderTest : public ::testing::Test {
protected:
    BlackBoxRecorderTest()
    {
        mPrevious = gSituation;
        gSituation = mSituation.get();
    }
    // The destructor body runs before the members go, so the global points back to the earlier
    // situation before mSituation is freed.
    ~BlackBoxRecorderTest() override { gSituation = mPrevious; }

    void SetClock(int32_t ms) { mSituation->SetSituationClock(ms); }

    // An entry whose every quantity is `value`; the position ints carry `flag`.
    static CBlackBoxBasicEntry Entry(double value, int32_t flag = 0)
    {
        CBlackBoxBasicEntry entry;
        entry.cgPosition = SPosition(value, value, value, flag);
        entry.velocity = SVector(value, value, value);
        entry.modelPosition = SPosition(value, value, value, flag);
        entry.angles = SVector(value, value, value);
        entry.angularVelocity = SVector(value, value, value);
        for (float& c : entry.controls) c = static_cast<float>(value);
        return entry;
    }

    // Adds an entry of `value` at each of the times.
    static void AddAt(CBlackBoxRecorder& recorder, BlackBoxRecorderTest& test, std::initializer_list<int32_t> times)
    {
        // The clock has to be set before Add, which takes the record's time from it. Each entry's
        // value equals its time, so an interpolated value reads directly as milliseconds: 650.0
        // means the moment 650.
        for (int32_t t : times) {
            test.SetClock(t);
            recorder.Add(Entry(t));
        }
    }

    // The cast is unchecked, so the entry must be a basic one. One component is enough, since
    // Entry gives every quantity the same value.
    static double Value(CBlackBoxEntry* entry) { return static_cast<CBlackBoxBasicEntry*>(entry)->velocity.x; }

    std::unique_ptr<CSituation> mSituation = std::make_unique<CSituation>();
    CSituation* mPrevious = nullptr;
    CEventHandler mOwner;
};

TEST_F(BlackBoxRecorderTest, EntryEncodesInto152OfIts161BytesAndReadsBack)
{
    CBlackBoxBasicEntry entry = Entry(3.25, 7);
    entry.tag = 'basc';
    EXPECT_EQ(entry.GetSize(), 161);
    CMemoryStream out(200, 'none', false, kBinaryStream);
    entry.Write(out);
    // The sum is 4 bytes of tag, two positions of 28, three vectors of 24 and five floats of 4: 4
    // + 56 + 72 + 20 = 152. The ring still reserves the 161 that GetSize reports.
    EXPECT_EQ(out.GetPosition(), 152);
    // Bounded to its slot, a short slot stops the writer at its end.
    char small[100] = {};
    CMemoryStream bounded(small, 100, 'none', false, kBinaryStream);
    entry.Write(bounded);
    EXPECT_LE(bounded.GetPosition(), 100);

    // The reader gets exactly the 152 bytes written, so a read that needed the rest of the slot
    // would show in the last control.
    CMemoryStream in(out.GetBuffer(), 152, 'none', false, kBinaryStream);
    CBlackBoxBasicEntry back;
    back.Read(in);
    EXPECT_EQ(back.tag.getCode(), CBlackBoxBasicEntry::kTag);
    EXPECT_EQ(back.cgPosition.flag, 7);
    EXPECT_DOUBLE_EQ(back.modelPosition.altitude, 3.25);
    EXPECT_DOUBLE_EQ(back.angularVelocity.z, 3.25);
    EXPECT_FLOAT_EQ(back.controls[4], 3.25f);
}

TEST_F(BlackBoxRecorderTest, AMinuteAtTenAnEntryKeeps567RecordsOver56Point6Seconds)
{
    CBlackBoxRecorder recorder(&mOwner, 100000);
    EXPECT_EQ(recorder.GetIndexCapacity(), 568);
    // 601 entries go in and 567 stay, because the ring keeps one of its 568 slots free. The oldest
    // 34 are dropped, leaving times 3400 to 60000: 566 gaps of 100 ms, or 56600.
    for (int32_t t = 0; t <= 60000; t += 100) AddAt(recorder, *this, {t});
    EXPECT_EQ(recorder.GetLiveCount(), 567);
    const auto& oldest = recorder.RecordAt(recorder.GetHead());
    // The tail is the slot to be filled next. Adding the capacity less one, modulo the capacity,
    // steps back to the newest record without going negative when the tail is 0.
    const auto& newest = recorder.RecordAt((recorder.GetTail() + 567) % 568);
    EXPECT_EQ(newest.time - oldest.time, 56600);
    EXPECT_EQ(newest.time, 60000);
}

TEST_F(BlackBoxRecorderTest, EntriesCloserThanATenthOfASecondStoreOnce)
{
    CBlackBoxRecorder recorder(&mOwner, 100000);
    // The gap counts from the last stored record, not from the last attempt: 1099 is dropped at 99
    // ms, and 1100 is stored because it lies 100 ms after 1000.
    AddAt(recorder, *this, {1000, 1099});
    EXPECT_EQ(recorder.GetLiveCount(), 1);
    AddAt(recorder, *this, {1100});
    EXPECT_EQ(recorder.GetLiveCount(), 2);
}

TEST_F(BlackBoxRecorderTest, HalfwayBetweenTwoRecordsEveryQuantityIsTheMeanButTheIntAndTag)
{
    CBlackBoxRecorder recorder(&mOwner, 100000);
    SetClock(1000);
    recorder.Add(Entry(10.0, 3));
    SetClock(1200);
    recorder.Add(Entry(20.0, 9));
    // The argument is milliseconds after the oldest record, so 100 means clock time 1100, midway
    // between 1000 and 1200. The caller owns the returned entry. The flags 3 and 9 are not
    // averaged to 6 but come back as 0.
    std::unique_ptr<CBlackBoxEntry> entry(recorder.GetEntryAt(100));
    ASSERT_NE(entry, nullptr);
    const auto& mean = static_cast<const CBlackBoxBasicEntry&>(*entry);
    EXPECT_EQ(mean.tag.getCode(), CBlackBoxBasicEntry::kTag);
    EXPECT_EQ(mean.cgPosition.flag, 0);
    EXPECT_EQ(mean.modelPosition.flag, 0);
    for (double v : {mean.cgPosition.latitude, mean.cgPosition.longitude.value(), mean.cgPosition.altitude,
             mean.velocity.y, mean.modelPosition.altitude, mean.angles.z, mean.angularVelocity.x})
        EXPECT_DOUBLE_EQ(v, 15.0);
    for (float c : mean.controls) EXPECT_FLOAT_EQ(c, 15.0f);
}

TEST_F(BlackBoxRecorderTest, EntriesAtTheEndsAndBeyond)
{
    CBlackBoxRecorder recorder(&mOwner, 100000);
    // Empty: nothing, and replay pauses.
    EXPECT_EQ(recorder.GetEntryAt(0), nullptr);
    recorder.Play();
    EXPECT_EQ(recorder.Advance(100), nullptr);
    EXPECT_TRUE(recorder.IsPaused());

    AddAt(recorder, *this, {500});
    std::unique_ptr<CBlackBoxEntry> only(recorder.GetEntryAt(0));
    ASSERT_NE(only, nullptr);
    EXPECT_DOUBLE_EQ(Value(only.get()), 500.0);
    // A lone record answers only at its own time; there is no second one to interpolate towards.
    EXPECT_EQ(recorder.GetEntryAt(1), nullptr);

    AddAt(recorder, *this, {600, 700});
    // The last valid time is newest less oldest, 700 - 500 = 200, and it is included.
    std::unique_ptr<CBlackBoxEntry> last(recorder.GetEntryAt(200));
    ASSERT_NE(last, nullptr);
    EXPECT_DOUBLE_EQ(Value(last.get()), 700.0);
    EXPECT_EQ(recorder.GetEntryAt(201), nullptr);

    // Forward past the end: null and paused.
    recorder.GoToStart();
    recorder.Play();
    // From 0, a step of 150 reaches clock time 650, between the records of 600 and 700. The next
    // step would reach 250, beyond the last valid 200.
    std::unique_ptr<CBlackBoxEntry> inside(recorder.Advance(150));
    ASSERT_NE(inside, nullptr);
    EXPECT_DOUBLE_EQ(Value(inside.get()), 650.0);
    EXPECT_FALSE(recorder.IsPaused());
    EXPECT_EQ(recorder.Advance(100), nullptr);
    EXPECT_TRUE(recorder.IsPaused());

    // Reverse below 0 clamps to the oldest record and pauses.
    recorder.Reverse();
    // Overrunning the start differs from overrunning the end: the time is clamped and an entry
    // still comes back, here the record of 500.
    std::unique_ptr<CBlackBoxEntry> first(recorder.Advance(10000));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(recorder.GetReplayTime(), 0);
    EXPECT_DOUBLE_EQ(Value(first.get()), 500.0);
    EXPECT_TRUE(recorder.IsPaused());
}

TEST_F(BlackBoxRecorderTest, PlayPressesDoubleTheSpeedUpToEight)
{
    CBlackBoxRecorder recorder(&mOwner, 100000);
    const int32_t expected[] = {1, 2, 4, 8, 8};
    for (int32_t speed : expected) {
        recorder.Play();
        EXPECT_EQ(recorder.GetSpeed(), speed);
    }
    EXPECT_EQ(recorder.GetMode(), CBlackBoxRecorder::kPlaying);
    // Another direction starts again at 1; a second pause resets the speed.
    recorder.Reverse();
    EXPECT_EQ(recorder.GetSpeed(), 1);
    // The second press in the same direction doubles to 2. The first pause keeps that speed, so a
    // replay can be held without losing it.
    recorder.Reverse();
    recorder.Pause();
    EXPECT_EQ(recorder.GetSpeed(), 2);
    recorder.Pause();
    EXPECT_EQ(recorder.GetSpeed(), 1);
}

TEST_F(BlackBoxRecorderTest, ReplayMasksTheOwnersEventsAndRestartRecordsAfresh)
{
    CBlackBoxRecorder recorder(&mOwner, 100000);
    AddAt(recorder, *this, {0, 100, 200, 300});
    // Jumping to the end also leaves recording: the owner's event mask changes to the replay one.
    // With the first record at 0, replay times and clock times are equal here.
    recorder.GoToEnd();
    EXPECT_EQ(mOwner.GetEventMask(), kReplayEventMask);
    EXPECT_EQ(recorder.GetReplayTime(), 300);
    EXPECT_TRUE(recorder.IsReplaying());
    recorder.GoToStart();
    EXPECT_EQ(recorder.GetReplayTime(), 0);
    EXPECT_TRUE(recorder.IsPaused());
    // Restart empties the ring as well as switching the mask back, so nothing can be replayed
    // until new entries arrive.
    recorder.Restart();
    EXPECT_EQ(mOwner.GetEventMask(), kRecordingEventMask);
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_EQ(recorder.GetLiveCount(), 0);
    EXPECT_EQ(recorder.GetEntryAt(0), nullptr);
}

TEST_F(BlackBoxRecorderTest, AnEntryThatNoLongerFitsGoesToTheBufferStartKeepingTheRecordBefore)
{
    // Three records in the index (two live), bytes for three entries and 50 over.
    CBlackBoxRecorder recorder(&mOwner, 0);
    // 161 * 3 + 50 = 533 bytes, which gives three index slots.
    recorder.SetCapacity(161 * 3 + 50);
    ASSERT_EQ(recorder.GetIndexCapacity(), 3);
    AddAt(recorder, *this, {0, 100, 200});
    EXPECT_EQ(recorder.GetWritePosition(), 3 * 161);
    EXPECT_EQ(recorder.GetLiveCount(), 2);
    // After 483 bytes only 50 remain, too few for 161, so the entry goes to offset 0 and the write
    // position becomes 161. It overwrites the entry of time 0, whose record had already left the
    // ring.
    AddAt(recorder, *this, {300});
    EXPECT_EQ(recorder.GetWritePosition(), 161);
    EXPECT_EQ(recorder.GetLiveCount(), 2);
    const auto& newest = recorder.RecordAt((recorder.GetTail() + 2) % 3);
    EXPECT_EQ(newest.offset, 0);
    EXPECT_EQ(newest.time, 300);
    const auto& before = recorder.RecordAt(recorder.GetHead());
    EXPECT_EQ(before.time, 200);
    EXPECT_EQ(before.offset, 2 * 161);
    // The two live records lie at opposite ends of the buffer, yet interpolate as neighbours:
    // halfway from 200 to 300 is 250.
    std::unique_ptr<CBlackBoxEntry> entry(recorder.GetEntryAt(50));
    ASSERT_NE(entry, nullptr);
    EXPECT_DOUBLE_EQ(Value(entry.get()), 250.0);
}

TEST_F(BlackBoxRecorderTest, DurationSizesTheRingByTheEntryKind)
{
    CBlackBoxRecorder recorder(&mOwner, 0);
    // 60 seconds at ten entries a second make 600 slots, and the count is the same for another
    // entry kind. At five a second, 10 seconds make 50.
    recorder.SetDuration(60, 'basc');
    EXPECT_EQ(recorder.GetIndexCapacity(), 600);
    recorder.SetDuration(60, 'othr');
    EXPECT_EQ(recorder.GetIndexCapacity(), 600);
    recorder.SetRate(5);
    recorder.SetDuration(10, 'basc');
    EXPECT_EQ(recorder.GetIndexCapacity(), 50);
}

} // namespace

/*
 * Keeps the newest snapshots of a vehicle in two rings and replays them. Add writes an entry's
 * bytes into mBuffer and notes offset, size and time in mIndex, where the slots from mHead up to
 * but not including mTail are live. In replay, Advance moves mReplayTime, counted in ms from the
 * oldest live record, by the frame's ms times the speed and returns the state there. Restart
 * empties the index and goes back to recording.
 */
#include "sim/vehicle/black_box_recorder.h"

#include <memory>

#include "foundation/objects/event_message.h"
#include "foundation/streams/memory_stream.h"
#include "shell/controls/key_queue.h"
#include "sim/situation.h"
#include "sim/vehicle/black_box_entry.h"

SSoundSwitchHooks gSoundSwitchHooks;

int32_t getSoundSwitch() { return gSoundSwitchHooks.get ? gSoundSwitchHooks.get() : 1; }

void setSoundSwitch(int32_t on)
{
    if (gSoundSwitchHooks.set) gSoundSwitchHooks.set(on);
}

// A virtual call in a constructor runs this class's own SetCapacity, even if a derived class
// overrides it.
CBlackBoxRecorder::CBlackBoxRecorder(CEventHandler* owner, int32_t capacity)
    : mOwner(owner)
{
    SetCapacity(capacity);
}

// Drops all records. Counts below zero become 0, and with no index slots Add stores nothing.
void CBlackBoxRecorder::Allocate(int32_t bytes, int32_t records)
{
    mBuffer.assign(static_cast<size_t>(bytes > 0 ? bytes : 0), 0);
    mIndex.assign(static_cast<size_t>(records > 0 ? records : 0), SRecord());
    mWritePosition = 0;
    mHead = mTail = 0;
}

void CBlackBoxRecorder::SetCapacity(int32_t bytes) { Allocate(bytes, bytes / kBytesPerRecord); }

void CBlackBoxRecorder::SetDuration(int32_t seconds, STag entryTag)
{
    const int32_t perRecord =
        entryTag.getCode() == CBlackBoxBasicEntry::kTag ? kBytesPerRecord : kBytesPerSmallRecord;
    // Uses the current rate, so SetRate has to come first. At 10 a second, 60 s of basic entries
    // reserve 105600 bytes and 600 slots.
    const int32_t bytes = mRate * seconds * perRecord;
    Allocate(bytes, bytes / perRecord);
}

int32_t CBlackBoxRecorder::Wrap(int32_t slot) const
{
    const auto count = static_cast<int32_t>(mIndex.size());
    if (count == 0) return 0;
    // The remainder keeps the sign of slot, hence the correction below: of 600 slots, -1 becomes
    // 599.
    slot %= count;
    return slot < 0 ? slot + count : slot;
}

// Head equal to tail means empty, so one slot stays unused: 600 slots hold at most 599 records.
// With head 590 and tail 5 the count is 15.
int32_t CBlackBoxRecorder::GetLiveCount() const { return Wrap(mTail - mHead); }

void CBlackBoxRecorder::SetOwnerMask(int32_t mask)
{
    if (mOwner) mOwner->SetEventMask(mask);
}

void CBlackBoxRecorder::Restart()
{
    SetOwnerMask(kRecordingEventMask);
    gKeyReleaseQueue.Drain();
    // The bytes and the write position can stay, since no record refers to them any more.
    for (SRecord& record : mIndex) record = SRecord();
    mMode = kRecording;
    mHead = mTail = 0;
}

void CBlackBoxRecorder::Clear(int32_t slot)
{
    mIndex[static_cast<size_t>(slot)] = SRecord();
    // Clearing the oldest moves the head on, clearing the newest moves the tail back. A slot
    // between them is only blanked, and its size of 0 makes ClearCovering pass over it.
    if (slot == mHead && mHead != mTail) mHead = Wrap(mHead + 1);
    else if (Wrap(slot + 1) == mTail) mTail = slot;
}

void CBlackBoxRecorder::ClearCovering(int32_t position)
{
    // The live slots as they were before any clearing moved head or tail.
    const int32_t live = GetLiveCount();
    const int32_t first = mHead;
    for (int32_t i = 0; i < live; ++i) {
        const int32_t slot = Wrap(first + i);
        const SRecord& record = mIndex[static_cast<size_t>(slot)];
        if (record.size > 0 && record.offset <= position && position < record.offset + record.size) Clear(slot);
    }
}

void CBlackBoxRecorder::Add(const CBlackBoxEntry& entry)
{
    mMode = kRecording;
    if (mIndex.empty()) return;
    // Records carry the situation's millisecond clock.
    const int32_t now = gSituation ? gSituation->GetSituationClock() : 0;
    if (mHead != mTail) {
        const SRecord& newest = mIndex[static_cast<size_t>(Wrap(mTail - 1))];
        // Keeps records at least 1000 / mRate ms apart, 100 ms at a rate of 10. Without a
        // situation the clock reads 0, so nothing follows a first record at 0.
        if (now - newest.time < 1000 / mRate) return;
    }
    const int32_t size = entry.GetSize();
    const auto capacity = static_cast<int32_t>(mBuffer.size());
    if (size <= 0 || size > capacity) return;
    // An entry is never split over the end of the buffer; the rest is left unused and writing goes
    // on at 0.
    if (capacity - mWritePosition < size) {
        ClearCovering(mWritePosition);
        mWritePosition = 0;
    }
    // Must come before the write, or the index would still point at bytes of an older entry.
    // Entries of one size meet the same offsets on each lap, 0, 161, 322, so only one record is
    // hit.
    ClearCovering(mWritePosition);
    mIndex[static_cast<size_t>(mTail)] = SRecord{mWritePosition, size, now};
    mTail = Wrap(mTail + 1);
    // The index is full: the oldest record gives way, since equal ends would read as empty.
    if (mTail == mHead) mHead = Wrap(mHead + 1);
    // A stream bounded to the slot: no entry writes past its own bytes.
    CMemoryStream stream(mBuffer.data() + mWritePosition, size, 'none', false, kBinaryStream);
    entry.Write(stream);
    mWritePosition += size;
}

CBlackBoxEntry* CBlackBoxRecorder::ReadRecord(const SRecord& record)
{
    auto entry = std::make_unique<CBlackBoxBasicEntry>();
    // A cleared or out-of-range record gives an entry with its default values, not null. The
    // caller owns the result.
    if (record.size <= 0 || record.offset < 0 || record.offset + record.size > static_cast<int32_t>(mBuffer.size()))
        return entry.release();
    CMemoryStream stream(mBuffer.data() + record.offset, record.size, 'none', false, kBinaryStream);
    entry->Read(stream);
    return entry.release();
}

CBlackBoxEntry* CBlackBoxRecorder::GetEntryAt(int32_t t)
{
    if (mHead == mTail) return nullptr;
    const int32_t newest = Wrap(mTail - 1);
    const int32_t t0 = mIndex[static_cast<size_t>(mHead)].time;
    if (t > mIndex[static_cast<size_t>(newest)].time - t0) return nullptr;
    for (int32_t slot = mHead;; slot = Wrap(slot + 1)) {
        const SRecord& record = mIndex[static_cast<size_t>(slot)];
        if (slot == newest) {
            if (t >= record.time - t0) return ReadRecord(record);
            return nullptr;
        }
        const SRecord& next = mIndex[static_cast<size_t>(Wrap(slot + 1))];
        // With records at 1000, 1100 and 1200 ms, t = 150 falls between the last two at a fraction
        // of 0.5. Since t lies before next, the two times differ and the division below is
        // defined.
        if (record.time - t0 <= t && t < next.time - t0) {
            std::unique_ptr<CBlackBoxEntry> a(ReadRecord(record));
            std::unique_ptr<CBlackBoxEntry> b(ReadRecord(next));
            auto* result = new CBlackBoxBasicEntry;
            const float fraction =
                static_cast<float>(t - (record.time - t0)) / static_cast<float>(next.time - record.time);
            result->Interpolate(*a, *b, fraction);
            return result;
        }
    }
}

CBlackBoxEntry* CBlackBoxRecorder::Advance(int32_t ms)
{
    if (mMode == kPlaying) mReplayTime += ms * mSpeed;
    else if (mMode == kReversing) {
        mReplayTime -= ms * mSpeed;
        if (mReplayTime < 0) mReplayTime = 0;
    }
    CBlackBoxEntry* entry = GetEntryAt(mReplayTime);
    // Past the newest record the entry is null; at time 0 the oldest is still returned. Both
    // pause.
    if (!entry || mReplayTime == 0) Pause();
    return entry;
}

void CBlackBoxRecorder::PlayIn(EMode mode)
{
    SetOwnerMask(kReplayEventMask);
    // Asking again for the running mode doubles the speed, 1, 2, 4, 8, and stays at 8. A change of
    // mode starts at 1.
    if (mMode == mode) {
        if (mSpeed < 8) mSpeed *= 2;
        return;
    }
    mMode = mode;
    mSpeed = 1;
}

void CBlackBoxRecorder::Play() { PlayIn(kPlaying); }
void CBlackBoxRecorder::Reverse() { PlayIn(kReversing); }

void CBlackBoxRecorder::Pause()
{
    SetOwnerMask(kReplayEventMask);
    // Done here as well as by the window's buttons, because Advance pauses at the ends with no
    // button pressed.
    setSoundSwitch(1);
    if (mMode == kPaused) mSpeed = 1;
    else mMode = kPaused;
}

void CBlackBoxRecorder::GoToStart()
{
    SetOwnerMask(kReplayEventMask);
    mReplayTime = 0;
    mMode = kPaused;
}

void CBlackBoxRecorder::GoToEnd()
{
    SetOwnerMask(kReplayEventMask);
    mMode = kPaused;
    // The newest time less the oldest is the last time GetEntryAt answers; one ms more gives null.
    mReplayTime = mHead == mTail
        ? 0
        : mIndex[static_cast<size_t>(Wrap(mTail - 1))].time - mIndex[static_cast<size_t>(mHead)].time;
}

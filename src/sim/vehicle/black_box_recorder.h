#pragma once
// CBlackBoxRecorder: the last minute or so of a vehicle's flight for instant
// replay. Entries are serialised into a fixed byte ring, each indexed with its
// situation time (ms); replay asks for the state at a time and gets the two
// records around it interpolated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/streams/tag.h"

class CBlackBoxEntry;
class CEventHandler;

// The owner's event mask while recording and while replaying.
inline constexpr int32_t kRecordingEventMask = 0x70;
inline constexpr int32_t kReplayEventMask = 0x60;

// The sound system's switch (the one its toggle command changes); the sound
// system installs both. Unset: the switch reads 1 and setting it does nothing.
struct SSoundSwitchHooks {
    int32_t (*get)() = nullptr;
    void (*set)(int32_t on) = nullptr;
};
extern SSoundSwitchHooks gSoundSwitchHooks;
int32_t getSoundSwitch();
void setSoundSwitch(int32_t on);

class CBlackBoxRecorder {
public:
    enum EMode : int32_t { kRecording = 1, kPlaying = 2, kReversing = 3, kPaused = 4 };
    // Index records reserve this much of the capacity each (one basic entry
    // and its record); records of small entries reserve 12.
    static constexpr int32_t kBytesPerRecord = 176;
    static constexpr int32_t kBytesPerSmallRecord = 12;

    struct SRecord {
        int32_t offset = 0; // bytes from the buffer's start
        int32_t size = 0;   // 0 with offset 0: a cleared record
        int32_t time = 0;   // situation time, ms
    };

    CBlackBoxRecorder(CEventHandler* owner, int32_t capacity);
    virtual ~CBlackBoxRecorder() = default;
    CBlackBoxRecorder(const CBlackBoxRecorder&) = delete;
    CBlackBoxRecorder& operator=(const CBlackBoxRecorder&) = delete;

    virtual void Restart();
    virtual void Add(const CBlackBoxEntry& entry);
    // The entry at the replay time after a frame of `ms` (the caller owns
    // it), or null; pauses at either end.
    virtual CBlackBoxEntry* Advance(int32_t ms);
    virtual CBlackBoxEntry* GetEntryAt(int32_t t);
    virtual bool IsRecording() const { return mMode == kRecording; }
    virtual bool IsReplaying() const { return mMode != kRecording; }
    virtual bool IsPaused() const { return mMode == kPaused; }
    virtual void Play();
    virtual void Reverse();
    virtual void Pause();
    virtual void GoToStart();
    virtual void GoToEnd();
    virtual int32_t GetSpeed() const { return mSpeed; }
    virtual void SetDuration(int32_t seconds, STag entryTag);
    virtual void SetCapacity(int32_t bytes);
    virtual void SetRate(int32_t perSecond) { mRate = perSecond > 0 ? perSecond : 1; }

    int32_t GetMode() const { return mMode; }
    int32_t GetReplayTime() const { return mReplayTime; }
    int32_t GetIndexCapacity() const { return static_cast<int32_t>(mIndex.size()); }
    int32_t GetLiveCount() const;
    const SRecord& RecordAt(int32_t slot) const { return mIndex[static_cast<size_t>(slot)]; }
    int32_t GetHead() const { return mHead; }
    int32_t GetTail() const { return mTail; }
    int32_t GetWritePosition() const { return mWritePosition; }

private:
    void Allocate(int32_t bytes, int32_t records);
    int32_t Wrap(int32_t slot) const;
    void SetOwnerMask(int32_t mask);
    void Clear(int32_t slot);
    void ClearCovering(int32_t position);
    CBlackBoxEntry* ReadRecord(const SRecord& record);
    void PlayIn(EMode mode);

    CEventHandler* mOwner = nullptr;
    std::vector<char> mBuffer;
    int32_t mWritePosition = 0;
    std::vector<SRecord> mIndex;
    int32_t mHead = 0;
    int32_t mTail = 0;
    int32_t mReplayTime = 0;
    int32_t mMode = kRecording;
    int32_t mSpeed = 1;
    int32_t mRate = 10;
};

#pragma once
// A sound device without sound: it accepts every format, plays its loop
// buffer on a virtual clock that moves only when a user of the device waits
// (sleep), and records every byte it plays, so a test reads exactly what a
// listener would have heard.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_output.h"

namespace platform {

class CHeadlessAudioOutput : public CAudioOutput {
public:
    std::string driverName() override { return "headless"; }
    std::vector<std::string> deviceNames() override { return {}; }
    bool open(const std::string& device) override;
    SAudioCaps capabilities() override { return {}; }
    bool createPrimary(bool, bool) override { return true; }
    bool setFormat(const SAudioFormat& asked, SAudioFormat& taken) override;
    bool setVolume(float, float, bool& deviceSide) override;
    bool createLoopBuffer(const SAudioFormat& format, int32_t blockCount, int32_t blockBytes) override;
    void releaseLoopBuffer() override;
    uint8_t* lockRegion(int32_t offset, int32_t bytes) override;
    bool unlockRegion(int32_t offset, int32_t bytes) override;
    int32_t playCursor() override;
    bool play() override;
    bool stop() override;
    void close() override;
    void sleep(int32_t milliseconds) override;

    // Milliseconds the virtual clock has run.
    int64_t now() const { return mNowMs.load(); }
    // Every byte played since the device opened, in order.
    std::vector<uint8_t> recording() const;
    void clearRecording();
    // Plays and loop-buffer creations since the device was made.
    int32_t playCount() const { return mPlays; }
    int32_t loopBufferCount() const { return mLoopBuffers; }
    const SAudioFormat& loopFormat() const { return mFormat; }
    // The most the recording keeps (a runaway virtual clock would otherwise
    // fill the memory); bytes past it are dropped.
    void setRecordLimit(size_t bytes) { mRecordLimit = bytes; }

protected:
    // Plays the loop buffer up to the virtual clock's time (under mMutex).
    void catchUp();

    mutable std::mutex mMutex;
    std::atomic<int64_t> mNowMs{0};
    SAudioFormat mFormat;
    std::vector<uint8_t> mLoop;
    std::vector<uint8_t> mRecording;
    size_t mRecordLimit = 64u << 20;
    bool mOpen = false;
    bool mPlaying = false;
    int64_t mStartMs = 0;
    // Bytes played since play() began.
    int64_t mPlayed = 0;
    int32_t mPlays = 0;
    int32_t mLoopBuffers = 0;
};

} // namespace platform

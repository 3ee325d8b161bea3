/*
 * Simulates a sound card in memory: play marks a start on the virtual clock, sleep moves that
 * clock, and catchUp turns the elapsed time into bytes copied from the loop buffer to the
 * recording. Callers open the device, create a loop buffer, fill it through lockRegion and then
 * play. One mutex guards the buffer, the recording and the play position, and catchUp expects its
 * caller to hold it already.
 */
#include "platform/audio_output_headless.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

bool CHeadlessAudioOutput::open(const std::string&)
{
    std::lock_guard<std::mutex> hold(mMutex);
    mOpen = true;
    mPlaying = false;
    mLoop.clear();
    mRecording.clear();
    return true;
}

bool CHeadlessAudioOutput::setFormat(const SAudioFormat& asked, SAudioFormat& taken)
{
    taken = asked;
    return mOpen;
}

bool CHeadlessAudioOutput::setVolume(float, float, bool& deviceSide)
{
    // Leaves the volume to the caller, as the recording copies the loop buffer's bytes unscaled.
    deviceSide = false;
    return mOpen;
}

bool CHeadlessAudioOutput::createLoopBuffer(const SAudioFormat& format, int32_t blockCount, int32_t blockBytes)
{
    std::lock_guard<std::mutex> hold(mMutex);
    if (!mOpen || blockCount < 1 || blockBytes < 1) return false;
    mFormat = format;
    // Fills with silence: unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0.
    mLoop.assign(static_cast<size_t>(blockCount) * static_cast<size_t>(blockBytes), format.bits == 8 ? 0x80 : 0);
    mPlaying = false;
    ++mLoopBuffers;
    return true;
}

void CHeadlessAudioOutput::releaseLoopBuffer()
{
    std::lock_guard<std::mutex> hold(mMutex);
    mLoop.clear();
    mPlaying = false;
}

uint8_t* CHeadlessAudioOutput::lockRegion(int32_t offset, int32_t bytes)
{
    std::lock_guard<std::mutex> hold(mMutex);
    // A region may reach the buffer's end but not wrap past it: in 4096 bytes, offset 3072 allows
    // at most 1024.
    if (offset < 0 || bytes < 0 || static_cast<size_t>(offset) + static_cast<size_t>(bytes) > mLoop.size())
        return nullptr;
    return mLoop.data() + offset;
}

bool CHeadlessAudioOutput::unlockRegion(int32_t, int32_t) { return true; }

void CHeadlessAudioOutput::catchUp()
{
    if (!mPlaying || mLoop.empty()) return;
    const int64_t frameBytes = (mFormat.bits / 8) * mFormat.channels;
    // Counts from the start time, so rounding does not add up over calls, and rounds down to whole
    // frames: 10 ms at 22050 Hz, 16-bit stereo, gives 220 frames, or 880 bytes.
    const int64_t target = (mNowMs.load() - mStartMs) * mFormat.rate / 1000 * frameBytes;
    const int64_t size = static_cast<int64_t>(mLoop.size());
    while (mPlayed < target) {
        const int64_t at = mPlayed % size;
        const int64_t run = std::min(target - mPlayed, size - at);
        // Past the limit the copy shrinks to nothing, yet mPlayed still advances by the full run,
        // which keeps the cursor right.
        const size_t room = mRecordLimit > mRecording.size() ? mRecordLimit - mRecording.size() : 0;
        const size_t kept = std::min(static_cast<size_t>(run), room);
        mRecording.insert(mRecording.end(), mLoop.begin() + at, mLoop.begin() + at + static_cast<int64_t>(kept));
        mPlayed += run;
    }
}

int32_t CHeadlessAudioOutput::playCursor()
{
    std::lock_guard<std::mutex> hold(mMutex);
    if (mLoop.empty()) return -1;
    catchUp();
    return static_cast<int32_t>(mPlayed % static_cast<int64_t>(mLoop.size()));
}

bool CHeadlessAudioOutput::play()
{
    std::lock_guard<std::mutex> hold(mMutex);
    if (mLoop.empty()) return false;
    mPlaying = true;
    mStartMs = mNowMs.load();
    mPlayed = 0;
    ++mPlays;
    return true;
}

bool CHeadlessAudioOutput::stop()
{
    std::lock_guard<std::mutex> hold(mMutex);
    // Has to come before the flag is cleared, because catchUp does nothing once mPlaying is false.
    catchUp();
    mPlaying = false;
    return true;
}

void CHeadlessAudioOutput::close()
{
    std::lock_guard<std::mutex> hold(mMutex);
    catchUp();
    mPlaying = false;
    mLoop.clear();
    mOpen = false;
}

void CHeadlessAudioOutput::sleep(int32_t milliseconds)
{
    if (milliseconds > 0) mNowMs += milliseconds;
    {
        std::lock_guard<std::mutex> hold(mMutex);
        catchUp();
    }
    // Real time passes too, at half the pace: a thread that waits for a lock
    // by the real clock still sees the other side's waits in proportion.
    std::this_thread::sleep_for(std::chrono::microseconds(milliseconds > 0 ? milliseconds * 500 : 0));
    std::this_thread::yield();
}

std::vector<uint8_t> CHeadlessAudioOutput::recording() const
{
    std::lock_guard<std::mutex> hold(mMutex);
    return mRecording;
}

void CHeadlessAudioOutput::clearRecording()
{
    std::lock_guard<std::mutex> hold(mMutex);
    mRecording.clear();
}

} // namespace platform

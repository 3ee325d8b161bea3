/*
 * Keeps the output device's ring of blocks filled with mixed sound. startOutput settles a format,
 * mixes each block once and starts the device; while the mixer thread runs, serviceMixer then
 * refills from nextBlock up to the block being played. For each block the device memory is locked,
 * the voices are summed as floats, and the sum is converted to the output format. The output state
 * and the voices are shared under the library lock, whereas the thread's ready and stop flags are
 * atomics, so a thread still waiting for that lock can be told to leave.
 */
#include "sound/library/mixer_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio_output.h"
#include "sound/library/output_devices.h"
#include "sound/library/sound_library.h"
#include "sound/library/voice_render.h"
#include "sound/library/voices.h"
#include "sound/music/music_selection.h"

namespace MURO {

namespace {

// The thread's handshake: it sets ready while it runs and leaves when stop
// is set. Both are read across threads.
std::atomic<bool> gReady{false};
std::atomic<bool> gStop{false};
std::thread gThread;
int32_t gWakePeriod = 1;
std::vector<float> gAccumulation;

// 100 polls of 10 ms: starting and stopping each wait about a second for the thread to answer.
constexpr int32_t kReadyPolls = 100;
constexpr int32_t kPollMs = 10;
constexpr int32_t kDrainStepMs = 5;
constexpr int32_t kDrainMostMs = 500;
// A service step gives the stop flag a look this often while it waits for
// the library lock.
constexpr auto kServiceLockWait = std::chrono::milliseconds(400);

platform::CAudioOutput& mixerOutput() { return platform::audioOutput(); }

void threadBody()
{
    gReady = true;
    while (!gStop) {
        serviceMixer();
        mixerOutput().sleep(gWakePeriod);
    }
    // Cleared only after the last step, so whoever sees it false knows that the loop is over and
    // that a join will not wait long.
    gReady = false;
}

bool createThread(void (*body)())
{
    // std::thread throws std::system_error when the system cannot provide a thread; the caller
    // gets false instead.
    try {
        gThread = std::thread(body);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// At program exit the thread must be gone before the library's statics are:
// registered once the first thread starts, so it runs before their
// destructors.
void stopAtExit()
{
    // The device goes first, then the thread that feeds it. A std::thread still joinable when it
    // is destroyed would terminate the program.
    closeSoundDevice();
    stopMixerThread();
}

} // namespace

bool (*gCreateMixerThread)(void (*body)()) = &createThread;

std::vector<float>& accumulationBuffer() { return gAccumulation; }

SBlockGeometry blockGeometry(int32_t rate, int32_t bytesPerFrame, bool blockQueue, bool compatibility,
    int32_t queueBlocks, int32_t queueBlockFrames)
{
    SBlockGeometry g;
    if (blockQueue) {
        g.count = std::clamp(queueBlocks, 2, 8);
        g.frames = queueBlockFrames;
    } else if (compatibility) {
        g.count = 8;
        // 0.3 seconds shared by 8 blocks: at 44100 Hz that is 1653 frames, or 6612 bytes with
        // 4-byte frames.
        g.frames = std::min(static_cast<int32_t>(rate / 1.0), static_cast<int32_t>(rate * 0.3 / 8));
    } else {
        g.count = 4;
        // At 44100 Hz the twentieth of a second, 2205 frames, is below the 2756 of the other bound
        // and wins; with 4-byte frames a block has 8820 bytes.
        g.frames = std::min(rate / 20, static_cast<int32_t>(rate * 0.25 / 4));
    }
    // Protects the division below, and gives a rate too low for even one frame an empty block. The
    // count is kept.
    if (bytesPerFrame < 1 || g.frames < 1) return {g.count, 0, 0};
    g.bytes = g.frames * bytesPerFrame;
    g.frames = g.bytes / bytesPerFrame;
    return g;
}

bool startOutput()
{
    CLibraryLockGuard guard;
    if (!guard.ok() || !gOutput.deviceOpen) return false;
    if (gOutput.outputRunning) return true;
    if (!setOutputFormat(gOutput.bits, gOutput.rate, gOutput.speakerMode)) {
        // The stored format was refused, so any supported one is taken. The device is tested again
        // in case the failed attempt closed it.
        SOutputFormat format;
        if (!gOutput.deviceOpen || !findSupportedFormat(format) ||
            !setOutputFormat(format.bits, format.rate, format.speakerMode))
            return false;
    }
    bool deviceSide = false;
    if (!mixerOutput().setVolume(gVolume.masterLeft, gVolume.masterRight, deviceSide)) return false;
    // This flag and outputRunning are set before updateGainVectors, so the gains are computed from
    // the new state.
    gOutput.deviceSetsMasterVolume = deviceSide;
    gOutput.nextBlock = 0;
    gOutput.outputRunning = true;
    updateGainVectors();
    std::fill(gAccumulation.begin(), gAccumulation.end(), 0.0f);
    // All blocks are mixed before the device starts, so it never begins on old data; with 4 blocks
    // nextBlock runs 0, 1, 2, 3 and is 0 again. A failing mixNextBlock has already stopped the
    // output or never got the lock, hence the plain return.
    for (int32_t i = 0; i < gOutput.blockCount; ++i)
        if (!mixNextBlock()) return false;
    if (!startDevice()) {
        stopOutput(false);
        return false;
    }
    return gOutput.outputRunning;
}

bool stopOutput(bool drain)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    if (!gOutput.outputRunning) return true;
    if (drain && gDevice.blockQueueId < 0) {
        platform::CAudioOutput& out = mixerOutput();
        int32_t waited = 0;
        // After a refill nextBlock equals the playing block, which means a full ring and not an
        // empty one. So the first loop waits for play to leave that block and the second for it to
        // come round again: from 2 through 3, 0 and 1 back to 2. The lock held here keeps the
        // thread from refilling, and both loops share the one time limit.
        while (getPlayBlock() == gOutput.nextBlock && waited < kDrainMostMs) {
            out.sleep(kDrainStepMs);
            waited += kDrainStepMs;
        }
        while (getPlayBlock() >= 0 && getPlayBlock() != gOutput.nextBlock && waited < kDrainMostMs) {
            out.sleep(kDrainStepMs);
            waited += kDrainStepMs;
        }
    }
    const bool stopped = stopDevice();
    // The output counts as stopped even when stopDevice fails; only the return value tells.
    gOutput.outputRunning = false;
    updateGainVectors();
    return stopped;
}

bool applyMuteSwitch()
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    bool result = true;
    if (gVolume.muted) {
        stopAllVoices(true);
        // The music stays chosen: it starts again when mute goes off.
        stopMusicHandles();
        stopOutput(false);
    } else if (gVolume.categoryMask != 0 || gVolume.modMusicEnabled) {
        // Having no open device is no failure: the music is restarted all the same.
        if (gOutput.deviceOpen && !startOutput())
            result = false;
        else
            restartMusic(false);
    } else {
        stopOutput(false);
        restartMusic(false);
    }
    updateGainVectors();
    return result;
}

int32_t mixerWakePeriod() { return gWakePeriod; }

bool mixerThreadRunning() { return gReady; }

bool startMixerThread()
{
    // An old thread must be gone first, because assigning to a std::thread that is still joinable
    // terminates the program.
    if (!stopMixerThread()) return false;
    // For example, 2205 frames at 44100 Hz last 50 ms, which gives a sleep of 10 ms. Very short
    // blocks still sleep 1 ms.
    gWakePeriod = gOutput.rate > 0 ? std::max(1, gOutput.blockFrames * 1000 / gOutput.rate / 5) : 1;
    static bool exitHandler = false;
    if (!exitHandler) exitHandler = std::atexit(&stopAtExit) == 0;
    // The priority stays as it is: raising it needs privileges on Linux, and
    // the buffer's 200 ms cover an ordinary thread's delays.
    if (!gCreateMixerThread(&threadBody)) return false;
    platform::CAudioOutput& out = mixerOutput();
    for (int32_t i = 0; i < kReadyPolls && !gReady; ++i) out.sleep(kPollMs);
    return gReady;
}

bool stopMixerThread()
{
    // The thread stops its own output when the device fails: it can only ask
    // itself to leave.
    if (gThread.joinable() && std::this_thread::get_id() == gThread.get_id()) {
        gStop = true;
        return true;
    }
    if (gReady) {
        gStop = true;
        std::this_thread::yield();
        platform::CAudioOutput& out = mixerOutput();
        for (int32_t i = 0; i < kReadyPolls && gReady; ++i) out.sleep(kPollMs);
        // The stop flag stays set, so a thread that is merely late still leaves at its next look.
        if (gReady) return false;
    }
    // Also collects a thread that asked itself to leave: it is no longer ready but still joinable.
    // The flag is cleared only after the join, or the thread could miss it and run on.
    if (gThread.joinable()) gThread.join();
    gStop = false;
    return true;
}

bool serviceMixer()
{
    std::recursive_timed_mutex* lock = gLibraryLock.get();
    if (lock) {
        // The caller of stopMixerThread may hold the library lock while it waits for this thread.
        // Giving up the wait now and then to look at the flag prevents a deadlock; leaving on
        // request counts as success.
        while (!lock->try_lock_for(kServiceLockWait))
            if (gStop) return true;
    }
    bool result = true;
    if (gOutput.outputRunning) {
        const int32_t playing = getPlayBlock();
        if (playing < 0) {
            stopOutput(false);
            result = false;
        } else {
            // With nextBlock 1 and block 3 playing, blocks 1 and 2 are refilled and 3 is left
            // alone. The running flag is tested each time because mixNextBlock can stop the
            // output.
            while (gOutput.outputRunning && gOutput.nextBlock != playing)
                if (!mixNextBlock()) {
                    result = false;
                    break;
                }
        }
    }
    if (lock) lock->unlock();
    return result;
}

bool mixNextBlock()
{
    CLibraryLockGuard guard;
    if (!guard.ok() || gOutput.blockCount < 1) return false;
    const int32_t index = gOutput.nextBlock;
    gOutput.nextBlock = (index + 1) % gOutput.blockCount;
    platform::CAudioOutput& out = mixerOutput();
    const int32_t offset = index * gOutput.blockBytes;
    uint8_t* memory = out.lockRegion(offset, gOutput.blockBytes);
    if (!memory) {
        stopOutput(false);
        return false;
    }
    mixBlock(memory);
    if (!out.unlockRegion(offset, gOutput.blockBytes)) {
        stopOutput(false);
        return false;
    }
    return true;
}

// The channels are never delayed against each other: the wide-stereo delay
// the settings allow is always 0 in this system.
void mixBlock(uint8_t* destination)
{
    const int32_t frames = gOutput.blockFrames;
    const int32_t channels = gOutput.channels();
    const size_t floats = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    if (frames < 1 || !destination) return;
    // The buffer only grows, so after a change to a smaller format it is longer than a block; that
    // is why only the first floats are cleared and used.
    if (gAccumulation.size() < floats) gAccumulation.resize(floats);
    SVoice* listed[kVoiceSlots];
    int32_t total = 0, rendered = 0;
    // While muted, total stays 0 and the block is still written, as silence.
    if (!gVolume.muted) rendered = selectVoicesForBlock(listed, total);
    std::fill(gAccumulation.begin(), gAccumulation.begin() + static_cast<ptrdiff_t>(floats), 0.0f);
    for (int32_t i = 0; i < total; ++i) {
        SVoice& voice = *listed[i];
        if (!voice.active || voice.kind == 0) continue;
        // Voices beyond the rendered ones, or with an audibility below 2, get no buffer: they add
        // nothing to the block but are still passed to renderVoice.
        if (i < rendered && voice.audibility >= 2)
            renderVoice(voice, frames, gAccumulation.data(), false);
        else
            renderVoice(voice, frames, nullptr, true);
    }
    blockConverter(gOutput.bits, channels)(destination, gAccumulation.data(), frames);
}

} // namespace MURO

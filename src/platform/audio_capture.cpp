/*
 * Records sound through SDL2 into a ring that a reader polls. Calls go in order: open starts SDL's
 * audio subsystem, createBuffer sizes the ring and opens the device, start sets it running, and
 * the reader then compares readPosition with its own last offset and fetches the bytes with lock.
 * SDL's thread and the reader share the ring and the write offset. Unread bytes are not counted,
 * so a reader that falls a whole buffer behind loses the oldest ones.
 */
#include "platform/audio_capture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/sdl_audio_device.h"

namespace platform {

namespace {

// SDL's capture thread hands each captured run to the callback, which copies
// it into the looping buffer and then publishes the new write offset: a
// reader that sees the offset sees the bytes before it.
class CSdlAudioCapture final : public CAudioCapture {
public:
    ~CSdlAudioCapture() override { close(); }

    bool open() override
    {
        // SDL counts subsystem starts, so a repeated open must not add one: close gives back just
        // one.
        if (mOpen) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        mOpen = true;
        return true;
    }

    // SDL converts any rate and layout, so every standard format is offered.
    uint32_t formatFlags() override { return mOpen ? kAllCaptureFormats : 0; }

    bool createBuffer(const SAudioFormat& format, int32_t bytes) override
    {
        // The old buffer goes before the checks, so a refused format leaves no buffer at all.
        releaseBuffer();
        if (!mOpen || bytes < 1 || (format.bits != 8 && format.bits != 16) || format.channels < 1 ||
            format.channels > 2 || format.rate < 1)
            return false;
        // Filled with silence, which is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit
        // ones.
        mRing.assign(static_cast<size_t>(bytes), format.bits == 8 ? 0x80 : 0);
        mWrite = 0;
        SDL_AudioSpec want{};
        want.freq = format.rate;
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        // Counted in sample frames: at 22050 Hz, 512 are about 23 ms, which is roughly how
        // coarsely the write offset moves.
        want.samples = 512;
        want.callback = &CSdlAudioCapture::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts what the device gives into this format.
        mDeviceId = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (mDeviceId == 0) {
            mRing.clear();
            return false;
        }
        return true;
    }

    void releaseBuffer() override
    {
        // The device is closed first, since SDL's callback must have ended before the ring it
        // writes into is cleared.
        if (mDeviceId != 0) SDL_CloseAudioDevice(mDeviceId);
        mDeviceId = 0;
        mRing.clear();
        mWrite = 0;
    }

    bool start() override { return runSdlDeviceFromStart(mDeviceId, mWrite); }
    bool stop() override { return pauseSdlDevice(mDeviceId); }

    int32_t readPosition() override
    {
        if (sdlDeviceGone(mDeviceId)) return -1;
        return mWrite.load(std::memory_order_acquire);
    }

    bool lock(int32_t offset, int32_t bytes, SCaptureSpans& spans) override
    {
        spans = SCaptureSpans();
        const int64_t size = static_cast<int64_t>(mRing.size());
        if (mDeviceId == 0 || offset < 0 || bytes < 0 || offset >= size || bytes > size) return false;
        // A region past the end is split: with a 1000-byte ring, offset 900 and 300 bytes give 100
        // bytes at 900 and 200 at 0.
        const int64_t first = std::min<int64_t>(bytes, size - offset);
        spans.data1 = mRing.data() + offset;
        spans.bytes1 = static_cast<int32_t>(first);
        if (first < bytes) {
            spans.data2 = mRing.data();
            spans.bytes2 = static_cast<int32_t>(bytes - first);
        }
        return true;
    }

    // lock hands out pointers straight into the ring and holds nothing, so there is nothing to
    // give back here.
    bool unlock(const SCaptureSpans&) override { return mDeviceId != 0; }

    void close() override
    {
        releaseBuffer();
        if (mOpen) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mOpen = false;
    }

private:
    static void SDLCALL callback(void* userdata, Uint8* stream, int length)
    {
        auto& self = *static_cast<CSdlAudioCapture*>(userdata);
        const int64_t size = static_cast<int64_t>(self.mRing.size());
        if (size <= 0 || length <= 0) return;
        int64_t at = self.mWrite.load(std::memory_order_relaxed);
        int64_t copied = 0;
        // A run longer than the buffer keeps only its newest bytes.
        if (length > size) copied = length - size;
        while (copied < length) {
            // Each run stops at the ring's end. With size 1000, offset 300 and length 1200, the
            // oldest 200 bytes are skipped, then 700 go to the end and 300 to the start.
            const int64_t run = std::min<int64_t>(length - copied, size - at);
            std::memcpy(self.mRing.data() + at, stream + copied, static_cast<size_t>(run));
            copied += run;
            at = (at + run) % size;
        }
        self.mWrite.store(static_cast<int32_t>(at), std::memory_order_release);
    }

    bool mOpen = false;
    SDL_AudioDeviceID mDeviceId = 0;
    // Resized only while no device is open, so the callback can use it without a lock.
    std::vector<uint8_t> mRing;
    std::atomic<int32_t> mWrite{0};
};

CAudioCapture* gAudioCapture = nullptr;

} // namespace

CAudioCapture& sdlAudioCapture()
{
    static CSdlAudioCapture capture;
    return capture;
}

CAudioCapture& audioCapture() { return gAudioCapture ? *gAudioCapture : sdlAudioCapture(); }

void setAudioCapture(CAudioCapture* backend) { gAudioCapture = backend; }

} // namespace platform

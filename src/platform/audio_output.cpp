#include "platform/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/sdl_audio_device.h"

namespace platform {

namespace {

// The loop buffer is a ring that SDL's audio thread copies out of. It copies
// only bytes the mixer has finished (mReady), and never takes the mixer's
// lock, so a caller that holds that lock for long cannot stall the device:
// at worst the device plays silence and the cursor waits.
class CSdlAudioOutput final : public CAudioOutput {
public:
    ~CSdlAudioOutput() override { close(); }

    std::string driverName() override
    {
        if (!beginAudio()) return "";
        const char* name = SDL_GetCurrentAudioDriver();
        std::string result = name ? name : "";
        endAudio();
        return result;
    }

    std::vector<std::string> deviceNames() override
    {
        std::vector<std::string> names;
        if (!beginAudio()) return names;
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            names.emplace_back(name ? name : "");
        }
        endAudio();
        return names;
    }

    bool open(const std::string& device) override
    {
        close();
        if (!beginAudio()) return false;
        if (!device.empty()) {
            bool found = false;
            const int count = SDL_GetNumAudioDevices(0);
            for (int i = 0; i < count && !found; ++i) {
                const char* name = SDL_GetAudioDeviceName(i, 0);
                found = name && device == name;
            }
            if (!found) {
                endAudio();
                return false;
            }
        }
        mDevice = device;
        mOpen = true;
        return true;
    }

    SAudioCaps capabilities() override { return {}; }
    bool createPrimary(bool, bool) override { return mOpen; }

    // SDL converts any rate and layout, so every format is taken as asked.
    bool setFormat(const SAudioFormat& asked, SAudioFormat& taken) override
    {
        taken = asked;
        return mOpen;
    }

    // SDL has no master volume: the mixer scales its samples.
    bool setVolume(float, float, bool& deviceSide) override
    {
        deviceSide = false;
        return mOpen;
    }

    bool createLoopBuffer(const SAudioFormat& format, int32_t blockCount, int32_t blockBytes) override
    {
        releaseLoopBuffer();
        if (!mOpen || blockCount < 1 || blockBytes < 1 || (format.bits != 8 && format.bits != 16)) return false;
        mRing.assign(static_cast<size_t>(blockCount) * static_cast<size_t>(blockBytes), format.bits == 8 ? 0x80 : 0);
        mSilence = format.bits == 8 ? 0x80 : 0;
        mCursor = 0;
        mReady = 0;
        SDL_AudioSpec want{};
        want.freq = format.rate;
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        // About a tenth of the loop buffer per callback: the mixer refills a
        // block well before the device reaches it.
        const int frameBytes = format.bits / 8 * format.channels;
        const int ringFrames = static_cast<int>(mRing.size()) / frameBytes;
        Uint16 samples = 256;
        while (samples * 2 <= ringFrames / 8 && samples < 4096) samples = static_cast<Uint16>(samples * 2);
        want.samples = samples;
        want.callback = &CSdlAudioOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        mDeviceId = SDL_OpenAudioDevice(mDevice.empty() ? nullptr : mDevice.c_str(), 0, &want, &have, 0);
        if (mDeviceId == 0) {
            mRing.clear();
            return false;
        }
        return true;
    }

    void releaseLoopBuffer() override
    {
        if (mDeviceId != 0) SDL_CloseAudioDevice(mDeviceId);
        mDeviceId = 0;
        mRing.clear();
    }

    uint8_t* lockRegion(int32_t offset, int32_t bytes) override
    {
        if (mDeviceId == 0 || offset < 0 || bytes < 0 ||
            static_cast<size_t>(offset) + static_cast<size_t>(bytes) > mRing.size())
            return nullptr;
        return mRing.data() + offset;
    }

    bool unlockRegion(int32_t, int32_t bytes) override
    {
        if (mDeviceId == 0) return false;
        const int64_t size = static_cast<int64_t>(mRing.size());
        int64_t ready = mReady.load();
        while (!mReady.compare_exchange_weak(ready, std::min(size, ready + bytes))) {
        }
        return true;
    }

    int32_t playCursor() override
    {
        if (sdlDeviceGone(mDeviceId)) return -1;
        const int32_t cursor = mCursor.load();
        // A starved device waits at the block boundary where the finished
        // bytes end, and a cursor there reads as if nothing had been played.
        // Reported a byte before it, the mixer refills every block but the
        // one the cursor stands in, from the boundary on, in playing order.
        if (mReady.load() <= 0 && !mRing.empty())
            return static_cast<int32_t>((cursor + static_cast<int64_t>(mRing.size()) - 1) % static_cast<int64_t>(mRing.size()));
        return cursor;
    }

    bool play() override { return runSdlDeviceFromStart(mDeviceId, mCursor); }
    bool stop() override { return pauseSdlDevice(mDeviceId); }

    void close() override
    {
        releaseLoopBuffer();
        if (mOpen) endAudio();
        mOpen = false;
        mDevice.clear();
    }

    void sleep(int32_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
    }

private:
    static bool beginAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
    static void endAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    // SDL's audio thread: the finished bytes from the cursor on, then silence.
    static void SDLCALL callback(void* userdata, Uint8* stream, int length)
    {
        auto& self = *static_cast<CSdlAudioOutput*>(userdata);
        const int64_t size = static_cast<int64_t>(self.mRing.size());
        int64_t copied = 0;
        if (size > 0) {
            const int64_t wanted = std::min<int64_t>(length, self.mReady.load());
            int64_t at = self.mCursor.load();
            while (copied < wanted) {
                const int64_t run = std::min(wanted - copied, size - at);
                std::memcpy(stream + copied, self.mRing.data() + at, static_cast<size_t>(run));
                copied += run;
                at = (at + run) % size;
            }
            self.mReady -= copied;
            self.mCursor = static_cast<int32_t>(at);
        }
        std::memset(stream + copied, self.mSilence, static_cast<size_t>(length - copied));
    }

    std::string mDevice;
    bool mOpen = false;
    SDL_AudioDeviceID mDeviceId = 0;
    std::vector<uint8_t> mRing;
    uint8_t mSilence = 0;
    std::atomic<int32_t> mCursor{0};
    // Finished bytes from the cursor on that the device has not played.
    std::atomic<int64_t> mReady{0};
};

CAudioOutput* gAudioOutput = nullptr;

} // namespace

CAudioOutput& sdlAudioOutput()
{
    static CSdlAudioOutput output;
    return output;
}

CAudioOutput& audioOutput() { return gAudioOutput ? *gAudioOutput : sdlAudioOutput(); }

void setAudioOutput(CAudioOutput* backend) { gAudioOutput = backend; }

} // namespace platform

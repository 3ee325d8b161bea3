#include "platform/cd_audio_device.h"

namespace platform {

namespace {

// This system offers no drive that plays audio tracks to the sound card: the
// drive opens, but it is never ready, so music falls back to its files.
class CSystemCdAudioDevice final : public CCdAudioDevice {
public:
    bool open() override { return true; }
    void close() override {}
    bool readMode(int32_t& mode) override
    {
        mode = kCdModeNotReady;
        return true;
    }
    bool readDiscLength(int32_t&) override { return false; }
    bool readTrackCount(int32_t&) override { return false; }
    bool readTrackType(int32_t, int32_t&) override { return false; }
    bool readPosition(uint32_t&) override { return false; }
    bool play(uint32_t, const uint32_t*) override { return false; }
    bool stop() override { return true; }
};

CCdAudioDevice* gInstalled = nullptr;

} // namespace

CCdAudioDevice& cdAudioDevice()
{
    static CSystemCdAudioDevice system;
    return gInstalled ? *gInstalled : system;
}

void setCdAudioDevice(CCdAudioDevice* backend) { gInstalled = backend; }

} // namespace platform

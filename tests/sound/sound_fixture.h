#pragma once
// The sound tests' common ground: the library as at program start with a
// pool, output flags that say a device runs (the scripted device is
// installed, but none is opened), and a
// scratch data folder with its "sound" folder as the current folder. Every
// global the library keeps is put back afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_capture.h"
#include "platform/audio_output.h"
#include "scripted_audio_capture.h"
#include "scripted_audio_output.h"
#include "sound/library/sample_cache.h"
#include "sound/library/sfx_systems.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace sound_test {

inline std::string fixturePath(const std::string& name) { return std::string(ZAV_TEST_DATA_DIR) + "/sound/" + name; }

inline void putLe32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

inline std::string le32(uint32_t value)
{
    std::string bytes(4, '\0');
    putLe32(bytes, 0, value);
    return bytes;
}

inline std::string le16(uint16_t value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

// A mono PCM file of the given frames (8-bit: bytes 0x80 + i; 16-bit: words i).
inline std::string makeWave(int32_t frames, int32_t bits = 8, uint32_t rate = 11025)
{
    const uint32_t blockAlign = static_cast<uint32_t>(bits / 8);
    std::string data;
    for (int32_t i = 0; i < frames; ++i) {
        if (bits == 8)
            data += static_cast<char>(0x80 + i);
        else
            data += le16(static_cast<uint16_t>(i));
    }
    std::string fmt = le16(1) + le16(1) + le32(rate) + le32(rate * blockAlign) + le16(static_cast<uint16_t>(blockAlign)) +
                      le16(static_cast<uint16_t>(bits));
    std::string body = "WAVE" + std::string("fmt ") + le32(static_cast<uint32_t>(fmt.size())) + fmt + "data" +
                       le32(static_cast<uint32_t>(data.size())) + data;
    if (data.size() & 1) body += '\0';
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

class SoundTest : public ::testing::Test {
protected:
    SoundTest() : folder_(temp_.path())
    {
        platform::setAudioOutput(&output_);
        platform::setAudioCapture(&capture_);
        MURO::resetLibraryState();
        MURO::createLibraryLock();
        MURO::gOutput.deviceOpen = true;
        MURO::gOutput.outputRunning = true;
    }
    ~SoundTest() override
    {
        MURO::resetLibraryState();
        platform::setAudioOutput(nullptr);
        platform::setAudioCapture(nullptr);
    }

    // A file in the scratch folder "sound".
    void writeSound(const std::string& name, const std::string& bytes) const { temp_.write("sound/" + name, bytes); }

    MURO::CMixerSfxManager& mixer() { return MURO::mixerSfxManager(); }

    CScriptedAudioOutput output_;
    CScriptedAudioCapture capture_;
    test_support::RestoredValue<MURO::CSfxManager*> current_{MURO::gCurrentSfxManager};
    test_support::TempFolder temp_;
    test_support::CurrentFolder folder_;
};

} // namespace sound_test

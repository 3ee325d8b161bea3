// A radio's voice from arbitrary wave files: the input's first byte says how
// many files (one to three), two bytes each give their lengths, and the rest
// is cut into them in a scratch data folder's "sound" folder. The files are
// measured for their duration, and a transmission of them is played at times
// 0 and 0.5 on the sound library with no device behind it. A bad file must
// raise an engine error; nothing may crash, leak or read outside a buffer,
// and no voice may outlive the radio.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "avionics/radio/comm_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/sample_cache.h"
#include "sound/library/sfx_systems.h"
#include "sound/library/sound_library.h"
#include "support/fuzz_set_up.h"
#include "support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        MURO::createPool(1 << 16);
        // The library believes a device runs; no mixer thread reads it.
        MURO::gOutput.deviceOpen = true;
        MURO::gOutput.outputRunning = true;
        MURO::gCurrentSfxManager = &MURO::mixerSfxManager();
    });
    static const test_support::TempFolder folder;
    if (size < 1) return 0;
    const size_t count = data[0] % 3 + 1;
    size_t at = 1;
    size_t lengths[3] = {};
    for (size_t i = 0; i < count; ++i) {
        if (at + 2 > size) return 0;
        lengths[i] = static_cast<size_t>(data[at] | data[at + 1] << 8);
        at += 2;
    }
    CRadioTransmission transmission;
    for (size_t i = 0; i < count; ++i) {
        const size_t length = lengths[i] < size - at ? lengths[i] : size - at;
        const std::string name = "w" + std::to_string(i) + ".wav";
        folder.write("sound/" + name, std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
        transmission.waves += name + " ";
    }
    const test_support::CurrentFolder inside(folder.path());
    // The same files measured: a number, or an engine error.
    try {
        (void)transmission.GetDuration();
    } catch (const VRK_BasicException&) {
    }
    std::string voice;
    {
        CCommRadio radio;
        for (float elapsed : {0.0f, 0.5f}) {
            transmission.timer = elapsed;
            try {
                radio.PlayTransmission(&transmission);
            } catch (const VRK_BasicException&) {
            }
            if (radio.GetVoiceHandle() != 0 && !MURO::findCachedSample(radio.GetVoiceName())) std::abort();
        }
        voice = "radio" + std::to_string(radio.GetRadioId()) + ".wav";
    }
    if (MURO::findCachedSample(voice.c_str())) std::abort();
    return 0;
}

// Feeds arbitrary bytes to the MOD player as a module in a scratch data
// folder's "music" folder, and plays what loads for 50 blocks of 50 ms at
// 44100 Hz stereo with song looping on. A damaged module must be refused;
// one that loads must play without reading past its data, and stopping it
// must take it out of the module cache.
#include "sound/library/mixer_thread.h"
#include "sound/library/sound_library.h"
#include "sound/music/mod_module.h"
#include "sound/music/mod_player.h"
#include "sound/music/music_selection.h"
#include "sound/mix_format.h"
#include "support/fuzz_set_up.h"
#include "support/temp_folder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        MURO::createLibraryLock();
        sound_test::setMixFormat(16, 44100, 2, 2205);
    });
    // One scratch data folder for the process, removed at its end.
    static const test_support::TempFolder folder;
    folder.write("music/f.mod", std::string(reinterpret_cast<const char*>(data), size));
    const test_support::CurrentFolder inside(folder.path());
    const int32_t handle = MURO::playModule("f.mod", nullptr, nullptr, MURO::kMusicFlags, true, false);
    if (handle == 0) return 0;
    std::vector<uint8_t> block(2205 * 4);
    for (int i = 0; i < 50 && MURO::voiceOfHandle(handle); ++i) MURO::mixBlock(block.data());
    if (MURO::SVoice* voice = MURO::voiceOfHandle(handle)) MURO::stopVoice(*voice, false);
    if (MURO::findCachedModule("f.mod")) std::abort();
    return 0;
}

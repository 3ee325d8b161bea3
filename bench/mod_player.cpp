// Time of mixing a 32-channel module ("32CN") at 44100 Hz, 16-bit stereo:
// every channel plays a looped sample with vibrato on every row, so every
// tick changes every channel's rate. The goal is 50 times real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/library/mixer_thread.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/mix_format.h"
#include "sound/mod_builder.h"
#include "sound/music/mod_player.h"
#include "sound/music/music_selection.h"
#include "support/temp_folder.h"

namespace {

// 50 ms of sound per block at 44100 Hz.
constexpr int32_t kFrames = 2205;

std::string vibratoModule()
{
    sound_test::CModBuilder mod(32, "32CN");
    std::vector<int8_t> tone(8000);
    // The amplitude of 100 stays inside int8_t, and a step of 0.2 radians gives about 31 samples
    // per cycle.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int8_t>(100 * std::sin(static_cast<double>(i) * 0.2));
    mod.samples[0].data = tone;
    mod.samples[0].loopStartWords = 0;
    // Counted in 16-bit words: 4000 words are all 8000 bytes, so the whole sample loops and no
    // channel falls silent.
    mod.samples[0].loopLengthWords = 4000;
    const int32_t periods[] = {428, 404, 381, 360, 339, 320, 302, 285};
    for (int32_t channel = 0; channel < 32; ++channel) {
        mod.setCell(0, 0, channel, periods[channel % 8], 1, 0x4, 0xCF);
        // Period 0 and sample 0 start no new note; these rows only carry the vibrato on, so the
        // note from row 0 sounds through the pattern.
        for (int32_t row = 1; row < 64; ++row) mod.setCell(0, row, channel, 0, 0, 0x4, 0xCF);
    }
    return mod.bytes();
}

void BM_ModPlayer(benchmark::State& state)
{
    MURO::resetLibraryState();
    MURO::createLibraryLock();
    sound_test::setMixFormat(16, 44100, 2, kFrames);
    const test_support::TempFolder folder;
    folder.write("music/vibrato.mod", vibratoModule());
    const test_support::CurrentFolder inside(folder.path());
    const int32_t handle = MURO::playModule("vibrato.mod", nullptr, nullptr, MURO::kMusicFlags, true, false);
    if (handle == 0) {
        state.SkipWithError("the module did not play");
        return;
    }
    // Four bytes per frame, two channels of 16 bits: 8820 bytes, overwritten by each call.
    std::vector<uint8_t> block(kFrames * 4);
    int64_t blocks = 0;
    for (auto _ : state) {
        MURO::mixBlock(block.data());
        benchmark::DoNotOptimize(block.data());
        ++blocks;
    }
    // Seconds of sound made per second of run time: 1000 blocks hold 50 s, so mixing them in one
    // second shows as 50. The block length is read before the library state is reset.
    state.counters["x real time"] =
        benchmark::Counter(static_cast<double>(blocks) * MURO::gOutput.blockSeconds, benchmark::Counter::kIsRate);
    MURO::resetLibraryState();
}
BENCHMARK(BM_ModPlayer)->Unit(benchmark::kMicrosecond);

} // namespace

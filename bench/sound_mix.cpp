// Time of mixing one 50 ms block at 44100 Hz, 16-bit stereo: 16 looping
// voices (8-bit and 16-bit samples), half of them ramping their pitch in
// every block. A block must mix well within its own 50 ms (the goal is 1 ms,
// 50 times real time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/library/mixer_thread.h"
#include "sound/library/sample_cache.h"
#include "sound/library/sfx_systems.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/mix_format.h"

namespace {

constexpr int32_t kFrames = 2205;
constexpr int32_t kSampleFrames = 22050;

// A looping sample of a second of tone.
void defineTone(const char* name, int32_t bits, void* data)
{
    MURO::defineSample(name, bits, data, kSampleFrames, 22050);
    MURO::SSample* sample = MURO::findCachedSample(name);
    sample->loopMode = 1;
    sample->loopCount = 1;
    sample->loopStarts[0] = 0;
    sample->loopEnds[0] = kSampleFrames - 1;
}

void BM_MixBlock(benchmark::State& state)
{
    MURO::resetLibraryState();
    MURO::createPool(1 << 20);
    sound_test::setMixFormat(16, 44100, 2, kFrames);
    std::vector<int8_t> tone8(kSampleFrames);
    std::vector<int16_t> tone16(kSampleFrames);
    for (int32_t i = 0; i < kSampleFrames; ++i) {
        const double s = std::sin(i * 0.1);
        tone8[static_cast<size_t>(i)] = static_cast<int8_t>(100 * s);
        tone16[static_cast<size_t>(i)] = static_cast<int16_t>(20000 * s);
    }
    defineTone("tone8", 8, tone8.data());
    defineTone("tone16", 16, tone16.data());
    MURO::CMixerSfxManager& mixer = MURO::mixerSfxManager();
    std::vector<int32_t> handles;
    for (int i = 0; i < 16; ++i) {
        const int32_t handle = mixer.play(i % 2 ? "tone16" : "tone8");
        mixer.setVolume(handle, 1.0f / 16.0f);
        handles.push_back(handle);
    }
    std::vector<uint8_t> block(kFrames * 4);
    int64_t blocks = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            mixer.setPitch(handles[static_cast<size_t>(i)], blocks % 2 ? 0.8f : 1.25f, MURO::gOutput.blockSeconds);
        MURO::mixBlock(block.data());
        benchmark::DoNotOptimize(block.data());
        ++blocks;
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
    state.counters["x real time"] =
        benchmark::Counter(static_cast<double>(blocks) * MURO::gOutput.blockSeconds, benchmark::Counter::kIsRate);
    MURO::resetLibraryState();
}
BENCHMARK(BM_MixBlock)->Unit(benchmark::kMicrosecond);

} // namespace

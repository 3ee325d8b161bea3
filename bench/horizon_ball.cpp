// One frame of a 128 x 128 horizon ball (the attitude rendered through the
// lens map, then copied to the frame) against a plain copy of as many
// packed pixels in the same run. The counter "ratio" is the ball's time over
// the copy's: what the texture look-ups and the shading cost per pixel.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_frame.h"
#include "cockpit/screens/horizon_ball.h"

namespace {

constexpr int32_t kSide = 128;

void BM_HorizonBallFrame(benchmark::State& state)
{
    CBenchFrame frame;
    CHorizonBall ball;  // no picture in the scratch folder: the checkerboard
    ball.FixGrainSeed(1);
    ball.SetSize(kSide, kSide);
    ball.SetBrightness(0.8);
    std::vector<uint32_t> source(static_cast<size_t>(kSide) * kSide, 0x00406080u);

    using Clock = std::chrono::steady_clock;
    Clock::duration ballTime{}, plainTime{};
    double pitch = -0.5, bank = 0.0;
    for (auto _ : state) {
        pitch = pitch > 0.5 ? -0.5 : pitch + 0.01;
        bank = bank > 1.0 ? -1.0 : bank + 0.02;
        const auto start = Clock::now();
        ball.SetAttitude(pitch, bank, 0.0);
        ball.Draw(100, 100);
        const auto middle = Clock::now();
        for (int32_t row = 0; row < kSide; ++row)
            std::memcpy(gFrameBuffer.rows[300 + row] + 300 * 4, &source[static_cast<size_t>(row) * kSide],
                kSide * sizeof(uint32_t));
        const auto end = Clock::now();
        ballTime += middle - start;
        plainTime += end - middle;
        benchmark::ClobberMemory();
    }
    if (plainTime.count() > 0)
        state.counters["ratio"] = static_cast<double>(ballTime.count()) / static_cast<double>(plainTime.count());
}
BENCHMARK(BM_HorizonBallFrame)->Unit(benchmark::kMicrosecond);

} // namespace

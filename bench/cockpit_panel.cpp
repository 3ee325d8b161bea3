// The sample panel drawn whole (its bitmap and needle gauges, the picture
// and the needle over it) against one full blit of its picture (drawRows,
// the whole frame as clip) in the same run. Counters: "ratio", the panel's
// time over the blit's, what the gauges and bookkeeping cost beyond one
// picture; "rebuilt_ratio", the same with every blit building its pixel
// table anew (as before pictures kept theirs); "kept_over_rebuilt", the
// panel's time with kept tables over its time with rebuilt ones; and
// "tables_per_draw", the pixel tables a draw builds once the panel has been
// drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench_frame.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/cockpit_install.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/sample_cockpit.h"
#include "render/images/packed_bitmap.h"
#include "render/images/raw_art.h"
#include "sim/situation.h"
#include "sim/situation_services.h"

namespace {

void BM_SamplePanel(benchmark::State& state)
{
    CBenchFrame frame;
    // The gauge classes the panel file names.
    installCockpit();
    std::string error;
    if (!writeSampleCockpit(".", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const SSituationServiceHooks services = gSituationServiceHooks;
    gSituationServiceHooks = SSituationServiceHooks();
    {
        CSituation situation;
        CSituation* previousSituation = gSituation;
        gSituation = &situation;
        CNeedleManager needles;
        CPackedBitmapManager bitmaps;
        gNeedleManager = &needles;
        gPackedBitmapManager = &bitmaps;
        {
            CCockpit panel;
            panel.Init("sample.pnl", STag('main'));
            panel.Activate();
            const CPackedBitmap* picture = panel.GetPicture();
            if (!picture) {
                state.SkipWithError("the sample panel has no picture");
            } else {
                using Clock = std::chrono::steady_clock;
                Clock::duration panelTime{}, rebuiltTime{}, plainTime{};
                uint64_t builds = 0;
                int64_t draws = 0;
                panel.Draw(1);
                for (auto _ : state) {
                    const uint64_t before = pixelTableBuilds();
                    const auto start = Clock::now();
                    panel.Draw(1);
                    const auto kept = Clock::now();
                    builds += pixelTableBuilds() - before;
                    gKeepPixelTables = false;
                    panel.Draw(1);
                    gKeepPixelTables = true;
                    const auto rebuilt = Clock::now();
                    picture->drawRows(0, 0);
                    const auto end = Clock::now();
                    panelTime += kept - start;
                    rebuiltTime += rebuilt - kept;
                    plainTime += end - rebuilt;
                    ++draws;
                    benchmark::ClobberMemory();
                }
                auto over = [](Clock::duration a, Clock::duration b) {
                    return b.count() > 0 ? static_cast<double>(a.count()) / static_cast<double>(b.count()) : 0.0;
                };
                state.counters["ratio"] = over(panelTime, plainTime);
                state.counters["rebuilt_ratio"] = over(rebuiltTime, plainTime);
                state.counters["kept_over_rebuilt"] = over(panelTime, rebuiltTime);
                state.counters["tables_per_draw"] =
                    draws > 0 ? static_cast<double>(builds) / static_cast<double>(draws) : 0.0;
            }
            panel.Deactivate();
        }
        gNeedleManager = nullptr;
        gPackedBitmapManager = nullptr;
        gSituation = previousSituation;
    }
    gSituationServiceHooks = services;
}
BENCHMARK(BM_SamplePanel)->Unit(benchmark::kMicrosecond);

} // namespace

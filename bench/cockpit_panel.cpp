// The sample panel drawn whole (its bitmap and needle gauges, the picture
// and the needle over it) against a plain drawRegion of its picture in the
// same run. The counter "ratio" is the panel's time over the picture's: what
// the panel's gauges and bookkeeping cost beyond one picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_frame.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/cockpit_install.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/sample_cockpit.h"
#include "render/images/packed_bitmap.h"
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
                Clock::duration panelTime{}, plainTime{};
                for (auto _ : state) {
                    const auto start = Clock::now();
                    panel.Draw(1);
                    const auto middle = Clock::now();
                    picture->drawRegion(0, 0, 0, 0, picture->width() - 1, picture->height() - 1);
                    const auto end = Clock::now();
                    panelTime += middle - start;
                    plainTime += end - middle;
                    benchmark::ClobberMemory();
                }
                if (plainTime.count() > 0)
                    state.counters["ratio"] =
                        static_cast<double>(panelTime.count()) / static_cast<double>(plainTime.count());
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

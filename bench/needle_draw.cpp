// A lit needle gauge drawn whole (panel under the mask, background, needle
// with its antialiasing edges, overlay) against a plain drawRegion of its
// background in the same run. The counter "ratio" is the gauge's time over
// the background's: what the gauge's layers cost beyond one picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/gauges/gauge_panel.h"
#include "cockpit/gauges/needle_gauge.h"
#include "foundation/streams/memory_stream.h"
#include "render/draw2d/draw2d.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/edge_list.h"
#include "sim/situation.h"
#include "sim/situation_services.h"

namespace {

// Builds a small set of art files, has a needle gauge read them through a text description, and
// times its drawing against its own background picture. writeArt must run before the gauge reads
// its description, since the names in that text refer to the files it writes. The benchmark puts
// its own situation, managers and service hooks into globals for the run and takes them out again
// at the end. In each pass the gauge and the plain picture are drawn back to back and their times
// summed separately, so both meet the same machine conditions.
constexpr int32_t kSide = 160;
constexpr int32_t kNeedleSide = 100;
constexpr int32_t kFrames = 36;

// A panel with its light on that redraws nothing under the gauge.
class LitPanel : public CGaugePanel {
public:
    // The pointer only says that a light exists; there is no CCockpitLight behind it, so it must
    // not be dereferenced. The light queries below ignore their tag and answer with constants.
    CCockpitLight* FindLight(STag) override { return reinterpret_cast<CCockpitLight*>(this); }
    bool IsLightOn(STag) override { return true; }
    float GetLightLevel(STag) override { return 0.75f; }
    float GetAmbient() override { return 0.25f; }
    void GetScroll(int32_t& x, int32_t& y) override { x = y = 0; }
    void DrawPanelRegion(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float) override { }
    void DrawPanelRegionMasked(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const SMaskImage&, float) override
    {
    }
    void ReleaseAllFocus() override { }
};

// Pixels outside the inset stay 0, the transparent value, and those inside run from 1 to 200, so
// the picture itself has no holes. With side 160 and inset 53 the opaque square covers rows and
// columns 53 to 106.
CPackedBitmap picture(int32_t side, int32_t inset)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side, 0);
    for (int32_t y = inset; y < side - inset; ++y)
        for (int32_t x = inset; x < side - inset; ++x) pixels[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(1 + (x + y) % 200);
    CPackedBitmap bitmap;
    bitmap.load(pixels.data(), side, side, 0, 0);
    return bitmap;
}

void writeArt()
{
    std::filesystem::create_directories("art");
    FILE* file = std::fopen("art/face.pbm", "wb");
    picture(kSide, 0).write(file);
    std::fclose(file);
    file = std::fopen("art/glass.pbm", "wb");
    picture(kSide, kSide / 3).write(file);
    std::fclose(file);
    // The needle: a bar from the pivot, one frame each 10 degrees, with an
    // edge along each side.
    file = std::fopen("art/needle.pbg", "wb");
    // The header announces kFrames bitmaps, so the loop below has to write exactly that many after
    // it.
    writePBGHeader(kFrames, file);
    std::vector<SEdgeList> edges(kFrames);
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kNeedleSide) * kNeedleSide, 0);
        // The bar fills rows 4 to 49 and columns 48 to 52. The two edges below stand at columns 47
        // and 53, one pixel outside it on either side.
        for (int32_t y = 4; y < kNeedleSide / 2; ++y)
            for (int32_t x = kNeedleSide / 2 - 2; x <= kNeedleSide / 2 + 2; ++x)
                pixels[static_cast<size_t>(y) * kNeedleSide + x] = 250;
        CPackedBitmap bitmap;
        bitmap.load(pixels.data(), kNeedleSide, kNeedleSide, 0, 0);
        bitmap.write(file);
        edges[static_cast<size_t>(frame)].edges = {
            SAAEdge{ kNeedleSide / 2 - 3, 4, kNeedleSide / 2 - 3, kNeedleSide / 2, 0 },
            SAAEdge{ kNeedleSide / 2 + 3, 4, kNeedleSide / 2 + 3, kNeedleSide / 2, 1 },
        };
    }
    std::fclose(file);
    file = std::fopen("art/needle.AAI", "wb");
    // One edge list goes out for each frame, in the order of the bitmaps in needle.pbg.
    writeEdgeLists(file, edges.data(), kFrames);
    std::fclose(file);
}

void BM_LitNeedleGauge(benchmark::State& state)
{
    CBenchFrame frame;
    writeArt();
    // A copy by value, so the hooks can be put back after the block in which the situation lives.
    const SSituationServiceHooks services = gSituationServiceHooks;
    gSituationServiceHooks = SSituationServiceHooks();
    {
        CSituation situation;
        CSituation* previousSituation = gSituation;
        gSituation = &situation;
        situation.SetAmbientLevel(0.25f);
        CNeedleManager needles;
        CPackedBitmapManager bitmaps;
        // Both globals point at locals of this block and are cleared before it ends, so they don't
        // outlive the managers.
        gNeedleManager = &needles;
        gPackedBitmapManager = &bitmaps;

        LitPanel panel;
        CNeedleGauge gauge;
        gauge.SetOwner(nullptr, &panel);
        // The position 100, 100 and size 160, 160 are repeated as literals here and must agree
        // with kSide and with the plain drawRegion call below, or the two timings cover different
        // areas.
        std::string text = "<bgno>\n<size>\n100\n100\n160\n160\n<bmap>\nface.pbm\n0\n0\n<over>\nglass.pbm\n0\n0\n"
                           "<lite>\ngage\n<gmin>\n0\n<gmax>\n100\n<rang>\n0\n350\n"
                           "<nedl>\nbnch\n<bgno>\n<base>\nneedle\n<endo>\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('pnel'), false, kTextStream);
        gauge.ReadObject(stream, true);
        gauge.Update();
        CPackedBitmap& background = gauge.GetBitmap();

        using Clock = std::chrono::steady_clock;
        Clock::duration gaugeTime{}, plainTime{};
        double value = 0.0;
        for (auto _ : state) {
            gauge.SetNeedleValue(value);
            // The value climbs 0, 7, 14 and so on to 98 and 105, then returns to 0, so the needle
            // moves on every pass. It is set before the clock is read and stays out of gaugeTime.
            value = value >= 100.0 ? 0.0 : value + 7.0;
            const auto start = Clock::now();
            gauge.Draw(1);
            const auto middle = Clock::now();
            // The last two arguments are the last column and row, 159, not a width and height.
            background.drawRegion(100, 100, 0, 0, kSide - 1, kSide - 1);
            const auto end = Clock::now();
            gaugeTime += middle - start;
            plainTime += end - middle;
            benchmark::ClobberMemory();
        }
        // With no plain time measured there is nothing to divide by, and the counter is left out.
        if (plainTime.count() > 0)
            state.counters["ratio"] = static_cast<double>(gaugeTime.count()) / static_cast<double>(plainTime.count());
        gNeedleManager = nullptr;
        gPackedBitmapManager = nullptr;
        gSituation = previousSituation;
    }
    gSituationServiceHooks = services;
}
BENCHMARK(BM_LitNeedleGauge)->Unit(benchmark::kMicrosecond);

} // namespace

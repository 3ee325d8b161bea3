// The near-object cache's frame refresh with 64 owners over 2000 world
// objects scattered over a square mile, at 60 frames a second, each owner
// asking for its list once a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/time/frame_time.h"
#include "scenery/navigation/nearby_list.h"

namespace {

CWorldObjectList* gWorld = nullptr;
const CWorldObjectList* world() { return gWorld; }

void BM_near_list_refresh(benchmark::State& state)
{
    CWorldObjectList objects;
    gWorld = &objects;
    std::vector<std::unique_ptr<CWorldObject>> owned;
    const SPosition origin(144000.0, 997200.0, 0.0);
    for (int i = 0; i < 2000; ++i) {
        owned.push_back(std::make_unique<CWorldObject>());
        CWorldObject* object = owned.back().get();
        object->SetPosition(origin.OffsetBy(SVector((i * 7919 % 5280) * 1.0, 0.0, (i * 104729 % 5280) * 1.0)));
        object->SetGestalt(kGestaltHasModels);
        objects.add(object);
    }
    CNearListCache cache(&world);
    auto askAll = [&] {
        for (int i = 0; i < 64; ++i) benchmark::DoNotOptimize(&cache.GetNearObjects(owned[static_cast<size_t>(i * 31)].get()));
    };
    askAll();
    const int32_t previous = gFrameTime;
    gFrameTime = 65536 / 60;
    // Every owner asks for its list each frame, as the simulation's objects
    // do; otherwise the cache would drop the idle entries after ten seconds.
    for (auto _ : state) {
        cache.Refresh();
        askAll();
    }
    gFrameTime = previous;
    gWorld = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_near_list_refresh)->Unit(benchmark::kMicrosecond);

}  // namespace

// The turbofan's off-design cycle: calls per second settled at its design
// point, and over a throttle ramp that moves Tt4 by 11 °R a call between 900
// and 3700 °R. Goal: four engines at 26 sub-steps a frame take under 5 % of a
// 30 fps frame (1.67 ms), that is at least 62,400 calls a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "sim/engines/engine_model_support.h"
#include "sim/engines/jet_engine.h"
#include "sim/turbofan_design.h"

namespace {

std::unique_ptr<CTurbofanEngine> designEngine()
{
    registerEngineTypes();
    registerEngineModels();
    auto engine = std::make_unique<CTurbofanEngine>();
    std::string body = "<bgno>\n" +
        turbofan_design::itemsText(turbofan_design::merged(turbofan_design::kDesign, turbofan_design::kSpools)) +
        "<endo>\n";
    CMemoryStream stream(body.data(), static_cast<int32_t>(body.size()), 'sveh', true, kTextStream);
    engine->ReadObject(stream, true);
    engine->Initialize();
    return engine;
}

void BM_SettledDesignPoint(benchmark::State& state)
{
    auto engine = designEngine();
    for (int i = 0; i < 100; ++i) engine->ComputeCycle(0.8, 390, 3.28, 3200);
    for (auto _ : state) {
        engine->ComputeCycle(0.8, 390, 3.28, 3200);
        benchmark::DoNotOptimize(engine->GetThrust());
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["steps"] = engine->GetIterationCount();
}
BENCHMARK(BM_SettledDesignPoint);

void BM_ThrottleRamp(benchmark::State& state)
{
    auto engine = designEngine();
    double tt4 = 900.0;
    double step = 11.0;
    long steps = 0;
    for (auto _ : state) {
        engine->ComputeCycle(0.8, 390, 3.28, tt4);
        benchmark::DoNotOptimize(engine->GetThrust());
        steps += engine->GetIterationCount();
        tt4 += step;
        if (tt4 >= 3700.0 || tt4 <= 900.0) step = -step;
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["steps/call"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ThrottleRamp);

} // namespace

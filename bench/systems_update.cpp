// One vehicle's system container in a frame: 125 dependents (a battery, 4
// buses, 20 switches, 20 fuses and 80 loads behind them, 20 of the loads
// with update periods), an electrical pass from the battery, the frame's
// subsystem updates and 50 'getd' requests as the panel's gauges make them.
// The goal is under 1 % of a 30 fps frame, 0.33 ms, per vehicle.
#include <benchmark/benchmark.h>

#include <string>

#include "systems/container_fixture.h"

namespace {

std::string unit(const char* type, const std::string& id, const char* hardware, const std::string& more = "")
{
    return container_test::entry(type, "<unId>\n" + id + "\n<hwId>\n" + hardware + "\n<load>\n0.5\n" + more);
}

std::string id(char kind, int n)
{
    std::string text(1, kind);
    text += std::to_string(1000 + n).substr(1);
    return text;
}

std::string panel()
{
    std::string items = container_test::entry("batt", "<unId>\nBAT1\n");
    for (int b = 0; b < 4; ++b) items += unit("dpnd", id('B', b), "BUS", "<batt>\nBAT1\n");
    for (int s = 0; s < 20; ++s) items += unit("dpnd", id('S', s), "SWITCH", "<eBus>\n" + id('B', s % 4) + "\n<st8t>\n1\n");
    for (int f = 0; f < 20; ++f) items += unit("dpnd", id('F', f), "FUSE", "<swch>\n" + id('S', f) + "\n");
    for (int l = 0; l < 80; ++l) {
        std::string more = "<fuse>\n" + id('F', l % 20) + "\n";
        if (l < 20) more += "<updt>\n0.25\n";
        items += unit("dpnd", id('L', l), "LIGHT", more);
    }
    return items;
}

void BM_SystemsFrame(benchmark::State& state)
{
    container_test::VehicleWithSystems fixture;
    auto& systems = fixture.read(panel());
    systems.frameTime = 1.0 / 30.0;
    systems.Initialize();
    int32_t answered = 0;
    for (auto _ : state) {
        systems.RequestElectricalUpdate();
        systems.UpdateSystems();
        for (int g = 0; g < 50; ++g) {
            // The gauges ask for loads and switches spread over the list.
            const std::string target = g % 2 ? id('L', (g * 7) % 80) : id('S', g % 20);
            EventMessage ask(&systems);
            ask.SetUser(EventMessage::HARDWARE, g % 2 ? HW::LIGHT : HW::SWITCH);
            ask.Broadcast('getd', static_cast<int32_t>(STag::fromChars(target.c_str()).getCode()), 0);
            answered += ask.WasProcessed() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(answered);
    state.counters["subsystems"] = systems.GetSubsystems()->count();
    state.counters["answered"] = benchmark::Counter(answered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SystemsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

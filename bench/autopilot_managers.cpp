// The Ez autopilot managers of AI traffic: 100 and 300 managers, each on an
// airplane of its own flying at 100 kt, with the lateral beam, the vertical
// beam and the speed hold. A frame does what the AI control does for each
// manager: three hold operations and Update. Beside each, the same managers
// with nothing engaged (the holds find no loop): the difference is the cost
// of the loops. Goals: the 300-manager excess at most 3.5 times the
// 100-manager excess (the cost grows linearly), no allocation in a frame
// ("allocations" stays 0), and a frame well inside a 30-fps frame
// ("frame_share": the part of 1/30 s one frame takes).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_manager.h"
#include "foundation/errors/app_hooks.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"

#include "allocation_count.h"

namespace {

constexpr double kKnot = 1.689; // ft/s

class TrafficAirplane : public CAirplane {
public:
    explicit TrafficAirplane(double north)
    {
        SetTimeStep(1.0 / 30);
        mAirspeed = 100 * kKnot;
        mBodyVelocity.z = 100 * kKnot;
        mInertialVelocity.z = 100 * kKnot;
        mPosition = SPosition().OffsetBy(SVector(300.0, 1500.0, north));
        mCGPosition = mPosition;
    }
};

void ignoreCheck(const char*, const char*, int) { }

void runManagers(benchmark::State& state, bool engaged)
{
    platform::setAssertionHandler(&ignoreCheck);
    installAutopilotLoops();
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<TrafficAirplane>> airplanes;
    std::vector<std::unique_ptr<CAirplaneAutopilotManager>> managers;
    std::vector<CSegment> laterals, glides;
    for (int i = 0; i < count; ++i) {
        airplanes.push_back(std::make_unique<TrafficAirplane>(-10.0 * i));
        auto manager = std::make_unique<CAirplaneAutopilotManager>();
        manager->SetAirplane(airplanes.back().get());
        manager->SetEzMode();
        if (engaged) {
            manager->CreateAutopilot('zlbs')->SetGains(0.0002, 0.0, 0.02);
            manager->CreateAutopilot('zvbs')->SetGains(0.1, 0.0, 0.2);
            manager->CreateAutopilot('zspd')->SetRateLimit(5.0);
        }
        managers.push_back(std::move(manager));
        SPolarVector glide;
        glide.range = 5 * 6076.0;
        glide.pitch = 3 * kAutopilotDegree;
        glide.heading = 0.0;
        laterals.emplace_back(SPosition(), SPosition().OffsetBy(SVector(0, 0, 6076.0 * 5)));
        glides.emplace_back(SPosition().OffsetBy(SVector(0, 0, 6076.0 * 5)), glide, true);
    }
    const auto frame = [&] {
        for (int i = 0; i < count; ++i) {
            CAirplaneAutopilotManager& manager = *managers[static_cast<size_t>(i)];
            manager.HoldLateralBeam(laterals[static_cast<size_t>(i)]);
            manager.HoldVerticalBeam(glides[static_cast<size_t>(i)]);
            manager.HoldSpeed(100 * kKnot);
            manager.Update();
        }
    };
    frame();
    gFrameAllocations = 0;
    gCountingNew = true;
    for (auto _ : state) frame();
    gCountingNew = false;
    state.counters["allocations"] = static_cast<double>(gFrameAllocations.load());
    // elapsed / (iterations x 1/30 s)
    state.counters["frame_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    platform::setAssertionHandler(nullptr);
}

void BM_autopilot_managers_idle(benchmark::State& state) { runManagers(state, false); }
BENCHMARK(BM_autopilot_managers_idle)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_autopilot_managers_engaged(benchmark::State& state) { runManagers(state, true); }
BENCHMARK(BM_autopilot_managers_engaged)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

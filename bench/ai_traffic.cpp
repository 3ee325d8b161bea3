// AI traffic as the AI airplane control flies it: 100 and 300 kinematic
// airplanes, each control holding a heading, an altitude and a speed and
// steering a lateral beam on its segment, one frame each (the holds, the
// goals and the outputs, which move and turn the airplane). Beside each, the
// same airplanes with nothing engaged (the holds find no loop): the
// difference is the cost of flying. Goal (one run): the 300-airplane excess
// at most 3.5 times the 100-airplane excess; "frame_share" is the part of a
// 30-fps frame one frame takes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/control/airplane_control.h"
#include "foundation/errors/app_hooks.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"

namespace {

constexpr double kTrafficKnot = 1.689; // ft/s

class KinematicTraffic : public CAirplane {
public:
    explicit KinematicTraffic(double north)
    {
        SetTimeStep(1.0 / 30);
        SetSimpleSimulation();
        mAirspeed = 120 * kTrafficKnot;
        mBodyVelocity.z = 120 * kTrafficKnot;
        mInertialVelocity.z = 120 * kTrafficKnot;
        mPosition = SPosition().OffsetBy(SVector(300.0, 3000.0, north));
        mCGPosition = mPosition;
    }
};

void ignoreTrafficCheck(const char*, const char*, int) { }

void runTraffic(benchmark::State& state, bool engaged)
{
    platform::setAssertionHandler(&ignoreTrafficCheck);
    setOtherExceptionReportHook([](const char*) { });
    installAutopilotLoops();
    installAIGoals();
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<KinematicTraffic>> airplanes;
    std::vector<std::unique_ptr<CAirplaneControl>> controls;
    for (int i = 0; i < count; ++i) {
        airplanes.push_back(std::make_unique<KinematicTraffic>(-20.0 * i));
        auto control = std::make_unique<CAirplaneControl>();
        control->SetAirplane(airplanes.back().get());
        CSegmentManager* segments = control->ResetManagers();
        segments->AppendAndSelect(CSegment(SPosition(), SPosition().OffsetBy(SVector(0, 0, 6076.0 * 20))));
        CAirplaneAutopilotManager& autopilot = control->GetAutopilotManager();
        autopilot.SetEzMode();
        if (engaged)
            for (uint32_t loop : {'zyaw', 'zhdg', 'zpit', 'zalt', 'zspd', 'zlbs'}) autopilot.CreateAutopilot(loop);
        controls.push_back(std::move(control));
    }
    const auto frame = [&] {
        for (auto& control : controls) {
            control->HoldHeading(0.1);
            control->HoldAltitude(3000.0);
            control->HoldSpeed(120 * kTrafficKnot);
            control->SteerLateral(nullptr);
            control->RunGoals();
            control->ApplyOutputs();
        }
    };
    frame();
    for (auto _ : state) frame();
    // elapsed / (iterations x 1/30 s)
    state.counters["frame_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setOtherExceptionReportHook(nullptr);
    platform::setAssertionHandler(nullptr);
}

void BM_ai_traffic_idle(benchmark::State& state) { runTraffic(state, false); }
BENCHMARK(BM_ai_traffic_idle)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_ai_traffic_flying(benchmark::State& state) { runTraffic(state, true); }
BENCHMARK(BM_ai_traffic_flying)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

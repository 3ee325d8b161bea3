// AI traffic as the AI airplane control flies it: 100 and 300 kinematic
// airplanes, each control holding a heading, an altitude and a speed and
// steering a lateral beam on its segment, one frame each (the holds, the
// goals and the outputs, which move and turn the airplane). Beside each, the
// same airplanes with nothing engaged (the holds find no loop): the
// difference is the cost of flying. Goal (one run): the 300-airplane excess
// at most 3.5 times the 100-airplane excess; "frame_share" is the part of a
// 30-fps frame one frame takes.
//
// The same in a world with the sample field, the airplanes flown through
// their goals in thirds: taxiing a route of ten segments, flying go-to legs,
// and in the landing pattern of runway 36. Each frame is the airplanes' whole
// simulation frame; beside it, untimed by the benchmark, a frame of the same
// airplanes without goals or loops. "frame_share", "idle_share" and
// "excess_share" are the parts of a 30-fps frame they and their difference
// take. The same goal holds for the excess.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/ai_world_fixture.h"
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

namespace {

// A route of ten taxi segments east of the runway, zig-zagging north from
// the level of threshold 36: 800 s of taxiing at 25 ft/s.
void addTaxiRoute(ai_world::AIWorld& world, CAirplaneControl& control, int index)
{
    auto& taxi = world.AddGoalTo<CAGoalTaxiViaSegments>(control, 'txvs');
    taxi.speed = 25.335;
    const double east = 600.0 + 10.0 * (index % 20);
    for (int leg = 0; leg < 10; ++leg) {
        CSegment segment(world.threshold36.OffsetBy(SVector(east + 100.0 * (leg % 2), 0.0, 2000.0 * leg)),
            world.threshold36.OffsetBy(SVector(east + 100.0 * ((leg + 1) % 2), 0.0, 2000.0 * (leg + 1))));
        segment.SetKind(TaxiSegment);
        taxi.path->Append(segment);
    }
}

// One airplane of a third at the field; with goals, its third's goals,
// else no goals and no loops.
std::unique_ptr<ai_world::AIAirplane> makeFieldAirplane(ai_world::AIWorld& world, int i, bool withGoals)
{
    std::unique_ptr<ai_world::AIAirplane> airplane = world.MakeAirplane();
    CAirplaneControl& control = *ai_world::AIWorld::ControlOf(*airplane);
    control.SetAirport(*world.airport);
    switch (i % 3) {
    case 0:
        airplane->Place(world.threshold36.OffsetBy(SVector(600.0, 0.0, -100.0 - 10.0 * i)), 0.0, 0.0, 0.0);
        if (withGoals) addTaxiRoute(world, control, i);
        break;
    case 1:
        airplane->Place(world.threshold36.OffsetBy(SVector(-20000.0, 0.0, 30.0 * i)), 3000.0, 90.0, ai_world::kCruise);
        if (withGoals) {
            auto& leg = world.AddGoalTo<CAGoalGoTo>(control, 'goto');
            leg.waypoint = airplane->GetPosition().OffsetBy(SVector(600000.0, 0.0, 0.0));
            leg.altitude = airplane->GetAltitude();
            leg.speed = ai_world::kCruise;
        }
        break;
    default:
        airplane->Place(world.threshold36.OffsetBy(SVector(6076.0, 0.0, 30.0 * i)), 1000.0, 180.0, ai_world::kCruise);
        if (withGoals) {
            control.ChooseRunwayEnd("36");
            world.AddGoalTo<CAGoalLand>(control, 'land');
        }
        break;
    }
    if (!withGoals) control.GetAutopilotManager().DeleteAll();
    return airplane;
}

void BM_ai_traffic_field_thirds(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    platform::setAssertionHandler(&ignoreTrafficCheck);
    setOtherExceptionReportHook([](const char*) { });
    {
        ai_world::AIWorld world(false);
        const int count = static_cast<int>(state.range(0));
        std::vector<std::unique_ptr<ai_world::AIAirplane>> flying;
        std::vector<std::unique_ptr<ai_world::AIAirplane>> idle;
        for (int i = 0; i < count; ++i) {
            flying.push_back(makeFieldAirplane(world, i, true));
            idle.push_back(makeFieldAirplane(world, i, false));
        }
        const auto frame = [](std::vector<std::unique_ptr<ai_world::AIAirplane>>& airplanes) {
            for (auto& airplane : airplanes) ai_world::AIWorld::Frame(*airplane);
        };
        frame(flying);
        frame(idle);
        Clock::duration flyingTime {};
        Clock::duration idleTime {};
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            frame(flying);
            const Clock::time_point flown = Clock::now();
            state.PauseTiming();
            frame(idle);
            idleTime += Clock::now() - flown;
            state.ResumeTiming();
            flyingTime += flown - start;
        }
        // Shares of a 30-fps frame, per frame of all the airplanes.
        const double frames = static_cast<double>(state.iterations());
        const double flyingShare = std::chrono::duration<double>(flyingTime).count() / frames * 30.0;
        const double idleShare = std::chrono::duration<double>(idleTime).count() / frames * 30.0;
        state.counters["frame_share"] = flyingShare;
        state.counters["idle_share"] = idleShare;
        state.counters["excess_share"] = flyingShare - idleShare;
    }
    setOtherExceptionReportHook(nullptr);
    platform::setAssertionHandler(nullptr);
}
BENCHMARK(BM_ai_traffic_field_thirds)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

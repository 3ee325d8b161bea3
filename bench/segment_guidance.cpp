// Leg guidance for a sky of traffic: 500 airplanes, each flying its own plan
// of five user waypoints 2 nm apart along a course of its own, and steering
// along the plan's active leg. A frame (1/30 s of flight at 200 ft/s) asks,
// per airplane, the leg's signed cross-track, whether it lies between the
// leg's ends and whether it has passed the far end, and lets the plan
// sequence. The baseline is the same airplanes' bare geodesy of the frame:
// the great-circle distance and the polar vector to both ends of the leg.
// Both are timed in the same run, frame by frame.
//
// Reported: each frame's share of a 1/30-s frame and the guidance's ratio
// to the bare geodesy. Goal: at most 3 x the bare geodesy calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/geodesy/position.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/segment.h"

namespace {

constexpr int kAirplanes = 500;
constexpr int kWaypoints = 5;
constexpr double kLegFeet = 2.0 * 6076.0;
constexpr double kFrameSeconds = 1.0 / 30;
constexpr double kSpeed = 200.0; // ft/s
constexpr double kTwoPi = 6.283185307179586;

// One airplane: where it is, the course it flies, its plan and the leg it
// steers along (rebuilt when the plan sequences).
struct SGuidedAirplane {
    SPosition start;
    double course = 0.0;
    double flown = 0.0;
    CFlightPlan plan;
    CSegment leg;
    int32_t legPosition = 0;
    SPosition position;
};

SPosition along(const SPosition& from, double course, double feet, double across)
{
    const double x = std::sin(course) * feet + std::cos(course) * across;
    const double z = std::cos(course) * feet - std::sin(course) * across;
    return from.OffsetBy(SVector(x, 0.0, z));
}

void setLeg(SGuidedAirplane& airplane)
{
    const CFPWaypoint* active = airplane.plan.GetCurrentWaypoint();
    const CFPWaypoint* next = airplane.plan.GetNextWaypoint();
    airplane.legPosition = airplane.plan.GetPosition();
    if (active && next) airplane.leg.Set(active->position, next->position);
}

// Back to the plan's first waypoint, the first leg active.
void restart(SGuidedAirplane& airplane)
{
    airplane.flown = 0.0;
    airplane.plan.SetPosition(1);
    setLeg(airplane);
}

std::vector<std::unique_ptr<SGuidedAirplane>> makeTraffic()
{
    std::vector<std::unique_ptr<SGuidedAirplane>> traffic;
    const SPosition origin(144000.0, 1026000.0, 5000.0);
    for (int i = 0; i < kAirplanes; ++i) {
        auto airplane = std::make_unique<SGuidedAirplane>();
        // Spread over some 60 nm, every course.
        airplane->start = origin.OffsetBy(SVector(700.0 * (i % 25), 0.0, 700.0 * (i / 25)));
        airplane->course = kTwoPi * i / kAirplanes;
        for (int w = 0; w < kWaypoints; ++w) {
            auto waypoint = std::make_unique<CFPUserWaypoint>();
            waypoint->position = along(airplane->start, airplane->course, kLegFeet * w, 0.0);
            airplane->plan.Append(std::move(waypoint));
        }
        restart(*airplane);
        // Staggered along their plans, a little off the line.
        airplane->flown = 37.0 * i;
        traffic.push_back(std::move(airplane));
    }
    return traffic;
}

// The airplanes move on by a frame; a plan flown to its end starts again.
void advance(std::vector<std::unique_ptr<SGuidedAirplane>>& traffic)
{
    for (auto& airplane : traffic) {
        airplane->flown += kSpeed * kFrameSeconds;
        if (airplane->flown > kLegFeet * (kWaypoints - 1) + 500.0) restart(*airplane);
        airplane->position = along(airplane->start, airplane->course, airplane->flown, 120.0);
    }
}

double guidanceFrame(std::vector<std::unique_ptr<SGuidedAirplane>>& traffic)
{
    double sum = 0.0;
    for (auto& airplane : traffic) {
        CSegment& leg = airplane->leg;
        sum += leg.GetSignedCrossTrack(airplane->position);
        sum += leg.IsBetweenEnds(airplane->position) ? 1.0 : 0.0;
        sum += leg.IsMovingAwayFromEnd(airplane->position, 1) ? 1.0 : 0.0;
        airplane->plan.UpdateActiveLeg(airplane->position);
        if (airplane->plan.GetPosition() != airplane->legPosition) setLeg(*airplane);
    }
    return sum;
}

double geodesyFrame(const std::vector<std::unique_ptr<SGuidedAirplane>>& traffic)
{
    double sum = 0.0;
    for (const auto& airplane : traffic) {
        const SPosition nearEnd = airplane->leg.GetEndPoint(0);
        const SPosition farEnd = airplane->leg.GetEndPoint(1);
        sum += airplane->position.DistanceTo(nearEnd);
        sum += airplane->position.DistanceTo(farEnd);
        sum += airplane->position.PolarVectorTo(nearEnd).range;
        sum += airplane->position.PolarVectorTo(farEnd).range;
    }
    return sum;
}

void BM_SegmentGuidance(benchmark::State& state)
{
    auto traffic = makeTraffic();
    using Clock = std::chrono::steady_clock;
    Clock::duration guidance {};
    Clock::duration geodesy {};
    int64_t sequenced = 0;
    for (auto _ : state) {
        advance(traffic);
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(geodesyFrame(traffic));
        const Clock::time_point t1 = Clock::now();
        const int32_t before = traffic.front()->plan.GetRevision();
        benchmark::DoNotOptimize(guidanceFrame(traffic));
        const Clock::time_point t2 = Clock::now();
        sequenced += traffic.front()->plan.GetRevision() - before;
        geodesy += t1 - t0;
        guidance += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations());
    const double guidanceSeconds = std::chrono::duration<double>(guidance).count() / frames;
    const double geodesySeconds = std::chrono::duration<double>(geodesy).count() / frames;
    state.counters["guidance us/frame"] = guidanceSeconds * 1e6;
    state.counters["geodesy us/frame"] = geodesySeconds * 1e6;
    state.counters["guidance % of frame"] = 100.0 * guidanceSeconds / kFrameSeconds;
    state.counters["geodesy % of frame"] = 100.0 * geodesySeconds / kFrameSeconds;
    state.counters["x geodesy (goal <= 3)"] = geodesySeconds > 0.0 ? guidanceSeconds / geodesySeconds : 0.0;
    // The first airplane's plan kept sequencing while timed.
    state.counters["legs sequenced (first)"] = static_cast<double>(sequenced);
}
BENCHMARK(BM_SegmentGuidance)->Unit(benchmark::kMicrosecond);

} // namespace

// The cost of the autopilot loops against the flying they steer: 500
// derivative-model airplanes (a light single, as the closed-loop tests fly
// it) each stepped through its own frame at 30 fps, and per frame each one's
// heading hold (over its bank hold) and altitude hold (over the vertical rate
// hold, pitch hold and pitch trim) updated and its surfaces set from the
// channels. Beside them the Ez pair (heading and altitude holds) on 500
// point-mass airplanes that move by the Ez attitude changes alone.
//
// All three are timed in the same run, frame by frame; reported are the
// holds' and the Ez pair's time as a share of the airplanes' own frames.
// Goals: at most 0.25 for each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/ez_loops.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/derivative_airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/sample_aircraft.h"
#include "sim/airplane_fakes.h"
#include "sim/rigid_body_fixture.h"
#include "sim/sim_stream.h"
#include "sim/wheels_fixture.h"

namespace {

constexpr int kAirplanes = 500;
constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr double kStep = 1.0 / 30;

class SteadyEngine : public CEngine {
public:
    SteadyEngine() : CEngine(STag('engP')) { }
    SVector GetForce() override { return SVector(0.0, 0.0, 300.0); }
    SVector GetMoment() override { return SVector(); }
};

class BenchAirplane : public TAirplane {
public:
    void SetModel(CModelManagerInterface* model)
    {
        mModelManager = model;
        SetGestalt(kGestaltHasModels);
    }
};

// The sample aircraft's airframe; one engine in the file that stands still.
std::string lightSingle()
{
    return "<bgno>\n" + sampleAircraftAirframe() +
        "<engm>\n<bgno>\n<engn>\nengC\n<bgno>\n<irpm>\n600\n<rrpm>\n2400\n<endo>\n<endo>\n<endo>\n";
}

void readLoop(CStreamableObject& loop, std::string text)
{
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
    loop.ReadObject(stream, true);
}

// One full-model airplane with its surfaces and its two holds.
struct SHeldAirplane {
    BenchAirplane airplane;
    airplane_test::FakeSurface<CAileronControlRole> aileron;
    airplane_test::FakeSurface<CElevatorControlRole> elevator;
    airplane_test::FakeRudder rudder;
    airplane_test::FakeElevatorTrim elevatorTrim;
    CAHeadingHold heading;
    CAAltitudeHold altitude;
    SAutopilotOutputs outputs;

    explicit SHeldAirplane(int index)
    {
        sim_test::readObject(airplane, lightSingle(), kVehicleStream);
        airplane.SetModel(new wheels_test::WheelModel);
        airplane.SetGestalt(kGestaltUserVehicle);
        airplane.SetEmptyMass(2300.0 / 32.174);
        airplane.SetInertia(SVector(1346.0, 1967.0, 948.0), SVector());
        // Side by side, a quarter mile apart; each of the full simulation.
        airplane.SetPosition(body_test::kOrigin.OffsetBy(SVector(1500.0 * (index % 25), 6000.0, 1500.0 * (index / 25))));
        airplane.SetAngles(SVector(-2.0 * kDegree, 0.0, 0.0));
        airplane.SetBodyVelocity(SVector(0.0, 0.0, 180.0));
        airplane.Initialize();
        if (CEngineManager* engines = engineManagerOf(airplane)) engines->AddEngine(new SteadyEngine);
        aileron.travel = 15.0;
        elevator.travel = 20.0;
        elevatorTrim.travel = 10.0;
        airplane.Associate(&aileron);
        airplane.Associate(&elevator);
        airplane.Associate(&rudder);
        airplane.Associate(&elevatorTrim);
        readLoop(heading, "<bgno>\n<pGan>\n-1.5\n<bank>\n<bgno>\n<pGan>\n-1\n<dGan>\n-0.3\n<endo>\n<bLim>\n30\n<endo>\n");
        readLoop(altitude, "<bgno>\n<pGan>\n0.1\n<vrtr>\n<bgno>\n<pchL>\n10\n<pich>\n<bgno>\n<pGan>\n2\n<dGan>\n"
                           "-0.5\n<ptrm>\n<bgno>\n<iGan>\n1\n<endo>\n<endo>\n<endo>\n<endo>\n");
        for (CAirplaneAutopilot* loop : { static_cast<CAirplaneAutopilot*>(&heading),
                 static_cast<CAirplaneAutopilot*>(&altitude) }) {
            loop->SetAirplane(&airplane);
            loop->SetOutputs(&outputs);
        }
        // Every course and a band of altitudes: all turning and climbing or
        // descending at first, then holding.
        heading.SetTarget((index * 360.0 / kAirplanes - 180.0) * kDegree);
        altitude.SetTarget(5500.0 + 2.0 * index);
    }

    void UpdateHolds()
    {
        outputs = SAutopilotOutputs();
        heading.Update();
        altitude.Update();
        aileron.angle = outputs.ailerons * aileron.travel;
        elevator.angle = outputs.elevator * elevator.travel;
        elevatorTrim.angle = outputs.elevatorTrim * elevatorTrim.travel;
    }
};

// A point-mass airplane flown by the Ez attitude changes alone.
class PointMassAirplane : public CAirplane {
public:
    PointMassAirplane(double heading, double altitude) : heading(heading), altitude(altitude) { Write(); }
    void Write()
    {
        mAngles = SVector(pitch, heading, bank);
        mBodyVelocity = SVector(0, 0, kSpeed);
        mAirspeed = kSpeed;
        mInertialVelocity = SVector(kSpeed * std::cos(pitch) * std::sin(heading), -kSpeed * std::sin(pitch),
            kSpeed * std::cos(pitch) * std::cos(heading));
        mPosition.altitude = altitude;
        SetTimeStep(kStep);
    }
    static constexpr double kSpeed = 200.0;
    double pitch = 0.0, heading, bank = 0.0, altitude;
};

struct SEzAirplane {
    PointMassAirplane airplane;
    CAEzHeadingHold heading;
    CAEzAltitudeHold altitude;
    SAutopilotOutputs outputs;

    explicit SEzAirplane(int index) : airplane(0.0, 5000.0)
    {
        heading.SetGains(-1, 0, 0);
        heading.SetBankLimit(30 * kDegree);
        heading.GetInner().SetRateLimit(10 * kDegree);
        altitude.SetRateLimit(0.1);
        altitude.SetRateLimits(1000.0 / 60, -1000.0 / 60);
        altitude.GetInner().SetGains(0, -0.005, 0);
        altitude.GetInner().GetInner().SetRateLimit(5 * kDegree);
        for (CAirplaneAutopilot* loop : { static_cast<CAirplaneAutopilot*>(&heading),
                 static_cast<CAirplaneAutopilot*>(&altitude) }) {
            loop->SetAirplane(&airplane);
            loop->SetOutputs(&outputs);
        }
        heading.SetTarget((index * 360.0 / kAirplanes - 180.0) * kDegree);
        altitude.SetTarget(4000.0 + 4.0 * index);
    }

    void Update()
    {
        outputs = SAutopilotOutputs();
        heading.Update();
        altitude.Update();
        airplane.pitch += outputs.ezAttitude.x;
        airplane.heading += outputs.ezAttitude.y;
        airplane.bank += outputs.ezAttitude.z;
        airplane.altitude += -PointMassAirplane::kSpeed * std::sin(airplane.pitch) * kStep;
        airplane.Write();
    }
};

void BM_AutopilotLoops(benchmark::State& state)
{
    wheels_test::WheelWorld world;
    world.Situation().SetFrameSeconds(static_cast<float>(kStep));
    std::vector<std::unique_ptr<SHeldAirplane>> held;
    std::vector<std::unique_ptr<SEzAirplane>> ez;
    for (int i = 0; i < kAirplanes; ++i) {
        held.push_back(std::make_unique<SHeldAirplane>(i));
        ez.push_back(std::make_unique<SEzAirplane>(i));
    }
    for (auto& one : held) body_test::WorldFixture::RunFrame(one->airplane);

    using Clock = std::chrono::steady_clock;
    Clock::duration frames {};
    Clock::duration holds {};
    Clock::duration ezPair {};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (auto& one : held) one->UpdateHolds();
        const Clock::time_point t1 = Clock::now();
        for (auto& one : held) body_test::WorldFixture::RunFrame(one->airplane);
        const Clock::time_point t2 = Clock::now();
        for (auto& one : ez) one->Update();
        const Clock::time_point t3 = Clock::now();
        holds += t1 - t0;
        frames += t2 - t1;
        ezPair += t3 - t2;
        benchmark::DoNotOptimize(held.front()->outputs.elevator);
        benchmark::DoNotOptimize(ez.front()->airplane.altitude);
    }
    const double count = static_cast<double>(state.iterations());
    const double frameSeconds = std::chrono::duration<double>(frames).count() / count;
    const double holdSeconds = std::chrono::duration<double>(holds).count() / count;
    const double ezSeconds = std::chrono::duration<double>(ezPair).count() / count;
    state.counters["frames us"] = frameSeconds * 1e6;
    state.counters["holds us"] = holdSeconds * 1e6;
    state.counters["ez pair us"] = ezSeconds * 1e6;
    state.counters["holds/frames (goal <= 0.25)"] = frameSeconds > 0.0 ? holdSeconds / frameSeconds : 0.0;
    state.counters["ez/frames (goal <= 0.25)"] = frameSeconds > 0.0 ? ezSeconds / frameSeconds : 0.0;
}
BENCHMARK(BM_AutopilotLoops)->Unit(benchmark::kMillisecond);

} // namespace

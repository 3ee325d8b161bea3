// A user's airplane of twelve wing sections and two engines in level flight,
// stepped in 30 fps frames of 26 sub-steps (minFrameRate 780): each sub-step
// the wing sections' airflow, coefficients and forces, the engines and the
// integration. Goal: 26 sub-steps within 10 % of a 30 fps frame (3.3 ms),
// that is at least 7,800 sub-steps a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/rigid_body_fixture.h"
#include "sim/wheels_fixture.h"
#include "sim/sim_stream.h"

namespace {

std::string section(const std::string& name, double x, double z, int orientation, const char* control)
{
    return "<wing>\n<bgno>\n<name>\n" + name + "\n<foil>\nA\n" +
           (control[0] ? std::string("<ctrl>\n") + control + "\n<flpL>\n<bgno>\n<cof1>\n1.5\n<endo>\n" : "") +
           "<area>\n15\n<bPos>\n" + std::to_string(x) + ",0," + std::to_string(z) + "\n<orei>\n" +
           std::to_string(orientation) + "\n<grnd>\n<gAGL>\n30\n<geff>\n0.3\n<endo>\n";
}

std::string airplaneFile()
{
    std::string wings = "<foil>\n<bgno>\n<name>\nA\n<lift>\n<bgno>\n<cof1>\n5.7\n<endo>\n<drag>\n<bgno>\n<ply1>\n"
                        "<bgno>\n<coef>\n0.02 0 0.8\n<endo>\n<endo>\n<cLmx>\n1.5\n<samx>\n0.28\n<samn>\n-0.2\n<endo>\n";
    // Ten wing panels, a stabilizer with its elevator and a fin with its rudder.
    const char* controls[] = {"FLAP", "FLAP", "", "", "AILERON"};
    for (int i = 0; i < 5; ++i) {
        wings += section("left" + std::to_string(i), -3.0 - 3.0 * i, 0.0, 0, controls[i]);
        wings += section("right" + std::to_string(i), 3.0 + 3.0 * i, 0.0, 0, controls[i]);
    }
    wings += section("stabilizer", 0.0, -15.0, 0, "ELEVATOR");
    wings += section("fin", 0.0, -15.5, 1, "RUDDER");
    return "<bgno>\n<048a>\n250\n<engm>\n<bgno>\n"
           "<engn>\nengC\n<bgno>\n<bPos>\n-6,0,3\n<irpm>\n600\n<rrpm>\n2400\n<endo>\n"
           "<engn>\nengC\n<bgno>\n<bPos>\n6,0,3\n<irpm>\n600\n<rrpm>\n2400\n<endo>\n<endo>\n"
           "<wing>\n<bgno>\n" +
           wings + "<endo>\n<endo>\n";
}

void BM_AirplaneSubsteps(benchmark::State& state)
{
    wheels_test::WheelWorld world;
    installAirplanes();
    world.Situation().SetFrameSeconds(1.0f / 30.0f);
    minFrameRate = 780;
    auto airplane = std::make_unique<CAirplane>();
    sim_test::readObject(*airplane, airplaneFile(), kVehicleStream);
    airplane->SetGestalt(kGestaltUserVehicle);
    airplane->SetEmptyMass(3000.0 / 32.174);
    airplane->SetInertia(SVector(1500.0, 2500.0, 1200.0), SVector());
    airplane->SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, 5000.0, 0.0)));
    airplane->SetBodyVelocity(SVector(0.0, 0.0, 180.0));
    airplane->Initialize();
    for (auto _ : state) {
        body_test::WorldFixture::RunFrame(*airplane);
        benchmark::DoNotOptimize(airplane->GetTotalLift());
    }
    state.counters["sub-steps"] = airplane->GetSubstepCount();
    state.counters["sub-steps/s"] =
        benchmark::Counter(static_cast<double>(airplane->GetSubstepCount()) * state.iterations(),
            benchmark::Counter::kIsRate);
    minFrameRate = 0;
}
BENCHMARK(BM_AirplaneSubsteps)->Unit(benchmark::kMicrosecond);

} // namespace

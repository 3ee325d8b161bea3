// A resting box of six damage regions stepped in frames of 0.1 s at
// minFrameRate 100 (11 sub-steps a frame): the hull rebuild, the ground query
// and the contact step of every sub-step. Reported as simulated seconds per
// second of run time; at 100 the body costs under 1 % of a 30 fps frame.
// Then a tricycle on the sample world's terrain.
#include <benchmark/benchmark.h>

#include <string>

#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/world_object_fakes.h"
#include "shell/startup/sample_data.h"
#include "sim/globe_service.h"
#include "sim/nearby_station.h"
#include "sim/rigid_body_fixture.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/wheels_fixture.h"
#include "support/temp_folder.h"

namespace {

void BM_RestingBox(benchmark::State& state)
{
    body_test::WorldFixture world;
    minFrameRate = 100;
    auto body = std::make_unique<body_test::Body>();
    auto* model = new body_test::BoxModel;
    // Six 2 ft boxes in two rows of three: a 6 x 2 x 4 ft body.
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) {
        const int32_t x = (i % 3 - 1) * 512;
        const int32_t z = (i / 3) * 512 - 256;
        const int32_t minimum[3] = {x - 256, -256, z - 256};
        const int32_t maximum[3] = {x + 256, 256, z + 256};
        model->AddBox(names[i], minimum, maximum);
    }
    body->SetModel(model);
    body->SetGestalt(kGestaltUserVehicle);
    body->SetEmptyMass(100.0);
    body->SetInertia(SVector(300.0, 300.0, 300.0), SVector());
    body->SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, 1.0, 0.0)));
    body->Initialize();
    // Settled first.
    for (int i = 0; i < 30; ++i) body_test::WorldFixture::RunFrame(*body);
    for (auto _ : state) {
        body_test::WorldFixture::RunFrame(*body);
        benchmark::DoNotOptimize(body->GetPosition().altitude);
    }
    state.counters["sub-steps"] = body->GetSubstepCount();
    state.counters["simulated s/s"] = benchmark::Counter(0.1 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RestingBox)->Unit(benchmark::kMicrosecond);

// A tricycle of 100 slugs at rest on the terrain of the sample world's half
// tile, stepped in frames of 0.1 s (three sub-steps): each sub-step its three
// wheels test a segment against the globe's ground. Goal: at least 100
// simulated seconds per second.
void BM_TricycleOnSampleTerrain(benchmark::State& state)
{
    test_support::TempFolder temp;
    std::string error;
    if (!writeSampleData(temp.file("data"), &error) || !writeSampleWorld(temp.file("data"), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    test_support::CurrentFolder current(temp.path() / "data");
    const SSituationServiceHooks services = gSituationServiceHooks;
    const SSituationHooks hooks = gSituationHooks;
    const SSimulationHooks simulation = gSimulationHooks;
    gSituationServiceHooks = SSituationServiceHooks();
    gSituationHooks = SSituationHooks();
    installGlobeService();
    world_test::ModelPartsInstalled parts;
    {
        CSituation situation;
        CSituation* previous = gSituation;
        gSituation = &situation;
        situation.Initialize();
        situation.LoadSituationFile("startup", 1);
        situation.SetFrameSeconds(0.1f);
        // The wheels' segments go through the globe alone.
        gSimulationHooks.pick = &defaultPick;
        SPosition point = sampleWorldPoint();
        point.altitude = gGlobe ? gGlobe->GetElevation(point) : 0.0;
        // The vehicle's variation comes from a station nearby.
        vehicle_test::NearbyStation station(point, 4.5f);
        auto vehicle = wheels_test::makeVehicle(
                wheels_test::vehicleFile(100.0, "TRICYCLE", wheels_test::kTricycle), wheels_test::kTricycle, 100.0,
                wheels_test::kTouchHeight, SVector(), SVector(), point);
        for (int i = 0; i < 30; ++i) body_test::WorldFixture::RunFrame(*vehicle);
        for (auto _ : state) {
            body_test::WorldFixture::RunFrame(*vehicle);
            benchmark::DoNotOptimize(vehicle->GetPosition().altitude);
        }
        state.counters["wheels on ground"] = vehicle->Wheels().wheelsOnGround;
        state.counters["sub-steps"] = vehicle->GetSubstepCount();
        state.counters["simulated s/s"] = benchmark::Counter(0.1 * state.iterations(), benchmark::Counter::kIsRate);
        vehicle.reset();
        gSituation = previous;
    }
    gAltitudeImageCache.SetDatabase(nullptr);
    gSituationServiceHooks = services;
    gSituationHooks = hooks;
    gSimulationHooks = simulation;
    gGlobeHooks = SGlobeHooks();
}
BENCHMARK(BM_TricycleOnSampleTerrain)->Unit(benchmark::kMicrosecond);

} // namespace

// A resting box of six damage regions stepped in frames of 0.1 s at
// minFrameRate 100 (11 sub-steps a frame): the hull rebuild, the ground query
// and the contact step of every sub-step. Reported as simulated seconds per
// second of run time; at 100 the body costs under 1 % of a 30 fps frame.
#include <benchmark/benchmark.h>

#include "sim/rigid_body_fixture.h"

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

} // namespace

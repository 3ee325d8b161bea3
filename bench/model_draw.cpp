// 1,000 objects sharing one 200-polygon ".bin" model, drawn through their
// model managers, against the same display list drawn directly under the
// same transforms. The goal: the managers keep at least 0.9 of the direct rate.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_frame.h"
#include "models/manager/model_manager.h"
#include "models/shared/model_install.h"
#include "models/shared/mrgl_model.h"
#include "render/pipeline/matrix_stack.h"

namespace {

constexpr int kObjects = 1000;

// Two layers of 10 x 10 flat quads, 16 ft each: 200 polygons.
std::vector<int32_t> gridModel()
{
    std::vector<int32_t> w = {20, 65536, 2, 0, 2 * 11 * 11};
    for (int layer = 0; layer < 2; ++layer)
        for (int z = 0; z <= 10; ++z)
            for (int x = 0; x <= 10; ++x) w.insert(w.end(), {x * 4096 - 20480, layer * 4096, z * 4096 - 20480});
    w.insert(w.end(), {10, 3});
    for (int layer = 0; layer < 2; ++layer)
        for (int z = 0; z < 10; ++z)
            for (int x = 0; x < 10; ++x) {
                const int a = layer * 121 + z * 11 + x;
                w.insert(w.end(), {5, 4, 0, 65535, 0, 65535 * layer * 4096, a, a + 11, a + 12, a + 1});
            }
    w.push_back(0);
    return w;
}

// Where object i stands, 1/256 ft, ahead of the eye.
void placement(int i, int32_t& x, int32_t& z)
{
    x = (i % 40 - 20) * 30000;
    z = 200000 + (i / 40) * 30000;
}

struct SScene {
    CBenchFrame frame;
    SScene()
    {
        installModels();
        frame.writeSolidTexture("b.raw", 180, 180, 180);
        frame.writeModel("grid.bin", gridModel());
        buildViewMatrix(0, 0, 0);
        setViewPosition(0, 20000, 0);
    }
};

void BM_ManagerDraw(benchmark::State& state)
{
    SScene scene;
    std::vector<std::unique_ptr<CModelManager>> managers;
    for (int i = 0; i < kObjects; ++i) {
        managers.push_back(std::make_unique<CModelManager>());
        managers.back()->AddModel("grid.bin", "comp", 0);
    }
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            int32_t x, z;
            placement(i, x, z);
            pushMatrix(0, 0, 0, x, 0, z);
            managers[static_cast<size_t>(i)]->SelectLevelOfDetail(0, 0.0);
            managers[static_cast<size_t>(i)]->Draw();
            popMatrix();
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_DirectDraw(benchmark::State& state)
{
    SScene scene;
    int32_t* list = loadModel("grid.bin");
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            int32_t x, z;
            placement(i, x, z);
            pushMatrix(0, 0, 0, x, 0, z);
            drawMrgl(list);
            popMatrix();
        }
    }
    freeModel(list);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

}  // namespace

BENCHMARK(BM_ManagerDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectDraw)->Unit(benchmark::kMillisecond);

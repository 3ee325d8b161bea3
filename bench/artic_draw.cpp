// An articulated model of a root and 19 children, all on one shared ".bin"
// model and each child turned by its current rotation, against the same
// display list drawn directly under the same transforms. The goal: the tree
// takes at most 1.2 times the direct time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_frame.h"
#include "models/artic/artic_model.h"
#include "models/shared/model_install.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"

namespace {

constexpr int kChildren = 19;
// Where the tree stands ahead of the eye, 1/256 ft.
constexpr int32_t kTreeZ = 300000;

// A row of 8 flat quads, 8 ft each, facing up: a part of a few polygons.
std::vector<int32_t> partModel()
{
    std::vector<int32_t> w = {20, 65536, 2, 0, 18};
    for (int x = 0; x <= 8; ++x) w.insert(w.end(), {x * 2048 - 8192, 0, -1024, x * 2048 - 8192, 0, 1024});
    for (int x = 0; x < 8; ++x) {
        const int a = 2 * x;
        w.insert(w.end(), {5, 4, 0, 65535, 0, 0, a, a + 1, a + 3, a + 2});
    }
    w.push_back(0);
    return w;
}

// Child i's rest offset and current rotation.
int32_t restX(int i) { return (i - kChildren / 2) * 6000; }
int32_t turn(int i) { return i * 1500; }

struct SScene {
    CBenchFrame frame;
    SScene()
    {
        installModels();
        frame.writeModel("part.bin", partModel());
        buildViewMatrix(0, 0, 0);
        setViewPosition(0, 40000, 0);
    }
};

void BM_ArticulatedDraw(benchmark::State& state)
{
    SScene scene;
    auto root = std::make_unique<CArticModel>();
    root->SetGeometryModel(CreateModelFromFile("part.bin"));
    for (int i = 0; i < kChildren; ++i) {
        auto* child = new CArticModel;
        child->SetGeometryModel(CreateModelFromFile("part.bin"));
        const int32_t at[3] = {restX(i), 0, 20000};
        const int32_t none[3] = {0, 0, 0};
        child->SetRestPlacement(at, none);
        child->SetRotation(0, 0, turn(i));
        root->AddChild(child);
    }
    root->RenumberParts();
    root->ComputeBoundingBox();
    for (auto _ : state) {
        pushMatrix(0, 0, 0, 0, 0, kTreeZ);
        root->Draw();
        popMatrix();
    }
    state.SetItemsProcessed(state.iterations() * (kChildren + 1));
}

void BM_DirectDraw(benchmark::State& state)
{
    SScene scene;
    int32_t* list = loadModel("part.bin");
    for (auto _ : state) {
        pushMatrix(0, 0, 0, 0, 0, kTreeZ);
        pushMatrix(0, 0, 0, 0, 0, 0);
        drawMrgl(list);
        for (int i = 0; i < kChildren; ++i) {
            pushMatrix(0, 0, 0, restX(i), 0, 20000);
            pushMatrix(0, 0, turn(i), 0, 0, 0);
            drawMrgl(list);
            popMatrix();
            popMatrix();
        }
        popMatrix();
        popMatrix();
    }
    freeModel(list);
    state.SetItemsProcessed(state.iterations() * (kChildren + 1));
}

}  // namespace

BENCHMARK(BM_ArticulatedDraw);
BENCHMARK(BM_DirectDraw);

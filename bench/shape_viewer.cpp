// One frame of the shape editor's viewer drawing a 10,000-triangle model,
// against the same model written as a display list and drawn by the engine.
// The goal: at most twice the list's time.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_frame.h"
#include "models/shape/display_list_writer.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_view_state.h"
#include "models/shape/shape_viewer.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"

namespace {

constexpr int kSide = 70;  // 70 x 70 squares of two triangles: 9,800, plus a few more

// A textured sheet facing the eye, 140 ft across at 150 ft.
void buildSheet()
{
    ShapeModel& m = gShapeModel;
    m.npoints = m.npoly = 0;
    for (int i = 0; i <= kSide; ++i)
        for (int j = 0; j <= kSide; ++j)
            m.addPoint({static_cast<float>(2 * i - kSide), static_cast<float>(2 * j - kSide), 150.0f, 0, 0});
    auto at = [](int i, int j) { return i * (kSide + 1) + j; };
    auto add = [&](int a, int b, int c) {
        ShapePolygon p;
        p.kind = kShapeTextured;
        p.texture = "b.raw";
        p.ncorners = 3;
        p.corners[0] = a;
        p.corners[1] = b;
        p.corners[2] = c;
        p.u[1] = 63;
        p.v[2] = 63;
        m.addPolygon(p);
    };
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            add(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    for (int k = m.npoly; k < 10000; ++k) add(at(0, 0), at(0, 1), at(1, 1));
    computeVertexNormals(m);
}

void lookAhead()
{
    buildViewMatrix(0, 0, 0);
    gModelEye = {0, 0, 0};
}

void BM_ShapeViewerFrame(benchmark::State& state)
{
    CBenchFrame frame;
    frame.writeSolidTexture("b.raw", 180, 180, 180);
    buildSheet();
    gShapeViewer = SShapeViewerState{};
    lookAhead();
    for (auto _ : state) {
        frame.clearDepth();
        drawShapeModel();
    }
    state.SetItemsProcessed(state.iterations() * gShapeModel.npoly);
}

void BM_ShapeDisplayListFrame(benchmark::State& state)
{
    CBenchFrame frame;
    frame.writeSolidTexture("b.raw", 180, 180, 180);
    buildSheet();
    frame.writeBytes("sheet.bin", displayListBytes(gShapeModel, 'N', 5, true, true));
    int32_t* list = loadModel("sheet.bin");
    lookAhead();
    for (auto _ : state) {
        frame.clearDepth();
        drawMrgl(list);
    }
    freeModel(list);
    state.SetItemsProcessed(state.iterations() * gShapeModel.npoly);
}

}  // namespace

BENCHMARK(BM_ShapeViewerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeDisplayListFrame)->Unit(benchmark::kMillisecond);

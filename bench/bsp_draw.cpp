// A 2,000-polygon BSP model drawn back to front against the same polygons as
// one depth-tested display list. The goal: at most 1.5 times the list's time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "models/shared/model.h"
#include "models/shared/model_install.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"

namespace {

constexpr int kPolygons = 2000;

// Triangle i: three vertices in the plane z = 256000 + 64 i (1/256 ft), spread
// over the view.
std::vector<int32_t> vertices()
{
    std::vector<int32_t> v;
    for (int i = 0; i < kPolygons; ++i) {
        const int32_t x = (i % 50 - 25) * 2000;
        const int32_t y = (i / 50 % 40 - 20) * 2000;
        const int32_t z = 256000 + 64 * i;
        v.insert(v.end(), {x, y, z, x + 6000, y, z, x, y + 6000, z});
    }
    return v;
}

// Its facet plane is left zero, drawn from either side: at this distance
// normal . corner is beyond the 32 bits of the plane's distance word.
std::vector<int32_t> triangle(int i, int32_t kind)
{
    return {kind, 3, 0, 0, 0, 0, 3 * i, 0, 0, 3 * i + 1, 63 << 16, 0, 3 * i + 2, 0, 63 << 16};
}

std::vector<int32_t> textureRecord()
{
    std::vector<int32_t> t(6, 0);
    t[0] = 13;
    std::memcpy(&t[2], "b.raw", 5);
    return t;
}

void append(std::string& out, const void* data, size_t bytes) { out.append(static_cast<const char*>(data), bytes); }
void tag(std::string& out, const char* name) { out += std::string("<") + name + ">" + std::string(1, '\0'); }

// One chain of nodes, nearest polygon at the root: each node's plane is its
// triangle's, the farther ones behind it.
std::string bspFile()
{
    const std::vector<int32_t> v = vertices();
    std::string out;
    tag(out, "bgno");
    tag(out, "vbin");
    const int32_t bytes = static_cast<int32_t>(v.size() * 4);
    append(out, &bytes, 4);
    append(out, v.data(), v.size() * 4);
    tag(out, "ibin");
    const int32_t none = 0;
    append(out, &none, 4);
    tag(out, "root");
    for (int i = 0; i < kPolygons; ++i) {
        tag(out, "bgno");
        tag(out, "abcd");
        const float plane[4] = {0, 0, -1, -static_cast<float>(256000 + 64 * i) / 256.0f};
        append(out, plane, 16);
        tag(out, "mrgl");
        std::vector<int32_t> records = textureRecord();
        const std::vector<int32_t> t = triangle(i, 14);
        records.insert(records.end(), t.begin(), t.end());
        records.push_back(0);
        append(out, records.data(), records.size() * 4);
        if (i + 1 < kPolygons) tag(out, "back");
    }
    for (int i = 0; i < kPolygons; ++i) tag(out, "endo");
    tag(out, "endo");
    return out;
}

std::vector<int32_t> depthList()
{
    const std::vector<int32_t> v = vertices();
    std::vector<int32_t> w = {20, 65536, 2, 0, static_cast<int32_t>(v.size() / 3)};
    w.insert(w.end(), v.begin(), v.end());
    const std::vector<int32_t> t = textureRecord();
    w.insert(w.end(), t.begin(), t.end());
    for (int i = 0; i < kPolygons; ++i) {
        const std::vector<int32_t> p = triangle(i, 24);
        w.insert(w.end(), p.begin(), p.end());
    }
    w.push_back(0);
    return w;
}

void BM_BspDraw(benchmark::State& state)
{
    CBenchFrame frame;
    frame.writeSolidTexture("b.raw", 180, 180, 180);
    installModels();
    frame.writeBytes("chain.bsp", bspFile());
    CModel* model = CreateModelFromFile("chain.bsp");
    buildViewMatrix(0, 0, 0);
    gModelEye = {0, 0, 0};
    for (auto _ : state) model->Draw();
    model->Release();
    state.SetItemsProcessed(state.iterations() * kPolygons);
}

void BM_DepthListDraw(benchmark::State& state)
{
    CBenchFrame frame;
    frame.writeSolidTexture("b.raw", 180, 180, 180);
    frame.writeModel("list.bin", depthList());
    int32_t* list = loadModel("list.bin");
    buildViewMatrix(0, 0, 0);
    gModelEye = {0, 0, 0};
    for (auto _ : state) {
        frame.clearDepth();
        drawMrgl(list);
    }
    freeModel(list);
    state.SetItemsProcessed(state.iterations() * kPolygons);
}

}  // namespace

BENCHMARK(BM_BspDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthListDraw)->Unit(benchmark::kMillisecond);

// Textured, depth-buffered triangles per second through the whole software
// path (vertex transform, visibility, lighting, edge set-up, spans) at
// 640 x 480 and 1024 x 768, 32 bits a pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/video/processor.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"

namespace {

constexpr int kTriangles = 2000;

// A model of kTriangles small triangles facing the eye, spread over the view:
// MRGL_MAGNIFY, MRGL_VLIST, then one depth-tested textured facet (kind 24)
// per triangle.
std::vector<int32_t> triangleModel() {
    // The header takes five words, so vertex data starts at s[5] with nine words per triangle, and
    // the facet loop relies on that layout.
    std::vector<int32_t> s = {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, 3 * kTriangles};
    // A fixed seed gives the same model in every run, so timings can be compared.
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        // Drops the low bits, which repeat quickly in this kind of generator, then centres the
        // result: next(3000) yields -1500 to 1499.
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(range)) - range / 2;
    };
    for (int t = 0; t < kTriangles; ++t) {
        // z comes out between 1000 and 1999.
        const int32_t x = next(3000), y = next(2200), z = 1000 + next(1000) + 500;
        // All three corners share one z, so the triangle lies flat across the view, with two sides
        // of 160.
        s.insert(s.end(), {x, y, z, x, y + 160, z, x + 160, y + 160, z});
    }
    for (int t = 0; t < kTriangles; ++t) {
        // Reads back the z of the triangle's first vertex; for t = 1 that is s[16].
        const int32_t z = s[5 + 9 * t + 2];
        // The last word is the dot product of (0, 0, -65535) with any corner. At the largest z,
        // 1999, it is -131,004,465, which still fits 32 bits.
        s.insert(s.end(), {24, 3, 0, 0, -65535, -65535 * z});
        // Each corner is a vertex index followed by two texture coordinates with 16 fraction bits,
        // running from 0 to 255, the last texel.
        s.insert(s.end(), {3 * t, 0, 0, 3 * t + 1, 0, 255 << 16, 3 * t + 2, 255 << 16, 255 << 16});
    }
    s.push_back(MRGL_RETURN);
    return s;
}

void BM_TexturedTriangles(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height), depth(pixels.size());
    mapFrameBuffer(pixels.data(), width, height, 32, 0);
    // The rows point into the local depth vector; at width 640, row 2 starts at element 1,280.
    for (int y = 0; y < height; ++y) gFrameBuffer.zRows[y] = depth.data() + static_cast<size_t>(y) * width;
    const int hw = width / 2, hh = height / 2;
    gFrameBuffer.projHalfWidth = (hw - 1) << 16;
    // Negative because screen rows run downwards: a height of 480 gives -239 * 65536. Multiplying
    // avoids left-shifting a negative number.
    gFrameBuffer.projHalfHeight = (1 - hh) * 65536;
    gFrameBuffer.projCenterX = hw << 16;
    gFrameBuffer.projCenterY = hh << 16;
    fillReciprocalTable();
    buildPixelColorTables();
    buildSinCosTables();
    gUseMMX = 1;
    gPathSwitch = 1;

    std::vector<uint8_t> texels(256 * 256);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>((i >> 4) ^ (i >> 12));
    SActiveTexture& t = gActiveTexture;
    t.pixels = texels.data();
    t.side = 256;
    t.shift = 8;
    t.uShift = 16;
    t.vShift = 8;
    t.uMask = 255;
    // The mask keeps v already multiplied by the side: for v = 3 << 16, (v >> 8) & 65280 is 768,
    // the start of row 3.
    t.vMask = 65280;
    // Makes a grey ramp, where 200 becomes 0x00C8C8C8.
    for (int i = 0; i < 256; ++i) t.texel32[i] = t.texelRGB[i] = 0x00010101u * static_cast<uint32_t>(i);

    std::vector<int32_t> model = triangleModel();
    buildViewMatrix(0, 0, 0);
    gModelEye = {0, 0, -1000};
    const int32_t polygonsBefore = gPolygonCounter;
    int64_t pixelsDrawn = 0;
    for (auto _ : state) {
        // Without this, the second pass would be tested against the depths of the first.
        clearZBufferRows();
        drawMrgl(model.data());
        benchmark::ClobberMemory();
    }
    // The colour buffer starts at zero and is not cleared between passes. They all draw the same
    // model, so this count describes a single pass; a pixel drawn pure black counts as uncovered.
    for (uint32_t p : pixels) pixelsDrawn += p != 0;
    state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTriangles,
                                                       benchmark::Counter::kIsRate);
    // The counter is not reset, so the difference is averaged over the iterations.
    state.counters["rasterised"] =
        static_cast<double>(gPolygonCounter - polygonsBefore) / static_cast<double>(state.iterations());
    state.counters["covered%"] = 100.0 * static_cast<double>(pixelsDrawn) / static_cast<double>(pixels.size());
    // The globals still point into this function's vectors, so they are cleared before those are
    // freed and before the next size runs.
    unmapFrameBuffer();
    for (auto& row : gFrameBuffer.zRows) row = nullptr;
    gActiveTexture = SActiveTexture{};
}

}  // namespace

BENCHMARK(BM_TexturedTriangles)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

// Buffer clears and span fillers in pixels per second, each beside memset or
// memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "render/video/processor.h"
#include "render/pipeline/scan_convert.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"

namespace {

// Times whole-frame clears and span drawing on a 640 x 480 frame held in ordinary vectors, with
// memset and memcpy loops as baselines. SFrame points the renderer's globals at its own vectors
// and detaches them when destroyed, so a benchmark builds one first, keeps it alive through the
// timed loop and must not overlap it with another. The span runs then set the drawing state,
// select a routine once and call the filler for each row. Rates count 307,200 pixels an iteration
// at every pixel size, so equal pixel rates at 16 and 32 bits mean twice the bytes at 32.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct SFrame {
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> depth;
    std::vector<uint8_t> texels = std::vector<uint8_t>(256 * 256);
    std::vector<uint8_t> opacity = std::vector<uint8_t>(256 * 256, 200);

    // The colour buffer takes 1, 2 or 4 bytes a pixel for 8, 16 or 32 bits, while depth is one
    // 32-bit value a pixel in every mode.
    explicit SFrame(int bits) : pixels(static_cast<size_t>(kWidth) * kHeight * (bits / 8)), depth(kWidth * kHeight) {
        mapFrameBuffer(pixels.data(), kWidth, kHeight, bits, 0);
        for (int y = 0; y < kHeight; ++y) gFrameBuffer.zRows[y] = depth.data() + static_cast<size_t>(y) * kWidth;
        fillReciprocalTable();
        for (int i = 0; i < 256; ++i) gPalette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        buildPixelColorTables();
        // 256 * 13 is a multiple of 256, so without the i >> 8 term every row would be identical;
        // with it each row is one higher than the last, and texel 256 is 1 where texel 0 is 0.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
        SActiveTexture& t = gActiveTexture;
        t.pixels = texels.data();
        t.opacity = nullptr;
        t.side = 256;
        t.shift = 8;
        // For 16.16 coordinates these shifts and masks give the two parts of a texel index: (u >>
        // 16) & 255 is the column and (v >> 8) & 65280 is the row times 256. A v of 40 << 16 gives
        // 10240, the start of row 40.
        t.uShift = 16;
        t.vShift = 8;
        t.uMask = 255;
        t.vMask = 65280;
        for (int i = 0; i < 256; ++i) t.texel32[i] = t.texelRGB[i] = 0x010203u * static_cast<uint32_t>(i) | 0x404040;
        gColor = 0x37373737;
        gTranslucency = 160;
        gBlendMode = 0;
        gTextureMode = 1;
        gShadeLevel = 3000;
    }
    // This body runs before the vectors are freed, so the globals lose their pointers while the
    // memory is still valid.
    ~SFrame() {
        unmapFrameBuffer();
        for (auto& row : gFrameBuffer.zRows) row = nullptr;
        gActiveTexture = SActiveTexture{};
    }
};

// V, shade and fog are the same on every edge, so only x, u and depth vary across a span. X is
// given in whole pixels, but u and depth must arrive already scaled.
SEdge edge(int32_t x, int32_t u, int32_t depth) {
    SEdge e{};
    e.value[kEdgeX] = x << 16;
    e.value[kEdgeU] = u;
    e.value[kEdgeV] = 40 << 16;
    e.value[kEdgeDepth] = depth;
    e.value[kEdgeShade] = 1000;
    e.value[kEdgeFog] = 20000;
    return e;
}

// Full-width spans over every row of the frame.
void runSpans(benchmark::State& state, int bits, int mmx, uint32_t flags, bool opacityMap) {
    SFrame frame(bits);
    gUseMMX = mmx;
    gDrawFlags = flags;
    // The constructor leaves the opacity pointer null, so the map is attached here, before the
    // routine is selected.
    if (opacityMap) gActiveTexture.opacity = frame.opacity.data();
    // Selected outside the loop, so its cost stays out of the timing.
    selectSpanRoutine();
    // U covers 255 texels in 640 pixels, about 0.4 a pixel, and depth climbs about 1,405 a pixel.
    const SEdge left = edge(0, 0, 1000), right = edge(kWidth, 255 << 16, 900000);
    for (auto _ : state) {
        // Depth is not cleared between iterations, so later passes of a depth-tested run meet what
        // earlier ones left.
        for (int y = 0; y < kHeight; ++y) callSpanFiller(y, left, right);
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
}

void BM_ClearFrameBuffer(benchmark::State& state) {
    SFrame frame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        clearFrameBuffer();
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
}

void BM_MemsetFrame(benchmark::State& state) {
    // At 32 bits this is 1,228,800 bytes, also the size of the depth buffer, so that case serves
    // as baseline for BM_ClearZBuffer too.
    std::vector<uint8_t> bytes(static_cast<size_t>(kWidth) * kHeight * (state.range(0) / 8));
    for (auto _ : state) {
        std::memset(bytes.data(), 0, bytes.size());
        // Without this the compiler could drop the memset, as nothing reads the bytes.
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
}

void BM_ClearZBuffer(benchmark::State& state) {
    SFrame frame(32);
    for (auto _ : state) {
        clearZBufferRows();
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
}

void BM_ClearWindow(benchmark::State& state) {
    SFrame frame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        clearWindow(0);
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
}

void BM_MemcpyFrame(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * (state.range(0) / 8);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
}

constexpr uint32_t kFlat = 0;
constexpr uint32_t kTextured = kDrawTextured;
constexpr uint32_t kTexturedDepth = kDrawTextured | kDrawDepthTest | kDrawDepthWrite;
constexpr uint32_t kShadedFogged = kDrawTextured | kDrawVertexShade | kDrawFog | kDrawDepthTest | kDrawDepthWrite;
constexpr uint32_t kTranslucent = kDrawTextured | kDrawKeyed | kDrawOverFrame;
constexpr uint32_t kColouredLight = kDrawTextured | kDrawColouredLight;
constexpr uint32_t kDepthOnly = kDrawDepthWrite;

}  // namespace

BENCHMARK(BM_ClearFrameBuffer)->Arg(16)->Arg(32);
BENCHMARK(BM_ClearWindow)->Arg(16)->Arg(32);
BENCHMARK(BM_MemsetFrame)->Arg(16)->Arg(32);
BENCHMARK(BM_ClearZBuffer);
BENCHMARK(BM_MemcpyFrame)->Arg(8)->Arg(16)->Arg(32);

BENCHMARK_CAPTURE(runSpans, mmx32_flat, 32, 1, kFlat, false);
BENCHMARK_CAPTURE(runSpans, mmx32_textured, 32, 1, kTextured, false);
BENCHMARK_CAPTURE(runSpans, mmx32_textured_depth, 32, 1, kTexturedDepth, false);
BENCHMARK_CAPTURE(runSpans, mmx32_shaded_fogged, 32, 1, kShadedFogged, false);
BENCHMARK_CAPTURE(runSpans, mmx32_coloured_light, 32, 1, kColouredLight, false);
BENCHMARK_CAPTURE(runSpans, mmx32_translucent, 32, 1, kTranslucent, false);
// Same flags as mmx32_translucent, so the difference between the two is the opacity map alone.
BENCHMARK_CAPTURE(runSpans, mmx32_opacity_map, 32, 1, kTranslucent, true);
BENCHMARK_CAPTURE(runSpans, mmx16_textured_depth, 16, 1, kTexturedDepth, false);
BENCHMARK_CAPTURE(runSpans, mmx16_translucent, 16, 1, kTranslucent, false);
// Differs from mmx32_textured_depth only in gUseMMX.
BENCHMARK_CAPTURE(runSpans, plain32_textured_depth, 32, 0, kTexturedDepth, false);
BENCHMARK_CAPTURE(runSpans, plain16_textured_depth, 16, 0, kTexturedDepth, false);
BENCHMARK_CAPTURE(runSpans, mmx8_textured_depth, 8, 1, kTexturedDepth, false);
BENCHMARK_CAPTURE(runSpans, depth_only, 32, 1, kDepthOnly, false);

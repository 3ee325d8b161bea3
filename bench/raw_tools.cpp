// The console tools' work on a 2,048 x 2,048 RAW image in memory, in bytes
// of RAW per second: packing into a PBM, unpacking the PBM back into RAW
// rows, and tracing the antialiasing edges of the image as one frame. Beside
// them, copying the same bytes once, as the floor of any pass over them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/images/packed_bitmap.h"
#include "tools/rawunpack.h"
#include "tools/smooth_edges.h"

namespace {

constexpr int kSide = 2048;

// A disc of shaded art on a transparent ground with a square window cut
// out of it: one or two spans a row, an outline with steps of every size.
const std::vector<uint8_t>& image()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(static_cast<size_t>(kSide) * kSide, 0);
        const double c = kSide / 2.0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double r = std::hypot(x - c, y - c);
                const bool window = std::abs(x - c) < 150 && std::abs(y - c) < 150;
                if (r < 600 && !window) p[static_cast<size_t>(y) * kSide + x] = static_cast<uint8_t>(1 + (x ^ y) % 255);
            }
        return p;
    }();
    return pixels;
}

std::vector<uint8_t> packedFile()
{
    CPackedBitmap bitmap;
    bitmap.load(image().data(), kSide, kSide, 0, 0);
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    bitmap.write(out);
    std::fclose(out);
    std::vector<uint8_t> bytes(data, data + size);
    std::free(data);
    return bytes;
}

void BM_CopyRaw(benchmark::State& state)
{
    std::vector<uint8_t> copy(image().size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image().data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image().size()));
}
BENCHMARK(BM_CopyRaw);

void BM_Pack(benchmark::State& state)
{
    std::vector<uint8_t> sink(image().size() + (1 << 20));
    for (auto _ : state) {
        CPackedBitmap bitmap;
        bitmap.load(image().data(), kSide, kSide, 0, 0);
        FILE* out = fmemopen(sink.data(), sink.size(), "wb");
        bitmap.write(out);
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image().size()));
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);

void BM_Unpack(benchmark::State& state)
{
    std::vector<uint8_t> packed = packedFile();
    std::vector<uint8_t> raw(image().size());
    for (auto _ : state) {
        FILE* in = fmemopen(packed.data(), packed.size(), "rb");
        CPackedBitmap bitmap;
        bitmap.read(in);
        std::fclose(in);
        for (int32_t y = 0; y < kSide; ++y) tools::unpackRow(bitmap, y, 0, raw.data() + static_cast<size_t>(y) * kSide);
        benchmark::DoNotOptimize(raw.data());
    }
    if (raw != image()) state.SkipWithError("unpacked image differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image().size()));
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_Smooth(benchmark::State& state)
{
    const tools::STraceLimits limits{40, 40, 40};
    tools::SSmoothWork work;
    SEdgeList edges;
    for (auto _ : state) {
        try {
            tools::smoothFrame(image().data(), kSide, kSide, limits, limits, 0, "bench", work, edges);
        } catch (const VRK_BasicException& e) {
            state.SkipWithError(e.getMessage());
            break;
        }
        benchmark::DoNotOptimize(edges.edges.data());
    }
    state.counters["edges"] = static_cast<double>(edges.count());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image().size()));
}
BENCHMARK(BM_Smooth)->Unit(benchmark::kMillisecond);

}  // namespace

// The console tools' work on a 2,048 x 2,048 RAW image in memory, in bytes
// of RAW per second: packing into a PBM, unpacking the PBM back into RAW
// rows, and tracing the antialiasing edges of the image as one frame. Beside
// them, copying the same bytes once, as the floor of any pass over them.
// A solid 4,096 x 4,096 image, packed and unpacked, shows how packing
// scales: its span data grows to 16 MiB, and packing must stay as fast as
// unpacking the same image.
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

constexpr int kLargeSide = 4096;

// Every pixel opaque: one span a row, the largest span data an image of this
// size has.
const std::vector<uint8_t>& solidImage()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(static_cast<size_t>(kLargeSide) * kLargeSide);
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(1 + i % 251);
        return p;
    }();
    return pixels;
}

std::vector<uint8_t> packedFile(const std::vector<uint8_t>& pixels, int side)
{
    CPackedBitmap bitmap;
    bitmap.load(pixels.data(), side, side, 0, 0);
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

void pack(benchmark::State& state, const std::vector<uint8_t>& pixels, int side)
{
    std::vector<uint8_t> sink(pixels.size() + (1 << 20));
    for (auto _ : state) {
        CPackedBitmap bitmap;
        bitmap.load(pixels.data(), side, side, 0, 0);
        FILE* out = fmemopen(sink.data(), sink.size(), "wb");
        bitmap.write(out);
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void unpack(benchmark::State& state, const std::vector<uint8_t>& pixels, int side)
{
    std::vector<uint8_t> packed = packedFile(pixels, side);
    std::vector<uint8_t> raw(pixels.size());
    for (auto _ : state) {
        FILE* in = fmemopen(packed.data(), packed.size(), "rb");
        CPackedBitmap bitmap;
        bitmap.read(in);
        std::fclose(in);
        for (int32_t y = 0; y < side; ++y) tools::unpackRow(bitmap, y, 0, raw.data() + static_cast<size_t>(y) * side);
        benchmark::DoNotOptimize(raw.data());
    }
    if (raw != pixels) state.SkipWithError("unpacked image differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void BM_Pack(benchmark::State& state) { pack(state, image(), kSide); }
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);

void BM_Unpack(benchmark::State& state) { unpack(state, image(), kSide); }
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_PackSolid4096(benchmark::State& state) { pack(state, solidImage(), kLargeSide); }
BENCHMARK(BM_PackSolid4096)->Unit(benchmark::kMillisecond);

void BM_UnpackSolid4096(benchmark::State& state) { unpack(state, solidImage(), kLargeSide); }
BENCHMARK(BM_UnpackSolid4096)->Unit(benchmark::kMillisecond);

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

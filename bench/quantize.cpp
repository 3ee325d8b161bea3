// Quantizing a 4096 × 4096 true-colour TGA (a terrain-like picture of
// smooth fields and fine noise) to a 256-colour RAW with its .ACT palette,
// the work the editor does for every terrain texture it builds. The same
// file reduced by ImageMagick's `convert -colors 256` runs beside it for
// comparison, on one thread as the quantizer runs (ImageMagick's threads only
// slow this work down and would hide the comparison). A missing convert is
// reported as an error of its benchmark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/images/tga_image.h"

namespace {

constexpr int kSide = 4096;

std::filesystem::path benchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "zav_bench_quantize";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

uint32_t hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Writes the bottom-up 24-bit picture once; later runs reuse it.
std::string sourceImage() {
  const std::filesystem::path path = benchFolder() / "terrain4096.tga";
  if (std::filesystem::exists(path) &&
      std::filesystem::file_size(path) == 18u + 3u * kSide * static_cast<uint64_t>(kSide))
    return path.string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::string();
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSide & 255, kSide >> 8, kSide & 255, kSide >> 8, 24, 0};
  std::fwrite(header, 1, sizeof header, file);
  std::vector<uint8_t> row(3 * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double fields = std::sin(x * 0.0031) * std::cos(y * 0.0023) + 0.5 * std::sin((x + y) * 0.011);
      const double noise = static_cast<double>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & 31) - 16.0;
      const double height = 0.5 + 0.3 * fields;
      const double red = 60 + 120 * height + noise;
      const double green = 80 + 110 * height + 0.8 * noise + 30 * std::sin(y * 0.0007);
      const double blue = 40 + 70 * height + 0.6 * noise + (height < 0.35 ? 90 : 0);
      auto clamp = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[3 * x] = clamp(blue);
      row[3 * x + 1] = clamp(green);
      row[3 * x + 2] = clamp(red);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  std::fclose(file);
  return path.string();
}

void BM_SaveQuantizedRaw(benchmark::State& state) {
  const std::string source = sourceImage();
  const std::string output = (benchFolder() / "terrain4096.raw").string();
  for (auto _ : state) {
    CTargaImage image;
    if (!image.open(source.c_str(), 0)) {
      state.SkipWithError("the source image does not open");
      return;
    }
    image.saveQuantizedRaw(output.c_str(), 256);
  }
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(kSide) * kSide * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveQuantizedRaw)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImageMagickColors256(benchmark::State& state) {
  const std::string source = sourceImage();
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  const std::string command =
      "MAGICK_THREAD_LIMIT=1 convert '" + source + "' -colors 256 '" + (benchFolder() / "terrain4096_im.tga").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
}
BENCHMARK(BM_ImageMagickColors256)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

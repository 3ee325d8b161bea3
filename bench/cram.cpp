// The texture packer on one map: 60 rectangles with sides from 8 to 256
// (powers of two, fixed seed), padding 2 at map width 256, coverage 95 and
// a one-second limit. Reported beside the run: the side found over the area
// bound (the ceiling of the square root of the padded areas, the pad taken
// from the closing line of the result list), and the placements tried per
// second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "models/cram/texture_packer.h"
#include "support/temp_folder.h"

namespace {

void BM_PackSixtyRectangles(benchmark::State& state)
{
    test_support::TempFolder temp;
    std::filesystem::create_directories(temp.path() / "work");
    std::filesystem::create_directories(temp.path() / "shape");
    test_support::CurrentFolder current(temp.path() / "work");
    std::mt19937 random(1998);
    std::vector<CramEntry> list(60);
    for (CramEntry& e : list) {
        e.packedWidth = 8 << (random() % 6);
        e.packedHeight = 8 << (random() % 6);
    }
    double ratio = 0;
    int side = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int width = 0, height = 0;
        packTextures(60, list.data(), 256, 2, 95, 1, &width, &height, 1, 1, 0, 1);
        side = width;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::ifstream in(temp.path() / "shape" / "Quiltor.txt");
        std::string line, last;
        while (std::getline(in, line)) last = line;
        unsigned found = 0, again = 0, pad = 0;
        std::sscanf(last.c_str(), "%ux%u square found using %u padding.", &found, &again, &pad);
        double area = 0;
        for (const CramEntry& e : list) area += double(e.packedWidth + pad) * (e.packedHeight + pad);
        ratio = side / std::ceil(std::sqrt(area));
    }
    state.counters["side"] = side;
    state.counters["side_over_bound"] = ratio;
    state.counters["placements_per_second"] = seconds > 0 ? gPacker.placements / seconds : 0;
}
BENCHMARK(BM_PackSixtyRectangles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

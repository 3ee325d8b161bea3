// One frame of the vector map on 640 x 480 with 2000 stations and 1000
// airports of the navigation lists around its centre (labels, plates and
// picking on), against a plain projection walk over the same items in the
// same run: the counter "ratio" is the frame's time over the walk's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "avionics/map/navaid_vector_surface.h"
#include "bench_frame.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"

namespace {

// Items spread over some 3 degrees each way, in a fixed pseudo-random order.
double spread(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 21600.0;
}

void fill(CNavDataManager& navigation)
{
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        auto* station = new CNavaid;
        station->SetType(i % 2 ? 0x11 : 0x8);
        station->SetFrequency(108.0 + (i % 100) * 0.1);
        station->SetMagneticVariation(2.0f);
        const double latitude = 144000.0 + spread(seed);
        station->SetPosition(SPosition(latitude, 1000000.0 + spread(seed), 0.0));
        navigation.GetNavaids().add(station);
    }
    for (int i = 0; i < 1000; ++i) {
        auto* airport = new CAirport;
        airport->mKey = ("K" + std::to_string(i)).c_str();
        airport->mFAAIdentifier = ("A" + std::to_string(i)).c_str();
        airport->mName = "FIELD";
        const double latitude = 144000.0 + spread(seed);
        airport->SetPosition(SPosition(latitude, 1000000.0 + spread(seed), 0.0));
        navigation.GetAirports().add(airport);
    }
}

void BM_VectorMapFrame(benchmark::State& state)
{
    CBenchFrame frame;
    CNavDataManager navigation;
    CNavDataManager* previous = gNavDataManager;
    gNavDataManager = &navigation;
    fill(navigation);
    CNavaidVectorSurface map;
    map.Initialize();
    map.setRect(0, 0, CBenchFrame::kWidth, CBenchFrame::kHeight);
    map.SetCenter(SPosition(144000.0, 1000000.0, 0.0));
    map.SetRange(150.0f);
    map.SetRadius(320.0f);
    map.SetZoomLevelMin(0);
    map.SetZoomLevelMax(128);
    map.SetZoomPercent(0.25f);
    constexpr int32_t kFlags = 0x1 | 0x2 | 0x8 | 0x10 | 0x40 | 0x80 | 0x100 | 0x400 | 0x800 | 0x1000 | 0x90000;
    map.flags = kFlags;
    map.Draw();

    // The walk: every item projected once, as the frame does twice.
    const auto walkStart = std::chrono::steady_clock::now();
    int64_t sum = 0;
    for (int repeat = 0; repeat < 100; ++repeat) {
        CNavaidIter stations(navigation.GetNavaids());
        while (const CNavaid* station = stations.next()) {
            int x = 0, y = 0;
            map.PositionToScreen(station->GetPosition(), &x, &y);
            sum += x + y;
        }
        CAirportIter airports(navigation.GetAirports());
        while (const CAirport* airport = airports.next()) {
            int x = 0, y = 0;
            map.PositionToScreen(airport->GetPosition(), &x, &y);
            sum += x + y;
        }
    }
    benchmark::DoNotOptimize(sum);
    const double walk = std::chrono::duration<double>(std::chrono::steady_clock::now() - walkStart).count() / 100.0;

    double frames = 0.0;
    const auto drawStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        map.flags = kFlags;
        map.Draw();
        frames += 1.0;
    }
    const double draw = std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count() / frames;
    state.counters["ratio"] = walk > 0.0 ? draw / walk : 0.0;
    navigation.GetNavaids().deleteElements();
    navigation.GetAirports().deleteElements();
    gNavDataManager = previous;
}
BENCHMARK(BM_VectorMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace

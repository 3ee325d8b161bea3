// Time of one 1/30-s update of a 200 x 200 weather radar on an aircraft
// 1500 ft above an overcast's base in heavy rain, beside a plain pass that
// writes every pixel of a buffer of the same size once: the sweep runs every
// frame, and the ratio of the two says what it costs beyond touching the
// picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "avionics/radar/weather_radar.h"
#include "avionics/radar_weather.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/weather.h"

namespace {

void BM_RadarUpdate(benchmark::State& state)
{
    CWeather weather;
    CWeather* const published = gWeather;
    gWeather = &weather;
    const SPosition here(135000.0, 440000.0, 4500.0);
    avionics_test::addObservation(weather, here, 3000.0f, 0x2008);
    {
        CVehicle aircraft;
        aircraft.SetPosition(here);
        CWeatherRadar radar;
        radar.SetDisplaySize(200, 200);
        radar.SetRandomSeed(3);
        radar.SetOwner(&aircraft);
        radar.SetCircuitState(1);
        radar.warmUp = 70.0;
        for (auto _ : state) {
            radar.Update(1.0 / 30.0);
            benchmark::DoNotOptimize(radar.sweepBuffer.data());
        }
    }
    gWeather = published;
}

void BM_PlainPixelPass(benchmark::State& state)
{
    std::vector<uint32_t> pixels(200 * 200);
    uint32_t colour = 0;
    for (auto _ : state) {
        for (uint32_t& pixel : pixels) pixel = colour;
        ++colour;
        benchmark::DoNotOptimize(pixels.data());
    }
}

} // namespace

BENCHMARK(BM_RadarUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPixelPass)->Unit(benchmark::kMicrosecond);

// One frame of an airport of six lit runways, approach lights of code 10 at
// every end, all in their near form, drawn through the software renderer at
// 640 x 480 and 32 bits: both passes of every runway (surface, markings,
// figures, then the lights).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "render/pipeline/matrix_stack.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/airports/runway_lights.h"

namespace {

constexpr double kFeetToArcSeconds = 60.0 / 6076.0;  // along a meridian

SPosition gEye;

void BM_RunwayDraw(benchmark::State& state)
{
    CBenchFrame frame;
    const struct {
        const char* name;
        uint8_t r, g, b;
    } textures[] = {{"runcmnt.raw", 130, 130, 136}, {"white.raw", 250, 250, 250}, {"whtlite.raw", 255, 255, 230},
                    {"redlite.raw", 255, 40, 30},    {"grnlite.raw", 40, 255, 60}, {"ylwlite.raw", 255, 230, 40},
                    {"blulite.raw", 60, 80, 255},    {"vasibox.raw", 90, 90, 90}};
    for (const auto& t : textures) frame.writeSolidTexture(t.name, t.r, t.g, t.b);

    // Six runways around the origin: two parallel pairs and two crossing ones,
    // every end lit with approach lights of code 10.
    const struct {
        double east, north, heading, length;
    } layout[] = {{0, 0, 0, 9000},       {1500, -500, 0, 8000}, {-2500, 2000, 45, 7000},
                  {-4000, 4000, 90, 6000}, {3000, 3000, 300, 7500}, {-1500, 6500, 135, 5000}};
    std::vector<std::unique_ptr<CRunway>> runways;
    for (const auto& l : layout) {
        auto runway = std::make_unique<CRunway>();
        runway->length = static_cast<float>(l.length);
        runway->width = 150;
        runway->surfaceType = kSurfaceConcrete;
        runway->runwayKey = "09L";
        const double h = l.heading * M_PI / 180.0;
        CRunwayEndData& base = runway->GetBaseEnd();
        CRunwayEndData& recip = runway->GetReciprocalEnd();
        base.position = SPosition(l.north * kFeetToArcSeconds, l.east * kFeetToArcSeconds, 0.0);
        recip.position = base.position.OffsetBy(SVector(std::sin(h) * l.length, 0, std::cos(h) * l.length));
        base.trueHeading = static_cast<float>(l.heading);
        recip.trueHeading = static_cast<float>(std::fmod(l.heading + 180, 360));
        base.identifier = "09L";
        recip.identifier = "27R";
        for (CRunwayEndData* end : {&base, &recip}) {
            end->markings = kMarkingsPrecision;
            end->lightingFlags = kEndThresholdLights | kEndCenterlineLights | kEndTouchdownLights;
            end->numApproachLightSystems = 1;
            end->approachLightSystems[0] = 10;
        }
        runway->localBox[0] = -500;
        runway->localBox[1] = -3000;
        runway->localBox[2] = 500;
        runway->localBox[3] = static_cast<float>(l.length + 3000);
        runway->lightsOn = 1;
        runways.push_back(std::move(runway));
    }
    gRunwayFogAtPosition = [](const SPosition&) { return int32_t {0}; };
    gRunwayViewer = [] { return gEye; };
    gRunwayLog = [](const char*) {};
    // Half a nautical mile out on a 3-degree path to the first runway.
    gEye = SPosition(-3038 * kFeetToArcSeconds, 0.0, 159.2);
    buildViewMatrix(546, 0, 0);

    int32_t lights = 0;
    for (auto _ : state) {
        clearZBufferRows();
        for (auto& runway : runways) runway->Draw(0);
        lights = 0;
        for (auto& runway : runways) {
            runway->Draw(1);
            lights += gRunwayLightBatch.Total();
        }
        benchmark::ClobberMemory();
    }
    state.counters["lights"] = lights;
}

}  // namespace

BENCHMARK(BM_RunwayDraw)->Unit(benchmark::kMicrosecond);

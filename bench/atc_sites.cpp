// The ATC sites' share of a frame: one CATCManager::Update with 100 or 300
// AI subscriptions spread over 10 airport sites, plus 10 runway claims (and
// releases) among as many airplanes of the situation. Reported beside the
// time of an empty sample-world frame (the situation's whole frame, drawn
// into a 640 x 480 frame, with the sample world loaded and nothing added)
// measured in the same run, as "frame ratio": the sites should stay a small
// part of a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "avionics/radio/comm_radio.h"
#include "bench_frame.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/airports/runway.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/comm.h"
#include "scenery/world_object_fakes.h"
#include "shell/startup/sample_data.h"
#include "sim/globe_service.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "support/temp_folder.h"

namespace {

// The claim loop picks its site as k % kSites, so with both counts at 10 each site gets exactly
// one claim a pass.
constexpr int kSites = 10;
constexpr int kClaims = 10;
// Feet of one arc-second of latitude.
constexpr double kBenchFeetPerArcSecond = 364560.0 / 3600.0;
// Arc-seconds: 144000 / 3600 is 40 degrees north.
constexpr double kBenchLatitude = 144000.0;
// Arc-seconds counted eastward round the full circle of 1296000: 997200, or 277 degrees, which is
// 83 degrees west.
constexpr double kBenchLongitude = 1296000.0 - 298800.0;

using benchClock = std::chrono::steady_clock;

// Microseconds of one empty sample-world frame, measured once a run.
double sampleFrameMicros()
{
    // A static initialiser, so the run with 100 airplanes and the one with 300 divide by the same
    // frame time. It gives 0.0 when the sample world can't be written, which the caller takes as
    // no measurement.
    static const double micros = [] {
        CBenchFrame drawing;
        test_support::TempFolder temp;
        std::string error;
        if (!writeSampleData(temp.file("data"), &error) || !writeSampleWorld(temp.file("data"), &error)) return 0.0;
        test_support::CurrentFolder current(temp.path() / "data");
        const SSituationServiceHooks services = gSituationServiceHooks;
        const SSituationHooks hooks = gSituationHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        gSituationHooks = SSituationHooks();
        installGlobeService();
        world_test::ModelPartsInstalled parts;
        // Declared outside the block so that the situation is destroyed before the altitude cache
        // loses its database and the saved hooks return.
        double result = 0.0;
        {
            CSituation situation;
            CSituation* previous = gSituation;
            gSituation = &situation;
            situation.Initialize();
            situation.LoadSituationFile("startup", 1);
            situation.SetFrameSeconds(1.0f / 30.0f);
            // One simulated second runs untimed first, keeping the one-off costs of the first
            // frames out of the mean.
            for (int i = 0; i < 30; ++i) situation.RunFrame();
            constexpr int kFrames = 100;
            const auto start = benchClock::now();
            for (int i = 0; i < kFrames; ++i) situation.RunFrame();
            result = std::chrono::duration<double, std::micro>(benchClock::now() - start).count() / kFrames;
            gSituation = previous;
        }
        gAltitudeImageCache.SetDatabase(nullptr);
        gSituationServiceHooks = services;
        gSituationHooks = hooks;
        gGlobeHooks = SGlobeHooks();
        return result;
    }();
    return micros;
}

// An airplane of the situation standing a height above its ground.
class CBenchPlane : public CVehicle {
public:
    // The ground lies height feet below the given altitude. The benchmark passes the same number
    // for both, so an airplane at 900 ft has its ground at 0.
    CBenchPlane(const SPosition& at, double height)
    {
        SetPosition(at);
        mCGPosition = at;
        groundHeight = at.altitude - height;
    }
};

// Latitude in arc-seconds of a point feet north of a site's field, negative being south. Fields
// lie 3600 arc-seconds, one degree, apart: site 2 at -3000 ft gives 144000 + 7200 - 29.6 =
// 151170.4.
double northOfField(int site, double feet)
{
    return kBenchLatitude + site * 3600.0 + feet / kBenchFeetPerArcSecond;
}

// The caller owns the result. The airport key "A" plus the site number must match the one in the
// tables written by BM_atc_sites, and the frequency the one passed to Subscribe.
CComm* benchTower(int site)
{
    nav_tables::CRecord r = nav_tables::comm("C" + std::to_string(site), "A" + std::to_string(site), "TOWER", 1,
        118.0 + 0.1 * site, northOfField(site, 0.0), kBenchLongitude);
    SCommRecord record {};
    // The shorter of the two lengths bounds the copy; bytes the table record doesn't fill stay
    // zero.
    std::memcpy(record.bytes, r.bytes.data(), std::min(sizeof record.bytes, r.bytes.size()));
    return new CComm(record);
}

void BM_atc_sites(benchmark::State& state)
{
    const int airplanes = static_cast<int>(state.range(0));
    // Taken before any setup here, because the measurement changes the current folder, the hooks
    // and gSituation and puts them back when done.
    const double frame = sampleFrameMicros();

    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    nav_tables::STables tables;
    for (int s = 0; s < kSites; ++s) {
        const std::string key = "A" + std::to_string(s);
        tables.add(tables.airports,
            nav_tables::airport(key, "F" + std::to_string(s), "K" + std::to_string(s), northOfField(s, 0.0),
                kBenchLongitude));
        // The ends lie 3000 ft either side of the field, matching the 6000 ft length.
        tables.add(tables.runways, nav_tables::runway(key, "R" + std::to_string(s), 6000, 150, kSurfaceAsphalt,
                                                      {"36", northOfField(s, -3000.0), kBenchLongitude, 0.0},
                                                      {"18", northOfField(s, 3000.0), kBenchLongitude, 180.0}));
    }
    tables.write(folder);

    const SAirplaneHooks airplaneHooks = gAirplaneHooks;
    gAirplaneHooks.isAirplane = [](const CWorldObject* object) {
        return dynamic_cast<const CBenchPlane*>(object) != nullptr;
    };
    {
        CSituation situation;
        CSituation* previous = gSituation;
        gSituation = &situation;
        CATCManager manager;
        std::vector<std::unique_ptr<CComm>> towers;
        for (int s = 0; s < kSites; ++s) towers.emplace_back(benchTower(s));
        std::vector<CBenchPlane*> planes;
        std::vector<std::unique_ptr<CCommRadio>> radios;
        std::vector<CATCSite*> sites(kSites, nullptr);
        for (int i = 0; i < airplanes; ++i) {
            // Dealt out in turn, so 100 airplanes give each site 10 subscriptions and 300 give it
            // 30.
            const int s = i % kSites;
            // Spread along and beside the runway, most of them in the air.
            const double height = (i % 7) * 300.0;
            // Offsets start 1000 ft south of the runway's south end and grow by 29 ft: the last of
            // 100 stands at -1129 ft, the last of 300 at 4671 ft, beyond the north end.
            auto* plane = new CBenchPlane(SPosition(northOfField(s, -4000.0 + 29.0 * i), kBenchLongitude, height), height);
            situation.AddWorldObject(plane);
            planes.push_back(plane);
            radios.push_back(std::make_unique<CCommRadio>(plane, STag('comm')));
            CATCSite* site = manager.FindOrCreateSite(*towers[static_cast<size_t>(s)]);
            site->Subscribe(*radios.back(), *towers[static_cast<size_t>(s)], static_cast<float>(118.0 + 0.1 * s));
            sites[static_cast<size_t>(s)] = site;
        }
        int64_t claimed = 0;
        double spent = 0.0;
        for (auto _ : state) {
            const auto start = benchClock::now();
            manager.Update(1.0f / 30.0f);
            for (int k = 0; k < kClaims; ++k) {
                CATCSite* site = sites[static_cast<size_t>(k % kSites)];
                // The step of 37 gives ten different airplanes at either count. Most claim at a
                // site other than their own: k = 1 takes airplane 37, subscribed at site 7, to
                // site 1.
                CBenchPlane* plane = planes[static_cast<size_t>((k * 37) % airplanes)];
                claimed += site->ClaimActiveRunway(plane) ? 1 : 0;
                // Released whether or not the claim succeeded, so no claim carries over into the
                // next pass.
                site->ReleaseActiveRunway(plane);
            }
            spent += std::chrono::duration<double, std::micro>(benchClock::now() - start).count();
        }
        benchmark::DoNotOptimize(claimed);
        // Fewer sites would mean less work than the benchmark claims to measure, and would leave
        // stale pointers in sites.
        if (manager.GetSiteCount() != kSites) state.SkipWithError("a site went");
        // Skipped when the sample frame is 0.0, which would otherwise be the divisor. As an
        // example, 5 us a pass against a 500 us frame gives 0.01.
        if (frame > 0.0 && state.iterations() > 0)
            state.counters["frame ratio"] = spent / static_cast<double>(state.iterations()) / frame;
        state.counters["sample frame us"] = frame;
        // The sites forget their radios before the airplanes go.
        while (manager.GetSiteCount() > 0) {
            CATCSite* site = manager.GetSite(0);
            while (site->GetSubscriptionCount() > 0) site->Unsubscribe(site->GetSubscription(0));
            // Update is what removes a site left without subscriptions; the outer loop ends only
            // because of it.
            manager.Update(0.0f);
        }
        // Each radio was built with a pointer to its airplane, so the radios go before the
        // situation is reset.
        radios.clear();
        situation.Reset(true);
        gSituation = previous;
    }
    gAirplaneHooks = airplaneHooks;
}
BENCHMARK(BM_atc_sites)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

// The airport services' share of a frame at SME: 100 or 300 airplanes,
// each with a subscription of its own frequency, a third with ground control
// taxiing to the runway, a third with the tower in its takeoff phase and a
// third with IFR approach control on the final course. One frame updates
// every service and advances the frequency space by 1/30 s. The services
// look only at their own airplane, so 300 cost about three times 100.
//
// The measure is the ratio to an empty frame of the sample world (its frame
// loop without airplanes, drawn into a 640 x 480 frame as the program draws
// it) taken in the same run: the "ratio to empty frame" counter, for both
// counts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "atc/goals/goals_install.h"
#include "atc/services/approach.h"
#include "atc/services/ground_control.h"
#include "atc/services/services_install.h"
#include "atc/services/tower.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/radio_transmission_list.h"
#include "atc/traffic_info.h"
#include "avionics/radio/comm_radio.h"
#include "bench_frame.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/navigation/comm.h"
#include "scenery/world_object_fakes.h"
#include "shell/startup/sample_data.h"
#include "sim/globe_service.h"
#include "sim/sample_airport.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "support/temp_folder.h"

namespace {

constexpr float kBenchFrame = 1.0f / 30.0f;

bool isBenchVehicle(const CWorldObject* object) { return dynamic_cast<const CVehicle*>(object) != nullptr; }

// An airplane whose height above the ground follows where it is put.
class CBenchAirplane : public CVehicle {
public:
    void Place(const SPosition& position)
    {
        SetPosition(position);
        PlaceCGAtModel();
    }
};

// One airplane talking to one of SME's services.
struct SServiceConversation {
    CBenchAirplane* airplane = nullptr;  // the situation owns it
    std::unique_ptr<CCommRadio> radio;
    std::unique_ptr<CATCSubscription> subscription;
    std::unique_ptr<CATCGoal> service;
};

// The seconds of one pass of the sample world's frame loop.
double emptyFrameSeconds(CSituation& situation)
{
    for (int i = 0; i < 20; ++i) situation.RunFrame();
    constexpr int kSteps = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) situation.RunFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kSteps;
}

void copyFixture(const test_support::TempFolder& temp)
{
    const std::filesystem::path fixture = std::filesystem::path(ZAV_TEST_DATA_DIR) / "atc" / "goals";
    for (const char* sub : {"data", "sound"})
        for (const auto& entry : std::filesystem::directory_iterator(fixture / sub)) {
            std::ifstream file(entry.path(), std::ios::binary);
            temp.write(std::string("data/") + (std::string(sub) == "data" ? "DATA" : "sound") + "/" +
                           entry.path().filename().string(),
                std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        }
}

void BM_atc_services_frame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The frame the situation draws into: an empty frame costs what a
    // drawn one does.
    CBenchFrame drawing;
    test_support::TempFolder temp;
    std::string error;
    if (!writeSampleData(temp.file("data"), &error) || !writeSampleWorld(temp.file("data"), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    copyFixture(temp);
    test_support::CurrentFolder current(temp.path() / "data");
    const SSituationServiceHooks services = gSituationServiceHooks;
    const SSituationHooks hooks = gSituationHooks;
    const SAirplaneHooks airplanes = gAirplaneHooks;
    gSituationServiceHooks = SSituationServiceHooks();
    gSituationHooks = SSituationHooks();
    installGlobeService();
    world_test::ModelPartsInstalled parts;
    {
        CSituation situation;
        CSituation* previous = gSituation;
        gSituation = &situation;
        situation.Initialize();
        situation.LoadSituationFile("startup", 1);
        situation.SetFrameSeconds(kBenchFrame);
        const double empty = emptyFrameSeconds(situation);

        CZavPhrases phrases;
        phrases.Load("speakers.txt", true);
        CZavPhrases* previousPhrases = gPhrases;
        gPhrases = &phrases;
        CRadioTransmissionList space;
        CRadioTransmissionList* previousSpace = gFrequencySpectrum;
        gFrequencySpectrum = &space;
        installATCGoals();
        installATCServices();
        gAirplaneHooks.isAirplane = &isBenchVehicle;

        CATCSite site;
        site.Init(VRKStr("SME"));
        site.ChooseActiveRunway(180.0f);
        const SPosition field = sampleEastAirportPoint();
        std::vector<SServiceConversation> conversations(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            SServiceConversation& c = conversations[static_cast<size_t>(i)];
            c.airplane = new CBenchAirplane;
            c.airplane->SetTailNumber(("N" + std::to_string(100 + i) + "AB").c_str());
            // A third taxiing, a third taking off (both on the ramp), a third
            // on the final approach course 12 nm out.
            const int kind = i % 3;
            SPosition at = kind < 2 ? field.OffsetBy(SVector(400.0 + 10.0 * i, 0.0, 0.0))
                                    : field.OffsetBy(SVector(0.0, 0.0, -2000.0 - 12.0 * 6076.0));
            at.altitude = kind < 2 ? field.altitude : 2000.0 + 10.0 * i;
            c.airplane->Place(at);
            situation.AddWorldObject(c.airplane);
            c.radio = std::make_unique<CCommRadio>();
            c.radio->SetOwner(c.airplane);
            const float frequency = 118.0f + 0.025f * static_cast<float>(i);
            CComm facility;
            facility.SetType(kind == 0 ? kCommGround : kind == 1 ? kCommTower : kCommApproach);
            facility.SetFrequency(0, frequency);
            facility.SetPosition(field);
            c.subscription = std::make_unique<CATCSubscription>();
            c.subscription->SetComm(&facility);
            c.subscription->Attach(&site, c.radio.get(), c.airplane, frequency);
            c.subscription->vfr = 0;
            c.subscription->desiredSquawkCode = 1000 + i;
            c.subscription->atcListener = space.TuneListener("SME", c.subscription.get(), frequency, field,
                c.subscription->pilotToController);
            c.subscription->pilotListener = space.TuneRadio(c.airplane->GetTailNumber().getText(), *c.radio,
                frequency, false, at, c.radio->GetQueue());
            if (kind == 0) {
                auto ground = std::make_unique<CGoalGroundControl>(c.subscription.get());
                ground->phase = CGroundSteps::kTaxiToRunway;
                c.service = std::move(ground);
            } else if (kind == 1) {
                auto tower = std::make_unique<CGoalTower>(c.subscription.get());
                tower->phase = CGoalTower::kTakeoff;
                c.service = std::move(tower);
            } else {
                c.service = std::make_unique<CGoalIFRApproach>(c.subscription.get());
                CRadioTransmission request;
                c.subscription->PreparePilotMessage(request);
                c.subscription->AddPhrase(request, 3000, STag('tapp'), -1);
                c.subscription->pilotToController.Push(request);
            }
        }
        const auto frame = [&] {
            for (SServiceConversation& c : conversations) c.service->Update(kBenchFrame);
            space.Update(kBenchFrame);
        };
        frame();

        int frames = 0;
        double measured = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The approaches' clearances stay waiting for their read-backs.
            if (++frames % 240 == 0) {
                state.PauseTiming();
                for (SServiceConversation& c : conversations)
                    if (auto* ack = dynamic_cast<CGoalTransmitWaitAck*>(c.service->GetSubgoal())) ack->timer = 0.0f;
                state.ResumeTiming();
            }
        }
        state.counters["empty frame us"] = empty * 1e6;
        state.counters["ratio to empty frame"] =
            state.iterations() > 0 ? measured / static_cast<double>(state.iterations()) / empty : 0.0;

        conversations.clear();
        gFrequencySpectrum = previousSpace;
        gPhrases = previousPhrases;
        gSituation = previous;
    }
    gAltitudeImageCache.SetDatabase(nullptr);
    gSituationServiceHooks = services;
    gSituationHooks = hooks;
    gAirplaneHooks = airplanes;
    gGlobeHooks = SGlobeHooks();
}
BENCHMARK(BM_atc_services_frame)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

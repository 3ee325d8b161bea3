// The ATC goals' share of a frame: 300 AI airplanes, each with a
// subscription of its own frequency whose clearance delivery waits for the
// read-back of a clearance it gave, and one user airplane whose flight
// following searches the situation's 300 airplanes (two of them within
// 5 nautical miles, at the end of the list). One frame updates the 300 goal
// trees, searches once and advances the frequency space by 1/30 s.
//
// The measure is the ratio to an empty frame of the sample world (one pass
// of its situation's frame loop without airplanes, drawn into a 640 x 480
// frame as the program draws it) taken in the same run: the "ratio to empty
// frame" counter.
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
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "support/temp_folder.h"

namespace {

constexpr int kAIAirplanes = 300;
constexpr float kBenchFrame = 1.0f / 30.0f;
const SPosition kField(144000.0, 997200.0, 3000.0);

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

// One AI airplane talking to its clearance delivery.
struct SAIConversation {
    CBenchAirplane* airplane = nullptr;  // the situation owns it
    std::unique_ptr<CCommRadio> radio;
    std::unique_ptr<CATCSubscription> subscription;
    std::unique_ptr<CGoalATCTop> root;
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

void BM_atc_goals_frame(benchmark::State& state)
{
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
    // The sample world's globe and navigation data run in every frame.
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
        gAirplaneHooks.isAirplane = &isBenchVehicle;

        // A centre-like site: the facilities stand where they were built.
        CATCSite site;
        site.Init(VRKStr(""));
        std::vector<SAIConversation> conversations(kAIAirplanes);
        for (int i = 0; i < kAIAirplanes; ++i) {
            SAIConversation& c = conversations[static_cast<size_t>(i)];
            c.airplane = new CBenchAirplane;
            c.airplane->SetTailNumber(("N" + std::to_string(100 + i) + "AB").c_str());
            SPosition at;
            // 10 to 40 nautical miles out: beyond the user's 5.
            at.SetFromRangeBearing(kField, (10.0 + 0.1 * i) * 6076.0, 0.02 * i);
            at.altitude = 3000.0 + 10.0 * i;
            c.airplane->Place(at);
            c.airplane->SetAIPilotObject(new CStreamableObject);
            situation.AddWorldObject(c.airplane);
            c.radio = std::make_unique<CCommRadio>();
            c.radio->SetOwner(c.airplane);
            const float frequency = 118.0f + 0.025f * static_cast<float>(i);
            CComm clearance;
            clearance.SetType(kCommClearance);
            clearance.SetFrequency(0, frequency);
            clearance.SetPosition(kField);
            c.subscription = std::make_unique<CATCSubscription>();
            c.subscription->SetComm(&clearance);
            c.subscription->Attach(&site, c.radio.get(), c.airplane, frequency);
            c.subscription->atcListener = space.TuneListener("Center", c.subscription.get(), frequency, kField,
                c.subscription->pilotToController);
            c.subscription->pilotListener =
                space.TuneRadio(c.airplane->GetTailNumber().getText(), *c.radio, frequency, false, at,
                    c.radio->GetQueue());
            c.root = std::make_unique<CGoalATCTop>(c.subscription.get());
        }
        // The user's airplane at the field; two of the 300 within 5 nm.
        CBenchAirplane user;
        user.SetTailNumber("N1USER");
        user.Place(kField);
        for (int i = kAIAirplanes - 2; i < kAIAirplanes; ++i) {
            SPosition near;
            near.SetFromRangeBearing(kField, 3.0 * 6076.0, 0.5 * i);
            near.altitude = 3000.0;
            conversations[static_cast<size_t>(i)].airplane->Place(near);
        }
        CCommRadio userRadio;
        userRadio.SetOwner(&user);
        CATCSubscription following;
        following.Attach(&site, &userRadio, &user, 124.0f);

        // Each clearance asked for and given; the frames until every
        // delivery waits for its read-back.
        const auto frame = [&] {
            for (SAIConversation& c : conversations) c.root->Update(kBenchFrame);
            CTrafficInfo found[CATCSubscription::kMaxTrafficFound];
            int32_t count = 0;
            following.FindTraffic(found, count);
            benchmark::DoNotOptimize(count);
            space.Update(kBenchFrame);
        };
        frame();
        for (SAIConversation& c : conversations) {
            CRadioTransmission request;
            c.subscription->PreparePilotMessage(request);
            c.subscription->AddPhrase(request, 4000, STag('cldl'), -1);
            c.subscription->pilotToController.Push(request);
        }
        const auto waiting = [&] {
            int n = 0;
            for (SAIConversation& c : conversations) {
                const CATCGoal* service = c.root->GetSubgoal();
                const CATCGoal* ack = service ? service->GetSubgoal() : nullptr;
                if (ack && ack->phase == CGoalTransmitWaitAck::kWaitReadback) ++n;
            }
            return n;
        };
        // A clearance with its squawk code and altitude lasts some 10 s on the air.
        for (int i = 0; i < 900 && waiting() < kAIAirplanes; ++i) frame();
        if (waiting() < kAIAirplanes) state.SkipWithError("not every clearance waits for its read-back");

        int frames = 0;
        double measured = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The wait stays below the 10 s after which the question goes out.
            if (++frames % 240 == 0) {
                state.PauseTiming();
                for (SAIConversation& c : conversations)
                    if (auto* ack = dynamic_cast<CGoalTransmitWaitAck*>(c.root->GetSubgoal()->GetSubgoal()))
                        ack->timer = 0.0f;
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
BENCHMARK(BM_atc_goals_frame)->Unit(benchmark::kMicrosecond);

} // namespace

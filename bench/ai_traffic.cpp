// AI traffic as the AI airplane control flies it: 100 and 300 kinematic
// airplanes, each control holding a heading, an altitude and a speed and
// steering a lateral beam on its segment, one frame each (the holds, the
// goals and the outputs, which move and turn the airplane). Beside each, the
// same airplanes with nothing engaged (the holds find no loop): the
// difference is the cost of flying. Goal (one run): the 300-airplane excess
// at most 3.5 times the 100-airplane excess; "frame_share" is the part of a
// 30-fps frame one frame takes.
//
// The same in a world with the sample field, the airplanes flown through
// their goals in thirds: taxiing a route of ten segments, flying go-to legs,
// and in the landing pattern of runway 36. Each frame is the airplanes' whole
// simulation frame; beside it, untimed by the benchmark, a frame of the same
// airplanes without goals or loops. "frame_share", "idle_share" and
// "excess_share" are the parts of a 30-fps frame they and their difference
// take. The same goal holds for the excess.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/ai_world_fixture.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/control/airplane_control.h"
#include "atc/pilot/pilot_goal.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "globe/altitude_image_cache.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "scenery/objects/position_item.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/sample_data.h"
#include "shell/startup/settings.h"
#include "sim/sample_airport.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/sample_weather.h"
#include "support/temp_folder.h"
#include "foundation/errors/app_hooks.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"

namespace {

constexpr double kTrafficKnot = 1.689; // ft/s

class KinematicTraffic : public CAirplane {
public:
    explicit KinematicTraffic(double north)
    {
        SetTimeStep(1.0 / 30);
        SetSimpleSimulation();
        mAirspeed = 120 * kTrafficKnot;
        mBodyVelocity.z = 120 * kTrafficKnot;
        mInertialVelocity.z = 120 * kTrafficKnot;
        mPosition = SPosition().OffsetBy(SVector(300.0, 3000.0, north));
        mCGPosition = mPosition;
    }
};

void ignoreTrafficCheck(const char*, const char*, int) { }

void runTraffic(benchmark::State& state, bool engaged)
{
    platform::setAssertionHandler(&ignoreTrafficCheck);
    setOtherExceptionReportHook([](const char*) { });
    installAutopilotLoops();
    installAIGoals();
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<KinematicTraffic>> airplanes;
    std::vector<std::unique_ptr<CAirplaneControl>> controls;
    for (int i = 0; i < count; ++i) {
        airplanes.push_back(std::make_unique<KinematicTraffic>(-20.0 * i));
        auto control = std::make_unique<CAirplaneControl>();
        control->SetAirplane(airplanes.back().get());
        CSegmentManager* segments = control->ResetManagers();
        segments->AppendAndSelect(CSegment(SPosition(), SPosition().OffsetBy(SVector(0, 0, 6076.0 * 20))));
        CAirplaneAutopilotManager& autopilot = control->GetAutopilotManager();
        autopilot.SetEzMode();
        if (engaged)
            for (uint32_t loop : {'zyaw', 'zhdg', 'zpit', 'zalt', 'zspd', 'zlbs'}) autopilot.CreateAutopilot(loop);
        controls.push_back(std::move(control));
    }
    const auto frame = [&] {
        for (auto& control : controls) {
            control->HoldHeading(0.1);
            control->HoldAltitude(3000.0);
            control->HoldSpeed(120 * kTrafficKnot);
            control->SteerLateral(nullptr);
            control->RunGoals();
            control->ApplyOutputs();
        }
    };
    frame();
    for (auto _ : state) frame();
    // elapsed / (iterations x 1/30 s)
    state.counters["frame_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setOtherExceptionReportHook(nullptr);
    platform::setAssertionHandler(nullptr);
}

void BM_ai_traffic_idle(benchmark::State& state) { runTraffic(state, false); }
BENCHMARK(BM_ai_traffic_idle)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_ai_traffic_flying(benchmark::State& state) { runTraffic(state, true); }
BENCHMARK(BM_ai_traffic_flying)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A route of ten taxi segments east of the runway, zig-zagging north from
// the level of threshold 36: 800 s of taxiing at 25 ft/s.
void addTaxiRoute(ai_world::AIWorld& world, CAirplaneControl& control, int index)
{
    auto& taxi = world.AddGoalTo<CAGoalTaxiViaSegments>(control, 'txvs');
    taxi.speed = 25.335;
    const double east = 600.0 + 10.0 * (index % 20);
    for (int leg = 0; leg < 10; ++leg) {
        CSegment segment(world.threshold36.OffsetBy(SVector(east + 100.0 * (leg % 2), 0.0, 2000.0 * leg)),
            world.threshold36.OffsetBy(SVector(east + 100.0 * ((leg + 1) % 2), 0.0, 2000.0 * (leg + 1))));
        segment.SetKind(TaxiSegment);
        taxi.path->Append(segment);
    }
}

// One airplane of a third at the field; with goals, its third's goals,
// else no goals and no loops.
std::unique_ptr<ai_world::AIAirplane> makeFieldAirplane(ai_world::AIWorld& world, int i, bool withGoals)
{
    std::unique_ptr<ai_world::AIAirplane> airplane = world.MakeAirplane();
    CAirplaneControl& control = *ai_world::AIWorld::ControlOf(*airplane);
    control.SetAirport(*world.airport);
    switch (i % 3) {
    case 0:
        airplane->Place(world.threshold36.OffsetBy(SVector(600.0, 0.0, -100.0 - 10.0 * i)), 0.0, 0.0, 0.0);
        if (withGoals) addTaxiRoute(world, control, i);
        break;
    case 1:
        airplane->Place(world.threshold36.OffsetBy(SVector(-20000.0, 0.0, 30.0 * i)), 3000.0, 90.0, ai_world::kCruise);
        if (withGoals) {
            auto& leg = world.AddGoalTo<CAGoalGoTo>(control, 'goto');
            leg.waypoint = airplane->GetPosition().OffsetBy(SVector(600000.0, 0.0, 0.0));
            leg.altitude = airplane->GetAltitude();
            leg.speed = ai_world::kCruise;
        }
        break;
    default:
        airplane->Place(world.threshold36.OffsetBy(SVector(6076.0, 0.0, 30.0 * i)), 1000.0, 180.0, ai_world::kCruise);
        if (withGoals) {
            control.ChooseRunwayEnd("36");
            world.AddGoalTo<CAGoalLand>(control, 'land');
        }
        break;
    }
    if (!withGoals) control.GetAutopilotManager().DeleteAll();
    return airplane;
}

void BM_ai_traffic_field_thirds(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    platform::setAssertionHandler(&ignoreTrafficCheck);
    setOtherExceptionReportHook([](const char*) { });
    {
        ai_world::AIWorld world(false);
        const int count = static_cast<int>(state.range(0));
        std::vector<std::unique_ptr<ai_world::AIAirplane>> flying;
        std::vector<std::unique_ptr<ai_world::AIAirplane>> idle;
        for (int i = 0; i < count; ++i) {
            flying.push_back(makeFieldAirplane(world, i, true));
            idle.push_back(makeFieldAirplane(world, i, false));
        }
        const auto frame = [](std::vector<std::unique_ptr<ai_world::AIAirplane>>& airplanes) {
            for (auto& airplane : airplanes) ai_world::AIWorld::Frame(*airplane);
        };
        frame(flying);
        frame(idle);
        Clock::duration flyingTime {};
        Clock::duration idleTime {};
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            frame(flying);
            const Clock::time_point flown = Clock::now();
            state.PauseTiming();
            frame(idle);
            idleTime += Clock::now() - flown;
            state.ResumeTiming();
            flyingTime += flown - start;
        }
        // Shares of a 30-fps frame, per frame of all the airplanes.
        const double frames = static_cast<double>(state.iterations());
        const double flyingShare = std::chrono::duration<double>(flyingTime).count() / frames * 30.0;
        const double idleShare = std::chrono::duration<double>(idleTime).count() / frames * 30.0;
        state.counters["frame_share"] = flyingShare;
        state.counters["idle_share"] = idleShare;
        state.counters["excess_share"] = flyingShare - idleShare;
    }
    setOtherExceptionReportHook(nullptr);
    platform::setAssertionHandler(nullptr);
}
BENCHMARK(BM_ai_traffic_field_thirds)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The sample traffic in the program: 100 or 300 copies of the sample AI
// airplane (world\aiplane.air), each with an AI pilot between SMP and SME,
// in thirds: parked on the ground west of SMP's runway, flying the leg
// between the fields and in the air beside SME, where they join its
// pattern. The program is started as a user starts it (its own start-up,
// the sample world, its 640 x 480 frame) and each benchmark frame is the
// situation's whole frame of 1/30 s, drawn. Beside it, in the same run, an
// empty frame of the sample world's start-up situation; "ratio to empty
// frame" and "excess" (the ratio less one) are per frame over 200 frames;
// "departing", "flying" and "arriving" count the pilots in those phases at
// the end. Goal: the 300 excess at most 3.5 times the 100 excess. The second
// argument 1 keeps the program's object collisions, 0 turns them off. Only
// the user's object keeps a near list, so the AI airplanes' ground probes
// meet the terrain alone either way and the two should cost the same.

constexpr int32_t kTrafficFrameTicks = 65536 / 30;
constexpr int kTrafficFrames = 200;
constexpr double kTrafficMile = 6076.0; // ft
constexpr double kTrafficFieldFeet = 197.0;

class TrafficBenchApp : public CVRKApp {
public:
    void OnFrame() override { }
};

// The program, started once in a scratch data folder holding the sample
// world and traffic; null (with the reason) when it cannot start.
struct STrafficProgram {
    test_support::TempFolder root;
    std::unique_ptr<test_support::CurrentFolder> current;
    TrafficBenchApp* app = nullptr; // kept to the end of the process
    std::string error;
};

STrafficProgram& trafficProgram()
{
    static STrafficProgram* program = [] {
        auto* p = new STrafficProgram;
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string data = p->root.file("data");
        if (!writeSampleData(data, &p->error) || !writeSampleWorld(data, &p->error, writeSampleWeatherFile) ||
            !writeSampleTraffic(data, &p->error, writeSampleTrafficWeatherFile))
            return p;
        p->current = std::make_unique<test_support::CurrentFolder>(p->root.path() / "data");
        platform::InstanceLock::setFolder(p->root.path().string());
        platform::headlessMessageBoxes().setEcho(false);
        gQuit = 0;
        installZaveditServices();
        p->app = new TrafficBenchApp;
        if (!p->app->InitInstance()) p->error = "the program did not start";
        // The program lives to the end of the process; the ground cache,
        // destroyed at exit, must not free the database it pages from.
        std::atexit([] { gAltitudeImageCache.SetDatabase(nullptr); });
        return p;
    }();
    return *program;
}

std::string trafficPositionText(const SPosition& position)
{
    CMemoryStream stream(4096, STag(kSituationStream), true, kTextStream);
    stream.WriteTag('geop', "---- geo position lat lon elev ----");
    writePositionItem(stream, position);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

std::string readTrafficFile(const std::string& name)
{
    std::ifstream file(platform::resolvePath(name.c_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Where airplane i of the thirds starts: parked in rows west of SMP's
// runway, on the leg 5 to 20 nm east of SMP at 3,000 ft, or 1 to 2 nm
// around SME at 1,200 ft.
SPosition trafficStart(int i)
{
    const SPosition smp = sampleAirportPoint();
    const SPosition sme = sampleEastAirportPoint();
    const int k = i / 3;
    SPosition at;
    switch (i % 3) {
    case 0:
        at = smp.OffsetBy(SVector(-400.0 - 60.0 * (k % 10), 0.0, -1500.0 + 80.0 * (k / 10)));
        at.altitude = kTrafficFieldFeet;
        break;
    case 1:
        at = smp.OffsetBy(SVector(kTrafficMile * (5.0 + 0.15 * (k % 100)), 0.0, 300.0 * (k % 7)));
        at.altitude = 3000.0 + 20.0 * (k % 10);
        break;
    default: {
        const double angle = 0.37 * k;
        const double range = kTrafficMile * (1.0 + 0.009 * (k % 100));
        at = sme.OffsetBy(SVector(range * std::sin(angle), 0.0, range * std::cos(angle)));
        at.altitude = 1200.0 + 10.0 * (k % 20);
        break;
    }
    }
    return at;
}

// The sample situation with N1AI replaced by `count` airplanes like it.
void writeTrafficSituation(int count)
{
    const std::string text = readTrafficFile("world\\aitraffic.sit");
    const size_t first = text.find("<wobj> ---- world object type ----\nplan\n");
    const size_t geop = text.find("<geop>", first);
    const size_t type = text.find("<type>", geop);
    const size_t end = text.rfind("<endo>");
    if (first == std::string::npos || geop == std::string::npos || type == std::string::npos || end < type) return;
    const std::string head = text.substr(first, geop - first);
    const std::string body = text.substr(type, end - type);
    std::string situation = text.substr(0, first);
    for (int i = 0; i < count; ++i) {
        std::string object = head + trafficPositionText(trafficStart(i)) + body;
        std::string tail = std::to_string(100 + i);
        tail.insert(0, 1, 'N');
        tail += "AI";
        for (size_t at = object.find("N1AI"); at != std::string::npos; at = object.find("N1AI", at + tail.size()))
            object.replace(at, 4, tail);
        situation += object;
    }
    situation += text.substr(end);
    writeSampleFile("world\\aitrafficbench.sit", situation);
}

double runTrafficFrames(int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        gFrameTime = kTrafficFrameTicks;
        gSituation->SetFrameSeconds(1.0f / 30.0f);
        gSituation->RunFrame();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_ai_traffic_sample_pilots(benchmark::State& state)
{
    STrafficProgram& program = trafficProgram();
    if (!program.error.empty() || !gSituation) {
        state.SkipWithError(program.error.empty() ? "no situation" : program.error.c_str());
        return;
    }
    // A loop an airplane's configuration lacks is reported once per
    // airplane; the reports are not what is measured.
    platform::setAssertionHandler(&ignoreTrafficCheck);
    const int count = static_cast<int>(state.range(0));
    // Second argument 0: no object collisions, so every ground probe, the
    // user's too, looks at the terrain alone.
    const int32_t collisions = objectCollisions;
    if (state.range(1) == 0) objectCollisions = 0;
    gEditorMode = 0;
    gSimulateFlag = 1;
    double empty = 0.0;
    int pilots = 0;
    int departing = 0;
    int flying = 0;
    int arriving = 0;
    try {
        // As the program loads a situation: the world reset first.
        gSituation->Reset(true);
        gSituation->LoadSituationFile("startup", 1);
        runTrafficFrames(20);
        empty = runTrafficFrames(kTrafficFrames);
        writeTrafficSituation(count);
        gSituation->Reset(true);
        gSituation->LoadSituationFile("aitrafficbench", 1);
        runTrafficFrames(10);
    } catch (const VRK_BasicException& e) {
        state.SkipWithError(e.getMessage());
        objectCollisions = collisions;
        platform::setAssertionHandler(nullptr);
        return;
    }
    double measured = 0.0;
    int frames = 0;
    for (auto _ : state) {
        measured += runTrafficFrames(1);
        ++frames;
    }
    CWorldObjectIter walk(gSituation->GetSimulatedObjects());
    while (CWorldObject* object = walk.next())
        if (auto* vehicle = dynamic_cast<CVehicle*>(object)) {
            auto* pilot = dynamic_cast<CAIPilot*>(vehicle->GetAIPilotObject());
            if (!pilot) continue;
            ++pilots;
            if (pilot->phase == CAIPilot::kPhaseDepart) ++departing;
            if (pilot->phase == CAIPilot::kPhaseFlyTo) ++flying;
            if (pilot->phase == CAIPilot::kPhaseArrive) ++arriving;
        }
    const double ratio = frames > 0 && empty > 0.0 ? measured / frames / empty : 0.0;
    state.counters["empty frame us"] = empty * 1e6;
    state.counters["ratio to empty frame"] = ratio;
    state.counters["excess"] = ratio - 1.0;
    state.counters["pilots"] = pilots;
    state.counters["departing"] = departing;
    state.counters["flying"] = flying;
    state.counters["arriving"] = arriving;
    objectCollisions = collisions;
    platform::setAssertionHandler(nullptr);
}
BENCHMARK(BM_ai_traffic_sample_pilots)
    ->Args({100, 1})
    ->Args({300, 1})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Iterations(kTrafficFrames)->Unit(benchmark::kMicrosecond);

} // namespace

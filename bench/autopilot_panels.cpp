// The KFC 200 panels of AI traffic: 100 and 300 airplanes flown by the
// computer, each with a battery, a bus and a KFC 200 autopilot panel whose
// manager holds the heading, pitch, rate and altitude loops. The computer
// pilot's flag makes every panel switch its aides off and apply its modes in
// each frame step. A frame is one update of every airplane's systems, as the
// vehicles run them; beside it, the same airplanes with the battery and the
// bus alone (the "bare" runs): the difference is the cost of the panels.
// Goals: the 300-airplane excess at most 3.5 times the 100-airplane excess
// (the cost grows linearly), and a frame well inside a 30-fps frame
// ("frame_share": the part of 1/30 s one frame takes).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_panel.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "systems/container/systems.h"
#include "systems/network/systems_install.h"

#include "allocation_count.h"

namespace {

class TrafficAirplane : public CAirplane {
public:
    explicit TrafficAirplane(double north)
    {
        SetTimeStep(1.0 / 30);
        SetFullSimulation();
        SetAIPilot(1);
        mPosition = SPosition().OffsetBy(SVector(300.0, 3000.0, north));
        mCGPosition = mPosition;
    }
};

// The container of a vehicle outside a running situation: frames of 1/30 s.
class FrameSystems : public CSystems {
public:
    using CSystems::CSystems;

protected:
    double GetFrameTime() const override { return 1.0 / 30.0; }
};

std::string subsystem(const char* type, const std::string& items)
{
    return std::string("<subs>\n") + type + "\n<bgno>\n" + items + "<endo>\n";
}

std::string systemsBlock(bool panel)
{
    std::string items = subsystem("batt", "<unId>\nBAT1\n<hwId>\nBATTERY\n") +
        subsystem("dpnd", "<unId>\nBUS1\n<hwId>\nBUS\n<batt>\nBAT1\n");
    if (panel) {
        items += subsystem("K200",
            "<unId>\nAP01\n<hwId>\nOTHER\n<uNum>\n1\n<eBus>\nBUS1\n<atop>\n<bgno>\n"
            "<loop>\nayaw\n<bgno>\n<endo>\n<loop>\nahdg\n<bgno>\n<endo>\n<loop>\napit\n<bgno>\n<endo>\n"
            "<loop>\navrh\n<bgno>\n<endo>\n<loop>\naalt\n<bgno>\n<endo>\n<endo>\n");
    }
    return "elec\n<bgno>\n" + items + "<endo>\n";
}

void ignoreCheck(const char*, const char*, int) { }

void runPanels(benchmark::State& state, bool panels)
{
    platform::setAssertionHandler(&ignoreCheck);
    installSystems();
    installAutopilotLoops();
    installAutopilotPanels();
    // The program's container, with the frame time a situation would give.
    gVehicleEquipmentHooks.systems.create = [](CVehicle& vehicle, STag type) -> CEquipment* {
        auto* systems = new FrameSystems(type);
        systems->SetVehicle(&vehicle);
        vehicle.AddReceiver(systems);
        return systems;
    };
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<TrafficAirplane>> airplanes;
    std::vector<CSystems*> systems;
    const std::string block = systemsBlock(panels);
    for (int i = 0; i < count; ++i) {
        airplanes.push_back(std::make_unique<TrafficAirplane>(-10.0 * i));
        std::string text = block;
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag(kVehicleStream), false, kTextStream);
        airplanes.back()->ReadTag('elec', stream);
        auto* made = dynamic_cast<CSystems*>(airplanes.back()->GetSystems());
        if (!made) {
            state.SkipWithError("the systems block made no container");
            return;
        }
        made->Initialize();
        systems.push_back(made);
    }
    const auto frame = [&] {
        for (CSystems* s : systems) s->UpdateSystems();
    };
    frame();
    if (panels) {
        // Under the computer pilot a panel's frame step lights the trim
        // light once its test is complete: every panel ran.
        int ran = 0;
        for (CSystems* s : systems) {
            auto* panel = dynamic_cast<CAutopilotPanel*>(s->FindSubsystemOfType('K200'));
            ran += panel && panel->GetTrimLight() == 1;
        }
        if (ran != count) {
            state.SkipWithError("a KFC 200 panel is missing or did not run");
            return;
        }
    }
    gFrameAllocations = 0;
    gCountingNew = true;
    for (auto _ : state) frame();
    gCountingNew = false;
    state.counters["airplanes"] = count;
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(gFrameAllocations.load()), benchmark::Counter::kAvgIterations);
    // elapsed / (iterations x 1/30 s)
    state.counters["frame_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    platform::setAssertionHandler(nullptr);
}

void BM_autopilot_panels_bare(benchmark::State& state) { runPanels(state, false); }
BENCHMARK(BM_autopilot_panels_bare)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_autopilot_panels_kfc200(benchmark::State& state) { runPanels(state, true); }
BENCHMARK(BM_autopilot_panels_kfc200)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

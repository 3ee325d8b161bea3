// The vehicle's system container: its start-up, frame update, routing and
// checklist sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "scenery/cameras/camera.h"
#include "shell/startup/settings.h"
#include "sim/vehicle_fakes.h"
#include "systems/container_fixture.h"
#include "support/restored_value.h"
#include "systems/container/check_set_manager.h"

namespace {

using container_test::checklistCalls;
using container_test::entry;
using container_test::RecordingBattery;
using container_test::RecordingChecklists;
using container_test::RecordingSubsystem;
using container_test::VehicleWithSystems;
using vehicle_test::RecordingChecks;

// The text of the check that Initialize makes. A low-fidelity vehicle passes it without a battery;
// a full one needs a battery position above 0.
const char* const kNoBattery = "vehicle->IsLoFidelitySim() || topNdx > 0";

// Positions count from 1. In hist, batt, hifr, batt, hist the last battery stands fourth, so the
// source is 4. With no battery the source becomes position 1 after the failed check, even when the
// container is empty.
TEST(SystemsContainer, TheLastBatteryIsTheSourceOfTheElectricalPass)
{
    struct Case {
        const char* name;
        std::vector<const char*> types;
        bool lowFidelity;
        int32_t topIndex;
        std::vector<std::string> checks;
    } cases[] = {
        {"no battery", {"hist", "hifr"}, false, 1, {kNoBattery}},
        {"no battery, low fidelity", {"hist", "hifr"}, true, 1, {}},
        {"two batteries", {"hist", "batt", "hifr", "batt", "hist"}, false, 4, {}},
        {"one battery first", {"batt", "hist"}, false, 1, {}},
        {"empty", {}, false, 1, {kNoBattery}},
    };
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        if (c.lowFidelity) fixture.vehicle->SetSimpleSimulation();
        std::string items;
        for (const char* type : c.types) items += entry(type);
        auto& systems = fixture.read(items);
        // Made after the read, so that it holds just what Initialize and the frame report.
        RecordingChecks checks;
        systems.Initialize();
        EXPECT_EQ(systems.GetTopIndex(), c.topIndex) << c.name;
        EXPECT_EQ(checks.failed(), c.checks) << c.name;
        systems.RequestElectricalUpdate();
        // A pass clears the request, so one that is still set after the frame shows that the pass
        // was skipped.
        fixture.frames(1);
        // The low-fidelity vehicle runs no pass at all.
        EXPECT_EQ(systems.IsElectricalUpdateRequested(), c.lowFidelity) << c.name;
        for (int32_t i = 1; i <= static_cast<int32_t>(c.types.size()); ++i) {
            CSubsystem* subsystem = systems.GetSubsystem(i);
            int passes = 0;
            // Batteries are recorded by a class of their own, hence the two casts to reach the
            // same counter.
            if (auto* battery = dynamic_cast<RecordingBattery*>(subsystem)) passes = battery->loadPasses;
            else passes = dynamic_cast<RecordingSubsystem*>(subsystem)->loadPasses;
            // In the full-fidelity case without a battery this expects the pass at position 1, a
            // hist, because that is the source the container fell back to.
            const int expected = !c.lowFidelity && i == c.topIndex ? 1 : 0;
            EXPECT_EQ(passes, expected) << c.name << " position " << i;
        }
    }
}

// Initialize is left out on purpose: it is what picks the source, and without it the index is
// still 0. Three frames follow the request, and the check appears once while no subsystem gets a
// pass.
TEST(SystemsContainer, AnUpdateWithoutASourceIsReportedOnce)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("hist"));
    RecordingChecks checks;
    systems.RequestElectricalUpdate();
    fixture.frames(3);
    EXPECT_EQ(checks.failed(), std::vector<std::string>{"topNdx > 0"});
    EXPECT_EQ(fixture.at(1).loadPasses, 0);
}

// Initialize makes the vehicle a receiver of the subsystem's messages. A second registration would
// deliver each of them to the vehicle twice.
TEST(SystemsContainer, InitializingTwiceRegistersTheVehicleOnce)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt") + entry("hist"));
    systems.Initialize();
    systems.Initialize();
    const CEventHandlerList* receivers = fixture.at(2).GetReceivers();
    ASSERT_NE(receivers, nullptr);
    EXPECT_EQ(receivers->count(), 1);
    EXPECT_EQ(receivers->at(1), static_cast<CEventHandler*>(fixture.vehicle.get()));
}

// A frame is 0.125 seconds, which with the period of 0.25 is exact in binary, so the recorded
// times can be compared without a tolerance.
TEST(SystemsContainer, PeriodsDecideHowOftenASubsystemIsUpdated)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt") + entry("hist", "<updt>\n0.25\n") + entry("hifr", "<updt>\n0.25\n"));
    // This makes the third subsystem a control one. It has the same period as the second, which
    // shows that a control subsystem's period does not slow it down.
    fixture.at(3).SetFlags(0, 1);
    systems.Initialize();
    // The first frame updates a periodic subsystem at once.
    fixture.frames(1);
    EXPECT_EQ(fixture.at(2).updates, std::vector<double>{0.25});
    // Both records are emptied so that the first frame, where the timer starts full, stays out of
    // the count below.
    fixture.at(2).updates.clear();
    fixture.at(3).updates.clear();
    fixture.frames(8);
    // One second: the periodic one four times with its period, the control
    // one every frame with the frame time.
    EXPECT_EQ(fixture.at(2).updates, (std::vector<double>{0.25, 0.25, 0.25, 0.25}));
    EXPECT_EQ(fixture.at(3).updates, std::vector<double>(8, 0.125));
    ASSERT_NE(systems.GetControlSubsystems(), nullptr);
    EXPECT_EQ(systems.GetControlSubsystems()->count(), 1);
    // With no subsystem of this kind the answer is null and not an empty list, so a caller must
    // test the pointer before counting.
    EXPECT_EQ(systems.GetSimulatedSubsystems(), nullptr);
}

// The 'Wait' datum: a name, or a name, a comma and a delay in seconds.
TEST(SystemsContainer, WaitQueuesAChecklistForLater)
{
    struct Case {
        const char* text; // null: an int datum
        const char* name;
        int runsOnFrame; // 0: never
    } cases[] = {
        {"Name,2.5", "Name", 20},
        {"Name", "Name", 1},
        {"Name,soon", "Name", 1},
        {"Name,-3", "Name", 1},
        {",2.5", ",2.5", 1},
        {nullptr, "", 0},
    };
    // A delay of 2.5 seconds at 0.125 a frame runs out on frame 20. A delay that is no number or
    // is negative counts as none, and the checklist runs on the next frame. A comma in first place
    // does not separate anything: the whole text is the name.
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        auto& systems = fixture.readWithChecklists();
        systems.Initialize();
        EventMessage message(nullptr);
        VRKStr text(c.text ? c.text : "");
        if (c.text) message.SetString(&text);
        else message.SetInt(3);
        // The message counts as taken even when its datum is an int and nothing is queued.
        EXPECT_EQ(systems.ReceiveMessage('setd', 'Wait', &message), 1) << (c.text ? c.text : "int");
        EXPECT_STREQ(systems.GetPendingName().getText(), c.name);
        // Emptied after queueing, so that the first entry found below comes from a frame.
        checklistCalls().clear();
        int ranOn = 0;
        // Thirty frames go past the longest delay, 20, so a result of 0 means that nothing was
        // going to run.
        for (int frame = 1; frame <= 30 && ranOn == 0; ++frame) {
            fixture.frames(1);
            if (!checklistCalls().empty()) ranOn = frame;
        }
        EXPECT_EQ(ranOn, c.runsOnFrame) << (c.text ? c.text : "int");
        if (c.runsOnFrame) {
            EXPECT_EQ(checklistCalls().back(), std::string("run ") + c.name);
        }
        // The text is declared after the message and so is destroyed first. Giving the message an
        // int means that its datum is no longer text by then.
        message.SetInt(0);
    }
}

// Zero is taken as engine 1 and the other numbers are kept. The sequences below send -1 to watch
// all the engines.
TEST(SystemsContainer, WatchedEngineNumber)
{
    const struct {
        int32_t sent;
        int32_t watched;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {-1, -1}};
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt"));
    for (const auto& c : cases) {
        EventMessage message(nullptr, c.sent, 0, 0);
        EXPECT_EQ(systems.ReceiveMessage('setd', 'mEng', &message), 1);
        EXPECT_EQ(systems.GetEngineNumber(), c.watched) << c.sent;
    }
}

// Records every message the vehicle broadcasts.
class VehicleListener : public CEventHandler {
public:
    // Returning 0 leaves the message unhandled, so listening does not change the outcome for the
    // sender.
    int ReceiveMessage(int32_t id, int32_t, EventMessage*) override
    {
        ids.push_back(id);
        return 0;
    }
    std::vector<int32_t> ids;
};

TEST(SystemsContainer, ChangesReachTheVehicleButNoSubsystem)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt") + entry("hist", "<hwId>\nSWITCH\n"));
    systems.Initialize();
    VehicleListener listener;
    // Added after Initialize, so the list holds none of the start-up's messages.
    fixture.vehicle->AddReceiver(&listener);
    RecordingSubsystem& hist = fixture.at(2);
    hist.received.clear();
    int32_t stored = 0;
    // SendChange compares with the stored value, writes the new one and tells the vehicle. The
    // subsystem named by the tag hears nothing of it; it has to be addressed with a set, as
    // further down.
    systems.SendChange(STag('hist'), &stored, 1, HW::SWITCH, 0);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(listener.ids, std::vector<int32_t>{'chan'});
    EXPECT_TRUE(hist.received.empty());
    // The same value again sends nothing.
    systems.SendChange(STag('hist'), &stored, 1, HW::SWITCH, 0);
    EXPECT_EQ(listener.ids.size(), 1u);
    // A set reaches it through the container.
    systems.SendSet(STag('hist'), 0);
    EXPECT_EQ(hist.received, std::vector<int32_t>{'setd'});
    // The listener is destroyed before the fixture, so it is taken off the vehicle's list while
    // both still exist.
    fixture.vehicle->RemoveReceiver(&listener);
}

// A request for a part the vehicle does not have is still answered with 1, but the address is null
// and a check naming the vehicle's member fails. The asker must therefore look at the address and
// not at the return value.
TEST(SystemsContainer, ComponentsAreAnsweredOrDeniedWithANullAddress)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt"));
    CEquipment* engines = &fixture.engines({1});
    struct Case {
        uint32_t group;
        const void* address;
        const char* check; // null: none
    } cases[] = {
        {'ENGM', dynamic_cast<CEngineManager*>(engines), nullptr},
        {'SYST', &systems, nullptr},
        {'VEHO', fixture.vehicle.get(), nullptr},
        {'FUEL', nullptr, "vehicle->fuel"},
        {'GEAR', nullptr, "vehicle->gearManager"},
        {'LITE', nullptr, "vehicle->vehicleLightManager"},
        {'PORT', nullptr, "vehicle->pitotStaticSystem"},
        {'RADO', nullptr, "vehicle->radio"},
        {'SFX_', nullptr, "vehicle->sfx"},
        {'SUSP', nullptr, "vehicle->suspension"},
    };
    for (const Case& c : cases) {
        RecordingChecks checks;
        EventMessage message(nullptr);
        EXPECT_EQ(systems.ReceiveMessage('refr', static_cast<int32_t>(c.group), &message), 1);
        // Starts as something other than null, so that a null answer is known to have been written
        // by GetVoid.
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_TRUE(message.GetVoid(answer));
        EXPECT_EQ(answer, c.address) << STag(c.group).getText();
        EXPECT_EQ(message.GetReceiver(), static_cast<CEventHandler*>(&systems));
        EXPECT_EQ(checks.failed(), c.check ? std::vector<std::string>{c.check} : std::vector<std::string>{})
            << STag(c.group).getText();
    }
}

// A vehicle that hands every camera message it does not take back to its
// receivers, as a vehicle without such a camera does.
class EchoingVehicle : public CVehicle {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        ++received;
        // The limit ends the exchange if the container keeps sending the message back to the
        // vehicle. The test then fails on the count of messages instead of exhausting the stack.
        if (group == 'aCam' && received < 50) return Broadcast(id, group, message);
        return CVehicle::ReceiveMessage(id, group, message);
    }
    int received = 0;
};

// The container passes a camera message to the vehicle, and this vehicle broadcasts it to its
// receivers, the container among them. The second time the container must give it to its
// subsystems, or the two would call each other without end.
TEST(SystemsContainer, ACameraMessageHandedBackEndsInTheSubsystems)
{
    VehicleWithSystems fixture;
    // The vehicle is replaced before the read, because the read builds the container for the
    // vehicle that is there.
    fixture.vehicle = std::make_unique<EchoingVehicle>();
    fixture.vehicle->SetFullSimulation();
    // Camera types are registered in the shared registry under came, so their creators are put
    // back when the test ends.
    container_test::CreatorsRestored cameraTypes('came');
    registerCameraTypes();
    fixture.vehicle->CModelObject::CreateDefaultCameras();
    auto& systems = fixture.read(entry("batt") + entry("hist"));
    systems.Initialize();
    ASSERT_NE(fixture.vehicle->GetCameraManager(), nullptr);
    RecordingSubsystem& hist = fixture.at(2);
    hist.received.clear();
    EventMessage message(nullptr);
    EXPECT_EQ(systems.ReceiveMessage('zoom', 'aCam', &message), 0);
    // One message at the vehicle and one at the subsystem: it went round a single time.
    EXPECT_EQ(static_cast<EchoingVehicle&>(*fixture.vehicle).received, 1);
    EXPECT_EQ(hist.received, std::vector<int32_t>{'zoom'});
}

// A situation names each subsystem by its position and type, and both must fit the container built
// from the vehicle file. The three cases fail one condition each: above 0, not beyond the count,
// and the same type at that position.
TEST(SystemsContainer, ASituationInAnotherOrderIsNotCompatible)
{
    struct Case {
        const char* name;
        std::string items;
        std::vector<std::string> checks;
    } cases[] = {
        {"position 0", entry("hist").insert(12, "0\n"), {"ndx > 0"}},
        {"past the end", entry("hist").insert(12, "3\n"), {"ssList && (ssList->GetCount() >= ndx)"}},
        {"another type", entry("hifr").insert(12, "1\n"), {"(*ssList)[ndx]->tag == type"}},
    };
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        auto& systems = fixture.read(entry("hist") + entry("hifr"));
        RecordingChecks checks;
        try {
            fixture.read(c.items, 'levl');
            ADD_FAILURE() << c.name << " read";
        } catch (const VRK_WinException& e) {
            EXPECT_STREQ(e.getMessage(), "Saved game is not compatible with SVH File") << c.name;
            EXPECT_STREQ(e.getUserMessageText(),
                "An unexpected error has occurred.  The requested action cannot be completed.");
        }
        EXPECT_EQ(checks.failed(), c.checks) << c.name;
        // The refused read leaves the container with the two subsystems it had.
        EXPECT_EQ(systems.GetSubsystems()->count(), 2);
    }
    // The order it was written in reads back.
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("hist") + entry("hifr"));
    RecordingChecks checks;
    // Hist at 1 and hifr at 2 match the vehicle's order. The count stays at 2 because a situation
    // is read into the existing subsystems and adds none.
    fixture.read(entry("hist").insert(12, "1\n") + entry("hifr").insert(12, "2\n"), 'levl');
    EXPECT_TRUE(checks.failed().empty());
    EXPECT_EQ(systems.GetSubsystems()->count(), 2);
}

// The five tags share one class, whose id is egag, and the tag from the file is kept beside it. A
// search by type goes by that tag, so eCHT finds the third gauge and not the first egag.
TEST(SystemsContainer, EngineGaugeTagsMakeEngineGauges)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("eMAP") + entry("eEGT") + entry("eCHT") + entry("eITT") + entry("oilT"));
    const char* tags[] = {"eMAP", "eEGT", "eCHT", "eITT", "oilT"};
    for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(systems.GetSubsystem(i)->GetId(), STag('egag'));
        EXPECT_EQ(systems.GetSubsystem(i)->GetTag(), STag::fromChars(tags[i - 1]));
    }
    EXPECT_EQ(systems.FindSubsystemOfType(STag('eCHT')), systems.GetSubsystem(3));
}

// ---------------------------------------------------------------- the checklist window's reads

TEST(SystemsChecklists, TheWindowReadsEachChecklistWithItsItemsInOrder)
{
    test_support::RestoredValue<SCheckSetHooks> hooks(gCheckSetHooks);
    VehicleWithSystems fixture;
    // Set before the read, since the read is what creates the checklists from their item.
    gCheckSetHooks.create = &RecordingChecklists::create;
    auto& systems = fixture.read(entry("batt") + "<chck>\n<bgno>\n<ckls>\nPREFLIGHT\n<ckls>\nTAXI\n<endo>\n");
    auto* checklists = dynamic_cast<RecordingChecklists*>(systems.GetChecklists());
    ASSERT_NE(checklists, nullptr);
    // The file gives the names alone here; the items are put in by hand so that there is something
    // to list in order.
    checklists->items["TAXI"] = {"Brakes", "Flaps"};
    const SSystemsEntry& reads = gVehicleEquipmentHooks.systems;
    ASSERT_NE(reads.checklistCount, nullptr);
    EXPECT_EQ(reads.checklistCount(systems), 2);
    // Checklists are counted from 0, unlike the subsystems' positions, so with two of them 2 is
    // already past the end.
    const struct Case {
        int32_t index;
        bool found;
        const char* name;
        std::vector<std::string> items;
    } cases[] = {{0, true, "PREFLIGHT", {}}, {1, true, "TAXI", {"Brakes", "Flaps"}}, {2, false, "", {}},
                 {-1, false, "", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        VRKStr name;
        StringList items;
        EXPECT_EQ(reads.checklistAt(systems, c.index, name, items), c.found);
        // The name and items are looked at only when a checklist was found.
        if (!c.found) continue;
        EXPECT_STREQ(name.getText(), c.name);
        std::vector<std::string> texts;
        StringIter walk(&items);
        while (const VRKStr* text = walk.next()) texts.emplace_back(text->getText());
        EXPECT_EQ(texts, c.items);
    }
}

// ---------------------------------------------------------------- sequences

TEST(SystemsSequences, RunInTheirOrderWithTheQuickStartMode)
{
    // Two engines, both off. The test moves them by writing their starters and states between
    // frames, and the container reads these in its frame update to decide when a phase is over.
    container_test::SequenceFixture sequence({kEngineOff, kEngineOff});
    VehicleWithSystems& fixture = sequence.vehicle;
    CSystems& systems = *sequence.systems;
    container_test::ScriptedEngines& engines = *sequence.engines;

    // The start: the checklist runs and the container watches engine 1.
    RecordingChecklists::running = true;
    systems.EngineStart();
    EXPECT_EQ(systems.GetStartState(), CSystems::kStarting);
    EventMessage watch(nullptr, 1, 0, 0);
    systems.ReceiveMessage('setd', 'mEng', &watch);
    // The starter of the watched engine turns but the engine does not run yet, so the frame leaves
    // the start going.
    engines.starters = {1, 0};
    fixture.frames(1);
    EXPECT_EQ(systems.GetStartState(), CSystems::kStarting);
    engines.states = {kEngineRunning, kEngineOff};
    fixture.frames(1);
    // Once engine 1 runs, its own checklist is started and the watch is cleared. The next engine
    // has to be announced by another mEng message, here -1 for all of them.
    EXPECT_EQ(systems.GetEngineNumber(), 0);
    engines.states = {kEngineRunning, kEngineRunning};
    EventMessage all(nullptr, -1, 0, 0);
    systems.ReceiveMessage('setd', 'mEng', &all);
    fixture.frames(1);
    EXPECT_EQ(systems.GetStartState(), CSystems::kIdle);

    // The stop, watching every engine.
    systems.EngineStop();
    EXPECT_EQ(systems.GetStartState(), CSystems::kStopping);
    systems.ReceiveMessage('setd', 'mEng', &all);
    engines.states = {kEngineOff, kEngineOff};
    fixture.frames(1);
    EXPECT_EQ(systems.GetStartState(), CSystems::kIdle);

    systems.Configure(2);
    // There is no checklist for configuration 9, so this call adds nothing to the list below.
    systems.Configure(9);
    // Starting, stopping and their follow-ups run in mode 0, the configuration in mode 1. A new
    // sequence clears the checklists first, while a follow-up such as PostEngineStart is run
    // without clearing.
    EXPECT_EQ(checklistCalls(),
        (std::vector<std::string>{"mode 0", "clear", "run EngineStart", "mode 0", "run PostEngine1Start", "mode 0",
            "run PostEngineStart", "mode 0", "clear", "run EngineStop", "mode 0", "run PostEngineStop", "mode 1",
            "clear", "run ConfigureLanding"}));
}

TEST(SystemsSequences, AStarterLetGoStopsTheEngines)
{
    container_test::SequenceFixture sequence({kEngineOff});
    VehicleWithSystems& fixture = sequence.vehicle;
    CSystems& systems = *sequence.systems;
    container_test::ScriptedEngines& engines = *sequence.engines;
    systems.EngineStart();
    // The 0 sent here is taken as engine 1.
    EventMessage watch(nullptr, 0, 0, 0);
    systems.ReceiveMessage('setd', 'mEng', &watch);
    // Starter released and engine still off: that is how a failed start is recognised.
    engines.starters = {0};
    // The failed start turns into a stop in the same frame.
    fixture.frames(1);
    EXPECT_EQ(systems.GetStartState(), CSystems::kStopping);
    // An assertion, because back on an empty vector is undefined.
    ASSERT_FALSE(checklistCalls().empty());
    EXPECT_EQ(checklistCalls().back(), "run EngineStop");
    // The engine is already off, so the stop is complete on the very next frame.
    fixture.frames(1);
    EXPECT_EQ(systems.GetStartState(), CSystems::kIdle);
}

TEST(SystemsSequences, SubstituteStartRunsItsChecklistAndStartsEveryEngine)
{
    container_test::SequenceFixture sequence({kEngineOff, kEngineOff});
    VehicleWithSystems& fixture = sequence.vehicle;
    CSystems& systems = *sequence.systems;
    container_test::ScriptedEngines& engines = *sequence.engines;
    // The vehicle's power-up asks for it.
    EXPECT_EQ(fixture.vehicle->SetEnginesRunning(1), 1);
    fixture.frames(1);
    // One call to the engine manager serves both engines.
    EXPECT_EQ(engines.instantStarts, 1);
    EXPECT_EQ(systems.GetSubstituteStart(), 0);
    // No PostEngineStart follows, in contrast to the ordinary start.
    EXPECT_EQ(checklistCalls(), (std::vector<std::string>{"mode 1", "clear", "run SubstituteEngineStart"}));
}

TEST(SystemsSequences, WithoutChecklistsNothingRuns)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt"));
    // The vehicle does have an engine, so it is the lack of checklists that keeps the state idle.
    // Without them EngineStart must not enter the starting state at all.
    fixture.engines({kEngineOff});
    systems.Initialize();
    systems.EngineStart();
    systems.Configure(1);
    fixture.frames(3);
    EXPECT_EQ(systems.GetStartState(), CSystems::kIdle);
    EXPECT_TRUE(checklistCalls().empty());
}

} // namespace

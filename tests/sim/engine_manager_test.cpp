/*
 * Exercises the engine manager from joystick axes and key commands down to the levers of its
 * engines, and from text streams back to text. The fixture replaces the global control list and
 * event manager for each test, and build() fills a manager with engines whose levers record what
 * reaches them. Control sets appear only once UpdateControls has run, so tests call it before
 * looking at sets or lever values. Engine numbers count from 1 in the order of adding, while the
 * rig's lever vectors count from 0. The stream tests make their own managers and leave the rig
 * unused.
 */
#include "sim/engines/engine_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "scenery/objects/world_object.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/controls.h"
#include "shell/controls/key_manager.h"
#include "shell/events/event_manager.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_control_set.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "engine_fakes.h"
#include "sim_stream.h"
#include "support/temp_folder.h"

namespace {

using namespace engine_test;
using sim_test::readObject;
using sim_test::writeObject;

// A joystick stand-in: the axes given have a device and read their value.
class CAxisControl : public CControl {
public:
    explicit CAxisControl(std::map<int, float> axes) : CControl('tAxs'), values(std::move(axes)) { }
    bool IsInputDevice() const override { return false; }
    bool IsDeviceAvailable() const override { return true; }
    int IsBindingDown(const CKey*) override { return 0; }
    int IsKeyDown(int32_t) override { return 0; }
    bool IsAxisAvailable(int axis) override { return values.count(axis) != 0; }
    // The availability test comes first because indexing the map with a missing axis would insert
    // it, and the axis would count as available from then on.
    float GetAxisValue(int axis) override { return IsAxisAvailable(axis) ? values[axis] : kAxisNotSet; }
    std::map<int, float> values;
};

// The engines of a manager, each with recording levers.
struct SRig {
    std::vector<std::unique_ptr<CRecordingThrottle>> throttles;
    std::vector<std::unique_ptr<CRecordingMixture>> mixtures;
    std::unique_ptr<CEngineManager> manager;
};

class EngineManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEngineTypes();
        gKeyManager.BuildDefaults();
        gMasterControlList = new CMasterControlList();
        gEventManager = new CEventManager();
        // The repeat counters are static and outlive any one manager, so without this a key held
        // in an earlier test could make a step come early here.
        CEngineManager::sRepeatCounters[0] = CEngineManager::sRepeatCounters[1] = 0;
        CEngineManager::sRepeatCounters[2] = 0;
    }
    void TearDown() override
    {
        // The manager goes first, while the event manager and the control list it was working with
        // still exist; the two globals then go in the reverse order of their making.
        rig.manager.reset();
        delete gEventManager;
        gEventManager = nullptr;
        delete gMasterControlList;
        gMasterControlList = nullptr;
    }

    // Engines at the given x positions; the axes are those of the joystick.
    void build(const std::vector<double>& xs, std::map<int, float> axes = {})
    {
        // Without axes no joystick is added at all, so key and focus tests run with no lever
        // input.
        if (!axes.empty()) gMasterControlList->add(new CAxisControl(std::move(axes)));
        rig.manager = std::make_unique<CEngineManager>(nullptr);
        for (double x : xs) {
            auto* engine = new CCarEngine;
            engine->SetPosition(SVector(x, 0.0, 0.0));
            rig.throttles.push_back(std::make_unique<CRecordingThrottle>());
            rig.mixtures.push_back(std::make_unique<CRecordingMixture>());
            engine->AttachControl(rig.throttles.back().get());
            engine->AttachControl(rig.mixtures.back().get());
            rig.manager->AddEngine(engine);
        }
        rig.manager->InitializeEngines();
    }

    // Gives the engine numbers of each set on one side, in the manager's order. Only the first
    // engineCount entries of the fixed array are copied, as the rest carry no engine of the set.
    std::vector<std::vector<int>> setsOf(int side) const
    {
        std::vector<std::vector<int>> found;
        for (const auto& set : rig.manager->GetControlSets()) {
            if (set->side != side) continue;
            found.emplace_back(set->engines, set->engines + set->engineCount);
        }
        return found;
    }

    // The event manager is new for each test, so the whole history belongs to the running test and
    // can be compared as a complete list.
    static std::vector<std::string> events()
    {
        std::vector<std::string> texts;
        for (const CEvent* event : gEventManager->history()) texts.push_back(event->text);
        return texts;
    }

    // Declared before the rig and so destroyed after it, which keeps checks that fail while the
    // rig is taken down in the collector.
    SCheckCollector checks;
    SRig rig;
};

using Sets = std::vector<std::vector<int>>;

// Each row gives the x positions, the joystick's axes and the sets expected per side. In the
// fourth row engines 2 and 3 both lie 8 from the middle; engine 2 comes first and takes the
// centre, leaving 1 on the left and 3 and 4 on the right. With three engines, the middle one gets
// no set.
TEST_F(EngineManagerTest, ControlSetsFromTheThrottleAxes)
{
    struct Case {
        std::vector<double> xs;
        std::map<int, float> axes;
        Sets none, left, right, centre;
    } cases[] = {
        // A twin with two throttle levers: one set per engine.
        {{-5, 5}, {{6, 0.0f}, {7, 0.0f}}, {{1}, {2}}, {}, {}, {}},
        // A single lever drives engines directly, without sets.
        {{-5, 5}, {{6, 0.0f}}, {}, {}, {}, {}},
        {{-10, 0, 10}, {{6, 0.0f}, {7, 0.0f}}, {}, {{1}}, {{3}}, {}},
        {{-20, -8, 8, 20}, {{6, 0.0f}, {9, 0.0f}}, {}, {{1}}, {{3, 4}}, {{2}}},
        // The first engine wins a tie for the centre.
        {{-20, -8, 8, 20, -8, 30}, {{6, 0.0f}, {8, 0.0f}}, {}, {{1, 5}}, {{3, 4, 6}}, {{2}}},
    };
    for (const Case& c : cases) {
        build(c.xs, c.axes);
        rig.manager->UpdateControls();
        EXPECT_EQ(setsOf(CEngineControlSet::kSideNone), c.none) << c.xs.size();
        EXPECT_EQ(setsOf(CEngineControlSet::kSideLeft), c.left) << c.xs.size();
        EXPECT_EQ(setsOf(CEngineControlSet::kSideRight), c.right) << c.xs.size();
        EXPECT_EQ(setsOf(CEngineControlSet::kSideCenter), c.centre) << c.xs.size();
        rig = SRig();
        // A new list drops this case's joystick. Otherwise axis 7 of the first case would still be
        // there in the second, which is meant to have a single lever.
        delete gMasterControlList;
        gMasterControlList = new CMasterControlList();
    }
}

TEST_F(EngineManagerTest, CentreEngineFollowsTheMeanOfTheSideLevers)
{
    build({-20, -8, 8, 20}, {{6, 0.2f}, {9, 0.8f}});
    rig.manager->UpdateControls();
    EXPECT_FLOAT_EQ(rig.throttles[0]->value, 0.2f);
    // Engine 2 is the centre one and gets (0.2 + 0.8) / 2 = 0.5, though no axis of its own exists.
    // Engines 3 and 4 share the right lever's 0.8.
    EXPECT_FLOAT_EQ(rig.throttles[1]->value, 0.5f);
    EXPECT_FLOAT_EQ(rig.throttles[2]->value, 0.8f);
    EXPECT_FLOAT_EQ(rig.throttles[3]->value, 0.8f);
    // No mixture axis is present, so the update must not touch the mixture levers, not even with a
    // default value.
    EXPECT_TRUE(rig.mixtures[1]->log.empty());
    ASSERT_NE(rig.manager->GetChannelSet(CEngineManager::kThrottleChannel, CEngineControlSet::kSideCenter), nullptr);
}

TEST_F(EngineManagerTest, OneLeverDrivesTheFocusedEngineOrAll)
{
    build({-5, 5}, {{6, 0.4f}, {10, 0.7f}});
    rig.manager->UpdateControls();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(rig.throttles[i]->value, 0.4f);
        EXPECT_FLOAT_EQ(rig.mixtures[i]->value, 0.7f);
    }
    // The focus starts on all engines, so the first step forward lands on engine 1.
    rig.manager->FocusNextEngine();
    // Puts back the untouched mark, so that a value left by the first update cannot pass for one
    // set by the second.
    rig.throttles[0]->value = rig.throttles[1]->value = -1;
    rig.manager->UpdateControls();
    EXPECT_FLOAT_EQ(rig.throttles[0]->value, 0.4f);
    EXPECT_FLOAT_EQ(rig.throttles[1]->value, -1.0f);
}

// Calls ThrottleUp once per frame, as a held key does, and notes the frames where the lever's log
// grows. Halving the frame time doubles the wait from 4 frames to 8, so the step rate follows time
// and not the frame count; the next step at the shorter time would lie beyond the 12 frames run.
TEST_F(EngineManagerTest, HeldStepKeysActByTheRepeatTimer)
{
    struct Case {
        int32_t frameTime;
        std::vector<int> stepsAt; // frames (from 1) that step
    } cases[] = {{65536 / 30, {4, 8, 12}}, {65536 / 60, {8}}};
    for (const Case& c : cases) {
        build({0});
        CEngineManager::sRepeatCounters[0] = 0;
        gFrameTime = c.frameTime;
        std::vector<int> stepped;
        for (int frame = 1; frame <= 12; ++frame) {
            const size_t before = rig.throttles[0]->log.size();
            rig.manager->ThrottleUp();
            if (rig.throttles[0]->log.size() != before) stepped.push_back(frame);
        }
        EXPECT_EQ(stepped, c.stepsAt) << c.frameTime;
        // The mixture keeps its own counter.
        rig.manager->MixtureUp();
        // Only counter 0 is reset between the cases, so the mixture's call from the first case
        // still counts in the second. Even those two calls together are too few for a step.
        EXPECT_TRUE(rig.mixtures[0]->log.empty());
        rig = SRig();
    }
}

TEST_F(EngineManagerTest, FocusWalksTheEnginesAndBackToAll)
{
    build({-5, 5});
    // Three steps lead through engine 1 and engine 2 back to all engines; the step backwards from
    // there wraps round to the last engine.
    for (int i = 0; i < 3; ++i) rig.manager->FocusNextEngine();
    rig.manager->FocusPreviousEngine();
    EXPECT_EQ(events(), (std::vector<std::string>{"Engine 1", "Engine 2", "All Engines", "Engine 2"}));
    rig.manager->ThrottleFull();
    EXPECT_EQ(rig.throttles[0]->log, std::vector<std::string>{});
    EXPECT_EQ(rig.throttles[1]->log, std::vector<std::string>{"full"});
}

TEST_F(EngineManagerTest, AReversersRefusalStopsTheAskingAndIsShown)
{
    build({-5, 0, 5});
    CRecordingReverser reversers[3];
    reversers[1].accepts = 0;
    for (int i = 0; i < 3; ++i) rig.manager->AttachControl(i + 1, &reversers[i]);
    rig.manager->ToggleReversers();
    // The engines are asked in turn: the first accepts, the second refuses and the third is not
    // asked, which makes two requests and a single message.
    EXPECT_EQ(reversers[0].asked + reversers[1].asked + reversers[2].asked, 2);
    EXPECT_EQ(events(), std::vector<std::string>{"Must be on the ground to deploy Thrust Reversers"});
}

TEST_F(EngineManagerTest, BindsTheNineteenCommands)
{
    build({0});
    rig.manager->BindKeys();
    EXPECT_EQ(rig.manager->GetKeys().GetBindings().count(), 19);
    rig.manager->UnbindKeys();
    EXPECT_EQ(rig.manager->GetKeys().GetBindings().count(), 0);
}

TEST_F(EngineManagerTest, EngineNumbersOutOfRangeAreReportedNeverUsed)
{
    build({-5, 5});
    rig.manager->SetThrottle(2, 0.3);
    rig.manager->SetThrottle(1, 0.3);
    // Drops whatever the two SetThrottle calls may have reported, so the list compared below comes
    // from the queries in the table alone.
    gChecks.clear();
    // A braced list is evaluated from left to right, so the reports arrive in row order. Rows with
    // a null check must give their answer without any report; both throttle extremes are 0.3
    // because both engines were set to it.
    struct Case {
        double answer;
        const char* check;
    } cases[] = {
        {rig.manager->GetThrottle(3), "engineList->GetCount() >= engNum"},
        {rig.manager->GetEGT(0), "engineList->GetCount() >= n"},
        {static_cast<double>(rig.manager->GetEngineState(0)), nullptr},
        {static_cast<double>(rig.manager->GetFireEnable(7)), nullptr},
        {rig.manager->GetMaximumThrottle(), nullptr},
        {rig.manager->GetMinimumThrottle(), nullptr},
    };
    const double expected[] = {0.0, 0.0, 1.0, 0.0, 0.3, 0.3};
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_DOUBLE_EQ(cases[i].answer, expected[i]) << i;
    EXPECT_EQ(gChecks, (std::vector<std::string>{cases[0].check, cases[1].check}));
    // A set naming engines the aircraft lacks drives only those it has.
    CEngineControlSet set;
    set.axisNdx = 6;
    set.value = 0.9f;
    // Of 0, 2 and 5 only engine 2 exists in this twin, so only the second throttle may move.
    for (int n : {0, 2, 5}) set.AddEngine(n);
    rig.manager->ApplyControlSet(set);
    EXPECT_FLOAT_EQ(rig.throttles[1]->value, 0.9f);
    // Still empty even after SetThrottle(1, 0.3), so that call does not go through the attached
    // lever's Set.
    EXPECT_EQ(rig.throttles[0]->log, std::vector<std::string>{});
    CEngineManager empty(nullptr);
    // With no engines there is nothing to divide by; the average must come out as 0 and not as the
    // NaN of 0 / 0, which would compare unequal.
    EXPECT_EQ(empty.GetAverageRPMFraction(), 0.0f);
}

TEST_F(EngineManagerTest, ChannelOfAxis)
{
    build({0});
    // A channel is named by its first axis: 6 to 9 give 6, 10 to 13 give 10 and 14 to 17 give 14.
    // Anything else, including an index past the table, gives -1.
    const int expected[18] = {-1, -1, -1, -1, -1, -1, 6, 6, 6, 6, 10, 10, 10, 10, 14, 14, 14, 14};
    for (int axis = 0; axis < 18; ++axis) EXPECT_EQ(rig.manager->ChannelOfAxis(axis), expected[axis]) << axis;
    EXPECT_EQ(rig.manager->ChannelOfAxis(18), -1);
}

// After <_set> comes the count and then that many engine numbers, so "2, 1, 2" means two engines,
// 1 and 2. The idle and rated speeds differ between the engines so that a mix-up would show in the
// results.
const char* const kTwoEngines =
    "<bgno>\n"
    "<engn>\nengC\n<bgno>\n<bPos>\n-5,0,2\n<irpm>\n600\n<rrpm>\n2400\n<endo>\n"
    "<engn>\nengC\n<bgno>\n<bPos>\n5,0,2\n<irpm>\n650\n<rrpm>\n2500\n<endo>\n"
    "<cSet>\n<bgno>\n<axis>\nThrottle1Axis\n<type>\nLEFT\n<_set>\n1\n1\n<endo>\n"
    "<cSet>\n<bgno>\n<axis>\nThrottle2Axis\n<type>\nRIGHT\n<_set>\n1\n2\n<endo>\n"
    "<cSet>\n<bgno>\n<axis>\nMixture1Axis\n<_set>\n2\n1\n2\n<endo>\n"
    "<endo>\n";

TEST_F(EngineManagerTest, RoundTripsThroughBothForms)
{
    CEngineManager manager(nullptr);
    readObject(manager, kTwoEngines, 'sveh');
    ASSERT_EQ(manager.GetEngineCount(), 2);
    ASSERT_EQ(manager.GetControlSets().size(), 3u);
    const std::string text = writeObject(manager, 'sveh');
    EXPECT_NE(text.find("---- engine entry ----"), std::string::npos);
    EXPECT_NE(text.find("-- Engine Control Set --"), std::string::npos);
    EXPECT_NE(text.find("-- Channel Name --"), std::string::npos);
    for (int32_t mode : sim_test::kModes) {
        CEngineManager back(nullptr);
        // Each form is read back and then written in the default one, so all of them are held
        // against the same text.
        readObject(back, writeObject(manager, 'sveh', mode), 'sveh', mode);
        EXPECT_EQ(writeObject(back, 'sveh'), text) << mode;
    }
    // The situation file carries only the running state, with the numbers.
    manager.SetAllRunningAt(0.5);
    const std::string running = writeObject(manager, kSituationStream);
    EXPECT_EQ(running.find("<bPos>"), std::string::npos);
    EXPECT_EQ(running.find("<cSet>"), std::string::npos);
    EXPECT_NE(running.find("engC\n\t2\n"), std::string::npos);
    CEngineManager restored(nullptr);
    // The vehicle text must be read first: the situation text has neither positions nor control
    // sets and only updates engines that already exist.
    readObject(restored, kTwoEngines, 'sveh');
    readObject(restored, running, kSituationStream);
    // Halfway between the second engine's 650 and 2500: 650 + 0.5 * 1850 = 1575.
    EXPECT_DOUBLE_EQ(restored.GetRPM(2), 1575.0);
    EXPECT_EQ(restored.GetEngineState(1), kEngineRunning);
}

TEST_F(EngineManagerTest, SituationEngineOutOfRangeIsSkipped)
{
    CEngineManager manager(nullptr);
    readObject(manager, kTwoEngines, 'sveh');
    // The first entry names engine 3 of two. Its body still has to be read past, or the entry for
    // engine 2 behind it would not arrive with its 777.
    readObject(manager,
        "<bgno>\n<engn>\nengC\n3\n<bgno>\n<drpm>\n999\n<endo>\n<engn>\nengC\n2\n<bgno>\n<drpm>\n777\n<endo>\n<endo>\n",
        kSituationStream);
    EXPECT_EQ(gChecks, std::vector<std::string>{"engineList->GetCount() >= ndx"});
    EXPECT_EQ(manager.GetRPM(1), 0.0);
    EXPECT_EQ(manager.GetRPM(2), 777.0);
}

TEST_F(EngineManagerTest, ControlSetKeepsTenEngineNumbers)
{
    CEngineControlSet set;
    // Twelve numbers are announced and given. The two beyond the array's ten are dropped with one
    // report but still consumed, which is why the <type> after them is understood.
    readObject(set, "<bgno>\n<_set>\n12\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n<type>\nCENTER\n<endo>\n", 'sveh');
    EXPECT_EQ(gChecks, std::vector<std::string>{"engineCount < MaxEngine"});
    EXPECT_EQ(set.engineCount, 10);
    EXPECT_EQ(set.engines[9], 10);
    EXPECT_EQ(set.side, CEngineControlSet::kSideCenter);
    struct Side {
        const char* name;
        int32_t index;
    } sides[] = {{"NONE", 0}, {"LEFT", 1}, {"RIGHT", 2}, {"CENTER", 3}, {"centre", -1}};
    for (const Side& s : sides) {
        EXPECT_EQ(set.FindSideIndex(s.name), s.index);
        // Index -1 stands for an unknown name and has no name to look up.
        if (s.index >= 0) {
            EXPECT_STREQ(set.SideName(s.index), s.name);
        }
    }
}

TEST_F(EngineManagerTest, ControlSetFileGivesOnlyItsSets)
{
    test_support::TempFolder temp;
    // The file also holds an engine and names itself. Neither may take effect: the expected result
    // is one set, no engine and no endless reading.
    temp.write("world/levers.ecs",
        "<bgno>\n<engn>\nengC\n<bgno>\n<endo>\n<csfn>\nlevers.ecs\n"
        "<cSet>\n<bgno>\n<axis>\nThrottle1Axis\n<_set>\n1\n1\n<endo>\n<endo>\n");
    test_support::CurrentFolder here(temp.path());
    struct Case {
        const char* name;
        size_t sets;
    } cases[] = {{"levers.ecs", 1}, {"../world/levers.ecs", 0}, {"none.ecs", 0}};
    // The bare name is found in the world folder below the current one. A name with a path gives
    // no sets even though it leads to the same file, and a missing file simply gives none.
    for (const Case& c : cases) {
        CEngineManager manager(nullptr);
        readObject(manager, std::string("<bgno>\n<csfn>\n") + c.name + "\n<endo>\n", 'sveh');
        EXPECT_EQ(manager.GetEngineCount(), 0) << c.name;
        EXPECT_EQ(manager.GetControlSets().size(), c.sets) << c.name;
        // A rebuild reads the file again and adds no engine.
        manager.InvalidateControlSets();
        manager.UpdateControls();
        EXPECT_EQ(manager.GetControlSets().size(), c.sets) << c.name;
        EXPECT_EQ(manager.GetEngineCount(), 0);
    }
}

TEST_F(EngineManagerTest, CopiesKeepTheFocusAndTheSets)
{
    CEngineManager manager(nullptr);
    readObject(manager, kTwoEngines, 'sveh');
    manager.FocusNextEngine();
    manager.FocusNextEngine();
    std::unique_ptr<CEngineManager> copy(manager.Clone());
    ASSERT_EQ(copy->GetEngineCount(), 2);
    // The focus must point at the copy's own second engine; a pointer carried over from the
    // original would fail here.
    EXPECT_EQ(copy->GetFocusedEngine(), copy->GetEngine(2));
    EXPECT_NE(copy->GetEngine(1), manager.GetEngine(1));
    EXPECT_EQ(writeObject(*copy, 'sveh'), writeObject(manager, 'sveh'));
    std::unique_ptr<CEngine> extra(CreateEngine('engC'));
    copy->AddEngineCopy(*manager.GetEngine(1));
    EXPECT_EQ(copy->GetEngineCount(), 3);
}

TEST_F(EngineManagerTest, TheProgramInstallsTheEngineEquipment)
{
    // The hooks are global to the program, so they are saved here and put back at the end. The
    // checks between are EXPECTs, which carry on after a failure; an ASSERT would return before
    // the restoring.
    const SEngineEntry saved = gVehicleEquipmentHooks.engine;
    installEngineManager();
    const SEngineEntry& entry = gVehicleEquipmentHooks.engine;
    EXPECT_TRUE(entry.present());
    EXPECT_NE(entry.engineState, nullptr);
    EXPECT_NE(entry.bindKeys, nullptr);
    for (uint32_t type : {'engC', 'engP', 'Tprp', 'Tfan', 'eZnJ', 'Tapu'})
        EXPECT_NE(getTypeCreator('engn', type), nullptr) << type;
    // The plain jet is no engine of its own.
    EXPECT_EQ(getTypeCreator('engn', 'engJ'), nullptr);
    gVehicleEquipmentHooks.engine = saved;
}

} // namespace

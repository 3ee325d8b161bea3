#include "shell/controls/control_event_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "control_test_support.h"
#include "foundation/time/frame_time.h"

namespace {

using control_test::CRecordingOwner;
using control_test::ControlTest;
using control_test::gCalls;
using control_test::SCall;

class ControlDispatchTest : public ControlTest { };

// An owner with its manager, active on the keyboard.
struct SInputOwner {
    explicit SInputOwner(const char* name) : owner(name)
    {
        manager.SetOwner(&owner);
        manager.AddDevice('keyb');
        manager.SetDeviceFilter(1);
    }
    void bind(uint32_t function, int32_t argument = 0, int32_t once = 0)
    {
        manager.AddBinding(bindingCell(function), CRecordingOwner::handler(), argument, once);
    }
    CRecordingOwner owner;
    CControlManager manager;
};

TEST_F(ControlDispatchTest, GroupsDecideWhatFires)
{
    SInputOwner vehicle("vehicle");
    vehicle.bind('load'); // Meta+O, always active (0x70)
    vehicle.bind('cdis'); // D, normal flight (0x10)
    vehicle.bind('sfwd'); // keypad 8, slew (0x20)
    vehicle.manager.SetActive(true);

    struct Case {
        int32_t mask;
        std::vector<int> keys;
        std::vector<uint32_t> fired;
    };
    const Case cases[] = {
        {0x10, {24, 127}, {'load'}},
        {0x20, {24, 127}, {'load'}},
        {0x10, {32}, {'cdis'}},
        {0x20, {32}, {}},
        {0x20, {72}, {'sfwd'}},
        {0x10, {72}, {}},
        {0x30, {32, 72}, {'cdis', 'sfwd'}},
        // With no group enabled nothing fires: the owner's event mask (0x70)
        // then shares no bit with the group mask.
        {0x00, {24, 127}, {}},
        {0x00, {32}, {}},
    };
    for (const Case& c : cases) {
        gControlEventManager->DisableGroups(0x70);
        gControlEventManager->EnableGroups(c.mask);
        press(c.keys);
        gCalls.clear();
        frame();
        std::vector<uint32_t> fired;
        for (const SCall& call : gCalls) fired.push_back(call.function);
        EXPECT_EQ(fired, c.fired) << "mask " << c.mask;
    }
}

TEST_F(ControlDispatchTest, OncePerFrameFiresOnlyInTheFirstPass)
{
    SInputOwner vehicle("vehicle");
    vehicle.bind('paus', 0, 1);
    vehicle.bind('camn', 7, 0);
    vehicle.manager.SetActive(true);
    press({25, 46});
    frame();
    gControlEventManager->Dispatch(); // the message pump polls again
    gControlEventManager->Dispatch();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"vehicle", 'paus', 0}, {"vehicle", 'camn', 7}, {"vehicle", 'camn', 7},
                              {"vehicle", 'camn', 7}}));
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(ControlDispatchTest, ASecondOwnerOfTheSameKeyEndsThePass)
{
    SInputOwner first("first");
    SInputOwner second("second");
    first.bind('paus');
    second.bind('paus');
    first.bind('slew'); // S (31) comes after P (25) in binding order
    first.manager.SetActive(true);
    second.manager.SetActive(true);
    press({25, 31});
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"first", 'paus', 0}}));
    // Without the clash the later binding fires.
    press({31});
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"first", 'slew', 0}}));
}

TEST_F(ControlDispatchTest, FocusPutsTheWindowsBindingFirst)
{
    SInputOwner vehicle("vehicle");
    SInputOwner window("window");
    vehicle.bind('paus');
    window.bind('paus');
    vehicle.manager.SetActive(true);
    window.manager.SetActive(true);
    press({25});
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"vehicle", 'paus', 0}}));

    gControlEventManager->SetFocusOwner(&window.owner);
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"window", 'paus', 0}}));

    // A binding registered after the focus was set lands after the equal
    // binding of the other owner, which then fires alone.
    SInputOwner other("other");
    other.bind('camn');
    other.manager.SetActive(true);
    window.manager.SetActive(false);
    gControlEventManager->SetFocusOwner(&other.owner);
    window.manager.SetActive(true);
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"vehicle", 'paus', 0}}));
}

TEST_F(ControlDispatchTest, InsertionAndFocusOrders)
{
    SInputOwner vehicle("vehicle");
    SInputOwner window("window");
    vehicle.bind('cdis'); // D (32), group 0x10
    vehicle.bind('paus'); // P (25), group 0x30
    vehicle.bind('nveh'); // V (47), group 0x30
    window.bind('camn');  // C (46), group 0x30
    vehicle.manager.SetActive(true);
    window.manager.SetActive(true);
    auto order = [] {
        std::vector<uint32_t> ids;
        CControlEventIter walk(gControlEventManager->GetRegisteredBindings());
        while (!walk.isDone()) ids.push_back(walk.next()->key->GetId().getCode());
        return ids;
    };
    // Inserted: lower groups first, then lower codes.
    EXPECT_EQ(order(), (std::vector<uint32_t>{'cdis', 'paus', 'camn', 'nveh'}));
    // Re-sorted for a focus: the focus owner's bindings move ahead of other
    // owners' of the same or a lower group; one owner's keep their order.
    gControlEventManager->SetFocusOwner(&window.owner);
    EXPECT_EQ(order(), (std::vector<uint32_t>{'camn', 'paus', 'cdis', 'nveh'}));
}

TEST_F(ControlDispatchTest, EmptySequencesUnownedAndUnboundNeverFire)
{
    SInputOwner vehicle("vehicle");
    CKeySequence sequence;
    sequence.SetId('sq01');
    sequence.SetCode(25);
    sequence.SetModifiers(0x30);
    vehicle.manager.AddSequenceKeyBinding(&sequence, CRecordingOwner::handler());
    CKey plain('none', "Plain", nullptr, 25, 0x30, 1);
    vehicle.manager.AddSequenceKeyBinding(&plain, CRecordingOwner::handler());
    EXPECT_EQ(vehicle.manager.GetBindings().count(), 1);
    // An unbound cell gets no binding.
    int32_t unbound = 0;
    vehicle.manager.AddBinding(&unbound, CRecordingOwner::handler(), 0, 0);
    EXPECT_EQ(vehicle.manager.GetBindings().count(), 1);
    vehicle.manager.SetActive(true);

    CControlManager ownerless;
    ownerless.AddDevice('keyb');
    ownerless.SetDeviceFilter(1);
    ownerless.AddBinding(bindingCell('paus'), nullptr, 0, 0);
    ownerless.SetActive(true);
    press({25});
    frame();
    EXPECT_TRUE(gCalls.empty());
    // The sequence's binding is registered all the same.
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 2);
    vehicle.manager.RemoveAllBindings();
}

TEST_F(ControlDispatchTest, DefaultKeyHandlerGetsTheKeyCode)
{
    SInputOwner vehicle("vehicle");
    vehicle.manager.AddBinding(bindingCell('paus'), nullptr, 0, 0);
    vehicle.manager.SetActive(true);
    press({25});
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"vehicle", 'code', 25}}));
}

TEST_F(ControlDispatchTest, RebindingReachesRegisteredBindingsAtOnce)
{
    SInputOwner vehicle("vehicle");
    vehicle.bind('paus');
    vehicle.manager.SetActive(true);
    gKeyManager.Rebind('paus', 19, kModShift, -1);
    press({25});
    frame();
    EXPECT_TRUE(gCalls.empty());
    press({19, 42});
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"vehicle", 'paus', 0}}));
}

TEST_F(ControlDispatchTest, ActivationRegistersAndDestructionUnregisters)
{
    auto vehicle = std::make_unique<SInputOwner>("vehicle");
    vehicle->bind('paus');
    vehicle->bind('camn');
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 0);
    vehicle->manager.SetActive(true);
    vehicle->manager.SetActive(true);
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 2);
    // A binding made while active is registered at once, and only once.
    vehicle->bind('slew');
    vehicle->manager.RegisterBindings();
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 3);
    vehicle->manager.RemoveBinding(bindingCell('camn'));
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 2);
    vehicle->manager.SetActive(false);
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 0);
    vehicle->manager.SetActive(true);
    vehicle.reset();
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 0);
    press({25});
    frame();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ControlDispatchTest, HandlersMayDropBindingsDuringThePass)
{
    struct CDropper : public CRecordingOwner {
        CDropper() : CRecordingOwner("dropper") { }
        int Drop(CKey* key, int32_t argument)
        {
            OnBinding(key, argument);
            manager->SetActive(false);
            return 1;
        }
        CControlManager* manager = nullptr;
    };
    CDropper dropper;
    CControlManager manager;
    dropper.manager = &manager;
    manager.SetOwner(&dropper);
    manager.AddBinding(bindingCell('paus'), bindingHandler<&CDropper::Drop>, 0, 0);
    manager.AddBinding(bindingCell('slew'), bindingHandler<&CDropper::Drop>, 0, 0);
    manager.SetActive(true);
    press({25, 31});
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"dropper", 'paus', 0}}));
}

TEST_F(ControlDispatchTest, SequenceTimerRunsDownWithTheFrameTime)
{
    const int32_t savedFrameTime = gFrameTime;
    gFrameTime = 40000;
    gControlEventManager->SetSequenceTimer(50000);
    frame();
    EXPECT_EQ(gControlEventManager->GetSequenceTimer(), 10000);
    gControlEventManager->Dispatch(); // not a first pass: no change
    EXPECT_EQ(gControlEventManager->GetSequenceTimer(), 10000);
    frame();
    // Run out: it stays out until the next press.
    EXPECT_EQ(gControlEventManager->GetSequenceTimer(), 0);
    frame();
    EXPECT_EQ(gControlEventManager->GetSequenceTimer(), 0);
    gFrameTime = savedFrameTime;
}

// A sequence of P then "1" (codes 25 and 2) and another of Shift+P then
// "1", beside a binding of P alone, all of one owner; the keys as the
// frames find them.
class SequenceDispatchTest : public ControlTest {
protected:
    struct SStep {
        std::vector<int> keys; // down during the step's frames
        int frames;
        int32_t frameTime; // of each frame
    };

    // The calls the steps make.
    std::vector<SCall> run(const std::vector<SStep>& steps)
    {
        SInputOwner owner("owner");
        const int32_t plainCodes[2] = {25, 2};
        const int32_t shiftCodes[2] = {(kModShift << 16) | 25, 2};
        CKeySequence plain;
        plain.SetId('sq01');
        plain.SetModifiers(kGroupFlight);
        plain.SetSequence(2, plainCodes);
        CKeySequence shifted;
        shifted.SetId('sq02');
        shifted.SetModifiers(kGroupFlight);
        shifted.SetSequence(2, shiftCodes);
        owner.manager.AddSequenceKeyBinding(&plain, CRecordingOwner::handler());
        owner.manager.AddSequenceKeyBinding(&shifted, CRecordingOwner::handler());
        owner.bind('paus', 0, 1); // P alone, once a frame
        owner.manager.SetActive(true);
        const int32_t savedFrameTime = gFrameTime;
        // The presses of the case before are forgotten.
        press({});
        gFrameTime = 2 * CControlEventManager::kSequenceTime;
        frame();
        frame();
        for (const SStep& step : steps) {
            press(step.keys);
            gFrameTime = step.frameTime;
            for (int i = 0; i < step.frames; ++i) {
                frame();
                // A second pass of the frame sees the same keys.
                gControlEventManager->Dispatch();
            }
        }
        gFrameTime = savedFrameTime;
        owner.manager.RemoveAllBindings();
        return gCalls;
    }
};

TEST_F(SequenceDispatchTest, ASequenceFiresOnceWhenItsKeysArePressedInOrderInTime)
{
    const int32_t tenth = 6554; // frame-time units in 0.1 s
    const SCall p{"owner", 'paus', 0};
    const SCall sequence{"owner", 'sq01', 0};
    const SCall shifted{"owner", 'sq02', 0};
    struct Case {
        const char* name;
        std::vector<SStep> steps;
        std::vector<SCall> calls;
    };
    const Case cases[] = {
        {"P then 1", {{{25}, 1, tenth}, {{}, 1, tenth}, {{2}, 1, tenth}}, {p, sequence}},
        {"a held key fires it once", {{{25}, 1, tenth}, {{2}, 5, tenth}}, {p, sequence}},
        {"P held then 1", {{{25}, 3, tenth}, {{2}, 1, tenth}}, {p, p, p, sequence}},
        {"1 then P", {{{2}, 1, tenth}, {{25}, 1, tenth}}, {p}},
        {"another key between", {{{25}, 1, tenth}, {{30}, 1, tenth}, {{2}, 1, tenth}}, {p}},
        {"P twice then 1", {{{25}, 1, tenth}, {{}, 1, tenth}, {{25}, 1, tenth}, {{2}, 1, tenth}}, {p, p, sequence}},
        {"1 at 0.9 s", {{{25}, 1, tenth}, {{}, 8, tenth}, {{2}, 1, tenth}}, {p, sequence}},
        {"1 at 1.1 s", {{{25}, 1, tenth}, {{}, 10, tenth}, {{2}, 1, tenth}}, {p}},
        // The wait restarts at the second P: 1 comes 0.6 s after it.
        {"the wait restarts at each press", {{{25}, 1, tenth}, {{}, 5, tenth}, {{25}, 1, tenth}, {{}, 5, tenth},
                                                {{2}, 1, tenth}},
            {p, p, sequence}},
        // Fired once, its presses are spent: 1 again starts nothing.
        {"1 again", {{{25}, 1, tenth}, {{2}, 1, tenth}, {{}, 1, tenth}, {{2}, 1, tenth}}, {p, sequence}},
        {"Shift+P then 1", {{{42, 25}, 1, tenth}, {{}, 1, tenth}, {{2}, 1, tenth}}, {shifted}},
        {"Shift held over 1", {{{42, 25}, 1, tenth}, {{42}, 1, tenth}, {{42, 2}, 1, tenth}}, {}},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        EXPECT_EQ(run(c.steps), c.calls) << c.name;
    }
}

TEST_F(ControlDispatchTest, SetUpDevicesDropsTheRegisteredBindings)
{
    SInputOwner vehicle("vehicle");
    vehicle.bind('paus');
    vehicle.manager.SetActive(true);
    EXPECT_EQ(gControlEventManager->GetDeviceControls().count(), 2);
    gControlEventManager->SetUpDevices();
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 0);
    EXPECT_EQ(gControlEventManager->GetDeviceControls().count(), 2);
    EXPECT_EQ(gControlEventManager->GetDeviceControls().first()->GetId(), 'keyb');
    EXPECT_EQ(gControlEventManager->GetDeviceControls().last()->GetId(), 'joys');
}

// The key sets replaced (a key file read again) while bindings are made:
// every binding takes the new key of its function, an active manager's
// bindings are registered once again, an inactive one's on activation.
TEST_F(ControlDispatchTest, BindingsTakeTheKeysOfAKeySetReadAgain)
{
    SInputOwner active("active");
    active.bind('cdis'); // D, normal flight
    active.manager.SetActive(true);
    SInputOwner later("later");
    later.bind('sfwd'); // keypad 8, slew
    gControlEventManager->EnableGroups(kGroupSlew);

    gKeyManager.BuildDefaults();

    for (SInputOwner* holder : {&active, &later}) {
        const CControlEvent* binding = holder->manager.GetBindings().at(1);
        ASSERT_NE(binding->key, nullptr);
        EXPECT_EQ(binding->key, gKeyManager.FindKeyByCell(binding->key->GetCell()));
    }
    EXPECT_EQ(gControlEventManager->GetRegisteredBindings().count(), 1);
    press({32, 72});
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"active", 'cdis', 0}}));

    gCalls.clear();
    later.manager.SetActive(true);
    frame();
    EXPECT_EQ(gCalls, (std::vector<SCall>{{"active", 'cdis', 0}, {"later", 'sfwd', 0}}));
}

} // namespace

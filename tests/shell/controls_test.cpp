/*
 * Exercises control managers, the keyboard and joystick controls, and the vehicle control against
 * the real global objects. A manager picks its controls out of gMasterControlList, so a test
 * either lets AddDevice put one there or adds a fake by hand, then calls SetDeviceFilter to have
 * the manager select it. Axis and button queries then pass through the manager to the selected
 * controls. Keyboard answers come from gKeyState, which press() fills, and named keys from
 * gKeyManager. The vehicle control tests need no fixture: they use goals that log their calls and
 * a global hook that makes goals while a stream is read.
 */
#include "shell/controls/controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../render/virtual_joysticks.h"
#include "control_test_support.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "render/input/joystick.h"
#include "shell/controls/vehicle_control.h"

namespace {

using control_test::CRecordingOwner;
using control_test::ControlTest;
using control_test::gCalls;
using control_test::SCall;

// A control with axes and buttons of its own.
class CFakeControl : public CControl {
public:
    // With the default empty name, GetButtonName leaves the caller's buffers untouched, so a
    // manager has to look further for a name.
    CFakeControl(STag type, std::vector<int> axes, std::vector<int> buttons, const char* names = "")
        : CControl(type), mAxes(std::move(axes)), mButtons(std::move(buttons)), mNames(names)
    {
    }
    bool IsInputDevice() const override { return true; }
    int IsBindingDown(const CKey*) override { return 0; }
    int IsKeyDown(int32_t) override { return 0; }
    bool IsAxisAvailable(int axis) override
    {
        for (int a : mAxes) {
            if (a == axis) return true;
        }
        return false;
    }
    // Mixes the last two decimal digits of the tag code with the axis in hundredths, so a value
    // tells which control and which axis it came from.
    float GetAxisValue(int axis) override { return static_cast<float>(GetId().getCode() % 100) + axis / 100.0f; }
    void Poll() override { ++polls; }
    int GetButtonCount() override { return static_cast<int>(mButtons.size()); }
    int GetButtonState(int button) override
    {
        // An index outside the list gives -1, which is different from 0 for a button that exists
        // and is up.
        return button >= 0 && button < GetButtonCount() ? mButtons[button] : -1;
    }
    void GetButtonName(int button, char* name, char* name2) override
    {
        if (button < GetButtonCount() && mNames[0]) {
            std::strcpy(name, mNames);
            std::strcpy(name2, "");
        }
    }
    int polls = 0;

private:
    std::vector<int> mAxes;
    std::vector<int> mButtons;
    // A borrowed pointer: the text must outlive the control, which the string literals used here
    // do.
    const char* mNames;
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ControlManagerTest : public ControlTest { };

TEST_F(ControlManagerTest, SharedControlsLiveWhileReferenced)
{
    auto first = std::make_unique<CControlManager>();
    CControlManager second;
    first->AddDevice('keyb');
    // The filter starts at 0, which passes over input devices, so the keyboard is held only once
    // the filter is 1.
    first->SetDeviceFilter(1);
    second.AddDevice('keyb');
    second.SetDeviceFilter(1);
    ASSERT_EQ(gMasterControlList->count(), 1);
    CControl* keyboard = gMasterControlList->first();
    EXPECT_EQ(first->FindMasterControl('keyb'), keyboard);
    EXPECT_EQ(second.FindControl('keyb'), keyboard);
    // One reference for each manager. The master list holds the control without counting as a
    // user.
    EXPECT_EQ(keyboard->GetRefCount(), 2);
    first.reset();
    EXPECT_EQ(keyboard->GetRefCount(), 1);
    // The last reference goes here and the control leaves the master list with it, so the keyboard
    // pointer must not be used from here on.
    second.ReleaseControls();
    EXPECT_EQ(gMasterControlList->count(), 0);
    EXPECT_EQ(second.FindMasterControl('keyb'), nullptr);
    // The filter set earlier survives ReleaseControls, so the new keyboard is picked up without
    // setting it again.
    second.AddDevice('keyb');
    EXPECT_EQ(gMasterControlList->count(), 1);
    // Without a factory nothing is made.
    CInstance* factory = gInstance;
    // Controls are made through gInstance. The pointer is put back afterwards because TearDown
    // deletes whatever gInstance holds.
    gInstance = nullptr;
    EXPECT_EQ(createControl('keyb'), nullptr);
    gInstance = factory;
    // An unknown device type is not made, and nothing is reported; the
    // rebuild that follows keeps the keyboard.
    second.AddDevice('none');
    EXPECT_EQ(gMasterControlList->count(), 1);
    EXPECT_EQ(second.GetControls().count(), 1);
    // Still 1 after the rebuild: the manager gives up its old reference when it takes the control
    // again, so the count does not creep up.
    EXPECT_EQ(gMasterControlList->first()->GetRefCount(), 1);
}

TEST_F(ControlManagerTest, TheDeviceFilterChoosesInputDevicesThatAreThere)
{
    CControlManager manager;
    manager.AddDevice('keyb');
    manager.AddDevice('joys');
    // Both controls are made even with no joystick attached; availability matters only when a
    // manager selects from the list.
    EXPECT_EQ(gMasterControlList->count(), 2);
    // Filter 0 takes controls that are not input devices: none here.
    EXPECT_EQ(manager.GetControls().count(), 0);
    manager.SetDeviceFilter(1);
    // Without a joystick attached the joystick control is not available.
    ASSERT_EQ(manager.GetControls().count(), 1);
    EXPECT_EQ(manager.GetControls().first()->GetId(), 'keyb');
}

TEST_F(ControlManagerTest, AxesComeFromTheFirstControlThatHasThem)
{
    // Axis 3 is in both fakes, so the order in which they join the master list decides which one
    // answers for it.
    auto* a = new CFakeControl('aa01', {1, 3}, {});
    auto* b = new CFakeControl('bb02', {3, 4}, {});
    gMasterControlList->add(a);
    gMasterControlList->add(b);
    CControlManager manager;
    manager.SetDeviceFilter(1);
    EXPECT_TRUE(manager.IsAxisAvailable(4));
    EXPECT_FALSE(manager.IsAxisAvailable(0));
    // 10000 is the answer for an axis that none of the controls has, well outside what the fakes
    // return.
    EXPECT_EQ(manager.GetAxisValue(0), 10000.0f);
    EXPECT_EQ(manager.GetAxisValue(3), a->GetAxisValue(3));
    float values[kControlAxisCount];
    manager.GetAxisValues(values);
    for (int axis = 0; axis < kControlAxisCount; ++axis) {
        // Axes 1 and 3 come from the first fake, axis 4 from the second, and the rest keep the
        // 10000 mark.
        const float expected = axis == 1 || axis == 3 ? a->GetAxisValue(axis)
                : axis == 4                           ? b->GetAxisValue(axis)
                                                      : 10000.0f;
        EXPECT_EQ(values[axis], expected) << axis;
    }
    // One poll for each control over the whole test, although several axes were read: polling is
    // not done per axis.
    EXPECT_EQ(a->polls, 1);
    EXPECT_EQ(b->polls, 1);
}

TEST_F(ControlManagerTest, ButtonsAreCountedAndNamedAcrossControls)
{
    gMasterControlList->add(new CFakeControl('aa01', {}, {0, 1}));
    gMasterControlList->add(new CFakeControl('bb02', {}, {1, 1, 0}, "Trigger"));
    CControlManager manager;
    manager.SetDeviceFilter(1);
    // The count is a sum, 2 + 3 = 5, but a state index is not an offset into that sum: each
    // control is asked with the same index. Index 2 is beyond the first fake, so the second
    // answers 0; index 3 is beyond both and gives -1, although 3 is less than 5.
    EXPECT_EQ(manager.GetButtonCount(), 5);
    EXPECT_EQ(manager.GetButtonState(1), 1);
    EXPECT_EQ(manager.GetButtonState(2), 0);
    EXPECT_EQ(manager.GetButtonState(3), -1);
    char name[kButtonNameSize] = "old";
    char name2[kButtonNameSize] = "old";
    // The first fake has a button 0 but no name for it, so the search goes on to the second.
    manager.GetButtonName(0, name, name2);
    EXPECT_STREQ(name, "Trigger");
    // With no control to name button 9 the buffers come back empty, not with the text of the call
    // before.
    manager.GetButtonName(9, name, name2);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(name2, "");
}

TEST_F(ControlManagerTest, KeyboardControlAnswersFromTheKeyState)
{
    CKeyboardControl keyboard;
    CKey* pause = gKeyManager.FindKeyById('paus');
    // Has the same code and modifiers as the pressed key but a null cell. IsBindingDown reads the
    // binding through the cell, so this key is never down.
    CKey cellless('none', "No cell", nullptr, 25, 0x30, 1);
    press({25});
    EXPECT_EQ(keyboard.IsBindingDown(pause), 1);
    EXPECT_EQ(keyboard.IsBindingDown(&cellless), 0);
    EXPECT_EQ(keyboard.IsKeyDown(makeBindingValue(25, 0x30)), 1);
    EXPECT_EQ(keyboard.IsKeyDown(makeBindingValue(25, 0x30 | kModShift)), 0);
    // 25 + 256 = 281 has the same low byte as 25. It must not be taken for key 25.
    EXPECT_EQ(keyboard.IsKeyDown(makeBindingValue(25 + 256, 0x30)), 0);
    // Clearing writes through to the global key state, so other readers of gKeyState see the key
    // up as well.
    keyboard.ClearKey(*pause->GetCell());
    EXPECT_EQ(gKeyState[25], 0);
    EXPECT_EQ(keyboard.GetButtonState(0), -1);
    EXPECT_FALSE(keyboard.IsAxisAvailable(0));
}

TEST_F(ControlManagerTest, AddOnValuesGetAKeyOfTheirOwn)
{
    CRecordingOwner owner("addon");
    auto manager = std::make_unique<CControlManager>();
    manager->SetOwner(&owner);
    // A local cell, not one that belongs to a key in gKeyManager, so the manager has to make a key
    // to hold the value.
    int32_t cell = makeBindingValue(25, 0x30);
    manager->AddBinding(&cell, CRecordingOwner::handler(), 3, 0);
    ASSERT_EQ(manager->GetBindings().count(), 1);
    const CKey* key = manager->GetBindings().first()->key;
    EXPECT_EQ(key->GetId(), 'SDK_');
    EXPECT_STREQ(key->GetName().getText(), "SDK Key");
    EXPECT_EQ(key->GetCode(), 25);
    EXPECT_EQ(key->GetModifiers(), 0x30);
    EXPECT_FALSE(key->IsUserDefinable());
    EXPECT_EQ(gKeyManager.FindKeyById('SDK_'), nullptr);
    // A copy owns a key of its own and takes its own owner.
    CRecordingOwner other("other");
    CControlManager copy;
    copy.SetOwner(&other);
    // Gives the copy a binding to lose: CopyFrom replaces the list, which is why the count below
    // is 1 and not 2.
    copy.AddBinding(bindingCell('camn'), nullptr, 0, 0);
    copy.CopyFrom(*manager);
    ASSERT_EQ(copy.GetBindings().count(), 1);
    EXPECT_NE(copy.GetBindings().first()->key, key);
    EXPECT_EQ(copy.GetBindings().first()->owner, &other);
    EXPECT_EQ(copy.GetBindings().first()->argument, 3);
    // With the source gone, the copy's key can only be read because the copy has its own.
    manager.reset();
    EXPECT_EQ(copy.GetBindings().first()->key->GetId(), 'SDK_');
}

TEST_F(ControlManagerTest, JoystickButtonsAnswerBindings)
{
    joystick_test::VirtualJoysticks sticks;
    if (!sticks.ready()) GTEST_SKIP() << "no virtual joysticks";
    // The stick is attached before DirectInput is opened, so that it is there to be found.
    sticks.attach(2, 4, 0, "Test Stick");
    openDirectInput();
    // The last argument is the joystick button: the pause key now answers to button 2 as well as
    // to key code 25.
    gKeyManager.Rebind('paus', 25, 0, 2);
    CJoystickControl joystick;
    EXPECT_TRUE(joystick.IsDeviceAvailable());
    EXPECT_EQ(joystick.GetButtonCount(), 4);
    sticks.setButton(0, 2, true);
    // setButton changes only the virtual device; the control sees the press after a poll.
    joystick.Poll();
    const CKey* pause = gKeyManager.FindKeyById('paus');
    EXPECT_EQ(joystick.IsBindingDown(pause), 1);
    EXPECT_EQ(joystick.IsKeyDown(*pause->GetCell()), 1);
    EXPECT_EQ(joystick.IsKeyDown(makeBindingValue(46, 0x30)), 0);
    EXPECT_EQ(joystick.GetButtonState(2), 1);
    EXPECT_EQ(joystick.GetButtonState(4), -1);
    EXPECT_EQ(joystick.GetButtonState(-1), -1);
    char name[kButtonNameSize] = {};
    char name2[kButtonNameSize] = {};
    joystick.GetButtonName(2, name, name2);
    // The name reported for a button is that of the device.
    EXPECT_STREQ(name, "Test Stick");
    // Clears the control's own polled state. The virtual button is still held, so another poll
    // here would bring the press back.
    joystick.ClearKey(*pause->GetCell());
    EXPECT_EQ(joystick.GetButtonState(2), 0);
    // A button index beyond the device's buttons is never down.
    gKeyManager.Rebind('paus', 25, 0, 300);
    // The key was fetched before the second Rebind, so this also relies on Rebind changing the key
    // in place.
    EXPECT_EQ(joystick.IsBindingDown(pause), 0);
    closeDirectInput();
}

// Goals that count what the controller asks of them.
class CCountingGoals : public CVehicleGoals {
public:
    int GetEntryCount() const override { return entries; }
    void SetOwner(CVehicleControl* newOwner) override { owner = newOwner; }
    // Copies the entries but neither owner nor log; whoever clones must call SetOwner on the
    // result, as CopyFrom of the vehicle control does.
    CVehicleGoals* Clone() const override
    {
        auto* copy = new CCountingGoals();
        copy->entries = entries;
        return copy;
    }
    void Step() override { log += "s"; }
    void Update() override { log += "u"; }
    void Operation1(int32_t value) override { log += "1:" + std::to_string(value); }
    void Operation2(int32_t) override { }
    void Operation3(int32_t) override { }
    // Takes the one tag that WriteTags writes and leaves the others to the base class. The two
    // methods must stay in step.
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'ents') {
            stream.ReadInt(entries);
            return kTagHandled;
        }
        return CVehicleGoals::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        stream.WriteTag('ents');
        stream.WriteInt(entries);
    }
    int32_t entries = 0;
    CVehicleControl* owner = nullptr;
    std::string log;
};

TEST(VehicleControl, FlagsAndGoalSteps)
{
    CVehicleControl control('airc');
    EXPECT_EQ(control.GetFlags(), 1);
    EXPECT_TRUE(control.TestFlags(1));
    // Each asked bit must be set: 3 is bits 1 and 2, and only bit 1 is on.
    EXPECT_FALSE(control.TestFlags(3));
    // Toggling returns the new state of the bits: 1 becomes 7 and gives true, then 7 goes back to
    // 1 and gives false.
    EXPECT_TRUE(control.ToggleFlags(6));
    EXPECT_EQ(control.GetFlags(), 7);
    EXPECT_FALSE(control.ToggleFlags(6));
    // Adds bits and does not replace them: 1 | 6 = 7. The 12 in the next call is 8 + 4, and 8 is
    // not set.
    control.SetFlags(6);
    control.ClearFlags(12); // not every bit set: nothing
    EXPECT_EQ(control.GetFlags(), 7);
    control.ClearFlags(6);
    EXPECT_EQ(control.GetFlags(), 1);
    EXPECT_TRUE(control.IsDeviceAvailable());
    EXPECT_EQ(control.IsKeyDown(25), 0);

    auto* goals = new CCountingGoals();
    control.SetGoals(goals);
    control.UpdateGoals();
    control.StepGoals();
    control.GoalOperation1(5);
    control.AttachGoals();
    // Two calls, update and step, leave three letters, so one of them runs both goal methods.
    // AttachGoals adds nothing to the log and only sets the owner.
    EXPECT_EQ(goals->log, "sus1:5");
    EXPECT_EQ(goals->owner, &control);
}

TEST(VehicleControl, GoalsAreReadAndEmptyOnesDropped)
{
    // Reading a goal block calls this hook to make the goals, since the vehicle control does not
    // know their concrete class.
    gVehicleControlHooks.newGoals = [](CVehicleControl& owner) -> CVehicleGoals* {
        auto* goals = new CCountingGoals();
        goals->SetOwner(&owner);
        return goals;
    };
    for (int entries : {0, 2}) {
        CVehicleControl source('airc');
        auto* goals = new CCountingGoals();
        goals->entries = entries;
        source.SetGoals(goals);
        // A text stream, so that the tags written can be searched for as plain text.
        CMemoryStream stream(4096, 'sveh', true, kTextStream);
        source.WriteObject(stream);
        const std::string text(stream.GetBuffer());
        // The goal block is written even with 0 entries; empty goals are dropped on reading, not
        // on writing.
        EXPECT_NE(text.find("<gols> ---- goal manager entry ----"), std::string::npos);
        EXPECT_EQ(text.find("<segm>"), std::string::npos);
        stream.Rewind();
        CVehicleControl read('airc');
        read.ReadObject(stream, true);
        if (entries == 0) {
            EXPECT_EQ(read.GetGoals(), nullptr);
        } else {
            ASSERT_NE(read.GetGoals(), nullptr);
            EXPECT_EQ(read.GetGoals()->GetEntryCount(), 2);
            EXPECT_EQ(static_cast<CCountingGoals*>(read.GetGoals())->owner, &read);
            CVehicleControl copy('airc');
            // The copy gets a clone with itself as owner. Sharing the pointer would leave the
            // goals tied to the wrong control.
            copy.CopyFrom(read);
            ASSERT_NE(copy.GetGoals(), nullptr);
            EXPECT_NE(copy.GetGoals(), read.GetGoals());
            EXPECT_EQ(static_cast<CCountingGoals*>(copy.GetGoals())->owner, &copy);
        }
    }
    // The hook is global, so it is put back to its default for the tests that follow.
    gVehicleControlHooks = SVehicleControlHooks();
}

} // namespace

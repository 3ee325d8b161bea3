/*
 * Exercises the UI controller with everything around it: form history, group makers, display
 * modes, control channels, modal dialogs, installed hooks, document opening and font overrides.
 * The fixture puts a small video manager with known modes behind gVideoManager, and recording
 * makers and probes take the place of real screens, so a test can read which tags and messages
 * went where. A show request goes from the controller to its makers in list order, while button
 * presses enter through a group's channels and come back as messages to attached controls or as
 * new show requests. Much of the state is program-wide, such as gQuit, gKeyState, the screen size
 * and the hooks, so it is reset by the fixture or by the test that changes it.
 */
#include "shell/ui/ui_controller.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/errors/app_hooks.h"
#include "platform/message_box.h"
#include "platform/video_window.h"
#include "render/input/console_input.h"
#include "render/video/renderer_library.h"
#include "render/video/video_manager.h"
#include "shell/startup/engine_globals.h"
#include "shell/controls/key_state.h"
#include "shell/app/main_frame.h"
#include "shell/startup/settings.h"
#include "shell/ui/ui_alert.h"
#include "shell/ui/ui_font_manager.h"
#include "shell/ui/ui_modal_dialog.h"
#include "shell/app/vrk_app.h"
#include "support/temp_folder.h"

namespace {

// Counts factory calls, so a test can tell a newly made group from one found again.
int gTestGroupsMade = 0;

CUIGroup* makeTestForm()
{
    ++gTestGroupsMade;
    return new CUIGroup('tsfm', 4, 'form', 0);
}

// The comma expression runs the registration during static initialisation, so the tag is already
// in gUIWindowRegistry when a controller loads it. The true only gives the constant a value.
[[maybe_unused]] const bool gTestFormRegistered = (registerDialogFactory('tsfm', makeTestForm), true);

// A video manager with the modes a test asks for; the desktop is current.
class TestVideoManager : public CVideoManager {
public:
    explicit TestVideoManager(bool windowed800)
    {
        mDesktop = new CVideoMode(1024, 768, 32, kModeKindDesktop);
        mDesktop->markActive();
        mCurrent = mDesktop;
        add(640, 480, 32, kModeKindFullScreen);
        add(832, 624, 16, kModeKindFullScreen);
        // Without this entry the only 800 x 600 modes left carry a driver flag, so the windowed
        // choice has to fall to 832 x 624.
        if (windowed800) add(800, 600, 16, kModeKindFullScreen);
        add(800, 600, 16, kModeDirectDraw | kModeKindFullScreen);
        add(800, 600, 16, kModeRendererLibrary | kModeKindFullScreen);
    }
    void add(int32_t width, int32_t height, int32_t bits, uint32_t flags)
    {
        addModeToList(new CVideoMode(width, height, bits, flags));
    }
};

// Accepts requests of one kind and records every request.
class RecordingMaker : public CUIGroupMaker {
public:
    explicit RecordingMaker(uint32_t kind, int32_t order = 0) : mKind(kind), mOrder(order) {}
    // Acceptance is only a return value here: no group is created. The lock count is read inside
    // the call because a modal show holds its lock just while the makers are asked; -1 marks a
    // call without a controller.
    bool MakeGroup(uint32_t tag, uint32_t kind, bool modal, intptr_t) override
    {
        asked.push_back(tag);
        lockedDuring = gUIController ? gUIController->GetLockCount() : -1;
        wasModal = modal;
        return kind == mKind;
    }
    int32_t GetOrder() const override { return mOrder; }
    std::vector<uint32_t> asked;
    int32_t lockedDuring = 0;
    bool wasModal = false;

private:
    uint32_t mKind;
    int32_t mOrder;
};

// Records what reaches it through its channel.
class Probe : public CUIControl {
public:
    void Receive(const SUIMessage& message) override { received.push_back(message.code); }
    std::vector<int32_t> received;
};

class ControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Read before the test manager is built, so that TearDown can put the same pointer back.
        mPreviousManager = gVideoManager;
        mManager = std::make_unique<TestVideoManager>(true);
        gQuit = 0;
        gSimulationRunning = 0;
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(false);
    }
    void TearDown() override
    {
        // The manager is destroyed first and the global set afterwards, so the saved pointer is
        // what remains whatever the destructor does to it.
        mManager.reset();
        gVideoManager = mPreviousManager;
        gQuit = 0;
        gSimulationRunning = 0;
        // Deactivating a controller leaves a mode pointer here, which must not reach the next
        // test.
        gUIHiddenMode = nullptr;
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(true);
    }

    CVideoMode* mode(int32_t width, int32_t height, int32_t bits, uint32_t flags)
    {
        return mManager->findMode(width, height, bits, flags);
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before
    // mCurrent uses its path and outlasts it.
    test_support::TempFolder mFolder;
    test_support::CurrentFolder mCurrent{mFolder.path()};
    CVideoManager* mPreviousManager = nullptr;
    std::unique_ptr<TestVideoManager> mManager;
};

constexpr uint32_t A = 'frmA', B = 'frmB', C = 'frmC', D = 'dlgD';

TEST_F(ControllerTest, FormHistoryAndPrev)
{
    struct Step {
        uint32_t tag;
        bool modal;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<uint32_t> history;  // entries 1 .. top
        std::vector<uint32_t> asked;
    };
    // Showing a form already in the history cuts the history back to it: A B C A leaves just A,
    // though the maker was asked four times. The tag 'prev' turns into the form below the top, so
    // after A B the maker is asked for A. A repeat of the top form, 'null', and 'prev' on an empty
    // history ask no maker. A modal show asks the maker but leaves the history alone.
    const Case cases[] = {
        {"A B C A", {{A, false}, {B, false}, {C, false}, {A, false}}, {A}, {A, B, C, A}},
        {"prev with A B", {{A, false}, {B, false}, {'prev', false}}, {A}, {A, B, A}},
        {"the top again", {{A, false}, {A, false}}, {A}, {A}},
        {"null", {{'null', false}}, {}, {}},
        {"modal", {{A, false}, {B, true}}, {A}, {A, B}},
        {"prev on an empty history", {{'prev', false}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUIController controller;
        RecordingMaker forms('form');
        controller.AddGroupMaker(&forms);
        // The kind is 'form' in each step, so in the modal case it is the modal argument alone
        // that keeps B out of the history.
        for (const Step& step : c.steps) controller.ShowGroup(step.tag, 'form', step.modal, 0);
        std::vector<uint32_t> history;
        for (int i = 1; i <= controller.GetHistoryTop(); ++i) history.push_back(controller.GetHistoryEntry(i));
        EXPECT_EQ(history, c.history);
        EXPECT_EQ(forms.asked, c.asked);
        // Entry 0 stays 0 and is not a form; the history proper starts at index 1.
        EXPECT_EQ(controller.GetHistoryEntry(0), 0u);
        EXPECT_EQ(controller.GetLockCount(), 0);
    }
}

TEST_F(ControllerTest, AHistoryOfFortyFormsKeepsTheNewestThirtyTwo)
{
    CUIController controller;
    RecordingMaker forms('form');
    controller.AddGroupMaker(&forms);
    // Tags run from 'f000' + 1 to 'f000' + 40. The oldest eight drop out, so entry 1 holds 'f000'
    // + 9 and entry 32 holds 'f000' + 40, which is the 8 + i checked below.
    for (uint32_t n = 1; n <= 40; ++n) controller.ShowGroup('f000' + n, 'form', false, 0);
    EXPECT_EQ(controller.GetHistoryTop(), 32);
    EXPECT_EQ(controller.GetHistoryEntry(0), 0u);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(controller.GetHistoryEntry(i), 'f000' + 8u + i) << i;
    uint32_t tag = 'prev';
    // The top is form 40 at index 32, so 'prev' gives form 39 at index 31.
    EXPECT_EQ(controller.ResolveGroupTag(tag), 'f000' + 39u);
}

TEST_F(ControllerTest, AModalShowLocksAndTheFirstAcceptingMakerEndsTheSearch)
{
    CUIController controller;
    RecordingMaker refuses('none');
    RecordingMaker takes('dlog');
    RecordingMaker never('dlog');
    // Makers are asked in the order they were added. The first refuses the kind, the second
    // accepts, and the third must not be asked.
    controller.AddGroupMaker(&refuses);
    controller.AddGroupMaker(&takes);
    controller.AddGroupMaker(&never);
    controller.ShowGroup(D, 'dlog', true, 0);
    EXPECT_EQ(refuses.asked.size(), 1u);
    EXPECT_EQ(takes.lockedDuring, 1);
    EXPECT_TRUE(takes.wasModal);
    EXPECT_TRUE(never.asked.empty());
    // The lock was 1 inside the maker's call and has to be released again by the time ShowGroup
    // returns.
    EXPECT_EQ(controller.GetLockCount(), 0);
    EXPECT_EQ(controller.GetCurrentGroupTag(), D);
    EXPECT_EQ(controller.GetHistoryTop(), 0);
    // No maker takes an unknown tag: only the current tag changes.
    controller.ShowGroup('what', 'form', false, 0);
    EXPECT_EQ(controller.GetCurrentGroupTag(), 'what');
    EXPECT_EQ(controller.GetHistoryTop(), 0);

    // The second removal finds nothing and must be harmless. The dialog maker and the two
    // remaining recorders make three.
    controller.RemoveGroupMaker(&never);
    controller.RemoveGroupMaker(&never);
    EXPECT_EQ(controller.GetGroupMakers().size(), 3u);  // with the dialog maker
}

TEST_F(ControllerTest, SortedMakersGoInOrder)
{
    CUIController controller;
    controller.SetMakersSorted(true);
    // Added as 5, 1, 3 and expected as 1, 3, 5, behind the controller's own dialog maker.
    RecordingMaker five('x', 5), one('x', 1), three('x', 3);
    controller.AddGroupMaker(&five);
    controller.AddGroupMaker(&one);
    controller.AddGroupMaker(&three);
    const CUIGroupMakerList& makers = controller.GetGroupMakers();
    ASSERT_EQ(makers.size(), 4u);
    EXPECT_EQ(makers[0], &controller.GetDialogMaker());
    EXPECT_EQ(makers[1], &one);
    EXPECT_EQ(makers[2], &three);
    EXPECT_EQ(makers[3], &five);
}

TEST_F(ControllerTest, RegisteredKindsAreMadeOnce)
{
    CUIController controller;
    // Reset because the counter is shared by the whole program and the checks below expect an
    // exact number.
    gTestGroupsMade = 0;
    EXPECT_EQ(controller.FindGroup('tsfm'), nullptr) << "the registry is not loaded yet";
    controller.LoadDynamicRegistry();
    const size_t entries = controller.GetDynamicMakers().size();
    EXPECT_EQ(entries, static_cast<size_t>(gUIWindowRegistry.GetCount()));
    // Loading again must not add the entries a second time.
    controller.LoadDynamicRegistry();
    EXPECT_EQ(controller.GetDynamicMakers().size(), entries);

    // The first lookup calls the factory, starts the group, adds it to the controller's groups and
    // uses up its maker entry. Later lookups return the same pointer.
    CUIGroup* group = controller.FindGroup('tsfm');
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsStarted());
    EXPECT_EQ(controller.FindGroup('tsfm'), group);
    EXPECT_EQ(gTestGroupsMade, 1);
    EXPECT_EQ(controller.GetGroups().size(), 1u);
    EXPECT_EQ(controller.GetDynamicMakers().size(), entries - 1);
    // The group takes itself off the controller's list on destruction. Its maker entry is already
    // spent, so the next lookup gives null and the factory count stays at 1.
    delete group;
    EXPECT_TRUE(controller.GetGroups().empty());
    EXPECT_EQ(controller.FindGroup('tsfm'), nullptr);
    EXPECT_EQ(gTestGroupsMade, 1);

    // The alert joins the groups once, though it also adds itself.
    CUIGroup* alert = controller.FindGroup('lert');
    // The cast also gives null for a null pointer, so this covers both a missing group and one of
    // the wrong type.
    ASSERT_NE(dynamic_cast<CUIAlert*>(alert), nullptr);
    EXPECT_EQ(controller.GetGroups().size(), 1u);
    EXPECT_EQ(controller.FindGroup('unkn'), nullptr);
}

TEST_F(ControllerTest, ModesFollowTheSettings)
{
    struct Case {
        const char* name;
        bool windowed800;
        int32_t useDirect3D;
        int32_t windowedWidth;
        uint32_t fullScreenDriver;
    };
    const Case cases[] = {
        {"800 x 600 windowed", true, 0, 800, kModeDirectDraw},
        {"832 x 624 when 800 x 600 is missing", false, 0, 832, kModeDirectDraw},
        {"the renderer library", true, 1, 800, kModeRendererLibrary},
    };
    // These globals are not part of the fixture's reset, so the test saves them and writes them
    // back at the end.
    const int32_t savedX = gamePIXX, savedY = gamePIXY, savedBits = gameBitsPerPixel;
    const int32_t savedD3D = gRendererSettings.useDirect3D;
    gamePIXX = 800;
    gamePIXY = 600;
    gameBitsPerPixel = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old manager is destroyed before the new one is built. With the assignment alone, the
        // new constructor would run while the old manager still existed.
        mManager.reset();
        mManager = std::make_unique<TestVideoManager>(c.windowed800);
        gRendererSettings.useDirect3D = c.useDirect3D;
        CUIController controller;
        // With false the controller only picks its two modes; the last check of the loop confirms
        // that the display is still on the desktop.
        controller.ChooseModes(false);
        ASSERT_NE(controller.GetWindowedMode(), nullptr);
        EXPECT_EQ(controller.GetWindowedMode()->width(), c.windowedWidth);
        EXPECT_EQ(controller.GetWindowedMode()->driverBits(), 0u);
        ASSERT_NE(controller.GetFullScreenMode(), nullptr);
        // driverBits() gives the driver flags moved down by 16 bits, so they are shifted back up
        // to compare with the flag constants.
        EXPECT_EQ(controller.GetFullScreenMode()->driverBits() << 16, c.fullScreenDriver);
        EXPECT_EQ(mManager->currentMode(), mManager->desktopMode());
    }
    gamePIXX = savedX;
    gamePIXY = savedY;
    gameBitsPerPixel = savedBits;
    gRendererSettings.useDirect3D = savedD3D;
}

TEST_F(ControllerTest, ChooseModeLockAndFullScreen)
{
    const int32_t savedX = gamePIXX, savedY = gamePIXY, savedBits = gameBitsPerPixel;
    gamePIXX = 800;
    gamePIXY = 600;
    gameBitsPerPixel = 16;
    CUIController controller;
    // The list has no 8-bit mode of this size, and the controller settles for the 32-bit entry.
    controller.SetWindowMode(640, 480, 8);
    ASSERT_EQ(controller.GetWindowMode(), mode(640, 480, 32, kModeKindFullScreen));
    controller.ChooseModes(false);

    // While the lock is held ChooseMode returns 0 and leaves the display alone. The same call
    // returns 1 and switches once the lock is released.
    controller.Lock();
    EXPECT_EQ(controller.ChooseMode(), 0);
    EXPECT_EQ(mManager->currentMode(), mManager->desktopMode());
    controller.Unlock();

    // From the desktop: the window mode without a simulation.
    EXPECT_EQ(controller.ChooseMode(), 1);
    EXPECT_EQ(mManager->currentMode(), controller.GetWindowMode());
    EXPECT_FALSE(controller.GetDesktopFlag());
    // Back to the desktop.
    controller.ChooseMode();
    EXPECT_EQ(mManager->currentMode(), mManager->desktopMode());
    EXPECT_TRUE(controller.GetDesktopFlag());
    // A running simulation goes full screen, then to the windowed mode.
    gSimulationRunning = 1;
    controller.ChooseMode();
    EXPECT_EQ(mManager->currentMode(), controller.GetFullScreenMode());
    // The screen rectangle follows the new mode, 800 by 600.
    EXPECT_EQ(controller.GetScreen()->right, 800);
    EXPECT_EQ(controller.GetScreen()->bottom, 600);
    controller.ChooseMode();
    EXPECT_EQ(mManager->currentMode(), controller.GetWindowedMode());

    // Leaving and re-entering full screen.
    controller.ReenterFullScreen();
    EXPECT_EQ(mManager->currentMode(), controller.GetFullScreenMode());
    EXPECT_TRUE(controller.LeaveFullScreen());
    EXPECT_EQ(mManager->currentMode(), controller.GetWindowedMode());
    // The display is windowed by now, so there is nothing left to leave and the result is false.
    EXPECT_FALSE(controller.LeaveFullScreen());

    // Deactivated, the program gives the display back; activated, it returns.
    controller.ReenterFullScreen();
    controller.SetActive(false);
    EXPECT_EQ(mManager->currentMode(), mManager->desktopMode());
    // Deactivation stores the mode to come back to in gUIHiddenMode, and activation uses and
    // clears it.
    EXPECT_EQ(gUIHiddenMode, controller.GetFullScreenMode());
    EXPECT_FALSE(controller.IsShown());
    controller.SetActive(true);
    EXPECT_EQ(mManager->currentMode(), controller.GetFullScreenMode());
    EXPECT_EQ(gUIHiddenMode, nullptr);
    // The flag covers the next SetActive call in either direction: here it makes a deactivation
    // leave the full-screen mode in place.
    controller.SetSkipNextActivation(true);
    controller.SetActive(false);
    EXPECT_EQ(mManager->currentMode(), controller.GetFullScreenMode());

    gamePIXX = savedX;
    gamePIXY = savedY;
    gameBitsPerPixel = savedBits;
}

TEST_F(ControllerTest, TheScreenSaverRequestLeavesFullScreen)
{
    const int32_t savedX = gamePIXX, savedY = gamePIXY, savedBits = gameBitsPerPixel;
    gamePIXX = 800;
    gamePIXY = 600;
    gameBitsPerPixel = 16;
    CUIController controller;
    controller.ChooseModes(false);
    // The test has to start in full screen, or the screen saver request would have nothing to
    // leave.
    controller.SelectMode(controller.GetFullScreenMode());
    CVRKApp app;
    platform::SWindowMessage message;
    message.message = platform::WM_SYSCOMMAND;
    message.wParam = platform::SC_SCREENSAVE;
    // The display changes even though the call returns false, so the result does not tell whether
    // the mode was touched.
    EXPECT_FALSE(app.PreTranslateMessage(message));
    EXPECT_EQ(mManager->currentMode(), controller.GetWindowedMode());
    gamePIXX = savedX;
    gamePIXY = savedY;
    gameBitsPerPixel = savedBits;
}

TEST_F(ControllerTest, ChannelsAndControls)
{
    CUIController controller;
    // The group has 4 channels, so valid indices are 0 to 3 and index 4 is the first one outside.
    auto* group = new CUIGroup('grp1', 4, 'form', 0);
    controller.AddGroup(group);
    // Indices at or above the count are ignored.
    Probe outside;
    EXPECT_EQ(group->SetChannelObject(&outside, 4), nullptr);
    EXPECT_EQ(group->GetChannelObject(4), nullptr);
    // The callback fails the test if it ever runs, so the Dispatch to channel 4 below also proves
    // that it was not stored.
    group->SetChannelCallback(4, [](CUIGroup&, const SUIMessage&, int32_t) { FAIL(); });
    group->Dispatch(4, SUIMessage(SUIMessage::kPressed));
    group->SendToChannel(4, SUIMessage(SUIMessage::kPressed));
    group->Dispatch(-1, SUIMessage(SUIMessage::kPressed));

    {
        // The nested scopes fix the order of destruction: second goes first and hands the channel
        // back to first, and when first goes the channel is empty.
        Probe first;
        EXPECT_EQ(first.Attach(1, 'grp1'), group);
        EXPECT_EQ(first.GetPrevious(), nullptr);
        {
            Probe second;
            second.Attach(1, 'grp1');
            // Controls on one channel form a chain: the newest is the channel object and remembers
            // the one it replaced.
            EXPECT_EQ(second.GetPrevious(), &first);
            EXPECT_EQ(group->GetChannelObject(1), &second);
            // A reset through channel 1 clears the accepted flag and sends
            // the default background down the channel.
            group->SetAccepted(true);
            second.Send(SUIMessage(SUIMessage::kReset));
            EXPECT_FALSE(group->WasAccepted());
            // The reset itself does not come back to its sender; the background message is the
            // only one received.
            ASSERT_EQ(second.received, (std::vector<int32_t>{SUIMessage::kSetBackground}));
        }
        EXPECT_EQ(group->GetChannelObject(1), &first);
    }
    EXPECT_EQ(group->GetChannelObject(1), nullptr);

    // Controls that outlive their group make no call to it.
    auto* lower = new Probe;
    auto* upper = new Probe;
    lower->Attach(2, 'grp1');
    upper->Attach(2, 'grp1');
    delete group;
    EXPECT_EQ(upper->GetGroup(), nullptr);
    EXPECT_EQ(lower->GetGroup(), nullptr);
    delete upper;
    delete lower;
    EXPECT_TRUE(controller.GetGroups().empty());
}

// A group that lists two elements.
class ListingGroup : public CUIGroup {
public:
    ListingGroup() : CUIGroup('list', 4, 'form', 0) {}
    // One record is changed and added twice. The list has to keep copies, or the frame would
    // receive 8 twice instead of 7 and 8.
    bool FillElementList(SUIElementCreateList& list, int32_t) override
    {
        SUIElementCreate element;
        element.id = 7;
        list.Add(element);
        element.id = 8;
        list.Add(element);
        return true;
    }
    void OnElementsBuilt() override { built = true; }
    bool built = false;
};

class ElementProbe : public CUIControl {
public:
    // Messages carry pointers as integers: the element record in param2, the background name in
    // param1. The values are copied out at once, so the probe does not rely on the pointers after
    // the call.
    void Receive(const SUIMessage& message) override
    {
        if (message.code == SUIMessage::kCreateElement)
            ids.push_back(reinterpret_cast<const SUIElementCreate*>(message.param2)->id);
        if (message.code == SUIMessage::kSetBackground)
            background = reinterpret_cast<const char*>(message.param1);
    }
    std::vector<int32_t> ids;
    std::string background;
};

TEST_F(ControllerTest, BuildingElementsSendsEachRecordToTheFrame)
{
    CUIController controller;
    auto* group = new ListingGroup;
    controller.AddGroup(group);
    ElementProbe frame;
    frame.Attach(1, 'list');
    // The request goes up from the frame control to its group, which fills the list, sends one
    // create message per record back down the channel and then calls OnElementsBuilt.
    frame.Send(SUIMessage(SUIMessage::kBuildElements));
    EXPECT_EQ(frame.ids, (std::vector<int32_t>{7, 8}));
    EXPECT_TRUE(group->built);
    group->SetDefaultBackground();
    EXPECT_EQ(frame.background, "Def-Back.bmp");
    // A message built without arguments has 0 in param1 and param2 but -1 in param3 and param5.
    SUIMessage fresh;
    EXPECT_EQ(fresh.param1, 0);
    EXPECT_EQ(fresh.param2, 0);
    EXPECT_EQ(fresh.param3, -1);
    EXPECT_EQ(fresh.param5, -1);
}

TEST_F(ControllerTest, CancelGoesBackOnAFormAndClosesADialog)
{
    CUIController controller;
    RecordingMaker forms('form');
    controller.AddGroupMaker(&forms);
    auto* formA = new CUIGroup(A, 4, 'form', 0);
    auto* formB = new CUIGroup(B, 4, 'form', 0);
    controller.AddGroup(formA);
    controller.AddGroup(formB);
    controller.ShowGroup(A, 'form', false, 0);
    controller.ShowGroup(B, 'form', false, 0);
    // The history is A, B, so cancelling on a form acts like 'prev': the maker is asked for A and
    // the history shrinks to one entry.
    formB->Dispatch(CUIGroup::kCancelChannel, SUIMessage(SUIMessage::kPressed));
    EXPECT_EQ(forms.asked.back(), A);
    EXPECT_EQ(controller.GetHistoryTop(), 1);

    auto* dialog = new CUIGroup(D, 4, 'dlog', 1);
    controller.AddGroup(dialog);
    Probe frame;
    frame.Attach(1, D);
    // Set beforehand, so that WasCancelled can only come from the cancel press itself.
    dialog->SetAccepted(true);
    dialog->Dispatch(CUIGroup::kCancelChannel, SUIMessage(SUIMessage::kPressed));
    EXPECT_EQ(frame.received, (std::vector<int32_t>{SUIMessage::kClose}));
    EXPECT_TRUE(dialog->WasCancelled());
    // Still the three requests from the forms (A, B, A): cancelling a dialog shows no other group.
    EXPECT_EQ(forms.asked.size(), 3u);

    // Accepting saves the settings, closes and sets the flag.
    ::mkdir("system", 0755);
    // The settings are written to a file inside the folder made just above. The frame gets a
    // second message, the close for this press.
    dialog->Dispatch(CUIGroup::kAcceptChannel, SUIMessage(SUIMessage::kPressed));
    EXPECT_TRUE(dialog->WasAccepted());
    EXPECT_EQ(frame.received.size(), 2u);
    EXPECT_TRUE(std::ifstream("system/zav.ini").good());

    // Another kind does nothing on cancel.
    auto* other = new CUIGroup('othr', 4, 'lert', 0);
    controller.AddGroup(other);
    other->Dispatch(CUIGroup::kCancelChannel, SUIMessage(SUIMessage::kPressed));
    EXPECT_EQ(forms.asked.size(), 3u);
}

// A dialog that presses keys while it runs and counts its runs.
class KeyDialog : public CUIModalDialog {
public:
    KeyDialog() : CUIModalDialog('keyd', 4) {}
    int RunWithoutLibrary() override
    {
        ++runs;
        // Every key is marked as held during the run, so the caller can see which ones RunModal
        // clears afterwards.
        std::memset(gKeyState, 1, sizeof gKeyState);
        if (quitInside) gQuit = 1;
        return 7;
    }
    int runs = 0;
    bool quitInside = false;
};

TEST_F(ControllerTest, RunModalShowsTheDialogAndLetsGoOfTheKeys)
{
    CUIController controller;
    RecordingMaker forms('form');
    controller.AddGroupMaker(&forms);
    controller.ShowGroup(A, 'form', false, 0);
    {
        KeyDialog dialog;
        // Constructing the dialog under a live controller is enough to add it to the groups.
        EXPECT_EQ(controller.GetGroups().size(), 1u);
        EXPECT_EQ(dialog.RunModal(), 7);
        EXPECT_EQ(dialog.runs, 1);
        // RunModal releases only the first 128 entries; the upper half keeps what the dialog left
        // there.
        for (int key = 0; key < 128; ++key) EXPECT_EQ(gKeyState[key], 0) << key;
        for (int key = 128; key < 256; ++key) EXPECT_EQ(gKeyState[key], 1) << key;
        // Running the dialog must not touch the form history, and no group may stay visible
        // afterwards.
        EXPECT_EQ(controller.GetHistoryTop(), 1);
        EXPECT_EQ(controller.GetHistoryEntry(1), A);
        EXPECT_TRUE(controller.GetVisibleGroups().empty());
    }
    EXPECT_TRUE(controller.GetGroups().empty());
    std::memset(gKeyState, 0, sizeof gKeyState);
}

TEST_F(ControllerTest, RunModalLeavesFullScreenAndComesBackUnlessQuitting)
{
    const int32_t savedX = gamePIXX, savedY = gamePIXY, savedBits = gameBitsPerPixel;
    gamePIXX = 800;
    gamePIXY = 600;
    gameBitsPerPixel = 16;
    CUIController controller;
    controller.ChooseModes(false);
    KeyDialog dialog;
    controller.SelectMode(controller.GetFullScreenMode());
    dialog.RunModal();
    EXPECT_EQ(mManager->currentMode(), controller.GetFullScreenMode());
    // gQuit becomes 1 while the dialog is open, so RunModal does not go back to full screen and
    // the display stays in the windowed mode.
    dialog.quitInside = true;
    dialog.RunModal();
    EXPECT_EQ(mManager->currentMode(), controller.GetWindowedMode());
    dialog.quitInside = false;
    controller.ReenterFullScreen();
    dialog.SetRestoreFullScreen(false);
    dialog.RunModal();
    EXPECT_EQ(mManager->currentMode(), controller.GetWindowedMode());
    std::memset(gKeyState, 0, sizeof gKeyState);
    gamePIXX = savedX;
    gamePIXY = savedY;
    gameBitsPerPixel = savedBits;
}

TEST_F(ControllerTest, AnAlertUnderTheControllerStillShowsItsText)
{
    CUIController controller;
    showAlert("Under the controller.");
    ASSERT_EQ(platform::headlessMessageBoxes().shown().size(), 1u);
    EXPECT_EQ(platform::headlessMessageBoxes().shown()[0].text, "Under the controller.");
    // The alert made for this call must be gone from the controller once showAlert returns.
    EXPECT_TRUE(controller.GetGroups().empty());
}

TEST_F(ControllerTest, TheControllerStandsBehindTheHooksWhileItExists)
{
    // The checks below need a controller that is the first one, so none may be left over from an
    // earlier test.
    ASSERT_EQ(gUIController, nullptr);
    {
        CUIController controller;
        EXPECT_EQ(gUIController, &controller);
        // A second controller does not take over the global pointer from the first.
        CUIController second;
        EXPECT_EQ(gUIController, &controller);
        EXPECT_TRUE(hasUIController());
        EXPECT_FALSE(redisplayUI()) << "no current group yet";
        ASSERT_NE(gMainFrameHooks.mayClose, nullptr);
        // The controller installs its own close handler, which still agrees to close and sets
        // gQuit to 1.
        EXPECT_NE(gMainFrameHooks.mayClose, &acceptQuitRequest);
        EXPECT_TRUE(gMainFrameHooks.mayClose());
        EXPECT_EQ(gQuit, 1);
        gQuit = 0;
        controller.SetWindowMode(640, 480, 16);
        // 640 x 480 x 16 is not listed: the display's current mode stands in.
        EXPECT_EQ(controller.GetWindowMode(), nullptr);
        EXPECT_EQ(gMainFrameHooks.currentUIMode(), mManager->desktopMode());
        controller.SetWindowMode(832, 624, 16);
        EXPECT_EQ(gMainFrameHooks.currentUIMode(), mode(832, 624, 16, kModeKindFullScreen));
        EXPECT_NE(gConsoleHooks.beginConsoleScreen, nullptr);
        EXPECT_NE(gVideoModeHooks.leaveGameModeForDialog, nullptr);
        controller.ShowGroup('anyt', 'form', false, 0);
        EXPECT_TRUE(redisplayUI());
        EXPECT_TRUE(controller.RequestQuit());
        gQuit = 0;
    }
    // Destruction undoes what was installed: the close hook returns to acceptQuitRequest and the
    // others to null.
    EXPECT_EQ(gUIController, nullptr);
    EXPECT_EQ(gMainFrameHooks.mayClose, &acceptQuitRequest);
    EXPECT_EQ(gMainFrameHooks.currentUIMode, nullptr);
    EXPECT_EQ(gConsoleHooks.beginConsoleScreen, nullptr);
    EXPECT_EQ(gConsoleHooks.endConsoleScreen, nullptr);
    EXPECT_EQ(gVideoModeHooks.leaveGameModeForDialog, nullptr);
    EXPECT_FALSE(hasUIController());
}

TEST_F(ControllerTest, StartLoadsTheRegistryAndMakesTheHelper)
{
    CUIController controller;
    EXPECT_EQ(controller.GetHelper(), nullptr);
    // Without a helper there is nothing to hand the document to, so the call reports failure.
    EXPECT_FALSE(controller.OpenDocument("x"));
    controller.Start();
    EXPECT_NE(dynamic_cast<CWinUIHelper*>(controller.GetHelper()), nullptr);
    // Start picks the plain 800 x 600 entry, not one of the two with a driver flag.
    EXPECT_EQ(controller.GetWindowMode(), mode(800, 600, 16, kModeKindFullScreen));
    EXPECT_TRUE(controller.GetDesktopFlag());
    EXPECT_FALSE(controller.GetDynamicMakers().empty());
    CUIGroup* group = controller.FindGroup('tsfm');
    ASSERT_NE(group, nullptr);
    controller.Stop();
    // Stop ends the group's started state but does not delete it, so the pointer can still be read
    // here.
    EXPECT_FALSE(group->IsStarted());
    EXPECT_EQ(controller.ShowFrame(), 1);
}

TEST_F(ControllerTest, OpenDocumentHandsThePathToXdgOpenAsOneArgument)
{
    // A fake opener first on PATH writes its arguments, one a line.
    const std::string bin = mFolder.file("bin");
    ::mkdir(bin.c_str(), 0755);
    const std::string log = mFolder.file("opened.txt");
    {
        std::ofstream script(bin + "/xdg-open");
        // The script prints the argument count first and then each argument on its own line, which
        // is the order the log is read in below.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << log << "'\n";
    }
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);

    CUIController controller;
    auto* helper = static_cast<CWinUIHelper*>(controller.CreateHelper());
    controller.SetHelper(helper);
    // The spaces, semicolon and quotes would be split or interpreted by a shell. A count of 1 and
    // an unchanged string show that the path arrives as a single argument.
    const std::string path = "/tmp/my maps; rm -rf x/it's \"here\".pdf";
    EXPECT_TRUE(controller.OpenDocument(path.c_str()));
    // The opener runs on its own, so the log can only be read after it has finished.
    helper->WaitForOpeners();
    std::ifstream in(log);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, path);

    // Without an opener on PATH it does not start.
    ::setenv("PATH", (mFolder.file("nothing")).c_str(), 1);
    EXPECT_FALSE(controller.OpenDocument("/tmp/x.pdf"));
    ::setenv("PATH", savedPath.c_str(), 1);
}

TEST(UIFontManager, OverridesFromTheFontsSection)
{
    test_support::TempFolder folder;
    // Numbering has to be continuous: keys 1 to 3 are read, 4 is missing, and 5 is therefore
    // ignored. Only the first four characters of an ID count, so tallXX matches the tag 'tall'.
    folder.write("fonts.ini",
                 "[Fonts]\n"
                 "FontOverrideID1=tallXX\nFontOverrideName1=DejaVu Sans\nFontOverrideSize1=14\n"
                 "FontOverrideID2=mono\nFontOverrideName2=Mono Face\n"
                 "FontOverrideID3=tall\nFontOverrideName3=Other\nFontOverrideSize3=9\n"
                 "FontOverrideID5=skip\nFontOverrideName5=Never\n");
    CUIFontManager manager;
    // Starting values that differ from any override show that a failed lookup leaves both
    // arguments untouched.
    VRKStr face = "unchanged";
    int16_t size = 5;
    EXPECT_FALSE(manager.ApplyOverride('tall', face, size));
    EXPECT_STREQ(face.getText(), "unchanged");
    EXPECT_EQ(size, 5);

    manager.LoadOverrides(folder.file("fonts.ini"));
    ASSERT_EQ(manager.GetOverrides().size(), 3u);
    struct Case {
        uint32_t tag;
        bool found;
        const char* face;
        int16_t size;
    };
    const Case cases[] = {
        {'tall', true, "DejaVu Sans", 14},  // the first of two wins
        {'mono', true, "Mono Face", 0},     // no size key
        {'skip', false, "", 0},             // after a gap
    };
    for (const Case& c : cases) {
        VRKStr got;
        // Starts at -1, so the 0 expected for 'mono' must have been written by the lookup.
        int16_t gotSize = -1;
        EXPECT_EQ(manager.ApplyOverride(c.tag, got, gotSize), c.found);
        if (!c.found) continue;
        EXPECT_STREQ(got.getText(), c.face);
        EXPECT_EQ(gotSize, c.size);
    }

    // Keys 1 and 3 without 2: one override.
    folder.write("gap.ini", "[Fonts]\nFontOverrideID1=aaaa\nFontOverrideID3=cccc\n");
    // Loading replaces the earlier list: the result is 1, not the old three plus one.
    manager.LoadOverrides(folder.file("gap.ini"));
    EXPECT_EQ(manager.GetOverrides().size(), 1u);
}

TEST(UIFontManager, TheProgramsManagerIsThereFromTheStartAndEmpty)
{
    EXPECT_EQ(gUIFontManager, &gUIFontManagerInstance);
    VRKStr face;
    // The size is a 32-bit integer here, while the test above passes a 16-bit one; both forms have
    // to be accepted.
    int32_t size = 0;
    EXPECT_FALSE(gUIFontManager->FindOverride('tall', face, size));
}

}  // namespace

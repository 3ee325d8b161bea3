// The program's modal run: a dialog started by the application stays up,
// drawn over the frame, until one of its buttons is clicked; the click's
// button decides how it closed. The log book's New and Open ask the
// program's file dialog.
#include "shell/ui/ui_modal_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/video_window.h"
#include "render/video/frame_bridge.h"
#include "shell/app/document.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/ui/ui_alert.h"
#include "shell/ui/ui_controller.h"
#include "shell/ui/ui_log_book.h"
#include "support/headless_app.h"

namespace {

// Its single frame raises the quit flag, so Run ends after a short loop. TearDown uses this to put
// the application through its normal shut-down.
class QuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

class ModalRunTest : public test_support::HeadlessAppTest {
protected:
    // The three global hooks are copied before installModalDialogs replaces them, so TearDown can
    // put them back. The controller is made before InitInstance, so start-up already finds it. A
    // failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        mHooks = gUILibraryHooks;
        mFileDialog = gLogBookFileDialog;
        mProgramFileDialog = gFileDialogHook;
        mController = std::make_unique<CUIController>();
        mApp = std::make_unique<QuitAtOnce>();
        installModalDialogs();
        ASSERT_TRUE(mApp->InitInstance());
        // What start-up left in the queue is not the test's.
        platform::SWindowMessage message;
        while (platform::peekMessage(message)) platform::dispatchMessage(message);
    }
    // ClosingTheProgramEndsTheDialogCancelled leaves gQuit at 1, so the flag is cleared before the
    // last Run. The application is destroyed before the controller it ran under, and the hooks go
    // back only after both are gone.
    void TearDown() override
    {
        gQuit = 0;
        mApp->Run();
        mApp.reset();
        mController.reset();
        gUILibraryHooks = mHooks;
        gLogBookFileDialog = mFileDialog;
        gFileDialogHook = mProgramFileDialog;
        HeadlessAppTest::TearDown();
    }

    // Queues a click at the centre of the dialog's element of that id, as
    // the dialog will lay it out.
    static void clickOn(CUIModalDialog& dialog, int32_t id)
    {
        // The group is built here only to learn where the button will be. The elements are cleared
        // afterwards, so this trial build leaves none behind in the dialog.
        dialog.BuildGroup(dialog);
        for (const SUIElementCreate& element : dialog.GetElements()) {
            // An id that no element carries queues nothing, and the dialog would then get no click
            // to close it.
            if (element.id != id) continue;
            const SUIRect rect = modalElementRect(dialog, element, frameWidth(), frameHeight());
            clickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        }
        dialog.ClearElements();
    }
    // The press carries MK_LBUTTON because the button is down at that moment, and the release
    // carries 0. Both are only queued, so they take effect when the modal run reads them.
    static void clickAt(int32_t x, int32_t y)
    {
        platform::postMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::packPoint(x, y));
        platform::postMessage(platform::WM_LBUTTONUP, 0, platform::packPoint(x, y));
    }
    // Peeking takes a message off the queue, as the draining loop in SetUp relies on, so a failed
    // check also swallows one message.
    static bool queueEmpty()
    {
        platform::SWindowMessage message;
        return !platform::peekMessage(message);
    }

    SUILibraryHooks mHooks;
    std::string (*mFileDialog)(bool) = nullptr;
    FileDialogHook mProgramFileDialog;
    std::unique_ptr<CUIController> mController;
    std::unique_ptr<QuitAtOnce> mApp;
};

TEST_F(ModalRunTest, TheProgramInstallsTheModalRunAndTheLogBooksFileDialog)
{
    // The window stack's modal run has the same name; the UI library's is meant.
    EXPECT_EQ(gUILibraryHooks.runModal, static_cast<int (*)(CUIModalDialog&)>(&runModalDialog));
    ASSERT_NE(gLogBookFileDialog, nullptr);
    // clickOn places the button by the frame's size, so the other tests need a real frame.
    ASSERT_GT(frameWidth(), 0);
}

TEST_F(ModalRunTest, ADialogStaysUntilItsButtonIsClicked)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CUIModalDialog>()> make;
        int32_t button;
        bool accepted;
    } cases[] = {
        {"alert OK", [] {
             // The alert's OK button sits on the cancel channel, so clicking it closes the alert
             // as not accepted.
             auto alert = std::make_unique<CUIAlert>();
             alert->SetContents("Log Book could not be opened.", nullptr, CUIAlert::kButtonOk, CUIAlert::kSmall);
             return std::unique_ptr<CUIModalDialog>(std::move(alert));
         }, CUIGroup::kCancelChannel, false},
        {"log book OK", [] { return std::unique_ptr<CUIModalDialog>(new CUILogBook()); }, CUIGroup::kAcceptChannel,
         true},
        {"log book Cancel", [] { return std::unique_ptr<CUIModalDialog>(new CUILogBook()); },
         CUIGroup::kCancelChannel, false},
        {"details OK", [] { return std::unique_ptr<CUIModalDialog>(new CUILogBookDetails()); },
         CUIGroup::kAcceptChannel, true},
    };
    // The whole input is queued before RunModal starts, with the button's click last. An empty
    // queue afterwards therefore proves that the earlier messages did not end the run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CUIModalDialog> dialog = c.make();
        // A click beside the dialog and a key press leave it up; only the
        // button's click closes it.
        clickAt(0, 0);
        platform::postMessage(platform::WM_KEYDOWN, 13, 0);
        clickOn(*dialog, c.button);
        const int result = dialog->RunModal();
        EXPECT_TRUE(queueEmpty()) << "the dialog returned before its button was clicked";
        EXPECT_EQ(dialog->WasAccepted(), c.accepted);
        EXPECT_EQ(result, c.accepted ? CUIModalDialog::kResultOk : CUIModalDialog::kResultCancel);
        // Closing a dialog must neither quit the program nor leave a group visible on the
        // controller.
        EXPECT_EQ(gQuit, 0);
        EXPECT_TRUE(mController->GetVisibleGroups().empty());
    }
}

// No button is clicked here. The close message must both end the modal run as cancelled and leave
// gQuit set, so that the program's own loop ends too.
TEST_F(ModalRunTest, ClosingTheProgramEndsTheDialogCancelled)
{
    CUILogBook book;
    platform::postMessage(platform::WM_CLOSE);
    EXPECT_EQ(book.RunModal(), CUIModalDialog::kResultCancel);
    EXPECT_FALSE(book.WasAccepted());
    EXPECT_EQ(gQuit, 1);
}

TEST_F(ModalRunTest, TheLogBooksNewAndOpenAskTheProgramsFileDialogUnderLogBooks)
{
    // The extension is added only when the last part of the path has none: the dot in the folder
    // v1.2 does not count. An empty or absent choice stays empty and does not become ".log".
    struct Case {
        std::optional<std::string> chosen;
        std::string expected;
    } cases[] = {
        {std::string("Log Books\\Trips"), "Log Books\\Trips.log"},
        {std::string("Log Books\\Trips.log"), "Log Books\\Trips.log"},
        {std::string("C:\\v1.2\\Trips"), "C:\\v1.2\\Trips.log"},
        {std::string(), ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::string folder;
        // Both flags start at the opposite of what is expected, so the checks pass only if the
        // hook really ran and was handed false.
        bool asked = false;
        bool save = true;
        // The hook refers to this round's locals and is valid only until the round ends. The next
        // round replaces it, and TearDown restores the program's own.
        gFileDialogHook = [&](bool newFile, const std::string& initial) {
            asked = true;
            save = newFile;
            folder = initial;
            return c.chosen;
        };
        EXPECT_EQ(gLogBookFileDialog(false), c.expected);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(save);
        EXPECT_EQ(folder, "Log Books");
    }
}

} // namespace

// The document's commands, the form register and the forms ShowForm makes.
#include "shell/app/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "foundation/time/frame_time.h"
#include "platform/video_window.h"
#include "render/video/frame_buffer.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/form_register.h"
#include "shell/app/form_view.h"
#include "shell/controls/key_state.h"
#include "shell/startup/sample_data.h"
#include "shell/ui/ui_controller.h"
#include "shell/app/vrk_app.h"
#include "shell/app/vrk_view.h"
#include "counting_doc.h"
#include "support/temp_folder.h"

namespace {

// Replaces the file dialog by a hook that logs the request and returns a prepared answer, and
// resets the global key and simulation state through which the document passes its commands on.
class DocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        gSimulationRunning = 0;
        // Any value but 0 will do: a frame time of 0 counts as paused.
        gFrameTime = 100;
        mSavedHook = gFileDialogHook;
        // The hook captures this fixture, so TearDown has to put the saved one back before the
        // fixture is destroyed.
        gFileDialogHook = [this](bool save, const std::string& folder) {
            asked.push_back({save, folder});
            return answer;
        };
    }
    void TearDown() override
    {
        gFileDialogHook = mSavedHook;
        gSimulationRunning = 0;
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
    }

    CountingDoc doc;
    // Empty stands for a cancelled dialog, which is also the state a test starts with.
    std::optional<std::string> answer;
    // One entry for each dialog shown: true for saving or false for opening, then the folder
    // offered.
    std::vector<std::pair<bool, std::string>> asked;

private:
    FileDialogHook mSavedHook;
};

TEST_F(DocumentTest, OpenLoadsAtOnceOrThroughF3WhileRunning)
{
    answer = "C:\\zav\\data\\flight";
    EXPECT_TRUE(doc.OnCommand(kCommandFileOpen));
    // The answer had no extension, so the document added one.
    EXPECT_EQ(doc.GetFileName(), "C:\\zav\\data\\flight.sit");
    EXPECT_EQ(doc.opened, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].first);

    // While the simulation runs, Open only stores the name and marks the F3 key; the count of
    // loads stays at 1.
    gSimulationRunning = 1;
    answer = "other.sit";
    doc.OnCommand(kCommandFileOpen);
    EXPECT_EQ(doc.GetFileName(), "other.sit");
    EXPECT_EQ(doc.opened, 1);
    EXPECT_EQ(gKeyState[kScanF3], 0x63);

    // Cancelled: the name stays.
    answer.reset();
    doc.OnCommand(kCommandFileOpen);
    EXPECT_EQ(doc.GetFileName(), "other.sit");
}

TEST_F(DocumentTest, SaveWithoutANameIsSaveAs)
{
    gSimulationRunning = 1;
    // Saving has to clear the S key's state, so it is set beforehand.
    gKeyState[kScanS] = 1;
    answer = "saved";
    doc.OnCommand(kCommandFileSave);
    EXPECT_EQ(gKeyState[kScanS], 0);
    EXPECT_EQ(doc.GetFileName(), "saved.sit");
    EXPECT_EQ(doc.saved, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].first);
    // The document has a name now, so this save asks nothing and the dialog count stays at 1.
    doc.OnCommand(kCommandFileSave);
    EXPECT_EQ(doc.saved, 2);
    EXPECT_EQ(asked.size(), 1u);
    // A cancelled Save As neither saves nor touches the name.
    answer.reset();
    doc.OnCommand(kCommandFileSaveAs);
    EXPECT_EQ(doc.saved, 2);
    EXPECT_EQ(doc.GetFileName(), "saved.sit");
}

TEST_F(DocumentTest, CommandStates)
{
    // Only Open can be used without a running simulation; the other commands follow
    // gSimulationRunning.
    const struct {
        uint32_t id;
        bool enabledIdle;
        bool enabledRunning;
    } cases[] = {{kCommandFileOpen, true, true},
                 {kCommandFileSave, false, true},
                 {kCommandFileSaveAs, false, true},
                 {kCommandEscape, false, true},
                 {kCommandPause, false, true}};
    for (const auto& c : cases) {
        gSimulationRunning = 0;
        EXPECT_EQ(doc.GetCommandState(c.id)->enabled, c.enabledIdle) << c.id;
        gSimulationRunning = 1;
        EXPECT_EQ(doc.GetCommandState(c.id)->enabled, c.enabledRunning) << c.id;
    }
    // An unknown id yields no state at all, unlike a disabled command, whose state exists with
    // enabled false.
    EXPECT_FALSE(doc.GetCommandState(1234).has_value());
    EXPECT_FALSE(doc.OnCommand(1234));
    EXPECT_FALSE(doc.GetCommandState(kCommandPause)->checked);
    // Pause has no flag of its own here: its check mark appears when the frame time is 0.
    gFrameTime = 0;
    EXPECT_TRUE(doc.GetCommandState(kCommandPause)->checked);

    // A disabled command does nothing.
    gSimulationRunning = 0;
    doc.OnCommand(kCommandEscape);
    EXPECT_EQ(gKeyState[kScanEscape], 0);
    gSimulationRunning = 1;
    doc.OnCommand(kCommandEscape);
    EXPECT_EQ(gKeyState[kScanEscape], 1);
    // The simulation is still running at this point, and the frame refuses to close.
    EXPECT_FALSE(doc.CanCloseFrame());
}

// A controller in a full-screen mode that it leaves for the file dialog.
class FullScreenController : public CUIController {
public:
    // Returning true reports that full screen was really left, so the document has to call
    // ReenterFullScreen once its dialog is done.
    bool LeaveFullScreen() override
    {
        ++left;
        return true;
    }
    void ReenterFullScreen() override { ++reentered; }
    int left = 0;
    int reentered = 0;
};

TEST_F(DocumentTest, ACancelledDialogKeepsTheNameAndReturnsToFullScreen)
{
    FullScreenController controller;
    // Nothing assigns the pointer here: constructing a controller is enough to make it the current
    // one.
    ASSERT_EQ(gUIController, &controller);
    doc.SetFileName("kept.sit");
    gSimulationRunning = 1;
    // The fixture's answer is still empty, so both dialogs are cancelled. Each command must leave
    // and re-enter full screen once, which makes the two counts below.
    for (uint32_t command : {kCommandFileOpen, kCommandFileSaveAs}) {
        doc.OnCommand(command);
        EXPECT_EQ(doc.GetFileName(), "kept.sit") << command;
    }
    EXPECT_EQ(controller.left, 2);
    EXPECT_EQ(controller.reentered, 2);
    EXPECT_EQ(doc.opened + doc.saved, 0);
    // A cancelled Open must not request a load either, even though the simulation runs.
    EXPECT_EQ(gKeyState[kScanF3], 0);
}

TEST(SituationExtension, AddedOnlyWithoutOne)
{
    EXPECT_EQ(withSituationExtension("a"), "a.sit");
    EXPECT_EQ(withSituationExtension("a.brk"), "a.brk");
    // The dot belongs to the folder, so only the part after the last backslash is searched for an
    // extension.
    EXPECT_EQ(withSituationExtension("dir.x\\a"), "dir.x\\a.sit");
}

TEST(DocTemplate, MakesOneDocument)
{
    CVRKDocTemplate docTemplate;
    EXPECT_EQ(docTemplate.GetDocument(), nullptr);
    CVRKDoc* doc = docTemplate.CreateNewDocument();
    ASSERT_NE(doc, nullptr);
    // A second request returns the existing document instead of making another.
    EXPECT_EQ(docTemplate.CreateNewDocument(), doc);
}

// Differs from the built-in factories, so comparing function addresses shows whether an entry was
// replaced.
std::unique_ptr<CVRKView> makeOtherView() { return std::make_unique<CVRKView>(); }

TEST(FormRegister, KeepsOneEntryAnId)
{
    CVRKFormRegister forms;
    forms.RegisterForms();
    EXPECT_EQ(forms.GetCount(), 4u);
    ASSERT_NE(forms.FindForm(1000), nullptr);
    EXPECT_EQ(forms.FindForm(1000)->GetViewClass(), &createDefaultFormView);
    EXPECT_EQ(forms.FindForm(5), nullptr);
    // Id 1000 is taken: the call returns the existing entry with its old factory, and the new
    // factory is ignored.
    CVRKFormRegisterEntry* entry = forms.AddForm(1000, makeOtherView);
    EXPECT_EQ(entry->GetViewClass(), &createDefaultFormView);
    // The same rule holds for a ready-made entry: what comes back is the registered one for 1001,
    // not the object passed in.
    EXPECT_EQ(forms.AddEntry(new CVRKFormRegisterEntry(1001, makeOtherView))->GetViewClass(), &createVRKView);
    EXPECT_EQ(forms.AddEntry(nullptr), nullptr);
    EXPECT_EQ(forms.RemoveForm(77), nullptr);
    // The rejected additions and the removal of an unknown id changed nothing, so the four
    // built-in forms are still there.
    EXPECT_EQ(forms.GetCount(), 4u);
    EXPECT_NE(forms.RemoveForm(1002), nullptr);
    EXPECT_EQ(forms.FindForm(1002), nullptr);
    forms.RemoveAllForms();
    EXPECT_EQ(forms.GetCount(), 0u);
}

// Asks for another form while being constructed, so that showing it must end on form 1002.
class RedirectingForm : public CVRKFormView {
public:
    RedirectingForm() { SetRedirectForm(1002); }
};
std::unique_ptr<CVRKView> makeRedirectingForm() { return std::make_unique<RedirectingForm>(); }

// The splash form's images in the UI folder of a folder of its own.
class FormsTest : public testing::Test {
protected:
    // The image files are written before a form is made, since the splash form loads them from the
    // UI folder under the current one.
    void SetUp() override
    {
        std::vector<uint8_t> palette(768, 0);
        auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
            mFolder.write("UI/" + name, std::string(bytes.begin(), bytes.end()));
        };
        write("splash.bmp", sampleSplash(palette));
        // The continue button, 1120, gets a 100 x 30 image and the others 20 x 20.
        for (const SButtonFace& face : kSplashButtonFaces)
            write(face.image, face.id == 1120 ? sampleButtonImage(palette, 100, 30) : sampleButtonImage(palette, 20, 20));
        mForms.RegisterForms();
        gFormRegister = &mForms;
    }
    // The global points at a member of this fixture and must not outlive it.
    void TearDown() override { gFormRegister = nullptr; }

    test_support::TempFolder mFolder;
    // Members are constructed in the order of declaration, so mFolder exists when its path is used
    // here; destruction runs the other way round.
    test_support::CurrentFolder mInside{mFolder.path()};
    CVRKFormRegister mForms;
};

TEST_F(FormsTest, ShowFormMakesTheRegisteredView)
{
    CVRKApp app;
    app.ShowForm(1000);
    ASSERT_NE(gActiveFormView, nullptr);
    EXPECT_NE(dynamic_cast<CVRKDefaultFormView*>(app.GetActiveView()), nullptr);
    EXPECT_EQ(gActiveFormView, app.GetActiveView());
    app.ShowForm(4711);  // unregistered: the plain view
    EXPECT_EQ(gActiveFormView, nullptr);
    ASSERT_NE(app.GetActiveView(), nullptr);
    EXPECT_FALSE(app.GetActiveView()->IsFormView());

    // The id that ends up current is the redirect's target, 1002, and not the 3000 asked for.
    mForms.AddForm(3000, makeRedirectingForm);
    app.ShowForm(3000);
    EXPECT_EQ(app.GetCurrentFormId(), 1002);
}

TEST_F(FormsTest, ContinueShowsForm1001WhichGoesBackTo1000)
{
    CVRKApp app;
    app.ShowForm(1000);
    ASSERT_NE(gActiveFormView, nullptr);
    CUISimpleButton* next = gActiveFormView->FindButton(1120);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(gActiveFormView->FindButton(2000), nullptr);
    ASSERT_NE(gActiveFormView->FindButton(2001), nullptr);
    const SButtonRect rect = next->GetRect();
    // Pressing only gives the button the focus; its command is sent on the release over it. One
    // pixel in from the corner lies inside the rectangle.
    gActiveFormView->OnMouseButton(rect.left + 1, rect.top + 1, true);
    EXPECT_EQ(gActiveFormView->GetFocus(), next);
    gActiveFormView->OnMouseButton(rect.left + 1, rect.top + 1, false);
    // The click only notes the wanted form. The switch waits for ShowPendingForm, so the view is
    // not replaced while its own mouse handler is still running.
    EXPECT_EQ(app.pendingForm(), 1001);
    app.ShowPendingForm();
    EXPECT_EQ(app.pendingForm(), -1);
    // Form 1001 sends the application back to 1000, so the history holds 1000 just once.
    EXPECT_EQ(app.GetCurrentFormId(), 1000);
    EXPECT_NE(dynamic_cast<CVRKDefaultFormView*>(app.GetActiveView()), nullptr);
    EXPECT_EQ(app.formHistory(), (std::vector<int32_t>{1000}));
}

// An application with its document, as start-up makes it.
class DocumentApp : public CVRKApp {
public:
    // With the template registered, tests can destroy and rebuild the views through it while the
    // document stays.
    DocumentApp()
    {
        RegisterDocTemplate();
        SetDocument(CreateDocument());
    }
};

TEST_F(FormsTest, ViewsComeAndGoWhileTheDocumentStays)
{
    DocumentApp app;
    CVRKDoc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app.CreateDocument(), doc) << "one document for the whole run";
    EXPECT_EQ(app.GetViewWindowHandle(), nullptr);
    app.ShowForm(1000);
    EXPECT_EQ(doc->GetFirstView(), app.GetActiveView());
    EXPECT_EQ(doc->GetViewCount(), 1u);
    EXPECT_EQ(app.GetViewWindowHandle(), app.GetActiveView());
    // A form view is listed in gActiveFormView; gActiveViewWnd stays null unless there is a view
    // window to receive input.
    app.UpdateActiveView(nullptr);
    EXPECT_EQ(gActiveFormView, app.GetActiveView());
    EXPECT_EQ(gActiveViewWnd, nullptr) << "the splash form hosts no inner window";

    // Destroying the views must clear every global that could still point at one, while the
    // document itself stays alive.
    app.GetDocTemplate()->DestroyViews();
    EXPECT_EQ(doc->GetViewCount(), 0u);
    EXPECT_EQ(app.GetActiveView(), nullptr);
    EXPECT_EQ(gActiveFormView, nullptr);
    EXPECT_EQ(gActiveViewWnd, nullptr);
    EXPECT_EQ(gMessageOwner, nullptr);
    EXPECT_EQ(app.GetDocument(), doc);

    // The rebuilt view is a plain one and not the splash form shown before, so this time it
    // becomes both active window and message owner.
    app.GetDocTemplate()->RebuildView();
    CVRKView* view = app.GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsFormView());
    EXPECT_EQ(doc->GetFirstView(), view);
    EXPECT_EQ(gActiveViewWnd, view);
    EXPECT_EQ(gMessageOwner, view);

    // Showing a plain form replaces the view; the document lists the new one.
    app.ShowForm(1002);
    EXPECT_EQ(doc->GetViewCount(), 1u);
    EXPECT_EQ(doc->GetFirstView(), app.GetActiveView());
    EXPECT_NE(doc->GetFirstView(), nullptr);
}

TEST_F(FormsTest, TheCommandRouterReachesTheFormTheDocumentAndTheApplication)
{
    DocumentApp app;
    // This fixture doesn't reset the key and simulation state by itself, so the test clears it on
    // the way in and again at the end.
    gSimulationRunning = 0;
    std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
    app.ShowForm(1000);
    // The form's continue button.
    EXPECT_TRUE(app.OnCommand(1120));
    EXPECT_EQ(app.pendingForm(), 1001);
    // The document's: disabled while no simulation runs.
    EXPECT_FALSE(app.GetCommandState(kCommandEscape)->enabled);
    // True means that the command found its handler, not that it had an effect: the disabled
    // command is taken, yet the key state stays 0. Only an id nobody knows, such as 4711, returns
    // false.
    EXPECT_TRUE(app.OnCommand(kCommandEscape));
    EXPECT_EQ(gKeyState[kScanEscape], 0);
    gSimulationRunning = 1;
    EXPECT_TRUE(app.OnCommand(kCommandEscape));
    EXPECT_EQ(gKeyState[kScanEscape], 1);
    gSimulationRunning = 0;
    // The application's: never enabled, and unknown.
    EXPECT_FALSE(app.GetCommandState(kCommandNothing1)->enabled);
    EXPECT_TRUE(app.GetCommandState(kCommandViewForm)->enabled);
    EXPECT_FALSE(app.GetCommandState(4711).has_value());
    EXPECT_FALSE(app.OnCommand(4711));
    std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
}

TEST_F(FormsTest, EnterInTheMainWindowClicksTheFormsFocusedButton)
{
    CVRKApp app;
    app.ShowForm(1000);
    ASSERT_NE(gActiveFormView, nullptr);
    // For a key message the scan code sits in bits 16 to 23 of the last value, hence the shift of
    // Enter's 0x1C.
    platform::SWindowMessage enter{platform::WM_KEYDOWN, kKeyEnter, 0x1C << 16};
    // False leaves the message to normal processing.
    EXPECT_FALSE(app.PreTranslateMessage(enter)) << "nothing has the focus";
    gActiveFormView->SetFocus(gActiveFormView->FindButton(1120));
    EXPECT_TRUE(app.PreTranslateMessage(enter));
    EXPECT_EQ(app.pendingForm(), 1001);
    std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
}

TEST_F(FormsTest, EnterClicksTheFocusedButtonAndEscTheEnabledCancel)
{
    CVRKDefaultFormView form;
    form.OnInitialUpdate();
    std::vector<int32_t> commands;
    CUISimpleButton* help = form.FindButton(2000);
    ASSERT_NE(help, nullptr);
    // Replaces the button's command target by a log, so the form can be tested without an
    // application.
    help->SetParent([&](int32_t id) { commands.push_back(id); });
    EXPECT_FALSE(form.PreTranslateFormMessage(kKeyEnter));  // nothing focused
    form.SetFocus(help);
    EXPECT_TRUE(form.PreTranslateFormMessage(kKeyEnter));
    EXPECT_EQ(commands, (std::vector<int32_t>{2000}));
    // An open dialog takes the keyboard: even with a focused button the form must let Enter pass.
    ++gActiveDialogCount;
    EXPECT_FALSE(form.PreTranslateFormMessage(kKeyEnter));
    --gActiveDialogCount;

    EXPECT_FALSE(form.PreTranslateFormMessage(kKeyEscape));  // no cancel button
    form.SetCancelButton(help);
    // A disabled cancel button doesn't consume Escape, so the key is passed on as if there were
    // none.
    help->Enable(false);
    EXPECT_FALSE(form.PreTranslateFormMessage(kKeyEscape));
    help->Enable(true);
    EXPECT_TRUE(form.PreTranslateFormMessage(kKeyEscape));
    // One command from Enter and one from Escape; the refused attempts in between added nothing.
    EXPECT_EQ(commands, (std::vector<int32_t>{2000, 2000}));
    EXPECT_FALSE(form.PreTranslateFormMessage('A'));
}

}  // namespace

namespace {

TEST(FormView, ADisplayChangeRefitsTheForm)
{
    // The frame size is global, so it is kept here and restored at the end for later tests.
    const int32_t savedX = gFrameBuffer.xSize, savedY = gFrameBuffer.ySize;
    gFrameBuffer.xSize = 640, gFrameBuffer.ySize = 480;
    // Declared outside the block so that the sender outlives the form that listens to it.
    CSender mainFrame;
    {
        CVRKFormView form;
        form.SetDisplaySender(&mainFrame);
        form.OnInitialUpdate();
        EXPECT_EQ(form.GetWidth(), 640);
        gFrameBuffer.xSize = 800, gFrameBuffer.ySize = 600;
        // The form takes its size from the frame buffer only on this message, so the new size has
        // to be stored before sending.
        mainFrame.send('disp', 'mfrm', 0);
        EXPECT_EQ(form.GetWidth(), 800);
        EXPECT_EQ(form.GetHeight(), 600);
    }
    // The form's destructor cleared the pointer that its initial update had set.
    EXPECT_EQ(gActiveFormView, nullptr);
    gFrameBuffer.xSize = savedX, gFrameBuffer.ySize = savedY;
}

// A form with a hot zone over its top-left corner hears the zone's command
// when the mouse moves onto it and off again; the zone does not steal the
// form's buttons.
class ZonedForm : public CVRKFormView {
public:
    ZonedForm() : CVRKFormView(250)
    {
        auto zone = std::make_unique<CUIMouseMove>();
        zone->SetControlId(61);
        // The numbers after the # describe the zone's rectangle, and SetupFromText reads them from
        // the window text, which therefore has to be set first.
        zone->SetWindowText("corner#0,0,40,40");
        zone->SetupFromText();
        // Capturing this is sound because the form owns the zone and outlives it.
        zone->SetParent([this](int32_t id) { OnCommand(id); });
        mZones.push_back(std::move(zone));
    }
    // Logs the id instead of acting on it, for the zone and the buttons alike.
    void OnCommand(int32_t id) override { commands.push_back(id); }
    std::vector<int32_t> commands;
};

TEST(FormView, HotZonesReportEnteringAndLeaving)
{
    CSender mainFrame;
    ZonedForm form;
    form.SetDisplaySender(&mainFrame);
    form.OnInitialUpdate();
    ASSERT_NE(form.FindZone(61), nullptr);
    ASSERT_NE(form.FindButton(1120), nullptr);
    form.OnMouseMove(10, 10);
    EXPECT_TRUE(form.FindZone(61)->IsInside());
    form.OnMouseMove(300, 300);  // over no zone: the zone keeps its flag
    EXPECT_EQ(form.commands, (std::vector<int32_t>{61}));
    form.OnMouseMove(45, 10);  // still outside every zone
    // The point lies inside the 40 x 40 zone again, but the flag from the first entry is still
    // set, so no second 61 is sent.
    form.OnMouseMove(39, 39);
    form.FindButton(1120)->Click();
    // The button's command follows the zone's single 61, so the zone didn't take the click.
    EXPECT_EQ(form.commands, (std::vector<int32_t>{61, 1120}));
}

}  // namespace

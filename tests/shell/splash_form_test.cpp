// A started application, headless, on the sample data: the main window
// shows the splash form with its button faces; a click on continue, as the
// main window's mouse messages, shows form 1001, which goes back to 1000.
// The document lives for the whole run and closing never asks it to save.
#include "shell/app/vrk_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/video_window.h"
#include "shell/app/dialog_view.h"
#include "shell/app/dib_section.h"
#include "shell/app/document.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/form_view.h"
#include "shell/controls/key_state.h"
#include "shell/app/main_frame.h"
#include "shell/startup/sample_data.h"
#include "shell/app/vrk_view.h"
#include "counting_doc.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class CountingTemplate : public CVRKDocTemplate {
protected:
    std::unique_ptr<CVRKDoc> MakeDocument() override { return std::make_unique<CountingDoc>(); }
};

// Records the forms shown; each frame runs the test's script.
class FormApp : public CVRKApp {
public:
    void RegisterDocTemplate() override { SetDocTemplate(std::make_unique<CountingTemplate>()); }
    void OnFormShown(int32_t formId) override
    {
        shown.push_back(formId);
        CVRKApp::OnFormShown(formId);
    }
    void OnViewForm() override { ++viewed; }
    void OnFrame() override
    {
        ++frames;
        if (script) script(frames);
        if (frames >= 20) gQuit = 1;
    }
    CountingDoc* doc() { return static_cast<CountingDoc*>(GetDocument()); }

    std::vector<int32_t> shown;
    int viewed = 0;
    int frames = 0;
    std::function<void(int)> script;
};

class SplashFormTest : public test_support::HeadlessAppTest {
protected:
    // The colour the main window shows at (x, y), as 0x00RRGGBB.
    static uint32_t shownAt(int32_t x, int32_t y)
    {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!gMainFrame || !gMainFrame->readPixels(pixels, width, height) || x >= width || y >= height) return 0xFFFFFFFF;
        return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
    }
    // Whether two colours differ by no more than a 16-bit frame loses.
    static bool near(uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8) return false;
        return true;
    }

};

TEST_F(SplashFormTest, TheSplashShowsAndContinueGoesThroughForm1001BackToIt)
{
    FormApp app;
    ASSERT_TRUE(app.InitInstance());
    CDIBSection splash, face;
    ASSERT_TRUE(splash.Load("splash.bmp"));
    ASSERT_TRUE(face.Load(kSplashButtonFaces[2].image));
    std::vector<std::string> seen;
    app.script = [&](int frame) {
        if (frame == 1) {
            // On the screen: the splash, and the continue button's normal face.
            for (const auto& [x, y] : {std::pair{5, 100}, {630, 470}, {100, 300}})
                if (!near(shownAt(x, y), splash.GetPixelRGB(x, y))) seen.push_back("splash differs at " + std::to_string(x));
            if (!near(shownAt(300, 410), face.GetPixelRGB(30, 10))) seen.push_back("no continue face");
            platform::postMessage(platform::WM_MOUSEMOVE, 0, platform::packPoint(300, 410));
            platform::postMessage(platform::WM_LBUTTONDOWN, 1, platform::packPoint(300, 410));
        }
        // What a frame's pump took shows at the end of that frame.
        if (frame == 3) {
            // Pressed: the second face.
            if (!near(shownAt(300, 410), face.GetPixelRGB(30, 30 + 10))) seen.push_back("not pressed");
            platform::postMessage(platform::WM_LBUTTONUP, 0, platform::packPoint(300, 410));
        }
        if (frame == 5) gQuit = 1;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(seen, std::vector<std::string>{});
    EXPECT_EQ(app.shown, (std::vector<int32_t>{1000, 1001, 1000}));
    EXPECT_EQ(app.viewed, 1);
    EXPECT_EQ(app.formHistory(), std::vector<int32_t>{1000});
}

TEST_F(SplashFormTest, AModalDialogRunsUntilItsButtonIsClicked)
{
    FormApp app;
    ASSERT_TRUE(app.InitInstance());
    int result = 0;
    app.script = [&](int frame) {
        if (frame != 1) return;
        CVRKDialog dialog(250);
        dialog.SetBackgroundName("splash.bmp");
        // Its continue button is at (270, 400) of the dialog, which covers
        // the form; the clicks wait in the queue for the dialog's pump.
        platform::postMessage(platform::WM_LBUTTONDOWN, 1, platform::packPoint(280, 410));
        platform::postMessage(platform::WM_LBUTTONUP, 0, platform::packPoint(280, 410));
        result = runModalDialog(dialog, app.GetMainWindow());
        EXPECT_TRUE(dialogWindows().empty());
        gQuit = 1;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(result, 1120);
    EXPECT_EQ(app.shown, std::vector<int32_t>{1000}) << "the form under the dialog had no click";
}

TEST_F(SplashFormTest, TheDocumentOpensWithTheWindowAndClosingNeverSavesIt)
{
    FormApp app;
    ASSERT_TRUE(app.InitInstance());
    CountingDoc* doc = app.doc();
    ASSERT_NE(doc, nullptr);
    app.script = [&](int frame) {
        if (frame == 1) platform::postMessage(platform::WM_CLOSE);
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(doc->opened, 1);
    EXPECT_EQ(doc->saved, 0);
    EXPECT_LT(app.frames, 20) << "the close ended the run";
}

TEST_F(SplashFormTest, RefreshFormGivesTheFrameAFreshPlainView)
{
    FormApp app;
    ASSERT_TRUE(app.InitInstance());
    app.script = [&](int frame) {
        if (frame != 1) return;
        EXPECT_NE(gActiveFormView, nullptr);
        EXPECT_EQ(gFormBitmapReady, 1);
        app.RefreshForm();
        EXPECT_EQ(gActiveFormView, nullptr);
        EXPECT_EQ(gFormBitmapReady, 0);
        ASSERT_NE(app.GetActiveView(), nullptr);
        EXPECT_FALSE(app.GetActiveView()->IsFormView());
        EXPECT_EQ(gActiveViewWnd, app.GetActiveView());
        EXPECT_EQ(app.GetDocument()->GetFirstView(), app.GetActiveView());
        gQuit = 1;
    };
    EXPECT_EQ(app.Run(), 0);
}

TEST_F(SplashFormTest, ADisplayChangeRefitsTheFormAndRecentresDialogs)
{
    FormApp app;
    ASSERT_TRUE(app.InitInstance());
    app.script = [&](int frame) {
        if (frame != 1) return;
        ASSERT_NE(gActiveFormView, nullptr);
        CVRKDialog dialog(250);
        dialog.SetBackgroundName(kSplashButtonFaces[2].image);
        ASSERT_TRUE(dialog.OnInitDialog(app.GetMainWindow()));
        dialog.SetPlace(0, 0, dialog.GetWidth(), dialog.GetHeight());
        gActiveFormView->ShowWindow(false);
        app.GetMainWindow()->sendMessage(platform::WM_DISPLAYCHANGE, 16, platform::packPoint(640, 480));
        EXPECT_TRUE(gActiveFormView->IsVisible());
        EXPECT_GT(gActiveFormView->GetWidth(), 0);
        EXPECT_EQ(dialog.GetLeft(), (gActiveFormView->GetWidth() - dialog.GetWidth()) / 2);
        EXPECT_GT(dialog.GetLeft(), 0);
        gQuit = 1;
    };
    EXPECT_EQ(app.Run(), 0);
}

}  // namespace

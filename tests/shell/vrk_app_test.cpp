/*
 * Runs the whole application without a display, from start-up through its frame loop to shut-down,
 * and checks what it leaves behind. A scripted application acts on chosen frames by throwing,
 * faulting, posting a close or raising gQuit, and the tests then read the frame count, the
 * recorded message boxes and global state such as gQuit and gKeyState. Run also does the
 * shut-down, so tests that need no loop set gQuit first and still call it, while a failed start is
 * followed by ExitInstance. The last tests cover the form history, the key release queue and the
 * command line without starting the application.
 */
#include "shell/app/vrk_app.h"

#include "foundation/containers/ds_list.h"
#include "foundation/errors/fault_translation.h"
#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/objects/sender.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/structured_exception.h"
#include "platform/video_window.h"
#include "render/draw2d/bit_font.h"
#include "render/video/engine_timer.h"
#include "render/video/video_mode.h"
#include "shell/startup/command_line.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/global_fonts.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_queue.h"
#include "shell/controls/key_state.h"
#include "shell/app/main_frame.h"
#include "shell/startup/sample_data.h"
#include "shell/ui/ui_controller.h"
#include "support/headless_app.h"
#include "support/processor_faults.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The general text shown to the user for an error; the specific cause is looked for separately.
constexpr const char* kUnexpected = "An unexpected error has occurred.  The requested action cannot be completed.";

// Hears the engine's notices and counts as wrong those idle notices that do not name the engine as
// their source or whose last value is not 0.
class IdleCounter : public CReceiver {
public:
    void receive(uint32_t a, uint32_t b, uint32_t c) override
    {
        if (a == 'idle') {
            ++idles;
            if (b != 'engn' || c != 0) ++wrong;
        }
        order.push_back(a);
    }
    int idles = 0;
    int wrong = 0;
    std::vector<uint32_t> order;
};

// An application whose frames are scripted by the test.
class ScriptedApp : public CVRKApp {
public:
    // Frames count from 1, so the default of -1 never matches. The count goes up before anything
    // can throw, which means a failed frame is still counted; a throw also skips the quit check at
    // the end, leaving that to a later frame.
    void OnFrame() override
    {
        ++frames;
        if (frames == throwOnFrame) throw "frame failure";
        if (frames == recoverOnFrame) recoverFromEngineErrors();
#if defined(ZAV_HAS_DIVIDE_FAULT)
        if (frames == divideOnFrame) test_support::divideByZero(frames, 0);
#endif
        // The close is only queued here and takes effect when a later frame pumps messages.
        if (frames == closeOnFrame) platform::postMessage(platform::WM_CLOSE);
        if (frames >= quitAfter) gQuit = 1;
    }
    int frames = 0;
    int quitAfter = 3;
    int throwOnFrame = -1;
    int closeOnFrame = -1;
    int recoverOnFrame = -1;
    int divideOnFrame = -1;

private:
    // Errors the engine catches and recovers from where they happen, without
    // the error dialog: a corrupt key file (alert and reset) and a list
    // sorted without a filter.
    static void recoverFromEngineErrors()
    {
        // The file breaks off right after its opening tags, so loading it fails. The path is
        // relative, so the current folder must be the test's data folder, with its system folder
        // present.
        std::FILE* file = std::fopen("system/default.key", "wb");
        std::fputs("<bgno>\r\n<kset>\r\n", file);
        std::fclose(file);
        gKeyManager.Load(kKeyFileName);
        DSList list;
        // The exception is swallowed here so that the frame carries on, and a later fault then
        // arrives after an exception that has already been handled.
        try {
            list.sort();
        } catch (const VRK_WinException&) {
        }
    }
};

// Every test starts the application in a fresh sample data folder of its own.
class AppTest : public test_support::HeadlessAppTest {
protected:
    // Searches the boxes recorded in place of real ones, both their main text and their detail
    // fields, for a part of the text.
    static bool boxSaid(const std::string& words)
    {
        for (const auto& box : platform::headlessMessageBoxes().shown()) {
            if (box.text.find(words) != std::string::npos) return true;
            for (const auto& field : box.details)
                if (field.text.find(words) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(AppTest, StartsRunsFramesAndWritesTheSettingsAtExit)
{
    IdleCounter idle;
    // The receiver is added before start-up so that it hears those notices, and removed before Run
    // so that shut-down adds none. It is a local object and must not stay registered.
    gEngineSender.addReceiver(&idle);
    ScriptedApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.IsInitialized(), 1);
    // Start-up announces its long steps: sixteen idle notices, all from the engine.
    EXPECT_EQ(idle.idles, 16);
    EXPECT_EQ(idle.wrong, 0);
    gEngineSender.removeReceiver(&idle);
    ASSERT_NE(app.GetMainWindow(), nullptr);

    // The twelve global fonts are loaded from the sample art, every glyph of
    // each font's range present (the space is made by the font itself).
    for (const SGlobalFont& entry : gGlobalFonts) {
        ASSERT_NE(*entry.font, nullptr) << entry.fileName;
        // Both ends of the range count: codes 32 to 34, for example, would make 3 glyphs.
        EXPECT_EQ((*entry.font)->numGlyphs(), entry.lastCode - FIRST_CHAR + 1) << entry.fileName;
        EXPECT_GT((*entry.font)->glyphHeight('A'), 3) << entry.fileName;
    }

    // The settings are written back at exit.
    fs::remove("system/zav.ini");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.frames, 3);
    EXPECT_TRUE(fs::exists("system/zav.ini"));
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    // Shut-down freed the fonts.
    for (const SGlobalFont& entry : gGlobalFonts) EXPECT_EQ(*entry.font, nullptr) << entry.fileName;
}

TEST_F(AppTest, TheFileSystemManagerRunsOnTheProgramsArchiveManager)
{
    ScriptedApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(gKegManager, &gFlightKeg);
    ASSERT_NE(gFileSystemManagerHook, nullptr);
    // Esc typed in the window leaves the manager's menu.
    app.PumpMessage();
    platform::postMessage(platform::WM_CHAR, 27, 0);
    gFlightKeg.runFileSystemManager();
    EXPECT_FALSE(keyAvailable()) << "the Esc was read by the manager";
    EXPECT_EQ(gQuit, 0);
    // Leaving the manager did not quit the program; the flag is set here so that Run goes on to
    // the shut-down.
    gQuit = 1;
    app.Run();
}

TEST_F(AppTest, ClosingTheMainWindowEndsTheLoop)
{
    ScriptedApp app;
    app.closeOnFrame = 2;
    // Set far out of reach, so that only the close message can end the loop.
    app.quitAfter = 1000;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.Run(), 0);
    // The close is posted during frame 2, frame 3's pump raises the quit flag, and that frame
    // still runs to its end.
    EXPECT_EQ(app.frames, 3) << "the close is handled by the next frame's pump";
    EXPECT_EQ(gQuit, 1);
}

TEST_F(AppTest, ClosingTheMainWindowUnderTheUIControllerEndsTheLoop)
{
    {
        // The block destroys the controller before the last check, which looks at the hook it
        // leaves behind. The application is declared later and is therefore destroyed first.
        CUIController controller;
        ScriptedApp app;
        app.closeOnFrame = 2;
        app.quitAfter = 1000;
        ASSERT_TRUE(app.InitInstance());
        // The UI mode: 640 x 480, at the frame buffer's depth.
        ASSERT_NE(controller.GetWindowMode(), nullptr);
        EXPECT_EQ(controller.GetWindowMode()->width(), 640);
        EXPECT_EQ(controller.GetWindowMode()->height(), 480);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.frames, 3);
        EXPECT_EQ(gQuit, 1);
        // The Exit command asks the controller.
        gQuit = 0;
        app.OnAppExit();
        EXPECT_EQ(gQuit, 1);
    }
    // With the controller gone, the main frame must be back on its plain answer to a close
    // request.
    EXPECT_EQ(gMainFrameHooks.mayClose, &acceptQuitRequest);
}

TEST_F(AppTest, AnExceptionInAFrameIsReportedAndTheLoopGoesOn)
{
    ScriptedApp app;
    app.throwOnFrame = 2;
    app.quitAfter = 5;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.Run(), 0);
    // Frame 2 throws but is counted, and the loop goes on to frame 5. Both the general text and
    // the thrown string must appear in the boxes.
    EXPECT_EQ(app.frames, 5);
    EXPECT_TRUE(boxSaid(kUnexpected));
    EXPECT_TRUE(boxSaid("frame failure"));
}

#if defined(ZAV_HAS_DIVIDE_FAULT)
// The child process reports only through its exit code: 3 is a failed start, 4 a wrong frame
// count, 5 a missing key file alert, 6 a missing fault report and 0 success. Frame 2 recovers from
// its errors, frame 3 divides by zero, and the loop must still reach frame 5.
TEST_F(AppTest, AFaultAfterRecoveredErrorsIsStillReportedAndTheLoopGoesOn)
{
    // The fault handler is the process's: the run gets a process of its own.
    EXPECT_EXIT(
        {
            platform::installFaultTranslator(translateFault);
            ScriptedApp app;
            app.recoverOnFrame = 2;
            app.divideOnFrame = 3;
            app.quitAfter = 5;
            if (!app.InitInstance()) _exit(3);
            app.Run();
            if (app.frames != 5) _exit(4);
            if (!boxSaid("Key configuration file is corrupt")) _exit(5);
            _exit(boxSaid("Integer - Divide By Zero") ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(AppTest, ASecondCopyEndsWhileTheFirstHoldsTheLock)
{
    // Holds the lock under the name the application itself uses, standing in for a running first
    // copy.
    platform::InstanceLock first;
    ASSERT_TRUE(first.acquire("Zav! Editor"));
    ScriptedApp second;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.InitInstance());
    // One line on the terminal names the lock that keeps it from starting.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Another copy is already running (it holds the lock file " +
                  platform::InstanceLock::pathFor("Zav! Editor") + ").\n");
    EXPECT_EQ(second.GetMainWindow(), nullptr);
    EXPECT_TRUE(platform::headlessMessageBoxes().shown().empty());
    // Shut-down must also work after a start that was refused.
    second.ExitInstance();
    first.release();

    // With the lock released, a new copy can take it; only that step of the start-up is run here.
    ScriptedApp third;
    EXPECT_TRUE(third.CreateInstanceSemaphore(true));
}

TEST_F(AppTest, MissingUIArchiveStopsStartUp)
{
    // The name must match exactly, capitals included. The data folder belongs to this test alone,
    // so removing the archive affects no other test.
    for (const auto& entry : fs::directory_iterator("system"))
        if (entry.path().filename().string() == "UI.KGX") fs::remove(entry.path());
    ScriptedApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.IsInitialized(), 0);
    EXPECT_TRUE(boxSaid("A required .KGX file (UI.KGX) could not be found. Please re-install ZAV! from the "
                        "original CD's."));
    EXPECT_TRUE(boxSaid("An internal error has occurred."));
    // Run is never reached after a failed start, so the clean-up is called directly.
    app.ExitInstance();
}

TEST_F(AppTest, KeyMessagesReachTheKeyStateAndTheReleaseQueue)
{
    ScriptedApp app;
    ASSERT_TRUE(app.InitInstance());
    // Builds lParam the way Windows does: the repeat count in the low word, the scan code from bit
    // 16, and bit 30 set when the key was already down. Scan code 0x5D gives 0x005D0001.
    auto key = [](uint32_t message, int scan, bool repeat = false) {
        platform::SWindowMessage m;
        m.message = message;
        m.lParam = static_cast<intptr_t>((scan << 16) | (repeat ? (1 << 30) : 0) | 1);
        return m;
    };
    auto down = key(platform::WM_KEYDOWN, 0x5D);
    app.PreTranslateMessage(down);
    EXPECT_EQ(gKeyState[0x7F], 1) << "the menu key is recorded as 127";
    EXPECT_EQ(gKeyState[0x5D], 0);

    auto up = key(platform::WM_KEYUP, 0x5D);
    app.PreTranslateMessage(up);
    EXPECT_EQ(gKeyState[0x7F], 1) << "a released key stays down until the flush";
    app.FlushKeyReleases();
    EXPECT_EQ(gKeyState[0x7F], 0);

    // An auto-repeat does not press a key again.
    gLastKeyPressed = 0;
    auto repeat = key(platform::WM_KEYDOWN, 30, true);
    app.PreTranslateMessage(repeat);
    EXPECT_EQ(gKeyState[30], 0);
    EXPECT_EQ(gLastKeyPressed, 0);

    // Deactivation forgets every key held down.
    auto a = key(platform::WM_KEYDOWN, 30);
    app.PreTranslateMessage(a);
    EXPECT_EQ(gKeyState[30], 1);
    // No release for key 30 has arrived, so only the deactivation can have cleared it.
    app.OnActivateApp(false);
    EXPECT_EQ(gKeyState[30], 0);

    gQuit = 1;
    app.Run();
}

// Counts the characters the pump hands over.
class CountingApp : public ScriptedApp {
public:
    // Counts before passing the message on, so characters that the base class consumes are counted
    // too.
    bool PreTranslateMessage(platform::SWindowMessage& message) override
    {
        if (message.message == platform::WM_CHAR) ++chars;
        return CVRKApp::PreTranslateMessage(message);
    }
    int chars = 0;
};

TEST_F(AppTest, APumpStepHandlesAtMostFifteenMessages)
{
    CountingApp app;
    ASSERT_TRUE(app.InitInstance());
    app.PumpMessage();  // whatever start-up left queued
    app.chars = 0;
    // One more than a single step takes: fifteen go in the first step and the last waits for the
    // second.
    for (int i = 0; i < 16; ++i) platform::postMessage(platform::WM_CHAR, 'a' + i, 0);
    app.PumpMessage();
    EXPECT_EQ(app.chars, 15);
    app.PumpMessage();
    EXPECT_EQ(app.chars, 16) << "the sixteenth waits for the next step";

    // A quit message ends the step at once and sets the quit flag.
    platform::postMessage(kMessageQuit);
    EXPECT_FALSE(app.PumpMessage());
    EXPECT_EQ(gQuit, 1);
    app.Run();
}

TEST(FormHistory, WalksBackAndTruncates)
{
    CVRKApp app;
    // No window is needed for the history. With a single form shown there is no previous one,
    // which is reported as -1.
    app.ShowForm(1);
    EXPECT_EQ(app.GetPreviousFormId(), -1);
    app.ShowForm(2);
    app.ShowForm(3);
    EXPECT_EQ(app.GetPreviousFormId(), 2);
    app.GoBack();
    EXPECT_EQ(app.GetCurrentFormId(), 2);
    EXPECT_EQ(app.formHistory(), (std::vector<int32_t>{1, 2}));

    // The history is now 1, 2, 1, 5. The lowest 1 is the first entry, so everything above it is
    // dropped and not just the 5.
    app.ShowForm(1);
    app.ShowForm(5);
    // The lowest equal entry below the top becomes the top.
    app.TruncateFormHistory(1);
    EXPECT_EQ(app.formHistory(), (std::vector<int32_t>{1}));
    app.ShowForm(7);
    app.TruncateFormHistory(7);  // only entries below the top count
    EXPECT_EQ(app.formHistory(), (std::vector<int32_t>{1, 7}));

    // Form 1001 is left again as soon as it is shown.
    app.ShowForm(1001);
    EXPECT_EQ(app.formHistory(), (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(app.GetCurrentFormId(), 7);
}

TEST(KeyQueue, CapacityLimitsAndTexts)
{
    // The accepted range is 5 to 100, both included; the cases below try the nearest value outside
    // each end.
    EXPECT_NO_THROW(CKeyQueue(5));
    EXPECT_NO_THROW(CKeyQueue(100));
    struct Case {
        int capacity;
        const char* message;
        int line;
    } cases[] = {{4, "Too few elements", 3361}, {101, "Too many elements", 3362}};
    for (const Case& c : cases) {
        try {
            // The constructor itself must throw. The failure line after it is reached only when a
            // bad capacity was accepted.
            CKeyQueue queue(c.capacity);
            ADD_FAILURE() << c.capacity << " was accepted";
        } catch (VRK_WinException& e) {
            EXPECT_STREQ(e.getMessage(), c.message);
            EXPECT_STREQ(e.getUserMessageText(), kUnexpected);
            EXPECT_STREQ(e.getFile(), "mfccore/vrk");
            EXPECT_EQ(e.getLine(), c.line);
        }
    }
}

TEST(KeyQueue, AFullQueueLosesNoRelease)
{
    // The key table is global and earlier tests may have left keys down.
    std::memset(gKeyState, 0, sizeof gKeyState);
    CKeyQueue queue(5);
    queue.Allocate();
    // Presses keys 10 to 15 and queues a release for each. The sixth Put finds the five places
    // taken, so the release of key 10 is applied at once.
    for (int code = 10; code < 16; ++code) {
        gKeyState[code] = 1;
        queue.Put(code);
    }
    // Six releases into five places: the oldest was applied to make room,
    // and the queue still holds the other five.
    EXPECT_EQ(gKeyState[10], 0);
    EXPECT_EQ(queue.count(), 5);
    EXPECT_FALSE(queue.isEmpty());
    queue.Drain();
    // Draining applies the five releases that were waiting, so no key stays stuck down.
    for (int code = 10; code < 16; ++code) EXPECT_EQ(gKeyState[code], 0) << code;
    EXPECT_TRUE(queue.isEmpty());
    queue.Drain();  // draining an empty queue changes nothing
    EXPECT_TRUE(queue.isEmpty());
}

TEST(CommandLine, Switches)
{
    // A switch starts with a slash or a dash and its letter may be in either case, but "/hx" is
    // not taken for help. "/J:" without text still counts as present, a parameter is cut to 31
    // characters, and of two file names the last one stays.
    struct Case {
        std::vector<std::string> words;
        int mode;
        int present;
        std::string parameter;
        std::string file;
    } cases[] = {
        {{"/H"}, CVRKCommandLineInfo::kModeHelp, 0, "", ""},
        {{"-h"}, CVRKCommandLineInfo::kModeHelp, 0, "", ""},
        {{"/hx"}, CVRKCommandLineInfo::kModeNone, 0, "", ""},
        {{"/J:"}, CVRKCommandLineInfo::kModeJoin, 1, "", ""},
        {{"/j:abc"}, CVRKCommandLineInfo::kModeJoin, 1, "abc", ""},
        {{"/J:" + std::string(40, 'x')}, CVRKCommandLineInfo::kModeJoin, 1, std::string(31, 'x'), ""},
        {{"one.sit", "two.sit"}, CVRKCommandLineInfo::kModeNone, 0, "", "two.sit"},
    };
    for (const Case& c : cases) {
        CVRKCommandLineInfo info;
        info.parse(c.words);
        EXPECT_EQ(info.mode, c.mode) << c.words[0];
        EXPECT_EQ(info.parameterPresent, c.present) << c.words[0];
        EXPECT_EQ(info.parameter, c.parameter) << c.words[0];
        EXPECT_EQ(info.fileName, c.file) << c.words[0];
    }
}

}  // namespace

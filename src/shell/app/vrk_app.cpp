#include "shell/app/vrk_app.h"

#include <cstdio>

#include "foundation/time/deferred_task.h"

#include "foundation/errors/app_hooks.h"
#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/crt_random.h"
#include "platform/display_modes.h"
#include "platform/clock.h"
#include "platform/keyboard_scancodes.h"
#include "platform/library.h"
#include "platform/message_box.h"
#include "platform/quit_signal.h"
#include "platform/video_window.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/files/file_system_manager.h"
#include "render/video/full_screen_video.h"
#include "render/input/input_method.h"
#include "render/video/video_manager.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/app/about_box.h"
#include "shell/app/app_sound.h"
#include "shell/startup/command_line.h"
#include "shell/app/document.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/engine_startup.h"
#include "shell/app/form_register.h"
#include "shell/app/form_view.h"
#include "shell/app/frame_pacer.h"
#include "shell/controls/key_queue.h"
#include "shell/controls/key_state.h"
#include "shell/app/main_frame.h"
#include "shell/app/window_timers.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/settings.h"
#include "shell/ui/ui_controller.h"
#include "shell/app/vrk_view.h"
#include "shell/app/window_stack.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <sys/sysinfo.h>
#include <unistd.h>

int gQuit = 0;
int gSimulationRunning = 0;

CVRKApp* gApp = nullptr;
std::string gAppTitle = "Zav! Scenery Editor (1.05)";
std::string gProgramDirectory;
int32_t gSquareTable[512];
CSender gUISender;
int32_t gLastKeyPressed = 0;
int32_t gWorldRunning = 0;

namespace {

// The name by which a second copy finds the first.
constexpr const char* kInstanceName = "Zav! Editor";
// A pump step handles at most this many messages, so a flood of window
// messages cannot hold up a frame.
constexpr int kMessagesPerPump = 15;
// How long a still screen waits for a message before the next frame: form
// timers and deferred tasks still run ten times a second.
constexpr uint32_t kStillWaitMs = 100;

constexpr const char* kLowMemoryText =
    "This program may not function properly without 64MB of available physical and/or virtual "
    "memory.  Please close unused applications to free additional memory.";

}  // namespace

bool acceptQuitRequest()
{
    gQuit = 1;
    return true;
}

CVRKApp::CVRKApp()
{
    gApp = this;
    // Exceptions the foundation reports on the application's behalf go
    // through the same hooks as those of the frame loop.
    setWinExceptionReportHook([this](VRK_WinException& exception) { HandleException(exception); });
    setOtherExceptionReportHook([this](const char* text) { HandleErrorText(text); });

    gMainFrameHooks.activateApp = [](bool active) {
        if (gApp) gApp->OnActivateApp(active);
    };
    gMainFrameHooks.mediaNotify = [] {
        if (gApp) gApp->OnMciNotify();
    };
    gConsoleHooks.showFrameAndPumpMessages = &showFrameAndPumpMessages;
    gConsoleHooks.clearKeyStates = [] { std::memset(gKeyState, 0, sizeof gKeyState); };
    gMainFrameHooks.sizeFirstView = [](int32_t width, int32_t height) {
        CVRKDoc* document = gApp ? gApp->GetDocument() : nullptr;
        CVRKView* view = document ? document->GetFirstView() : nullptr;
        if (view) view->SizeFrame(width, height);
    };
    gMainFrameHooks.simulationRunning = [] { return gSimulationRunning != 0; };
    gMainFrameHooks.quitting = [] { return gQuit != 0; };
    // Until a UI controller takes over, closing the main window is a quit
    // request that is always accepted, as the controller would accept it.
    if (!gMainFrameHooks.mayClose) gMainFrameHooks.mayClose = &acceptQuitRequest;
}

CVRKApp::~CVRKApp()
{
    setWinExceptionReportHook({});
    setOtherExceptionReportHook({});
    if (gApp == this) gApp = nullptr;
}

// Runs one step under the application's catch clauses; false when an
// exception was caught (and reported).
template <class Step>
bool CVRKApp::guarded(Step step)
{
    try {
        step();
        return true;
    } catch (const std::string& text) {
        HandleErrorText(text.c_str());
    } catch (const char* text) {  // also takes a thrown char*
        HandleErrorText(text);
    } catch (VRK_WinException& exception) {
        HandleException(exception);
    } catch (...) {
        HandleUnknownException();
    }
    return false;
}

bool CVRKApp::InitInstance()
{
    bool started = false;
    // From the start, so that SIGTERM and Ctrl+C always end the program
    // through its shut-down.
    platform::installQuitSignals();
    bool ok = guarded([&] {
        SetWorkingDirectory();
        enableIME(false);
        loadSettings();
        gTimerAppHooks.pumpFrameMessages = &pumpFrameMessages;
        gTimerAppHooks.quitFlag = &gQuit;
        gTimerAppHooks.caption = gAppTitle.c_str();
        initTimer();
        InitGlobals();
        ParseCommandLine();
        if (!CheckSingleInstance()) return;
        // The program's archive manager is its one CFlightKeg; an earlier
        // shut-down in this process released it.
        if (!gKegManager) gKegManager = &gFlightKeg;
        gKegManager->mountSystemArchivesIfNone();
        RegisterDocTemplate();
        mMainFrame = CreateMainWindow();
        // Without a window there is nothing to run: say so and end.
        if (!mMainFrame) VRK_RAISE("CVRKApp::CreateMainWindow - Cannot create the main window", gMsgUnexpectedError);
        mMainFrame->setTitle(gAppTitle);
        SetDocument(CreateDocument());
        if (CheckSystem()) {
            mStartupComplete = 1;
            started = true;
        }
    });
    return ok && started;
}

void CVRKApp::SetWorkingDirectory()
{
    // The program's folder is where its libraries lie; the data is read from
    // the folder the program was started in, which stays the current folder.
    gProgramDirectory = platform::programFolder();
    if (gProgramDirectory.size() > 256) gProgramDirectory.resize(256);
}

void CVRKApp::InitGlobals()
{
    platform::crtSrand(platform::timerMilliseconds());
    gKeyReleaseQueue.Allocate();
    BuildSquareTable();
    InitDisplay();
    // The archive tools' console and the File System Manager behind
    // CFlightKeg::runFileSystemManager.
    installFileSystemManager();
}

void CVRKApp::BuildSquareTable()
{
    for (int k = 0; k < 512; ++k) gSquareTable[k] = (k - 255) * (k - 255);
}

void CVRKApp::InitDisplay()
{
    if (gVideoManager) gVideoManager->enumerateModes();
    if (gUIController) gUIController->SetWindowMode(640, 480, 8);
}

void CVRKApp::ParseCommandLine()
{
    CVRKCommandLineInfo info;
    info.parse(mCommandLine);
    HandleCommandLine(info);
}

bool CVRKApp::CheckSingleInstance()
{
    if (CreateInstanceSemaphore(false)) return true;
    // Bringing the first copy's window forward is left to the window system:
    // SDL offers no way to raise another process's window. Without a word,
    // a copy started from a terminal would seem to do nothing at all.
    std::fprintf(stderr, "Another copy is already running (it holds the lock file %s).\n",
                 platform::InstanceLock::pathFor(kInstanceName).c_str());
    return false;
}

bool CVRKApp::CreateInstanceSemaphore(bool close)
{
    if (!mInstanceLock.acquire(kInstanceName)) return false;
    if (close) mInstanceLock.release();
    return true;
}

CMainFrame* CVRKApp::CreateMainWindow()
{
    auto* frame = new CMainFrame();
    if (!frame->create(gAppTitle)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

bool CVRKApp::CheckSystem()
{
    struct sysinfo info {};
    if (::sysinfo(&info) == 0) {
        uint64_t available = (static_cast<uint64_t>(info.freeram) + info.freeswap) * info.mem_unit;
        if (available < mMinimumMemory) WarnLowMemory(available);
    }
    // The window that owns the frame buffer's presentation and the
    // full-screen switch.
    gMainWindow = mMainFrame;
    CVRKView* first = mDocument ? mDocument->GetFirstView() : nullptr;
    gActiveViewWnd = first;
    gMessageOwner = first ? static_cast<void*>(first) : static_cast<void*>(mMainFrame);
    // Every display here shows more than 256 colours.
    OnNonPaletteDisplay();
    createDirectDraw();
    CreateGlobalManagers();
    return true;
}

void CVRKApp::CreateGlobalManagers() { initEngine(); }

void CVRKApp::WarnLowMemory(uint64_t /*available*/)
{
    platform::showMessageBox(gAppTitle, kLowMemoryText, platform::MessageBoxButtons::Ok,
                             platform::MessageBoxIcon::Warning);
}

void CVRKApp::ShowMainWindow()
{
    if (!mMainFrame) return;
    ShowForm(1000);
    mMainFrame->show(true);
    ShowFrameNow();
    if (mDocument) mDocument->OpenFile();
}

void CVRKApp::RegisterDocTemplate() { SetDocTemplate(std::make_unique<CVRKDocTemplate>()); }

void CVRKApp::SetDocTemplate(std::unique_ptr<CVRKDocTemplate> docTemplate) { mDocTemplate = std::move(docTemplate); }

CVRKDoc* CVRKApp::CreateDocument() { return mDocTemplate ? mDocTemplate->CreateNewDocument() : nullptr; }

void CVRKApp::UpdateActiveView(void*)
{
    CVRKView* first = mDocument ? mDocument->GetFirstView() : nullptr;
    if (!first) {
        gMessageOwner = mMainFrame;
        gActiveViewWnd = nullptr;
        if (mDocument) gActiveFormView = nullptr;
        return;
    }
    if (first->IsFormView()) {
        gActiveFormView = static_cast<CVRKFormView*>(first);
        gActiveViewWnd = gActiveFormView->GetActiveChild();
        if (gActiveViewWnd) gMessageOwner = gActiveViewWnd;
        return;
    }
    gActiveViewWnd = first;
    gMessageOwner = first;
    gActiveFormView = nullptr;
}

void* CVRKApp::GetViewWindowHandle()
{
    if (CVRKView* first = mDocument ? mDocument->GetFirstView() : nullptr) return first;
    return mMainFrame;
}

void CVRKApp::ClearActiveView()
{
    gMessageOwner = nullptr;
    gActiveViewWnd = nullptr;
}

void CVRKApp::RefreshForm()
{
    if (!mMainFrame) return;
    if (gActiveFormView) gActiveFormView->KillFormTimers();
    gActiveViewWnd = nullptr;
    gViewPalette = nullptr;
    gFormBitmapReady = 0;
    if (mDocTemplate) mDocTemplate->RebuildView();
    if (gActiveFormView) gActiveFormView->OnViewRebuilt();
}

void CVRKApp::SetFrameView(std::unique_ptr<CVRKView> view)
{
    // The old view goes first so that its clean-up cannot clear what the new
    // one sets up.
    setFrameView(nullptr);
    mActiveView.reset();
    mActiveView = std::move(view);
    setFrameView(mActiveView.get());
}

void CVRKApp::DestroyView(CVRKView* view)
{
    if (view && view == mActiveView.get()) SetFrameView(nullptr);
}

int CVRKApp::Run()
{
    // The form register lives as long as the frame loop.
    std::unique_ptr<CVRKFormRegister> forms = CreateFormRegister();
    forms->RegisterForms();
    gFormRegister = forms.get();
    bool finished = guarded([&] {
        ShowMainWindow();
        platform::SystemClock clock;
        // At most one frame per refresh of the display.
        CFramePacer pacer(platform::displayRefreshRate());
        while (!gQuit) {
            guarded([&] {
                // Until the next frame is due the loop sleeps instead of
                // drawing pictures nobody sees; what comes meanwhile waits in
                // the queue for the frame's pump.
                if (const uint32_t wait = pacer.WaitMilliseconds(clock.nanoseconds()))
                    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                pacer.FrameStarted(clock.nanoseconds());
                const uint64_t messages = platform::messagesTaken();
                const uint64_t timers = CWindowTimers::FiredCount();
                pumpFrameMessages();
                ShowPendingForm();
                RunFrame();
                // A form, or a window nobody sees, changes only through a
                // message or a window timer: once it has been shown, the loop
                // waits for the next message instead of drawing the same
                // picture again. The simulation view keeps its frame rate.
                const bool unchanged = platform::messagesTaken() == messages && CWindowTimers::FiredCount() == timers;
                if (unchanged && mStillShown && ScreenIsStill()) {
                    platform::waitForMessage(kStillWaitMs);
                    return;
                }
                // A view at rest is drawn only as often as what changes with
                // time alone needs; a message ends the wait and is drawn at
                // once.
                const uint64_t now = clock.nanoseconds();
                const uint32_t rest = unchanged && !mLastPassHadMessages && !gWorldRunning ? RestFrameIntervalMs() : 0;
                const uint64_t due = mLastFramePass + uint64_t{rest} * 1000000u;
                if (rest && now < due) {
                    const uint64_t left = (due - now + 999999u) / 1000000u;
                    platform::waitForMessage(static_cast<uint32_t>(std::min<uint64_t>(left, kStillWaitMs)));
                    return;
                }
                mLastFramePass = now;
                mLastPassHadMessages = !unchanged;
                OnIdle(0);
                mStillShown = ScreenIsStill();
            });
        }
    });
    gFormRegister = nullptr;
    forms->RemoveAllForms();
    if (!finished) return 0;
    return ExitInstance();
}

std::unique_ptr<CVRKFormRegister> CVRKApp::CreateFormRegister() { return std::make_unique<CVRKFormRegister>(); }

void CVRKApp::RunFrame()
{
    // Deferred work (events to record and expire, timed tasks) runs once a
    // frame, before the frame is drawn.
    if (gDeferredTaskManager) gDeferredTaskManager->Update();
    // Windowed, the frame is drawn into the frame memory and the idle step
    // shows it. A full-screen mode draws into the locked back buffer of its
    // flip chain and flips it; the window's own frame is not shown then.
    if (!gDirectDrawInUse) {
        OnFrame();
        return;
    }
    lockBackBuffer();
    try {
        OnFrame();
    } catch (...) {
        unlockBackBuffer();
        throw;
    }
    unlockBackBuffer();
    flipScreen();
}

bool CVRKApp::OnIdle(long /*count*/)
{
    ShowFrameNow();
    return false;
}

void CVRKApp::ShowFrameNow()
{
    // A minimised window shows nothing: nothing is drawn for it.
    if (!gDirectDrawInUse && mMainFrame && mMainFrame->exists() && !mMainFrame->isMinimized()) mMainFrame->ShowFrame();
}

bool CVRKApp::ScreenIsStill() const
{
    if (gWorldRunning) return false;
    if (!mMainFrame || !mMainFrame->exists()) return false;
    return gActiveFormView != nullptr || mMainFrame->isMinimized();
}

bool CVRKApp::PeekNextMessage(platform::SWindowMessage& message) { return platform::peekMessage(message); }

bool CVRKApp::PumpMessage()
{
    platform::SWindowMessage message;
    for (int i = 0; i < kMessagesPerPump && PeekNextMessage(message); ++i) {
        if (message.message == kMessageQuit) {
            gQuit = 1;
            if (mMainFrame && mMainFrame->exists()) mMainFrame->sendMessage(platform::WM_CLOSE);
            return false;
        }
        if (message.message == kMessageKickIdle) continue;
        // A close request with no window to take it still asks to quit.
        if (message.message == platform::WM_CLOSE && !(mMainFrame && mMainFrame->exists())) {
            gQuit = 1;
            continue;
        }
        if (!PreTranslateMessage(message)) platform::dispatchMessage(message);
    }

    // Modifier repair: a Shift or Ctrl released while another window had the
    // keyboard never reaches us as a key-up.
    uintptr_t mods = platform::modifierKeys();
    if ((gKeyState[kScanLeftShift] || gKeyState[kScanRightShift]) && !(mods & platform::MK_SHIFT)) {
        gKeyReleaseQueue.Put(kScanLeftShift);
        gKeyReleaseQueue.Put(kScanRightShift);
    }
    if (gKeyState[kScanControl] && !(mods & platform::MK_CONTROL)) gKeyReleaseQueue.Put(kScanControl);

    if (gQuit && !gSimulationRunning) {
        if (!mMainFrame || !mMainFrame->exists()) return false;
        mMainFrame->sendMessage(platform::WM_CLOSE);
    }
    return true;
}

bool CVRKApp::PreTranslateMessage(platform::SWindowMessage& message)
{
    switch (message.message) {
    case kMessageQuit:
        gQuit = 1;
        return false;
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
        if (!WantsKeyboard()) return false;
        if (message.lParam & (1 << 30)) return false;  // auto-repeat
        gLastKeyPressed = platform::keyStateIndex(message.lParam);
        gKeyState[gLastKeyPressed] = 1;
        // A modal dialog takes every key; else the form takes Enter and Esc.
        if (routeDialogKey(static_cast<int>(message.wParam))) return true;
        return gActiveFormView && gActiveFormView->PreTranslateFormMessage(static_cast<int>(message.wParam));
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP:
        if (WantsKeyboard()) gKeyReleaseQueue.Put(platform::keyStateIndex(message.lParam));
        return false;
    case platform::WM_CHAR:
        if (WantsKeyboard()) putKey(static_cast<signed char>(message.wParam & 0xFF));
        return false;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_LBUTTONDBLCLK:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP:
    case platform::WM_RBUTTONDBLCLK:
    case platform::WM_MBUTTONDOWN:
    case platform::WM_MBUTTONUP:
    case platform::WM_MBUTTONDBLCLK:
        forwardMouseButton(message.message, message.lParam);
        return false;
    case platform::WM_SYSCOMMAND:
        if ((message.wParam & 0xFFF0) == platform::SC_KEYMENU) return true;
        if ((message.wParam & 0xFFF0) == platform::SC_SCREENSAVE ||
            (message.wParam & 0xFFF0) == platform::SC_MONITORPOWER) {
            if (gSimulationRunning && gFrameTime != 0) return false;
            // Otherwise the screen saver may start: a full-screen game mode
            // gives the display back first.
            if (gDirectDrawInUse || (gVideoManager && gVideoManager->isFullScreen())) leaveGameModeForDialog();
        }
        return false;
    default:
        return false;
    }
}

void CVRKApp::FlushKeyReleases() { gKeyReleaseQueue.Drain(); }

void CVRKApp::GetClientSize(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!mMainFrame || !mMainFrame->exists()) return;
    platform::SRect client = mMainFrame->clientRect();
    width = client.width();
    height = client.height();
}

bool CVRKApp::IsSimulationRunning() { return gSimulationRunning != 0; }

float CVRKApp::GetFrameTime()
{
    if (gSimulationRunning && gFrameTime > 0) return static_cast<float>(gFrameTime) / 65536.0f;
    return 0.0f;
}

bool CVRKApp::IsTextKey(const platform::SWindowMessage& message)
{
    uintptr_t key = message.wParam;
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || key == 8 || key == 9 ||
           key == 13 || key == 27 || key == 32;
}

// Form history. The views themselves are made by the form register, which a
// derived application brings; the base keeps the history the forms walk.
void CVRKApp::ShowForm(int32_t formId)
{
    if (gQuit) return;
    // A history deeper than its 32 entries forgets its oldest entry.
    if (mFormHistory.size() == 32) mFormHistory.erase(mFormHistory.begin());
    mFormHistory.push_back(formId);
    mCurrentForm = formId;
    CVRKFormRegisterEntry* entry = gFormRegister ? gFormRegister->FindForm(formId) : nullptr;
    if (gActiveFormView) gActiveFormView->OnFormLeave();
    gActiveViewWnd = nullptr;
    gViewPalette = nullptr;
    gFormBitmapReady = 0;
    const ViewFactory viewClass = entry && entry->GetViewClass() ? entry->GetViewClass() : createVRKView;
    // The old view is destroyed first, so that its clean-up cannot clear
    // what the new one sets up.
    SetFrameView(nullptr);
    gActiveFormView = nullptr;
    std::unique_ptr<CVRKView> view = viewClass();
    CVRKView* made = view.get();
    made->SetDocument(mDocument);
    if (!made->IsFormView()) gActiveFormView = nullptr;
    SetFrameView(std::move(view));
    made->OnInitialUpdate();
    int32_t redirect = 0;
    if (gActiveFormView && gActiveFormView->GetRedirectForm(redirect)) {
        ShowForm(redirect);
        return;
    }
    OnFormShown(formId);
    if (gActiveFormView) gActiveFormView->OnFormEnter();
}

void CVRKApp::ShowPendingForm()
{
    if (mPendingForm < 0) return;
    const int32_t formId = mPendingForm;
    mPendingForm = -1;
    ShowForm(formId);
}

void CVRKApp::SetFormHistory(int32_t formId, bool show)
{
    if (show) {
        PopFormHistory();
        ShowForm(formId);
        return;
    }
    if (mFormHistory.empty())
        mFormHistory.push_back(formId);
    else
        mFormHistory.back() = formId;
    mCurrentForm = formId;
}

void CVRKApp::PopFormHistory()
{
    if (!mFormHistory.empty()) mFormHistory.pop_back();
}

void CVRKApp::GoBack()
{
    PopFormHistory();
    if (mFormHistory.empty()) return;
    int32_t previous = mFormHistory.back();
    PopFormHistory();
    ShowForm(previous);
}

void CVRKApp::GoBackLater()
{
    PopFormHistory();
    if (mFormHistory.empty()) return;
    int32_t previous = mFormHistory.back();
    PopFormHistory();
    SetPendingForm(previous);
}

void CVRKApp::GoBackTo(int32_t formId)
{
    TruncateFormHistory(formId);
    PopFormHistory();
    ShowForm(formId);
}

void CVRKApp::TruncateFormHistory(int32_t formId)
{
    if (mFormHistory.size() < 2) return;
    // From just below the top downwards; the lowest equal entry becomes the top.
    for (size_t i = 0; i + 1 < mFormHistory.size(); ++i) {
        if (mFormHistory[i] == formId) {
            mFormHistory.resize(i + 1);
            return;
        }
    }
}

int32_t CVRKApp::GetPreviousFormId()
{
    if (mFormHistory.size() < 2) return -1;
    return mFormHistory[mFormHistory.size() - 2];
}

void CVRKApp::OnFormShown(int32_t formId)
{
    if (formId != 1001) return;
    OnViewForm();
    if (!gQuit) GoBack();
}

void CVRKApp::OnActivateApp(bool active)
{
    gUISender.send(active ? 'fore' : 'back', ' UI ', 0);
    SetActive(active);
}

void CVRKApp::SetActive(bool active)
{
    if (active)
        ResumeSound();
    else
        PauseSound();
    flushKeys();
}

SAppSoundHooks gAppSoundHooks;

void CVRKApp::PauseSound()
{
    if (gAppSoundHooks.pause) gAppSoundHooks.pause();
}

void CVRKApp::ResumeSound()
{
    if (gAppSoundHooks.resume) gAppSoundHooks.resume();
}

void CVRKApp::ToggleSound()
{
    if (gAppSoundHooks.setMute && gAppSoundHooks.isMuted) gAppSoundHooks.setMute(!gAppSoundHooks.isMuted());
}

bool CVRKApp::IsSoundAvailable()
{
    return gAppSoundHooks.isDeviceAvailable && gAppSoundHooks.isDeviceAvailable();
}

void CVRKApp::HandleException(VRK_WinException& exception)
{
    exception.report();
    if (mCurrentForm == 0 || mCurrentForm == 1001) GoBackLater();
}

void CVRKApp::HandleErrorText(const char* text)
{
    gException.set(text ? text : "", gMsgUnexpectedError, nullptr, -1);
    HandleException(gException);
}

void CVRKApp::HandleUnknownException() { HandleException(gException); }

void CVRKApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

bool CVRKApp::OnCommand(uint32_t id)
{
    if (gActiveFormView && gActiveFormView->FindButton(static_cast<int32_t>(id))) {
        gActiveFormView->OnCommand(static_cast<int32_t>(id));
        return true;
    }
    if (mDocument && mDocument->OnCommand(id)) return true;
    const std::optional<SCommandState> state = GetCommandState(id);
    if (!state) return false;
    if (!state->enabled) return true;
    switch (id) {
    case kCommandAbout: OnAppAbout(); break;
    case kCommandExit: OnAppExit(); break;
    case kCommandViewForm: OnViewForm(); break;
    case kCommandToggleSound: ToggleSound(); break;
    case kCommandHighScores:
        platform::showMessageBox("High Scores", "Application specific.  Override for correct functionality.",
                                 platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None);
        break;
    default: break;
    }
    return true;
}

std::optional<SCommandState> CVRKApp::GetCommandState(uint32_t id)
{
    if (mDocument)
        if (std::optional<SCommandState> state = mDocument->GetCommandState(id)) return state;
    switch (id) {
    case kCommandAbout:
    case kCommandExit:
    case kCommandHighScores:
    case kCommandViewForm: return SCommandState{true, false};
    case kCommandToggleSound:
        return SCommandState{IsSoundAvailable(), gAppSoundHooks.isMuted && !gAppSoundHooks.isMuted()};
    case kCommandNothing1:
    case kCommandNothing2: return SCommandState{false, false};
    default: return std::nullopt;
    }
}

void CVRKApp::OnAppExit()
{
    // Without a UI controller the request is always accepted.
    const bool accepted = gUIController ? gUIController->RequestQuit() : acceptQuitRequest();
    if (!accepted) return;
    OnQuitAccepted();
    OnExit();
}

int CVRKApp::ExitInstance()
{
    if (mStartupComplete) {
        if (mMainFrame) mMainFrame->show(false);
        closeEngine();
        unmapWindowsFrameBuffer();
        gKeyReleaseQueue.Release();
    }
    // The video manager's modes go before the program's other globals do.
    gWinVideoManager.releaseAll();
    if (gMainWindow == mMainFrame) gMainWindow = nullptr;
    delete mMainFrame;
    mMainFrame = nullptr;
    // The display goes with the window, so that nothing of it outlives the
    // application (a second one in the same process opens its own).
    releaseDirectDraw();
    mInstanceLock.release();
    return 0;
}

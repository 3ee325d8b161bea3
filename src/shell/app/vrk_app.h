#pragma once
// CVRKApp: the engine's application object. It fixes the order of start-up
// and shut-down, turns the window system's message loop into a frame loop
// (pump the pending messages, then the per-frame and idle hooks), keeps the
// keyboard bookkeeping the engine reads (key-state table and the queue of
// released keys) and routes every exception that escapes a frame to its
// error-report hooks so that the loop goes on. A derived application (the
// scenery editor) overrides the hooks; exactly one object exists.
#include "foundation/objects/sender.h"
#include "platform/instance_lock.h"
#include "shell/app/pump_functions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;
class CVRKFormRegister;
class CVRKCommandLineInfo;
class VRK_WinException;
class CAboutDlg;
class CVRKView;
class CVRKDoc;
class CVRKDocTemplate;
struct SCommandState;
namespace platform {
struct SWindowMessage;
}

// Window messages the application handles beyond those of the window layer.
inline constexpr uint32_t kMessageQuit = 0x0012;       // WM_QUIT
inline constexpr uint32_t kMessageKickIdle = 0x036A;   // the framework's idle kick

// Commands of the application's own table.
inline constexpr uint32_t kCommandAbout = 57664;
inline constexpr uint32_t kCommandExit = 57665;
inline constexpr uint32_t kCommandHighScores = 32774;
inline constexpr uint32_t kCommandViewForm = 32771;
// Switches the sound on and off (ticked while it is on).
inline constexpr uint32_t kCommandToggleSound = 32780;
inline constexpr uint32_t kCommandNothing1 = 32820;
inline constexpr uint32_t kCommandNothing2 = 32821;

class CVRKApp {
public:
    CVRKApp();
    virtual ~CVRKApp();
    CVRKApp(const CVRKApp&) = delete;
    CVRKApp& operator=(const CVRKApp&) = delete;

    // The framework's part: start-up, the frame loop, one pump step, the
    // message filter and shut-down. main() calls InitInstance, then Run when
    // it succeeded (Run ends with ExitInstance).
    virtual bool InitInstance();
    virtual int Run();
    virtual bool PumpMessage();
    virtual bool PreTranslateMessage(platform::SWindowMessage& message);
    virtual int ExitInstance();
    // Idle work of one frame; the base shows the frame buffer in the main window.
    virtual bool OnIdle(long count);
    // Has the main frame show the engine's frame with the view and the
    // dialogs over it (not while a full-screen mode shows the frame itself,
    // nor while the window is minimised).
    void ShowFrameNow();
    // Whether the screen can only change through a message: a form covers
    // the engine's frame, or the main window is minimised. Never while the
    // world runs (gWorldRunning).
    bool ScreenIsStill() const;
    // While nothing in the 3-D view moves by itself, how often it needs
    // drawing for what changes with time alone (blinking, the sky's slow
    // motion), in milliseconds; 0 (the base) draws at the display's rate.
    // The loop draws at once again at the first message.
    virtual uint32_t RestFrameIntervalMs() { return 0; }

    // Hooks, with the base behaviour described at each.
    virtual CVRKDoc* GetDocument() { return mDocument; }
    virtual CMainFrame* GetMainWindow() { return mMainFrame; }
    virtual void GetClientSize(int32_t& width, int32_t& height);
    // Takes the active view window, the active form view and the owner of
    // message boxes from the document's first view.
    virtual void UpdateActiveView(void* ignored);
    virtual void ClearActiveView();
    // The document's first view, else the main window, else null.
    virtual void* GetViewWindowHandle();
    virtual bool PeekNextMessage(platform::SWindowMessage& message);
    virtual int IsInitialized() { return mStartupComplete; }
    virtual bool WantsKeyboard() { return true; }
    virtual void FlushKeyReleases();
    virtual void ShowForm(int32_t formId);
    virtual void SetFormHistory(int32_t formId, bool show);
    virtual void PopFormHistory();
    virtual void GoBack();
    virtual void GoBackTo(int32_t formId);
    virtual void TruncateFormHistory(int32_t formId);
    virtual int32_t GetCurrentFormId() { return mCurrentForm; }
    virtual int32_t GetPreviousFormId();
    virtual void SetPendingForm(int32_t formId) { mPendingForm = formId; }
    virtual void GoBackLater();
    // Makes the main frame's view again: the form's timers stop and the
    // document template gives the frame a fresh view.
    virtual void RefreshForm();
    // Shows the form a form asked for (RequestForm), once.
    virtual void ShowPendingForm();
    CVRKView* GetActiveView() const { return mActiveView.get(); }
    // The main frame's view: a new one replaces (and destroys) the old one.
    void SetFrameView(std::unique_ptr<CVRKView> view);
    // Destroys the view when it is the main frame's.
    void DestroyView(CVRKView* view);
    virtual void OnFormShown(int32_t formId);
    virtual void InitAboutBox(CAboutDlg* /*dialog*/) {}
    virtual bool IsSimulationRunning();
    virtual void OnActivateApp(bool active);
    virtual void SetActive(bool active);
    virtual void OnQuitAccepted() {}
    virtual bool CheckSingleInstance();
    virtual bool CreateInstanceSemaphore(bool close);
    virtual void PauseSound();
    virtual void ResumeSound();
    virtual void ResumeObjectSounds() {}
    // The sound switch flips; sound is available when an output device exists.
    virtual void ToggleSound();
    virtual bool IsSoundAvailable();
    virtual void OnMciNotify() {}
    virtual float GetFrameTime();
    virtual void WarnLowMemory(uint64_t available);
    virtual bool CheckSystem();
    virtual void CreateGlobalManagers();
    virtual void InitGlobals();
    virtual void SetWorkingDirectory();
    virtual void ShowMainWindow();
    virtual void BuildSquareTable();
    virtual void InitDisplay();
    virtual void OnFrame() {}
    // One frame in the video mode in use: OnFrame alone in a window; lock,
    // OnFrame, unlock and flip in a full-screen mode.
    void RunFrame();
    virtual bool IsTextKey(const platform::SWindowMessage& message);
    virtual void OnViewForm() {}
    // Asks the document template for the document; null without a template.
    virtual CVRKDoc* CreateDocument();
    virtual void RegisterDocTemplate();
    virtual CMainFrame* CreateMainWindow();
    virtual void OnExit() {}
    // The form register of the frame loop: which view each form id makes.
    virtual std::unique_ptr<CVRKFormRegister> CreateFormRegister();
    virtual int HandleCommandLine(CVRKCommandLineInfo& /*info*/) { return 0; }
    virtual void ParseCommandLine();
    virtual void OnNonPaletteDisplay() {}
    virtual void HandleUnknownException();
    virtual void HandleException(VRK_WinException& exception);
    virtual void HandleErrorText(const char* text);

    // Commands of the application's menu.
    void OnAppAbout();
    void OnAppExit();
    // The command router in place of a menu: the active form, the document,
    // then the application's own commands take a command id; true when one
    // of them handles it (a disabled command is handled by doing nothing).
    virtual bool OnCommand(uint32_t id);
    // The enabled and ticked states of a command; nothing for unknown ids.
    virtual std::optional<SCommandState> GetCommandState(uint32_t id);
    CVRKDocTemplate* GetDocTemplate() const { return mDocTemplate.get(); }
    // Start-up keeps what CreateDocument made as the document.
    void SetDocument(CVRKDoc* document) { mDocument = document; }

    // The words after the program name, for ParseCommandLine.
    void setCommandLine(std::vector<std::string> words) { mCommandLine = std::move(words); }
    const std::vector<int32_t>& formHistory() const { return mFormHistory; }
    int32_t pendingForm() const { return mPendingForm; }

protected:
    // RegisterDocTemplate's result.
    void SetDocTemplate(std::unique_ptr<CVRKDocTemplate> docTemplate);

private:
    template <class Step> bool guarded(Step step);

    CMainFrame* mMainFrame = nullptr;
    std::unique_ptr<CVRKDocTemplate> mDocTemplate;
    // The still screen (see ScreenIsStill) has been shown since it last changed.
    bool mStillShown = false;
    // The last frame pass (see RestFrameIntervalMs): when it began, and
    // whether messages came with it. The pass after one with messages
    // always runs, as it shows what they changed.
    uint64_t mLastFramePass = 0;
    bool mLastPassHadMessages = true;
    CVRKDoc* mDocument = nullptr;  // the template's, for the whole run
    std::unique_ptr<CVRKView> mActiveView;  // the main frame's one view
    std::vector<int32_t> mFormHistory;  // at most 32 entries; the back is the top
    int32_t mCurrentForm = 1000;
    int32_t mPendingForm = -1;
    int mStartupComplete = 0;
    uint64_t mMinimumMemory = 16000000;
    std::vector<std::string> mCommandLine;
    platform::InstanceLock mInstanceLock;
};

extern CVRKApp* gApp;
// The program title: the main window's text and the caption of the
// application's message boxes.
extern std::string gAppTitle;
// The folder of the program file (renderer and add-on libraries are found there).
extern std::string gProgramDirectory;
// (k - 255) squared for k = 0..511: squares of signed colour differences.
extern int32_t gSquareTable[512];
// Announces activation changes: ('fore' | 'back', ' UI ').
extern CSender gUISender;

// The close request answered without a UI controller: sets gQuit, accepted.
bool acceptQuitRequest();
// The scan code of the last key pressed.
extern int32_t gLastKeyPressed;
// Set while the world runs in the frame loop (the editor's flight): every
// frame is then drawn at the full frame rate, whatever pacing the loop keeps
// for a screen at rest.
extern int32_t gWorldRunning;

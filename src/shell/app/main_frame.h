#pragma once
// The program's one top-level window: the frame that hosts the application's
// views and, as a sender, tells its receivers ('disp', 'mfrm', the frame)
// when the display's mode changed. It sizes itself from the editor's screen
// settings, follows the video manager's full-screen or window mode, keeps the
// screen saver and the system key menu away while the simulation runs, and
// leaves closing to the UI controller.
#include "foundation/objects/sender.h"
#include "platform/frame_memory.h"
#include "platform/video_window.h"

#include <cstdint>

class CVideoMode;

// What the frame asks of the application, the UI controller and the
// situation; unset hooks stand for what is not there.
struct SMainFrameHooks {
    // The application's activation hook.
    void (*activateApp)(bool active) = nullptr;
    // The application's media-notification hook.
    void (*mediaNotify)() = nullptr;
    // The UI controller's may-close (unset: no controller, the frame closes).
    bool (*mayClose)() = nullptr;
    // The UI controller's current UI mode (unset: no controller).
    CVideoMode* (*currentUIMode)() = nullptr;
    // Whether the simulation runs.
    bool (*simulationRunning)() = nullptr;
    // Whether the application is quitting.
    bool (*quitting)() = nullptr;
    // Sizes the document's first view's frame to the client area (unset: the
    // application has no document or view).
    void (*sizeFirstView)(int32_t width, int32_t height) = nullptr;
    // The application's own parts of the window around the engine's frame (a
    // menu bar, tool windows): widens the client size the frame needs to the
    // size that holds them all (unset: the frame fills the client area).
    void (*clientSize)(int32_t& width, int32_t& height) = nullptr;
    // Shows the frame with those parts around it (unset: the frame alone).
    void (*presentAround)(const platform::FrameMemory& frame) = nullptr;
};
extern SMainFrameHooks gMainFrameHooks;

// The frame's window styles: as created, and as its size is worked out.
inline constexpr uint32_t kMainFrameStyle = 0x81CA0000u;
inline constexpr uint32_t kMainFrameSizingStyle = 0x80C80000u;

class CMainFrame : public platform::CVideoWindow, public CSender {
public:
    // Becomes gMainFrame.
    CMainFrame();
    ~CMainFrame() override;

    // Style, position and size: the client area of the editor's screen size
    // with the frame around it.
    bool PreCreateWindow(platform::SCreateParams& params) override;
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Sizes the first view's frame to the client area.
    void RecalcLayout() override;

    // Places the frame for the video manager's mode: over the whole display
    // in a full-screen mode, centred on the desktop in a window.
    void fitToScreen();

    // Shows the engine's frame; with a form or a dialog on the screen, the
    // view and the dialogs are drawn into the frame's own memory first and
    // that is shown.
    void ShowFrame();
    // What the frame showed last when it drew its windows itself.
    const platform::FrameMemory& GetFrameMemory() const { return mScreen; }
    // What the frame needs of the client area: w x h, widened by the
    // application's own parts around it.
    static void clientSizeFor(int32_t& width, int32_t& height);

    void OnActivateApp(bool active, uintptr_t wParam, intptr_t lParam);
    void OnClose();
    void OnShowWindow(bool show, uintptr_t wParam, intptr_t lParam);
    void OnSize(uintptr_t type, intptr_t lParam);

private:
    platform::FrameMemory mScreen;

    // Shows the frame memory, with the application's parts when it has any.
    void showMemory(const platform::FrameMemory& frame);

    // The message map: the frame's own handlers, then the default processing.
    intptr_t frameWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
};

extern CMainFrame* gMainFrame;

// fitToScreen on gMainFrame when it exists.
void fitMainFrame();
// ShowFrame on gMainFrame when it exists.
void presentMainFrame();

#pragma once
// The child windows of the main frame, standing in for the window system's:
// the frame shows one view; dialogs opened over it lie above it in the order
// they were opened (a shaped dialog only where its region is). The main
// window's mouse messages go to the topmost window under the pointer, or,
// between a press and its release, to the window that took the press; while
// a modal dialog is open, only it takes mouse and keys. The main frame draws
// the view and then the dialogs into its frame memory before it shows it.
#include <cstdint>
#include <memory>
#include <vector>

class CVRKView;
class CVRKDialog;
class CSender;
class CUISimpleButton;
class CRgn;
namespace platform {
class FrameMemory;
}

// The view the main frame shows (not owned; the application owns it).
void setFrameView(CVRKView* view);
CVRKView* frameView();

// Puts an open dialog on top of the others; a modal one takes all input.
void openDialogWindow(CVRKDialog* dialog, bool modal = false);
// Takes a dialog off the screen (when it ends or is destroyed).
void closeDialogWindow(CVRKDialog* dialog);
// The open dialogs, bottom first.
const std::vector<CVRKDialog*>& dialogWindows();
// Whether the main frame shows anything besides the engine's frame: a form
// view or a dialog.
bool windowsCoverFrame();

// Gives the screen memory the engine frame's channel masks and colours; an
// 8-bit screen takes gViewPalette's colours when it is set.
void takeScreenFormat(platform::FrameMemory& screen, const platform::FrameMemory& engineFrame);
// Draws the view, then the visible dialogs, into the screen memory.
void composeWindows(platform::FrameMemory& screen, const platform::FrameMemory& engineFrame);
// Routes a mouse message of the main window (press, release or move of the
// left button, client coordinates in lParam); true when it was one.
bool routeMouseMessage(uint32_t message, intptr_t lParam);
// Hands a key press (a virtual key code) to the topmost modal dialog; true
// when one is open (it holds the keyboard), false otherwise: the main window
// keeps the keys while only modeless dialogs are open.
bool routeDialogKey(int key);
// Opens the dialog modally over the main frame and runs the message pump,
// showing the frame, until it ends; its result (-1 when the program quits
// first or there is no application to pump).
int runModalDialog(CVRKDialog& dialog, CSender* mainFrame);

// Copies a rectangle of one frame memory into another of the same depth,
// clipped to both; with a region only the region's pixels (given in the
// source's coordinates) are copied.
void copyFrameMemory(const platform::FrameMemory& source, platform::FrameMemory& target, int32_t x, int32_t y,
                     const CRgn* region = nullptr);
// An empty frame memory of the size with the depth, colours and channel
// masks of another; false when the memory cannot be had.
bool createLikeFrame(platform::FrameMemory& memory, const platform::FrameMemory& like, int32_t width, int32_t height);

// Presses, focus and clicks of a window's bitmap buttons: a press on an
// enabled button takes it and the focus; the release clicks it (BM_CLICK,
// the parent gets the button's command) when the pointer is still on it,
// and a button shows pressed only while the pointer is over it.
class CButtonMouse {
public:
    using Buttons = std::vector<std::unique_ptr<CUISimpleButton>>;
    // focus takes the pressed button.
    void Press(const Buttons& buttons, int32_t x, int32_t y, CUISimpleButton*& focus);
    void Move(int32_t x, int32_t y);
    // The button to click, or null; the press ends.
    CUISimpleButton* Release(const Buttons& buttons, int32_t x, int32_t y);
    bool ShowsPressed(const CUISimpleButton* button) const { return button == mPressed && mOver; }
    // The owner-draw state of a button of the window.
    uint32_t ItemState(const CUISimpleButton* button, const CUISimpleButton* focus) const;

private:
    CUISimpleButton* mPressed = nullptr;
    bool mOver = false;
};

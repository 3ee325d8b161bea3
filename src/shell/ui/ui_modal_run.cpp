/*
 * Draws a modal dialog into the frame buffer and runs its message loop until it closes or the
 * program quits. runModalDialog puts a CModalFrame on the group's frame channel to catch the close
 * message, then alternates drawing with handling window messages; clicks become pressed messages
 * on the channel of the element that was hit. Drawing and hit testing both take their rectangles
 * from modalElementRect, so they agree. installModalDialogs must run before a dialog is to be
 * shown this way.
 */
#include "shell/ui/ui_modal_run.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/video_window.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_bridge.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/app/document.h"
#include "shell/app/pump_functions.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/ui/ui_log_book.h"
#include "shell/ui/ui_modal_dialog.h"

namespace {

// Elements without a size of their own (their images are not drawn here).
constexpr int32_t kButtonWidth = 96;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kListWidth = 560;
constexpr int32_t kListHeight = 176;
constexpr int32_t kListRowHeight = 16;
constexpr int32_t kTextHeight = 16;
constexpr int32_t kMargin = 16;

// Palette colours of the engine palette.
constexpr int kPanelColour = 8;
constexpr int kBorderColour = 15;
constexpr int kButtonColour = 7;
constexpr int kInkColour = 255;

struct SSize {
    int32_t width;
    int32_t height;
};

SSize elementSize(const SUIElementCreate& element)
{
    SSize size{element.width, element.height};
    const bool list = element.type.getCode() == 'list';
    // A negative width or height means the element has no size of its own; a size of zero is kept
    // as it is.
    if (size.width < 0) size.width = list ? kListWidth : kButtonWidth;
    if (size.height < 0) size.height = list ? kListHeight : element.type.getCode() == 'stat' ? kTextHeight : kButtonHeight;
    return size;
}

// The dialog's own extent: its elements and a margin around them.
SSize dialogSize(const CUIModalDialog& dialog)
{
    SSize size{0, 0};
    for (const SUIElementCreate& element : dialog.GetElements()) {
        const SSize own = elementSize(element);
        // The extent reaches from the dialog's origin to the farthest right and bottom edges. A
        // button at x 20 with the default width of 96 ends at 116, which gives a dialog 132 wide
        // with the margin.
        size.width = std::max(size.width, element.x + own.width);
        size.height = std::max(size.height, element.y + own.height);
    }
    return {size.width + kMargin, size.height + kMargin};
}

SUIRect dialogRect(const CUIModalDialog& dialog, int32_t width, int32_t height)
{
    const SSize size = dialogSize(dialog);
    // A dialog larger than the frame starts at 0, so its top left corner stays visible. The right
    // and bottom bounds are the last pixels inside: a dialog 400 wide in a frame of 640 runs from
    // 120 to 519.
    const int32_t left = std::max(0, (width - size.width) / 2);
    const int32_t top = std::max(0, (height - size.height) / 2);
    return {top, left, top + size.height - 1, left + size.width - 1};
}

// A button's caption: its image's name without the dialog prefix and the
// extension ("D-OK.BMP" reads "OK").
std::string caption(const SUIElementCreate& element)
{
    std::string name = element.image.getText();
    if (name.rfind("D-", 0) == 0) name.erase(0, 2);
    // Only the last dot starts the extension, and a name without a dot is kept whole.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Takes code 24 from the group: the dialog asks to close.
class CModalFrame : public CUIChannelObject {
public:
    void Receive(const SUIMessage& message) override
    {
        if (message.code == SUIMessage::kClose) mClosed = true;
    }
    bool mClosed = false;
};

void drawDialog(const CUIModalDialog& dialog)
{
    const int32_t width = frameWidth();
    const int32_t height = frameHeight();
    // This return must stay ahead of lockFrameBuffer, because the matching unlock is at the end of
    // the function.
    if (width <= 0 || height <= 0) return;
    lockFrameBuffer();
    const SUIRect panel = dialogRect(dialog, width, height);
    fillRectBordered(panel.left, panel.top, panel.right, panel.bottom, kPanelColour, kBorderColour);
    for (const SUIElementCreate& element : dialog.GetElements()) {
        const SUIRect rect = modalElementRect(dialog, element, width, height);
        switch (element.type.getCode()) {
        case 'sbtn':
            fillRectBordered(rect.left, rect.top, rect.right, rect.bottom, kButtonColour, kBorderColour);
            drawStringColored(caption(element).c_str(), rect.left + 4, rect.top + 4, kInkColour);
            break;
        case 'list':
            fillRectBordered(rect.left, rect.top, rect.right, rect.bottom, kPanelColour, kBorderColour);
            break;
        case 'stat':
            drawStringColored(element.image.getText(), rect.left, rect.top, kInkColour);
            break;
        default:
            break;
        }
    }
    unlockFrameBuffer();
}

// A click at (x, y): the button under it is pressed; in a list the row under
// it is chosen.
void click(CUIModalDialog& dialog, int32_t x, int32_t y, bool twice)
{
    for (const SUIElementCreate& element : dialog.GetElements()) {
        const SUIRect rect = modalElementRect(dialog, element, frameWidth(), frameHeight());
        if (!rect.contains(x, y)) continue;
        SUIMessage pressed(SUIMessage::kPressed);
        switch (element.type.getCode()) {
        case 'sbtn':
            dialog.Dispatch(element.id, pressed);
            return;
        case 'list':
            // The row is counted from the list's top edge: a click 40 pixels below it gives 40 /
            // 16, row 2. param2 tells a double click (2) from a single one (0).
            pressed.param1 = (y - rect.top) / kListRowHeight;
            pressed.param2 = twice ? 2 : 0;
            dialog.Dispatch(element.id, pressed);
            return;
        // Other kinds of element do not end the search, so a button or list that lies under a text
        // still gets the click.
        default:
            break;
        }
    }
}

// The cast to a signed 16-bit value keeps coordinates left of or above the window negative: 0xFFFF
// becomes -1, not 65535.
int16_t lowWord(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int16_t highWord(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

// Handles one message of the main window while the dialog is up.
void handle(CUIModalDialog& dialog, const platform::SWindowMessage& message)
{
    switch (message.message) {
    case kMessageQuit:
    case platform::WM_CLOSE:
        // Closing the window quits the whole program, not just the dialog; the loops in
        // runModalDialog test gQuit and end.
        gQuit = 1;
        return;
    // Buttons and lists act when the mouse button is released; the press itself is swallowed
    // below.
    case platform::WM_LBUTTONUP:
    case platform::WM_LBUTTONDBLCLK:
        click(dialog, lowWord(message.lParam), highWord(message.lParam),
              message.message == platform::WM_LBUTTONDBLCLK);
        return;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_KEYDOWN:
    case platform::WM_KEYUP:
    case platform::WM_CHAR:
        // The dialog has the mouse and the keyboard; the view underneath
        // sees none of it.
        return;
    default:
        // Everything else goes on to the window's normal handling, which would otherwise stall
        // while the dialog is up.
        platform::dispatchMessage(message);
        return;
    }
}

std::string logBookFileDialog(bool newFile)
{
    if (!gFileDialogHook) return {};
    const std::optional<std::string> chosen = gFileDialogHook(newFile, "Log Books");
    if (!chosen || chosen->empty()) return {};
    std::string path = *chosen;
    const size_t slash = path.find_last_of("\\/");
    // The search for a dot starts at the last slash, so a dot in a folder name does not count as
    // an extension: "My.Logs\trip" becomes "My.Logs\trip.log", while "trip.txt" stays as it is.
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += ".log";
    return path;
}

} // namespace

SUIRect modalElementRect(const CUIModalDialog& dialog, const SUIElementCreate& element, int32_t frameWidth,
                         int32_t frameHeight)
{
    const SUIRect panel = dialogRect(dialog, frameWidth, frameHeight);
    const SSize size = elementSize(element);
    const int32_t left = panel.left + element.x;
    const int32_t top = panel.top + element.y;
    return {top, left, top + size.height - 1, left + size.width - 1};
}

int runModalDialog(CUIModalDialog& dialog)
{
    // The frame lives on the stack, so the previous channel object has to be put back before this
    // function returns; otherwise the group would keep a pointer to a dead object.
    CModalFrame frame;
    CUIChannelObject* previous = dialog.SetChannelObject(&frame, CUIGroup::kFrameChannel);
    // Clears the answer of an earlier run, so that closing without accepting counts as Cancel. The
    // frame is already in place when OnShow runs, so a close sent from there is caught and the
    // loop does not start.
    dialog.SetAccepted(false);
    dialog.OnShow();
    while (!frame.mClosed && !gQuit) {
        drawDialog(dialog);
        showFrame();
        platform::SWindowMessage message;
        while (!frame.mClosed && !gQuit && platform::peekMessage(message)) handle(dialog, message);
        // The short sleep keeps the loop from using a whole processor core while it waits for
        // input. It is skipped once the dialog is closing.
        if (!frame.mClosed && !gQuit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    dialog.ReplaceChannelObject(&frame, previous, CUIGroup::kFrameChannel);
    return dialog.WasAccepted() ? CUIModalDialog::kResultOk : CUIModalDialog::kResultCancel;
}

void installModalDialogs()
{
    gUILibraryHooks.runModal = runModalDialog;
    gLogBookFileDialog = logBookFileDialog;
}

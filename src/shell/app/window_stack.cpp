/*
 * Keeps one program-wide stack of windows, a view with dialogs above it, and uses it to draw the
 * screen and route input. Drawing walks the dialogs from the bottom up and hit tests from the top
 * down, so the pointer finds what is seen on top. A press records the window that took it, and
 * mouse messages go there until the release. The stack holds plain pointers, so a window must
 * leave it before it is destroyed. The rest copies pixels between frame memories and tracks a
 * window's pressed button.
 */
#include "shell/app/window_stack.h"

#include <algorithm>
#include <cstring>

#include "platform/frame_memory.h"
#include "platform/video_window.h"
#include "shell/ui/bitmap_button.h"
#include "shell/app/dialog_view.h"
#include "shell/app/dib_section.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/main_frame.h"
#include "shell/app/vrk_app.h"
#include "shell/app/vrk_view.h"

namespace {

struct SDialogWindow {
    CVRKDialog* dialog;
    bool modal;
};

struct SWindowStack {
    CVRKView* view = nullptr;
    std::vector<SDialogWindow> dialogs;  // bottom first
    std::vector<CVRKDialog*> order;      // the same, for callers
    // The window that took the last press, until its release.
    CVRKView* capturedView = nullptr;
    // At most one of the two captures is set, since routing picks a view only when it found no
    // dialog.
    CVRKDialog* capturedDialog = nullptr;
};

SWindowStack& stack()
{
    // Built on the first call, so it is ready however early a window asks for it.
    static SWindowStack windows;
    return windows;
}

// Must follow every change to dialogs. It refills the same vector, so a reference from
// dialogWindows() sees the change, but iterators into it do not survive.
void reorder()
{
    SWindowStack& windows = stack();
    windows.order.clear();
    for (const SDialogWindow& entry : windows.dialogs) windows.order.push_back(entry.dialog);
}

// The topmost modal dialog, or null.
CVRKDialog* modalDialog()
{
    const auto& dialogs = stack().dialogs;
    // A hidden modal dialog blocks nothing, and modeless dialogs above a modal one are passed
    // over.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (it->modal && it->dialog->IsVisible()) return it->dialog;
    return nullptr;
}

// The point is in the main frame's client coordinates, not the dialog's own.
CVRKDialog* dialogAt(int32_t x, int32_t y)
{
    const auto& dialogs = stack().dialogs;
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (it->dialog->IsVisible() && it->dialog->HitTest(x, y)) return it->dialog;
    return nullptr;
}

// A disabled button does not shield an enabled one beneath it.
CUISimpleButton* enabledButtonAt(const CButtonMouse::Buttons& buttons, int32_t x, int32_t y)
{
    // The last one made lies on top.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        if ((*it)->IsEnabled() && (*it)->HitTest(x, y)) return it->get();
    return nullptr;
}

// The colour table and channel masks of one frame memory given to another.
void copyFrameFormat(platform::FrameMemory& target, const platform::FrameMemory& source)
{
    uint32_t table[256];
    std::memcpy(table, source.colorTable(), sizeof table);
    target.setColorTable(table);
    target.setMasks(source.redMask(), source.greenMask(), source.blueMask());
}

}  // namespace

void setFrameView(CVRKView* view)
{
    SWindowStack& windows = stack();
    // Compared before the view is replaced: the old view may be on its way out, as its destructor
    // comes here with null, and must get no more messages.
    if (windows.capturedView == windows.view) windows.capturedView = nullptr;
    windows.view = view;
}

CVRKView* frameView() { return stack().view; }

void openDialogWindow(CVRKDialog* dialog, bool modal)
{
    if (!dialog) return;
    auto& dialogs = stack().dialogs;
    // A dialog opened again moves to the top with its new modal flag instead of being listed
    // twice.
    std::erase_if(dialogs, [&](const SDialogWindow& entry) { return entry.dialog == dialog; });
    dialogs.push_back({dialog, modal});
    reorder();
}

void closeDialogWindow(CVRKDialog* dialog)
{
    SWindowStack& windows = stack();
    // A dialog that is not listed is no error, so closing twice does no harm.
    std::erase_if(windows.dialogs, [&](const SDialogWindow& entry) { return entry.dialog == dialog; });
    // Otherwise the next move or release would still go to the closed dialog.
    if (windows.capturedDialog == dialog) windows.capturedDialog = nullptr;
    reorder();
}

const std::vector<CVRKDialog*>& dialogWindows() { return stack().order; }

bool windowsCoverFrame()
{
    const SWindowStack& windows = stack();
    for (const SDialogWindow& entry : windows.dialogs)
        if (entry.dialog->IsVisible()) return true;
    return windows.view && windows.view->IsFormView();
}

void takeScreenFormat(platform::FrameMemory& screen, const platform::FrameMemory& engineFrame)
{
    copyFrameFormat(screen, engineFrame);
    if (engineFrame.bitsPerPixel() != 8 || !gViewPalette) return;
    uint32_t table[256];
    std::memcpy(table, engineFrame.colorTable(), sizeof table);
    // A palette of fewer than 256 entries leaves the engine's colours in the rest of the table.
    for (size_t i = 0; i < 256 && i < gViewPalette->GetCount(); ++i) {
        const SDIBPaletteEntry& e = gViewPalette->GetEntry(i);
        // Red 0x12, green 0x34 and blue 0x56 make 0x123456.
        table[i] = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    }
    screen.setColorTable(table);
}

void composeWindows(platform::FrameMemory& screen, const platform::FrameMemory& engineFrame)
{
    const SWindowStack& windows = stack();
    if (windows.view && windows.view->IsVisible()) windows.view->OnDraw(screen, engineFrame);
    // A dialog may close another while it draws; walk a copy.
    const std::vector<CVRKDialog*> dialogs = windows.order;
    // The live list is searched before the pointer is used, because a dialog closed during this
    // walk may already be destroyed.
    for (CVRKDialog* dialog : dialogs)
        if (std::find(windows.order.begin(), windows.order.end(), dialog) != windows.order.end() && dialog->IsVisible())
            dialog->Draw(screen);
}

bool routeMouseMessage(uint32_t message, intptr_t lParam)
{
    const bool press = message == platform::WM_LBUTTONDOWN || message == platform::WM_LBUTTONDBLCLK;
    const bool release = message == platform::WM_LBUTTONUP;
    if (!press && !release && message != platform::WM_MOUSEMOVE) return false;
    // Presses carry the point unsigned, releases and moves signed, so that a
    // captured release left of or above the window is negative.
    const auto low = static_cast<uint16_t>(lParam & 0xFFFF);
    const auto high = static_cast<uint16_t>((lParam >> 16) & 0xFFFF);
    // A low word of 0xFFFB is 65531 in a press but -5 in a release or move.
    const int32_t x = press ? low : static_cast<int16_t>(low);
    const int32_t y = press ? high : static_cast<int16_t>(high);

    SWindowStack& windows = stack();
    CVRKDialog* dialog = windows.capturedDialog;
    CVRKView* view = windows.capturedView;
    if (!dialog && !view) {
        dialog = dialogAt(x, y);
        // Asked only while nothing is captured. A message swallowed here sets no capture either.
        CVRKDialog* modal = modalDialog();
        // Outside a modal dialog the pointer reaches nothing.
        if (modal && dialog != modal) return true;
        if (!dialog && windows.view && windows.view->IsVisible()) view = windows.view;
    }
    // The capture is settled before any handler runs. If a handler closes its dialog,
    // closeDialogWindow clears the capture, and writing it afterwards would bring the dead pointer
    // back.
    if (press) windows.capturedDialog = dialog, windows.capturedView = view;
    if (release) windows.capturedDialog = nullptr, windows.capturedView = nullptr;

    if (dialog) {
        // Handlers get coordinates relative to their window: (130, 70) on a dialog at (100, 50)
        // becomes (30, 20).
        const int32_t cx = x - dialog->GetLeft(), cy = y - dialog->GetTop();
        if (press || release)
            dialog->OnMouseButton(cx, cy, press);
        else
            dialog->OnMouseMove(cx, cy);
    } else if (view) {
        const int32_t cx = x - view->GetLeft(), cy = y - view->GetTop();
        if (press || release)
            view->OnMouseButton(cx, cy, press);
        else
            view->OnMouseMove(cx, cy);
    }
    return true;
}

bool routeDialogKey(int key)
{
    // The main window keeps the keyboard: modeless dialogs never have it.
    CVRKDialog* modal = modalDialog();
    if (!modal) return false;
    modal->OnKey(key);
    return true;
}

// Blocks the caller until the dialog ends, gQuit is set or the pump reports false. The dialog
// stays the caller's; only its place in the stack is given up.
int runModalDialog(CVRKDialog& dialog, CSender* mainFrame)
{
    dialog.OnInitDialog(mainFrame);
    openDialogWindow(&dialog, true);
    if (!gApp) {
        closeDialogWindow(&dialog);
        return -1;
    }
    while (dialog.IsOpen() && !gQuit) {
        if (!gApp->PumpMessage()) break;
        presentMainFrame();
    }
    closeDialogWindow(&dialog);
    // Still open here means the loop was cut short, so there is no result to give.
    return dialog.IsOpen() ? -1 : dialog.GetResult();
}

// The source's pixel (0, 0) lands at (x, y) in the target, and either may be negative.
void copyFrameMemory(const platform::FrameMemory& source, platform::FrameMemory& target, int32_t x, int32_t y,
                     const CRgn* region)
{
    if (!source.pixels() || !target.pixels() || source.bitsPerPixel() != target.bitsPerPixel()) return;
    const int bytes = source.bitsPerPixel() / 8;
    auto copy = [&](SRgnRect r) {
        // Clipped to the source, then to the target.
        r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
        r.right = std::min(r.right, source.width()), r.bottom = std::min(r.bottom, source.height());
        // Target limits are expressed in source coordinates. With x = -5 copying starts at source
        // column 5, which lands in column 0; with x = 600 and a target 640 wide it stops before
        // source column 40.
        r.left = std::max(r.left, -x), r.top = std::max(r.top, -y);
        r.right = std::min(r.right, target.width() - x), r.bottom = std::min(r.bottom, target.height() - y);
        if (r.IsEmpty()) return;
        for (int32_t row = r.top; row < r.bottom; ++row)
            std::memcpy(target.pixels() + static_cast<size_t>(row + y) * target.pitch() + static_cast<size_t>(r.left + x) * bytes,
                        source.pixels() + static_cast<size_t>(row) * source.pitch() + static_cast<size_t>(r.left) * bytes,
                        static_cast<size_t>(r.right - r.left) * bytes);
    };
    // An empty region counts as no region: the whole source is copied.
    if (!region || region->IsEmpty()) {
        copy({0, 0, source.width(), source.height()});
        return;
    }
    for (const SRgnRect& rect : region->GetRects()) copy(rect);
}

bool createLikeFrame(platform::FrameMemory& memory, const platform::FrameMemory& like, int32_t width, int32_t height)
{
    if (!memory.create(width, height, like.bitsPerPixel())) return false;
    copyFrameFormat(memory, like);
    return true;
}

// A press that hits no enabled button ends any earlier press but leaves focus as it was.
void CButtonMouse::Press(const Buttons& buttons, int32_t x, int32_t y, CUISimpleButton*& focus)
{
    mPressed = enabledButtonAt(buttons, x, y);
    // Set before DrawItem, because ItemState reads it through ShowsPressed.
    mOver = mPressed != nullptr;
    if (!mPressed) return;
    focus = mPressed;
    // A button redraws at once when it is pressed: its listeners hear it now.
    mPressed->DrawItem(ItemState(mPressed, focus), nullptr);
}

void CButtonMouse::Move(int32_t x, int32_t y)
{
    if (!mPressed) return;
    const bool over = mPressed->HitTest(x, y);
    // Redraws only when the pointer crosses the button's edge, not on every move.
    if (over == mOver) return;
    mOver = over;
    mPressed->DrawItem(ItemState(mPressed, mPressed), nullptr);
}

CUISimpleButton* CButtonMouse::Release(const Buttons& buttons, int32_t x, int32_t y)
{
    CUISimpleButton* pressed = mPressed;
    // Cleared before the redraw so that ItemState no longer reports the button as selected; the
    // local copy still names it.
    mPressed = nullptr;
    mOver = false;
    if (!pressed) return nullptr;
    pressed->DrawItem(ItemState(pressed, pressed), nullptr);
    // Still there and still under the pointer.
    const bool known = std::any_of(buttons.begin(), buttons.end(), [&](const auto& b) { return b.get() == pressed; });
    // The known test comes first, so a button that has left the list is not called here.
    return known && pressed->IsEnabled() && pressed->HitTest(x, y) ? pressed : nullptr;
}

uint32_t CButtonMouse::ItemState(const CUISimpleButton* button, const CUISimpleButton* focus) const
{
    // The bits combine: a pressed button with the focus has both kItemSelected and kItemFocus.
    uint32_t state = 0;
    if (ShowsPressed(button)) state |= kItemSelected;
    if (button == focus) state |= kItemFocus;
    if (!button->IsEnabled()) state |= kItemDisabled;
    return state;
}

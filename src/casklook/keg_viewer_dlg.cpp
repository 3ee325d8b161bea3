/*
 * Turns window messages into selections, filter edits and menu commands on mModel and redraws the
 * whole window from that model. run() drains the message queue, refreshes the status and paints
 * when something changed; runModal() is a nested loop over the same queue that hands mouse and key
 * input to a dialog instead. Both loops watch mClosed, which is set but never cleared here, so
 * closing during a dialog cancels the dialog and then ends the outer loop. createViewer() has to
 * run before either, because it makes the window and stores the rectangles and client size that
 * layout() later adjusts by differences.
 */
#include "casklook/keg_viewer_dlg.h"

#include "casklook/audit_model.h"
#include "casklook/error_report.h"
#include "casklook/viewer_dialogs.h"
#include "platform/message_box.h"
#include "platform/quit_signal.h"
#include "render/draw2d/console_font.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace casklook {
namespace {

using platform::SRect;

// Dialog 102 in dialog units.
constexpr int kDialogWidth = 370;
constexpr int kDialogHeight = 294;

constexpr uint32_t kFace = toolkit::kFaceColour;
constexpr uint32_t kWindow = toolkit::kWindowColour;
constexpr uint32_t kText = toolkit::kTextColour;
constexpr uint32_t kGrey = toolkit::kGreyColour;
constexpr uint32_t kHighlight = toolkit::kHighlightColour;
// In pixels. paint() and the hit tests both measure rows from below this strip, so clicks land on
// the row that was drawn.
constexpr int kHeaderHeight = 15;
using toolkit::kDoubleClickTicks;
// In milliseconds, like SDL_GetTicks(). It is also the longest single wait inside runModal().
constexpr uint32_t kTimerTicks = 200;
// Column widths in pixels: name, folder, size, date.
constexpr int kColumnWidth[kMemberColumnCount] = {190, 80, 80, 130};

// Both vertical edges move down by the menu bar, because the template's coordinates start below
// it.
SRect dialogRect(int left, int top, int right, int bottom)
{
    return {dialogUnitsX(left), kMenuBarHeight + dialogUnitsY(top), dialogUnitsX(right),
            kMenuBarHeight + dialogUnitsY(bottom)};
}

int textWidth(const std::string& text)
{
    return toolkit::consoleTextWidth(text);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<toolkit::SMenuItem>& viewerMenu()
{
    static const std::vector<toolkit::SMenuItem> kMenu = {
            {"&File", "&Open...\tCtrl+O", ID_FILE_OPEN, false},
            {"&File", "&Close", ID_FILE_CLOSE, true},
            {"&File", "&Extract Selected Files...\tCtrl+E", ID_FILE_EXTRACT, true},
            {"&File", "&Verify CRC", ID_FILE_VERIFY_CRC, false},
            {"&File", "&Properties...", ID_FILE_PROPERTIES, true},
            {"&File", "E&xit", ID_APP_EXIT, false},
            {"&Edit", "&Copy\tCtrl+C", ID_EDIT_COPY, false},
            {"&Edit", "Select A&ll\tCtrl+A", ID_EDIT_SELECT_ALL, false},
            {"&View", "Audit &Trail...\tCtrl+T", ID_VIEW_AUDIT_TRAIL, false},
            {"&Tools", "&Register shell extensions", ID_TOOLS_REGISTER, false},
            {"&Help", "&About", ID_APP_ABOUT, false},
    };
    return kMenu;
}

// keyDown() looks here only while Control is held, so the entries carry no modifier. The keys are
// virtual key codes: letters are upper case, and 0x2D is Insert, which makes Ctrl+Insert a second
// way to copy.
const std::vector<toolkit::SAccelerator>& viewerAccelerators()
{
    static const std::vector<toolkit::SAccelerator> kTable = {
            {'O', ID_FILE_OPEN}, {'E', ID_FILE_EXTRACT},   {'C', ID_EDIT_COPY},
            {0x2D, ID_EDIT_COPY}, {'A', ID_EDIT_SELECT_ALL}, {'T', ID_VIEW_AUDIT_TRAIL},
    };
    return kTable;
}

// The default callbacks capture this, so a copied or moved object would still call into the one
// built here.
CKegViewerDlg::CKegViewerDlg()
    : mFolders(userDesktopFolders()), mProgramPath(programPath("casklook"))
{
    mModel.setShellOpen([this](const std::string& path, std::string& reason) { return mOpener.open(path, reason); });
    // The dialog starts from the caller's values, and they are written back only after OK, so a
    // cancel leaves both untouched.
    mDestinationPrompt = [this](std::string& folder, bool& recreate) {
        CExtractDlg dialog(folder, recreate);
        if (runModal(dialog) != IDOK) return false;
        folder = dialog.folder;
        recreate = dialog.recreateFolders;
        return true;
    };
    // Here the filter index, folder and path are taken over even after a cancel, so the next
    // chooser starts where the user left this one. The caller may use the path only when the
    // result is true.
    mOpenPrompt = [this](std::string& path, int& filterIndex) {
        toolkit::COpenFileDlg dialog(toolkit::COpenFileDlg::EMode::kOpen, openFileFilters(), filterIndex, mOpenFolder);
        dialog.report = [](const std::string& text) { reportError("%s", text.c_str()); };
        const bool chosen = runModal(dialog) == IDOK;
        filterIndex = dialog.filterIndex();
        mOpenFolder = dialog.folder();
        path = dialog.path();
        return chosen;
    };
    mAuditTrailShow = [this](const CKegFile& archive) {
        CAuditTrailDlg dialog(archive);
        runModal(dialog);
    };
}

// The destructor of mClipboard calls release() again; that second call finds no text held and
// returns at once.
CKegViewerDlg::~CKegViewerDlg()
{
    mClipboard.release();
    setMainWindowPresent(false);
}

// The rectangles and client size are stored before show() and paint(), which depend on them.
// windowCreated() comes before the first setTitle(), so the caption can already name an archive
// that was kept for opening.
bool CKegViewerDlg::createViewer()
{
    if (!create("casklook")) return false;
    const int width = dialogUnitsX(kDialogWidth);
    const int height = kMenuBarHeight + dialogUnitsY(kDialogHeight);
    // Placed at the desktop's corner: SDL centres a window whose place is left open.
    setWindowPos(0, 0, width, height, platform::SWP_NOZORDER);
    SDL_SetWindowMinimumSize(sdlWindow(), kMinimumTrackWidth, kMinimumTrackHeight);
    // These places belong to the initial size and must agree with the client size stored below
    // them, since layout() only adds differences. The right edge at 363 leaves 7 of the 370 units
    // as a margin.
    mFilter = dialogRect(35, 5, 363, 17);
    mList = dialogRect(7, 22, 363, 270);
    mStatus = dialogRect(7, 276, 363, 288);
    mClientWidth = width;
    mClientHeight = height;
    setMainWindowPresent(true);
    mModel.windowCreated();
    setTitle(mModel.caption());
    show(true);
    paint();
    return true;
}

// Shifts edges by the change in size. Going from 600x500 to 640x480 gives dx 40 and dy -20:
// filter, list and status line widen by 40, the list loses 20 at its bottom and the status line
// moves up by 20. Nothing is clamped, so returning to an earlier size restores its exact
// rectangles.
void CKegViewerDlg::layout(int width, int height)
{
    const int dx = width - mClientWidth;
    const int dy = height - mClientHeight;
    mFilter.right += dx;
    mList.right += dx;
    mList.bottom += dy;
    mStatus.top += dy;
    mStatus.bottom += dy;
    mStatus.right += dx;
    mClientWidth = width;
    mClientHeight = height;
}

// Gates command() and supplies the state of the items in the open menu. An id without a case
// counts as enabled here; command() turns away unknown ids in its own default branch.
bool CKegViewerDlg::isEnabled(int id) const
{
    switch (id) {
    case ID_FILE_CLOSE:
    case ID_VIEW_AUDIT_TRAIL: return mModel.archive().isMounted();
    case ID_EDIT_COPY: return mModel.selectedCount() > 0;
    // The visible rows count, not the archive: an open archive whose list shows no rows disables
    // both commands.
    case ID_EDIT_SELECT_ALL:
    case ID_FILE_EXTRACT: return mModel.visibleCount() > 0;
    default: return true;
    }
}

// Tests isEnabled() itself, so menu clicks and accelerators pass the same gate. True means that
// the command ran, even if the user cancelled its dialog.
bool CKegViewerDlg::command(int id)
{
    if (!isEnabled(id)) return false;
    switch (id) {
    case ID_FILE_OPEN: {
        std::string path;
        int index = mOpenFilterIndex;
        const bool chosen = mOpenPrompt && mOpenPrompt(path, index);
        mOpenFilterIndex = index;
        if (chosen) mModel.openArchive(path);
        break;
    }
    case ID_FILE_CLOSE: mModel.closeArchive(); break;
    case ID_FILE_EXTRACT:
        // The wrapper makes an empty mDestinationPrompt count as a cancel; calling an empty
        // std::function would throw.
        mModel.extractSelected([this](std::string& folder, bool& recreate) {
            return mDestinationPrompt && mDestinationPrompt(folder, recreate);
        });
        break;
    case ID_FILE_VERIFY_CRC: mModel.verifyCrcCommand(); break;
    case ID_FILE_PROPERTIES: break;
    // Setting the flag is enough: run() sees it after the current message and leaves its loop.
    case ID_APP_EXIT: mClosed = true; break;
    case ID_EDIT_COPY: copySelection(); break;
    case ID_EDIT_SELECT_ALL:
        mModel.selectAll();
        mModel.noteSelectionChanged();
        break;
    case ID_VIEW_AUDIT_TRAIL:
        if (mAuditTrailShow) mAuditTrailShow(mModel.archive());
        break;
    case ID_TOOLS_REGISTER: registerCommand(); break;
    case ID_APP_ABOUT: {
        CAboutDlg about;
        runModal(about);
        break;
    }
    default: return false;
    }
    setTitle(mModel.caption());
    // The command may have left fewer rows than before. With 10 rows remaining, a top line of 40
    // becomes 9; with none it becomes 0.
    mTopLine = std::min(mTopLine, std::max(0, mModel.visibleCount() - 1));
    return true;
}

// Gathers the selected rows in list order. The pointers are used up within this call, so they need
// not survive a later change of archive. With nothing selected the clipboard keeps what it had.
void CKegViewerDlg::copySelection()
{
    std::vector<const KegDirEntry*> members;
    for (int i = 0; i < mModel.visibleCount(); ++i)
        if (mModel.isSelected(i)) members.push_back(&mModel.visibleEntry(i));
    mModel.noteSelectionChanged();
    if (!members.empty()) mClipboard.copy(mModel.archive(), members);
}

void CKegViewerDlg::registerCommand()
{
    platform::SMessageBoxRequest question;
    question.caption = "Register Shell extensions";
    question.text = "Register\n\n" + mProgramPath + "\n\nto handle KEG files?";
    question.buttons = platform::MessageBoxButtons::YesNo;
    question.icon = platform::MessageBoxIcon::Question;
    // Yes rewrites the user's desktop files: nobody answering means No.
    question.changesOutside = true;
    if (platform::showMessageBox(question) != platform::MessageBoxAnswer::Yes) return;
    registerShellTypes(mFolders, mProgramPath);
}

// Both halves of lParam are read as signed 16-bit numbers, so a pointer left of or above the
// client area gives negative coordinates: 0xFFFF becomes -1.
intptr_t CKegViewerDlg::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const int x = static_cast<int16_t>(lParam & 0xFFFF);
    const int y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    switch (message) {
    case platform::WM_CLOSE:
        mClosed = true;
        return 0;
    case platform::WM_SIZE:
        // A size is unsigned, so the mask undoes the sign extension above: 40000 was read as
        // -25536 and becomes 40000 again. A minimised window keeps its last layout.
        if (wParam != platform::SIZE_MINIMIZED) layout(x & 0xFFFF, y & 0xFFFF);
        return 0;
    case platform::WM_KEYDOWN:
        keyDown(wParam);
        return 0;
    case platform::WM_CHAR:
        typeCharacter(wParam);
        return 0;
    case platform::WM_LBUTTONDOWN: {
        const uint32_t now = SDL_GetTicks();
        // The absolute row under the pointer, or -1 outside the rows. If a line were 18 pixels
        // high, a click 40 pixels below the header would be row mTopLine + 2. Only y is tested
        // here; x is tested by the handlers that follow.
        const int line = mList.top + kHeaderHeight <= y && y < mList.bottom ? mTopLine + (y - mList.top - kHeaderHeight) / lineHeight() : -1;
        // Two presses pair up only on the same row. The unsigned difference stays right when the
        // tick counter wraps: 5 minus 0xFFFFFFFB gives 10.
        const bool twice = line >= 0 && line == mLastClickLine && now - mLastClickTicks < kDoubleClickTicks;
        // A completed pair forgets its row, so a third quick press starts a new pair instead of
        // opening the member again.
        mLastClickLine = twice ? -1 : line;
        mLastClickTicks = now;
        if (twice) return WindowProc(WM_LBUTTONDBLCLK, wParam, lParam);
        click(x, y, wParam);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // An open menu lies over the list, and a double click on it must not reach the row
        // underneath.
        if (mMenuBar.openMenu() < 0 && x >= mList.left && x < mList.right) clickList(x, y, wParam, true);
        return 0;
    case platform::WM_MOUSEWHEEL: {
        // The upper half of wParam is a signed distance with 120 to a notch; anything smaller
        // rounds to 0. A notch up moves three rows towards the top. With 50 rows and 20 of them
        // fitting, the top line stops at 30, which puts the last row at the bottom.
        const int notches = static_cast<int16_t>((wParam >> 16) & 0xFFFF) / 120;
        mTopLine = std::clamp(mTopLine - 3 * notches, 0, std::max(0, mModel.visibleCount() - visibleLines()));
        return 0;
    }
    case WM_TIMER:
        onTimer();
        return 0;
    default:
        return CVideoWindow::WindowProc(message, wParam, lParam);
    }
}

void CKegViewerDlg::keyDown(uintptr_t key)
{
    const bool control = (platform::messageModifierKeys() & platform::MK_CONTROL) != 0;
    // The accelerators come before the window's own keys.
    if (control) {
        // An id of 0 means no match, and the key goes on to the tests below. A matched key ends
        // here even when command() finds it disabled.
        if (const int id = mMenuBar.accelerator(key)) {
            command(id);
            return;
        }
    }
    if (key == 0x1B) {  // Escape closes a menu that shows
        mMenuBar.close();
        return;
    }
    // Enter needs exactly one selected row, which the loop then finds by its flag. It does nothing
    // while the filter field has the focus.
    if (key == 0x0D && !mFilterFocus && mModel.selectedCount() == 1) {
        for (int i = 0; i < mModel.visibleCount(); ++i)
            if (mModel.isSelected(i)) mModel.openMember(i);
    }
}

// Editing happens at the end of the filter, because the field keeps no caret position. Backspace
// arrives as 8, and codes 32 to 255 except 127 are appended as one byte. Other codes, and
// Backspace on an empty filter, return before the list is scrolled back.
void CKegViewerDlg::typeCharacter(uintptr_t character)
{
    if (!mFilterFocus) return;
    std::string filter = mModel.filter();
    if (character == 8) {
        if (filter.empty()) return;
        filter.pop_back();
    } else if (character >= 32 && character < 256 && character != 127) {
        filter += static_cast<char>(character);
    } else {
        return;
    }
    mModel.setFilter(filter);
    // A new filter gives the row numbers to other members, so the old top line and range anchor no
    // longer mean anything.
    mTopLine = 0;
    mAnchor = -1;
}

// The menu bar sees the click first. A positive result is a command to run, 0 means that the menu
// used the click up, and a negative one lets it through to the window.
void CKegViewerDlg::click(int x, int y, uintptr_t keys)
{
    const int item = mMenuBar.click(x, y);
    if (item > 0) command(item);
    if (item >= 0) return;
    // Set anew by each click that passes the menu, so a click anywhere outside the field takes the
    // focus away.
    mFilterFocus = x >= mFilter.left && x < mFilter.right && y >= mFilter.top && y < mFilter.bottom;
    if (x >= mList.left && x < mList.right && y >= mList.top && y < mList.bottom) clickList(x, y, keys, false);
}

int CKegViewerDlg::lineHeight() const
{
    return kConsoleGlyphRows + 2;
}

// Counts whole rows, while paint() may also draw a cut-off one at the bottom. The result is at
// least 1 even if the list is too low for a row.
int CKegViewerDlg::visibleLines() const
{
    return std::max(1, (mList.height() - kHeaderHeight) / lineHeight());
}

// A plain click selects one row, Control toggles a row, and Shift selects the range from mAnchor.
// The caller has already checked x against the list.
void CKegViewerDlg::clickList(int x, int y, uintptr_t keys, bool doubleClick)
{
    if (y < mList.top + kHeaderHeight) {
        int left = mList.left;
        for (int column = 0; column < kMemberColumnCount; ++column) {
            // With widths 190, 80, 80 and 130, a click 200 pixels from the left passes the first
            // column and hits column 1. Past the last column, at 480 and beyond, nothing happens.
            if (x >= left && x < left + kColumnWidth[column]) {
                mModel.clickHeader(column);
                mAnchor = -1;
                return;
            }
            left += kColumnWidth[column];
        }
        return;
    }
    const int line = mTopLine + (y - mList.top - kHeaderHeight) / lineHeight();
    if (line >= mModel.visibleCount()) {
        // A click below the last row clears the selection, but with Control or Shift held it is
        // taken as a missed extension and changes nothing.
        if (!(keys & (platform::MK_CONTROL | platform::MK_SHIFT))) {
            for (int i = 0; i < mModel.visibleCount(); ++i) mModel.setSelected(i, false);
            mModel.noteSelectionChanged();
        }
        return;
    }
    if (doubleClick) {
        mModel.openMember(line);
        return;
    }
    if (keys & platform::MK_SHIFT) {
        // Shift leaves the anchor where it is, so ranges pivot on it: with anchor 4, Shift on row
        // 7 selects 4 to 7, and Shift on row 2 then selects 2 to 4. Without an anchor the range is
        // the clicked row alone. Adding Control keeps the earlier selection.
        const int from = mAnchor < 0 ? line : mAnchor;
        if (!(keys & platform::MK_CONTROL))
            for (int i = 0; i < mModel.visibleCount(); ++i) mModel.setSelected(i, false);
        for (int i = std::min(from, line); i <= std::max(from, line); ++i) mModel.setSelected(i, true);
    } else if (keys & platform::MK_CONTROL) {
        mModel.setSelected(line, !mModel.isSelected(line));
        mAnchor = line;
    } else {
        for (int i = 0; i < mModel.visibleCount(); ++i) mModel.setSelected(i, i == line);
        mAnchor = line;
    }
    mModel.noteSelectionChanged();
}

// Draws from back to front, so later parts cover earlier ones, and shows the frame once at the
// end. It gives up without drawing when there is no window or no frame memory.
void CKegViewerDlg::paint()
{
    if (!exists()) return;
    // The frame memory is made again only after the client size changed; other paints reuse it.
    if (mFrame.width() != mClientWidth || mFrame.height() != mClientHeight) {
        if (!mFrame.create(mClientWidth, mClientHeight, 32)) return;
        mFrame.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
    }
    CPainter painter(mFrame);
    const SRect all{0, 0, mClientWidth, mClientHeight};
    painter.fill(all, kFace);

    mMenuBar.paintBar(painter, mClientWidth);

    // Filter label and field.
    painter.text("Filter:", dialogUnitsX(7), mFilter.top + 3, kText, all);
    painter.fill(mFilter, kWindow);
    painter.frame(mFilter, kGrey);
    // The bar after the text marks the focus. The clip rectangle keeps a long filter inside the
    // border.
    painter.text(mModel.filter() + (mFilterFocus ? "|" : ""), mFilter.left + 3, mFilter.top + 3, kText,
                 {mFilter.left + 1, mFilter.top + 1, mFilter.right - 1, mFilter.bottom - 1});

    // Member list with its header.
    painter.fill(mList, kWindow);
    painter.frame(mList, kGrey);
    const SRect inside{mList.left + 1, mList.top + 1, mList.right - 1, mList.bottom - 1};
    static const char* const kHeaders[kMemberColumnCount] = {"Filename", "Dir", "Size", "Date"};
    int columnLeft = mList.left;
    for (int column = 0; column < kMemberColumnCount; ++column) {
        const SRect header{columnLeft, mList.top, std::min(columnLeft + kColumnWidth[column], mList.right), mList.top + kHeaderHeight};
        painter.fill(header, kFace);
        painter.frame(header, kGrey);
        painter.text(kHeaders[column], columnLeft + 4, mList.top + 2, kText, inside);
        columnLeft += kColumnWidth[column];
    }
    int top = mList.top + kHeaderHeight;
    // Rows are fetched only while they still fit, so the cost follows the height of the list and
    // not the size of the archive.
    for (int line = mTopLine; line < mModel.visibleCount() && top < mList.bottom; ++line, top += lineHeight()) {
        const SMemberRow row = mModel.row(line);
        const bool selected = mModel.isSelected(line);
        if (selected) painter.fill({mList.left + 1, top, mList.right - 1, std::min(top + lineHeight(), mList.bottom - 1)}, kHighlight);
        const uint32_t ink = selected ? kWindow : kText;
        const std::string texts[kMemberColumnCount] = {row.fileName, row.folder, row.size, row.date};
        columnLeft = mList.left;
        for (int column = 0; column < kMemberColumnCount; ++column) {
            // The clip ends 2 pixels before the next column, so a long name is cut instead of
            // running into its neighbour.
            const SRect cell{std::max(columnLeft, inside.left), std::max(top, inside.top),
                             std::min(columnLeft + kColumnWidth[column] - 2, inside.right), inside.bottom};
            // Sizes are aligned right. In a column that starts at 270 and is 80 wide, a text of 24
            // pixels starts at 322 and ends 4 pixels before the edge.
            const int x = column == static_cast<int>(MemberColumn::Size)
                                  ? columnLeft + kColumnWidth[column] - 4 - textWidth(texts[column])
                                  : columnLeft + 4;
            painter.text(texts[column], x, top + 1, ink, cell);
            columnLeft += kColumnWidth[column];
        }
    }

    // Status line.
    painter.text(mModel.statusText(), mStatus.left, mStatus.top + 2, kText, mStatus);

    // The open menu lies over everything.
    mMenuBar.paintOpenMenu(painter, [this](int id) { return toolkit::CMenuBar::SItemState{isEnabled(id), false}; });
    // Only the innermost dialog is drawn; an outer one shows again once runModal() has restored
    // mModal.
    if (mModal) mModal->paint(painter);
    present(mFrame);
}

bool CKegViewerDlg::PreCreateWindow(platform::SCreateParams& params)
{
    // A resizable dialog window: its layout follows the new size.
    params.style |= platform::WS_THICKFRAME;
    return true;
}

// Comparing the text itself means a refresh that leaves the line the same causes no repaint.
bool CKegViewerDlg::refreshStatus(bool idle)
{
    const std::string before = mModel.statusText();
    if (idle) {
        onIdle();
    } else {
        onTimer();
    }
    return mModel.statusText() != before;
}

// The window never shrinks here, as each direction takes the larger need. A 600x400 client and a
// 500x450 form under a 20 pixel menu bar give 600x470.
void CKegViewerDlg::holdForm(const CStandardForm& form)
{
    // A dialog larger than the window would be cut off: the window grows to
    // hold it.
    const int width = std::max(mClientWidth, form.pixelWidth());
    const int height = std::max(mClientHeight, kMenuBarHeight + form.pixelHeight());
    if (width == mClientWidth && height == mClientHeight) return;
    const SRect frame = platform::adjustWindowRect({0, 0, width, height}, style(), false);
    setWindowPos(0, 0, frame.width(), frame.height(), platform::SWP_NOMOVE | platform::SWP_NOZORDER);
}

uint32_t CKegViewerDlg::waitTicks(uint32_t lastTimer) const
{
    const uint32_t since = SDL_GetTicks() - lastTimer;
    // With 150 ms gone, 50 remain. From 200 on the answer is 0, since the unsigned subtraction
    // would otherwise wrap to a huge wait.
    return since >= kTimerTicks ? 0 : kTimerTicks - since;
}

// Blocks until the form ends. The form is borrowed and must outlive the call. The previous mModal
// is kept and put back, which lets one dialog open another.
int CKegViewerDlg::runModal(CStandardForm& form)
{
    CStandardForm* const outer = mModal;
    mModal = &form;
    holdForm(form);
    form.placeOver(mClientWidth, mClientHeight);
    mMenuBar.close();
    bool changed = true;
    while (!form.ended()) {
        // After an inner dialog was cancelled by closing the window, the outer one arrives here
        // and is cancelled as well.
        if (mClosed || !exists()) {
            form.end(IDCANCEL);
            break;
        }
        platform::SWindowMessage message;
        bool any = false;
        // Stops as soon as the form ends, leaving the remaining messages in the queue for the loop
        // outside.
        while (!form.ended() && platform::peekMessage(message)) {
            any = true;
            const int x = static_cast<int16_t>(message.lParam & 0xFFFF);
            const int y = static_cast<int16_t>((message.lParam >> 16) & 0xFFFF);
            switch (message.message) {
            case platform::WM_QUIT:
            case platform::WM_CLOSE:
                // The window closes after the dialog is cancelled.
                mClosed = true;
                form.end(IDCANCEL);
                break;
            case platform::WM_SIZE:
                // The window takes the new size first, because the form is placed by the client
                // size that layout() stores.
                WindowProc(message.message, message.wParam, message.lParam);
                form.placeOver(mClientWidth, mClientHeight);
                break;
            case platform::WM_LBUTTONDOWN:
            case platform::WM_LBUTTONDBLCLK:
            case platform::WM_KEYDOWN:
            case platform::WM_CHAR:
            case platform::WM_MOUSEWHEEL:
                form.message(message.message, message.wParam, x, y);
                break;
            default:
                break;
            }
        }
        if (platform::takeQuitSignal()) {
            mClosed = true;
            form.end(IDCANCEL);
        }
        if (form.ended()) break;
        // run() stands still below this call, so the opener has to be served from here too.
        mOpener.reap();
        changed = changed || any;
        if (changed && !isMinimizedOrHidden()) {
            paint();
            changed = false;
        }
        if (!any) {
            // With a hook installed the loop does not wait, and it repaints each time because the
            // hook may have changed the form. Without one, the bounded wait lets a quit signal be
            // noticed even if no message arrives.
            if (mModalIdle) {
                mModalIdle(form);
                changed = true;
            } else {
                // Nothing changes on the screen until the user acts.
                platform::waitForMessage(kTimerTicks);
            }
        }
    }
    mModal = outer;
    return form.result();
}

void CKegViewerDlg::run()
{
    uint32_t lastTimer = SDL_GetTicks();
    bool changed = true;
    while (!mClosed && exists()) {
        platform::SWindowMessage message;
        bool any = false;
        // The queue is emptied before anything is drawn, so a burst of mouse or key messages costs
        // one paint.
        while (!mClosed && platform::peekMessage(message)) {
            any = true;
            if (message.message == platform::WM_QUIT) {
                mClosed = true;
                break;
            }
            platform::dispatchMessage(message);
        }
        if (platform::takeQuitSignal()) mClosed = true;
        if (mClosed || !exists()) break;
        const uint32_t now = SDL_GetTicks();
        if (now - lastTimer >= kTimerTicks) {
            lastTimer = now;
            // The refresh stands left of the || so that it runs even when changed is already true.
            changed = refreshStatus(false) || changed;
        }
        mOpener.reap();
        if (!any) changed = refreshStatus(true) || changed;
        changed = changed || any;
        // A window that shows nothing new, or cannot be seen, is not drawn.
        if (changed && !isMinimizedOrHidden()) {
            setTitle(mModel.caption());
            paint();
            changed = false;
        }
        // After a round with messages the loop goes around once more without waiting, which gives
        // the idle refresh its turn.
        if (!any) platform::waitForMessage(waitTicks(lastTimer));
    }
}

}  // namespace casklook

#pragma once
// casklook's main window: the member list of the open archive with its
// filter field and status line, the menu bar with its accelerators, and the
// commands behind them. It draws itself with the console font into 32-bit
// frame memory that the SDL window shows, and is driven by the window
// messages of the platform layer, so a test drives it with the same messages
// a user's mouse and keys make.
#include "casklook/desktop_opener.h"
#include "casklook/desktop_registration.h"
#include "casklook/member_clipboard.h"
#include "casklook/viewer_model.h"
#include "platform/frame_memory.h"
#include "platform/video_window.h"
#include "shell/toolkit/menu_bar.h"
#include "shell/toolkit/standard_form.h"

#include <functional>
#include <string>
#include <vector>

namespace casklook {

// The standard controls casklook's dialogs and menu bar are made of.
using toolkit::CPainter;
using toolkit::CStandardForm;
using toolkit::dialogUnitsX;
using toolkit::dialogUnitsY;
using toolkit::IDCANCEL;
using toolkit::IDOK;
using toolkit::kMenuBarHeight;
using platform::WM_LBUTTONDBLCLK;

// Command ids of the menu and the accelerators.
enum ViewerCommand : int {
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_EXTRACT = 32781,
    ID_FILE_VERIFY_CRC = 32780,
    ID_FILE_PROPERTIES = 32773,
    ID_APP_EXIT = 57665,
    ID_EDIT_COPY = 57634,
    ID_EDIT_SELECT_ALL = 57642,
    ID_VIEW_AUDIT_TRAIL = 32776,
    ID_TOOLS_REGISTER = 32778,
    ID_APP_ABOUT = 32779,
};

// Menu 130, in its order.
const std::vector<toolkit::SMenuItem>& viewerMenu();
// Accelerator table 131.
const std::vector<toolkit::SAccelerator>& viewerAccelerators();

inline constexpr int kMinimumTrackWidth = 80;
inline constexpr int kMinimumTrackHeight = 200;
inline constexpr uint32_t WM_TIMER = 0x0113;

class CKegViewerDlg : public platform::CVideoWindow {
public:
    using OpenPrompt = std::function<bool(std::string& path, int& filterIndex)>;
    using AuditTrailShow = std::function<void(const CKegFile& archive)>;

    CKegViewerDlg();
    ~CKegViewerDlg() override;

    // Creates the window, lays it out, and opens the archive kept by
    // openArchive before.
    bool createViewer();
    bool openArchive(const std::string& path) { return mModel.openArchive(path); }

    bool isEnabled(int id) const;
    // Runs a command when it is enabled; false when it is not.
    bool command(int id);

    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool PreCreateWindow(platform::SCreateParams& params) override;
    // The 200 ms timer and the idle time: the status follows the selection.
    void onTimer() { mModel.refreshStatus(); }
    void onIdle() { mModel.refreshStatus(); }
    // Draws the window into its frame memory and shows it.
    void paint();
    // Runs messages, the timer and the idle time until the window closes or a
    // quit signal comes. The window is drawn when something changed and
    // waits for the next message or timer otherwise.
    void run();
    bool closed() const { return mClosed; }

    // The places of the window's parts in client pixels.
    platform::SRect filterRect() const { return mFilter; }
    platform::SRect listRect() const { return mList; }
    platform::SRect statusRect() const { return mStatus; }

    CKegViewerModel& model() { return mModel; }
    const CKegViewerModel& model() const { return mModel; }
    const platform::FrameMemory& frame() const { return mFrame; }
    const CMemberClipboard& clipboard() const { return mClipboard; }

    // The dialogs and the desktop the commands reach, replaceable by tests.
    // By default the extract dialog, the file chooser and the audit trail
    // dialog answer them.
    void setDestinationPrompt(CKegViewerModel::DestinationPrompt prompt) { mDestinationPrompt = std::move(prompt); }
    void setOpenPrompt(OpenPrompt prompt) { mOpenPrompt = std::move(prompt); }
    void setAuditTrailShow(AuditTrailShow show) { mAuditTrailShow = std::move(show); }
    // Called whenever a modal dialog has no message waiting: a test looks at
    // the dialog and may end it.
    void setModalIdle(std::function<void(CStandardForm&)> idle) { mModalIdle = std::move(idle); }
    // Runs a dialog over the window until it ends; its result (IDOK,
    // IDCANCEL). Closing the window or a quit signal cancels it.
    int runModal(CStandardForm& form);
    void setShellOpen(CKegViewerModel::ShellOpen open) { mModel.setShellOpen(std::move(open)); }
    void setDesktopFolders(const SDesktopFolders& folders) { mFolders = folders; }
    void setProgramPath(const std::string& path) { mProgramPath = path; }
    // The open dialog's filter index (1 archives, 2 all files), kept between uses.
    int openFilterIndex() const { return mOpenFilterIndex; }
    // The menu whose items are showing, -1 when none.
    int openMenu() const { return mMenuBar.openMenu(); }
    int topLine() const { return mTopLine; }
    bool filterFocused() const { return mFilterFocus; }

private:
    void layout(int width, int height);
    // The timer's or the idle time's status refresh; true when the status
    // line changed.
    bool refreshStatus(bool idle);
    // Grows the window to hold a dialog larger than itself.
    void holdForm(const CStandardForm& form);
    // Milliseconds until the timer is next due.
    uint32_t waitTicks(uint32_t lastTimer) const;
    void click(int x, int y, uintptr_t keys);
    void clickList(int x, int y, uintptr_t keys, bool doubleClick);
    void keyDown(uintptr_t key);
    void typeCharacter(uintptr_t character);
    void copySelection();
    void registerCommand();
    int lineHeight() const;
    int visibleLines() const;

    CKegViewerModel mModel;
    CDesktopOpener mOpener;
    CMemberClipboard mClipboard;
    platform::FrameMemory mFrame;
    SDesktopFolders mFolders;
    std::string mProgramPath;
    CKegViewerModel::DestinationPrompt mDestinationPrompt;
    OpenPrompt mOpenPrompt;
    AuditTrailShow mAuditTrailShow;
    std::function<void(CStandardForm&)> mModalIdle;
    CStandardForm* mModal = nullptr;
    std::string mOpenFolder;
    int mOpenFilterIndex = 1;
    platform::SRect mFilter;
    platform::SRect mList;
    platform::SRect mStatus;
    int mClientWidth = 0;
    int mClientHeight = 0;
    toolkit::CMenuBar mMenuBar{viewerMenu(), viewerAccelerators()};
    int mTopLine = 0;
    int mAnchor = -1;
    bool mFilterFocus = false;
    bool mClosed = false;
    int mLastClickLine = -1;
    uint32_t mLastClickTicks = 0;
};

}  // namespace casklook

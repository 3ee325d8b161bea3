#pragma once
// The editor's window: the menu bar across the top, the engine's frame (the
// 3-D view) below it on the left, and the tool windows right of the view,
// all in the program's one window, which is sized to hold them. Mouse and
// keys go to the part they are over: the menu bar and the tool windows take
// theirs here, the view gets the rest in its own coordinates. A modal form
// runs over the whole window until it ends.
#include "platform/frame_memory.h"
#include "platform/video_window.h"
#include "shell/toolkit/menu_bar.h"
#include "shell/toolkit/standard_form.h"

#include <cstdint>
#include <functional>
#include <vector>

class CEditApp;

class CEditorScreen {
public:
    explicit CEditorScreen(CEditApp& app);
    // Takes its hooks back from the main frame.
    ~CEditorScreen();
    CEditorScreen(const CEditorScreen&) = delete;
    CEditorScreen& operator=(const CEditorScreen&) = delete;

    toolkit::CMenuBar& menuBar() { return mMenuBar; }
    // The view's place in the window's client area.
    int viewTop() const { return toolkit::kMenuBarHeight; }
    // A tool window shown beside the view (not owned), at its place in the
    // client area; the window grows to hold it.
    void addToolWindow(toolkit::CStandardForm* form);
    // A tool window placed below the view, at its place from the view's
    // lower left corner.
    void addToolWindowBelowView(toolkit::CStandardForm* form);
    void removeToolWindows()
    {
        mToolWindows.clear();
        mBelowView.clear();
    }
    const std::vector<toolkit::CStandardForm*>& toolWindows() const { return mToolWindows; }
    // The client size the view of that size needs with the tool windows.
    void clientSize(int32_t& width, int32_t& height) const;
    // Sizes the main window to hold everything and puts it at the display's
    // corner.
    void fitWindow();

    // A message of the main window: true when the menu bar or a tool window
    // took it; a message for the view has its point moved into the view's
    // coordinates.
    bool routeMessage(platform::SWindowMessage& message);
    // Draws everything with the frame and shows it.
    void present(const platform::FrameMemory& frame);
    // Runs the form over the window until it ends; its result (IDOK,
    // IDCANCEL). `idle` runs once a pass of the loop (null: nothing); the
    // toolkit's modal idle hook, when set, answers the form. Closing the
    // window cancels it.
    int runModal(toolkit::CStandardForm& form, const std::function<void()>& idle = {});
    const platform::FrameMemory& screen() const { return mScreen; }

private:
    toolkit::CStandardForm* toolWindowAt(int x, int y) const;
    // Where a tool window's places count from in the client area, for a view
    // of that size.
    platform::SRect origin(const toolkit::CStandardForm* form, int viewWidth, int viewHeight) const;

    CEditApp& mApp;
    toolkit::CMenuBar mMenuBar;
    std::vector<toolkit::CStandardForm*> mToolWindows;
    std::vector<const toolkit::CStandardForm*> mBelowView;
    toolkit::CStandardForm* mModal = nullptr;
    toolkit::CStandardForm* mFocusWindow = nullptr;
    platform::FrameMemory mScreen;
};

// The editor's window while the editor runs.
extern CEditorScreen* gEditorScreen;

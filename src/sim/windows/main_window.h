#pragma once
// CMainWindow: the floating window that holds the situation's 3-D view. It
// starts covering the whole screen without a frame, remembers its geometry in
// the saved window values (section "Windows" of the settings), draws only a
// drag frame while the user moves or sizes it, and a double click in it makes
// it cover the screen again.
#include <cstdint>

#include "shell/windows/floating_window.h"

// The main window's saved geometry; -1 when no value was saved.
extern int32_t mainWinXPos;
extern int32_t mainWinYPos;
extern int32_t mainWinXSize;
extern int32_t mainWinYSize;

class CMainWindow : public CFloatingWindow {
public:
    static constexpr int32_t kMinimumSize = 100;

    CMainWindow();

    void SetPosition(int32_t x, int32_t y) override;
    void SetSize(int32_t width, int32_t height) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    // The drag frame, only while the situation drags this window.
    void DrawWindow() override;
    // A double click in the view covers the screen again.
    void OnDoubleClick(int32_t zone, int32_t x, int32_t y) override;
    int WantsAutoPlacement() override { return 0; }

    // The 3-D viewport and clip window on the window's rectangle; clears the
    // pending request when asked.
    void ApplyViewport(bool clearRequest);
    // After a change of screen size: the whole screen when full screen,
    // else the saved geometry kept on the screen.
    void UpdateGeometry();
    // 1 unless the window covers exactly the whole screen.
    int IsPartial();
    bool IsFullScreen() const { return mFullScreen != 0; }
    bool HasViewportRequest() const { return mViewportRequest != 0; }
    void RequestViewport() { mViewportRequest = 1; }

private:
    // Keeps the window's corner 100 pixels inside the screen and its far
    // edges on it.
    void ClampToScreen();
    void CoverScreen();

    int32_t mFullScreen = 1;
    int32_t mViewportRequest = 1;
};

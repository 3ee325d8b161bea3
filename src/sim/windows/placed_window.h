#pragma once
// CPlacedWindow: a floating window that keeps its place, its size and
// whether it is open in settings values of its own ("cameraWin...",
// "mapWin...", "axisWin..."), so that it reopens where the user left it
// instead of being cascaded by the window manager.
#include <cstdint>

#include "shell/windows/floating_window.h"

// The settings values of one window.
struct SWindowPlacement {
    int32_t* x;
    int32_t* y;
    int32_t* width;
    int32_t* height;
    int32_t* open;
};

class CPlacedWindow : public CFloatingWindow {
public:
    // At the saved place and size; the window counts as open.
    CPlacedWindow(STag tag, const SWindowPlacement& placement);
    // The placement goes back to the values; "open" stays as it is, so that
    // a window the situation deleted without closing reopens.
    ~CPlacedWindow() override;

    // Every move and resize is kept in the values.
    void SetPosition(int32_t x, int32_t y) override;
    void SetSize(int32_t width, int32_t height) override;
    // The saved placement, kept on the screen; the manager places nothing.
    int WantsAutoPlacement() override;
    void OnClose() override;

private:
    SWindowPlacement mPlacement;
};

#pragma once
// CVRKWnd: a child frame that fills the application's client area, its
// border pushed just outside it; maximised it keeps that size.
// The frame-buffer view (CVRKView) follows the same idea: it lies at
// (-2, -2), 4 pixels larger than the screen each way, so that its 2-pixel
// border stays outside the main frame's client area and the engine's frame
// fills the inside exactly.
#include <cstdint>

#include "platform/video_window.h"

inline constexpr uint32_t kStyleChild = 0x40000000u;    // WS_CHILD
inline constexpr uint32_t kStyleVisible = 0x10000000u;  // WS_VISIBLE

class CVRKWnd {
public:
    virtual ~CVRKWnd() = default;

    // A visible child with no extended style, the size of the application's
    // client area, placed so its frame border lies outside it.
    virtual bool PreCreateWindow(platform::SCreateParams& params);
    // WM_GETMINMAXINFO: the maximised size is the application's client size.
    virtual void OnGetMinMaxInfo(int32_t& maxWidth, int32_t& maxHeight);
    // WM_ERASEBKGND: erased without drawing; the view covers everything.
    bool OnEraseBkgnd() { return true; }
};

// The frame-buffer view's rectangle in the main frame's client area: the UI
// controller's current screen, else the engine frame buffer's size, grown
// by 2 on every side.
platform::SRect frameBufferViewRect();
// Whether the frame-buffer view draws: not while a full-screen mode owns
// the display (the flip chain shows the frame) nor once the program quits.
bool frameBufferViewDraws();

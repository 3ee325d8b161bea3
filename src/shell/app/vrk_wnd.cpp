/*
 * Works out the places and sizes of windows whose borders are pushed towards or past the edges of
 * the client area. CVRKWnd takes its sizes from gApp, while the frame-buffer view's rectangle
 * starts from getFormScreenSize.
 */
#include "shell/app/vrk_wnd.h"

#include "render/video/full_screen_video.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/form_view.h"
#include "shell/app/vrk_app.h"

namespace {

// The view's border, pushed outside the client area.
constexpr int32_t kViewBorder = 2;

void applicationClientSize(int32_t& width, int32_t& height)
{
    // Zeroed first, so that without gApp the size is 0 by 0.
    width = height = 0;
    if (gApp) gApp->GetClientSize(width, height);
}

}  // namespace

bool CVRKWnd::PreCreateWindow(platform::SCreateParams& params)
{
    params.style = kStyleChild | kStyleVisible;
    params.menu = false;
    applicationClientSize(params.cx, params.cy);
    const int32_t frame = platform::windowMetrics().border;
    params.x = kViewBorder - frame;
    params.y = kViewBorder - frame;
    return true;
}

void CVRKWnd::OnGetMinMaxInfo(int32_t& maxWidth, int32_t& maxHeight) { applicationClientSize(maxWidth, maxHeight); }

platform::SRect frameBufferViewRect()
{
    int32_t width = 0, height = 0;
    getFormScreenSize(width, height);
    // A 640 by 480 screen gives (-2, -2, 642, 482).
    return {-kViewBorder, -kViewBorder, width + kViewBorder, height + kViewBorder};
}

bool frameBufferViewDraws() { return !gDirectDrawInUse && !gQuit; }

#include "shell/app/vrk_view.h"

#include <algorithm>
#include <cstring>

#include "platform/frame_memory.h"
#include "render/video/full_screen_video.h"
#include "shell/app/document.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/form_view.h"
#include "shell/app/window_stack.h"

CVRKView* gActiveViewWnd = nullptr;
void* gMessageOwner = nullptr;

std::unique_ptr<CVRKView> createVRKView() { return std::make_unique<CVRKView>(); }

CVRKView::~CVRKView()
{
    SetDocument(nullptr);
    if (frameView() == this) setFrameView(nullptr);
    if (gActiveViewWnd == this) gActiveViewWnd = nullptr;
    if (gMessageOwner == this) gMessageOwner = nullptr;
}

void CVRKView::SetDocument(CVRKDoc* document)
{
    if (mDocument == document) return;
    if (mDocument) mDocument->RemoveView(this);
    mDocument = document;
    if (mDocument) mDocument->AddView(this);
}

void CVRKView::OnInitialUpdate()
{
    // The window system here gives child windows no border, so the view
    // covers exactly the screen the UI runs in.
    int32_t width = 0, height = 0;
    getFormScreenSize(width, height);
    Place(0, 0, width, height);
    gActiveViewWnd = this;
}

void CVRKView::OnDraw(platform::FrameMemory& screen, const platform::FrameMemory& engineFrame)
{
    if (gDirectDrawInUse || gQuit) return;
    if (!screen.pixels() || !engineFrame.pixels() || screen.bitsPerPixel() != engineFrame.bitsPerPixel()) return;
    // The frame from its top-left corner at its own size, clipped to the screen.
    const int rows = std::min(screen.height(), engineFrame.height());
    const size_t bytes = static_cast<size_t>(std::min(screen.pitch(), engineFrame.pitch()));
    for (int y = 0; y < rows; ++y)
        std::memcpy(screen.pixels() + static_cast<size_t>(y) * screen.pitch(),
                    engineFrame.pixels() + static_cast<size_t>(y) * engineFrame.pitch(), bytes);
}

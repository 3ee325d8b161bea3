/*
 * Keeps focus, capture, a queue of relative mouse records and the chosen cursor in file-level
 * variables. SDL events enter through noteMouseEvent, which tracks the focus and, while the
 * relative mouse is acquired, queues motion and buttons; readRawMouse pumps events and empties the
 * queue. Acquiring needs the focus, and losing the focus releases the mouse. Without SDL video the
 * state is still recorded and only the SDL calls are skipped.
 */
#include "platform/mouse_device.h"

#include "platform/video_window.h"

#include <SDL.h>

#include <deque>

namespace platform {
namespace {

bool gFocus = false;
bool gCaptured = false;
bool gRawAcquired = false;
// Set when a focus loss releases the mouse; cleared by the next read or a new acquisition.
bool gRawLost = false;
std::deque<SRawMouseRecord> gRawBuffer;
// Counts motion records only, so buttons take no room from motion and the queue may outgrow
// kRawMouseBufferSize.
size_t gRawMotionCount = 0;
SCursorChoice gCursorChoice;
SDL_Cursor* gSdlCursor = nullptr;

void addMotion(uint32_t item, int32_t amount)
{
    if (amount == 0) return;
    // With 20 motion records queued and the newest x record at 3, a further x motion of 2 makes it
    // 5 and adds no record.
    if (gRawMotionCount >= kRawMouseBufferSize) {
        // Full: the motion is not lost, it joins the newest record of its axis.
        for (auto it = gRawBuffer.rbegin(); it != gRawBuffer.rend(); ++it) {
            if (it->item == item) {
                it->data += amount;
                return;
            }
        }
    }
    gRawBuffer.push_back({item, amount});
    ++gRawMotionCount;
}

void setSdlCursor(SDL_Cursor* cursor)
{
    if (!cursor) return;
    // The new cursor is set before the old one is freed, so the cursor in use is not the one being
    // freed.
    SDL_SetCursor(cursor);
    if (gSdlCursor) SDL_FreeCursor(gSdlCursor);
    gSdlCursor = cursor;
}

}  // namespace

bool mainWindowHasFocus() { return gFocus; }

void setMainWindowFocus(bool focus)
{
    gFocus = focus;
    if (!focus && gRawAcquired) {
        unacquireRawMouse();
        // unacquireRawMouse leaves this flag alone, so a release the program asked for is not
        // reported as a loss.
        gRawLost = true;
    }
}

void setMouseCapture(bool capture)
{
    gCaptured = capture;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);  // may fail: no-op
}

bool mouseCaptured() { return gCaptured; }

uint32_t doubleClickTime() { return kDoubleClickMs; }

bool acquireRawMouse()
{
    if (gRawAcquired) return true;
    if (!gFocus) return false;
    gRawAcquired = true;
    gRawLost = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_TRUE);  // may fail headless
    return true;
}

void unacquireRawMouse()
{
    if (!gRawAcquired) return;
    gRawAcquired = false;
    gRawBuffer.clear();
    gRawMotionCount = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool rawMouseAcquired() { return gRawAcquired; }

ERawMouseResult readRawMouse(std::vector<SRawMouseRecord>& records)
{
    records.clear();
    // Pumped before the flags are looked at, so a focus loss still waiting in SDL's queue counts
    // for this read.
    pumpWindowEvents();
    if (gRawLost) {
        gRawLost = false;
        return kRawMouseInputLost;
    }
    if (!gRawAcquired) return kRawMouseNotAcquired;
    records.assign(gRawBuffer.begin(), gRawBuffer.end());
    gRawBuffer.clear();
    gRawMotionCount = 0;
    return kRawMouseOk;
}

void noteMouseEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setMainWindowFocus(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setMainWindowFocus(false);
        break;
    case SDL_MOUSEMOTION:
        if (!gRawAcquired) break;
        addMotion(kRawMouseX, event.motion.xrel);
        addMotion(kRawMouseY, event.motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!gRawAcquired) break;
        uint32_t item = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: item = kRawMouseButton0; break;
        case SDL_BUTTON_RIGHT: item = kRawMouseButton1; break;
        case SDL_BUTTON_MIDDLE: item = kRawMouseButton2; break;
        default: return;
        }
        // Button records are never dropped: a lost release would leave the
        // button down for good.
        gRawBuffer.push_back({item, event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0});
        break;
    }
    default:
        break;
    }
}

void showArrowCursor()
{
    gCursorChoice = SCursorChoice{};
    if (SDL_WasInit(SDL_INIT_VIDEO)) setSdlCursor(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
}

void showColorCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    if (!pixels || width <= 0 || height <= 0) {
        showArrowCursor();
        return;
    }
    gCursorChoice.arrow = false;
    gCursorChoice.width = width;
    gCursorChoice.height = height;
    gCursorChoice.hotX = hotX;
    gCursorChoice.hotY = hotY;
    // The surface below borrows this memory instead of copying it, so the vector must stay
    // unchanged until the surface is freed. Both factors are widened first so that the product is
    // not computed in int32_t.
    gCursorChoice.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(gCursorChoice.pixels.data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    setSdlCursor(SDL_CreateColorCursor(surface, hotX, hotY));
    SDL_FreeSurface(surface);
}

const SCursorChoice& shownCursor() { return gCursorChoice; }

// Resets only the bookkeeping: SDL's own modes stay as they are, and gSdlCursor is kept so that
// the next cursor set can free it.
void resetMouseDevice()
{
    gFocus = false;
    gCaptured = false;
    gRawAcquired = false;
    gRawLost = false;
    gRawBuffer.clear();
    gRawMotionCount = 0;
    gCursorChoice = SCursorChoice{};
}

}  // namespace platform

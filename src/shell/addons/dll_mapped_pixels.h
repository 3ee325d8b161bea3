#pragma once
// An add-on's pixel buffer mapped as the engine's frame buffer for the
// length of a scope, so that the engine's own drawing (text, bitmaps, a
// gauge's lighting) lands in it.
#include <algorithm>
#include <memory>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "shell/addons/dll_contract.h"

// The buffer's own channels, whatever the screen: 0x00RRGGBB, the form in
// which add-ons give their colours, so that an add-on's own pixels and the
// engine's text and bitmaps in one buffer agree.
inline constexpr SPixelFormat kBufferPixelFormat = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, {16, 1, 0}, {8, 1, 0}, {0, 1, 0}};

// The buffer as the engine's 32-bit frame buffer for the drawing calls; the
// frame buffer that was mapped before (the screen, or another buffer) is
// back afterwards. A buffer taller than the frame's row table is drawn in
// its first rows only.
//
// The engine draws in the buffer's channels while it is mapped; the blit
// converts them to the screen's.
class CMappedPixels {
public:
    explicit CMappedPixels(const SDLLPixelBuffer& buffer)
    {
        if (!buffer.pixels || buffer.width <= 0 || buffer.height <= 0 || buffer.pitch < buffer.width) return;
        mFrame = std::make_unique<FrameBufferDesc>(gFrameBuffer);
        mSave = gFrameBufferSave;
        mFormat = gPixelFormat;
        gPixelFormat = kBufferPixelFormat;
        gFrameBufferSave = SFrameBufferSave{};
        mapFrameBuffer(buffer.pixels, buffer.width, std::min(buffer.height, kMaxFrameRows), 32, buffer.pitch * 4);
    }
    ~CMappedPixels()
    {
        if (!mFrame) return;
        unmapFrameBuffer();
        gFrameBuffer = *mFrame;
        gFrameBufferSave = mSave;
        gPixelFormat = mFormat;
    }
    CMappedPixels(const CMappedPixels&) = delete;
    CMappedPixels& operator=(const CMappedPixels&) = delete;
    bool IsMapped() const { return mFrame != nullptr; }

private:
    std::unique_ptr<FrameBufferDesc> mFrame;
    SFrameBufferSave mSave;
    SPixelFormat mFormat{};
};

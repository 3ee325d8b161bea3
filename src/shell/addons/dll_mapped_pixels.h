#pragma once
// An add-on's pixel buffer mapped as the engine's frame buffer for the
// length of a scope, so that the engine's own drawing (text, bitmaps, a
// gauge's lighting) lands in it.
#include <algorithm>
#include <memory>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "shell/addons/dll_contract.h"

// The buffer's own channels: red in bits 24-31, green 16-23, blue 8-15.
inline constexpr SPixelFormat kBufferPixelFormat = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, {24, 1, 0}, {16, 1, 0}, {8, 1, 0}};

// The buffer as the engine's 32-bit frame buffer for the drawing calls; the
// frame buffer that was mapped before (the screen, or another buffer) is
// back afterwards. A buffer taller than the frame's row table is drawn in
// its first rows only.
//
// A 32-bit screen takes the buffer's words unchanged, so text and bitmaps
// are drawn in the screen's own channels. Any other screen converts the
// buffer's channels when it is blitted: drawn with the screen's pixel format
// (5:6:5 on a 16-bit screen) the colours would land in the wrong bits.
class CMappedPixels {
public:
    explicit CMappedPixels(const SDLLPixelBuffer& buffer)
    {
        if (!buffer.pixels || buffer.width <= 0 || buffer.height <= 0 || buffer.pitch < buffer.width) return;
        mFrame = std::make_unique<FrameBufferDesc>(gFrameBuffer);
        mSave = gFrameBufferSave;
        mFormat = gPixelFormat;
        if (gFrameBuffer.bitsPerPixel != 32) gPixelFormat = kBufferPixelFormat;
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

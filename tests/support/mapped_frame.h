#pragma once
// A packed frame of the test's own memory mapped for the length of a scope.
// It is unmapped even when a fatal assertion leaves the test early, so that
// no later test in the process finds the frame buffer mapped or its rows
// pointing at freed memory.
#include <cstdint>
#include <vector>

#include "render/video/frame_buffer.h"

namespace test_support {

class MappedFrame {
public:
    MappedFrame(int32_t width, int32_t height, int32_t bitsPerPixel)
        : mPixels(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bitsPerPixel / 8))
    {
        mapFrameBuffer(mPixels.data(), width, height, bitsPerPixel, 0);
    }
    ~MappedFrame() { unmapFrameBuffer(); }
    MappedFrame(const MappedFrame&) = delete;
    MappedFrame& operator=(const MappedFrame&) = delete;

private:
    std::vector<uint8_t> mPixels;
};

}  // namespace test_support

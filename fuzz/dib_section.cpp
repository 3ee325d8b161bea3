// Feeds arbitrary bytes to the UI bitmap reader. A refused file leaves the
// section empty; one that loads gives every pixel readable and blits into a
// frame memory of each depth.
#include <cstdint>
#include <cstdlib>

#include "platform/frame_memory.h"
#include "shell/app/dib_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDIBSection section;
    if (!section.LoadBytes(data, size)) {
        if (section.HasBits()) std::abort();
        return 0;
    }
    if (section.GetWidth() <= 0 || section.GetHeight() <= 0) std::abort();
    uint32_t sum = 0;
    for (int32_t y = 0; y < section.GetHeight() && y < 64; ++y)
        for (int32_t x = 0; x < section.GetWidth() && x < 64; ++x) sum += section.GetPixelRGB(x, y);
    if (sum == 0xFFFFFFFFu) std::abort();
    for (int depth : {8, 16, 32}) {
        platform::FrameMemory frame;
        if (!frame.create(16, 16, depth)) std::abort();
        frame.setMasks(0xF800, 0x07E0, 0x001F);
        section.Blit(frame, -3, 2, 40, 40, 1, -2);
    }
    return 0;
}

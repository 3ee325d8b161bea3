// Feeds arbitrary bytes to the map-image reader. A damaged file must be
// refused with one of its texts and leave no pixels; one that loads must
// give a buffer of its width and height whose every pixel can be read.
#include <stdio.h>

#include <cstdint>
#include <cstdlib>

#include "shell/ui/gui_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    GUIBitmap bitmap;
    try {
        bitmap.Load(file);
    } catch (const char*) {
        if (bitmap.HasPixels()) std::abort();
        fclose(file);
        return 0;
    }
    fclose(file);
    if (!bitmap.HasPixels()) std::abort();
    const SUIRect& frame = bitmap.GetFrame();
    if (frame.width() <= 0 || frame.height() <= 0) std::abort();
    const uint16_t* pixels = bitmap.GetPixels1555();
    uint32_t sum = 0;
    for (int64_t i = 0; i < int64_t(frame.width()) * frame.height(); ++i) sum += pixels[i];
    if (sum == 0xFFFFFFFFu) std::abort();
    return 0;
}

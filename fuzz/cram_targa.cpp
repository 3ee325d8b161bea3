// The texture cram's TGA reader over arbitrary bytes: every file is either
// refused with one of its two messages or read whole, with as many pixels as
// its header announces; never a read past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "models/cram/cram_targa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SCramTarga image;
    const ECramTargaError header = parseCramTarga(data, size, false, image);
    const ECramTargaError whole = parseCramTarga(data, size, true, image);
    if (header != whole) std::abort();
    if (whole != ECramTargaError::kNone) {
        if (cramTargaMessage(whole, "x.tga").empty()) std::abort();
        return 0;
    }
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.rgb.size() != 3 * count || image.alpha.size() != count) std::abort();
    return 0;
}

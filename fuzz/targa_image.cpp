// The TGA reader palquant hands any file to, over arbitrary bytes: a file is
// refused with a reason or opened, and then reads alike whole and through
// its window, samples inside the image, and (up to 64 x 64) quantizes to
// one index a pixel or refuses with the engine's exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "render/images/tga_image.h"
#include "support/temp_folder.h"

namespace {

constexpr int kQuantizedSide = 64;

bool samePixel(const STargaPixel& a, const STargaPixel& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.extra == b.extra;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::TempFolder folder;
    folder.write("in.tga", std::string(reinterpret_cast<const char*>(data), size));
    const std::string path = folder.file("in.tga");
    CTargaImage whole, windowed;
    const int openedWhole = whole.open(path.c_str(), 1);
    const int openedWindowed = windowed.open(path.c_str(), 0);
    if (openedWhole != openedWindowed) std::abort();
    if (!openedWhole) {
        if (std::strlen(whole.failureReason()) == 0) std::abort();
        return 0;
    }
    if (whole.width() != windowed.width() || whole.height() != windowed.height()) std::abort();
    const int width = whole.width(), height = whole.height();
    // Corners, the middle and a diagonal: the window moves between them.
    for (int i = 0; i <= 8; ++i) {
        const int x = (width - 1) * i / 8, y = (height - 1) * (8 - i) / 8;
        if (!samePixel(whole.getPixel(x, y), windowed.getPixel(x, y))) std::abort();
    }
    if (!samePixel(whole.sample(0.5f, 0.5f), windowed.sample(0.5f, 0.5f))) std::abort();
    whole.sampleBilinear(0.25f, 0.75f);
    if (width > kQuantizedSide || height > kQuantizedSide) return 0;
    SQuantizedImage quantized;
    try {
        if (!whole.quantize(256, quantized)) std::abort();
    } catch (const VRK_BasicException&) {
        return 0;
    }
    if (quantized.indices.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) std::abort();
    return 0;
}

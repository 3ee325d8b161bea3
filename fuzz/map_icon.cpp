// Loads arbitrary bytes as a vector map icon, draws it at three points of a
// 64 x 64 frame (one of them half off the edge) and takes its half sizes. A
// damaged file must leave an icon without pixels that draws nothing; one
// that loads must draw inside the frame and give halves of its size.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "avionics/map/navaid_vector_surface.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"

namespace {

constexpr const char* kIconName = "icon.bmp";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = test_support::fuzzSetUp([] {
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("zav-fuzz-map-icon-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        std::filesystem::current_path(root);
        return true;
    });
    if (!ready) return 0;
    {
        std::ofstream out(kIconName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    test_support::MappedFrame frame(64, 64, 32);
    CNavaidVectorSurface map;
    map.setRect(0, 0, 64, 64);
    map.LoadIcon(kIconName, 1);
    const PUIBitmap* icon = map.GetIconList(1).Find(kIconName);
    if (!icon) std::abort();
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{0, 20}, std::pair{63, 63}}) map.DrawIcon(x, y, kIconName, 1);
    int halfWidth = -1, halfHeight = -1;
    map.GetIconHalfSize(kIconName, 1, &halfWidth, &halfHeight);
    if (!icon->HasPixels() && (halfWidth != 0 || halfHeight != 0)) std::abort();
    if (icon->HasPixels() &&
        (halfWidth != icon->GetFrame().width() / 2 || halfHeight != icon->GetFrame().height() / 2))
        std::abort();
    return 0;
}

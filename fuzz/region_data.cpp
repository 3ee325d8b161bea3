// Feeds arbitrary bytes to the region-data reader. Refused data leave the
// region empty; accepted data give non-empty rectangles whose bounding box
// holds every one of them and that write back to the same block.
#include <cstdint>
#include <cstdlib>

#include "shell/app/region.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRgn region;
    if (!region.CreateFromData(data, size)) {
        if (!region.IsEmpty()) std::abort();
        return 0;
    }
    const SRgnRect box = region.GetBoundingBox();
    for (const SRgnRect& r : region.GetRects()) {
        if (r.IsEmpty()) std::abort();
        if (r.left < box.left || r.top < box.top || r.right > box.right || r.bottom > box.bottom) std::abort();
    }
    const std::vector<uint8_t> written = region.GetRegionData();
    CRgn again;
    if (!again.CreateFromData(written.data(), written.size()) || again.GetRects() != region.GetRects()) std::abort();
    return 0;
}

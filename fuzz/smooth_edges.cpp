// Feeds arbitrary RAW frames to the antialiasing edge tracer: two bytes pick
// the frame's width and height (1 to 64), one the transparent index, six the
// limits, the rest are the pixels of as many frames as they fill. A frame the
// tracer cannot take (too many spans or edges) must be refused with the
// engine's exception; every edge it finds must lie inside the frame, run
// from an upper to a lower (or the same) row, and survive the .AAI encoding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/edge_list.h"
#include "tools/smooth_edges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9) return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const int transparent = data[2];
    const tools::STraceLimits vertical{data[3] % 50, data[4] % 50, data[5] % 50};
    const tools::STraceLimits horizontal{data[6] % 50, data[7] % 50, data[8] % 50};
    data += 9;
    size -= 9;
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    tools::SSmoothWork work;
    SEdgeList list;
    for (size_t at = 0; at + frameBytes <= size; at += frameBytes) {
        try {
            tools::smoothFrame(data + at, width, height, vertical, horizontal, transparent, "fuzz", work, list);
        } catch (const VRK_WinException&) {
            continue;
        }
        if (list.count() > 2 * tools::kMaxTraceEdges) std::abort();
        for (const SAAEdge& edge : list.edges) {
            if (edge.x0 < 0 || edge.x0 >= width || edge.x1 < 0 || edge.x1 >= width) std::abort();
            if (edge.y0 < 0 || edge.y1 >= height || edge.y0 > edge.y1) std::abort();
            uint8_t bytes[8];
            encodeEdge(edge, bytes);
            const SAAEdge back = decodeEdge(bytes);
            if (back.x0 != edge.x0 || back.y0 != edge.y0 || back.x1 != edge.x1 || back.y1 != edge.y1 ||
                back.side != edge.side)
                std::abort();
        }
    }
    return 0;
}

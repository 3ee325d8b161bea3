// Feeds arbitrary bytes to the taxiway graph reader as a binary ".bgr" and
// as a text ".gph" file (the first byte chooses). A graph that reads is
// routed over, copied and written again, so that the invariants the reader
// promises face the code that relies on them. The only failure a reader may
// report is the engine's exception.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/streams/counting_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SScratch scratch("taxiway");
    if (size < 1 || size > 1 << 16) return 0;
    const char* name = data[0] % 2 ? "input.gph" : "input.bgr";
    ++data;
    --size;
    writeFile(scratch.path(name), data, size);
    try {
        CTaxiwayGraph graph;
        graph.Load(scratch.dataName(name).c_str());
        if (graph.GetNodeCount() > 0 && graph.GetEdgeCount() < 200) {
            std::vector<CTaxiwayNode*> path;
            double cost = 0.0;
            graph.SearchPath(graph.GetNodes().front(), graph.GetNodes().back(), path, cost);
            CTaxiwayGraph copy;
            copy.CopyFrom(graph);
            copy.Validate();
        }
        CCountingStream count(STag('grph'), true, kBinaryStream);
        graph.WriteObject(count);
    } catch (const VRK_BasicException&) {
    }
    return 0;
}

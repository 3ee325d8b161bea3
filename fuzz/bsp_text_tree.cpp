// BSP text trees (".bse") from arbitrary bytes: a tree the reader accepts must
// draw, count and save in every form without overrunning or crashing; a
// refusal (an engine exception) is fine.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "models/bsp/bsp_tree_maker.h"
#include "render/model_fuzz_input.h"
#include "render/pipeline/matrix_stack.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static model_fuzz::SFuzzFrame frame;
    CScratchFolder scratch("bse");
    std::filesystem::create_directories("models");
    writeFile("models/fuzz.bse", data, size);
    std::unique_ptr<CBSPTreeMaker> tree;
    try {
        tree.reset(CBSPTreeMaker::CreateFromFile("fuzz.bse", 0, 0));
    } catch (const VRK_WinException&) {
        return 0;
    }
    if (!tree) return 0;
    model_fuzz::setDrawingState(1);
    gModelEye = {0, 0, -4096};
    tree->Draw();
    (void)tree->CountPolygons();
    try {
        tree->Save("out.bse");
        tree->Save("out.mdl");
        // A polygon without a facet kind is refused by the binary form.
        tree->Save("out.bsp");
    } catch (const VRK_WinException&) {
    }
    return 0;
}

// BSP model files from arbitrary bytes: a file the reader accepts must draw
// and answer hit tests without overrunning or crashing; a refusal (an engine
// exception) is fine and leaves no model listed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "models/shared/model.h"
#include "models/shared/model_install.h"
#include "render/model_fuzz_input.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static model_fuzz::SFuzzFrame frame;
    static const bool installed = (installModels(), true);
    (void)installed;
    CScratchFolder scratch("bsp");
    std::filesystem::create_directories("models");
    writeFile("models/fuzz.bsp", data, size);
    CModel* model = nullptr;
    try {
        model = CreateModelFromFile("fuzz.bsp");
    } catch (const VRK_WinException&) {
        if (gModelList) std::abort();
        return 0;
    }
    model_fuzz::setDrawingState(1);
    try {
        model->Draw();
        model->HitTest(SVector(-10, -10, -10), SVector(10, 10, 10));
        model->HitTest(SVector(0, 100, 0), SVector(0, -100, 0));
    } catch (const VRK_WinException&) {
    }
    model->Release();
    if (gModelList) std::abort();
    return 0;
}

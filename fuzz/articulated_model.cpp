// Articulated model files from arbitrary text, beside a small part model: a
// tree the reader accepts must draw, bound, answer hit tests and save
// without overrunning or crashing; a refusal (an engine exception) leaves no
// model behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "globe/ground_util.h"
#include "models/artic/artic_model.h"
#include "models/shared/model.h"
#include "models/shared/model_install.h"
#include "render/model_fuzz_input.h"
#include "scratch_folder.h"

namespace {

void put32(std::string& out, int32_t value)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
}

// One flat triangle as an MRGL model: models\part.bin.
void writePartModel()
{
    std::string out;
    for (int32_t word : {20, 65536, 2, 0, 3, 0, 0, 0, 2560, 0, 0, 0, 2560, 0, 5, 3, 0, 0, 65535, 0, 0, 1, 2, 0})
        put32(out, word);
    writeFile("models/part.bin", reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static model_fuzz::SFuzzFrame frame;
    static const bool installed = (installModels(), true);
    (void)installed;
    CScratchFolder scratch("arm");
    std::filesystem::create_directories("models");
    writePartModel();
    writeFile("models/fuzz.arm", data, size);
    std::unique_ptr<CArticModel> tree;
    try {
        tree.reset(LoadArticulatedModel("fuzz.arm"));
    } catch (const VRK_WinException&) {
        if (gModelList) std::abort();
        return 0;
    }
    if (!tree) return 0;
    model_fuzz::setDrawingState(1);
    try {
        tree->Draw();
        int32_t minimum[3], maximum[3];
        tree->GetBoundingBox(minimum, maximum);
        tree->GetRadius();
        tree->HitTest(SVector(-10, -10, -10), SVector(10, 10, 10));
        SModelHit hit;
        tree->HitTestDetail(SVector(0, 100, 0), SVector(0, -100, 0), hit);
        tree->SaveArm("out.arm");
    } catch (const VRK_WinException&) {
    }
    tree.reset();
    if (gModelList) std::abort();
    return 0;
}

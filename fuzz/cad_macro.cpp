// Macro files from arbitrary bytes, run by a headless model editor in a
// scratch folder: every line must end in a command or a logged error, never
// a crash or an endless run. The input is macros\a.mac and also b.mac, so
// lines may run either (nesting), and a palette p.act is there to load. The
// runs take a budget of 256 lines, not the program's 10000: an input that
// nests spends the whole budget, and 256 lines still reach the depth limit
// (16 levels) and the budget's own end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "models/cad/cad.h"
#include "models/cad/model_editor.h"
#include "render/model_fuzz_input.h"
#include "scratch_folder.h"

namespace {

constexpr int kFuzzMacroLines = 256;

void prepareFolder()
{
    std::filesystem::create_directories("macros");
    std::filesystem::create_directories("art");
    std::filesystem::create_directories("fog");
    std::string palette(768, '\0');
    for (int i = 0; i < 768; ++i) palette[static_cast<size_t>(i)] = static_cast<char>(i / 3);
    writeFile("art/p.act", reinterpret_cast<const uint8_t*>(palette.data()), palette.size());
}

// Screen shots and the error log would pile up from input to input.
void clearOutputs()
{
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("ZAV!", 0) == 0) std::filesystem::remove(entry.path());
    std::filesystem::remove("macros/error.log");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static model_fuzz::SFuzzFrame frame;
    CScratchFolder scratch("cad_macro");
    static const bool prepared = (prepareFolder(), true);
    (void)prepared;
    gMacroLineBudget = kFuzzMacroLines;
    writeFile("macros/a.mac", data, size);
    writeFile("macros/b.mac", data, size);
    {
        CModelEditor editor;
        try {
            editor.RunMacro(VRKStr("a.mac"), 0);
        } catch (const VRK_WinException&) {
            // The runner's own errors (no error log) reach the caller.
        }
    }
    clearOutputs();
    return 0;
}

// Key-frame models from arbitrary bytes: the input is cut into a base model
// and up to three keys (model_fuzz_input.h), written as model files, and a
// key-frame record over them is checked, measured and drawn twice. A refusal
// or an engine exception is fine; an overrun, a loop or undefined behaviour
// is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/model_fuzz_input.h"

namespace {

// The fuzzer's path arguments, made absolute before the working folder changes.
std::vector<std::string> gArguments;
std::vector<char*> gArgumentPointers;

bool isPathFlag(const std::string& argument, std::string& flag) {
    for (const char* name : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="}) {
        if (argument.rfind(name, 0) == 0) {
            flag = name;
            return true;
        }
    }
    return false;
}

}  // namespace

// Model files are read from MODELS\ under the working folder: the target
// works in a scratch folder of its own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        std::string flag;
        if (i > 0 && !argument.empty() && argument[0] != '-') {
            argument = std::filesystem::absolute(argument).string();
        } else if (isPathFlag(argument, flag)) {
            std::string value = argument.substr(flag.size());
            const bool folder = !value.empty() && value.back() == '/';
            value = std::filesystem::absolute(value).string();
            if (folder && value.back() != '/') value += '/';
            argument = flag + value;
        }
        gArguments.push_back(argument);
    }
    for (std::string& argument : gArguments) gArgumentPointers.push_back(argument.data());
    gArgumentPointers.push_back(nullptr);
    *argv = gArgumentPointers.data();

    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_keyframe_XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (!folder || chdir(folder) != 0) std::abort();
    std::filesystem::create_directory("models");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static model_fuzz::SFuzzFrame frame;
    model_fuzz::drawKeyFrameInput(data, size, "models/");
    return 0;
}

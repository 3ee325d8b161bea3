// Replays inputs of a fuzz target once each, as libFuzzer runs a file it is
// given, without libFuzzer (the test build's compiler needs none):
//   zav_fuzz_replay <target> <file or folder>...
// A folder stands for every file below it, in name order. Each input is
// handed over in a buffer of its own size, so a read past it shows. The run
// fails when a name is missing or nothing was replayed; a finding stops it as
// a sanitizer or an abort does. The targets' scratch files go into a
// temporary folder of the run's own, removed at its end.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "replay_targets.h"

namespace {

namespace fs = std::filesystem;

const SReplayTarget* findTarget(const char* name)
{
    for (const SReplayTarget& target : replayTargets())
        if (std::strcmp(target.name, name) == 0) return &target;
    return nullptr;
}

// The files named, folders expanded; false (with the name told) when one is
// missing.
bool collectInputs(int count, char** names, std::vector<std::string>& inputs)
{
    for (int i = 0; i < count; ++i) {
        const fs::path path = fs::absolute(names[i]);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<std::string> files;
            for (const auto& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(path, error)) {
            inputs.push_back(path.string());
        } else {
            std::fprintf(stderr, "zav_fuzz_replay: no such input: %s\n", names[i]);
            return false;
        }
    }
    return true;
}

bool readInput(const std::string& name, std::vector<char>& bytes)
{
    std::ifstream in(name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A temporary folder for the run, made the one the targets' scratch folders
// go into, and removed again.
class CRunFolder {
public:
    CRunFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zav-fuzz-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("zav_fuzz_replay: temporary folder");
            std::exit(2);
        }
        mFolder = pattern;
        ::setenv("TMPDIR", pattern.c_str(), 1);
    }
    ~CRunFolder()
    {
        std::error_code error;
        fs::current_path(mStart, error);
        fs::remove_all(mFolder, error);
    }

private:
    fs::path mStart = fs::current_path();
    fs::path mFolder;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zav_fuzz_replay <target> <file or folder>...\n");
        return 2;
    }
    const SReplayTarget* target = findTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "zav_fuzz_replay: no target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> inputs;
    if (!collectInputs(argc - 2, argv + 2, inputs)) return 2;
    if (inputs.empty()) {
        // Every target keeps a seed, so that a run always reaches its reader.
        std::fprintf(stderr, "zav_fuzz_replay: no inputs for %s (fuzz/seeds/%s holds none)\n", target->name,
                     target->name);
        return 1;
    }

    const CRunFolder folder;
    // A set-up sees the arguments as libFuzzer would pass them: the program
    // and the inputs, with absolute names.
    std::vector<std::string> arguments{argv[0]};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    int setUpCount = static_cast<int>(arguments.size());
    char** setUpArguments = pointers.data();
    if (target->initialize) target->initialize(&setUpCount, &setUpArguments);

    for (const std::string& input : inputs) {
        std::vector<char> bytes;
        if (!readInput(input, bytes)) {
            std::fprintf(stderr, "zav_fuzz_replay: cannot read %s\n", input.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s: %s (%zu bytes)\n", target->name, input.c_str(), bytes.size());
        const size_t size = bytes.size();
        const std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
        if (size) std::memcpy(data.get(), bytes.data(), size);
        target->testOneInput(data.get(), size);
    }
    std::fprintf(stderr, "%s: %zu inputs replayed\n", target->name, inputs.size());
    return 0;
}

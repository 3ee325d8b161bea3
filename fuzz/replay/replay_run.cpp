// Replays inputs of a fuzz target once each, as libFuzzer runs a file it is
// given, without libFuzzer (the test build's compiler needs none):
//   zav_fuzz_replay [--time-bound=SECONDS] <target> <file or folder>...
// A folder stands for every file below it, in name order. Each input is
// handed over in a buffer of its own size, so a read past it shows, and may
// take the time bound at most (10 s unless given): past it the run fails
// naming the input, as the fuzzing pass's timeout does. The run fails when a
// name is missing or nothing was replayed; a finding stops it as a sanitizer
// or an abort does. The targets' scratch files go into a temporary folder of
// the run's own, removed at its end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "replay_run.h"

namespace {

namespace fs = std::filesystem;

const SReplayTarget* findTarget(const std::vector<SReplayTarget>& targets, const char* name)
{
    for (const SReplayTarget& target : targets)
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

    const fs::path& GetFolder() const { return mFolder; }

private:
    fs::path mStart = fs::current_path();
    fs::path mFolder;
};

// Watches the input being replayed from a thread of its own: when one holds
// the run past the bound, the run ends there, failing with the input's name
// (the target's thread cannot be stopped, and a stalled reader would hold
// the run for good).
class CInputWatch {
public:
    CInputWatch(const char* target, int seconds, const fs::path& folder)
        : mTarget(target), mBound(seconds), mFolder(folder), mThread([this] { Watch(); })
    {
    }
    ~CInputWatch()
    {
        {
            const std::lock_guard<std::mutex> hold(mLock);
            mStopping = true;
        }
        mChanged.notify_one();
        mThread.join();
    }
    CInputWatch(const CInputWatch&) = delete;
    CInputWatch& operator=(const CInputWatch&) = delete;

    void Start(const std::string& input)
    {
        {
            const std::lock_guard<std::mutex> hold(mLock);
            mInput = &input;
            ++mStep;
            mDeadline = std::chrono::steady_clock::now() + mBound;
        }
        mChanged.notify_one();
    }
    void Finish()
    {
        const std::lock_guard<std::mutex> hold(mLock);
        mInput = nullptr;
        ++mStep;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> hold(mLock);
        while (!mStopping) {
            if (!mInput) {
                mChanged.wait(hold);
                continue;
            }
            // Each start and finish is a step: an input is late only when its
            // own step is still the current one at its deadline.
            const unsigned step = mStep;
            if (mChanged.wait_until(hold, mDeadline, [&] { return mStopping || mStep != step; })) continue;
            std::fprintf(stderr, "zav_fuzz_replay: %s: %s ran past the %d s bound\n", mTarget, mInput->c_str(),
                         static_cast<int>(mBound.count()));
            std::fflush(stderr);
            // The run's scratch folder goes with it, as at a normal end.
            std::error_code error;
            fs::remove_all(mFolder, error);
            std::_Exit(1);
        }
    }

    const char* mTarget;
    const std::chrono::seconds mBound;
    const fs::path mFolder;
    std::mutex mLock;
    std::condition_variable mChanged;
    const std::string* mInput = nullptr;
    unsigned mStep = 0;
    std::chrono::steady_clock::time_point mDeadline;
    bool mStopping = false;
    // Last: the thread starts once the rest is set.
    std::thread mThread;
};

// "--time-bound=SECONDS" at the front of the arguments, taken off them; false
// (with the reason told) for a bound that is not a whole number of seconds
// from 1 up.
bool takeTimeBound(int& argc, char**& argv, int& seconds)
{
    static const char kOption[] = "--time-bound=";
    if (argc < 2 || std::strncmp(argv[1], kOption, sizeof kOption - 1) != 0) return true;
    const char* text = argv[1] + sizeof kOption - 1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 86400) {
        std::fprintf(stderr, "zav_fuzz_replay: bad time bound %s (whole seconds, 1 to 86400)\n", text);
        return false;
    }
    seconds = static_cast<int>(value);
    // The program name moves up into the option's place.
    argv[1] = argv[0];
    --argc;
    ++argv;
    return true;
}

}  // namespace

int runReplay(int argc, char** argv, const std::vector<SReplayTarget>& targets)
{
    int bound = kReplayTimeBoundSeconds;
    if (!takeTimeBound(argc, argv, bound)) return 2;
    if (argc < 2) {
        std::fprintf(stderr, "usage: zav_fuzz_replay [--time-bound=SECONDS] <target> <file or folder>...\n");
        return 2;
    }
    const SReplayTarget* target = findTarget(targets, argv[1]);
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

    CInputWatch watch(target->name, bound, folder.GetFolder());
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
        watch.Start(input);
        target->testOneInput(data.get(), size);
        watch.Finish();
    }
    std::fprintf(stderr, "%s: %zu inputs replayed\n", target->name, inputs.size());
    return 0;
}

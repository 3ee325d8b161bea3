// The fuzz replay's time bound: an input that holds the run past it fails
// the run, naming the input, and the run's scratch folder goes with it. The
// run is driven over targets of the test's own, each in a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "replay_run.h"
#include "support/temp_folder.h"

namespace {

// Sleeps for the milliseconds its input names.
int napTarget(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(text.c_str())));
    return 0;
}

const std::vector<SReplayTarget> kNapTargets = {{"nap", &napTarget, nullptr}};

int replay(std::vector<std::string> words)
{
    words.insert(words.begin(), "zav_fuzz_replay");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return runReplay(static_cast<int>(words.size()), argv.data(), kNapTargets);
}

class ReplayProcessTest : public ::testing::Test {
protected:
    // An input of the nap target, sleeping `milliseconds`.
    std::string Nap(const std::string& name, int milliseconds) const
    {
        inputs_.write(name, std::to_string(milliseconds));
        return inputs_.file(name);
    }

    test_support::TempFolder inputs_;
};

TEST_F(ReplayProcessTest, AnInputPastTheBoundFailsTheRunNamingIt)
{
    const struct {
        std::vector<std::string> words;
        int exitCode;
        std::string told;  // a pattern of the error stream
    } cases[] = {
        {{"--time-bound=1", "nap", Nap("slow", 3000)}, 1, "zav_fuzz_replay: nap: .*/slow ran past the 1 s bound"},
        // The first late input ends the run: the next is not replayed.
        {{"--time-bound=1", "nap", Nap("late", 3000), Nap("next", 0)}, 1, "/late ran past the 1 s bound\n$"},
        // Inputs within the bound, each on its own clock, pass.
        {{"--time-bound=2", "nap", Nap("a", 700), Nap("b", 700), Nap("c", 700)}, 0, "nap: 3 inputs replayed"},
        // Without a bound given, 10 s: the fuzzing pass's timeout.
        {{"nap", Nap("long", 10500)}, 1, "nap: .*/long ran past the 10 s bound"},
        {{"--time-bound=0", "nap", Nap("d", 0)}, 2, "bad time bound 0"},
        {{"--time-bound=2s", "nap", Nap("e", 0)}, 2, "bad time bound 2s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words.back());
        // The run's scratch folder is made below TMPDIR.
        const test_support::TempFolder scratch;
        const char* saved = std::getenv("TMPDIR");
        const std::string previous = saved ? saved : "";
        ::setenv("TMPDIR", scratch.str().c_str(), 1);
        EXPECT_EXIT(std::_Exit(replay(c.words)), ::testing::ExitedWithCode(c.exitCode), c.told);
        if (saved) ::setenv("TMPDIR", previous.c_str(), 1);
        else ::unsetenv("TMPDIR");
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "the run left its scratch folder";
    }
}

} // namespace

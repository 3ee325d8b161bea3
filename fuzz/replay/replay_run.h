#pragma once
// The replay of fuzz inputs without libFuzzer: the run that zav_fuzz_replay's
// main makes over the targets it holds (and the tests over targets of their
// own).
#include <vector>

#include "replay_targets.h"

// The time one input may take before the run fails naming it, as the
// fuzzing pass's timeout allows: an input that stalls a reader fails its
// entry here rather than at ctest's timeout or never.
inline constexpr int kReplayTimeBoundSeconds = 10;

//   [--time-bound=SECONDS] <target> <file or folder>...
// Replays the inputs of the target named by the first argument among
// `targets`. 0 when every input was replayed; 1 when one took longer than
// the bound or nothing was replayed; 2 for a missing name or a bad argument.
int runReplay(int argc, char** argv, const std::vector<SReplayTarget>& targets);

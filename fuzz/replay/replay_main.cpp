// zav_fuzz_replay: every fuzz target's input function in one program, which
// replays inputs of the target its first argument names (replay_run.h).
#include "replay_run.h"

int main(int argc, char** argv) { return runReplay(argc, argv, replayTargets()); }

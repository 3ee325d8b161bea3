// Long goal lists through the goal manager's streams: a goal file of N
// goals, each the sub-goal of the one before (the longest parent chains a
// list can have), read into an empty manager, its links resolved and
// checked for rings, and written back as a goal file. Run for 16,000 and
// 32,000 goals.
//
// Reported: the seconds of one read and write, and the "per goal" time in
// microseconds. Goal: twice the goals take at most about 2.5 x the time
// (the cost grows with the list, not with its square).
#include <benchmark/benchmark.h>

#include <string>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/ai_goals/goal_manager.h"
#include "foundation/streams/memory_stream.h"

namespace {

constexpr uint32_t kGoalFileStream = 'levl';

// The goal file: each goal names the one before as its parent and the one
// after as its sub-goal, positions counted from 1.
std::string chainedGoalFile(int count)
{
    std::string text = "<bgno>\n";
    for (int i = 1; i <= count; ++i) {
        const int parent = i - 1;
        const int sub = i < count ? i + 1 : 0;
        text += "<goal>\ntaxi " + std::to_string(parent) + " " + std::to_string(sub) +
            "\n<bgno>\n<mode>\n2\n<rang>\n5\n<endo>\n";
    }
    return text + "<endo>\n";
}

void BM_ReadAndWriteChainedGoals(benchmark::State& state)
{
    installAIGoals();
    const int count = static_cast<int>(state.range(0));
    std::string text = chainedGoalFile(count);
    for (auto _ : state) {
        CGoalManager goals;
        CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), STag(kGoalFileStream), true, kTextStream);
        goals.ReadObject(in, true);
        CMemoryStream out(1 << 23, STag(kGoalFileStream), true, kTextStream);
        goals.WriteObject(out);
        if (goals.GetEntryCount() != count || out.GetPosition() == 0) state.SkipWithError("the list did not come back");
        benchmark::DoNotOptimize(out.GetBuffer());
    }
    state.counters["per goal"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadAndWriteChainedGoals)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace

// Opens 10,000 data names in a folder of 1,000 files: once as the engine
// writes them, in mixed letter case ("DATA\tile0042.BIN") through the path
// layer, and beside it the same files by their exact host paths with plain
// open, the floor for the same work.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/path.h"
#include "support/temp_folder.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kNames = 10000;

struct SNames {
    test_support::TempFolder folder;
    std::vector<std::string> mixed;  // data names, relative to the folder
    std::vector<std::string> exact;  // host paths

    SNames()
    {
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Data/Tile%04d.Bin", i);
            folder.write(name, "x");
        }
        uint32_t seed = 7;
        for (int n = 0; n < kNames; ++n) {
            const int i = (n * 7919) % kFiles;
            char name[32];
            std::snprintf(name, sizeof name, "Data\\Tile%04d.Bin", i);
            std::string data = name;
            // Each letter upper or lower case at random: hardly ever the
            // spelling on disk.
            for (char& c : data) {
                seed = seed * 1103515245u + 12345u;
                if (std::isalpha(static_cast<unsigned char>(c)))
                    c = (seed >> 16) & 1 ? static_cast<char>(std::toupper(c)) : static_cast<char>(std::tolower(c));
            }
            mixed.push_back(data);
            std::snprintf(name, sizeof name, "/Data/Tile%04d.Bin", i);
            exact.push_back(folder.str() + name);
        }
    }
};

SNames& names()
{
    static SNames instance;
    return instance;
}

bool openAndClose(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void BM_OpenMixedCaseNames(benchmark::State& state)
{
    const std::string root = names().folder.str();
    for (auto _ : state) {
        for (const std::string& name : names().mixed) {
            if (!openAndClose(platform::resolvePath(name, root))) {
                state.SkipWithError("a name was not found");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_OpenMixedCaseNames)->Unit(benchmark::kMillisecond);

void BM_OpenExactPaths(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& path : names().exact) {
            if (!openAndClose(path)) {
                state.SkipWithError("a path was not found");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_OpenExactPaths)->Unit(benchmark::kMillisecond);

}  // namespace

// Builds a KGX archive from 200 MB of generated files (the copy with its
// member and archive checksums taken on the way), beside a plain `cat` of the
// same files to /dev/null as the floor of what reading them costs.
#include "foundation/archives/keg_builder.h"
#include "foundation/archives/keg_file.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 200;
constexpr size_t kFileBytes = 1 << 20;  // 200 files of 1 MB
constexpr int64_t kTotalBytes = static_cast<int64_t>(kFiles) * kFileBytes;

// DATA\F000.BIN ... DATA\F199.BIN below a scratch folder, filled with
// pseudo-random bytes so that the checksums' divisors vary as in real data.
struct Files {
    test_support::TempFolder scratch;
    const std::filesystem::path folder = scratch.path();
    std::vector<std::string> names;

    Files()
    {
        std::filesystem::create_directory(folder / "DATA");
        uint64_t state = 0x9E3779B97F4A7C15ull;
        std::vector<char> bytes(kFileBytes);
        for (int i = 0; i < kFiles; ++i) {
            for (size_t k = 0; k < bytes.size(); k += 8) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                for (int b = 0; b < 8; ++b) bytes[k + b] = static_cast<char>(state >> (8 * b));
            }
            char name[32];
            std::snprintf(name, sizeof name, "DATA\\F%03d.BIN", i);
            names.emplace_back(name);
            std::snprintf(name, sizeof name, "F%03d.BIN", i);
            std::ofstream(folder / "DATA" / name, std::ios::binary).write(bytes.data(), bytes.size());
        }
    }
};

Files& files()
{
    static Files generated;
    return generated;
}

void BM_BuildArchive(benchmark::State& state)
{
    Files& input = files();
    test_support::CurrentFolder inside(input.folder);
    for (auto _ : state) {
        StringList list;
        for (const std::string& name : input.names) list.add(new VRKStr(name.c_str()));
        CKegFile archive;
        if (!buildArchive(archive, "BENCH", "BENCH", list)) state.SkipWithError("the build failed");
        benchmark::DoNotOptimize(archive.getChecksum());
        state.PauseTiming();
        std::filesystem::remove(input.folder / "BENCH.KGX");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_BuildArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CatToDevNull(benchmark::State& state)
{
    const std::string command = "cat '" + (files().folder / "DATA").string() + "'/*.BIN > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The two checksum walks alone over 16 MB in memory: the share of the build
// that is arithmetic rather than file copying.
void BM_Checksums(benchmark::State& state)
{
    std::vector<unsigned char> bytes(16 << 20);
    uint32_t value = 12345;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>((value = value * 1103515245u + 12345u) >> 24);
    for (auto _ : state) {
        CKegMemberChecksum member;
        CKegArchiveChecksum archive;
        member.add(bytes.data(), bytes.size());
        archive.add(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(member.value() + archive.value());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Checksums)->Unit(benchmark::kMillisecond);

}  // namespace

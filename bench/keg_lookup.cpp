// Mounts a generated KGX archive of 10,000 members and looks up every name:
// once through the directory's binary search alone, once through kegOpen and
// kegClose (search order, reusable handle, seek to the member).
#include "foundation/archives/keg_manager.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMembers = 10000;

// Low byte first whatever the host's byte order: 272 comes out as the hex bytes 10 01 00 00.
void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Names like ART\T0004711.RAW, already in byte order; each member holds its
// own number as text.
struct Archive {
    test_support::TempFolder scratch;
    const std::filesystem::path folder = scratch.path();
    std::vector<std::string> names;

    Archive()
    {
        std::string directory, data;
        // Member data starts behind the 272-byte header (4 + 256 + 3 x 4) and one 80-byte entry
        // per member (64 of name, 4 x 4 of numbers), so member 0 lies at 800272. A change to
        // either layout below has to change this sum too.
        uint32_t offset = 272 + 80 * kMembers;
        for (int i = 0; i < kMembers; ++i) {
            char name[64] = {0};
            // Leading zeros make byte order equal to number order, which the binary search over
            // the directory relies on.
            std::snprintf(name, sizeof name, "ART\\T%07d.RAW", i);
            names.emplace_back(name);
            std::string body = std::to_string(i);
            // Takes the whole 64-byte field with its zero padding, not just the text, so that
            // entries keep a fixed size.
            directory.append(name, 64);
            put32(directory, static_cast<uint32_t>(body.size()));
            put32(directory, offset);
            put32(directory, 0);
            put32(directory, 0);
            data += body;
            data.push_back('\0');
            // The extra 1 is the zero byte after the body, which the size field does not count:
            // member 0 has size 1 at 800272 and member 1 starts at 800274.
            offset += static_cast<uint32_t>(body.size()) + 1;
        }
        std::string header;
        put32(header, 0x65787464);
        std::string volume = "BENCH";
        volume.resize(256, '\0');
        header += volume;
        put32(header, kMembers);
        put32(header, 0);
        put32(header, 0);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a benchmark mounts it.
        std::ofstream(folder / "BENCH.KGX", std::ios::binary) << header << directory << data;
    }
};

Archive& archive()
{
    static Archive generated;
    return generated;
}

void BM_MountTenThousandMembers(benchmark::State& state)
{
    const std::string path = (archive().folder / "BENCH.KGX").string();
    for (auto _ : state) {
        CKegFile mounted(path.c_str(), true);
        benchmark::DoNotOptimize(mounted.getCount());
    }
}
BENCHMARK(BM_MountTenThousandMembers)->Unit(benchmark::kMillisecond);

void BM_FindEveryMember(benchmark::State& state)
{
    CKegFile mounted((archive().folder / "BENCH.KGX").string().c_str(), true);
    // Checked before timing, because lookups that find nothing would still report a rate.
    if (mounted.getCount() != kMembers || mounted.findMember(archive().names.back().c_str()) == nullptr) {
        state.SkipWithError("the generated archive did not mount whole");
        return;
    }
    for (auto _ : state) {
        for (const std::string& name : archive().names) benchmark::DoNotOptimize(mounted.findMember(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_FindEveryMember)->Unit(benchmark::kMillisecond);

void BM_KegOpenEveryMember(benchmark::State& state)
{
    CKegManager keg;
    keg.mount((archive().folder / "BENCH").string().c_str(), true);
    for (auto _ : state) {
        for (const std::string& name : archive().names) {
            FILE* file = kegOpen("", name.c_str(), "rb");
            // Fetching one byte makes the seek count: for member 4711 it is the '4' of its text.
            benchmark::DoNotOptimize(std::fgetc(file));
            kegClose(file);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_KegOpenEveryMember)->Unit(benchmark::kMillisecond);

}  // namespace

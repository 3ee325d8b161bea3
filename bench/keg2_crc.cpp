// The CRC check of a 256 MiB KEG2 archive (one member), with the file in the
// page cache after the first run. Compare with `cat` of the same file to
// /dev/null: the path is printed once.
#include "casklook/keg_crc.h"
#include "casklook/keg_file.h"
#include "foundation/streams/byte_order.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kMemberSize = size_t{256} << 20;

// Writes the archive once per process: header, one entry, its name, the
// member's bytes, and the CRC of bytes 8 onwards at byte 4.
class CArchiveFixture {
public:
    CArchiveFixture()
    {
        mPath = mFolder.file("big.keg");
        const char name[] = "BIG.RAW";
        std::vector<uint8_t> head(96 + 20 + sizeof name, 0);
        std::memcpy(head.data(), "KEG2", 4);
        std::memcpy(head.data() + 8, "BENCH", 5);
        storeLE32(head.data() + 88, 1);
        storeLE32(head.data() + 96 + 4, static_cast<uint32_t>(kMemberSize));
        storeLE32(head.data() + 96 + 8, static_cast<uint32_t>(head.size()));
        std::memcpy(head.data() + 116, name, sizeof name);

        std::vector<uint8_t> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
        uint32_t crc = casklook::updateCRC(head.data() + 8, head.size() - 8, casklook::kCrcInitial);
        for (size_t done = 0; done < kMemberSize; done += block.size())
            crc = casklook::updateCRC(block.data(), block.size(), crc);
        storeLE32(head.data() + 4, crc);

        FILE* file = std::fopen(mPath.c_str(), "wb");
        std::fwrite(head.data(), 1, head.size(), file);
        for (size_t done = 0; done < kMemberSize; done += block.size()) std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
        std::printf("archive: %s\n", mPath.c_str());
        std::fflush(stdout);
    }
    const std::string& path() const { return mPath; }

private:
    test_support::TempFolder mFolder;
    std::string mPath;
};

CArchiveFixture& archiveFile()
{
    static CArchiveFixture fixture;
    return fixture;
}

void BM_VerifyCrc256MiB(benchmark::State& state)
{
    casklook::CKegFile archive;
    if (!archive.mount(archiveFile().path())) state.SkipWithError("the archive does not mount");
    for (auto _ : state) {
        if (!archive.verifyCRC()) state.SkipWithError("the CRC check failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMemberSize));
}
BENCHMARK(BM_VerifyCrc256MiB)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

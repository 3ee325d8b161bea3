/*
 * Checks the table-driven CRC against three independent sources: known check values, the bitwise
 * CRC of the test helpers, and Python's crcmod run on the same file. The tests go from bytes in
 * memory, through files read in blocks, to the CRCs stored in whole archives and those computed
 * for single members. Random contents come from fixed seeds, so a failure repeats on the next run.
 */
#include "casklook/keg_crc.h"

#include "casklook/keg_file.h"
#include "casklook_test_util.h"

#include <cstdio>
#include <random>

namespace {

class KegCrcTest : public casktest::CasklookTest {};

// The CRC that python3-crcmod's predefined "crc-32-mpeg" gives for a file from
// a byte on; the peer must be there.
uint32_t crcmodOfFile(const std::string& path, long start)
{
    // The path stands between single quotes in the shell command, so it must not contain one
    // itself. The script prints eight hexadecimal digits, which strtoul reads back with base 16.
    const std::string command = "/usr/bin/python3 -c \"import sys, crcmod.predefined as p; "
                                "data = open(sys.argv[1], 'rb').read()[int(sys.argv[2]):]; "
                                "print('%08x' % p.mkCrcFun('crc-32-mpeg')(data))\" '" +
                                path + "' " + std::to_string(start);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    // Zero-filled, so that strtoul finds an empty string and gives 0 when the script prints
    // nothing.
    char line[32] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = ::pclose(pipe);
    EXPECT_TRUE(got && status == 0) << "python3-crcmod did not run";
    return static_cast<uint32_t>(std::strtoul(line, nullptr, 16));
}

std::string randomBytes(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

}  // namespace

TEST(KegCrc, GivesTheCheckValuesOfCrc32Mpeg2)
{
    struct Case {
        std::string text;
        uint32_t crc;
    };
    for (const Case& c : {Case{"123456789", 0x0376E6E7u}, Case{"abc", 0x9B73448Cu}, Case{"", 0xFFFFFFFFu}})
        EXPECT_EQ(casklook::updateCRC(c.text.data(), c.text.size(), casklook::kCrcInitial), c.crc) << c.text;
}

TEST(KegCrc, TheTableGivesTheBitwiseResultAndCarriesTheRegisterAcrossPieces)
{
    const std::string bytes = randomBytes(1000, 7);
    EXPECT_EQ(casklook::updateCRC(bytes.data(), bytes.size(), casklook::kCrcInitial), casktest::bitwiseCrc(bytes));
    uint32_t crc = casklook::kCrcInitial;
    // 1000 bytes go in as pieces of 333, 333, 333 and 1; the minimum keeps the last piece inside
    // the buffer.
    for (size_t at = 0; at < bytes.size(); at += 333)
        crc = casklook::updateCRC(bytes.data() + at, std::min<size_t>(333, bytes.size() - at), crc);
    EXPECT_EQ(crc, casktest::bitwiseCrc(bytes));
}

TEST_F(KegCrcTest, ReadsFilesInWholeBlocksAndTheirRest)
{
    // Two whole blocks and a partial one, read from an offset.
    const std::string bytes = randomBytes(2 * casklook::kCrcBlockSize + 123, 11);
    kegtest::writeFile("blob", bytes);
    // The offsets put the block borders at different places in the data. The last one equals the
    // file's length: nothing is left to read, yet that counts as complete.
    for (int64_t start : {int64_t{0}, int64_t{5}, int64_t{casklook::kCrcBlockSize + 1}, int64_t(bytes.size())}) {
        bool complete = false;
        EXPECT_EQ(casklook::crcOfFileFrom(path("blob"), start, &complete),
                  casktest::bitwiseCrc(bytes, static_cast<size_t>(start)))
                << start;
        EXPECT_TRUE(complete);
    }
    FILE* file = std::fopen("blob", "rb");
    ASSERT_NE(file, nullptr);
    // Starts as true, so the false below must come from the call. One byte past the end is the
    // first offset that is refused.
    bool complete = true;
    casklook::crcOfOpenFile(file, static_cast<int64_t>(bytes.size()) + 1, &complete);
    std::fclose(file);
    EXPECT_FALSE(complete);
    casklook::crcOfFileFrom(path("absent"), 0, &complete);
    EXPECT_FALSE(complete);
}

TEST_F(KegCrcTest, ArchiveAndMemberCrcsEqualCrcmod)
{
    const std::string big = randomBytes(casklook::kCrcBlockSize + 999, 3);
    kegtest::writeFile("two.keg", casktest::makeKeg2("PEER", {{"BIG.RAW", big}, {"SMALL.TXT", "small"}},
                                                     {{"peer", 9, 0, "BIG.RAW"}}));
    kegtest::writeFile("one.keg", casktest::makeKegWithCrc("PEER", {{"A.TXT", randomBytes(5000, 4)}}));

    casklook::CKegFile archive;
    ASSERT_TRUE(archive.mount("two.keg"));
    EXPECT_TRUE(archive.verifyCRC());
    const std::string bytes = kegtest::readFile("two.keg");
    EXPECT_EQ(casktest::bitwiseCrc(bytes, 8), crcmodOfFile(path("two.keg"), 8));
    uint32_t stored = 0;
    // The CRC lies in bytes 4 to 7, lowest byte first, so the loop starts at the highest: 78 56 34
    // 12 gives 0x12345678. It covers the file from byte 8 on and so leaves itself out.
    for (int i = 3; i >= 0; --i) stored = (stored << 8) | static_cast<uint8_t>(bytes[4 + static_cast<size_t>(i)]);
    EXPECT_EQ(stored, crcmodOfFile(path("two.keg"), 8));
    for (int n = 0; n < archive.entryCount(); ++n) {
        const auto& entry = archive.entry(n);
        const std::string data = bytes.substr(static_cast<size_t>(entry.offset), static_cast<size_t>(entry.size));
        kegtest::writeFile("member", data);
        EXPECT_EQ(archive.computeOneFileCRC(n), crcmodOfFile(path("member"), 0)) << entry.name;
    }

    ASSERT_TRUE(archive.mount("one.keg"));
    EXPECT_TRUE(archive.verifyCRC());
    const std::string keg = kegtest::readFile("one.keg");
    // In this format the CRC lies in bytes 80 to 83 and covers what follows from 84. The top byte
    // is made unsigned before the shift, because a value of 0x80 or more would not fit a signed
    // int.
    EXPECT_EQ(static_cast<uint8_t>(keg[80]) | static_cast<uint8_t>(keg[81]) << 8 |
                      static_cast<uint8_t>(keg[82]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(keg[83])) << 24,
              crcmodOfFile(path("one.keg"), 84));
}

/*
 * Checks the tools that build, list and extract archives by running them in a scratch folder and
 * comparing the resulting files. The tools draw and ask through console hooks; the fixture points
 * these at a FakeConsole, so messages, positions and key waits can be checked and prompts are
 * answered from a script. Checksums are compared with a long-hand version kept here and, for the
 * faster forms, with the plain form. Several built archives are mounted again, so writer and
 * reader must agree on the layout. Model files come from a map in memory through a second set of
 * hooks.
 */
#include "foundation/archives/keg_builder.h"

#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "keg_test_util.h"
#include "support/joined_text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

using kegtest::Member;

namespace {

// A console that records what the tools draw and answers prompts from a script.
struct SDrawn {
    int x, y;
    std::string text;
};
struct FakeConsole {
    std::vector<SDrawn> drawn;
    // Taken from the front, one for each prompt; once they run out, a prompt gets an empty answer.
    std::deque<std::string> answers;
    int clears = 0, shows = 0, waits = 0, keyFlushes = 0;
    // The screen size the tools are told; a test lowers the height to force several pages.
    int width = 640, height = 480;

    bool saw(const std::string& text) const
    {
        for (const SDrawn& d : drawn)
            if (d.text == text) return true;
        return false;
    }
    // Gives the first match or null. The pointer goes into the drawn vector, so it must not be
    // used after the next draw or a clear.
    const SDrawn* find(const std::string& text) const
    {
        for (const SDrawn& d : drawn)
            if (d.text == text) return &d;
        return nullptr;
    }
};
// The hooks capture nothing and reach the current console through this pointer, so it has to be
// set for as long as they are installed.
FakeConsole* gConsole = nullptr;

void installConsole(FakeConsole& console)
{
    gConsole = &console;
    gKegConsoleHooks.clear = [] { ++gConsole->clears; };
    gKegConsoleHooks.drawText = [](int x, int y, const char* text) { gConsole->drawn.push_back({x, y, text}); };
    gKegConsoleHooks.show = [] { ++gConsole->shows; };
    gKegConsoleHooks.prompt = [](char* buffer, int maxLength, int x, int y, const char* prompt) {
        gConsole->drawn.push_back({x, y, prompt});
        std::string answer;
        if (!gConsole->answers.empty()) {
            // The answer is cut to maxLength characters and the terminating zero comes on top, so
            // the caller's buffer needs maxLength + 1 bytes.
            answer = gConsole->answers.front().substr(0, static_cast<size_t>(maxLength));
            gConsole->answers.pop_front();
        }
        std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    };
    gKegConsoleHooks.waitKey = [] {
        // Returns at once, so a tool that waits for a key does not hold up the test; the count
        // shows how many times it asked.
        ++gConsole->waits;
        return 13;
    };
    gKegConsoleHooks.emptyKeyQueue = [] { ++gConsole->keyFlushes; };
    gKegConsoleHooks.screenWidth = [] { return gConsole->width; };
    gKegConsoleHooks.screenHeight = [] { return gConsole->height; };
}

class KegBuilderTest : public kegtest::ScratchFolder {
protected:
    void SetUp() override
    {
        kegtest::ScratchFolder::SetUp();
        installConsole(mConsole);
    }
    void TearDown() override
    {
        // The hooks are replaced before gConsole is cleared, so that none of them can be called
        // with a null console.
        gKegConsoleHooks = SKegConsoleHooks();
        // Reset here as well, because the test that installs model hooks does not remove them
        // itself.
        gKegModelHooks = SKegModelHooks();
        gConsole = nullptr;
        kegtest::ScratchFolder::TearDown();
    }

    FakeConsole mConsole;
};

uint32_t le32(const std::string& bytes, size_t at)
{
    // The cast to unsigned char comes first because a plain char may be signed: a byte of 0x80 or
    // more would fill the higher bits with ones. Example: the bytes 26 01 00 00 (hex) give 0x126 =
    // 294.
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

// The checksums written out long-hand, over a whole byte string at once.
uint32_t referenceChecksum(const std::string& bytes, bool signedBytes)
{
    uint32_t sum = 0;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // The signed form counts the byte 255 as -1, while the divisor below uses the unsigned
        // byte in both forms and so stays within 1 to 256.
        int32_t value = signedBytes ? static_cast<int8_t>(b) : b;
        // The index is divided by the previous byte plus one, in whole numbers, and the sum wraps
        // at 32 bits. With the bytes 0, 5, 7 the sum grows by 0, then by 5 + 1 / 1 = 6, then by 7
        // + 2 / 6 = 7, giving 13.
        sum = sum + static_cast<uint32_t>(value) + i / (previous + 1);
        previous = b;
    }
    return sum;
}

StringList listOf(std::initializer_list<const char*> names)
{
    StringList list;
    for (const char* name : names) list.add(new VRKStr(name));
    return list;
}

std::string randomBytes(size_t size, unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on
    // each run and a failure can be repeated.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// An empty result means that nothing was thrown, or an exception without a text; exceptions of
// other types pass through to the caller.
std::string thrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VRK_WinException& e) {
        return e.getMessage();
    }
    return "";
}

}  // namespace

TEST(KegChecksum, MatchesTheWorkedExamples)
{
    CKegMemberChecksum abc;
    abc.add(reinterpret_cast<const unsigned char*>("abc"), 3);
    // 97 + 98 + 99 = 294; the quotients 0 / 1, 1 / 98 and 2 / 99 are zero.
    EXPECT_EQ(abc.value(), 294);

    // One member of the single byte 255 and its separator: -1, then 0 + 1 / 256.
    const unsigned char data[] = {255, 0};
    CKegArchiveChecksum archive;
    archive.add(data, 2);
    EXPECT_EQ(static_cast<uint32_t>(archive.value()), 0xFFFFFFFFu);

    // The same bytes as a member count 255 (unsigned).
    CKegMemberChecksum member;
    member.add(data, 2);
    EXPECT_EQ(member.value(), 255);
}

TEST(KegChecksum, CarriesIndexAndPreviousByteAcrossBlocks)
{
    const std::string bytes = randomBytes(200000, 7);
    for (bool signedBytes : {false, true}) {
        CKegMemberChecksum member;
        CKegArchiveChecksum archive;
        // Uneven pieces, so that block edges fall everywhere.
        size_t at = 0;
        for (size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
            // The sizes run 2, 5, 14, 41 and so on. The added one keeps a piece from being empty,
            // so the loop always moves on.
            size_t n = std::min(piece % 70000 + 1, bytes.size() - at);
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
            member.add(p, n);
            archive.add(p, n);
            at += n;
        }
        uint32_t got = static_cast<uint32_t>(signedBytes ? archive.value() : member.value());
        EXPECT_EQ(got, referenceChecksum(bytes, signedBytes)) << "signed " << signedBytes;
    }
}

TEST(KegChecksum, FastAndPlainFormsAgreeFromEveryState)
{
    // Random bytes from random states: indexes anywhere, just below the
    // 32-bit wrap and at it, every previous byte (the divisors 1..256), and
    // runs of zeros and of 255 (divisors 1 and 256 over and over).
    std::mt19937 generator(43);
    std::vector<unsigned char> bytes(70000);
    for (int round = 0; round < 60; ++round) {
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(generator());
        if (round % 5 == 1) std::fill(bytes.begin(), bytes.begin() + 9000, 0);
        if (round % 5 == 2) std::fill(bytes.begin() + 100, bytes.begin() + 9000, 255);
        const uint32_t sum = generator();
        uint32_t index = generator();
        // Starts at most 19999 below the largest index, so the 70000 bytes carry it past the wrap.
        if (round % 3 == 1) index = 0xFFFFFFFFu - static_cast<uint32_t>(generator() % 20000);
        if (round % 3 == 2) index = static_cast<uint32_t>(generator() % 70000);
        const uint32_t previous = static_cast<uint32_t>(round * 5) % 256;
        for (bool signedBytes : {false, true}) {
            // The three start from the same state and get the same pieces, so a difference can
            // come from the form of the calculation alone. Sum, index and previous byte are what
            // has to survive from one call to the next.
            CKegChecksum fast(signedBytes, sum, index, previous);
            CKegChecksum table(signedBytes, sum, index, previous);
            CKegChecksum plain(signedBytes, sum, index, previous);
            size_t at = 0;
            for (size_t piece = 1 + round % 7; at < bytes.size(); piece = piece * 5 + 3) {
                size_t n = std::min(piece % 30000, bytes.size() - at);
                fast.add(bytes.data() + at, n);
                table.addTable(bytes.data() + at, n);
                plain.addPlain(bytes.data() + at, n);
                at += n;
            }
            ASSERT_EQ(fast.value(), plain.value()) << "round " << round << " signed " << signedBytes;
            ASSERT_EQ(table.value(), plain.value()) << "round " << round << " signed " << signedBytes;
        }
    }
    // The worked examples through the plain form too.
    CKegMemberChecksum abc;
    abc.addPlain(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(abc.value(), 294);
    const unsigned char data[] = {255, 0};
    CKegArchiveChecksum archive;
    archive.addPlain(data, 2);
    EXPECT_EQ(static_cast<uint32_t>(archive.value()), 0xFFFFFFFFu);
}

TEST(KegChecksum, FastFormsAgreeForEveryDivisorAtTheEdgesOfTheIndex)
{
    // Runs of one byte value (one divisor throughout) and of two values
    // alternating, from indexes where the quotients are largest, where the
    // index wraps, and around the float steps of 2^24 and 2^31: the vector
    // forms estimate the quotient in floats and must land on it exactly.
    const uint32_t starts[] = {0u, 0x00FFFF00u, 0x7FFFFE00u, 0xFFFFFC00u, 0xFFFFFFF0u, 0xFFFFFFFFu};
    // 1500 bytes are enough to cross the steps: 0x00FFFF00 lies 256 below 2^24, 0x7FFFFE00 lies
    // 512 below 2^31 and 0xFFFFFC00 lies 1024 below the wrap.
    std::vector<unsigned char> bytes(1500);
    for (uint32_t start : starts) {
        for (int value = 0; value < 256; ++value) {
            // Pattern 0 repeats one value; pattern 1 alternates it with 255 minus it, so the value
            // 10 gives 10, 245, 10 and the divisors 11 and 246 in turn.
            for (int pattern = 0; pattern < 2; ++pattern) {
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<unsigned char>(pattern == 1 && i % 2 ? 255 - value : value);
                for (bool signedBytes : {false, true}) {
                    // Starting with value as the previous byte gives the first byte the same
                    // divisor as the later ones in a uniform run.
                    CKegChecksum fast(signedBytes, 0, start, static_cast<uint32_t>(value));
                    CKegChecksum table(signedBytes, 0, start, static_cast<uint32_t>(value));
                    CKegChecksum plain(signedBytes, 0, start, static_cast<uint32_t>(value));
                    fast.add(bytes.data(), bytes.size());
                    table.addTable(bytes.data(), bytes.size());
                    plain.addPlain(bytes.data(), bytes.size());
                    ASSERT_EQ(fast.value(), plain.value()) << start << " " << value << " " << pattern;
                    ASSERT_EQ(table.value(), plain.value()) << start << " " << value << " " << pattern;
                }
            }
        }
    }
}

TEST(KegArchiveName, ReplacesEverythingFromTheFirstDot)
{
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"STARTUP", "STARTUP.KGX"}, {"MAPS.OLD", "MAPS.KGX"}, {"a.b.c", "a.KGX"}, {"X.", "X.KGX"}, {"", ".KGX"},
    };
    for (const Case& c : cases) EXPECT_EQ(kegArchiveFileName(c.name), c.file) << c.name;
}

TEST_F(KegBuilderTest, WritesAnArchiveThatMountsWithMatchingChecksums)
{
    const std::string big = randomBytes(70000, 3);  // more than one checksum block
    kegtest::writeFile("models/sphere.bin", big);
    kegtest::writeFile("ART/vga.act", "abc");
    kegtest::writeFile("ART/Empty.raw", "");
    struct stat status;
    ASSERT_EQ(::stat("ART/vga.act", &status), 0);

    // The names are out of order and partly differ in case from the disk; the builder has to find
    // the files, upper-case the names and sort them.
    StringList files = listOf({"models\\sphere.bin", "art\\vga.act", "Art\\Empty.raw"});
    CKegFile archive;
    ASSERT_TRUE(buildArchive(archive, "test.old", "TESTVOL", files));

    const std::string bytes = kegtest::readFile("test.KGX");
    // Sorted, upper-cased names: ART\EMPTY.RAW, ART\VGA.ACT, MODELS\SPHERE.BIN.
    const size_t dataStart = 272 + 3 * 80;
    // A zero byte follows each member's data, the empty one's too: 512 + 1 + 4 + 70001 = 70518.
    ASSERT_EQ(bytes.size(), dataStart + (0 + 1) + (3 + 1) + (big.size() + 1));
    EXPECT_EQ(bytes.substr(0, 4), std::string("dtxe"));
    // The explicit length keeps the zero inside the expected string; without it the string would
    // end at the L.
    EXPECT_EQ(bytes.substr(4, 8), std::string("TESTVOL\0", 8));
    EXPECT_EQ(le32(bytes, 260), 3u);
    EXPECT_EQ(le32(bytes, 264), 0u);
    // The archive's checksum takes signed bytes and runs over the data part with its zero bytes;
    // header and directory stay out of it.
    EXPECT_EQ(le32(bytes, 268), referenceChecksum(bytes.substr(dataStart), true));

    struct Expected {
        const char* name;
        std::string data;
    } expected[] = {{"ART\\EMPTY.RAW", ""}, {"ART\\VGA.ACT", "abc"}, {"MODELS\\SPHERE.BIN", big}};
    uint32_t offset = dataStart;
    for (int i = 0; i < 3; ++i) {
        const size_t entry = 272 + 80 * i;
        std::string field = bytes.substr(entry, 64);
        EXPECT_EQ(std::string(field.c_str()), expected[i].name);
        // The rest of the 64-byte name field must be zero, so no stray bytes reach the file.
        EXPECT_EQ(field.find_first_not_of('\0', std::strlen(expected[i].name)), std::string::npos);
        EXPECT_EQ(le32(bytes, entry + 64), expected[i].data.size());
        EXPECT_EQ(le32(bytes, entry + 68), offset);
        // A member's checksum takes unsigned bytes and leaves out the zero byte after the data.
        // The entry holds the size at 64, the offset at 68, the file time at 72 and this at 76.
        EXPECT_EQ(le32(bytes, entry + 76), referenceChecksum(expected[i].data, false));
        EXPECT_EQ(bytes.substr(offset, expected[i].data.size()), expected[i].data);
        EXPECT_EQ(bytes[offset + expected[i].data.size()], '\0');
        offset += static_cast<uint32_t>(expected[i].data.size()) + 1;
    }
    // Entry 1 is ART\VGA.ACT after sorting; its time is the modification time of the file on disk,
    // kept as 32 bits.
    EXPECT_EQ(le32(bytes, 272 + 80 + 72), static_cast<uint32_t>(status.st_mtime));
    EXPECT_EQ(le32(bytes, 272 + 80 + 76), 294u);

    // The archive object holds the directory it wrote, and the archive layer
    // mounts the file and serves its members.
    EXPECT_EQ(archive.getCount(), 3u);
    EXPECT_STREQ(archive.getPath(), "test.KGX");
    EXPECT_EQ(static_cast<uint32_t>(archive.getChecksum()), le32(bytes, 268));
    // With the loose files gone, kegOpen below has to take the member from the archive.
    std::filesystem::remove_all("models");
    std::filesystem::remove_all("ART");
    CKegManager keg;
    ASSERT_TRUE(keg.mount("test", true));
    CKegFile* mounted = keg.findByVolumeName("TESTVOL");
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(mounted->getChecksum(), archive.getChecksum());
    const SKegMember* vga = mounted->findMember("art\\vga.act");
    ASSERT_NE(vga, nullptr);
    EXPECT_EQ(vga->checksum, 294);
    FILE* sphere = kegOpen("models", "sphere.bin", "rb");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(kegtest::readAll(sphere, big.size()), big);
    kegClose(sphere);

    EXPECT_TRUE(mConsole.saw("Sorting list of files..."));
    EXPECT_TRUE(mConsole.saw("Creating .KGX file 'test.KGX' [TESTVOL]"));
    EXPECT_TRUE(mConsole.saw("Copying files into KEG... (0 percent complete)"));
    // Two of three files are copied: 200 / 3 = 66, cut down.
    EXPECT_TRUE(mConsole.saw("Copying files into KEG... (66 percent complete)"));
    EXPECT_TRUE(mConsole.saw("Computing KEG checksum... (this may take awhile!)"));
    // The data part has 70006 bytes, and 65536 of them are 93.6 percent, shown as 93.
    EXPECT_TRUE(mConsole.saw("Computing KEG checksum... (93 percent complete)"));
    EXPECT_EQ(mConsole.waits, 0);
}

TEST_F(KegBuilderTest, TheSecondMemberStartsAfterTheFirstAndItsZeroByte)
{
    kegtest::writeFile("A.TXT", "12345");
    kegtest::writeFile("B.TXT", "x");
    StringList files = listOf({"B.TXT", "A.TXT"});
    CKegFile archive;
    ASSERT_TRUE(buildArchive(archive, "TWO", "TWO", files));
    SKegMember first, second;
    ASSERT_TRUE(archive.getMember(0, first));
    ASSERT_TRUE(archive.getMember(1, second));
    EXPECT_STREQ(first.name, "A.TXT");
    // Two entries put the data at 272 + 2 * 80 = 432, and sorting brings A.TXT first although it
    // was listed last.
    EXPECT_EQ(first.offset, 432);
    EXPECT_EQ(second.offset, 432 + 5 + 1);
}

TEST_F(KegBuilderTest, AnEmptyListWritesAHeaderOnly)
{
    StringList files;
    CKegFile archive;
    ASSERT_TRUE(buildArchive(archive, "EMPTY", "EMPTY", files));
    const std::string bytes = kegtest::readFile("EMPTY.KGX");
    ASSERT_EQ(bytes.size(), 272u);
    EXPECT_EQ(le32(bytes, 260), 0u);
    EXPECT_EQ(le32(bytes, 268), 0u);
    CKegFile mounted("EMPTY", true);
    EXPECT_TRUE(mounted.isMounted());
    EXPECT_EQ(mounted.getCount(), 0u);
}

TEST_F(KegBuilderTest, AMissingFileIsReportedAndDropped)
{
    kegtest::writeFile("HERE.TXT", "here");
    StringList files = listOf({"here.txt", "gone.txt"});
    CKegFile archive;
    ASSERT_TRUE(buildArchive(archive, "DROP", "DROP", files));
    // The builder takes the missing name out of the caller's list, so the list and the written
    // directory agree afterwards.
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(archive.getCount(), 1u);
    const SDrawn* line0 = mConsole.find("The requested file [GONE.TXT] could not be located!");
    ASSERT_NE(line0, nullptr);
    EXPECT_EQ(line0->y, 0);
    const SDrawn* line1 = mConsole.find("The file WILL NOT be copied to the .KEG/.KGX file!");
    ASSERT_NE(line1, nullptr);
    EXPECT_EQ(line1->y, 11);
    const SDrawn* press = mConsole.find("Press any key...");
    ASSERT_NE(press, nullptr);
    // Text lines are 11 apart: the two messages stand at 0 and 11, and this one at 44.
    EXPECT_EQ(press->y, 44);
    EXPECT_EQ(mConsole.waits, 1);
}

TEST_F(KegBuilderTest, MemberNamesLongerThanTheNameFieldAreRefused)
{
    // The 64-byte field needs a closing zero, which leaves 63 for the name: 2 for the folder part
    // and 61 letters fit, 62 do not.
    const std::string fits = "D\\" + std::string(61, 'A');  // 63 bytes
    const std::string tooLong = "D\\" + std::string(62, 'B');  // 64 bytes
    kegtest::writeFile("D/" + std::string(61, 'A'), "fits");
    kegtest::writeFile("D/" + std::string(62, 'B'), "too long");
    StringList files = listOf({fits.c_str(), tooLong.c_str()});
    CKegFile archive;
    // A name that is too long is reported and left out, and the build still succeeds with the
    // rest.
    ASSERT_TRUE(buildArchive(archive, "LONG", "LONG", files));
    ASSERT_EQ(archive.getCount(), 1u);
    CKegFile mounted("LONG", true);
    ASSERT_NE(mounted.findMember(fits.c_str()), nullptr);
    EXPECT_TRUE(mConsole.saw("The file name [" + tooLong + "] is longer than 63 characters!"));
}

TEST_F(KegBuilderTest, AnArchiveThatCannotBeCreatedIsReportedAndReturned)
{
    kegtest::writeFile("A.TXT", "a");
    StringList files = listOf({"A.TXT"});
    CKegFile archive;
    // The folder does not exist, so the file cannot be created; the failure comes back as false
    // and not as an exception.
    EXPECT_FALSE(buildArchive(archive, "NOFOLDER\\OUT", "OUT", files));
    EXPECT_TRUE(mConsole.saw("The .KGX file 'NOFOLDER\\OUT.KGX' could not be created!"));
    EXPECT_EQ(mConsole.waits, 1);
}

TEST_F(KegBuilderTest, AFileThatExistsButWillNotOpenEndsTheBuild)
{
    kegtest::writeFile("A.TXT", "a");
    kegtest::writeFile("OLD.KGX", "previous archive");
    StringList files = listOf({"A.TXT"});
    // A first build runs every step once, so that nothing the sanitizers
    // prepare on first use needs a descriptor below.
    CKegFile warm;
    ASSERT_TRUE(buildArchive(warm, "WARM", "WARM", files));
    // Removed so that A.TXT and OLD.KGX are the two files counted at the end.
    std::filesystem::remove("WARM.KGX");
    CKegFile archive;

    // With every file descriptor taken, the file is still there but cannot be
    // opened (the tests may run with rights that pass any permission bits).
    int lowestFree = ::dup(0);
    // dup hands out the lowest free descriptor number, which becomes the limit below.
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // The limit is one above the highest number a new descriptor may have, so setting it to the
    // lowest free one makes further opens fail while those already open keep working. The hard
    // limit stays as it was, so the soft one can be raised again without special rights.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The result is kept and checked after the limit is restored, because some of the checks open
    // files themselves.
    bool built = buildArchive(archive, "OLD", "OLD", files);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(built);
    EXPECT_TRUE(mConsole.saw("The requested file [A.TXT] could not be read!"));
    EXPECT_TRUE(mConsole.saw("The .KGX file 'OLD.KGX' was not written!"));
    EXPECT_EQ(kegtest::readFile("OLD.KGX"), "previous archive");
    // A.TXT and OLD.KGX; a third entry would be a partly written file left behind by the failed
    // build.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
}

TEST_F(KegBuilderTest, ListFilesAreReadAsWordsWithoutRepeats)
{
    const std::string longWord(5000, 'X');
    kegtest::writeFile("level.lst", "a.txt  B.TXT\r\n\tb.txt\na.txt\n\n" + longWord + "\nc.txt");
    StringList files;
    ASSERT_TRUE(readListFile("level.lst", files));
    std::vector<std::string> words;
    StringIter names(&files);
    while (!names.isDone()) words.emplace_back(names.next(true)->getText());
    // The second a.txt is dropped, and the 5000-letter word counts once: it is cut to 1024 letters
    // and the remainder does not turn into further words.
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0], "a.txt");
    EXPECT_EQ(words[1], "B.TXT");
    EXPECT_EQ(words[2], "b.txt");  // repeats are compared with case
    EXPECT_EQ(words[3], std::string(1024, 'X'));
    EXPECT_EQ(words[4], "c.txt");

    StringList none;
    EXPECT_FALSE(readListFile("absent.lst", none));
}

TEST_F(KegBuilderTest, BuildsQuietlyFromTheListFile)
{
    kegtest::writeFile("ART/X.RAW", "pixels");
    CKegManager keg;
    ASSERT_NE(openListFile(keg), nullptr);
    std::fprintf(keg.getListFile(), "%s\n", "art\\x.raw");
    // Closing has to come before the build, which reads the names back from the file; it also sets
    // the pointer to null.
    closeListFile(keg);
    EXPECT_EQ(keg.getListFile(), nullptr);
    EXPECT_EQ(kegtest::readFile("level.lst"), "art\\x.raw\n");

    // With no list name given, the build takes its names from level.lst.
    ASSERT_TRUE(buildQuiet("QUIET", "QUIETVOL", nullptr));
    CKegFile mounted("QUIET", true);
    EXPECT_STREQ(mounted.getVolumeName(), "QUIETVOL");
    EXPECT_NE(mounted.findMember("ART\\X.RAW"), nullptr);
    EXPECT_FALSE(buildQuiet("NONE", "NONE", "absent.lst"));
}

TEST_F(KegBuilderTest, BuildPromptedUpperCasesItsAnswersAndStopsOnAnEmptyOne)
{
    kegtest::writeFile("A.TXT", "a");
    kegtest::writeFile("list.txt", "A.TXT\n");
    mConsole.answers = {"maps.old", "my maps"};
    ASSERT_TRUE(buildPrompted("list.txt"));
    // "maps.old" becomes MAPS.OLD and then MAPS.KGX, as the archive name ends at the first dot;
    // the volume name keeps its blank.
    CKegFile mounted("MAPS", true);
    EXPECT_STREQ(mounted.getPath(), "MAPS.KGX");
    EXPECT_STREQ(mounted.getVolumeName(), "MY MAPS");
    const SDrawn* name = mConsole.find("Enter name of .KEG to build : ");
    const SDrawn* volume = mConsole.find("Enter volume name : ");
    ASSERT_TRUE(name && volume);
    EXPECT_EQ(name->y, 0);
    EXPECT_EQ(volume->y, 22);

    mConsole.answers = {"OTHER", ""};
    // The archive name was given but the volume name left empty, which stops the build before a
    // file is created.
    EXPECT_FALSE(buildPrompted("list.txt"));
    EXPECT_FALSE(std::filesystem::exists("OTHER.KGX"));
}

TEST_F(KegBuilderTest, ExtractionReproducesTheFilesInNewFolders)
{
    const std::string big = randomBytes(10000, 5);
    kegtest::writeFile("MODELS/SUB/DEEP.BIN", big);
    kegtest::writeFile("ART/VGA.ACT", "abc");
    kegtest::writeFile("ROOT.TXT", "");
    StringList files = listOf({"MODELS\\SUB\\DEEP.BIN", "ART\\VGA.ACT", "ROOT.TXT"});
    CKegFile built;
    ASSERT_TRUE(buildArchive(built, "EXT", "EXT", files));
    std::filesystem::create_directory("out");
    std::filesystem::rename("EXT.KGX", "out/EXT.KGX");
    // Working in a new folder means that the files checked below come from the extraction and not
    // from the sources.
    std::filesystem::current_path("out");

    CKegFile archive("EXT", true);
    EXPECT_EQ(extractAll(archive), 3);
    EXPECT_EQ(kegtest::readFile("MODELS/SUB/DEEP.BIN"), big);
    EXPECT_EQ(kegtest::readFile("ART/VGA.ACT"), "abc");
    EXPECT_TRUE(std::filesystem::is_regular_file("ROOT.TXT"));
    EXPECT_TRUE(mConsole.saw("Extracting files from KEG... (66 percent complete)"));

    std::filesystem::remove_all("ART");
    // The folder was removed just before, so extracting a single file has to create it too. The
    // name is found without regard to case but written as stored.
    EXPECT_TRUE(extractOne(archive, "art\\vga.act"));
    EXPECT_EQ(kegtest::readFile("ART/VGA.ACT"), "abc");
    EXPECT_FALSE(extractOne(archive, "art\\absent.act"));
    // Nothing but the extracted files was left in the folders.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("ART"), {}), 1);
}

TEST_F(KegBuilderTest, ExtractsKegArchivesToo)
{
    // There is no OLD.KGX in the folder, so mounting by the bare name has to arrive at the .KEG
    // file.
    kegtest::writeFile("OLD.KEG", kegtest::makeKeg("OLD", {{"DATA\\A.TXT", "alpha"}, {"DATA\\B.TXT", "beta"}}));
    CKegFile archive("OLD", true);
    EXPECT_EQ(extractAll(archive), 2);
    EXPECT_EQ(kegtest::readFile("DATA/A.TXT"), "alpha");
    EXPECT_EQ(kegtest::readFile("DATA/B.TXT"), "beta");
}

TEST_F(KegBuilderTest, HostileMemberNamesAreReportedAndNotWritten)
{
    // These step up out of the folder, start at the root with either slash, or name a drive with
    // and without a slash. In ART\..\..\UP.TXT the first .. cancels ART and the second leaves the
    // folder.
    const char* hostile[] = {"..\\EVIL.TXT", "ART\\..\\..\\UP.TXT", "\\ABS.TXT", "/SLASH.TXT", "C:\\DRIVE.TXT",
                             "c:DRIVE2.TXT"};
    std::vector<Member> members;
    for (const char* name : hostile) members.push_back({name, "evil"});
    // Stands last, so it shows that extraction goes on after the refused names.
    members.push_back({"ART\\OK.TXT", "fine"});
    kegtest::writeFile("target/BAD.KGX", kegtest::makeKgx("BAD", members));
    // Works one level down, so a file written through .. would appear in the scratch folder, where
    // the checks look for it.
    std::filesystem::current_path("target");

    CKegFile archive("BAD", true);
    EXPECT_EQ(extractAll(archive), 1);
    EXPECT_EQ(kegtest::readFile("ART/OK.TXT"), "fine");
    for (const char* name : hostile)
        EXPECT_TRUE(mConsole.saw(std::string("The file [") + name + "] would be written outside the current folder!"))
            << name;
    EXPECT_EQ(mConsole.waits, 6);
    EXPECT_FALSE(std::filesystem::exists("../EVIL.TXT"));
    EXPECT_FALSE(std::filesystem::exists("../UP.TXT"));
    EXPECT_FALSE(std::filesystem::exists("/ABS.TXT"));
    EXPECT_FALSE(std::filesystem::exists("/SLASH.TXT"));
    // Only BAD.KGX and the good member's folder are in the target folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);

    // Extracting a single member by name keeps to the same rule and returns false.
    EXPECT_FALSE(extractOne(archive, "..\\evil.txt"));
    EXPECT_FALSE(std::filesystem::exists("../EVIL.TXT"));
}

TEST_F(KegBuilderTest, CataloguePagesTheDirectory)
{
    std::vector<Member> members;
    // Member number i holds i bytes, so the size text "4" looked for below belongs to F4.
    for (int i = 0; i < 6; ++i) members.push_back({test_support::numbered("F", i, ".TXT"), std::string(i, 'x')});
    kegtest::writeFile("CAT.KGX", kegtest::makeKgx("CAT", members));
    mConsole.height = 66;  // four rows fit above the two bottom lines
    catalogue("cat");

    const SDrawn* name = mConsole.find("F1.TXT");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, 0);
    // F0 to F3 fill the rows at 0, 11, 22 and 33 of the first page.
    EXPECT_EQ(name->y, 11);
    const SDrawn* size = mConsole.find("4");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->x, 320);
    EXPECT_EQ(size->y, 0);  // F4 opens the second page
    // The first member's offset, right after the header and six entries: 752.
    const SDrawn* offset = mConsole.find(std::to_string(272 + 6 * 80));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->x, 480);
    const SDrawn* more = mConsole.find("Press any key for more... (4 of 6 files)");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->y, 54);
    EXPECT_TRUE(mConsole.saw("End. (6 of 6 files)"));
    // One wait and one flush of the key queue for each page, the last page included.
    EXPECT_EQ(mConsole.waits, 2);
    EXPECT_EQ(mConsole.keyFlushes, 2);

    // Without a name the archive is asked for; an empty answer shows nothing.
    mConsole.drawn.clear();
    // The script holds no answers, so the prompt gets an empty one and is the one text drawn.
    catalogue(nullptr);
    ASSERT_EQ(mConsole.drawn.size(), 1u);
    EXPECT_EQ(mConsole.drawn[0].text, "Enter .KEG file : ");
}

TEST_F(KegBuilderTest, ExtractTextureListsTheTextureAndAnExistingPalette)
{
    kegtest::writeFile("art/vga.act", "palette");
    CKegManager keg;
    openListFile(keg);
    extractTexture(keg, "vga.raw");
    // No palette of this name exists, so this adds one line to the list, where vga.raw adds two.
    extractTexture(keg, "nowhere.raw");
    // The texture's line is written before the lacking extension is noticed, so ART\nodot stands
    // in the list in spite of the exception.
    EXPECT_EQ(thrownMessage([&] { extractTexture(keg, "nodot"); }),
              "fileManger::extractTexture - Extention not found");
    closeListFile(keg);
    EXPECT_EQ(kegtest::readFile("level.lst"), "ART\\vga.raw\nART\\vga.ACT\nART\\nowhere.raw\nART\\nodot\n");
}

namespace {

// Display lists for the collector, built word by word.
struct Stream {
    std::string bytes;
    // Appends one 32-bit word and returns the stream, so that a record can be written as one chain
    // of calls.
    Stream& w(uint32_t value)
    {
        kegtest::put32(bytes, value);
        return *this;
    }
    Stream& name(const std::string& text, size_t field)
    {
        kegtest::putField(bytes, text, field);
        return *this;
    }
};

std::map<std::string, std::string> gModels;

// Gives a record's length in bytes from its kind in word 0 and, for two of the kinds, from the
// count in word 2, so for those at least 12 bytes must be readable.
int32_t fakeRecordSize(const uint8_t* record)
{
    auto word = [&](int i) {
        return static_cast<int32_t>(record[4 * i] | (record[4 * i + 1] << 8) | (record[4 * i + 2] << 16) |
                                    (record[4 * i + 3] << 24));
    };
    switch (word(0)) {
    case 0: return 4;
    case 2: return 12 + 12 * word(2);
    case 10: return 8;
    case 13: return 24;
    case 20: return 8;
    // Two frames give 28 + 2 * 32 = 92 bytes.
    case 29: return 28 + 32 * word(2);
    // Six words, sixteen 16-byte names and sixteen more words: 24 + 256 + 64 = 344, the size
    // modelGroup builds.
    case 32: return 344;
    default: throw std::runtime_error("bad kind");
    }
}

std::vector<uint8_t> fakeLoadModel(const char* name)
{
    // at throws for a name the map lacks, so a wrong model name is not taken for an empty model.
    const std::string& bytes = gModels.at(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string modelGroup(std::initializer_list<const char*> names)
{
    Stream group;
    group.w(32).w(0).w(static_cast<uint32_t>(names.size())).w(0).w(0).w(0);
    int i = 0;
    for (const char* n : names) {
        group.name(n, 16);
        ++i;
    }
    // Fills the group up to sixteen name slots, since the record has a fixed length; more than
    // sixteen names would break it.
    for (; i < 16; ++i) group.name("", 16);
    for (int k = 0; k < 16; ++k) group.w(0);
    return group.bytes;
}

}  // namespace

TEST_F(KegBuilderTest, AddModelFilesFollowsGroupsAndTextureRecords)
{
    kegtest::writeFile("art/wall.act", "p");
    Stream plain;
    plain.w(20).w(0x10000);                      // magnify
    plain.w(2).w(0).w(1).w(1).w(2).w(3);          // one vertex
    plain.w(13).w(0).name("wall.raw", 16);        // texture
    plain.w(10).w(3);                             // colour
    plain.w(29).w(0).w(2).w(0).w(0).w(0).w(0);    // two animation frames
    plain.name("fire1.raw", 32).name("fire2.raw", 32);
    plain.w(0);
    plain.w(13).w(0).name("after.raw", 16);       // beyond the end: not read
    gModels = {{"house.bin", plain.bytes},
               {"group.bin", modelGroup({"house.bin", "group.bin"})}};
    gKegModelHooks.loadModel = fakeLoadModel;
    gKegModelHooks.recordSize = fakeRecordSize;

    CKegManager keg;
    openListFile(keg);
    const std::string group = modelGroup({"group.bin", "house.bin"});
    // The outer group names group.bin and then house.bin. group.bin is searched and leads to
    // house.bin and to itself; that inner mention is listed but not followed, which keeps the walk
    // from going round forever. house.bin is searched both times, so its textures appear twice.
    addModelFiles(keg, reinterpret_cast<const uint8_t*>(group.data()), group.size());
    closeListFile(keg);
    // The group names itself once more below: listed, not searched again.
    EXPECT_EQ(kegtest::readFile("level.lst"),
              "MODELS\\group.bin\n"
              "MODELS\\house.bin\nART\\wall.raw\nART\\wall.ACT\nART\\fire1.raw\nART\\fire2.raw\n"
              "MODELS\\group.bin\n"
              "MODELS\\house.bin\nART\\wall.raw\nART\\wall.ACT\nART\\fire1.raw\nART\\fire2.raw\n");

    // A stream cut inside a record stops the walk there.
    openListFile(keg);
    // The first four records take 8 + 24 + 24 + 8 = 64 bytes. The 10 bytes left end inside the
    // animation record's count at bytes 8 to 11, so not even its size can be worked out.
    const std::string cut = plain.bytes.substr(0, 8 + 24 + 24 + 8 + 10);
    addModelFiles(keg, reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
    closeListFile(keg);
    // Opening the list again started it empty, so the lines of the first walk are gone.
    EXPECT_EQ(kegtest::readFile("level.lst"), "ART\\wall.raw\nART\\wall.ACT\n");
}

/*
 * Exercises CKegFile from mounting through member lookup to reading, for both KGX and KEG layouts.
 * A typical test builds archive bytes with makeKgx or makeKeg, writes them to disk, constructs a
 * CKegFile from a backslash path, and then queries the directory or opens members. The constructor
 * does the mounting and validation: a missing archive leaves the object unmounted unless it is
 * required, while a damaged one throws in either case. Expected offsets and the corruption cases
 * are worked out from the byte layout, so a change to either layout means recalculating them here.
 */
#include "foundation/archives/keg_file.h"

#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "keg_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

using kegtest::Member;

namespace {

class KegFileTest : public kegtest::ScratchFolder {};

// Goes through lookup, open and read in one step. The size has to come from the directory entry
// because the stream is on the whole archive and does not stop where the member ends. An unknown
// name yields "<absent>", which no test stores as contents, and the caller of openMember closes
// the stream.
std::string memberText(const CKegFile& archive, const char* name)
{
    const SKegMember* member = archive.findMember(name);
    if (member == nullptr) return "<absent>";
    FILE* file = archive.openMember(name, "rb");
    std::string text = kegtest::readAll(file, static_cast<size_t>(member->size));
    std::fclose(file);
    return text;
}

}  // namespace

TEST_F(KegFileTest, ReadsEveryFieldOfAKgxArchive)
{
    std::vector<Member> members = {{"ART\\VGA.ACT", "palette", 0x5A5A0001, 0x1234},
                                   {"MODELS\\SPHERE.BIN", "", 17, -5},
                                   {"WORLD\\EDITTEMP.SIT", "situation", 0, 0}};
    // The file is created with a mixed-case name and mounted below as "system\\zav2k", so the
    // mount must add the extension, translate the separator and match the name on disk without
    // regard to case.
    kegtest::writeFile("system/Zav2k.kgx",
                       kegtest::makeKgx("ZAV2K VOLUME", members, 0x6C617374, 0x7FEEDDCC));

    CKegFile archive("system\\zav2k", false);
    ASSERT_TRUE(archive.isMounted());
    EXPECT_STREQ(archive.getPath(), "SYSTEM\\ZAV2K.KGX");
    EXPECT_STREQ(archive.getVolumeName(), "ZAV2K VOLUME");
    // The tag was written as a raw number above, so this also pins the value of kKegOrderLast that
    // is stored in files.
    EXPECT_EQ(archive.getOrderTag(), kKegOrderLast);
    EXPECT_EQ(archive.getChecksum(), 0x7FEEDDCC);
    EXPECT_EQ(archive.getReserved(), 0);
    ASSERT_EQ(archive.getCount(), 3u);

    // The data area starts at 272 + 3 * 80 = 512; each member is followed by a zero byte.
    const int32_t offsets[] = {512, 520, 521};
    // "palette" takes 7 bytes plus its zero byte, so 512 + 8 = 520. The empty second member still
    // gets a zero byte, which puts the third at 521.
    for (uint32_t i = 0; i < 3; ++i) {
        SKegMember member;
        ASSERT_TRUE(archive.getMember(i, member));
        EXPECT_STREQ(member.name, members[i].name.c_str());
        EXPECT_EQ(member.size, static_cast<int32_t>(members[i].data.size()));
        EXPECT_EQ(member.offset, offsets[i]);
        EXPECT_EQ(member.time, members[i].time);
        EXPECT_EQ(member.checksum, members[i].checksum);
    }
    SKegMember none;
    // Valid indexes run from 0 to count - 1, so 3 is the first one refused.
    EXPECT_FALSE(archive.getMember(3, none));

    EXPECT_EQ(memberText(archive, "art\\vga.act"), "palette");
    EXPECT_EQ(memberText(archive, "World\\EditTemp.sit"), "situation");
    // An empty member reports 0 and an absent one -1; callers must not treat the two alike.
    EXPECT_EQ(archive.getMemberSize("models\\sphere.bin"), 0);
    EXPECT_EQ(archive.getMemberSize("models\\cube.bin"), -1);
    // A second argument of 0 accepts the member whatever its stamp is; a nonzero value must match
    // exactly, as the next two lines show.
    EXPECT_TRUE(archive.hasMember("ART\\VGA.ACT", 0));
    EXPECT_TRUE(archive.hasMember("ART\\VGA.ACT", 0x5A5A0001));
    EXPECT_FALSE(archive.hasMember("ART\\VGA.ACT", 0x5A5A0002));
}

TEST_F(KegFileTest, ReadsAKegArchiveWhenThereIsNoKgx)
{
    kegtest::writeFile("system/ui.KEG", kegtest::makeKeg("UI", {{"A.TXT", "first"}, {"B.TXT", "second"}}));

    // The requested extension is only a starting point: with no KGX on disk the mount swaps it for
    // KEG, and getPath reports the file really used.
    CKegFile archive("system\\ui.kgx", false);
    ASSERT_TRUE(archive.isMounted());
    EXPECT_STREQ(archive.getPath(), "SYSTEM\\UI.KEG");
    EXPECT_EQ(archive.getOrderTag(), kKegOrderExtd);
    SKegMember member;
    ASSERT_TRUE(archive.getMember(1, member));
    // That is 84 header bytes, two 40-byte entries and the 5 bytes of "first", or 169.
    EXPECT_EQ(member.offset, 84 + 2 * 40 + 5);  // no separator bytes in a KEG file
    EXPECT_EQ(member.time, 0);
    EXPECT_EQ(memberText(archive, "b.txt"), "second");
}

TEST_F(KegFileTest, PrefersKgxAndKeepsADottedFolderWhole)
{
    kegtest::writeFile("system/ui.kgx", kegtest::makeKgx("NEW", {}));
    kegtest::writeFile("system/ui.keg", kegtest::makeKeg("OLD", {}));
    CKegFile both("system\\ui", false);
    EXPECT_STREQ(both.getVolumeName(), "NEW");

    kegtest::writeFile("data.v2/maps.keg", kegtest::makeKeg("MAPS", {}));
    // Only a dot after the last backslash may count as the start of an extension. Cutting at the
    // dot of "data.v2" would lose the rest of the path.
    CKegFile dotted("data.v2\\maps", false);
    ASSERT_TRUE(dotted.isMounted());
    EXPECT_STREQ(dotted.getPath(), "DATA.V2\\MAPS.KEG");
}

TEST_F(KegFileTest, AMissingArchiveStaysUnmountedOrThrowsWhenRequired)
{
    CKegFile quiet("system\\absent.kgx", false);
    EXPECT_FALSE(quiet.isMounted());
    // KGX is tried before KEG, so a failed mount ends on the KEG name even though the caller asked
    // for KGX.
    EXPECT_STREQ(quiet.getPath(), "SYSTEM\\ABSENT.KEG");  // the name tried last
    EXPECT_EQ(quiet.getCount(), 0u);
    EXPECT_EQ(quiet.findMember("ANY"), nullptr);

    try {
        CKegFile loud("system\\absent.kgx", true);
        FAIL() << "a required archive that is missing must throw";
    } catch (const VRK_WinException& e) {
        // The message quotes the path as the caller wrote it, not the upper-cased form with the
        // swapped extension that getPath returns.
        EXPECT_STREQ(e.getMessage(), "Unable to mount KEG file : system\\absent.kgx");
        EXPECT_STREQ(e.getUserMessageText(),
                     "An unexpected error has occurred.  The requested action cannot be completed.");
        EXPECT_STREQ(e.getFile(), "engine/keg");
    }
}

// Every key of a sorted directory is found and nothing else is, for directory
// sizes around the binary search's two-entry and odd/even boundaries.
TEST_F(KegFileTest, BinarySearchFindsEveryNameOfEverySize)
{
    // With three members the names are FB, FD and FF. The loop then looks up the gaps FA, FC and
    // FE, and FH past the end. Stepping the letters by two is what leaves a free name beside each
    // stored one.
    for (int count = 0; count <= 9; ++count) {
        std::vector<Member> members;
        for (int i = 0; i < count; ++i)
            members.push_back({std::string("F") + static_cast<char>('B' + 2 * i), std::to_string(i)});
        kegtest::writeFile("search.kgx", kegtest::makeKgx("S", members));
        CKegFile archive("search.kgx", false);
        ASSERT_TRUE(archive.isMounted());
        for (int i = 0; i < count; ++i) {
            const SKegMember* found = archive.findMember(members[i].name.c_str());
            // This has to be an ASSERT, since the next line dereferences the pointer.
            ASSERT_NE(found, nullptr) << count << " " << members[i].name;
            EXPECT_STREQ(found->name, members[i].name.c_str());
            // The gaps before, between and after the names.
            std::string gap = std::string("F") + static_cast<char>('A' + 2 * i);
            EXPECT_EQ(archive.findMember(gap.c_str()), nullptr) << count << " " << gap;
        }
        std::string after = std::string("F") + static_cast<char>('B' + 2 * count);
        EXPECT_EQ(archive.findMember(after.c_str()), nullptr);
        EXPECT_EQ(archive.findMember("F"), nullptr);   // a prefix of every name
        EXPECT_EQ(archive.findMember("FBB"), nullptr);  // longer than a name it begins with
    }
}

TEST_F(KegFileTest, ComparesBytesUnsignedAndNeverFindsLowerCaseMembers)
{
    // Byte order puts 'Z' (0x5A) before '_' (0x5F) before 0xC9; "lower.txt"
    // sorts after them all but is never found, since keys are upper-cased.
    std::vector<Member> members = {{"A.TXT", "a"},
                                   {"Z.TXT", "z"},
                                   {"_.TXT", "_"},
                                   {"\xC9T\xC9.TXT", "e"},
                                   {"lower.txt", "l"}};
    kegtest::writeFile("case.kgx", kegtest::makeKgx("C", members));
    CKegFile archive("case.kgx", false);
    EXPECT_EQ(memberText(archive, "z.txt"), "z");
    EXPECT_EQ(memberText(archive, "_.txt"), "_");
    // Seen as a signed char, 0xC9 is -55 and would compare below 'A', sending the search into the
    // wrong half of the directory.
    EXPECT_EQ(memberText(archive, "\xC9T\xC9.TXT"), "e");
    EXPECT_EQ(archive.findMember("lower.txt"), nullptr);
    EXPECT_EQ(archive.findMember("LOWER.TXT"), nullptr);
}

TEST_F(KegFileTest, AnEntryWithoutANameSortsLast)
{
    // Plain byte order would put an empty name first, yet here it stands at the end, so the
    // comparison has to treat it specially for "B" to be found.
    kegtest::writeFile("gap.kgx", kegtest::makeKgx("G", {{"A", "1"}, {"B", "2"}, {"", "3"}}));
    CKegFile archive("gap.kgx", false);
    EXPECT_EQ(memberText(archive, "B"), "2");
    // An empty key must not match the nameless entry, even though the strings are equal.
    EXPECT_EQ(archive.findMember(""), nullptr);
}

TEST_F(KegFileTest, CollectsMembersByFolderAndExtension)
{
    kegtest::writeFile("c.kgx", kegtest::makeKgx("C", {{"AIRCRAFT\\C172.KGX", ""},
                                                       {"AIRCRAFT\\NOTES.TXT", ""},
                                                       {"AIRCRAFT\\OLDKGX", ""},
                                                       {"AIRCRAFTX\\B.KGX", ""},
                                                       {"MAPS\\M.KGX", ""},
                                                       {"MAPS\\V.1\\README", ""}}));
    CKegFile archive("c.kgx", false);

    StringList out(false);
    // "AIRCRAFT" also matches the folder AIRCRAFTX because no separator is required after the
    // prefix. OLDKGX is left out since it has no dot, and the lower-case "kgx" still matches.
    EXPECT_EQ(archive.collectFiles("AIRCRAFT", "kgx", out), 2);  // prefix is a byte compare
    EXPECT_EQ(archive.collectFiles(nullptr, "KGX", out), 3);
    // In MAPS\\V.1\\README the last dot belongs to the folder, so the text after it is
    // "1\\README". The file itself has no extension.
    EXPECT_EQ(archive.collectFiles("", "1\\README", out), 1);  // the text after the last dot
    const char* expected[] = {"AIRCRAFT\\C172.KGX", "AIRCRAFTX\\B.KGX", "AIRCRAFT\\C172.KGX",
                              "AIRCRAFTX\\B.KGX",   "MAPS\\M.KGX",      "MAPS\\V.1\\README"};
    // Each call appends to the list and returns only its own matches: 2 + 3 + 1 = 6, with repeats
    // kept.
    ASSERT_EQ(out.count(), 6);
    // StringList positions start at 1, hence i + 1.
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(out.at(i + 1)->getText(), expected[i]);
}

TEST_F(KegFileTest, OpeningAMemberOfAVanishedArchiveThrows)
{
    kegtest::writeFile("gone.kgx", kegtest::makeKgx("G", {{"A", "1"}}));
    CKegFile archive("gone.kgx", false);
    std::filesystem::remove("gone.kgx");
    // The directory was read at mount time, so an unknown name still gives null without needing
    // the file. Only a known member leads to the failing open below.
    EXPECT_EQ(archive.openMember("B", "rb"), nullptr);
    try {
        archive.openMember("A", "rb");
        FAIL() << "expected an exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Unable to open KEG file : GONE.KGX");
        EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
        EXPECT_STREQ(e.getFile(), "engine/keg");
    }
}

namespace {

// One damaged image and the error it must cause. The file name decides which layout the mount
// reads, and its upper-cased form is expected in the message too.
struct CorruptCase {
    const char* label;
    const char* file;  // KGX or KEG by extension
    std::string bytes;
    const char* reason;  // part of the internal message
};

// Overwrites four bytes, low byte first, in a copy of the image, so the shared good archive stays
// intact for the next case. with32(kgx, 260, 3) stores 03 00 00 00 at 260 to 263. The caller must
// keep at + 3 inside the string.
std::string with32(std::string bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace

// Damaged archives are refused with a clear error before anything is read
// from outside the file; none of them mounts half.
TEST_F(KegFileTest, RefusesTruncatedAndCorruptArchives)
{
    // Both images hold 5 and 4 bytes of data. The KGX data starts at 272 + 2 * 80 = 432 and the
    // file ends at 443 with its separators; the KEG data starts at 164 and ends at 173.
    const std::string kgx = kegtest::makeKgx("VOL", {{"A.TXT", "alpha"}, {"B.TXT", "beta"}});
    const std::string keg = kegtest::makeKeg("VOL", {{"A.TXT", "alpha"}, {"B.TXT", "beta"}});
    const size_t kgxEntry0 = 272, kgxEntry1 = 352;
    const size_t kegEntry0 = 84, kegEntry1 = 124;

    // In a KGX the volume name fills bytes 4 to 259 and the count follows at 260; an entry has a
    // 64-byte name, then size at +64 and offset at +68. A KEG has its count at 0, its volume name
    // at 4 to 83, and 32-byte names with the offset at +36. The all-ones counts guard against
    // wrapping: in 32 bits, 0xFFFFFFFF * 80 + 272 comes to 192, which would seem to fit in 443
    // bytes. Cutting two bytes from the KGX removes the last separator and one byte of "beta".
    const CorruptCase cases[] = {
        {"empty kgx", "bad.kgx", "", "the header is truncated"},
        {"kgx header short by one", "bad.kgx", kgx.substr(0, 271), "the header is truncated"},
        {"keg header short by one", "bad.keg", keg.substr(0, 83), "the header is truncated"},
        {"kgx directory cut", "bad.kgx", kgx.substr(0, 272 + 80 + 79), "runs past the end of the file"},
        {"keg directory cut", "bad.keg", keg.substr(0, 84 + 40 + 39), "runs past the end of the file"},
        {"kgx count too large", "bad.kgx", with32(kgx, 260, 3), "runs past the end of the file"},
        {"kgx count all ones", "bad.kgx", with32(kgx, 260, 0xFFFFFFFF), "runs past the end of the file"},
        {"keg count all ones", "bad.keg", with32(keg, 0, 0xFFFFFFFF), "runs past the end of the file"},
        {"kgx data cut", "bad.kgx", kgx.substr(0, kgx.size() - 2), "member 1 lies outside the file"},
        {"keg data cut", "bad.keg", keg.substr(0, keg.size() - 1), "member 1 lies outside the file"},
        {"kgx size past end", "bad.kgx", with32(kgx, kgxEntry0 + 64, 1000), "member 0 lies outside the file"},
        {"kgx negative size", "bad.kgx", with32(kgx, kgxEntry1 + 64, 0xFFFFFFFF), "member 1 lies outside the file"},
        {"kgx negative offset", "bad.kgx", with32(kgx, kgxEntry0 + 68, 0x80000000), "member 0 lies outside the file"},
        {"keg offset past end", "bad.keg", with32(keg, kegEntry1 + 36, 0x7FFFFFFF), "member 1 lies outside the file"},
        {"kgx name without NUL", "bad.kgx", kgx.substr(0, kgxEntry1) + std::string(64, 'N') + kgx.substr(kgxEntry1 + 64),
         "the name of member 1 has no terminator"},
        {"keg name without NUL", "bad.keg", keg.substr(0, kegEntry0) + std::string(32, 'N') + keg.substr(kegEntry0 + 32),
         "the name of member 0 has no terminator"},
        {"kgx volume without NUL", "bad.kgx", kgx.substr(0, 4) + std::string(256, 'V') + kgx.substr(260),
         "the volume name has no terminator"},
        {"keg volume without NUL", "bad.keg", keg.substr(0, 4) + std::string(80, 'V') + keg.substr(84),
         "the volume name has no terminator"},
    };

    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.label);
        // KGX wins over KEG for the same base name, so a bad.kgx left by an earlier case would be
        // mounted in place of the bad.keg under test.
        std::filesystem::remove("bad.kgx");
        std::filesystem::remove("bad.keg");
        kegtest::writeFile(c.file, c.bytes);
        try {
            // The archive is not required here, yet damage must still throw: false excuses only a
            // missing file.
            CKegFile archive("bad", false);
            ADD_FAILURE() << "mounted a damaged archive";
        } catch (const VRK_WinException& e) {
            std::string message = e.getMessage();
            EXPECT_NE(message.find("Corrupt KEG file : " + kegUpper(c.file)), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_STREQ(e.getUserMessageText(), "A file could not be opened for reading.");
            EXPECT_STREQ(e.getFile(), "engine/keg");
        }
    }
}

TEST_F(KegFileTest, AcceptsTheEdgesOfWhatIsValid)
{
    // A member that ends exactly at the end of the file, an empty member at
    // offset 0 (what the builder writes for a file it could not find), names
    // and volume names one byte short of their fields.
    std::string longName(63, 'L');
    std::string kgx = kegtest::makeKgx(std::string(255, 'V'), {{"", ""}, {longName, "tail"}});
    // The file shrinks from 438 to 437 bytes, and "tail" occupies 433 to 436, so the member's end
    // equals the file size.
    kgx.pop_back();  // drop the last separator: the member still ends inside the file
    // Sets the offset of the empty first entry to 0, a position inside the header; with size 0 it
    // must still be accepted.
    kgx = with32(kgx, 272 + 68, 0);
    kegtest::writeFile("edge.kgx", kgx);
    CKegFile archive("edge", false);
    ASSERT_TRUE(archive.isMounted());
    EXPECT_EQ(std::strlen(archive.getVolumeName()), 255u);
    EXPECT_EQ(memberText(archive, longName.c_str()), "tail");

    // 79 and 31 characters leave exactly one byte for the terminator in the 80-byte and 32-byte
    // fields.
    std::string keg = kegtest::makeKeg(std::string(79, 'V'), {{std::string(31, 'K'), "x"}});
    kegtest::writeFile("edge2.keg", keg);
    CKegFile small("edge2", false);
    ASSERT_TRUE(small.isMounted());
    EXPECT_EQ(memberText(small, std::string(31, 'k').c_str()), "x");

    kegtest::writeFile("zero.kgx", kegtest::makeKgx("Z", {}));
    CKegFile zero("zero", false);
    EXPECT_TRUE(zero.isMounted());
    EXPECT_EQ(zero.getCount(), 0u);
    EXPECT_EQ(zero.findMember("A"), nullptr);
}

/*
 * Drives CKegFile over archives built in memory and written to the test's folder: KEG2, the older
 * KEG, and KGX. The tests mount an archive and compare its header data, sorted entries, audit
 * records and CRC result with what went in. Others patch single header fields or cut the file
 * short and expect mount to fail and leave the object empty. Bad indexes and files that vanish
 * after mounting must end the program with code 1 and a message box, which the fixture records.
 */
#include "casklook/keg_file.h"

#include "casklook/file_info.h"
#include "casklook/error_report.h"
#include "casklook_test_util.h"
#include "platform/path.h"

#include <filesystem>

using casktest::Keg2Audit;
using casktest::Keg2Member;
using casklook::CKegFile;
using casklook::KegAuditRecord;

namespace {

class KegReaderTest : public casktest::CasklookTest {};

// The directory order differs from the sorted order, and the last member is empty. The fourth
// value comes back as the entry's further field.
const std::vector<Keg2Member> kMembers = {
        {"ART\\Z.PCX", "zzzz", 1000, 7}, {"art\\a.pcx", "a", 2000, -1}, {"README.TXT", "", 3000, 0x12345678}};

// Does no sorting of its own: it lists the names in the order the archive holds them, so a
// comparison with its result tests the reader's sorting.
std::vector<std::string> sortedNames(const CKegFile& archive)
{
    std::vector<std::string> names;
    for (const auto& entry : archive.entries()) names.push_back(entry.name);
    return names;
}

}  // namespace

TEST_F(KegReaderTest, MountsAKeg2ArchiveWithItsAuditRecords)
{
    kegtest::writeFile("a.keg", casktest::makeKeg2("VOLUME TWO", kMembers,
                                                   {{"jane", 111, 0, "ART\\Z.PCX"}, {"bob", 222, 2, "README.TXT"}}));
    CKegFile archive;
    ASSERT_TRUE(archive.mount("a.keg"));
    EXPECT_EQ(archive.version(), casklook::kVersionKeg2);
    EXPECT_EQ(archive.archivePath(), path("a.keg"));
    EXPECT_EQ(archive.volumeName(), "VOLUME TWO");
    // The order ignores case. By plain byte values ART\Z.PCX would come before art\a.pcx, since
    // capitals have the lower codes.
    EXPECT_EQ(sortedNames(archive), (std::vector<std::string>{"art\\a.pcx", "ART\\Z.PCX", "README.TXT"}));
    const auto& z = archive.entry(1);
    EXPECT_EQ(z.size, 4);
    // The header takes 96 bytes, three directory entries 20 each, and the names with their
    // terminators 10 + 10 + 11 = 31. This member's data comes first after them, at 187.
    EXPECT_EQ(z.offset, 96 + 3 * 20 + 31);
    EXPECT_EQ(z.time, 1000);
    EXPECT_EQ(z.further, 7);
    EXPECT_EQ(archive.entry(2).further, 0x12345678);

    ASSERT_EQ(archive.auditCount(), 2);
    KegAuditRecord record;
    archive.getAuditRecord(1, record);
    EXPECT_EQ(record.userName(), "bob");
    EXPECT_EQ(record.time, 222);
    EXPECT_EQ(record.action, 2);
    EXPECT_EQ(record.memberName(), "README.TXT");

    casklook::KegFileInfo info;
    // For a member, the path is that of the archive and the offset counts from the archive's
    // start, so a caller can open that file and seek to the data.
    archive.getFileInfo(1, info);
    EXPECT_EQ(info.path, path("a.keg"));
    EXPECT_EQ(info.offset, z.offset);
    EXPECT_EQ(info.size, 4);
    EXPECT_EQ(info.inArchive, 1);
    EXPECT_EQ(info.time, 1000);
    EXPECT_EQ(info.archiveTime, archive.archiveTime());
    EXPECT_TRUE(archive.verifyCRC());
}

TEST_F(KegReaderTest, MountsAKegArchiveWithTheArchiveTimeAndACrcAfterTheVolumeName)
{
    // A 76-character volume name fills the field up to the CRC. The member is
    // chosen so that the CRC's first byte is not zero and its second is: the
    // name then reads as terminated, and must stop before the CRC.
    const std::string volume(76, 'V');
    std::string bytes;
    for (int i = 0;; ++i) {
        bytes = casktest::makeKegWithCrc(volume, {{"B.TXT", "bee" + std::to_string(i)}, {"A.TXT", "ay"}});
        if (bytes[80] != 0 && bytes[81] == 0) break;
    }
    kegtest::writeFile("old.keg", bytes);
    // An old file time sets the archive's time apart from the moment of mounting. The entries
    // below must take this time, as their own is not read from a KEG directory.
    std::filesystem::last_write_time("old.keg", std::filesystem::file_time_type::clock::now() - std::chrono::hours(50));
    CKegFile archive;
    ASSERT_TRUE(archive.mount("old.keg"));
    EXPECT_EQ(archive.version(), casklook::kVersionKeg);
    EXPECT_EQ(archive.volumeName(), volume);
    EXPECT_EQ(archive.auditCount(), 0);
    ASSERT_EQ(sortedNames(archive), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_NE(archive.archiveTime(), 0);
    EXPECT_EQ(archive.archiveTime(), casklook::fileTime("", "old.keg"));
    for (const auto& entry : archive.entries()) {
        EXPECT_EQ(entry.time, archive.archiveTime());
        EXPECT_EQ(entry.further, 0);
    }
    // A.TXT sorts first but was written second, so its data follows the header of 84 bytes, two
    // entries of 40 and the data of B.TXT. With "bee0" in B.TXT that is 84 + 80 + 4 = 168.
    EXPECT_EQ(archive.entry(0).offset, 84 + 2 * 40 + static_cast<int32_t>(archive.entry(1).size));
    EXPECT_TRUE(archive.verifyCRC());
}

TEST_F(KegReaderTest, MountsAKgxArchiveByItsExtensionEvenWhenItStartsLikeKeg2)
{
    std::string bytes = kegtest::makeKgx("KGX VOLUME", {{"M.BIN", "data", 55, 0x0BADF00D}}, 0x3247454B /* "KEG2" */);
    ASSERT_EQ(bytes.substr(0, 4), "KEG2");
    kegtest::writeFile("both.KgX", bytes);
    kegtest::writeFile("both.keg", bytes);

    CKegFile archive;
    ASSERT_TRUE(archive.mount("both.KgX"));
    // A mounted KGX archive reports the same version as an object with nothing mounted, so
    // isMounted() is what tells them apart.
    EXPECT_EQ(archive.version(), casklook::kVersionNone);
    EXPECT_TRUE(archive.isMounted());
    EXPECT_EQ(archive.volumeName(), "KGX VOLUME");
    ASSERT_EQ(archive.entryCount(), 1);
    EXPECT_EQ(archive.entry(0).further, 0x0BADF00D);
    EXPECT_EQ(archive.entry(0).time, archive.archiveTime());
    // KGX carries no CRC: the check fails without looking at the file.
    std::filesystem::remove("both.KgX");
    EXPECT_FALSE(archive.verifyCRC());

    // The same bytes under another extension are taken for a (broken) KEG2.
    EXPECT_FALSE(archive.mount("both.keg"));
}

TEST_F(KegReaderTest, FindsEntriesWithoutRegardToCase)
{
    kegtest::writeFile("a.keg", casktest::makeKeg2("", {{"B\\X.RAW", "1"}, {"a.txt", "2"}, {"C.TXT", "3"}, {"b\\y.raw", "4"}}));
    CKegFile archive;
    ASSERT_TRUE(archive.mount("a.keg"));
    struct Case {
        const char* name;
        const char* found;
    };
    // Besides other spellings of names that exist, the cases ask for an absent name, an empty one,
    // and B\X.RA, which is merely the start of a stored name and must not match.
    for (const Case& c : {Case{"A.TXT", "a.txt"}, Case{"b\\X.raw", "B\\X.RAW"}, Case{"B\\Y.RAW", "b\\y.raw"},
                          Case{"c.txt", "C.TXT"}, Case{"D.TXT", nullptr}, Case{"", nullptr}, Case{"B\\X.RA", nullptr}}) {
        int index = archive.findEntry(c.name);
        if (c.found == nullptr)
            EXPECT_EQ(index, -1) << c.name;
        else
            EXPECT_TRUE(index >= 0 && std::string(archive.entry(index).name) == c.found) << c.name;
    }
}

TEST_F(KegReaderTest, KeepsNamesThatDifferInCaseSideBySide)
{
    kegtest::writeFile("a.keg", casktest::makeKeg2("", {{"M.TXT", "1"}, {"x.txt", "2"}, {"A.TXT", "3"}, {"X.TXT", "4"}}));
    CKegFile archive;
    ASSERT_TRUE(archive.mount("a.keg"));
    std::vector<std::string> names = sortedNames(archive);
    EXPECT_EQ(names[0], "A.TXT");
    EXPECT_EQ(names[1], "M.TXT");
    // Two entries equal "X.txt" when case is ignored, and their order among themselves is left
    // open. Either index, 2 or 3, is accepted, and the name is compared without case.
    int index = archive.findEntry("X.txt");
    ASSERT_GE(index, 2);
    EXPECT_TRUE(platform::equalIgnoringCase(archive.entry(index).name, "x.txt"));
}

TEST_F(KegReaderTest, AddressesAuditRecordsFromTheLastEntryInFileOrder)
{
    // Entry 0 of the directory sorts last but its data lies first; entry 1
    // sorts first and its data ends where the audit records begin.
    std::vector<Keg2Member> members = {{"ZULU.TXT", "zulu data"}, {"ALPHA.TXT", "al"}};
    std::string bytes = casktest::makeKeg2("", members, {{"ann", 5, 1, "ZULU.TXT"}}, {0, 1});
    kegtest::writeFile("a.keg", bytes);
    CKegFile archive;
    ASSERT_TRUE(archive.mount("a.keg"));
    // The header and directory end at 136, the names at 155, the data of ZULU.TXT at 164 and that
    // of ALPHA.TXT at 166, where the record begins. Counting from the entry that sorts last would
    // give 164 and read the record two bytes too early.
    EXPECT_EQ(archive.auditStart(), static_cast<int64_t>(bytes.size()) - casklook::kAuditRecordSize);
    KegAuditRecord record;
    archive.getAuditRecord(0, record);
    EXPECT_EQ(record.userName(), "ann");
    EXPECT_EQ(record.action, 1);
}

// The names table runs from the directory's end to entry 0's data: S bytes for N entries.
TEST_F(KegReaderTest, HoldsTheNamesTableSizeToItsLimits)
{
    struct Case {
        int entries;
        size_t tableSize;
        bool mounts;
    };
    // With two entries, a table of 1 byte is too small to hold a terminator for each name and 513
    // bytes are too many, while 2 and 512 are the accepted ends of the range.
    for (const Case& c : {Case{2, 1, false}, Case{2, 2, true}, Case{2, 512, true}, Case{2, 513, false},
                          Case{1, 0, false}, Case{1, 1, true}, Case{3, 2, false}}) {
        std::vector<Keg2Member> members;
        for (int i = 0; i < c.entries; ++i) members.push_back({"", "d"});
        std::string bytes = casktest::makeKeg2("", members);
        // Replace the table (one NUL per name) by one of the wanted size, keeping every name at offset 0.
        const size_t tableStart = 96 + 20 * static_cast<size_t>(c.entries);
        bytes.replace(tableStart, static_cast<size_t>(c.entries), std::string(c.tableSize, '\0'));
        for (int i = 0; i < c.entries; ++i) {
            // Entry i starts at 96 + 20 * i, here counted back from the table. Its first field is
            // the name's offset and the one at + 8 the data's offset. For two entries and S = 512,
            // the data offsets become 136 + 512 = 648 and 649, as each member has one byte. The
            // CRC is not made anew, so mounting must not depend on it.
            casktest::patch32(bytes, tableStart - 20 * static_cast<size_t>(c.entries - i), 0);
            casktest::patch32(bytes, tableStart - 20 * static_cast<size_t>(c.entries - i) + 8,
                              static_cast<uint32_t>(tableStart + c.tableSize + static_cast<size_t>(i)));
        }
        kegtest::writeFile("s.keg", bytes);
        CKegFile archive;
        EXPECT_EQ(archive.mount("s.keg"), c.mounts) << c.entries << " entries, S = " << c.tableSize;
    }
}

TEST_F(KegReaderTest, RefusesDamagedKeg2ArchivesAndStaysEmpty)
{
    const std::string good = casktest::makeKeg2("V", {{"A.TXT", "aaaa"}, {"B.TXT", "bb"}}, {{"u", 1, 0, "A.TXT"}});
    // Directory at 96 (two entries), names table at 136 ("A.TXT\0B.TXT\0"), data at 148.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // The entry count lies at 88 and the audit count at 92. In a directory entry the name offset
    // comes first, the size at + 4 and the data offset at + 8. The names table holds 12 bytes, so
    // 11 is the last valid name offset and 12 the first refused. Changing entry 0's data offset
    // also moves the end of the names table.
    const Case cases[] = {
            {"no entries", 88, 0},
            {"a negative entry count", 88, 0xFFFFFFFF},
            {"a directory beyond the file", 88, 100000},
            {"a negative audit count", 92, 0xFFFFFFFF},
            {"audit records beyond the file", 92, 2},
            {"a name offset before the table", 96, 0xFFFFFFFF},
            {"a name offset at the table's end", 96 + 20, 12},
            {"a member beyond the file", 96 + 4, 1000},
            {"a negative member size", 96 + 4, 0xFFFFFFFF},
            {"a negative member offset", 96 + 20 + 8, 0x80000000},
            {"a names table beyond the file", 96 + 8, 100000},
    };
    kegtest::writeFile("good.keg", good);
    for (const Case& c : cases) {
        std::string bytes = good;
        casktest::patch32(bytes, c.offset, c.value);
        kegtest::writeFile("bad.keg", bytes);
        CKegFile archive;
        // A good archive is mounted first, so the checks below show that a failed mount drops the
        // former contents. A fresh object would be empty anyway.
        ASSERT_TRUE(archive.mount("good.keg"));
        EXPECT_FALSE(archive.mount("bad.keg")) << c.what;
        EXPECT_FALSE(archive.isMounted()) << c.what;
        EXPECT_EQ(archive.entryCount(), 0) << c.what;
        EXPECT_EQ(archive.auditCount(), 0) << c.what;
        EXPECT_EQ(archive.version(), casklook::kVersionNone) << c.what;
        EXPECT_EQ(archive.archivePath(), "") << c.what;
    }
    // The lengths leave only the signature, part of the 96-byte header, the header less one byte,
    // and a names table that lacks its last byte, as the data begins at 148.
    for (size_t length : {4u, 50u, 95u, 147u}) {
        kegtest::writeFile("short.keg", good.substr(0, length));
        CKegFile archive;
        EXPECT_FALSE(archive.mount("short.keg")) << length << " bytes";
    }
    CKegFile archive;
    EXPECT_TRUE(archive.mount("good.keg"));
    EXPECT_FALSE(archive.mount("missing.keg"));
    EXPECT_FALSE(archive.isMounted());
}

TEST_F(KegReaderTest, RefusesAKegVolumeNameWithoutATerminator)
{
    // The name runs into the CRC bytes, and those hold no zero byte either.
    std::string bytes = kegtest::makeKeg(std::string(80, 'V'), {{"A.TXT", "a"}});
    kegtest::writeFile("v.keg", bytes);
    CKegFile archive;
    EXPECT_FALSE(archive.mount("v.keg"));
}

TEST_F(KegReaderTest, TheCrcCheckFailsForAnyChangedByteAndWithoutAnArchive)
{
    const std::string keg2 = casktest::makeKeg2("V", kMembers, {{"u", 1, 0, "A"}});
    const std::string keg = casktest::makeKegWithCrc("V", {{"A.TXT", "abc"}});
    CKegFile archive;
    EXPECT_FALSE(archive.verifyCRC());
    struct Case {
        const std::string* bytes;
        size_t firstChecked;
    };
    // The checked range begins right after the CRC field in KEG (84) and at byte 8 in KEG2.
    // Changing its first and its last byte shows that both ends are covered.
    for (const Case& c : {Case{&keg2, 8}, Case{&keg, 84}}) {
        kegtest::writeFile("c.keg", *c.bytes);
        ASSERT_TRUE(archive.mount("c.keg"));
        EXPECT_TRUE(archive.verifyCRC());
        for (size_t at : {c.firstChecked, c.bytes->size() - 1}) {
            std::string flipped = *c.bytes;
            flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
            // The file changes under the mounted archive, without a new mount. verifyCRC must
            // therefore read the file again and not rely on what mount kept.
            kegtest::writeFile("c.keg", flipped);
            EXPECT_FALSE(archive.verifyCRC()) << "byte " << at;
        }
        // A file that is gone makes the check return false. The calls in the next test end the
        // program in the same situation.
        std::filesystem::remove("c.keg");
        EXPECT_FALSE(archive.verifyCRC());
    }
}

TEST_F(KegReaderTest, BadIndexesAndVanishedArchivesAreFatal)
{
    kegtest::writeFile("a.keg", casktest::makeKeg2("", kMembers, {{"u", 1, 0, "A"}}));
    CKegFile archive;
    ASSERT_TRUE(archive.mount("a.keg"));
    KegAuditRecord record;
    // kMembers gives indexes 0 to 2, so 3 and -1 are the nearest invalid ones on either side.
    // exitCodeOf hands back the exit code and the test goes on, so the boxes of the five calls add
    // up in order.
    EXPECT_EQ(casktest::exitCodeOf([&] { archive.computeOneFileCRC(3); }), 1);
    EXPECT_EQ(casktest::exitCodeOf([&] { archive.computeOneFileCRC(-1); }), 1);
    EXPECT_EQ(casktest::exitCodeOf([&] { archive.getAuditRecord(1, record); }), 1);
    std::filesystem::remove("a.keg");
    EXPECT_EQ(casktest::exitCodeOf([&] { archive.computeOneFileCRC(0); }), 1);
    EXPECT_EQ(casktest::exitCodeOf([&] { archive.getAuditRecord(0, record); }), 1);
    const std::string where = path("a.keg");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"CKegFile::computeOneFileCRC - invalid index",
                                                    "CKegFile::computeOneFileCRC - invalid index",
                                                    "CKegFile::getAuditRecord - invalid index.  Keg not mounted?",
                                                    "CKegFile::computeOneFileCRC - can't open " + where,
                                                    "CKegFile::getAuditRecord - can't open " + where}));
    for (const auto& box : boxes()) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, platform::MessageBoxIcon::Warning);
    }
}

TEST(CasklookFatalError, ShowsTheErrorBoxAndEndsWithExitCodeOne)
{
    // The check runs in a child process, and the pattern is matched against what that process
    // writes to stderr. The brackets are escaped because they would otherwise form a character
    // class.
    EXPECT_EXIT(casklook::fatalError("Can't mount %s", "x.keg"), ::testing::ExitedWithCode(1),
                "\\[Error\\] Can't mount x.keg");
}

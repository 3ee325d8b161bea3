/*
 * Covers CKegManager and the free functions kegOpen, kegClose and kegFileExists that work through
 * the global gKegManager. Constructing a manager makes it the global one, mount adds archives to
 * an ordered search list, and reads then try the archives before falling back to the disk, while
 * writes go straight to the disk. Streams from kegOpen go back through kegClose, which keeps
 * archive handles for reuse; the later tests check when such handles are shared, evicted or
 * dropped after an unmount.
 */
#include "foundation/archives/keg_manager.h"

#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "keg_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

using kegtest::Member;

namespace {

class KegManagerTest : public kegtest::ScratchFolder {};

// The count is an upper limit, so asking for 100 bytes of a 9-byte disk file returns 9. For an
// archive member it must be the exact size, or the bytes that follow it are read as well. A null
// stream becomes "<null>" and shows up as a plain mismatch.
std::string readMember(FILE* file, size_t count)
{
    return file ? kegtest::readAll(file, count) : "<null>";
}

// Joins the volume names in search order, so one string comparison checks the whole list.
std::string archiveOrder(const CKegManager& keg)
{
    std::string order;
    for (size_t i = 0; i < keg.getArchiveCount(); ++i)
        order += std::string(order.empty() ? "" : " ") + keg.getArchive(i)->getVolumeName();
    return order;
}

}  // namespace

// Managers nest like a stack: each remembers the one it replaced and puts it back. After an
// explicit release, the destructor must not disturb the global again, which the last check
// confirms.
TEST_F(KegManagerTest, BecomesTheGlobalManagerUntilReleased)
{
    CKegManager* before = gKegManager;
    {
        CKegManager keg;
        EXPECT_EQ(gKegManager, &keg);
        {
            CKegManager inner;
            EXPECT_EQ(gKegManager, &inner);
        }
        EXPECT_EQ(gKegManager, &keg);
        keg.release();
        EXPECT_EQ(gKegManager, before);
    }
    EXPECT_EQ(gKegManager, before);
}

TEST_F(KegManagerTest, ArchivesTaggedLastStayBehindLaterMounts)
{
    kegtest::writeFile("a.kgx", kegtest::makeKgx("A", {{"X.TXT", "from a"}}, kKegOrderLast));
    kegtest::writeFile("b.kgx", kegtest::makeKgx("B", {{"X.TXT", "from b"}}));
    kegtest::writeFile("c.keg", kegtest::makeKeg("C", {{"X.TXT", "from c"}, {"Y.TXT", "c only"}}));
    kegtest::writeFile("d.kgx", kegtest::makeKgx("D", {{"Y.TXT", "from d"}}, kKegOrderLast));

    CKegManager keg;
    for (const char* path : {"a", "b", "c", "d"}) EXPECT_TRUE(keg.mount(path, false));
    // The list grows as A, then B A, then B C A, then B C A D. An untagged archive goes in ahead
    // of the tagged ones, and a tagged one goes to the very end.
    EXPECT_EQ(archiveOrder(keg), "B C A D");

    FILE* x = kegOpen("", "x.txt", "rb");
    // All of a, b and c hold X.TXT; B wins because it is searched first, although A was mounted
    // earlier.
    EXPECT_EQ(readMember(x, 6), "from b");
    kegClose(x);
    FILE* y = kegOpen(nullptr, "Y.TXT", "rb");
    EXPECT_EQ(readMember(y, 6), "c only");
    kegClose(y);
}

TEST_F(KegManagerTest, MountsEachArchiveAndVolumeOnce)
{
    kegtest::writeFile("system/one.kgx", kegtest::makeKgx("Shared Volume", {}));
    kegtest::writeFile("maps/two.kgx", kegtest::makeKgx("SHARED VOLUME", {}));
    kegtest::writeFile("maps/three.kgx", kegtest::makeKgx("THREE", {}));

    CKegManager keg;
    EXPECT_TRUE(keg.mount("system\\one.kgx", false));
    EXPECT_TRUE(keg.mount("SYSTEM\\ONE.KGX", false));
    // A different file with the same volume name, ignoring case, counts as already mounted. The
    // call returns true but adds nothing, so a true result does not mean that this very path is in
    // the list.
    EXPECT_TRUE(keg.mount("maps\\two", false));
    EXPECT_EQ(keg.getArchiveCount(), 1u);
    EXPECT_EQ(keg.findByVolumeName("shared volume"), keg.getArchive(0));
    EXPECT_EQ(keg.findByPath("system\\one.kgx"), keg.getArchive(0));

    // A volume name other than the expected one gives false and must leave nothing mounted, or the
    // next call would not raise the count to 2.
    EXPECT_FALSE(keg.mount("maps\\three", false, "three"));  // expected name compared with case
    EXPECT_TRUE(keg.mount("maps\\three", false, "THREE"));
    EXPECT_EQ(keg.getArchiveCount(), 2u);
}

TEST_F(KegManagerTest, AMissingArchiveIsNeverReportedAsMounted)
{
    // An archive without a volume name is mounted; a missing archive has an
    // empty volume name too and must still be refused.
    kegtest::writeFile("blank.kgx", kegtest::makeKgx("", {}));
    CKegManager keg;
    EXPECT_TRUE(keg.mount("blank", false));
    EXPECT_FALSE(keg.mount("absent", false));
    EXPECT_EQ(keg.getArchiveCount(), 1u);
    // The same missing path that gave false above throws once it is required.
    EXPECT_THROW(keg.mount("absent", true), VRK_WinException);
}

TEST_F(KegManagerTest, MembersHideDiskFilesAndTheDiskIsFoundInAnyCase)
{
    kegtest::writeFile("art/vga.act", "disk palette");
    kegtest::writeFile("Data/D001002/Tile.Raw", "disk tile");
    kegtest::writeFile("ui.kgx", kegtest::makeKgx("UI", {{"ART\\VGA.ACT", "archive palette"}}));

    CKegManager keg;
    ASSERT_TRUE(keg.mount("ui", false));

    FILE* palette = kegOpen("art", "vga.act", "rb");
    EXPECT_EQ(readMember(palette, 15), "archive palette");
    kegClose(palette);
    // The member's 15 bytes are reported, not the 12 of the disk file it hides.
    EXPECT_EQ(keg.getFileSize("art\\vga.act"), 15);
    EXPECT_TRUE(keg.contains("Art\\Vga.Act"));
    EXPECT_TRUE(kegFileExists("ART", "VGA.ACT"));

    FILE* tile = kegOpen("DATA\\d001002", "TILE.RAW", "rb");
    EXPECT_EQ(readMember(tile, 100), "disk tile");
    kegClose(tile);
    EXPECT_EQ(keg.getFileSize("data\\D001002\\tile.raw"), 9);
    // contains looks in archives only, while getFileSize just above also finds the file on disk.
    EXPECT_FALSE(keg.contains("DATA\\D001002\\TILE.RAW"));

    // A name that holds a backslash ignores the folder.
    FILE* named = kegOpen("ignored", "data\\d001002\\tile.raw", "rb");
    EXPECT_EQ(readMember(named, 4), "disk");
    kegClose(named);

    EXPECT_EQ(kegOpen("art", "none.act", "rb"), nullptr);
    EXPECT_EQ(keg.getFileSize("ART\\NONE.ACT"), -1);
    EXPECT_FALSE(kegFileExists("art", "none.act"));

    FILE* direct = kegOpenDirect("art", "vga.act", "rb");
    EXPECT_EQ(readMember(direct, 15), "archive palette");
    // A stream from kegOpenDirect belongs to the caller and is closed with fclose, not handed back
    // through kegClose.
    std::fclose(direct);
}

TEST_F(KegManagerTest, WritesGoToTheDiskAndNeverTouchTheArchive)
{
    const std::string archive = kegtest::makeKgx("W", {{"WORLD\\EDITTEMP.SIT", "old situation"}});
    kegtest::writeFile("w.kgx", archive);
    // The folder must exist beforehand for the write below; its lower-case name is matched, and
    // only the new file takes the upper-cased spelling.
    std::filesystem::create_directories("world");

    CKegManager keg;
    ASSERT_TRUE(keg.mount("w", false));
    FILE* out = kegOpen("world", "edittemp.sit", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    kegClose(out);

    EXPECT_EQ(kegtest::readFile("w.kgx"), archive);
    EXPECT_EQ(kegtest::readFile("world/EDITTEMP.SIT"), "new");  // the upper-cased name is created
    FILE* in = kegOpen("world", "edittemp.sit", "rb");            // reading still finds the member
    EXPECT_EQ(readMember(in, 13), "old situation");
    kegClose(in);

    // A read-write open of a member goes to the archive file read-only.
    FILE* update = keg.open("WORLD\\EDITTEMP.SIT", "r+b");
    ASSERT_NE(update, nullptr);
    // The stream was opened read-only in spite of "r+b", so the write fails at once and the
    // archive bytes stay as they were.
    EXPECT_EQ(std::fputc('X', update), EOF);
    std::fclose(update);
    EXPECT_EQ(kegtest::readFile("w.kgx"), archive);
}

TEST_F(KegManagerTest, ReusesArchiveHandlesAndGivesConcurrentReadersTheirOwn)
{
    kegtest::writeFile("h.kgx", kegtest::makeKgx("H", {{"A", "aaaa"}, {"B", "bbbb"}}));
    CKegManager keg;
    ASSERT_TRUE(keg.mount("h", false));

    FILE* first = kegOpen("", "a", "rb");
    FILE* second = kegOpen("", "b", "rb");
    ASSERT_NE(first, nullptr);
    // Two readers of the same archive need separate streams, since a shared one would have a
    // single file position and each read would move the other's.
    EXPECT_NE(first, second);
    EXPECT_EQ(readMember(second, 4), "bbbb");
    EXPECT_EQ(readMember(first, 4), "aaaa");
    // Leaves the stream in the worst state for reuse: at the end of the archive with the
    // end-of-file flag set. Without a fresh seek the next reader would get nothing.
    std::fseek(first, 0, SEEK_END);
    std::fgetc(first);  // leave it at end of file
    kegClose(first);
    kegClose(second);
    EXPECT_EQ(keg.getOpenFileCount(), 2u);

    // The idle handle comes back, positioned at the new member, end of file cleared.
    FILE* again = kegOpen("", "b", "rb");
    EXPECT_TRUE(again == first || again == second);
    EXPECT_FALSE(std::feof(again));
    EXPECT_EQ(readMember(again, 4), "bbbb");
    // A different mode does not share the handle.
    FILE* text = kegOpen("", "a", "rt");
    EXPECT_NE(text, first);
    EXPECT_NE(text, second);
    kegClose(again);
    kegClose(text);
    // Two "rb" handles and one "rt" handle are all still open: the count includes idle handles,
    // not just those in use.
    EXPECT_EQ(keg.getOpenFileCount(), 3u);
}

TEST_F(KegManagerTest, KeepsAtMostFiftyIdleHandlesAndClosesTheOldestFirst)
{
    kegtest::writeFile("k0.kgx", kegtest::makeKgx("K0", {{"M", "k0"}}));
    CKegManager keg;
    ASSERT_TRUE(keg.mount("k0", false));
    // 51 concurrent readers: the cache grows past 50 while nothing is idle.
    std::vector<FILE*> busy;
    // None of these may be closed to make room, because every one is in use; the limit of 50 gives
    // way instead.
    for (int i = 0; i < 51; ++i) busy.push_back(kegOpen("", "M", "rb"));
    EXPECT_EQ(keg.getOpenFileCount(), 51u);
    for (FILE* file : busy) EXPECT_EQ(readMember(file, 2), "k0");
    for (FILE* file : busy) kegClose(file);

    // Idle now: the next new handle (another mode) first closes the least recently stamped one.
    FILE* other = kegOpen("", "M", "rt");
    // One idle handle is closed and one is added, so 51 - 1 + 1 leaves the total unchanged.
    EXPECT_EQ(keg.getOpenFileCount(), 51u);
    kegClose(other);
    FILE* reused = kegOpen("", "M", "rb");
    EXPECT_EQ(reused, busy[1]);  // busy[0], the oldest, was closed; the first idle match is reused
    kegClose(reused);
}

TEST_F(KegManagerTest, UnmountRemovesTheArchiveAndItsIdleHandles)
{
    // Being static, the counter can be used by the hook's lambda without a capture. It also
    // outlives a run of the test, hence the reset on the next line.
    static int flushes;
    flushes = 0;
    gKegUnmountHook = [] { ++flushes; };

    kegtest::writeFile("u.kgx", kegtest::makeKgx("U", {{"A", "1"}, {"B", "2"}}));
    kegtest::writeFile("b.txt", "disk b");
    CKegManager keg;
    ASSERT_TRUE(keg.mount("u", false));
    FILE* idle = kegOpen("", "A", "rb");
    FILE* busy = kegOpen("", "B", "rb");
    kegClose(idle);
    ASSERT_EQ(keg.getOpenFileCount(), 2u);

    // The archive was mounted as "u"; unmount finds it by its full upper-cased path.
    keg.unmount("U.KGX");
    EXPECT_EQ(keg.getArchiveCount(), 0u);
    EXPECT_EQ(keg.getOpenFileCount(), 1u);  // the busy handle stays until it is given back
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(readMember(busy, 1), "2");
    kegClose(busy);

    FILE* disk = kegOpen("", "b.txt", "rb");
    EXPECT_EQ(readMember(disk, 6), "disk b");
    kegClose(disk);
    // The hook is global, so it is cleared before other tests unmount anything.
    gKegUnmountHook = nullptr;
}

// An archive rebuilt while unmounted (a new file renamed over the old one)
// must be read afresh after the remount, whatever case the paths were written in.
TEST_F(KegManagerTest, ARemountedRebuiltArchiveIsReadAfresh)
{
    std::filesystem::create_directories("system");
    kegtest::writeFile("system/scn.kgx", kegtest::makeKgx("SCN", {{"A", "old contents"}, {"B", "old b"}}));
    CKegManager keg;
    ASSERT_TRUE(keg.mount("System\\Scn.kgx", false));
    FILE* first = kegOpen("", "A", "rb");
    EXPECT_EQ(readMember(first, 12), "old contents");
    kegClose(first);
    FILE* held = kegOpen("", "B", "rb");  // still busy across the rebuild

    keg.unmount("system\\scn.kgx");
    EXPECT_EQ(keg.getArchiveCount(), 0u);
    kegtest::writeFile("system/scn.tmp", kegtest::makeKgx("SCN", {{"A", "new contents"}, {"B", "new b"}}));
    // Renaming puts a new file under the old name and leaves the old file's contents alone, which
    // the held stream relies on. Writing over the archive in place would change the bytes under
    // it.
    std::filesystem::rename("system/scn.tmp", "system/scn.kgx");
    ASSERT_TRUE(keg.mount("SYSTEM\\SCN.KGX", false));

    FILE* again = kegOpen("", "A", "rb");
    EXPECT_EQ(readMember(again, 12), "new contents");
    kegClose(again);
    EXPECT_EQ(readMember(held, 5), "old b");  // the old file stays readable until given back
    kegClose(held);
    // The held handle has just been given back, with the same path and mode as this request. It
    // must not be reused: both builds have the same layout, so a stale handle would quietly return
    // "old b".
    FILE* other = kegOpen("", "B", "rb");
    EXPECT_EQ(readMember(other, 5), "new b");
    kegClose(other);
}

TEST_F(KegManagerTest, WithoutAManagerEverythingIsOnDisk)
{
    kegtest::writeFile("Art/Vga.Act", "disk");
    kegtest::writeFile("art.kgx", kegtest::makeKgx("ART", {{"ART\\VGA.ACT", "archive"}}));
    CKegManager keg;
    ASSERT_TRUE(keg.mount("art", false));
    keg.release();
    // release has already restored the earlier manager, which need not be null, so it is saved and
    // cleared to reach the case with no manager at all.
    CKegManager* saved = gKegManager;
    gKegManager = nullptr;

    FILE* file = kegOpen("art", "vga.act", "rb");
    // The archive is still mounted in keg, but with no global manager kegOpen does not consult it
    // and the disk copy is read.
    EXPECT_EQ(readMember(file, 10), "disk");
    kegClose(file);
    EXPECT_TRUE(kegFileExists("ART", "VGA.ACT"));
    EXPECT_EQ(kegOpen("art", "none", "rb"), nullptr);

    gKegManager = saved;
}

// The path is joined without changing case, and an empty or null folder adds no leading backslash.
// A name that already holds a backslash is taken whole.
TEST(KegPath, JoinsFolderAndNameUnlessTheNameHasAFolder)
{
    EXPECT_EQ(kegMakePath("world", "edittemp.sit"), "world\\edittemp.sit");
    EXPECT_EQ(kegMakePath("", "edittemp.sit"), "edittemp.sit");
    EXPECT_EQ(kegMakePath(nullptr, "edittemp.sit"), "edittemp.sit");
    EXPECT_EQ(kegMakePath("world", "art\\vga.act"), "art\\vga.act");
}

TEST_F(KegManagerTest, AFolderIsNoFile)
{
    std::filesystem::create_directories("system/modules");
    EXPECT_FALSE(kegFileExists("system", "modules"));
    // On POSIX systems fopen in a read mode can succeed on a directory, so a successful open alone
    // does not prove that the name is a file.
    EXPECT_EQ(kegOpen("system", "MODULES", "rb"), nullptr);
    CKegManager keg;
    EXPECT_EQ(keg.getFileSize("system\\modules"), -1);
}

/*
 * Checks the lookup of loose files in the test's folder, where names match without regard to case
 * and a backslash separates folders. The first test writes one file with a known time and asks for
 * it through lookupFile, fileLength and fileTime. The second sets a time and reads both times back
 * with stat.
 */
#include "casklook/file_info.h"

#include "casklook_test_util.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

class FileInfoTest : public casktest::CasklookTest {};

}  // namespace

TEST_F(FileInfoTest, LooksFilesUpWhateverTheCaseOfTheirNames)
{
    kegtest::writeFile("Data/Tile.RAW", "twelve bytes");
    ASSERT_TRUE(casklook::setFileTime(path("Data/Tile.RAW"), 1000000000));
    casklook::KegFileInfo info;
    info.name = "data\\tile.raw";
    ASSERT_TRUE(casklook::lookupFile(info));
    EXPECT_EQ(info.path, path("Data/Tile.RAW"));
    EXPECT_EQ(info.offset, 0);
    EXPECT_EQ(info.size, 12);
    EXPECT_EQ(info.inArchive, 0);
    EXPECT_EQ(info.time, 1000000000);
    EXPECT_EQ(info.archiveTime, 1000000000);

    // An empty name and the name of a folder are refused just as a missing file is.
    for (const char* name : {"", "data\\none.raw", "data"}) {
        casklook::KegFileInfo missing;
        missing.name = name;
        EXPECT_FALSE(casklook::lookupFile(missing)) << name;
    }

    EXPECT_EQ(casklook::fileLength("data", "TILE.raw"), 12);
    EXPECT_EQ(casklook::fileLength("", "Data/Tile.RAW"), 12);
    EXPECT_EQ(casklook::fileLength("data", "none"), -1);
    EXPECT_EQ(casklook::fileTime("DATA", "tile.raw"), 1000000000);
    EXPECT_EQ(casklook::fileTime("DATA", "none"), 0);
}

TEST_F(FileInfoTest, SettingTheTimeKeepsTheAccessTime)
{
    kegtest::writeFile("f.txt", "x");
    // utimensat takes the access time first and the modification time second, so 123456 must
    // survive and 654321 must be replaced.
    struct timespec times[2] = {{123456, 0}, {654321, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "f.txt", times, 0), 0);
    ASSERT_TRUE(casklook::setFileTime("f.txt", 1234567890));
    struct stat status;
    ASSERT_EQ(::stat("f.txt", &status), 0);
    EXPECT_EQ(status.st_mtime, 1234567890);
    EXPECT_EQ(status.st_atime, 123456);
    EXPECT_FALSE(casklook::setFileTime("none.txt", 1));
}

/*
 * Checks how names written with backslashes and in any letter case are matched to real files on a
 * case-sensitive disk. Most tests build a small tree in a temporary folder and compare the
 * resolved path with the spelling on disk. The PathAfterChange tests resolve a name first, change
 * the folder, and resolve again, so that anything remembered from the first reading would show if
 * it were stale. The rest cover folder creation, listing, search patterns and the checks that keep
 * names from leaving their folder.
 */
#include "platform/path.h"

#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::CurrentFolder;
using test_support::TempFolder;

TEST(Path, ResolvesExistingComponentsWhateverTheirCase)
{
    TempFolder root;
    root.write("data/D001002/x.tga", "t");
    root.write("system/zav.ini", "i");

    struct Case {
        const char* name;
        const char* expected;  // relative to the root
    };
    // Separators become '/', and repeated ones and "." vanish, but ".." is kept as written. In
    // "Data\NEW\data" the last part stays "data" because its parent is missing, so there is no
    // folder to match it in.
    const Case cases[] = {
        {"DATA\\d001002\\X.TGA", "data/D001002/x.tga"},
        {"data/d001002/x.TGA", "data/D001002/x.tga"},
        {".\\System\\\\ZAV.INI", "system/zav.ini"},
        // Missing components, and all after them, keep the case given.
        {"DATA\\d001002\\New\\Y.TGA", "data/D001002/New/Y.TGA"},
        {"Data\\NEW\\data", "data/NEW/data"},
        {"system\\..\\DATA", "system/../data"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::resolvePath(c.name, root.str()), root.str() + "/" + c.expected) << c.name;
    }
    // A name that starts with a separator ignores the root.
    EXPECT_EQ(platform::resolvePath(root.str() + "\\DATA", "/nowhere"), root.str() + "/data");

    // Without a root the result stays relative to the current folder, and a name that reduces to
    // nothing becomes ".".
    CurrentFolder inside(root.str());
    EXPECT_EQ(platform::resolvePath("DATA\\d001002\\X.TGA"), "data/D001002/x.tga");
    EXPECT_EQ(platform::resolvePath(".\\"), ".");
}

TEST(Path, PrefersTheExactSpellingThenTheSmallest)
{
    TempFolder root;
    root.write("data/a", "");
    root.write("Data/b", "");
    EXPECT_EQ(platform::resolvePath("data", root.str()), root.str() + "/data");
    EXPECT_EQ(platform::resolvePath("Data", root.str()), root.str() + "/Data");
    // Neither spelling is exact, so the smaller in byte order wins: 'D' is 0x44 and 'd' is 0x64,
    // which puts "Data" before "data".
    EXPECT_EQ(platform::resolvePath("DATA", root.str()), root.str() + "/Data");
}

// Folders whose names were read once are remembered; these cases change a
// folder after a name was resolved in it and check that the next resolution
// sees the change. Each runs with the folder just written (changed in the
// same instant as the reading) and with its time set an hour back (long
// unchanged, as installed data is).
enum class FolderAge { kJustWritten, kLongUnchanged };

class PathAfterChange : public ::testing::TestWithParam<FolderAge> {
protected:
    TempFolder root;

    // Makes the folder look unchanged for an hour when the case asks for it.
    void settle(const std::string& folder) const
    {
        // The just-written case leaves the time alone, so a change may follow the reading within
        // the same tick of the file system's clock.
        if (GetParam() != FolderAge::kLongUnchanged) return;
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        // Entry 0 is the access time and entry 1 the modification time; both go back 3600 seconds.
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, root.file(folder).c_str(), times, 0), 0);
    }
    // Runs a shell command in the folder as another process.
    void shell(const std::string& command) const
    {
        // The shell makes the change outside this program, so the program's own file calls cannot
        // have told the resolver about it.
        test_support::ProgramRun run;
        run.program = "/bin/sh";
        run.args = {"-c", command};
        run.folder = root.str();
        const test_support::ProgramResult result = test_support::runProgram(run);
        ASSERT_EQ(result.exitCode, 0) << command << ": " << result.err;
    }
    std::string resolve(const char* name) const
    {
        // Drops the root and the separator after it, so the cases compare names such as
        // "Data/Old.dat".
        const std::string path = platform::resolvePath(name, root.str());
        return path.substr(root.str().size() + 1);
    }
};

TEST_P(PathAfterChange, FindsFilesCreatedAfterTheFolderWasRead)
{
    root.write("Data/Old.dat", "");
    settle("Data");
    ASSERT_EQ(resolve("DATA\\OLD.DAT"), "Data/Old.dat");
    // A miss returns the name as given. It is asked for before the file exists so that a
    // remembered miss would fail the check after the creation.
    ASSERT_EQ(resolve("DATA\\MINE.DAT"), "Data/MINE.DAT");

    // By this program.
    std::FILE* file = std::fopen(root.file("Data/Mine.Dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(resolve("DATA\\MINE.DAT"), "Data/Mine.Dat");
    // "data" is matched to the existing "Data", while "Sub" is new and keeps its case.
    ASSERT_TRUE(platform::createDirectories("data\\Sub", root.str()));
    EXPECT_EQ(resolve("DATA\\SUB"), "Data/Sub");

    // By another process.
    settle("Data");
    // The file and the folder made above changed the folder's time, so it was settled again before
    // this reading.
    ASSERT_EQ(resolve("DATA\\THEIRS.DAT"), "Data/THEIRS.DAT");
    shell("touch Data/Theirs.Dat");
    EXPECT_EQ(resolve("DATA\\THEIRS.DAT"), "Data/Theirs.Dat");
}

TEST_P(PathAfterChange, FindsARenamedFileByItsNewNameOnly)
{
    root.write("Data/First.dat", "");
    root.write("Data/Second.dat", "");
    settle("Data");
    ASSERT_EQ(resolve("data\\FIRST.DAT"), "Data/First.dat");

    ASSERT_EQ(std::rename(root.file("Data/First.dat").c_str(), root.file("Data/Renamed.dat").c_str()), 0);
    // The old name matches nothing now and comes back in the case given, like any missing
    // component.
    EXPECT_EQ(resolve("data\\FIRST.DAT"), "Data/FIRST.DAT");
    EXPECT_EQ(resolve("data\\RENAMED.DAT"), "Data/Renamed.dat");

    // Repeats the rename from another process, with the folder read again just before it.
    settle("Data");
    ASSERT_EQ(resolve("data\\SECOND.DAT"), "Data/Second.dat");
    shell("mv Data/Second.dat Data/Moved.dat");
    EXPECT_EQ(resolve("data\\SECOND.DAT"), "Data/SECOND.DAT");
    EXPECT_EQ(resolve("data\\MOVED.DAT"), "Data/Moved.dat");
}

TEST_P(PathAfterChange, SpellingsAddedOrRemovedChangeTheChoiceAsOnAFirstReading)
{
    // In byte order "DATA" < "DaTa" < "Data" < "data".
    root.write("Folder/Data", "");
    root.write("Folder/data", "");
    settle("Folder");
    // "DAta" is never an exact spelling here, so each answer to it shows which existing spelling
    // is the smallest at that moment.
    ASSERT_EQ(resolve("folder\\DAta"), "Folder/Data");
    EXPECT_EQ(resolve("folder\\data"), "Folder/data");

    shell("touch Folder/DaTa");
    // "DaTa" sorts before "Data" because 'T' is 0x54 and 't' is 0x74. Asking for "Data" still
    // finds the exact spelling.
    EXPECT_EQ(resolve("folder\\DAta"), "Folder/DaTa");
    EXPECT_EQ(resolve("folder\\Data"), "Folder/Data");

    root.write("Folder/DATA", "");
    EXPECT_EQ(resolve("folder\\DAta"), "Folder/DATA");

    settle("Folder");
    ASSERT_EQ(resolve("folder\\DAta"), "Folder/DATA");
    shell("rm Folder/DATA Folder/DaTa");
    // With the two smaller spellings removed, the choice falls back to "Data".
    EXPECT_EQ(resolve("folder\\DAta"), "Folder/Data");
}

TEST_P(PathAfterChange, AFolderReplacedByAnotherOfTheSameNameIsReadAnew)
{
    // Moved away, or removed (its number on disk may then come back).
    const char* const replacements[] = {"mv Data Gone && mkdir Data && touch Data/Two.dat",
                                        "rm -r Data && mkdir Data && touch Data/Two.dat"};
    for (const char* replace : replacements) {
        // Clears what the pass before left. If "Gone" were still there, mv would put "Data" inside
        // it instead of renaming it.
        std::filesystem::remove_all(root.path() / "Data");
        std::filesystem::remove_all(root.path() / "Gone");
        root.write("Data/One.dat", "");
        settle("Data");
        ASSERT_EQ(resolve("DATA\\ONE.DAT"), "Data/One.dat") << replace;
        ASSERT_EQ(resolve("DATA\\TWO.DAT"), "Data/TWO.DAT") << replace;
        shell(replace);
        // The new folder is given an old time as well, so in the long-unchanged case its age does
        // not tell it from the one it replaced.
        settle("Data");
        // The answers swap: One.dat went with the old folder, and Two.dat exists only in the new
        // one.
        EXPECT_EQ(resolve("DATA\\ONE.DAT"), "Data/ONE.DAT") << replace;
        EXPECT_EQ(resolve("DATA\\TWO.DAT"), "Data/Two.dat") << replace;
    }
}

TEST_P(PathAfterChange, AFolderReachedByTwoNamesSeesChangesUnderBoth)
{
    root.write("Data/Old.dat", "");
    settle("Data");
    // Makes the root the current folder, so "Data" is reached by a full path through resolve and
    // by a relative one through resolvePath without a root.
    CurrentFolder inside(root.str());
    ASSERT_EQ(resolve("DATA\\NEW.DAT"), "Data/NEW.DAT");
    ASSERT_EQ(platform::resolvePath("DATA\\NEW.DAT"), "Data/NEW.DAT");
    root.write("Data/New.dat", "");
    EXPECT_EQ(resolve("DATA\\NEW.DAT"), "Data/New.dat");
    EXPECT_EQ(platform::resolvePath("DATA\\NEW.DAT"), "Data/New.dat");
    std::filesystem::remove(root.path() / "Data/New.dat");
    // The relative name is asked first this time and the full one first after the creation, so
    // neither can rely on the other having noticed the change.
    EXPECT_EQ(platform::resolvePath("DATA\\NEW.DAT"), "Data/NEW.DAT");
    EXPECT_EQ(resolve("DATA\\NEW.DAT"), "Data/NEW.DAT");
}

TEST_P(PathAfterChange, AChildProcessLeavesTheParentsViewOfChangesWhole)
{
    root.write("Data/Old.dat", "");
    settle("Data");
    ASSERT_EQ(resolve("DATA\\NEW.DAT"), "Data/NEW.DAT");
    root.write("Data/New.dat", "");
    settle("Data");
    // The child looks at the folder after the change and before the parent.
    const pid_t child = ::fork();
    // Descriptors opened before a fork are shared with the child, so whatever the child reads from
    // one is no longer there for the parent. The child therefore looks first, and the parent must
    // still see the new file.
    ASSERT_GE(child, 0);
    // The result travels back as the exit status. _exit ends the child without running the exit
    // handlers and the rest of the tests a second time.
    if (child == 0) _exit(resolve("DATA\\NEW.DAT") == "Data/New.dat" ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status means something only if the child ended normally and not by a signal, so
    // that is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(resolve("DATA\\NEW.DAT"), "Data/New.dat");
}

// Runs each PathAfterChange test twice, once for each folder age.
INSTANTIATE_TEST_SUITE_P(FolderAges, PathAfterChange,
                         ::testing::Values(FolderAge::kJustWritten, FolderAge::kLongUnchanged));

TEST(Path, CreatesFoldersAndFilesWithTheCaseGiven)
{
    TempFolder root;
    ASSERT_TRUE(platform::createDirectories("Data\\New", root.str()));
    // "DATA\NEW" finds the "Data/New" just made, and the missing "f.txt" keeps its case, so fopen
    // creates the file there.
    std::FILE* file = std::fopen(platform::resolvePath("DATA\\NEW\\f.txt", root.str()).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / "Data/New/f.txt"));

    // Existing folders are reused in their own spelling.
    ASSERT_TRUE(platform::createDirectories("data\\NEW\\Deeper\\Still", root.str()));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "Data/New/Deeper/Still"));
    // A folder that is already there counts as success.
    EXPECT_TRUE(platform::createDirectories("DATA", root.str()));

    // A file in the way is not a folder.
    EXPECT_FALSE(platform::createDirectories("Data\\New\\F.TXT\\sub", root.str()));

    CurrentFolder inside(root.str());
    EXPECT_TRUE(platform::createDirectories("World"));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "World"));
}

TEST(Path, ConfinesNamesFromDataFiles)
{
    struct Case {
        std::string name;
        bool confined;
    };
    // A name is refused if it starts with a separator, has a part that is exactly "..", starts
    // with one letter and a colon, or holds a zero byte. So "c:x" is refused, but "1:x", "ab:c"
    // and "a\..b\c.." pass.
    const Case cases[] = {
        {"models\\sphere.bin", true},
        {"ART/VGA.ACT", true},
        {".\\art\\.\\x", true},
        {"a\\..b\\c..", true},
        {"1:x", true},
        {"ab:c", true},
        {"", true},
        {"\\system\\zav.ini", false},
        {"/etc/passwd", false},
        {"C:\\x", false},
        {"c:x", false},
        {"Z:", false},
        {"..\\x", false},
        {"a\\..\\b", false},
        {"a/..", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isConfinedName(c.name), c.confined) << c.name;
}

TEST(Path, BareFileNamesHaveNoFolderPart)
{
    struct Case {
        std::string name;
        bool bare;
    };
    // Stricter than isConfinedName: separators and the empty name are refused too, while dots
    // inside a name, as in "a..b.bin", are allowed.
    const Case cases[] = {
        {"plan00h.bin", true}, {"a..b.bin", true},  {"", false},       {"a/b.bin", false},
        {"a\\b.bin", false},   {"C:x.bin", false},  {"..", false},     {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isBareFileName(c.name), c.bare) << c.name;
}

TEST(Path, ListsAFolderInNameOrder)
{
    TempFolder root;
    root.write("Aircraft/c172.kgx", "");
    root.write("Aircraft/C172/C172.KGX", "");
    root.write("Aircraft/OLDKGX", "");
    std::filesystem::create_symlink("C172", root.path() / "Aircraft/link");

    // Four entries are expected, because the file inside C172 is not listed. The order is by byte,
    // which puts capitals before small letters: "OLDKGX" comes before "c172.kgx".
    std::vector<platform::DirectoryEntry> entries = platform::listDirectory("AIRCRAFT", root.str());
    ASSERT_EQ(entries.size(), 4u);
    const char* names[] = {"C172", "OLDKGX", "c172.kgx", "link"};
    // The link counts as a folder because it leads to one.
    const bool folders[] = {true, false, false, true};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, names[i]);
        EXPECT_EQ(entries[i].isDirectory, folders[i]) << names[i];
    }
    EXPECT_TRUE(platform::listDirectory("missing", root.str()).empty());
    // A file gives an empty list, just as a missing folder does.
    EXPECT_TRUE(platform::listDirectory("aircraft\\c172.kgx", root.str()).empty());
}

TEST(Path, MatchesSearchPatternsAsWindowsDoes)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"C172.KGX", "*.*", true},
        {"OLDKGX", "*.*", true},
        {"c172.kgx", "*.KGX", true},
        {"OLDKGX", "*.KGX", false},
        {"a.kgx.bak", "*.kgx", false},
        {"A.S1", "*.S??", true},
        {"A.S", "*.S??", true},
        {"A.SCF", "*.s??", true},
        {"A.SCFX", "*.S??", false},
        {"coast1.gtp", "*.GTP", true},
        {"abc", "a?c", true},
        {"a.c", "a?c", false},
        {"ab", "a??", true},
        {"abcd", "a??", false},
        {"README", "*.", true},
        {"a.b", "*.", false},
        {"a.b", "*", true},
        {"", "*", true},
        {"FOO", "foo.*", true},
        {"foo.txt", "FOO.*", true},
        {"a.b.c", "*.c", true},
        {"a.txt.bak", "*.t*", false},
        {"x", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::matchesFindPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

}  // namespace

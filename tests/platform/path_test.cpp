#include "platform/path.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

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
    EXPECT_EQ(platform::resolvePath("DATA", root.str()), root.str() + "/Data");
}

TEST(Path, CreatesFoldersAndFilesWithTheCaseGiven)
{
    TempFolder root;
    ASSERT_TRUE(platform::createDirectories("Data\\New", root.str()));
    std::FILE* file = std::fopen(platform::resolvePath("DATA\\NEW\\f.txt", root.str()).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / "Data/New/f.txt"));

    // Existing folders are reused in their own spelling.
    ASSERT_TRUE(platform::createDirectories("data\\NEW\\Deeper\\Still", root.str()));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "Data/New/Deeper/Still"));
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

TEST(Path, ListsAFolderInNameOrder)
{
    TempFolder root;
    root.write("Aircraft/c172.kgx", "");
    root.write("Aircraft/C172/C172.KGX", "");
    root.write("Aircraft/OLDKGX", "");
    std::filesystem::create_symlink("C172", root.path() / "Aircraft/link");

    std::vector<platform::DirectoryEntry> entries = platform::listDirectory("AIRCRAFT", root.str());
    ASSERT_EQ(entries.size(), 4u);
    const char* names[] = {"C172", "OLDKGX", "c172.kgx", "link"};
    const bool folders[] = {true, false, false, true};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, names[i]);
        EXPECT_EQ(entries[i].isDirectory, folders[i]) << names[i];
    }
    EXPECT_TRUE(platform::listDirectory("missing", root.str()).empty());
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

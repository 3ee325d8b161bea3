/*
 * Checks reading and writing of INI settings files by section and key. Single calls go to the file
 * each time, so a change made by anyone is seen by the next read. A ProfileBatch instead works on
 * a copy of one file: reads and writes of that file use the copy until commit writes it back, and
 * a batch that ends without a commit drops its writes. One table of write cases serves both ways,
 * which must leave the same bytes.
 */
#include "platform/profile.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::TempFolder;

// A settings file as users leave them: LF and CR LF mixed, comments, blank
// lines, blanks around names and values, a key before any section.
const char kSample[] =
    "stray=1\r\n"
    "; the renderer\r\n"
    "[Graphics]\r\n"
    "gamePIXX=800\r\n"
    "  GamePIXY = 600  \n"
    "rendererDLLPath=C:\\zav\\vrkd3d.dll\r\n"
    "formula=a=b=c\r\n"
    "title=\"  quoted  \"\r\n"
    "single='x'\r\n"
    "lonequote=\"abc\r\n"
    "empty=\r\n"
    "noequals\r\n"
    ";commented=5\r\n"
    "gamePIXX=1024\r\n"
    "\r\n"
    "[ SIM ]\r\n"
    "windMode=0\r\n"
    "[graphics]\r\n"
    "later=9\r\n";

TEST(Profile, ReadsStrings)
{
    TempFolder folder;
    folder.write("system/zav.ini", kSample);
    // The name differs in case from the file on disk and uses backslashes, so the lookup depends
    // on path resolution as well.
    const std::string file = folder.str() + "\\SYSTEM\\Zav.INI";

    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // with the default "dflt"
    };
    // Names match in any case and without the blanks around them, so "sim" finds "[ SIM ]". The
    // first '=' ends the key, which leaves "a=b=c" whole. A matching pair of quotes is removed and
    // keeps the blanks inside it, while a lone quote stays. An empty value is a value, but a line
    // without '=' is no key and gives the default.
    const Case cases[] = {
        {"Graphics", "gamePIXX", "800"},  // the first of two keys counts
        {"GRAPHICS", "GAMEPIXY", "600"},
        {"graphics", "rendererDLLPath", "C:\\zav\\vrkd3d.dll"},
        {"Graphics", "formula", "a=b=c"},
        {"Graphics", "title", "  quoted  "},
        {"Graphics", "single", "x"},
        {"Graphics", "lonequote", "\"abc"},
        {"Graphics", "empty", ""},
        {"Graphics", "noequals", "dflt"},
        {"Graphics", ";commented", "dflt"},
        {"Graphics", "later", "dflt"},  // only the first section of a name is searched
        {"Graphics", "missing", "dflt"},
        {"sim", "WINDMODE", "0"},
        {"Missing", "windMode", "dflt"},
        {"", "stray", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::getProfileString(c.section, c.key, "dflt", file), c.expected)
            << c.section << "/" << c.key;
    }
    // A missing file gives the default, just like a missing key.
    EXPECT_EQ(platform::getProfileString("Graphics", "gamePIXX", "dflt", folder.str() + "\\system\\none.ini"),
              "dflt");
}

TEST(Profile, CutsStringsToTheBuffer)
{
    TempFolder folder;
    folder.write("zav.ini", "[Control]\r\nPFCCOMPort=COM12345\r\n");
    const std::string file = folder.str() + "/zav.ini";
    // Filled beforehand, so that a missing terminator would show in the comparisons below.
    char buffer[6] = "zzzzz";
    // Six bytes hold five characters and the terminator. The result counts the characters copied:
    // "COM12345" becomes "COM12" and gives 5.
    EXPECT_EQ(platform::getProfileString("Control", "PFCCOMPort", "", buffer, sizeof buffer, file), 5u);
    EXPECT_STREQ(buffer, "COM12");
    // The default is copied into the buffer by the same rule as a value from the file.
    EXPECT_EQ(platform::getProfileString("Control", "missing", "COM2", buffer, sizeof buffer, file), 4u);
    EXPECT_STREQ(buffer, "COM2");
    // One byte has room for the terminator alone, so the text is empty and the count is 0.
    EXPECT_EQ(platform::getProfileString("Control", "missing", "COM2", buffer, 1, file), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST(Profile, ReadsIntegers)
{
    struct Case {
        std::optional<std::string> line;  // the key's line, none for a missing key
        int expected;                     // with the default 77
    };
    // The default stands in only for a missing or blank value; text without a number, such as
    // "abc", gives 0. Digits are read up to the first other character, so "12abc" gives 12. Large
    // numbers wrap at 32 bits: 4294967295 gives -1 and 4294967297 gives 1.
    const std::vector<Case> cases = {
        {std::nullopt, 77},
        {"value=", 77},
        {"value=   ", 77},
        {"value=4915", 4915},
        {"value=-1", -1},
        {"value= +12 ", 12},
        {"value=12abc", 12},
        {"value=abc", 0},
        {"value=-", 0},
        {"value=0x1F", 31},
        {"value=0b101", 5},
        {"value=0o17", 15},
        {"value=4294967295", -1},
        {"value=4294967297", 1},
        {"value=\"42\"", 42},
    };
    TempFolder folder;
    const std::string file = folder.str() + "/zav.ini";
    for (const Case& c : cases) {
        // A case without a line writes another key instead, so the section exists and only the key
        // is missing.
        folder.write("zav.ini", "[SIM]\r\n" + c.line.value_or("other=5") + "\r\n");
        EXPECT_EQ(platform::getProfileInt("sim", "VALUE", 77, file), c.expected) << c.line.value_or("(none)");
    }
}

struct Write {
    const char* section;
    const char* key;
    const char* value;
};
// The text in after is compared byte for byte, so it also fixes the line ends: a write turns LF
// lines into CR LF, even lines it did not otherwise change.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // none: no file yet
    // Applied in this order, which decides where new keys and sections end up.
    std::vector<Write> writes;
    std::string after;
};

// Writes and the file they leave, made one at a time or in one batch.
std::vector<WriteCase> writeCases()
{
    return {
        {"new file lists keys in write order",
         std::nullopt,
         {{"Graphics", "airShadowFlag", "0"}, {"Graphics", "showDistantClouds", "1"}, {"SIM", "NullZone", "4915"},
          {"Graphics", "gamePIXX", "640"}},
         "[Graphics]\r\nairShadowFlag=0\r\nshowDistantClouds=1\r\ngamePIXX=640\r\n\r\n[SIM]\r\nNullZone=4915\r\n"},
        {"existing key keeps its place and spelling",
         "[Graphics]\r\nGamePIXX = 800\r\ngamePIXY=600\r\n",
         {{"GRAPHICS", "gamepixx", "1024"}},
         "[Graphics]\r\nGamePIXX=1024\r\ngamePIXY=600\r\n"},
        {"new key goes before the blank lines that end its section",
         "; settings\n[A]\nx=1\n; note\n\n\n[B]\ny=2\n",
         {{"a", "z", "3"}, {"b", "w", "4"}},
         "; settings\r\n[A]\r\nx=1\r\n; note\r\nz=3\r\n\r\n\r\n[B]\r\ny=2\r\nw=4\r\n"},
        {"values keep '=' and blanks",
         "[A]\r\n",
         {{"A", "path", "a = b"}, {"A", "blank", ""}},
         "[A]\r\npath=a = b\r\nblank=\r\n"},
        {"new section after a file without a final line end",
         "[A]\r\nx=1",
         {{"B", "y", "2"}},
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"new section after a blank line adds no other",
         "[A]\r\nx=1\r\n\r\n",
         {{"B", "y", "2"}},
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"only the first section of a name is written",
         "[A]\r\n[a]\r\nx=1\r\n",
         {{"A", "x", "2"}},
         "[A]\r\nx=2\r\n[a]\r\nx=1\r\n"},
        {"empty section gets its key under the header",
         "[A]\r\n\r\n[B]\r\n",
         {{"A", "k", "v"}},
         "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        {"a line break in a value makes two lines; the second is a key of its own",
         "[A]\r\nx=1\r\n",
         {{"A", "x", "2\ny=3"}, {"A", "y", "4"}, {"A", "x", "5"}},
         "[A]\r\nx=5\r\ny=4\r\n"},
    };
}

TEST(Profile, WritesInPlaceAndAppendsInWriteOrder)
{
    for (const WriteCase& c : writeCases()) {
        TempFolder folder;
        // A write does not create missing folders, so a case without a file still needs its
        // folder.
        if (c.before) folder.write("System/zav.ini", *c.before);
        else std::filesystem::create_directory(folder.path() / "System");
        for (const Write& w : c.writes) {
            // "SYSTEM" must find the folder "System"; otherwise the read below would look at
            // another file.
            ASSERT_TRUE(platform::writeProfileString(w.section, w.key, w.value, folder.str() + "\\SYSTEM\\zav.ini"))
                << c.name;
        }
        EXPECT_EQ(folder.read("System/zav.ini"), c.after) << c.name;
    }
}

TEST(Profile, ABatchWritesTheFileOnceAsTheSingleWritesWouldLeaveIt)
{
    for (const WriteCase& c : writeCases()) {
        TempFolder folder;
        if (c.before) folder.write("System/zav.ini", *c.before);
        else std::filesystem::create_directory(folder.path() / "System");
        const std::string file = folder.str() + "\\SYSTEM\\zav.ini";
        // Made after the starting file is in place, because the batch takes its copy of the file
        // at this point.
        platform::ProfileBatch batch(file);
        for (const Write& w : c.writes) {
            ASSERT_TRUE(platform::writeProfileString(w.section, w.key, w.value, file)) << c.name;
            // Reads see the write at once; the file waits for the commit.
            const std::string value(w.value);
            // A value with a line break cannot be read back whole: "2\ny=3" becomes the lines
            // "x=2" and "y=3", and a read of x ends at the first.
            if (value.find('\n') == std::string::npos) {
                EXPECT_EQ(platform::getProfileString(w.section, w.key, "none", file), value) << c.name;
            }
            // Until the commit the disk must still hold the starting bytes, or no file at all if
            // the case began without one.
            EXPECT_EQ(std::filesystem::exists(folder.path() / "System/zav.ini")
                          ? std::optional<std::string>(folder.read("System/zav.ini"))
                          : std::nullopt,
                      c.before)
                << c.name;
        }
        ASSERT_TRUE(batch.commit()) << c.name;
        EXPECT_EQ(folder.read("System/zav.ini"), c.after) << c.name;
        // After the commit a write goes to the file again.
        ASSERT_TRUE(platform::writeProfileString("Z", "z", "1", file));
        // The batch object is still alive but no longer takes writes. The expected texts end
        // without a blank line, so one is added before the new section.
        EXPECT_EQ(folder.read("System/zav.ini"), c.after + "\r\n[Z]\r\nz=1\r\n") << c.name;
    }
}

TEST(Profile, ABatchLeavesOtherFilesAndWritesNothingWithoutItsCommit)
{
    TempFolder folder;
    folder.write("a.ini", "[A]\r\nx=1\r\n");
    const std::string a = folder.str() + "/a.ini";
    const std::string b = folder.str() + "/b.ini";
    {
        platform::ProfileBatch batch(a);
        ASSERT_TRUE(platform::writeProfileString("A", "x", "2", a));
        // The batch covers only a.ini, so this write to b.ini reaches the disk at once.
        ASSERT_TRUE(platform::writeProfileString("B", "y", "3", b));
        EXPECT_EQ(folder.read("b.ini"), "[B]\r\ny=3\r\n");
        // A second batch while one is open changes nothing.
        platform::ProfileBatch inner(b);
        // The outer batch is still open, so the inner one does not hold this write back.
        ASSERT_TRUE(platform::writeProfileString("B", "y", "4", b));
        EXPECT_EQ(folder.read("b.ini"), "[B]\r\ny=4\r\n");
        // The inner batch holds nothing, and its commit still reports success.
        EXPECT_TRUE(inner.commit());
        // The outer batch keeps its own pending value: 2 here, although the file still says 1.
        EXPECT_EQ(platform::getProfileInt("A", "x", 0, a), 2);
    }
    // The scope ended without a commit, so the pending 2 is gone from the disk and from later
    // reads.
    EXPECT_EQ(folder.read("a.ini"), "[A]\r\nx=1\r\n");
    EXPECT_EQ(platform::getProfileInt("A", "x", 0, a), 1);

    // A file the batch could not read takes no write, and the commit says so.
    std::filesystem::create_directory(folder.path() / "odd.ini");
    const std::string odd = folder.str() + "/odd.ini";
    {
        platform::ProfileBatch batch(odd);
        EXPECT_FALSE(platform::writeProfileString("A", "x", "1", odd));
        EXPECT_FALSE(batch.commit());
        EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "odd.ini"));
    }
    // No folder: the commit fails and creates nothing.
    platform::ProfileBatch missing(folder.str() + "/missing/zav.ini");
    // A file that does not exist counts as empty, so the write is accepted into the batch. The
    // missing folder matters only when commit tries to create the file.
    EXPECT_TRUE(platform::writeProfileString("A", "x", "1", folder.str() + "/missing/zav.ini"));
    EXPECT_FALSE(missing.commit());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

TEST(Profile, ABatchReadsTheFileOnceAndRewritesItOnlyAfterAWrite)
{
    TempFolder folder;
    folder.write("zav.ini", "[SIM]\r\nfiniteFuel=7\r\n");
    const std::string file = folder.str() + "/zav.ini";
    {
        platform::ProfileBatch batch(file);
        // Changes the file behind the open batch. The read below still gives 7, so the copy dates
        // from when the batch was made.
        folder.write("zav.ini", "[SIM]\r\nfiniteFuel=8\r\n");
        EXPECT_EQ(platform::getProfileInt("SIM", "finiteFuel", 1, file), 7);
        // Nothing written: the commit leaves the file as another left it.
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(folder.read("zav.ini"), "[SIM]\r\nfiniteFuel=8\r\n");
    // The batch has ended, so this read goes to the file and finds the 8.
    EXPECT_EQ(platform::getProfileInt("SIM", "finiteFuel", 1, file), 8);
}

TEST(Profile, ReopensTheFileOnEveryCall)
{
    TempFolder folder;
    const std::string file = folder.str() + "/zav.ini";
    EXPECT_EQ(platform::getProfileInt("SIM", "finiteFuel", 1, file), 1);
    ASSERT_TRUE(platform::writeProfileString("SIM", "finiteFuel", "0", file));
    EXPECT_EQ(platform::getProfileInt("SIM", "finiteFuel", 1, file), 0);
    // Written past the profile functions and with the same length as before, so neither their own
    // record of writes nor the file's size would reveal the change.
    folder.write("zav.ini", "[SIM]\r\nfiniteFuel=7\r\n");
    EXPECT_EQ(platform::getProfileInt("SIM", "finiteFuel", 1, file), 7);
}

TEST(Profile, WriteReplacesTheFileWhole)
{
    TempFolder folder;
    ASSERT_TRUE(platform::writeProfileString("A", "x", "1", folder.str() + "/Zav.ini"));
    // Names the same file in another case; it must be found and not created a second time.
    ASSERT_TRUE(platform::writeProfileString("A", "x", "2", folder.str() + "/zav.INI"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    // One name means that no second spelling and no temporary file is left, and the first spelling
    // is kept.
    EXPECT_EQ(names, std::vector<std::string>{"Zav.ini"});
    EXPECT_EQ(folder.read("Zav.ini"), "[A]\r\nx=2\r\n");

    // The replacement keeps the file's permissions.
    std::filesystem::permissions(folder.path() / "Zav.ini", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_write);
    ASSERT_TRUE(platform::writeProfileString("A", "x", "3", folder.str() + "/zav.ini"));
    // Masked with all, so that only the permission bits are compared: read and write for the
    // owner, none for others.
    EXPECT_EQ(std::filesystem::status(folder.path() / "Zav.ini").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A file that cannot be read is not replaced: here a folder in its place.
    std::filesystem::create_directory(folder.path() / "odd.ini");
    // Failing here matters because a file taken as empty would be replaced, and its other settings
    // would be lost.
    EXPECT_FALSE(platform::writeProfileString("A", "x", "1", folder.str() + "/odd.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "odd.ini"));
    // A read that cannot open the file falls back to the default and reports no error.
    EXPECT_EQ(platform::getProfileString("A", "x", "dflt", folder.str() + "/odd.ini"), "dflt");

    // No folder, no file: the write fails and creates nothing.
    EXPECT_FALSE(platform::writeProfileString("A", "x", "1", folder.str() + "/missing/zav.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

}  // namespace

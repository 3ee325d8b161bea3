// The framework's name handling: options against absolute paths, splitting
// file patterns and deriving output names from patterns.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/program_info.h"
#include "support/temp_folder.h"
#include "tools/console_tool.h"

namespace {

// The name rules shared by the console tools are checked here from tables of input and expected
// result. Most rows are plain text in and text out; only the splitting of file patterns looks at
// the disk, because a bare name means something else when it is a folder. In the wildcard table
// "?" takes the character at its own position and "*" the rest from there: "A?C*" on "XYZW1" gives
// A, Y, C and then "W1".
TEST(ConsoleTool, ApplyWildcards)
{
    struct Case {
        const char* pattern;
        const char* matched;
        const char* result;
    };
    const Case cases[] = {
        {"*", "XYZW1", "XYZW1"},
        {"A?C*", "XYZW1", "AYCW1"},
        {"OUT", "XYZW1", "OUT"},
        {"A?C", "XYZW1", "AYC"},
        // A "?" beyond the matched part ends the name there.
        {"???X", "AB", "AB"},
        {"PBM", "raw", "PBM"},
        {"?B?", "raw", "rBw"},
        {"*X", "AB", "AB"},
        {"AB*", "X", "AB"},
        {"", "X", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::applyWildcards(c.pattern, c.matched), c.result) << c.pattern << " " << c.matched;
}

TEST(ConsoleTool, OptionsAndAbsolutePaths)
{
    struct Case {
        const char* argument;
        bool option;
    };
    // A slash with one character after it is an option; a longer word after it is a path, even
    // without a second slash. A slash alone is no option.
    const Case cases[] = {
        {"/Y", true},  {"/y", true}, {"/?", true},          {"-h", true},
        {"-QUIET", true}, {"/F", true}, {"/home/me/x.raw", false}, {"/HOLES.RAW", false},
        {"/", false},  {"a.raw", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isOptionArgument(c.argument), c.option) << c.argument;
}

TEST(ConsoleTool, DerivedExtensionFollowsTheInputsCase)
{
    struct Case {
        const char* inputExtension;
        const char* result;
    };
    // The result is lower case only if the input has a small letter and no capital; digits do not
    // count, and without any letters it stays in capitals.
    const Case cases[] = {
        {"raw", "pbm"}, {"RAW", "PBM"}, {"Raw", "PBM"}, {"", "PBM"}, {"r4w", "pbm"}, {"1", "PBM"},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::extensionInCaseOf("PBM", c.inputExtension), c.result) << c.inputExtension;
}

TEST(ConsoleTool, SplitFileSpec)
{
    test_support::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "pics" / "Deep");
    // The specs are relative, so the test moves into the folder; declared later, this object is
    // also destroyed before the folder it points to.
    test_support::CurrentFolder here(folder.path());
    struct Case {
        const char* spec;
        bool several;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // "PICS" matches the folder "pics" in spite of its case and so means every RAW file in it,
    // while the unknown "A" is a single file. The directory comes back as typed, and the default
    // extension fills in only where none is given.
    const Case cases[] = {
        {"A.RAW", false, "", "A", "RAW"},
        {"A", false, "", "A", "RAW"},
        {"A.TXT", false, "", "A", "TXT"},
        {"*.PBM", true, "", "*", "PBM"},
        {"*", true, "", "*", "RAW"},
        {"SUB\\A?.RAW", true, "SUB", "A?", "RAW"},
        {"PICS\\", true, "PICS", "*", "RAW"},
        {"PICS", true, "PICS", "*", "RAW"},
        {"PICS/DEEP", true, "PICS/DEEP", "*", "RAW"},
        {"PICS\\DEEP.TXT", false, "PICS", "DEEP", "TXT"},
        {"\\", true, "\\", "*", "RAW"},
        {"OUT\\A?C*", true, "OUT", "A?C*", "RAW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        tools::SFileSpec parts;
        EXPECT_EQ(tools::splitFileSpec(c.spec, parts, "RAW"), c.several);
        EXPECT_EQ(parts.directory, c.directory);
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.extension, c.extension);
    }
}

}  // namespace

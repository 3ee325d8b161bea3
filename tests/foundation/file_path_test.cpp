/*
 * Checks that FilePath splits a backslash-separated path into directories, name and extension, and
 * joins them back into the same text. Directories are kept innermost first, so each one added lies
 * further out and printing runs from the last to the first. The remaining tests cover paths set
 * part by part, parts that are missing, and copies that must not share changes.
 */
#include "foundation/archives/file_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> directories(const FilePath& path)
{
    std::vector<std::string> out;
    const StringList* list = path.getDirectories();
    // StringList counts from one, so the loop runs from 1 through count(), and an empty list gives
    // an empty vector.
    for (uint16_t i = 1; i <= list->count(); ++i) out.push_back(list->at(i)->getText());
    return out;
}

TEST(FilePath, SplitsIntoDirectoriesNameAndExtension)
{
    struct Case {
        const char* path;
        std::vector<std::string> directories;  // innermost first
        const char* name;
        const char* extension;
    };
    // A drive such as "c:" is an ordinary directory. A leading backslash yields an empty outermost
    // directory, which is how "\\root\\x.y" gets its first backslash back when joined. Only the
    // last dot of the file part splits off an extension.
    const Case cases[] = {
        { "c:\\data\\file.txt", { "data", "c:" }, "file", "txt" },
        { "file", {}, "file", "" },
        { "file.txt", {}, "file", "txt" },
        { "archive.tar.gz", {}, "archive.tar", "gz" },
        { "SCENERY\\World\\D001002.BGL", { "World", "SCENERY" }, "D001002", "BGL" },
        { "dir.d\\file", { "dir.d" }, "file", "" },  // a directory's dot is not the extension
        { "data\\", { "data" }, "", "" },
        { "\\root\\x.y", { "root", "" }, "x", "y" },
        { "", {}, "", "" },
    };
    for (const Case& c : cases) {
        FilePath path(c.path);
        EXPECT_EQ(directories(path), c.directories) << c.path;
        EXPECT_STREQ(path.getName()->getText(), c.name) << c.path;
        EXPECT_STREQ(path.getExtension()->getText(), c.extension) << c.path;
    }
}

TEST(FilePath, FullPathGivesTheTextBack)
{
    const char* paths[] = { "c:\\data\\file.txt", "file", "file.txt", "a\\b\\c\\d.e",
        "\\root\\x.y", "data\\" };
    for (const char* text : paths) {
        FilePath path(text);
        EXPECT_STREQ(path.getFullPathText(), text);
        // Starts non-empty to show that getFullPath replaces the old text instead of appending to
        // it.
        VRKStr out("stale");
        path.getFullPath(out);
        EXPECT_STREQ(out.getText(), text);
    }
}

TEST(FilePath, APathBuiltPartByPartPrintsAsSet)
{
    FilePath path;
    EXPECT_STREQ(path.getFullPathText(), "");
    path.setName("map");
    path.setExtension("bmp");
    path.addDirectory("MAPS");
    path.addDirectory("c:");
    // MAPS was added first and is directory 1, the innermost; c: is directory 2 and is printed
    // first.
    EXPECT_STREQ(path.getFullPathText(), "c:\\MAPS\\map.bmp");
    VRKStr out;
    path.getDirectory(out, 1);
    EXPECT_STREQ(out.getText(), "MAPS");
    path.getDirectory(out, 2);
    EXPECT_STREQ(out.getText(), "c:");
    path.getDirectory(out, 3);  // none: out unchanged
    EXPECT_STREQ(out.getText(), "c:");
    path.getFileName(out, false);
    EXPECT_STREQ(out.getText(), "map");
    path.getFileName(out, true);
    EXPECT_STREQ(out.getText(), "map.bmp");
    // An empty extension takes its dot with it, giving "map" and not "map.".
    path.setExtension("");
    path.getFileName(out, true);
    EXPECT_STREQ(out.getText(), "map");
}

TEST(FilePath, MissingPartsReadAsSharedEmptyValues)
{
    FilePath a;
    FilePath b;
    EXPECT_STREQ(a.getName()->getText(), "");
    // These compare addresses, not texts: paths with nothing set hand out the same empty objects.
    EXPECT_EQ(a.getName(), b.getName());
    EXPECT_EQ(a.getExtension(), b.getExtension());
    EXPECT_EQ(a.getDirectories(), b.getDirectories());
    EXPECT_EQ(a.getDirectories()->count(), 0);
    VRKStr out("kept");
    a.getDirectory(out, 1);
    EXPECT_STREQ(out.getText(), "kept");
}

TEST(FilePath, CopiesAreIndependent)
{
    FilePath a("x\\y\\z.w");
    FilePath b;
    b = a;
    a.setName("other");
    a.addDirectory("top");
    EXPECT_STREQ(b.getFullPathText(), "x\\y\\z.w");
    FilePath c(b);
    EXPECT_STREQ(c.getFullPathText(), "x\\y\\z.w");
    // Assigning a string splits it as a new path and drops the old directories x and y.
    c = VRKStr("plain");
    EXPECT_STREQ(c.getFullPathText(), "plain");
    EXPECT_EQ(c.getDirectories()->count(), 0);
    StringList dirs;
    dirs.add(new VRKStr("inner"));
    dirs.add(new VRKStr("outer"));
    c.setDirectories(dirs);
    dirs.at(1)->assign("changed");  // the path keeps its own copies
    EXPECT_STREQ(c.getFullPathText(), "outer\\inner\\plain");
}

}  // namespace

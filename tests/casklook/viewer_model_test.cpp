/*
 * Checks the archive viewer's model and its text helpers against small KEG files built in a test
 * folder. Three plain tests feed tables to the number, wildcard and time functions. The others
 * share a fixture that creates the model's window, opens a six-member archive and then drives
 * filtering, sorting, selection, status text, extraction and opening. Results are read back from
 * the model, from files on disk and from the message boxes recorded by the base fixture. Rows are
 * addressed by their position in the filtered, sorted list, so an index holds only until the
 * filter or sort changes.
 */
#include "casklook/viewer_model.h"

#include "casklook/viewer_text.h"
#include "casklook_test_util.h"

#include <sys/stat.h>

#include <filesystem>

using casklook::CKegViewerModel;
using casktest::Keg2Member;
namespace fs = std::filesystem;

namespace {

// Names mix upper and lower case, and sizes and times are chosen so that sorts and totals can be
// told apart. The sizes are 9, 3, 1, 9, 0 and 1500, which gives the 1,522 bytes expected in the
// status text; the four .pcx members make 1,521. Changing a member here changes expectations in
// several tests.
const std::vector<Keg2Member> kViewerMembers = {
        {"ART\\X.PCX", "pcx bytes", 1234567890},  {"art\\Sky.pcx", "sky", 1000000000}, {"ART\\NOTE.TXT", "n", 3},
        {"MODELS\\A.PCX", "model pcx", 4},        {"EMPTY.DAT", "", 5},               {"Art\\BIG.PCX", std::string(1500, 'b'), 6},
};

// GoogleTest builds a new fixture object for each test, so filter, sort and selection changes in
// one test do not reach the next.
class ViewerModelTest : public casktest::CasklookTest {
protected:
    void SetUp() override
    {
        // The base setup runs first because the steps below write files and use its folder.
        CasklookTest::SetUp();
        kegtest::writeFile("archives/sample.keg", casktest::makeKeg2("SAMPLE", kViewerMembers));
        // The window must exist before the open; otherwise openArchive only remembers the path and
        // mounts nothing yet.
        mModel.windowCreated();
        ASSERT_TRUE(mModel.openArchive(path("archives/sample.keg")));
        // Opening an archive makes its folder the current one. Going back to the test folder lets
        // tests use relative paths such as "archives/none.keg".
        fs::current_path(mFolder);
    }

    std::vector<std::string> visibleNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < mModel.visibleCount(); ++i) names.push_back(mModel.visibleEntry(i).name);
        return names;
    }
    int lineOf(const std::string& name) const
    {
        // Compares names exactly, including case. A member hidden by the current filter counts as
        // missing: the test is marked failed, but goes on with -1.
        for (int i = 0; i < mModel.visibleCount(); ++i)
            if (mModel.visibleEntry(i).name == name) return i;
        ADD_FAILURE() << name << " is not shown";
        return -1;
    }
    // Every file below a folder, as relative paths.
    static std::vector<std::string> filesBelow(const fs::path& folder)
    {
        std::vector<std::string> files;
        // A folder that was never created gives an empty list, so a test can compare against
        // "nothing written" without checking for existence first.
        if (!fs::exists(folder)) return files;
        // The iterator does not descend into directory symlinks, and is_directory() follows them,
        // so a link to a folder is neither entered nor listed. Empty folders do not show up in the
        // result either.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
        // Directory iteration has no defined order, so sorting is what makes the lists comparable.
        std::sort(files.begin(), files.end());
        return files;
    }

    CKegViewerModel mModel;
};

}  // namespace

TEST(ViewerText, FormatsThousands)
{
    struct Case {
        int64_t n;
        const char* text;
    };
    // The pairs 999 and 1000, and 999999 and 1000000, sit on either side of the points where a new
    // comma appears.
    for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{999999, "999,999"},
                          Case{1000000, "1,000,000"}, Case{1234567, "1,234,567"}, Case{2147483647, "2147,483,647"}})
        EXPECT_EQ(casklook::formatThousands(c.n), c.text);
}

TEST(ViewerText, MatchesWildcards)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool caseSensitive;
        bool matches;
    };
    // An empty pattern matches only empty text, "?" needs exactly one character, and "*" also runs
    // across backslashes. The pattern must cover the whole text, so "*.PCX" rejects "x.pcx.bak".
    // The long run of a's has no b to end on, which would make a matcher that retries each star
    // recursively take extremely long.
    const Case cases[] = {
            {"", "", false, true},           {"", "A", false, false},         {"*", "", false, true},
            {"*", "ANY\\THING", false, true}, {"?", "", false, false},         {"?", "A", false, true},
            {"A?C", "abc", false, true},      {"A?C", "abc", true, false},     {"*.PCX", "x.pcx", false, true},
            {"*.PCX", "x.pcx.bak", false, false}, {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false},
            {"ART\\*.PCX", "art\\x.PcX", false, true}, {"ART\\*", "MODELS\\ART\\X", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(casklook::matchWildcard(c.pattern, c.text, c.caseSensitive), c.matches)
                << c.pattern << " / " << c.text;
}

TEST(ViewerText, FormatsTimesInTheCLocale)
{
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // TZ is set to UTC and tzset() makes the C library reread it, so the expected text does not
    // depend on the machine's zone. 23:31:30 becomes 11:31:30 PM, and midnight is written as 12,
    // not 00.
    EXPECT_EQ(casklook::formatFileTime(1234567890), "02/13/09 11:31:30 PM");
    EXPECT_EQ(casklook::formatFileTime(0), "01/01/70 12:00:00 AM");
}

TEST_F(ViewerModelTest, FiltersTheListWithoutRegardToCase)
{
    struct Case {
        const char* filter;
        std::vector<std::string> shown;  // in name order
    };
    // An empty filter shows nothing, while "*" shows all six. The order compares the file name
    // after the last backslash, ignoring case: A.PCX comes first although its folder is MODELS.
    const Case cases[] = {
            {"", {}},
            {"*", {"MODELS\\A.PCX", "Art\\BIG.PCX", "EMPTY.DAT", "ART\\NOTE.TXT", "art\\Sky.pcx", "ART\\X.PCX"}},
            {"ART\\*.PCX", {"Art\\BIG.PCX", "art\\Sky.pcx", "ART\\X.PCX"}},
            {"*.dat", {"EMPTY.DAT"}},
    };
    for (const Case& c : cases) {
        mModel.setFilter(c.filter);
        EXPECT_EQ(visibleNames(), c.shown) << "filter " << c.filter;
    }
}

TEST_F(ViewerModelTest, SortsByTheClickedColumnAndFlipsOnASecondClick)
{
    EXPECT_EQ(mModel.sortColumn(), 0);
    mModel.clickHeader(2);
    EXPECT_FALSE(mModel.descending());
    // Column 2 sorts by size, so the zero-byte member leads when ascending.
    EXPECT_EQ(visibleNames().front(), "EMPTY.DAT");
    mModel.clickHeader(2);
    EXPECT_EQ(mModel.sortColumn(), 2);
    EXPECT_TRUE(mModel.descending());
    std::vector<int32_t> sizes;
    for (int i = 0; i < mModel.visibleCount(); ++i) sizes.push_back(mModel.visibleEntry(i).size);
    // Only sizes are compared because two members have 9 bytes, and their order relative to each
    // other is not fixed here.
    EXPECT_EQ(sizes, (std::vector<int32_t>{1500, 9, 9, 3, 1, 0}));

    // Another column starts ascending again.
    mModel.clickHeader(3);
    EXPECT_FALSE(mModel.descending());
    // Column 3 sorts by time: NOTE.TXT has the smallest value, 3, and X.PCX the largest.
    EXPECT_EQ(visibleNames().front(), "ART\\NOTE.TXT");
    EXPECT_EQ(visibleNames().back(), "ART\\X.PCX");
    mModel.clickHeader(1);
    // Column 1 sorts by folder, and a member without one has an empty folder text that comes
    // first.
    EXPECT_EQ(visibleNames().front(), "EMPTY.DAT");
    EXPECT_EQ(visibleNames().back(), "MODELS\\A.PCX");
}

TEST_F(ViewerModelTest, ShowsTheRowsTexts)
{
    mModel.setFilter("*x.pcx");
    ASSERT_EQ(mModel.visibleCount(), 1);
    casklook::SMemberRow row = mModel.row(0);
    EXPECT_EQ(row.fileName, "X.PCX");
    // The folder text keeps its trailing backslash, and is empty for a member at the top level.
    EXPECT_EQ(row.folder, "ART\\");
    EXPECT_EQ(row.size, "9");
    EXPECT_EQ(row.date, "02/13/09 11:31:30 PM");
    mModel.setFilter("*BIG*");
    EXPECT_EQ(mModel.row(0).size, "1,500");
    mModel.setFilter("EMPTY.DAT");
    EXPECT_EQ(mModel.row(0).folder, "");
}

TEST_F(ViewerModelTest, StatusAndCaptionFollowTheArchiveAndTheSelection)
{
    EXPECT_EQ(mModel.caption(), path("archives/sample.keg"));
    EXPECT_EQ(mModel.statusText(), "6 files totaling 1,522 bytes");
    mModel.setSelected(lineOf("Art\\BIG.PCX"), true);
    mModel.setSelected(lineOf("ART\\NOTE.TXT"), true);
    // Selecting rows only marks the status as out of date. The old text stays until
    // refreshStatus(), which counts the selection, here 1500 + 1 bytes, and clears the mark.
    EXPECT_TRUE(mModel.selectionChanged());
    EXPECT_EQ(mModel.statusText(), "6 files totaling 1,522 bytes");
    mModel.refreshStatus();
    EXPECT_FALSE(mModel.selectionChanged());
    EXPECT_EQ(mModel.statusText(), "2 files selected, totaling 1,501 bytes");
    mModel.setFilter("*.pcx");
    // A new filter updates the text at once, without refreshStatus(), and the totals cover only
    // the rows it shows: 1500 + 9 + 9 + 3.
    EXPECT_EQ(mModel.statusText(), "4 files totaling 1,521 bytes");
    mModel.selectAll();
    mModel.refreshStatus();
    EXPECT_EQ(mModel.statusText(), "4 files selected, totaling 1,521 bytes");

    mModel.closeArchive();
    EXPECT_EQ(mModel.caption(), "casklook");
    EXPECT_EQ(mModel.statusText(), "No KEG file opened.");
    EXPECT_EQ(mModel.visibleCount(), 0);
}

TEST_F(ViewerModelTest, AnArchivePathGivenBeforeTheWindowOpensWithIt)
{
    CKegViewerModel early;
    // True here means the path was accepted; the mount itself waits for windowCreated().
    EXPECT_TRUE(early.openArchive("archives/sample.keg"));
    EXPECT_FALSE(early.archive().isMounted());
    early.windowCreated();
    EXPECT_TRUE(early.archive().isMounted());
    EXPECT_EQ(early.visibleCount(), 6);
    // The archive's folder becomes the current one.
    EXPECT_EQ(fs::current_path(), mFolder / "archives");
}

TEST_F(ViewerModelTest, AnArchiveThatDoesNotMountLeavesTheViewerEmpty)
{
    // The fixture's archive was open until now, so the caption and status below show that a failed
    // open also drops the previous archive.
    EXPECT_FALSE(mModel.openArchive("archives/none.keg"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Unable to mount archives/none.keg"});
    EXPECT_EQ(boxes().back().caption, "Error");
    EXPECT_EQ(mModel.caption(), "casklook");
    EXPECT_EQ(mModel.statusText(), "No KEG file opened.");
    EXPECT_FALSE(mModel.verifyCrcCommand());
    EXPECT_EQ(boxes().back().text, "CRC check failed");
}

TEST_F(ViewerModelTest, VerifiesTheCrc)
{
    EXPECT_TRUE(mModel.verifyCrcCommand());
    EXPECT_EQ(boxes().back().text, "CRC check OK");
    EXPECT_EQ(mModel.statusText(), "6 files totaling 1,522 bytes");
}

TEST_F(ViewerModelTest, ExtractsWithAndWithoutFoldersCarryingTheMemberTime)
{
    struct Case {
        bool recreate;
        const char* expected;
    };
    for (const Case& c : {Case{true, "out/ART/X.PCX"}, Case{false, "out/X.PCX"}}) {
        std::string result;
        // The folder part of the member name becomes real subfolders only when the last argument
        // is true; the full path of the written file comes back in result.
        ASSERT_TRUE(mModel.extractMember(lineOf("ART\\X.PCX"), path("out"), result, c.recreate));
        EXPECT_EQ(result, path(c.expected));
        EXPECT_EQ(kegtest::readFile(result), "pcx bytes");
        struct stat status;
        ASSERT_EQ(::stat(result.c_str(), &status), 0);
        EXPECT_EQ(status.st_mtime, 1234567890);
        // The process mask can be read only by setting it, so the lambda sets 0 and puts the old
        // value straight back. With a mask of 022 the expected mode is 0644.
        EXPECT_EQ(status.st_mode & 0777, 0666u & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    }
    std::string result;
    // A destination that already ends in a slash must not produce a doubled one in the returned
    // path.
    ASSERT_TRUE(mModel.extractMember(lineOf("EMPTY.DAT"), path("out") + "/", result, true));
    EXPECT_EQ(result, path("out/EMPTY.DAT"));
    EXPECT_TRUE(fs::exists(result));
    EXPECT_EQ(fs::file_size(result), 0u);
    // The index one past the last row is refused without a message box, as the empty box list at
    // the end confirms.
    EXPECT_FALSE(mModel.extractMember(mModel.visibleCount(), path("out"), result, true));
    EXPECT_EQ(filesBelow(mFolder / "out"), (std::vector<std::string>{"ART/X.PCX", "EMPTY.DAT", "X.PCX"}));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ViewerModelTest, AFailedCopyLeavesNothingAndKeepsTheOldFile)
{
    kegtest::writeFile("out/BIG.PCX", "old contents");
    const int line = lineOf("Art\\BIG.PCX");
    // Cuts the archive below the 1500 bytes that BIG.PCX alone needs, so the copy runs out of data
    // after the archive was listed normally.
    fs::resize_file(mFolder / "archives/sample.keg", 400);
    std::string result;
    EXPECT_FALSE(mModel.extractMember(line, path("out"), result, false));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error reading " + path("archives/sample.keg")});
    EXPECT_EQ(kegtest::readFile(path("out/BIG.PCX")), "old contents");
    // The single entry shows that no partial or temporary file stays beside the old one.
    EXPECT_EQ(filesBelow(mFolder / "out"), std::vector<std::string>{"BIG.PCX"});

    fs::remove(mFolder / "archives/sample.keg");
    EXPECT_FALSE(mModel.extractMember(line, path("out"), result, false));
    // The message differs from the one for a short read: with the archive deleted, extraction
    // fails on opening it by path.
    EXPECT_EQ(boxTexts().back(), "Can't open " + path("archives/sample.keg"));
}

TEST_F(ViewerModelTest, HostileNamesWriteNothingOutsideTheDestination)
{
    const std::vector<std::string> hostile = {
            "..\\EVIL.TXT", "ART\\..\\..\\EVIL.TXT", "\\EVIL.TXT", "/EVIL.TXT", "C:EVIL.TXT", "c:\\EVIL.TXT",
            "ART\\\\EVIL.TXT", "ART\\", "..", "LINK\\EVIL.TXT",
    };
    std::vector<Keg2Member> members;
    for (const std::string& name : hostile) members.push_back({name, "evil"});
    kegtest::writeFile("archives/hostile.keg", casktest::makeKeg2("", members));
    // The destination lies one level down inside dest, so a name that climbs one folder too far
    // would land in dest, where the scan below finds it.
    fs::create_directories(mFolder / "dest/deeper");
    fs::create_directories(mFolder / "elsewhere");
    fs::create_directory_symlink(mFolder / "elsewhere", mFolder / "dest/deeper/LINK");
    ASSERT_TRUE(mModel.openArchive(path("archives/hostile.keg")));
    // All these names are listed as usual; the refusal comes only when a member is extracted.
    ASSERT_EQ(mModel.visibleCount(), static_cast<int>(hostile.size()));

    for (int i = 0; i < mModel.visibleCount(); ++i) {
        const std::string name = mModel.visibleEntry(i).name;
        std::string result;
        // Clearing the boxes first ties the single message checked below to this member.
        mBoxes.clear();
        EXPECT_FALSE(mModel.extractMember(i, path("dest/deeper"), result, true)) << name;
        ASSERT_EQ(boxes().size(), 1u) << name;
        EXPECT_NE(boxes()[0].text.find(name), std::string::npos) << boxes()[0].text;
    }
    EXPECT_EQ(filesBelow(mFolder / "dest"), std::vector<std::string>{});
    EXPECT_EQ(filesBelow(mFolder / "elsewhere"), std::vector<std::string>{});
    // Opening the archive made this folder the current one, so a file written to a relative path
    // would turn up here.
    EXPECT_EQ(filesBelow(mFolder / "archives"), (std::vector<std::string>{"hostile.keg", "sample.keg"}));
    EXPECT_FALSE(fs::exists("/EVIL.TXT"));
}

TEST_F(ViewerModelTest, ExtractsTheSelectionWithTheRememberedChoices)
{
    int asked = 0;
    std::string offeredFolder;
    bool offeredFlag = true;
    // Changes both arguments and then returns false, to prove that a cancelled dialog's edits are
    // thrown away.
    auto cancel = [&](std::string& folder, bool& recreate) {
        ++asked;
        offeredFolder = folder;
        offeredFlag = recreate;
        folder = "ignored";
        recreate = true;
        return false;
    };
    EXPECT_FALSE(mModel.extractSelected(cancel));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No files selected"});
    // With nothing selected the call ends in a message before the callback is asked.
    EXPECT_EQ(asked, 0);

    mModel.setSelected(lineOf("ART\\X.PCX"), true);
    mModel.setSelected(lineOf("ART\\NOTE.TXT"), true);
    EXPECT_FALSE(mModel.extractSelected(cancel));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offeredFolder, "");
    EXPECT_FALSE(offeredFlag);
    EXPECT_EQ(mModel.extractFolder(), "");
    EXPECT_FALSE(mModel.recreateFolders());
    EXPECT_FALSE(fs::exists("ignored"));

    auto accept = [&](std::string& folder, bool& recreate) {
        folder = path("picked");
        recreate = true;
        return true;
    };
    // Nothing is selected again after the cancelled call, so the two rows must have stayed
    // selected through it.
    EXPECT_TRUE(mModel.extractSelected(accept));
    EXPECT_EQ(filesBelow(mFolder / "picked"), (std::vector<std::string>{"ART/NOTE.TXT", "ART/X.PCX"}));
    EXPECT_EQ(mModel.extractFolder(), path("picked"));
    EXPECT_TRUE(mModel.recreateFolders());
    EXPECT_FALSE(mModel.extractSelected(cancel));
    // The accepted choices are offered the next time, and cancelling then leaves them in place.
    EXPECT_EQ(offeredFolder, path("picked"));
    EXPECT_TRUE(offeredFlag);
    EXPECT_EQ(mModel.extractFolder(), path("picked"));
}

TEST_F(ViewerModelTest, ExtractionStopsAtTheFirstFailure)
{
    kegtest::writeFile("archives/mixed.keg",
                       casktest::makeKeg2("", {{"A.TXT", "a"}, {"B\\..\\..\\B.TXT", "b"}, {"C.TXT", "c"}}));
    ASSERT_TRUE(mModel.openArchive(path("archives/mixed.keg")));
    mModel.selectAll();
    auto accept = [&](std::string& folder, bool& recreate) {
        folder = path("stop");
        recreate = true;
        return true;
    };
    EXPECT_FALSE(mModel.extractSelected(accept));
    // The rows run A, B, C, and B's name leads out of the destination. A.TXT stays on disk, and
    // C.TXT is not attempted.
    EXPECT_EQ(filesBelow(mFolder / "stop"), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(ViewerModelTest, OpensAMemberFromAPrivateFolderAndRefusesPrograms)
{
    // Only README.TXT may be opened. GO.SH holds harmless-looking text, so its name must give it
    // away, while PROGRAM and SCRIPT have no extension and are known by their first bytes. The
    // "\x7F" literal is split off because the E after it would otherwise be read as another hex
    // digit.
    kegtest::writeFile("archives/open.keg",
                       casktest::makeKeg2("", {{"DOC\\README.TXT", "read me", 77}, {"RUN.DESKTOP", "[Desktop Entry]"},
                                               {"TOOLS\\GO.SH", "echo"}, {"PROGRAM", std::string("\x7F" "ELF\2\1", 6)},
                                               {"SCRIPT", "#!/bin/sh\n"}}));
    // Declared outside the block so the path outlives the viewer and can be checked after its
    // destructor has run.
    std::string folder;
    {
        CKegViewerModel viewer;
        viewer.windowCreated();
        ASSERT_TRUE(viewer.openArchive(path("archives/open.keg")));
        std::vector<std::string> opened;
        // Stands in for the desktop's opener, recording the path instead of starting an
        // application.
        viewer.setShellOpen([&](const std::string& file, std::string&) {
            opened.push_back(file);
            return true;
        });
        for (int i = 0; i < viewer.visibleCount(); ++i) {
            const std::string name = viewer.visibleEntry(i).name;
            EXPECT_EQ(viewer.openMember(i), name == "DOC\\README.TXT") << name;
        }
        ASSERT_EQ(opened.size(), 1u);
        folder = fs::path(opened[0]).parent_path().string();
        EXPECT_EQ(fs::path(opened[0]).filename(), "README.TXT");
        EXPECT_EQ(kegtest::readFile(opened[0]), "read me");
        struct stat status;
        ASSERT_EQ(::stat(opened[0].c_str(), &status), 0);
        // The extracted copy and its folder are open to the owner alone, unlike normal extraction,
        // which follows the process mask.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(filesBelow(folder), std::vector<std::string>{"README.TXT"});
        EXPECT_EQ(boxes().size(), 4u);
        // rfind with position 0 tests for a prefix, so each of the four refusals must begin with
        // these words.
        for (const auto& box : boxes()) EXPECT_EQ(box.text.rfind("Can't open ", 0), 0u) << box.text;

        mBoxes.clear();
        viewer.setShellOpen([](const std::string&, std::string& reason) {
            reason = "no application is associated with this type";
            return false;
        });
        // The search has no upper bound and relies on the member being in the list.
        int readme = 0;
        while (viewer.visibleEntry(readme).name != std::string("DOC\\README.TXT")) ++readme;
        EXPECT_FALSE(viewer.openMember(readme));
        // The path contains the folder from the first opening, so one viewer reuses its private
        // folder. The opener's reason follows on a line of its own.
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Can't execute " + folder +
                                                       "/README.TXT:\nno application is associated with this type"});
    }
    // The folder and the copy in it go away with the viewer.
    EXPECT_FALSE(fs::exists(folder));
}

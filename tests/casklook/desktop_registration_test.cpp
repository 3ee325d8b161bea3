/*
 * Checks how casklook makes itself the default program for application/keg and how it reports on a
 * file handed to the desktop's opener. The plain tests compare generated texts: the Exec argument,
 * the mimeapps.list edit and the installed files. The fixture tests register into folders below
 * the scratch folder, then look at the files, the recorded message boxes and the answers of real
 * desktop tools. Opener tests run small shell scripts whose exit codes must turn into box texts.
 */
#include "casklook/desktop_registration.h"

#include "casklook/desktop_opener.h"
#include "casklook_test_util.h"
#include "support/run_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using casklook::SDesktopFolders;

namespace {

// Every test writes below its own folder: the desktop of whoever runs the
// tests is never touched.
class DesktopRegistrationTest : public casktest::CasklookTest {
protected:
    // The override replaces the base version, so it has to call it first; otherwise boxes would
    // not be recorded and the time zone would not be fixed. The two folders are only named here,
    // and registering has to create what it needs.
    void SetUp() override
    {
        CasklookTest::SetUp();
        mDesktop.dataHome = path("home/data");
        mDesktop.configHome = path("home/config");
    }
    std::string mimePackage() const { return mDesktop.dataHome + "/mime/packages/casklook.xml"; }
    std::string desktopFile() const { return mDesktop.dataHome + "/applications/casklook.desktop"; }
    std::string mimeApps() const { return mDesktop.configHome + "/mimeapps.list"; }
    // Runs a peer tool with the test's folders as the user's and no desktop named.
    test_support::ProgramResult peer(const std::string& program, const std::vector<std::string>& args) const
    {
        ::setenv("XDG_DATA_HOME", mDesktop.dataHome.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", mDesktop.configHome.c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        ::setenv("XDG_DATA_DIRS", mDesktop.dataHome.c_str(), 1);
        // The tool runs with the variables set above, so its lookups see what the test registered
        // and not the user's own associations.
        return test_support::runProgram({program, args, mFolder.string(), "", 60});
    }

    SDesktopFolders mDesktop;
};

TEST(DesktopEntry, QuotesTheProgramPathForExec)
{
    // Two layers of escaping add up. Inside the quotes a double quote, backtick, dollar or
    // backslash gets a backslash, and then each backslash is doubled because the value is itself
    // an escaped string. So /a"b first becomes /a\"b and then /a\\"b, and a single backslash ends
    // up as four. A percent sign is doubled so that it isn't read as a field code, while a space
    // needs only the quotes.
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
            {"/usr/bin/casklook", R"("/usr/bin/casklook")"},
            {"/opt/my apps/casklook", R"("/opt/my apps/casklook")"},
            {"/a\"b", R"("/a\\"b")"},
            {"/a`b$c", R"("/a\\`b\\$c")"},
            {"/a\\b", R"("/a\\\\b")"},
            {"/100%/x", R"("/100%%/x")"},
    };
    for (const Case& c : cases) EXPECT_EQ(casklook::desktopExecArgument(c.path), c.exec) << c.path;
}

TEST(DesktopEntry, SetsTheDefaultAndKeepsTheRestOfMimeApps)
{
    // The four cases are an empty file, a missing group, an entry to replace and a group without
    // the entry. A missing group is appended after a blank line, an existing entry is replaced
    // where it stands, and a new entry goes to the end of its group, before [Other].
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
            {"", "[Default Applications]\napplication/keg=casklook.desktop\n"},
            {"[Added Associations]\ntext/plain=a.desktop;\n",
             "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\napplication/keg=casklook.desktop\n"},
            {"[Default Applications]\ntext/plain=a.desktop\napplication/keg=other.desktop;\n[Removed Associations]\nx/y=z\n",
             "[Default Applications]\ntext/plain=a.desktop\napplication/keg=casklook.desktop\n[Removed Associations]\nx/y=z\n"},
            {"[Default Applications]\ntext/plain=a.desktop\n[Other]\nk=v\n",
             "[Default Applications]\ntext/plain=a.desktop\napplication/keg=casklook.desktop\n[Other]\nk=v\n"},
    };
    for (const Case& c : cases) {
        const std::string after = casklook::mimeAppsWithDefault(c.before);
        EXPECT_EQ(after, c.after) << c.before;
        EXPECT_EQ(casklook::defaultApplication(after, "application/keg"), "casklook.desktop");
        // Applying the edit to its own result must change nothing, so repeated registering cannot
        // pile up entries.
        EXPECT_EQ(casklook::mimeAppsWithDefault(after), after);
    }
    // Of a list of programs, the first one counts as the default.
    EXPECT_EQ(casklook::defaultApplication("[Default Applications]\napplication/keg=a.desktop;b.desktop\n", "application/keg"),
              "a.desktop");
    // An entry in another group is an association but not a default, so the answer is empty.
    EXPECT_EQ(casklook::defaultApplication("[Added Associations]\napplication/keg=a.desktop\n", "application/keg"), "");
}

TEST_F(DesktopRegistrationTest, AFirstStartWritesTheThreeFilesAndASecondNothing)
{
    EXPECT_TRUE(casklook::registerAtStart(mDesktop, "/opt/zav/casklook"));
    // The message after << is evaluated only when the check fails, and then there is at least one
    // box, so index 0 exists.
    EXPECT_TRUE(boxes().empty()) << boxTexts()[0];
    EXPECT_TRUE(fs::exists(mimePackage()));
    EXPECT_TRUE(fs::exists(desktopFile()));
    EXPECT_EQ(casklook::defaultApplication(kegtest::readFile(mimeApps()), "application/keg"), "casklook.desktop");
    EXPECT_NE(kegtest::readFile(desktopFile()).find("\nExec=\"/opt/zav/casklook\" %f\n"), std::string::npos);

    // mimeapps.list stays in place while the other two files go. The second start still returns
    // false and writes neither again, so the decision rests on the default entry and not on the
    // presence of these files.
    fs::remove(mimePackage());
    fs::remove(desktopFile());
    EXPECT_FALSE(casklook::registerAtStart(mDesktop, "/opt/zav/casklook"));
    EXPECT_FALSE(fs::exists(mimePackage()));
    EXPECT_FALSE(fs::exists(desktopFile()));
}

TEST_F(DesktopRegistrationTest, AnotherDefaultIsTakenOverAtStart)
{
    // The default belongs to another program here. Start must replace that one line and leave the
    // text/plain line after it untouched.
    kegtest::writeFile(mimeApps(), "[Default Applications]\napplication/keg=ark.desktop\ntext/plain=gedit.desktop\n");
    EXPECT_FALSE(casklook::isShellTypeRegistered(mDesktop));
    EXPECT_TRUE(casklook::registerAtStart(mDesktop, "/opt/zav/casklook"));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(kegtest::readFile(mimeApps()),
              "[Default Applications]\napplication/keg=casklook.desktop\ntext/plain=gedit.desktop\n");
    // The desktop file name is compared without regard to case, so this spelling already counts as
    // registered.
    kegtest::writeFile(mimeApps(), "[Default Applications]\napplication/keg=CaskLook.Desktop\n");
    EXPECT_TRUE(casklook::isShellTypeRegistered(mDesktop));
}

TEST_F(DesktopRegistrationTest, AFailureShowsTheBox)
{
    // A plain file occupies the data folder's path, so no folders can be created below it and
    // registering has to fail.
    kegtest::writeFile(mDesktop.dataHome, "a file where the folder should be");
    EXPECT_FALSE(casklook::registerShellTypes(mDesktop, "/opt/zav/casklook"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Can't register .KEG file format shell extensions"});
    EXPECT_EQ(boxes()[0].caption, "Error");
}

TEST_F(DesktopRegistrationTest, TheDesktopToolsAcceptTheFiles)
{
    // The path holds a space, a dollar, double quotes and a percent sign, so the validator sees
    // every kind of quoting except backtick and backslash.
    const std::string program = path("my tools/cask$look \"100%\"");
    ASSERT_TRUE(casklook::registerShellTypes(mDesktop, program));
    const test_support::ProgramResult validate = peer("/usr/bin/desktop-file-validate", {desktopFile()});
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
    EXPECT_EQ(validate.out + validate.err, "");

    // Nothing in this test builds mime/globs, so the registration call itself must leave it
    // behind, with both file patterns in it.
    const std::string globs = kegtest::readFile(mDesktop.dataHome + "/mime/globs");
    EXPECT_NE(globs.find("application/keg:*.keg\n"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/keg:*.kgx\n"), std::string::npos) << globs;

    const test_support::ProgramResult query = peer("/usr/bin/xdg-mime", {"query", "default", "application/keg"});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.out, "casklook.desktop\n");
}

// The opener's answer reaches the user when it ends.
TEST_F(DesktopRegistrationTest, TheOpenerReportsHowItEnded)
{
    // Codes 2 and 3 have their own reasons, while 4 and 1 share the general text. The last script
    // succeeds only if it gets the path as its single argument; otherwise test exits with 1 and a
    // box appears.
    struct Case {
        std::string script;
        std::vector<std::string> boxes;
    } cases[] = {
            {"exit 0", {}},
            {"exit 2", {"Can't execute /x/A.TXT:\nThe specified file was not found."}},
            {"exit 3", {"Can't execute /x/A.TXT:\nThere is no application associated with the given filename extension."}},
            {"exit 4", {"Can't execute /x/A.TXT:\nWindows didn't tell me what went wrong."}},
            {"exit 1", {"Can't execute /x/A.TXT:\nWindows didn't tell me what went wrong."}},
            {"test \"$1\" = /x/A.TXT && test $# = 1", {}},
    };
    for (const Case& c : cases) {
        // Recorded boxes add up, so without this each case would also see those of the cases
        // before it.
        mBoxes.clear();
        kegtest::writeFile("opener", "#!/bin/sh\n" + c.script + "\n");
        ::chmod(path("opener").c_str(), 0700);
        casklook::CDesktopOpener opener(path("opener"));
        std::string reason;
        ASSERT_TRUE(opener.open("/x/A.TXT", reason));
        // open() returns true once the program has started, before its exit code is known. The
        // code is collected by reap(), so the loop keeps calling it until nothing is running; the
        // boxes are complete only after that.
        while (opener.running() > 0) {
            opener.reap();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(boxTexts(), c.boxes) << c.script;
    }
    // A program that cannot be started is reported directly, by a false result and a filled
    // reason, with no exit code to wait for.
    casklook::CDesktopOpener missing(path("no-such-opener"));
    std::string reason;
    EXPECT_FALSE(missing.open("/x/A.TXT", reason));
    EXPECT_EQ(reason, "There is no application associated with the given filename extension.");
}

}  // namespace

namespace {

// Reads in binary mode so the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which then fails the checks below.
std::string sourceFile(const std::string& name)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/../../apps/casklook/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files an install puts into share/ say what registering at start writes.
TEST(DesktopInstall, InstalledFilesMatchTheRegistration)
{
    EXPECT_EQ(sourceFile("casklook.xml"), casklook::mimePackageText());
    std::string entry = sourceFile("casklook.desktop.in");
    const std::string placeholder = "@CASKLOOK_EXEC@";
    const size_t at = entry.find(placeholder);
    ASSERT_NE(at, std::string::npos);
    // The placeholder stands for the whole argument including its quotes, so the quoted path goes
    // in, while desktopEntryText() gets the bare path and quotes it itself.
    entry.replace(at, placeholder.size(), "\"/usr/local/bin/casklook\"");
    EXPECT_EQ(entry, casklook::desktopEntryText("/usr/local/bin/casklook"));
}

}  // namespace

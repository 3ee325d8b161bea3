// casklook as a user starts it: a real process with its arguments, its
// output and its exit code, on the dummy video driver, with the user's
// desktop folders pointed into the test's own folder.
#include "casklook_test_util.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ZAV_BINARY_DIR) + "/apps/casklook/casklook";

// A running casklook whose output goes to files in the test folder.
class CCasklookProcess {
public:
    CCasklookProcess(const test_support::TempFolder& folder, std::vector<std::string> args,
                     std::vector<std::string> environment)
        : mFolder(folder)
    {
        std::vector<std::string> words = {kProgram};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // The test's settings replace the inherited ones of the same name, so
        // that the user's own desktop folders are never the ones written.
        std::vector<std::string> env = environment;
        for (char** p = environ; *p; ++p) {
            const std::string entry = *p;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : environment) replaced = replaced || own.rfind(name, 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, folder.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, folder.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&mPid, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CCasklookProcess()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    bool started() const { return mPid > 0; }
    std::string err() const { return mFolder.read("err.txt"); }
    // Waits (a minute at most) until the condition holds or the program ended.
    bool waitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 6000; ++i) {
            if (condition()) return true;
            int status = 0;
            if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = status;
                return condition();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Ends it with SIGTERM (unless it ended already); its exit code.
    int terminate()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, &mStatus, 0);
            mPid = -1;
        }
        return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : 128 + WTERMSIG(mStatus);
    }

private:
    const test_support::TempFolder& mFolder;
    pid_t mPid = -1;
    int mStatus = 0;
};

class CasklookProgramTest : public testing::Test {
protected:
    std::vector<std::string> environment() const
    {
        return {"XDG_DATA_HOME=" + mTemp.file("data"), "XDG_CONFIG_HOME=" + mTemp.file("config"),
                "SDL_VIDEODRIVER=dummy", "TZ=UTC0"};
    }
    test_support::TempFolder mTemp;
};

TEST_F(CasklookProgramTest, RunsWithAnArchiveUntilSigterm)
{
    mTemp.write("sample.keg", casktest::makeKeg2("SAMPLE", {{"ART\\X.PCX", "x", 1}}));
    CCasklookProcess casklook(mTemp, {mTemp.file("sample.keg")}, environment());
    ASSERT_TRUE(casklook.started());
    // The registration at start is written before the window opens.
    EXPECT_TRUE(casklook.waitFor([&] { return fs::exists(mTemp.file("config/mimeapps.list")); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(casklook.terminate(), 0);
    EXPECT_EQ(casklook.err(), "");
    EXPECT_TRUE(fs::exists(mTemp.file("data/applications/casklook.desktop")));
}

TEST_F(CasklookProgramTest, AMissingArchiveIsReportedAndTheWindowStaysEmpty)
{
    CCasklookProcess casklook(mTemp, {mTemp.file("missing.keg")}, environment());
    ASSERT_TRUE(casklook.started());
    EXPECT_TRUE(casklook.waitFor([&] { return casklook.err().find('\n') != std::string::npos; }));
    EXPECT_EQ(casklook.terminate(), 0);
    EXPECT_EQ(casklook.err(), "[Error] Unable to mount " + mTemp.file("missing.keg") + "\n");
}

}  // namespace

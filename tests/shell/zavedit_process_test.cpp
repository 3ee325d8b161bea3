// zavedit as a real process: started in a sample data folder, headless, and
// ended by a signal the way a session or a terminal ends it.
#include "platform/instance_lock.h"
#include "shell/startup/sample_data.h"
#include "sim/sample_world.h"

#include "render/golden_image.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kInstanceName = "Zav! Editor";

class ZaveditProcess {
public:
    // Starts zavedit in `folder` with its lock in `lockFolder` and the
    // arguments; its output goes to `output`.
    ZaveditProcess(const std::string& folder, const std::string& lockFolder, const std::string& output,
                   std::vector<std::string> arguments = {})
    {
        std::vector<char*> argv{const_cast<char*>(ZAV_ZAVEDIT_PATH)};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        mPid = ::fork();
        if (mPid != 0) return;
        if (::chdir(folder.c_str()) != 0) _exit(120);
        int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(121);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("XDG_RUNTIME_DIR", lockFolder.c_str(), 1);
        // The test holds nothing the program should see.
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::execv(ZAV_ZAVEDIT_PATH, argv.data());
        _exit(122);
    }
    ~ZaveditProcess()
    {
        if (mPid > 0 && !mDone) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }

    // Waits (a generous bound for a slow sanitizer build) for the end;
    // false when it did not end.
    bool wait(int& status)
    {
        for (int i = 0; i < 1200; ++i) {
            pid_t done = ::waitpid(mPid, &status, WNOHANG);
            if (done == mPid) {
                mDone = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool running()
    {
        int status = 0;
        if (mDone) return false;
        if (::waitpid(mPid, &status, WNOHANG) != mPid) return true;
        mDone = true;
        mStatus = status;
        return false;
    }
    pid_t pid() const { return mPid; }
    int earlyStatus() const { return mStatus; }

private:
    pid_t mPid = -1;
    bool mDone = false;
    int mStatus = 0;
};

// Whether another process holds the program's lock.
bool lockTaken()
{
    platform::InstanceLock probe;
    return !probe.acquire(kInstanceName);
}

class ZaveditProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(writeSampleData(mTemp.file("data"), &error)) << error;
        // The editor works on the globe of the sample world.
        ASSERT_TRUE(writeSampleWorld(mTemp.file("data"), &error)) << error;
        platform::InstanceLock::setFolder(mTemp.str());
    }
    void TearDown() override { platform::InstanceLock::setFolder(""); }

    std::string output() const { return mTemp.read("output.txt"); }

    test_support::TempFolder mTemp;
};

TEST_F(ZaveditProcessTest, OddWindowSizesStartAndASignalEndsTheRunCleanly)
{
    struct Case {
        const char* width;
        int signal;
    };
    const Case cases[] = {{"20000", SIGTERM}, {"2147483647", SIGTERM}, {"-40", SIGINT}, {"640", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        mTemp.write("data/system/zav.ini",
                    std::string("[Editors]\r\neditorScreenXSize=") + c.width + "\r\neditorScreenYSize=" + c.width +
                        "\r\n");
        ZaveditProcess process(mTemp.file("data"), mTemp.str(), mTemp.file("output.txt"));
        ASSERT_GT(process.pid(), 0);
        // Running once it holds the single-instance lock.
        bool started = false;
        for (int i = 0; i < 1200 && process.running(); ++i) {
            if (lockTaken()) {
                started = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(started) << "status " << process.earlyStatus() << "\n" << output();
        ASSERT_EQ(::kill(process.pid(), c.signal), 0);
        int status = 0;
        ASSERT_TRUE(process.wait(status)) << "the signal did not end the run\n" << output();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output();
        EXPECT_EQ(WEXITSTATUS(status), 0) << output();
        EXPECT_FALSE(lockTaken());
        // The normal shut-down ran: the settings were written back as read.
        EXPECT_NE(output().find("Engine shut down."), std::string::npos) << output();
        EXPECT_NE(mTemp.read("data/system/zav.ini").find(std::string("editorScreenXSize=") + c.width),
                  std::string::npos);
    }
}

TEST_F(ZaveditProcessTest, AFixedNumberOfFramesOfTheSampleWorldEndsWithTheLastFrameSaved)
{
    ZaveditProcess process(mTemp.file("data"), mTemp.str(), mTemp.file("output.txt"),
                           {"/frames:30", "/shot:frame.tga"});
    ASSERT_GT(process.pid(), 0);
    int status = 0;
    ASSERT_TRUE(process.wait(status)) << output();
    ASSERT_TRUE(WIFEXITED(status)) << output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << output();
    // Nothing in the sample folder is missing: no message besides the end.
    EXPECT_EQ(output(), "Engine shut down.\n");
    // A 640 x 480 frame of 24 bits a pixel, rows from the top.
    const std::string frame = mTemp.read("data/frame.tga");
    ASSERT_EQ(frame.size(), 18u + 640u * 480u * 3u);
    EXPECT_EQ(static_cast<uint8_t>(frame[12]) | static_cast<uint8_t>(frame[13]) << 8, 640);
    EXPECT_EQ(static_cast<uint8_t>(frame[14]) | static_cast<uint8_t>(frame[15]) << 8, 480);
    EXPECT_EQ(frame[16], 24);

    // The ground around the start position and the runway north of it, seen
    // from the editor camera, drawn the same every run.
    const golden::SImage image = golden::tgaImage(frame);
    EXPECT_EQ(golden::compareWithGolden("sample_world_frame", image, 8, 640 * 480 / 200, "shell"), "");
    // Not an empty frame: the lower half is ground.
    size_t lit = 0;
    for (size_t i = image.rgb.size() / 2; i < image.rgb.size(); i += 3) lit += image.rgb[i + 1] > 40;
    EXPECT_GT(lit, image.rgb.size() / 6 * 9 / 10);
    // From the editor camera high above the start position the runway runs
    // north from just above the middle: grey asphalt, where the grass around
    // it is green.
    size_t asphalt = 0;
    for (int y = 90; y < 210; ++y)
        for (int x = 305; x < 325; ++x) {
            const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
            const int r = image.rgb[at], g = image.rgb[at + 1], b = image.rgb[at + 2];
            asphalt += std::abs(r - g) < 16 && std::abs(g - b) < 16 && g > 30 && g < 140;
        }
    EXPECT_GT(asphalt, 120u * 3);
}

// The shot's format follows its name: ".png" in any letter case gives a PNG
// that ImageMagick reads as one, of the view's size; any other name a TGA.
TEST_F(ZaveditProcessTest, TheShotIsAPngWhenItsNameEndsInPng)
{
    struct Case {
        const char* name;
        const char* format;
    };
    const Case cases[] = {{"x.png", "PNG"}, {"Shot.PnG", "PNG"}, {"x.png.tga", "TGA"}, {"png", "TGA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZaveditProcess process(mTemp.file("data"), mTemp.str(), mTemp.file("output.txt"),
                               {"/frames:30", std::string("/shot:") + c.name});
        ASSERT_GT(process.pid(), 0);
        int status = 0;
        ASSERT_TRUE(process.wait(status)) << output();
        ASSERT_TRUE(WIFEXITED(status)) << output();
        EXPECT_EQ(WEXITSTATUS(status), 0) << output();
        test_support::ProgramRun identify;
        identify.program = "/usr/bin/identify";
        identify.args = {"-format", "%m %w %h", std::string(c.format) + ":" + c.name};
        identify.folder = mTemp.file("data");
        // Read as the format the name promises, and as whatever the bytes say.
        const test_support::ProgramResult named = test_support::runProgram(identify);
        EXPECT_EQ(named.out, std::string(c.format) + " 640 480") << named.err;
        identify.args = {"-format", "%m", c.name};
        if (std::string(c.format) == "PNG") {
            const test_support::ProgramResult sniffed = test_support::runProgram(identify);
            EXPECT_EQ(sniffed.out, "PNG") << sniffed.err;
            // The same frame the TGA shot holds.
            golden::SImage image;
            ASSERT_TRUE(golden::readPng(mTemp.file("data/") + c.name, image));
            EXPECT_EQ(golden::compareWithGolden("sample_world_frame", image, 8, 640 * 480 / 200, "shell"), "");
        } else {
            EXPECT_EQ(mTemp.read(std::string("data/") + c.name).size(), 18u + 640u * 480u * 3u);
        }
    }
}

}  // namespace

// A shot that cannot be written ends the run all the same: told on standard
// error with the file and the system's reason, exit code 1.
TEST_F(ZaveditProcessTest, AShotThatCannotBeWrittenIsToldAndTheRunEndsWithOne)
{
    ZaveditProcess process(mTemp.file("data"), mTemp.str(), mTemp.file("output.txt"),
                           {"/frames:5", "/shot:" + mTemp.file("nonexistent/x.tga")});
    ASSERT_GT(process.pid(), 0);
    int status = 0;
    ASSERT_TRUE(process.wait(status)) << "the run did not end\n" << output();
    ASSERT_TRUE(WIFEXITED(status)) << output();
    EXPECT_EQ(WEXITSTATUS(status), 1) << output();
    EXPECT_NE(output().find("zavedit: could not write the shot " + mTemp.file("nonexistent/x.tga") +
                            ": No such file or directory\n"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("Engine shut down."), std::string::npos) << output();
}

// A /frames: value that is no frame count is refused before anything
// starts: the word and the usage on standard error, exit code 2.
TEST_F(ZaveditProcessTest, AFramesValueThatIsNoCountIsRefused)
{
    for (const char* word : {"/frames:abc", "/frames:", "/frames:0", "/frames:-5", "/frames:5x", "/frames: 5",
                             "/frames:99999999999999999999999"}) {
        SCOPED_TRACE(word);
        ZaveditProcess process(mTemp.file("data"), mTemp.str(), mTemp.file("output.txt"), {word});
        ASSERT_GT(process.pid(), 0);
        int status = 0;
        ASSERT_TRUE(process.wait(status)) << "the run did not end\n" << output();
        ASSERT_TRUE(WIFEXITED(status)) << output();
        EXPECT_EQ(WEXITSTATUS(status), 2) << output();
        EXPECT_EQ(output().rfind(std::string("zavedit: ") + word + ": ", 0), 0u) << output();
        EXPECT_NE(output().find("usage: zavedit"), std::string::npos) << output();
        EXPECT_EQ(output().find("Engine"), std::string::npos) << output();
    }
}

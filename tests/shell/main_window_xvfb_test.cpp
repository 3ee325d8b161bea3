// The real main window on a real X server: the test starts its own Xvfb,
// opens the main frame on it, presents the engine's frame buffer at 8, 16 and
// 32 bits a pixel and reads the pixels back.
#include "shell/app/main_frame.h"

#include "platform/display_modes.h"
#include "platform/frame_memory.h"
#include "platform/input_method.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/full_screen_video.h"
#include "render/video/windows_frame_buffer.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "shell/controls/analog_axis.h"
#include "shell/startup/sample_data.h"
#include "shell/startup/settings.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/vrk_app.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

#include "../render/render_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sanitizer_build.h"

#if ZAV_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// An Xvfb server on a display number it picks itself (it writes the number
// to a pipe once it accepts connections); stopped when the object goes.
class XvfbServer {
public:
    XvfbServer()
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              // Ends with its last client, should the test die.
                              "-terminate",
                              nullptr};
        int spawned = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            mPid = -1;
            ::close(fds[0]);
            return;
        }
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        // The server answers within a few seconds; a minute bounds a stuck one.
        while (::poll(&wait, 1, 60000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) mDisplay = ":" + number;
    }
    ~XvfbServer()
    {
        if (mPid <= 0) return;
        ::kill(mPid, SIGTERM);
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", empty when the server did not start.
    const std::string& display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

// Points SDL at the test's X server while it lives and puts the process's
// own DISPLAY and SDL_VIDEODRIVER back afterwards: the tests after these in
// the same program run on SDL's dummy driver and must not find a server that
// is gone.
class XDisplayEnvironment {
public:
    explicit XDisplayEnvironment(const std::string& display)
    {
        save("DISPLAY", mDisplay);
        save("SDL_VIDEODRIVER", mDriver);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~XDisplayEnvironment()
    {
        restore("DISPLAY", mDisplay);
        restore("SDL_VIDEODRIVER", mDriver);
    }
    XDisplayEnvironment(const XDisplayEnvironment&) = delete;
    XDisplayEnvironment& operator=(const XDisplayEnvironment&) = delete;

private:
    struct SSaved {
        bool set = false;
        std::string value;
    };
    static void save(const char* name, SSaved& saved)
    {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        if (value) saved.value = value;
    }
    static void restore(const char* name, const SSaved& saved)
    {
        if (saved.set) {
            ::setenv(name, saved.value.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    SSaved mDisplay;
    SSaved mDriver;
};

// The X server's own picture of its screen, as 8-bit red, green, blue
// triples, taken by ImageMagick's import; empty when that cannot be had.
std::vector<uint8_t> grabScreen(const std::string& display, int width, int height)
{
    std::string file = std::string(::testing::TempDir()) + "zav_screen_" + std::to_string(::getpid()) + ".rgb";
    std::string target = "rgb:" + file;
    const char* argv[] = {"import", "-display", display.c_str(), "-window", "root", "-depth", "8", target.c_str(),
                          nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
        bytes.resize(static_cast<size_t>(width) * height * 3);
        if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) bytes.clear();
        std::fclose(in);
    }
    std::remove(file.c_str());
    return bytes;
}

// Leaves allocations made while it lives out of the leak check.
struct LeakCheckPause {
#if ZAV_ADDRESS_SANITIZER
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
#else
    // Nothing to pause; user-provided so that an unused object is no warning.
    LeakCheckPause() {}
    ~LeakCheckPause() {}
#endif
};

void pump()
{
    platform::SWindowMessage message;
    while (platform::peekMessage(message)) platform::dispatchMessage(message);
}

TEST(MainWindowOnX, PresentsTheFrameBufferAndReadsItBack)
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video already started in this process";
    XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
    XDisplayEnvironment onServer(server.display());
    // The X client libraries SDL loads (and unloads again) keep a few blocks
    // of their own to the end, as does the session-bus library; the leak check
    // leaves out what is allocated while the window lives. Our own code runs
    // under the full check in the headless tests.
    LeakCheckPause pause;

    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->create("zavedit"));
    EXPECT_FALSE(platform::isHeadlessVideo());
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_EQ(platform::currentDisplayMode().width, 1024);
    frame->show(true);
    pump();
    EXPECT_EQ(frame->clientRect(), (platform::SRect{0, 0, editorScreenXSize, editorScreenYSize}));

    render_test::makeTestPalette(gPalette);
    for (int bits : {8, 16, 32}) {
        setFrameBufferMode(640, 480, bits);
        // Bands of colour 10 pixels wide and high.
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                uint8_t index = static_cast<uint8_t>(x / 10 + y / 10 * 7);
                uint8_t* pixel = gFrameBuffer.rows[y] + x * (bits / 8);
                if (bits == 8) *pixel = index;
                if (bits == 16) std::memcpy(pixel, &gPixel16[index], 2);
                if (bits == 32) std::memcpy(pixel, &gPixel32[index], 4);
            }
        }
        ASSERT_TRUE(frame->present(windowsFrame())) << bits;
        pump();
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(frame->readPixels(pixels, width, height)) << SDL_GetError();
        ASSERT_GE(width, 640);
        ASSERT_GE(height, 480);
        // 16 bits keep the top 5, 6 and 5 bits of each channel.
        const uint32_t mask = bits == 16 ? 0xF8FCF8u : 0xFFFFFFu;
        int wrong = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const PaletteEntry& c = gPalette[static_cast<uint8_t>(x / 10 + y / 10 * 7)];
                uint32_t expected = (static_cast<uint32_t>(c.red) << 16 | c.green << 8 | c.blue) & mask;
                if ((pixels[static_cast<size_t>(y) * width + x] & mask) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << bits << " bits a pixel";

        // What the X server shows where the client area lies.
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(frame->sdlWindow(), &left, &top);
        std::vector<uint8_t> screen = grabScreen(server.display(), 1024, 768);
        if (screen.empty()) continue;  // no ImageMagick
        wrong = 0;
        for (int y = 0; y < 480; y += 7) {
            for (int x = 0; x < 640; x += 7) {
                int sx = left + x;
                int sy = top + y;
                if (sx < 0 || sy < 0 || sx >= 1024 || sy >= 768) continue;
                const uint8_t* p = &screen[(static_cast<size_t>(sy) * 1024 + sx) * 3];
                uint32_t shown = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
                const PaletteEntry& c = gPalette[static_cast<uint8_t>(x / 10 + y / 10 * 7)];
                uint32_t expected = (static_cast<uint32_t>(c.red) << 16 | c.green << 8 | c.blue) & mask;
                if ((shown & mask) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << bits << " bits a pixel, on the X server";
    }

    frame.reset();
    freeFrameBufferMemory();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
}

// Runs a program to its end; its exit code, or -1 when it could not start.
int runProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The messages that reach the queue within a short while.
std::vector<platform::SWindowMessage> collectMessages(int milliseconds)
{
    std::vector<platform::SWindowMessage> messages;
    for (int waited = 0; waited < milliseconds; waited += 10) {
        platform::SWindowMessage message;
        while (platform::peekMessage(message)) messages.push_back(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return messages;
}

// The engine turns the input method off before any window exists; the window
// made afterwards must not bring SDL's text input back, or every printable key
// arrives twice (from the key and as text).
TEST(MainWindowOnX, OneKeyPressGivesOneCharacter)
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video already started in this process";
    XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
    XDisplayEnvironment onServer(server.display());
    LeakCheckPause pause;

    platform::setTextInputEnabled(false);
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->create("zavedit"));
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_FALSE);
    frame->show(true);
    collectMessages(300);
    SDL_RaiseWindow(frame->sdlWindow());
    SDL_SetWindowInputFocus(frame->sdlWindow());
    collectMessages(300);

    // A real key press through the X server's test extension.
    ASSERT_EQ(runProgram({"xdotool", "key", "--delay", "50", "e"}), 0) << "xdotool is needed";
    int characters = 0;
    int presses = 0;
    for (const platform::SWindowMessage& message : collectMessages(1500)) {
        if (message.message == platform::WM_KEYDOWN) ++presses;
        if (message.message == platform::WM_CHAR) {
            ++characters;
            EXPECT_EQ(message.wParam, static_cast<uintptr_t>('e'));
        }
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(characters, 1);

    // Turned on again (a text field), the characters come as text, still once.
    platform::setTextInputEnabled(true);
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_TRUE);
    ASSERT_EQ(runProgram({"xdotool", "key", "--delay", "50", "e"}), 0);
    characters = 0;
    for (const platform::SWindowMessage& message : collectMessages(1500))
        if (message.message == platform::WM_CHAR) ++characters;
    EXPECT_EQ(characters, 1);
    platform::setTextInputEnabled(false);

    frame.reset();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
}

// An application that fills each frame with one colour and, a few frames in,
// takes the X server's picture of the screen.
class FillingApp : public CVRKApp {
public:
    explicit FillingApp(std::string display) : mDisplay(std::move(display)) {}
    void OnFrame() override
    {
        ++frames;
        const int bytes = gFrameBuffer.bitsPerPixel / 8;
        // The locked rows are the back buffer's, of the full-screen mode's size.
        for (int y = 0; y < directDrawHeight(); ++y) {
            for (int x = 0; x < directDrawWidth(); ++x) std::memcpy(gFrameBuffer.rows[y] + x * bytes, &kColour, 4);
        }
        if (frames == 4) {
            SDL_Window* window = platform::mainWindow() ? platform::mainWindow()->sdlWindow() : nullptr;
            if (window) {
                SDL_GetWindowPosition(window, &shownX, &shownY);
                SDL_GetWindowSize(window, &shownWidth, &shownHeight);
            }
            screen = grabScreen(mDisplay, 1024, 768);
            gQuit = 1;
        }
    }
    static constexpr uint32_t kColour = 0x00336699;
    int frames = 0;
    // Where the window lies on the screen.
    int shownX = 0, shownY = 0, shownWidth = 0, shownHeight = 0;
    std::vector<uint8_t> screen;

private:
    std::string mDisplay;
};

// In a full-screen mode the frame loop draws into the flip chain's back
// buffer and flips it: the X server shows the engine's frame.
TEST(MainWindowOnX, AFullScreenModeShowsTheEnginesFrame)
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video already started in this process";
    XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
    XDisplayEnvironment onServer(server.display());
    LeakCheckPause pause;

    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    test_support::CurrentFolder inData(temp.path() / "data");
    platform::InstanceLock::setFolder(temp.str());
    platform::headlessMessageBoxes().setEcho(false);
    // The application's frame ends the loop by setting the quit flag, and its
    // start-up reads the null zone back in 1/65536 steps.
    test_support::RestoredValue keepQuit(gQuit);
    test_support::RestoredValue keepNullZone(gNullZone);

    FillingApp app(server.display());
    ASSERT_TRUE(app.InitInstance());
    // The full-screen mode at the display's own size.
    setDirectDrawMode(1024, 768, 32);
    ASSERT_EQ(startDirectDraw(), 1);
    gDirectDrawInUse = true;
    app.Run();
    gDirectDrawInUse = false;
    stopDirectDraw();
    platform::InstanceLock::setFolder("");

    EXPECT_EQ(app.frames, 4);
    ASSERT_EQ(app.screen.size(), 1024u * 768u * 3u) << "ImageMagick's import is needed";
    // Without a window manager the X server leaves the window its size; what
    // it covers must be the engine's frame, the flip chain's picture.
    ASSERT_GT(app.shownWidth, 0);
    int wrong = 0;
    int samples = 0;
    for (int y = std::max(app.shownY, 0); y < std::min(app.shownY + app.shownHeight, 768); y += 16) {
        for (int x = std::max(app.shownX, 0); x < std::min(app.shownX + app.shownWidth, 1024); x += 16) {
            const uint8_t* p = &app.screen[(static_cast<size_t>(y) * 1024 + x) * 3];
            ++samples;
            if (p[0] != 0x33 || p[1] != 0x66 || p[2] != 0x99) ++wrong;
        }
    }
    EXPECT_GT(samples, 100);
    EXPECT_EQ(wrong, 0) << "of " << samples;
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "the video system outlives the application";
}

}  // namespace

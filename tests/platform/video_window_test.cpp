/*
 * Drives the window layer on SDL's dummy video driver and checks the Win32-style messages and the
 * pixels that come out. Input tests push SDL events and collect the translated messages from the
 * queue, while direct calls on the window deliver theirs straight to WindowProc, where the
 * recording window keeps them. Drawing tests present a frame or flip a chain and read the window
 * back. Window metrics, display modes, text input and the video system itself are shared between
 * tests, so whatever a test changes there has to be put back.
 */
#include "platform/video_window.h"

#include "platform/display_modes.h"
#include "platform/frame_memory.h"
#include "platform/input_method.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::SRect;
using platform::SWindowMessage;

// A window that keeps every message it gets and can refuse the screen saver.
class CRecordingWindow : public platform::CVideoWindow {
public:
    // Taking messages from the queue also asks the window about the screen saver through
    // WM_SYSCOMMAND. Those queries are left out of the record, or they would upset the message
    // counts in the tests. Returning 0 refuses the screen saver; otherwise the default processing
    // decides.
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message != platform::WM_SYSCOMMAND) received.push_back({message, wParam, lParam});
        if (message == platform::WM_SYSCOMMAND && wParam == platform::SC_SCREENSAVE && blockScreenSaver) return 0;
        return CVideoWindow::WindowProc(message, wParam, lParam);
    }
    // Reached through the default processing of WM_SIZE, so the count shows that a size message
    // was passed on to the base class.
    void RecalcLayout() override { ++layouts; }

    std::vector<SWindowMessage> received;
    bool blockScreenSaver = false;
    int layouts = 0;
};

class VideoWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::openVideoSystem());
        if (!platform::isHeadlessVideo()) {
            platform::closeVideoSystem();
            GTEST_SKIP() << "runs on the dummy video driver";
        }
        // Comes before the window is made, so that it starts from the default border and caption
        // sizes.
        platform::resetWindowMetrics();
        ASSERT_TRUE(mWindow.create("test"));
        // Creation can leave messages both in the queue and in the record; clearing the two lets a
        // test count from zero.
        drain();
        mWindow.received.clear();
    }
    void TearDown() override
    {
        // The window has to go while the video system is still open.
        mWindow.destroy();
        platform::resetWindowMetrics();
        platform::closeVideoSystem();
    }

    // Translates the pending SDL events and returns the messages in order, without dispatching
    // them. WindowProc therefore does not see the returned messages unless a test passes them to
    // dispatchMessage.
    std::vector<SWindowMessage> drain()
    {
        std::vector<SWindowMessage> list;
        SWindowMessage message;
        while (platform::peekMessage(message)) list.push_back(message);
        return list;
    }

    // The event carries its own modifiers in mod; pushing it does not change SDL's live modifier
    // state. The window id matters, because events addressed to another window are dropped.
    void pushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode key, Uint16 mod = 0, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = mWindow.windowID();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    CRecordingWindow mWindow;
};

TEST_F(VideoWindowTest, PresentsFramesOfEveryDepth)
{
    platform::FrameMemory frame;
    ASSERT_TRUE(frame.create(4, 2, 8));
    uint32_t colors[256] = {};
    // Table entries are 0x00RRGGBB and the pixels read back are opaque, so entry 200, 0x00123456,
    // is expected as 0xFF123456.
    colors[1] = 0x00FF0000;
    colors[2] = 0x0000FF00;
    colors[200] = 0x00123456;
    frame.setColorTable(colors);
    // The second row mirrors the first, so swapped rows or reversed columns would show up. At one
    // byte per pixel and four pixels per row, the eight bytes fill the frame exactly.
    const uint8_t indices[8] = {0, 1, 2, 200, 200, 2, 1, 0};
    std::memcpy(frame.pixels(), indices, 8);
    ASSERT_TRUE(mWindow.present(frame));
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(mWindow.readPixels(pixels, width, height));
    SRect client = mWindow.clientRect();
    // The read-back covers the whole client area, so its rows are width pixels apart, not the
    // frame's four.
    ASSERT_EQ(width, client.width());
    ASSERT_GE(height, 2);
    const uint32_t expected[8] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF123456,
                                  0xFF123456, 0xFF00FF00, 0xFFFF0000, 0xFF000000};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixels[y * width + x], expected[y * 4 + x]) << x << "," << y;
    }
    EXPECT_EQ(pixels[5], 0xFF000000u);  // outside the frame: black

    platform::FrameMemory wide;
    ASSERT_TRUE(wide.create(2, 1, 16));
    const uint16_t words[2] = {0xF800, 0x07E0};
    std::memcpy(wide.pixels(), words, sizeof words);
    ASSERT_TRUE(mWindow.present(wide));
    ASSERT_TRUE(mWindow.readPixels(pixels, width, height));
    // Full red and full green (5 and 6 bits widen to 8 with the top bits set).
    EXPECT_EQ(pixels[0] & 0xFFF8F8F8u, 0xFFF80000u);
    // The mask drops the low three bits of each channel. Six green bits widened to either 0xFC or
    // 0xFF thus both compare as 0xF8, and the exact rounding is left open.
    EXPECT_EQ(pixels[1] & 0xFFF8F8F8u, 0xFF00F800u);

    platform::FrameMemory deep;
    ASSERT_TRUE(deep.create(2, 1, 32));
    const uint32_t longs[2] = {0x00ABCDEF, 0x00000080};
    std::memcpy(deep.pixels(), longs, sizeof longs);
    ASSERT_TRUE(mWindow.present(deep));
    ASSERT_TRUE(mWindow.readPixels(pixels, width, height));
    EXPECT_EQ(pixels[0], 0xFFABCDEFu);
    EXPECT_EQ(pixels[1], 0xFF000080u);
}

TEST_F(VideoWindowTest, KeysBecomeKeyAndCharacterMessages)
{
    // With text input off, the key events themselves must produce the characters.
    platform::setTextInputEnabled(false);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    pushKey(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 0, 1);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION, SDLK_APPLICATION);
    std::vector<SWindowMessage> messages = drain();
    struct Expected {
        uint32_t message;
        uintptr_t wParam;
        uint32_t lParam;
    };
    // The lParam follows the Win32 layout: repeat count in the low word, scan code from bit 16,
    // then flags. The Up key was pushed as a repeat, so 0x41480001 has scan code 0x48 with bit 24
    // (extended key) and bit 30 (already down). The key-up adds bits 30 and 31, and Alt sets bit
    // 29. Shift+A alone yields a WM_CHAR here; the arrow, Alt+X and the menu key yield none.
    const Expected expected[] = {
        {platform::WM_KEYDOWN, 'A', 0x001E0001u},
        {platform::WM_CHAR, 'A', 0x001E0001u},
        {platform::WM_KEYUP, 'A', 0xC01E0001u},
        {platform::WM_KEYDOWN, 0x26, 0x41480001u},
        {platform::WM_SYSKEYDOWN, 'X', 0x202D0001u},
        {platform::WM_KEYDOWN, 0x5D, 0x015D0001u},
    };
    // Stops the test on a wrong count, since the loop below indexes expected by the number of
    // messages.
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].message, expected[i].message) << i;
        EXPECT_EQ(messages[i].wParam, expected[i].wParam) << i;
        // Comparing the low 32 bits keeps the key-up value, which has bit 31 set, independent of
        // sign extension.
        EXPECT_EQ(static_cast<uint32_t>(messages[i].lParam), expected[i].lParam) << i;
    }

    // With the text input on, printable characters come from it (Latin-1
    // only), control characters still from the keys.
    platform::setTextInputEnabled(true);
    // This key press must not add a character of its own, or 'b' would appear twice once the text
    // event arrives.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = mWindow.windowID();
    std::strcpy(text.text.text, "b\xC3\xA9\xE2\x82\xAC");  // b, e acute, euro sign
    SDL_PushEvent(&text);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    messages = drain();
    platform::setTextInputEnabled(false);
    std::vector<uintptr_t> characters;
    for (const SWindowMessage& message : messages) {
        if (message.message == platform::WM_CHAR) characters.push_back(message.wParam);
    }
    // The e acute is U+00E9 and fits in one Latin-1 byte; the euro sign, U+20AC, does not and is
    // dropped. Return still gives its carriage return through the key.
    EXPECT_EQ(characters, (std::vector<uintptr_t>{'b', 0xE9, '\r'}));
}

// A quick Ctrl+Space is read in one go: each key message keeps the keys of
// its own event, whatever is down by the time it is handled. A message the
// program posts takes the keys down as it is posted.
TEST_F(VideoWindowTest, KeyMessagesKeepTheModifiersOfTheirEvents)
{
    // The live state stays empty while the events claim Ctrl or Shift, so a lookup of the live
    // state would give the wrong answer below.
    SDL_SetModState(KMOD_NONE);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL);
    pushKey(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL);
    pushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    std::vector<std::pair<uintptr_t, uintptr_t>> keys;
    SWindowMessage message;
    // messageModifierKeys speaks of the message taken last, so it has to be asked inside the loop,
    // before the next peek.
    while (platform::peekMessage(message)) {
        if (message.message == platform::WM_KEYDOWN || message.message == platform::WM_KEYUP)
            keys.emplace_back(message.wParam, platform::messageModifierKeys());
    }
    using P = std::pair<uintptr_t, uintptr_t>;
    EXPECT_EQ(keys, (std::vector<P>{{0x11, platform::MK_CONTROL},
                                    {0x20, platform::MK_CONTROL},
                                    {0x20, platform::MK_CONTROL},
                                    {0x11, 0},
                                    {'A', platform::MK_SHIFT}}));

    for (const SDL_Keymod mods : {KMOD_LCTRL, KMOD_NONE}) {
        // The modifiers are set for the post and cleared before the peek, so a correct answer must
        // have been stored with the message. The second round, without Ctrl, shows that nothing
        // lingers from the first.
        SDL_SetModState(mods);
        platform::postMessage(platform::WM_KEYDOWN, 0x20);
        SDL_SetModState(KMOD_NONE);
        ASSERT_TRUE(platform::peekMessage(message));
        EXPECT_EQ(platform::messageModifierKeys(), mods == KMOD_LCTRL ? static_cast<uintptr_t>(platform::MK_CONTROL) : 0u);
    }
}

TEST_F(VideoWindowTest, WindowEventsBecomeMessages)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = mWindow.windowID();
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
    // SDL copies an event as it is pushed, so the same variable can be changed and pushed again.
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    event.window.windowID = mWindow.windowID() + 100;  // another window's
    SDL_PushEvent(&event);
    // SDL_Event is a union; clearing it keeps the window fields from showing through as button
    // fields.
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = mWindow.windowID();
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 12;
    event.button.y = 34;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    std::vector<SWindowMessage> messages = drain();
    // Five events went in, and the one for the other window id leaves no message.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, platform::WM_ACTIVATEAPP);
    EXPECT_EQ(messages[0].wParam, 1u);
    EXPECT_EQ(messages[1].message, platform::WM_ACTIVATEAPP);
    EXPECT_EQ(messages[1].wParam, 0u);
    EXPECT_EQ(messages[2].message, platform::WM_RBUTTONDOWN);
    // The position is packed with y in the high word and x in the low word.
    EXPECT_EQ(messages[2].lParam, (34 << 16) | 12);
    EXPECT_EQ(messages[3].message, platform::WM_CLOSE);

    // Dispatching the close runs the default processing: the window goes.
    platform::dispatchMessage(messages[3]);
    EXPECT_FALSE(mWindow.exists());
    EXPECT_EQ(platform::mainWindow(), nullptr);
}

TEST_F(VideoWindowTest, ShowAndSizeAreSentAtOnce)
{
    mWindow.show(true);
    // The window is already visible, so the second call must not send another message.
    mWindow.show(true);
    ASSERT_EQ(mWindow.received.size(), 1u);
    EXPECT_EQ(mWindow.received[0].message, platform::WM_SHOWWINDOW);
    EXPECT_EQ(mWindow.received[0].wParam, 1u);
    mWindow.received.clear();

    // Border 4, caption 20, menu bar 18: distinct values, so a mix-up changes the sums below.
    platform::setWindowMetrics({4, 20, 18});
    mWindow.setWindowPos(10, 20, 300, 200, 0);
    mWindow.setWindowPos(50, 60, 0, 0, platform::SWP_NOSIZE);  // a move: no size message
    ASSERT_EQ(mWindow.received.size(), 1u);
    EXPECT_EQ(mWindow.received[0].message, platform::WM_SIZE);
    // The client is the window less both borders and the caption.
    EXPECT_EQ(mWindow.received[0].lParam, ((200 - 4 - 20 - 4) << 16) | (300 - 8));
    // The move keeps the earlier 300 by 200 size, so the right and bottom edges become 50 + 300
    // and 60 + 200.
    EXPECT_EQ(mWindow.windowRect(), (SRect{50, 60, 350, 260}));
    EXPECT_EQ(mWindow.layouts, 1);  // the default processing of WM_SIZE

    // The top grows by border, caption and menu, 4 + 20 + 18 = 42, and the other sides by the
    // border alone. A popup without a menu has no frame, so its rectangle stays as it was.
    EXPECT_EQ(platform::adjustWindowRect({0, 0, 640, 480}, platform::WS_CAPTION, true), (SRect{-4, -42, 644, 484}));
    EXPECT_EQ(platform::adjustWindowRect({0, 0, 640, 480}, platform::WS_POPUP, false), (SRect{0, 0, 640, 480}));
}

// The user resizing the window (through the window system) arrives as
// WM_SIZE with the new client size, once; a size the program set itself was
// sent already. A window whose content was lost asks for it with WM_PAINT.
TEST_F(VideoWindowTest, SizeChangesOfTheWindowSystemBecomeMessages)
{
    // Sets the size that the first pushed event repeats; the drain then discards whatever the call
    // itself queued.
    mWindow.setWindowPos(0, 0, 647, 440, platform::SWP_NOZORDER);
    drain();
    auto push = [&](Uint8 kind, int width, int height) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = mWindow.windowID();
        event.window.event = kind;
        event.window.data1 = width;
        event.window.data2 = height;
        SDL_PushEvent(&event);
    };
    push(SDL_WINDOWEVENT_SIZE_CHANGED, 647, 440);  // what the program asked for
    push(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 600);
    push(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 600);
    push(SDL_WINDOWEVENT_EXPOSED, 0, 0);
    const std::vector<SWindowMessage> messages = drain();
    // Of the three size events, the first matches the size already set and the third repeats the
    // second, so one WM_SIZE remains beside the WM_PAINT.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, platform::WM_SIZE);
    EXPECT_EQ(messages[0].wParam, platform::SIZE_RESTORED);
    EXPECT_EQ(messages[0].lParam, platform::packPoint(900, 600));
    EXPECT_EQ(messages[1].message, platform::WM_PAINT);
    // The messages were not dispatched, so the client size must already be updated when the event
    // is translated.
    EXPECT_EQ(mWindow.clientRect(), (SRect{0, 0, 900, 600}));
}

TEST_F(VideoWindowTest, OnlyAThickFrameMakesTheWindowResizable)
{
    EXPECT_EQ(SDL_GetWindowFlags(mWindow.sdlWindow()) & SDL_WINDOW_RESIZABLE, 0u);
    struct CSizable : CRecordingWindow {
        // Called during create, early enough for the changed style to shape the SDL window.
        bool PreCreateWindow(platform::SCreateParams& params) override
        {
            params.style |= platform::WS_THICKFRAME;
            return true;
        }
    } sizable;
    ASSERT_TRUE(sizable.create("sizable"));
    EXPECT_NE(SDL_GetWindowFlags(sizable.sdlWindow()) & SDL_WINDOW_RESIZABLE, 0u);
    // This second window is not covered by the fixture, so it has to be destroyed before TearDown
    // closes the video system.
    sizable.destroy();
}

// A loop with nothing to do waits for the next message or its time, and
// counts the messages it took.
TEST_F(VideoWindowTest, WaitingEndsWithAMessageOrTheTime)
{
    const uint64_t before = platform::messagesTaken();
    const uint32_t start = SDL_GetTicks();
    EXPECT_FALSE(platform::waitForMessage(120));
    // Asks for a little less than the 120 requested, to allow for coarse timers.
    EXPECT_GE(SDL_GetTicks() - start, 100u);
    platform::postMessage(platform::WM_PAINT);
    const uint32_t posted = SDL_GetTicks();
    EXPECT_TRUE(platform::waitForMessage(5000));
    // Far below the 5000 limit, so the wait must have ended because of the posted message.
    EXPECT_LT(SDL_GetTicks() - posted, 1000u);
    drain();
    // The counter is a running total. Waiting leaves the message in the queue and does not count
    // it; the drain takes it and adds the one.
    EXPECT_EQ(platform::messagesTaken(), before + 1);
}

TEST_F(VideoWindowTest, TheWindowDecidesWhetherTheScreenMaySleep)
{
    mWindow.blockScreenSaver = true;
    // The question is put to the window while messages are being taken, so a new answer takes
    // effect with the next drain and not at the assignment.
    drain();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    mWindow.blockScreenSaver = false;
    drain();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(VideoWindowTest, FlipChainShowsItsBackBuffer)
{
    EXPECT_FALSE(mWindow.createFlipChain(4, 2, 16, 2, true));  // the dummy display has no accelerated kind
    ASSERT_TRUE(mWindow.createFlipChain(4, 2, 8, 1, false));
    EXPECT_EQ(mWindow.backBufferCount(), 1);
    EXPECT_FALSE(mWindow.flipChainInVideoMemory());
    int32_t pitch = 0;
    // The pitch comes back through the argument: four pixels of one byte make 4.
    uint8_t* back = mWindow.backBuffer(pitch);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pitch, 4);
    uint32_t colors[256] = {};
    colors[7] = 0x00FFFF00;
    mWindow.setChainPalette(colors);
    // Two rows of four bytes, each holding palette index 7, which the table above maps to yellow.
    std::memset(back, 7, 8);
    ASSERT_TRUE(mWindow.flip());
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(mWindow.readPixels(pixels, width, height));
    // The chain fills the whole display: its middle shows the colour.
    EXPECT_EQ(pixels[(height / 2) * width + width / 2], 0xFFFFFF00u);
    mWindow.releaseFlipChain();
    EXPECT_FALSE(mWindow.hasFlipChain());
}

TEST_F(VideoWindowTest, FlipChainTakesOnlyWholeBytePixelDepths)
{
    // Displays list 24- and 15-bit modes too; a chain of those would be
    // shown from a back buffer smaller than the texture reads.
    struct Case {
        int32_t bits;
        bool made;
        int32_t pitch;
    };
    // The pitch is four pixels times the bytes per pixel: 4, 8 and 16 for 8, 16 and 32 bits. A
    // refused depth must leave no chain, a null back buffer and a pitch of 0.
    const Case cases[] = {{8, true, 4}, {15, false, 0}, {16, true, 8}, {24, false, 0}, {32, true, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(mWindow.createFlipChain(4, 2, c.bits, 1, false), c.made) << c.bits;
        int32_t pitch = 0;
        EXPECT_EQ(mWindow.backBuffer(pitch) != nullptr, c.made) << c.bits;
        EXPECT_EQ(pitch, c.pitch) << c.bits;
        if (c.made) {
            EXPECT_TRUE(mWindow.flip()) << c.bits;
        }
        EXPECT_EQ(mWindow.hasFlipChain(), c.made) << c.bits;
        // Runs after refused depths as well, so that the next case starts without a chain.
        mWindow.releaseFlipChain();
    }
}

// Sets environment variables for a scope (null: unset) and puts them back.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value)
    {
        // Read before the change and copied into a string, because the pointer from getenv may not
        // survive the setenv that follows.
        const char* old = std::getenv(name);
        mSaved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        // Undoing in reverse order matters when a name is set twice. If "x" is replaced by "1" and
        // then "2", the saved values are "x" and "1"; going backwards restores "1" first and ends
        // on "x".
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

private:
    // An empty optional records that the variable was not set, which differs from being set to an
    // empty text.
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

TEST(DisplayModes, NoScreenWithoutADisplayOrOnAScreenlessDriver)
{
    struct Case {
        const char* display;
        const char* wayland;
        const char* driver;
        bool noScreen;
    };
    // A driver name can take the screen away but not supply one: dummy with DISPLAY at :0 has
    // none, and neither has x11 without a display variable.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},     {"", "", nullptr, true},
        {":0", nullptr, nullptr, false},       {nullptr, "wayland-0", nullptr, false},
        {":0", nullptr, "dummy", true},        {":0", nullptr, "offscreen", true},
        {":0", nullptr, "x11", false},         {nullptr, nullptr, "x11", true},
        {nullptr, "wayland-0", "wayland", false},
    };
    for (const Case& c : cases) {
        // Lives for one case, so the variables are back before the next case and before a later
        // test opens the video system.
        ScopedEnvironment environment;
        environment.set("DISPLAY", c.display);
        environment.set("WAYLAND_DISPLAY", c.wayland);
        environment.set("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(platform::hasNoScreen(), c.noScreen)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.driver ? c.driver : "-");
    }
}

TEST(DisplayModes, SyntheticListAndChanges)
{
    ASSERT_TRUE(platform::openVideoSystem());
    if (!platform::isHeadlessVideo()) {
        platform::closeVideoSystem();
        GTEST_SKIP() << "runs on the dummy video driver";
    }
    platform::setSyntheticDisplay({{640, 480, 8}, {640, 480, 16}, {1280, 1024, 32}}, {1280, 1024, 32});
    platform::SDisplayMode mode;
    // Indices start at zero, so 1 is the second mode listed; 3, the length of the list, and -1 are
    // both refused.
    ASSERT_TRUE(platform::enumDisplaySettings(1, mode));
    EXPECT_EQ(mode, (platform::SDisplayMode{640, 480, 16}));
    EXPECT_FALSE(platform::enumDisplaySettings(3, mode));
    EXPECT_FALSE(platform::enumDisplaySettings(-1, mode));
    EXPECT_EQ(platform::desktopRect(), (SRect{0, 0, 1280, 1024}));

    CRecordingWindow window;
    ASSERT_TRUE(window.create("modes"));
    // No mode has this size. The next call names a listed size but a depth it lacks, and the final
    // true demands that the depth match as well.
    EXPECT_FALSE(platform::changeDisplaySettings(800, 600, 16, true));
    EXPECT_FALSE(platform::changeDisplaySettings(640, 480, 32, true));
    ASSERT_TRUE(platform::changeDisplaySettings(640, 480, 32, false));  // the first listed of the size
    EXPECT_EQ(platform::currentDisplayMode(), (platform::SDisplayMode{640, 480, 8}));
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].message, platform::WM_DISPLAYCHANGE);
    // wParam carries the new depth, and lParam the height above the width.
    EXPECT_EQ(window.received[0].wParam, 8u);
    EXPECT_EQ(window.received[0].lParam, (480 << 16) | 640);
    ASSERT_TRUE(platform::changeDisplaySettings(640, 480, 8, true));  // no change: no message
    EXPECT_EQ(window.received.size(), 1u);
    // Goes back to the desktop mode given to setSyntheticDisplay, which is a real change and so
    // sends the window a second message.
    platform::restoreDisplaySettings();
    EXPECT_EQ(platform::currentDisplayMode(), (platform::SDisplayMode{1280, 1024, 32}));
    EXPECT_EQ(window.received.size(), 2u);
    window.destroy();
    // The display list outlives this test, which has no fixture to tidy up after it, so a default
    // list replaces the three modes.
    platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1024, 768, 32});
    platform::closeVideoSystem();
}

}  // namespace

#pragma once
// The headless console: a scene frame in a scratch folder with a macros
// folder and the default palette's files, a clock that moves on a
// millisecond at every reading (so that the key flushes end), the console's
// globals set back to their start values, and a frame hook that types keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "models/cad/cad.h"
#include "render/draw2d/console_font.h"
#include "platform/clock.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "scene_fixture.h"
#include "shell/devices/mouse_device.h"
#include "support/restored_value.h"
#include "support/stepping_clock.h"

namespace cad_test {

// Keys typed one at a time, one each time the console shows a frame; the
// frame hook may also look at the frame.
inline std::string gTyped;
inline size_t gTypedNext = 0;

// Sets the keys to type. Out of line, as test_support::joined is: GCC 12 at
// -O3 takes the assignment of a literal, inlined into a long test, for an
// overrun.
[[gnu::noinline]] inline void setTyped(std::string_view keys) { gTyped.assign(keys); }
inline std::function<void()> gOnFrame;

// A mouse that stays where it is put and counts its cursor changes.
class CFakeMouse : public CMouseInputDevice {
public:
    uint32_t GetDoubleClickTime() override { return 500; }
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override
    {
        *x = mX;
        *y = mY;
        *buttons = mButtons;
    }
    void Set(int32_t x, int32_t y, uint32_t buttons)
    {
        mX = x;
        mY = y;
        mButtons = buttons;
    }
    int hides = 0, shows = 0;
    void HideCursor() override { ++hides; }
    void ShowCursor() override { ++shows; }
};

class CadTest : public scene::SceneTest {
protected:
    void SetUp() override
    {
        scene::SceneTest::SetUp();
        frame(8, 160, 120);
        std::filesystem::create_directories(root_ / "macros");
        // The default palette is the scene's own; its colour map is there so
        // that it is not rebuilt.
        writePalette("palbase.act");
        gWireframe = 1;
        gWhiteTextures = 0;
        gShowNormals = 0;
        gNormalSize = 256;
        gCadMouse = SCadMouse{};
        gTyped.clear();
        gTypedNext = 0;
        gOnFrame = nullptr;
        gConsoleHooks.showFrameAndPumpMessages = [] {
            if (gOnFrame) gOnFrame();
            if (gTypedNext < gTyped.size()) putKey(static_cast<unsigned char>(gTyped[gTypedNext++]));
        };
        clearKeyQueue();
    }
    void TearDown() override
    {
        gConsoleHooks = SConsoleHooks{};
        gCadMouse = SCadMouse{};
        gOnFrame = nullptr;
        clearKeyQueue();
        scene::SceneTest::TearDown();
    }

    // The editors' display options, which the tests and the editors' own
    // commands change, go back to what the program started with: a later
    // test that draws parts (outlines by default) must not inherit them.
    test_support::RestoredValue<int32_t> mWireframe{gWireframe};
    test_support::RestoredValue<int32_t> mWhiteTextures{gWhiteTextures};
    test_support::RestoredValue<int32_t> mShowNormals{gShowNormals};
    test_support::RestoredValue<int32_t> mNormalSize{gNormalSize};

    // The scene palette as art\<name> and its colour map in fog.
    void writePalette(const std::string& name)
    {
        std::string palette(768, '\0');
        std::memcpy(palette.data(), gPalette, 768);
        writeText(root_ / "art" / name, palette);
        const std::string base = name.substr(0, name.rfind('.'));
        writeText(root_ / "fog" / (base + ".map"),
                  std::string(reinterpret_cast<const char*>(gColorMap), kColorMapSize));
    }
    static std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeText(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    void writeMacro(const std::string& name, const std::string& text) const
    {
        writeText(root_ / "macros" / name, text);
    }
    // The frame the console drew into, 8 bits a pixel: the console's palette
    // update maps the screen's own memory in place of the scene's.
    static golden::SImage captureScreen()
    {
        golden::SImage image;
        image.width = gFrameBuffer.xSize;
        image.height = gFrameBuffer.ySize;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const PaletteEntry& p = gPalette[gFrameBuffer.rows[y][x]];
                image.rgb.insert(image.rgb.end(), {p.red, p.green, p.blue});
            }
        return image;
    }
    // Whether the frame shows exactly this text at (x, y): the same pixels
    // as the text drawn alone, and nothing in the two character widths
    // after it.
    ::testing::AssertionResult shows(const std::vector<uint8_t>& shown, const std::string& text, int32_t x,
                                     int32_t y)
    {
        const std::vector<uint8_t> saved = pixels_;
        std::fill(pixels_.begin(), pixels_.end(), 0);
        drawText(text.c_str(), x, y);
        const std::vector<uint8_t> expected = pixels_;
        pixels_ = saved;
        const int32_t width = getEngineTextWidth(text.c_str()) + 2 * kConsoleCharWidth;
        const int32_t pitch = gFrameBuffer.xSize;
        for (int32_t row = y; row < y + kConsoleGlyphRows; ++row)
            for (int32_t column = x; column < x + width && column < pitch; ++column) {
                const size_t at = static_cast<size_t>(row) * static_cast<size_t>(pitch) + static_cast<size_t>(column);
                if (shown[at] != expected[at])
                    return ::testing::AssertionFailure() << "\"" << text << "\" differs at " << column << "," << row;
            }
        return ::testing::AssertionSuccess();
    }
    std::string errorLog() const { return readFile(root_ / "macros" / "error.log"); }

    test_support::SteppingClock clock_;
    platform::ScopedClock scopedClock_{clock_};
};

}  // namespace cad_test

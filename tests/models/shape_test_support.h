#pragma once
// Shape editor test helpers: a scratch working folder with models, art and
// help, a mapped 640 x 480 frame, the program's shape model emptied, every
// screen line recorded, and keys typed from a script (the program quits when
// the script runs out, so no wait can hang a test).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "models/shape/shape_editor.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_screen.h"
#include "golden_image.h"
#include "render/images/color_tables.h"
#include "render/input/console_input.h"
#include "render/video/frame_buffer.h"
#include "render/video/engine_timer.h"
#include "scene_fixture.h"
#include "shell/controls/key_state.h"

namespace shape_test {

struct SLine {
    int line;
    std::string text;
    bool operator==(const SLine&) const = default;
};

inline std::vector<SLine> gLines;
inline std::string gScript;
inline size_t gNext = 0;
inline int gQuit = 0;
// Scan codes pressed along with a script key: (script index, scan code).
inline std::vector<std::pair<size_t, int>> gHeld;

class ShapeTest : public scene::SceneTest {
protected:
    void SetUp() override
    {
        scene::SceneTest::SetUp();
        std::filesystem::create_directories(root_ / "help");
        frame(8, 640, 480);
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        clearMenu();
        gLines.clear();
        gScript.clear();
        gNext = 0;
        gQuit = 0;
        gHeld.clear();
        std::memset(gKeyState, 0, sizeof gKeyState);
        gShapeScreenHooks.onText = [](int line, const char* text) { gLines.push_back({line, text}); };
        savedTimer_ = gTimerAppHooks;
        gTimerAppHooks = STimerAppHooks{};
        gTimerAppHooks.quitFlag = &gQuit;
        gTimerAppHooks.pumpFrameMessages = [] {
            if (gNext >= gScript.size()) {
                gQuit = 1;
                return;
            }
            for (const auto& [at, scan] : gHeld)
                if (at == gNext) {
                    gKeyState[kScanControl] = 1;
                    gKeyState[scan] = 1;
                }
            putKey(static_cast<unsigned char>(gScript[gNext++]));
        };
        clearKeyQueue();
    }
    void TearDown() override
    {
        clearMenu();
        gShapeScreenHooks = SShapeScreenHooks{};
        gConsoleHooks = SConsoleHooks{};
        gTimerAppHooks = savedTimer_;
        clearKeyQueue();
        std::memset(gKeyState, 0, sizeof gKeyState);
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        scene::SceneTest::TearDown();
    }

    // The program's menu entries, installed by any test that installs the
    // models, would run their screens on keys the tests type.
    static void clearMenu()
    {
        for (const char* key = "123456789ABCDEFGIJKLMNOPQRSTU"; *key; ++key) setShapeMenuCommand(*key, nullptr);
    }

    void type(const std::string& keys) { gScript = keys; gNext = 0; gQuit = 0; }

    void writeText(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    std::string readText(const std::string& relative) const
    {
        const auto bytes = render_test::readFile(root_ / relative);
        return std::string(bytes.begin(), bytes.end());
    }
    bool exists(const std::string& relative) const
    {
        return std::filesystem::exists(render_test::existingPath(root_ / relative));
    }
    // The lines drawn since the last call, then forgotten.
    std::vector<SLine> takeLines() { return std::exchange(gLines, {}); }
    bool drew(int line, const std::string& text) const
    {
        for (const SLine& l : gLines)
            if (l.line == line && l.text == text) return true;
        return false;
    }
    // The texts drawn, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const SLine& l : gLines) out.push_back(l.text);
        return out;
    }
    // art\vga.act from the test palette.
    void writeEditorPalette()
    {
        std::vector<uint8_t> bytes(768);
        std::memcpy(bytes.data(), gPalette, 768);
        render_test::writeFile(root_ / "art" / "vga.act", bytes);
    }

private:
    STimerAppHooks savedTimer_;
};

// The frame the editor drew into: handing the palette to the screen maps
// the window's own frame buffer in place of the test's.
inline golden::SImage shapeScreen()
{
    golden::SImage image;
    image.width = gFrameBuffer.xSize;
    image.height = gFrameBuffer.ySize;
    const int bytes = gFrameBuffer.bitsPerPixel / 8;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* at = gFrameBuffer.rows[y] + static_cast<size_t>(x) * bytes;
            uint32_t p = 0;
            std::memcpy(&p, at, static_cast<size_t>(bytes));
            if (bytes == 1) {
                image.rgb.insert(image.rgb.end(), {gPalette[p].red, gPalette[p].green, gPalette[p].blue});
            } else if (bytes == 2) {
                image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>((p >> 8) & 0xF8),
                                                   static_cast<uint8_t>((p >> 3) & 0xFC),
                                                   static_cast<uint8_t>((p << 3) & 0xF8)});
            } else {
                image.rgb.insert(image.rgb.end(),
                                 {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
            }
        }
    return image;
}

// A file of tests/data as text.
inline std::string testDataText(const std::string& relative)
{
    const auto bytes = render_test::readFile(std::string(ZAV_TEST_DATA_DIR) + "/" + relative);
    return std::string(bytes.begin(), bytes.end());
}

// A point or polygon for a model built in a test.
inline ShapePoint point(float x, float y, float z) { return ShapePoint{x, y, z, 0, 0}; }
inline ShapePolygon polygon(int kind, const std::vector<int>& corners, const std::string& texture = "",
                            int colour = 0, int part = 0)
{
    ShapePolygon p;
    p.kind = kind;
    p.texture = texture;
    p.ncorners = static_cast<int>(corners.size());
    for (size_t k = 0; k < corners.size(); ++k) {
        p.corners[k] = corners[k];
        p.u[k] = static_cast<float>(k * 64);
        p.v[k] = static_cast<float>(k * 32);
    }
    p.colour = colour;
    p.initialColour = colour;
    p.part = part;
    return p;
}

// A cube of side 2 * h around the origin: eight points, six quads.
inline void makeCube(ShapeModel& model, float h, const std::string& texture = "BOX.RAW")
{
    model.npoints = 0;
    model.npoly = 0;
    for (int i = 0; i < 8; ++i)
        model.addPoint(point(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h));
    const std::vector<std::vector<int>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) model.addPolygon(polygon(texture.empty() ? 1 : 2, face, texture));
    model.nparts = 1;
    model.partNames[0] = "BOX";
    computeVertexNormals(model);
}

}  // namespace shape_test

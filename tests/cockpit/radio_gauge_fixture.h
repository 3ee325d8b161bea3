#pragma once
// What the radio face tests share: fonts whose glyphs tell their character
// by their width, a 32-bit frame read back as glyph runs with their colours,
// a frame time of 4096 (1/16 s), an aircraft whose systems hold real radios
// listed by its radio manager, and radio faces read from panel text and
// owned by that aircraft.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avionics/avionics_fixture.h"
#include "cockpit/gauges/gauge.h"
#include "cockpit_art_fixture.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "render/draw2d/bit_font.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "shell/startup/global_fonts.h"
#include "support/font_images.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"

namespace radio_gauge_test {

// A glyph's width names its character: the digits 1 to 10 pixels, '.' 11,
// '-' 12, the capitals 13 to 38; every other code is 40 wide.
inline int32_t glyphWidthOf(int code)
{
    if (code >= '0' && code <= '9') return code - '0' + 1;
    if (code == '.') return 11;
    if (code == '-') return 12;
    if (code >= 'A' && code <= 'Z') return code - 'A' + 13;
    return 40;
}

inline char characterOfWidth(int32_t width)
{
    if (width >= 1 && width <= 10) return static_cast<char>('0' + width - 1);
    if (width == 11) return '.';
    if (width == 12) return '-';
    if (width >= 13 && width <= 38) return static_cast<char>('A' + width - 13);
    return '?';
}

using cockpit_test::kLeft;
using cockpit_test::kMiddle;
using cockpit_test::kRight;

// Glyph heights tell the fonts apart.
inline constexpr int32_t kDigitHeight = 3;
inline constexpr int32_t kDigit13Height = 5;
inline constexpr int32_t kTinyHeight = 2;
inline constexpr int32_t kMicroHeight = 1;

// A font image of the engine's layout (tag rows of colour 1, glyph pixels of
// colour 2, background 255) with the glyphs of the codes first..last, each
// as wide as widthOf says.
inline std::string widthFontImage(int32_t first, int32_t last, int32_t glyphHeight, int32_t& width,
    int32_t& height, int32_t (*widthOf)(int) = glyphWidthOf)
{
    width = 512;
    std::vector<std::vector<int32_t>> lines(1);
    int32_t used = 0;
    for (int code = first; code <= last; ++code) {
        if (code == ' ') continue;
        const int32_t w = widthOf(code);
        if (used + w > width) {
            lines.emplace_back();
            used = 0;
        }
        lines.back().push_back(w);
        used += w + 1;
    }
    const int32_t lineRows = glyphHeight + 1;
    height = static_cast<int32_t>(lines.size()) * lineRows + 1;
    std::string pixels(static_cast<size_t>(width * height), '\xff');
    auto at = [&](int32_t x, int32_t y) -> char& { return pixels[static_cast<size_t>(y * width + x)]; };
    int32_t row = 0;
    for (const auto& line : lines) {
        int32_t x0 = 0;
        for (int32_t w : line) {
            for (int32_t x = x0; x < x0 + w; ++x) {
                at(x, row) = 1;
                for (int32_t y = row + 1; y <= row + glyphHeight; ++y) at(x, y) = 2;
            }
            x0 += w + 1;
        }
        row += lineRows;
    }
    at(0, row) = 1;
    return pixels;
}

// The digital, 13-pixel digital, tiny and micro fonts read from such images
// and published in their globals for the length of the test.
class WidthFonts {
public:
    explicit WidthFonts(const test_support::TempFolder& folder)
    {
        test_support::loadWithGlyphsApart([&] {
            load(folder, mDigital, "rgdigi.raw", 33, 133, kDigitHeight);
            load(folder, mDigital13, "rgdigi13.raw", 33, 133, kDigit13Height);
            load(folder, mTiny, "rgtiny.raw", 32, 126, kTinyHeight);
            load(folder, mMicro, "rgmicro.raw", 32, 126, kMicroHeight);
        });
        gDigitalFont = &mDigital;
        gDigital13Font = &mDigital13;
        gTinyFont = &mTiny;
        gMicroFont = &mMicro;
    }

private:
    static void load(const test_support::TempFolder& folder, CBitFont& font, const char* name, int32_t first,
        int32_t last, int32_t glyphHeight)
    {
        int32_t width = 0, height = 0;
        folder.write(std::string("art/") + name, widthFontImage(first, last, glyphHeight, width, height));
        font.open(name, width, height, first, last, 255);
    }

    test_support::RestoredValue<CBitFont*> mSavedDigital{gDigitalFont};
    test_support::RestoredValue<CBitFont*> mSavedDigital13{gDigital13Font};
    test_support::RestoredValue<CBitFont*> mSavedTiny{gTinyFont};
    test_support::RestoredValue<CBitFont*> mSavedMicro{gMicroFont};
    CBitFont mDigital, mDigital13, mTiny, mMicro;
};

// One glyph found in the frame: its left column, width (its character),
// height (its font) and colour.
struct SGlyph {
    int32_t x;
    char character;
    int32_t height;
    uint32_t rgb;
    bool operator==(const SGlyph&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SGlyph& g)
{
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", g.rgb);
    return out << "{" << g.x << " '" << g.character << "' h" << g.height << " #" << colour << "}";
}

inline constexpr uint32_t rgbOf(int red, int green, int blue)
{
    return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
}
inline constexpr uint32_t kNormal = rgbOf(215, 90, 0);
inline constexpr uint32_t kHighlight = rgbOf(255, 127, 52);
inline constexpr uint32_t kDim = rgbOf(180, 64, 0);

// A black 32-bit frame of the test's own (0x00RRGGBB), the clip window
// covering it.
class GlyphFrame {
public:
    GlyphFrame(int width, int height) : width_(width), height_(height), frame_(width, height, 32)
    {
        gFrameBuffer.xMin = 0;
        gFrameBuffer.yMin = 0;
        gFrameBuffer.xMax = width - 1;
        gFrameBuffer.yMax = height - 1;
        gPixelFormat = SPixelFormat{0xFF0000, 0xFF00, 0xFF, {16, 1, 0}, {8, 1, 0}, {0, 1, 0}};
        clear();
    }
    GlyphFrame(const GlyphFrame&) = delete;
    GlyphFrame& operator=(const GlyphFrame&) = delete;

    void clear()
    {
        for (int y = 0; y < height_; ++y) std::memset(gFrameBuffer.rows[y], 0, static_cast<size_t>(width_ * 4));
    }
    uint32_t rgb(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        uint32_t pixel;
        std::memcpy(&pixel, gFrameBuffer.rows[y] + 4 * x, 4);
        return pixel & 0xFFFFFF;
    }
    // The glyphs whose top row is y: runs of one colour in row y whose
    // pixel above is dark, from the left; each run's height is counted
    // down its first column.
    std::vector<SGlyph> glyphsAt(int y) const
    {
        std::vector<SGlyph> glyphs;
        for (int x = 0; x < width_;) {
            const uint32_t c = rgb(x, y);
            if (c == 0 || rgb(x, y - 1) == c) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width_ && rgb(end, y) == c) ++end;
            int32_t h = 0;
            while (rgb(x, y + h) == c) ++h;
            glyphs.push_back({x, characterOfWidth(end - x), h, c});
            x = end;
        }
        return glyphs;
    }
    // The characters of the glyphs at row y, left to right.
    std::string textAt(int y) const
    {
        std::string text;
        for (const SGlyph& g : glyphsAt(y)) text += g.character;
        return text;
    }
    // Whether any pixel of the rectangle (corners included) has the colour.
    bool hasColour(int left, int top, int right, int bottom, uint32_t colour) const
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (rgb(x, y) == colour) return true;
        return false;
    }
    int litCount() const
    {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) n += rgb(x, y) != 0;
        return n;
    }

private:
    int width_;
    int height_;
    test_support::MappedFrame frame_;
    test_support::RestoredValue<FrameBufferDesc> savedBuffer_{gFrameBuffer};
    test_support::RestoredValue<SPixelFormat> savedFormat_{gPixelFormat};
};

// A 'subs' entry of the systems block.
inline std::string radioSubsystem(const char* type, const std::string& items = "")
{
    return avionics_test::subsystem(type, items);
}

// The radio faces' tests: the art folder, the fonts, a frame and an
// aircraft; gFrameTime is 4096 throughout.
class RadioGaugeTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        fonts_ = std::make_unique<WidthFonts>(temp_);
        gFrameTime = 4096;
    }
    void TearDown() override
    {
        craft.reset();
        fonts_.reset();
        CockpitArtTest::TearDown();
    }

    // An aircraft with the subsystems (the text of its 'elec' block's
    // entries) and a radio manager listing the entries; every radio powered.
    void makeAircraft(const std::string& subsystems, const std::string& entries)
    {
        craft.reset();
        craft = std::make_unique<avionics_test::AvionicsVehicle>();
        craft->read("<elec>\nelec\n<bgno>\n" + subsystems + "<endo>\n" + avionics_test::managerOf(entries));
        craft->systems()->Initialize();
        for (int32_t i = 1; craft->subsystem<CDependent>(i); ++i) craft->subsystem<CDependent>(i)->SetCircuitState(1);
    }
    template <class T = CRadio> T* unit(int32_t position) { return craft->subsystem<T>(position); }

    // A face of the class read from the tags (areas relative to it), owned
    // by the aircraft and on the fake panel.
    template <class Gauge> std::unique_ptr<Gauge> face(const std::string& tags)
    {
        auto gauge = std::make_unique<Gauge>();
        cockpit_test::readGauge(*gauge, cockpit_test::gaugeText(tags));
        gauge->SetOwner(craft ? craft->vehicle.get() : nullptr, &panel);
        gauge->Update();
        return gauge;
    }

    test_support::RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    cockpit_test::FakePanel panel;
    std::unique_ptr<avionics_test::AvionicsVehicle> craft;

private:
    std::unique_ptr<WidthFonts> fonts_;
};

using cockpit_test::area;

} // namespace radio_gauge_test

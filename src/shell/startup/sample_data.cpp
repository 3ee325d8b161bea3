#include "shell/startup/sample_data.h"

#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_builder.h"
#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/font_text.h"
#include "render/images/color_tables.h"
#include "render/draw2d/engine_2d.h"
#include "render/images/packed_bitmap.h"
#include "shell/app/form_view.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/sample_speech.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/settings.h"
#include "shell/windows/gps_face_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The palette of the sample data: entries 0..9 and 246..255 are the
// reserved system colours (black, then the Windows system colours, white
// last); 10..225 a 6 x 6 x 6 colour cube; 226..245 a grey ramp.
std::vector<uint8_t> samplePalette()
{
    static const uint8_t kSystemLow[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                              {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                              {192, 220, 192}, {166, 202, 240}};
    static const uint8_t kSystemHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                               {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                               {0, 255, 255},   {255, 255, 255}};
    std::vector<uint8_t> rgb;
    for (auto& c : kSystemLow) rgb.insert(rgb.end(), c, c + 3);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                rgb.push_back(static_cast<uint8_t>(r * 51));
                rgb.push_back(static_cast<uint8_t>(g * 51));
                rgb.push_back(static_cast<uint8_t>(b * 51));
            }
    for (int i = 0; i < 20; ++i) {
        auto v = static_cast<uint8_t>(12 + i * 12);
        rgb.insert(rgb.end(), {v, v, v});
    }
    for (auto& c : kSystemHigh) rgb.insert(rgb.end(), c, c + 3);
    return rgb;
}

// The startup font: 96 glyphs (codes 32..127), 23 rows of intensity bytes,
// drawn from an installed sans-serif face; boxes when none is installed.
void sampleStartupFont(std::vector<uint8_t>& index, std::vector<uint8_t>& glyphs)
{
    platform::SystemFont face;
    bool haveFace = face.open("DejaVu Sans", 17) || face.open("Liberation Sans", 17);
    std::string widths;
    for (int code = 32; code < 32 + kStartupFontGlyphs; ++code) {
        std::string text(1, static_cast<char>(code));
        int width = code == 32 ? 6 : 10;
        int height = 0;
        if (haveFace && face.measure(text, &width, &height)) width = std::max(width, 4);
        std::vector<uint8_t> mask(static_cast<size_t>(width) * kStartupFontRows, 0);
        if (haveFace) {
            face.draw(text, 0, 2, mask.data(), width, kStartupFontRows);
        } else if (code != 32) {
            for (int y = 4; y < 19; ++y)
                for (int x = 1; x < width - 1; ++x)
                    if (y == 4 || y == 18 || x == 1 || x == width - 2) mask[y * width + x] = 1;
        }
        for (uint8_t& v : mask) v = v ? 255 : 0;
        glyphs.insert(glyphs.end(), mask.begin(), mask.end());
        widths += std::to_string(width) + "\r\n";
    }
    index.assign(widths.begin(), widths.end());
}

}  // namespace

SArtImage edgedBox(int32_t width, int32_t height, uint8_t fill, uint8_t edge)
{
    SArtImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.at(x, y) = x == 0 || y == 0 || x == width - 1 || y == height - 1 ? edge : fill;
    return image;
}

namespace {

// A BMP file's two headers (an uncompressed image of the bits a pixel,
// rows from offset), the rest of its bytes zero.
std::vector<uint8_t> bmpHeader(uint32_t width, uint32_t height, uint32_t offset, uint32_t pitch, uint8_t bits)
{
    std::vector<uint8_t> bytes(offset + pitch * height);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bytes[26] = 1, bytes[28] = bits;
    return bytes;
}

// A UI bitmap of 8 bits a pixel with the colours of the ACT palette (768
// bytes of red, green, blue); pixel (x, y from the top) is index(x, y).
template <class Index>
std::vector<uint8_t> sampleUIBitmap(const std::vector<uint8_t>& actPalette, uint32_t width, uint32_t height,
                                    Index index)
{
    constexpr uint32_t colors = 256;
    const uint32_t pitch = (width + 3) & ~3u;
    const uint32_t offset = 14 + 40 + colors * 4;
    std::vector<uint8_t> bytes = bmpHeader(width, height, offset, pitch, 8);
    bytes[46] = static_cast<uint8_t>(colors), bytes[47] = static_cast<uint8_t>(colors >> 8);
    for (uint32_t i = 0; i < colors && i * 3 + 2 < actPalette.size(); ++i) {
        bytes[54 + i * 4] = actPalette[i * 3 + 2];
        bytes[54 + i * 4 + 1] = actPalette[i * 3 + 1];
        bytes[54 + i * 4 + 2] = actPalette[i * 3];
    }
    // Bottom row first.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) bytes[offset + (height - 1 - y) * pitch + x] = index(x, y);
    return bytes;
}

}  // namespace

namespace {

// Palette entries of the sample's texts: white ink on the system black.
constexpr uint8_t kTextInk = 255;
constexpr uint8_t kTextBackdrop = 0;
// Words smaller than this cannot be read: a button too small for its word
// shows the word's first letter, and the splash names it underneath.
constexpr int kSmallestWords = 8;

// A text drawn in the sample's face: its ink, one byte a pixel.
struct STextInk {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<size_t>(y * width + x)] != 0;
    }
};

// The text in the largest size up to `largest` pixels that fits the box;
// empty when even the smallest readable size does not, or no face is
// installed.
STextInk textInk(const std::string& text, int boxWidth, int boxHeight, int largest)
{
    if (largest < kSmallestWords) return {};
    platform::SystemFont face;
    if (!face.open("DejaVu Sans", largest) && !face.open("Liberation Sans", largest)) return {};
    for (int size = largest; size >= kSmallestWords; --size) {
        if (!face.setPixelHeight(size)) return {};
        int width = 0;
        int height = 0;
        if (!face.measure(text, &width, &height) || width > boxWidth || height > boxHeight) continue;
        STextInk result;
        result.width = width;
        result.height = height;
        result.ink.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        face.draw(text, 0, 0, result.ink.data(), width, height);
        return result;
    }
    return {};
}

// A splash button's word: its control's text up to the '#' that places its face.
std::string buttonWord(const SDialogControl& control)
{
    const std::string text = control.text;
    return text.substr(0, text.find('#'));
}

// A text placed on an image: ink at (left, top), with a backdrop one
// pixel wider on every side when the text needs one to stand out.
struct SPlacedText {
    STextInk text;
    int left = 0;
    int top = 0;
    bool backdrop = false;
};

}  // namespace

std::vector<uint8_t> sampleSplash(const std::vector<uint8_t>& actPalette)
{
    // 640 x 480: bands of the palette's colours, eight rows each, the
    // program's title across the middle and, under each button too small for
    // its word, that word.
    std::vector<SPlacedText> texts;
    STextInk title = textInk(gAppTitle, 600, 60, 36);
    texts.push_back({title, (640 - title.width) / 2, 200, true});
    int below = 0;
    for (const SDialogControl& control : dialogTemplate(250)) {
        const std::string word = buttonWord(control);
        const int width = control.rect.right - control.rect.left;
        const int height = control.rect.bottom - control.rect.top;
        if (!textInk(word, width - 8, height - 4, height).ink.empty()) continue;
        // Under the button, each a line lower than the one before, so that
        // the words of neighbouring buttons do not run into each other.
        STextInk ink = textInk(word, 120, 14, 12);
        const int centre = (control.rect.left + control.rect.right) / 2;
        const int left = std::clamp(centre - ink.width / 2, 2, 638 - ink.width);
        texts.push_back({ink, left, control.rect.bottom + 3 + below * 16, true});
        ++below;
    }
    return sampleUIBitmap(actPalette, 640, 480, [&](uint32_t x, uint32_t y) {
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        for (const SPlacedText& t : texts) {
            if (t.text.ink.empty()) continue;
            if (t.text.at(px - t.left, py - t.top)) return kTextInk;
            if (t.backdrop && px >= t.left - 4 && px < t.left + t.text.width + 4 && py >= t.top - 2 &&
                py < t.top + t.text.height + 2)
                return kTextBackdrop;
        }
        return static_cast<uint8_t>(10 + (y / 8) % 236);
    });
}

std::vector<uint8_t> sampleButtonImage(const std::vector<uint8_t>& actPalette, uint32_t width, uint32_t height,
                                       const std::string& word)
{
    // The four state faces stacked top to bottom (normal, pressed, focused,
    // disabled), each a frame around a face of its own colour with the
    // button's word (or, when it does not fit, its first letter) in the middle.
    constexpr uint8_t kFaces[4] = {40, 80, 120, 160};
    constexpr uint8_t kFrame = 250;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    STextInk ink;
    if (!word.empty()) {
        ink = textInk(word, w - 8, h - 4, h);
        if (ink.ink.empty()) ink = textInk(word.substr(0, 1), w - 4, h - 4, h);
    }
    const int left = (w - ink.width) / 2;
    const int top = (h - ink.height) / 2;
    return sampleUIBitmap(actPalette, width, height * 4, [&](uint32_t x, uint32_t y) {
        const uint32_t row = y % height;
        if (x == 0 || row == 0 || x + 1 == width || row + 1 == height) return kFrame;
        if (ink.at(static_cast<int>(x) - left, static_cast<int>(row) - top)) return kTextInk;
        return kFaces[y / height];
    });
}

std::vector<uint8_t> sampleBitFont(const SGlobalFont& entry)
{
    constexpr uint8_t kBackground = 255;
    constexpr uint8_t kMarker = 1;
    constexpr uint8_t kInk = 0;
    const int width = entry.width;
    const int height = entry.height;
    // Code 32 is the space, which the font makes itself.
    const int firstDrawn = entry.firstCode == 32 ? 33 : entry.firstCode;
    std::vector<uint8_t> image(static_cast<size_t>(width) * static_cast<size_t>(height), kBackground);

    platform::SystemFont face;
    struct Layout {
        std::vector<int> widths;
        int lineHeight = 0;
        int lines = 0;
        bool fits = false;
    };
    auto layout = [&](int pixelHeight, bool haveFace) {
        Layout result;
        result.lineHeight = haveFace ? pixelHeight + pixelHeight / 3 : 7;
        int x = 0;
        result.lines = 1;
        for (int code = firstDrawn; code <= entry.lastCode; ++code) {
            int w = 5;
            int h = 0;
            if (haveFace) face.measure(std::string(1, static_cast<char>(code)), &w, &h);
            w = std::clamp(w, 2, width);
            if (x + w > width) {
                ++result.lines;
                x = 0;
            }
            result.widths.push_back(w);
            x += w + 1;
        }
        // Marker row plus glyph rows per line, the closing marker row, and a
        // last background row so that the final pixel reads as transparent.
        result.fits = result.lines * (result.lineHeight + 1) + 2 <= height;
        return result;
    };

    // The largest size that fits, else the smallest (drawn until the image
    // is full); boxes without a face.
    Layout chosen;
    bool haveFace = false;
    for (int size = 24; size >= 5 && !chosen.fits; --size) {
        haveFace = face.isOpen() ? face.setPixelHeight(size)
                                 : face.open("DejaVu Sans", size) || face.open("Liberation Sans", size);
        if (!haveFace) break;
        chosen = layout(size, true);
    }
    if (!haveFace) chosen = layout(5, false);

    int x = 0;
    int top = 0;  // the current line's marker row
    bool full = false;  // a line did not fit: `top` is the row below the last drawn line
    const int lineHeight = chosen.lineHeight;
    for (int code = firstDrawn; code <= entry.lastCode; ++code) {
        const int w = chosen.widths[static_cast<size_t>(code - firstDrawn)];
        if (x + w > width) {
            x = 0;
            top += lineHeight + 1;
        }
        if (top + lineHeight + 2 >= height) {
            full = true;
            break;
        }
        std::fill_n(image.begin() + static_cast<ptrdiff_t>(top) * width + x, w, kMarker);
        std::vector<uint8_t> mask(static_cast<size_t>(w) * lineHeight, 0);
        if (haveFace) {
            face.draw(std::string(1, static_cast<char>(code)), 0, 0, mask.data(), w, lineHeight);
        } else {
            for (int r = 0; r < lineHeight; ++r)
                for (int c = 0; c < w; ++c)
                    if (r == 0 || r == lineHeight - 1 || c == 0 || c == w - 1) mask[r * w + c] = 1;
        }
        for (int r = 0; r < lineHeight; ++r)
            for (int c = 0; c < w; ++c)
                if (mask[r * w + c]) image[static_cast<size_t>(top + 1 + r) * width + x + c] = kInk;
        x += w + 1;
    }
    // The closing marker row, below the last line drawn.
    const int closing = full ? top : top + lineHeight + 1;
    if (closing < height) image[static_cast<size_t>(closing) * width] = kMarker;
    return image;
}

namespace {

// Builds a KGX archive of loose files, then removes the loose copies so that
// the program reads them from the archive.
bool packArchive(const char* archiveName, const char* volume, const std::vector<const char*>& members,
                 std::string* error)
{
    StringList files;
    for (const char* member : members) files.add(new VRKStr(member));
    CKegFile archive;
    if (!buildArchive(archive, archiveName, volume, files)) {
        *error = std::string("cannot build ") + archiveName;
        return false;
    }
    for (const char* member : members) {
        std::string path(member);
        for (char& c : path)
            if (c == '\\') c = '/';
        fs::remove(path);
    }
    return true;
}

// ---------------------------------------------------------------- screen art

// Palette indices of the sample palette.
constexpr uint8_t kBoxFill = 229;   // dark grey
constexpr uint8_t kBoxEdge = 240;   // light grey
constexpr uint8_t kWhite = 255;
constexpr uint8_t kYellow = 220;    // red 5, green 5, blue 0 of the colour cube
constexpr int32_t kBoxHeight = 24;

// The message box pieces: a left and a right end with rounded corners and a
// middle that repeats, all of the box's height.
SArtImage messageBoxPiece(int piece)
{
    const int32_t width = piece == 1 ? 16 : 8;
    SArtImage image(width, kBoxHeight);
    for (int32_t y = 0; y < kBoxHeight; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The column counted from the box's outer side.
            const int32_t outer = piece == 0 ? x : piece == 2 ? width - 1 - x : width;
            const bool corner = outer == 0 && (y == 0 || y == kBoxHeight - 1);
            if (corner) continue;
            const bool edge = y == 0 || y == kBoxHeight - 1 || outer == 0;
            image.at(x, y) = edge ? kBoxEdge : kBoxFill;
        }
    return image;
}

// A window corner arrow, 11 x 11, pointing into its corner: the diagonal
// and the two sides of the head.
SArtImage windowArrow(bool right, bool lower)
{
    constexpr int32_t size = 11;
    SArtImage image(size, size);
    auto put = [&](int32_t x, int32_t y) {
        image.at(right ? size - 1 - x : x, lower ? size - 1 - y : y) = kWhite;
    };
    for (int32_t i = 0; i < size; ++i) put(i, i);
    for (int32_t i = 0; i < 5; ++i) {
        put(i, 0);
        put(0, i);
    }
    return image;
}

// An eye arrow: a triangle pointing left, right, up or down, 16 x 24 for
// the sides and 24 x 16 for the top and bottom.
SArtImage eyeArrow(int direction)
{
    const bool across = direction < 2;
    SArtImage image(across ? 16 : 24, across ? 24 : 16);
    const int32_t length = 16;
    for (int32_t along = 0; along < length; ++along) {
        // Half the width of the triangle at this distance from its point.
        const int32_t half = along * 12 / length;
        for (int32_t side = 12 - half - 1; side <= 12 + half; ++side) {
            const int32_t fromPoint = direction == 0 || direction == 2 ? along : length - 1 - along;
            if (across)
                image.at(fromPoint, side) = kYellow;
            else
                image.at(side, fromPoint) = kYellow;
        }
    }
    return image;
}

// A map airplane icon: the eye arrow of a direction centred in a 24 x 24
// frame. The maps centre an airplane's frame by the set's common size, which
// frames of different sizes would not have.
SArtImage mapAirplaneIcon(int direction)
{
    const SArtImage arrow = eyeArrow(direction);
    SArtImage image(24, 24);
    const int32_t left = (image.width - arrow.width) / 2;
    const int32_t top = (image.height - arrow.height) / 2;
    for (int32_t y = 0; y < arrow.height; ++y)
        for (int32_t x = 0; x < arrow.width; ++x)
            image.at(left + x, top + y) = arrow.pixels[static_cast<size_t>(y) * arrow.width + x];
    return image;
}

// The loading screen of a 640 x 480 screen: a dark picture with a framed
// slot where the gauge shows, and the gauge's eleven frames filling from
// empty to full.
constexpr int32_t kGaugeWidth = 200;
constexpr int32_t kGaugeHeight = 14;
constexpr int32_t kGaugeFrames = 11;
constexpr int32_t kGaugeX = 411;
constexpr int32_t kGaugeY = 251;

SArtImage loadingPicture()
{
    SArtImage image(640, 480);
    std::fill(image.pixels.begin(), image.pixels.end(), kBoxFill);
    for (int32_t x = kGaugeX - 2; x <= kGaugeX + kGaugeWidth + 1; ++x) {
        image.at(x, kGaugeY - 2) = kBoxEdge;
        image.at(x, kGaugeY + kGaugeHeight + 1) = kBoxEdge;
    }
    for (int32_t y = kGaugeY - 2; y <= kGaugeY + kGaugeHeight + 1; ++y) {
        image.at(kGaugeX - 2, y) = kBoxEdge;
        image.at(kGaugeX + kGaugeWidth + 1, y) = kBoxEdge;
    }
    return image;
}

SArtImage loadingGaugeFrame(int32_t frame)
{
    SArtImage image(kGaugeWidth, kGaugeHeight);
    const int32_t filled = kGaugeWidth * frame / (kGaugeFrames - 1);
    for (int32_t y = 0; y < kGaugeHeight; ++y)
        for (int32_t x = 0; x < kGaugeWidth; ++x) image.at(x, y) = x < filled ? kYellow : kTextBackdrop + 1;
    return image;
}

// The pointer pictures (index 0 is transparent): an arrow with its tip at
// the top-left, a cross, and the range finder's cross in a ring.
SArtImage arrowCursor()
{
    SArtImage image(12, 19);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x <= std::min(y, 11) && x <= 16 - y + 5; ++x)
            image.at(x, y) = x == 0 || x == std::min(y, 11) || y == 16 ? kTextBackdrop + 1 : kWhite;
    return image;
}

SArtImage crossCursor(bool ring)
{
    SArtImage image(15, 15);
    for (int32_t i = 0; i < 15; ++i) {
        if (i == 7) continue;
        image.at(i, 7) = kWhite;
        image.at(7, i) = kWhite;
    }
    if (ring) {
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 15; ++x) {
                const int32_t d = (x - 7) * (x - 7) + (y - 7) * (y - 7);
                if (d >= 30 && d <= 42) image.at(x, y) = kYellow;
            }
    }
    return image;
}

// A box with a mark in the middle: a frame of a button or a tick box.
SArtImage markedBox(int32_t width, int32_t height, uint8_t fill, uint8_t mark)
{
    SArtImage image = edgedBox(width, height, fill, kBoxEdge);
    for (int32_t y = height / 3; y < height - height / 3; ++y)
        for (int32_t x = width / 3; x < width - width / 3; ++x) image.at(x, y) = mark;
    return image;
}


// The KLN 89's face: a dark body with its display area (black, or lit with
// a lit frame), every key outlined and labelled, and the knob as a ring.
SArtImage gpsFace(bool lit)
{
    using namespace gps_face;
    constexpr uint8_t kBlack = 10;   // red 0, green 0, blue 0 of the colour cube
    constexpr uint8_t kAmber = 202;  // red 5, green 2, blue 0
    SArtImage image(kWidth, kHeight);
    std::fill(image.pixels.begin(), image.pixels.end(), kBoxFill);
    auto outline = [&](int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t colour) {
        for (int32_t x = left; x <= right; ++x) image.at(x, top) = image.at(x, bottom) = colour;
        for (int32_t y = top; y <= bottom; ++y) image.at(left, y) = image.at(right, y) = colour;
    };
    for (int32_t edge = 0; edge < 2; ++edge)
        outline(edge, edge, kWidth - 1 - edge, kHeight - 1 - edge, kBoxEdge);
    // The display, and a frame two pixels wide around it that is lit too.
    const int32_t right = kDisplayX + kDisplayWidth - 1;
    const int32_t bottom = kDisplayY + kDisplayHeight - 1;
    for (int32_t y = kDisplayY; y <= bottom; ++y)
        for (int32_t x = kDisplayX; x <= right; ++x) image.at(x, y) = lit ? kAmber : kBlack;
    for (int32_t edge = 1; edge <= 2; ++edge)
        outline(kDisplayX - edge, kDisplayY - edge, right + edge, bottom + edge, lit ? kAmber : kBoxEdge);
    for (const SKey& key : kKeys) {
        outline(key.left, key.top, key.right, key.bottom, kBoxEdge);
        const int32_t width = key.right - key.left - 1;
        const int32_t height = key.bottom - key.top - 1;
        const STextInk text = textInk(key.label, width - 2, height - 2, std::min(height - 2, 12));
        const int32_t left = key.left + 1 + (width - text.width) / 2;
        const int32_t top = key.top + 1 + (height - text.height) / 2;
        for (int32_t y = 0; y < text.height; ++y)
            for (int32_t x = 0; x < text.width; ++x)
                if (text.at(x, y)) image.at(left + x, top + y) = kWhite;
    }
    // The knob: two rings in its rectangle.
    const SKey& knob = kKeys[kKnob];
    const int32_t cx = (knob.left + knob.right) / 2;
    const int32_t cy = (knob.top + knob.bottom) / 2;
    for (int32_t y = knob.top + 1; y < knob.bottom; ++y)
        for (int32_t x = knob.left + 1; x < knob.right; ++x) {
            const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if ((d >= 26 * 26 && d <= 28 * 28) || (d >= 14 * 14 && d <= 15 * 15)) image.at(x, y) = kWhite;
        }
    return image;
}

// The finger over a key: a raised forefinger on a fist, white with a dark
// edge, its tip the hot spot.
SArtImage fingerCursor()
{
    constexpr int32_t kW = 14;
    constexpr int32_t kH = 19;
    auto inShape = [](int32_t x, int32_t y) {
        const bool finger = x >= 4 && x <= 7 && y >= 0 && y <= 9;
        const bool fist = x >= 1 && x <= 12 && y >= 8 && y < kH;
        return finger || fist;
    };
    SArtImage image(kW, kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            if (!inShape(x, y)) continue;
            const bool edge = !inShape(x - 1, y) || !inShape(x + 1, y) || !inShape(x, y - 1) || !inShape(x, y + 1);
            image.at(x, y) = edge ? kTextBackdrop + 1 : kWhite;
        }
    return image;
}

// The glass flight display's speed digits: ten 8 x 14 glyphs side by side
// in one raw 80 x 14 image, ink 255, drawn as seven-segment digits.
std::vector<uint8_t> flightDisplayDigits()
{
    constexpr int kWidth = 80;
    constexpr int kHeight = 14;
    // Segments a (top), b (top right), c (bottom right), d (bottom), e
    // (bottom left), f (top left), g (middle) of each digit.
    static const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                              "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    std::vector<uint8_t> image(static_cast<size_t>(kWidth * kHeight), 0);
    auto ink = [&](int x, int y) { image[static_cast<size_t>(y * kWidth + x)] = 255; };
    for (int digit = 0; digit < 10; ++digit) {
        const int left = digit * 8 + 1;
        const int right = left + 5;
        for (const char* segment = kSegments[digit]; *segment; ++segment) {
            switch (*segment) {
            case 'a': for (int x = left; x <= right; ++x) ink(x, 1); break;
            case 'g': for (int x = left; x <= right; ++x) ink(x, 6); break;
            case 'd': for (int x = left; x <= right; ++x) ink(x, 12); break;
            case 'f': for (int y = 1; y <= 6; ++y) ink(left, y); break;
            case 'b': for (int y = 1; y <= 6; ++y) ink(right, y); break;
            case 'e': for (int y = 6; y <= 12; ++y) ink(left, y); break;
            default: for (int y = 6; y <= 12; ++y) ink(right, y); break;
            }
        }
    }
    return image;
}

// A number icon of the ATC menu: the digit in seven segments on a dark
// box, 9 x 11 pixels.
SArtImage numberIcon(int digit)
{
    static const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                              "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    SArtImage image(9, 11);
    for (uint8_t& pixel : image.pixels) pixel = kBoxEdge;
    for (const char* segment = kSegments[digit % 10]; *segment; ++segment) {
        switch (*segment) {
        case 'a': for (int x = 2; x <= 6; ++x) image.at(x, 1) = kWhite; break;
        case 'g': for (int x = 2; x <= 6; ++x) image.at(x, 5) = kWhite; break;
        case 'd': for (int x = 2; x <= 6; ++x) image.at(x, 9) = kWhite; break;
        case 'f': for (int y = 1; y <= 5; ++y) image.at(2, y) = kWhite; break;
        case 'b': for (int y = 1; y <= 5; ++y) image.at(6, y) = kWhite; break;
        case 'e': for (int y = 5; y <= 9; ++y) image.at(2, y) = kWhite; break;
        default: for (int y = 5; y <= 9; ++y) image.at(6, y) = kWhite; break;
        }
    }
    return image;
}

// ---------------------------------------------------------------- vector map art

// A picture with a word on it at (left, middle): the words of the vector
// window's controls (left blank when no system font is installed).
SArtImage wordImage(SArtImage image, const std::string& word, int left, uint8_t ink)
{
    const STextInk text = textInk(word, image.width - left - 2, image.height - 4, image.height - 6);
    const int top = (image.height - text.height) / 2;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x)
            if (text.at(x, y)) image.at(left + x, top + y) = ink;
    return image;
}

// A check box of the options page: its box, then the option's word;
// unchecked and checked.
std::vector<SArtImage> optionCheckBox(const std::string& word)
{
    std::vector<SArtImage> frames;
    for (int checked = 0; checked < 2; ++checked) {
        SArtImage image(170, 22);
        const SArtImage box = checked ? markedBox(14, 14, kBoxFill, kWhite) : edgedBox(14, 14, kBoxFill, kBoxEdge);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) image.at(2 + x, 4 + y) = box.pixels[static_cast<size_t>(y * 14 + x)];
        frames.push_back(wordImage(image, word, 22, kWhite));
    }
    return frames;
}

// A button's frames: normal, pressed and (strip buttons) disabled.
std::vector<SArtImage> wordButton(int32_t width, int32_t height, const std::string& word, int frames)
{
    constexpr uint8_t kFaces[3] = {kBoxFill, kBoxEdge, 0};
    std::vector<SArtImage> images;
    for (int i = 0; i < frames; ++i)
        images.push_back(wordImage(edgedBox(width, height, kFaces[i], kBoxEdge), word, 3, i == 2 ? kBoxFill : kWhite));
    return images;
}

// A 24-bit BMP, top row given first.
template <class Colour>
std::vector<uint8_t> bmp24(uint32_t width, uint32_t height, Colour colour)
{
    const uint32_t pitch = (width * 3 + 3) & ~3u;
    const uint32_t offset = 14 + 40;
    std::vector<uint8_t> bytes = bmpHeader(width, height, offset, pitch, 24);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t rgb = colour(x, y);
            uint8_t* p = &bytes[offset + (height - 1 - y) * pitch + x * 3];
            p[0] = static_cast<uint8_t>(rgb), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb >> 16);
        }
    return bytes;
}

// The vector map window's pictures, its strip's and the flight-plan symbols
// it draws in icon graphics.
template <class Write>
bool writeVectorMapArt(Write write)
{
    const std::pair<const char*, const char*> options[] = {
        {"vo_ap.pbg", "Airports"},       {"vo_vor.pbg", "VORs"},          {"vo_ndb.pbg", "NDBs"},
        {"vo_apnm.pbg", "Airport names"}, {"vo_apid.pbg", "Airport IDs"}, {"vo_vornm.pbg", "VOR names"},
        {"vo_vorid.pbg", "VOR IDs"},     {"vo_vorf.pbg", "VOR frequencies"}, {"vo_ndbnm.pbg", "NDB names"},
        {"vo_ndbid.pbg", "NDB IDs"},     {"vo_label.pbg", "Labels"},      {"vo_cplt.pbg", "Compass plates"},
        {"vo_curi.pbg", "Cursor info"},  {"vo_curd.pbg", "Distance"},     {"vo_cbt.pbg", "Bearing to"},
        {"vo_crf.pbg", "Radial from"},   {"vo_time.pbg", "Time"},         {"vo_date.pbg", "Date"},
        {"vo_speed.pbg", "Speed"},       {"vo_alt.pbg", "Altitude"},      {"vo_view.pbg", "View distance"},
        {"vo_llPos.pbg", "Latitude and longitude"},
    };
    for (const auto& [file, word] : options) write(file, optionCheckBox(word), true);
    const std::pair<const char*, const char*> states[] = {
        {"vo_icon.pbg", "Icons"},   {"vo_color.pbg", "Colours"},  {"vo_black.pbg", "Black"},
        {"vo_trans.pbg", "Clear"},  {"vo_dmft.pbg", "Feet"},      {"vo_dmm.pbg", "Metres"},
        {"vo_dmkm.pbg", "Kilometres"}, {"vo_dmmi.pbg", "Statute miles"}, {"vo_dmnm.pbg", "Nautical miles"},
    };
    for (const auto& [file, word] : states) write(file, wordButton(130, 24, word, 2), true);
    write("vo_plus.pbg", wordButton(20, 20, "+", 2), true);
    write("vo_minus.pbg", wordButton(20, 20, "-", 2), true);
    write("vo_optn.pbm", {wordImage(SArtImage(260, 28), "Vector Map Options", 4, kWhite)}, false);
    const std::pair<const char*, const char*> titles[] = {
        {"vo_grfx.pbm", "Graphics"}, {"vo_curdm.pbm", "Distance unit"}, {"vo_bgnd.pbm", "Background"},
        {"vo_cps.pbm", "Plate size"}};
    for (const auto& [file, word] : titles) write(file, {wordImage(SArtImage(150, 22), word, 2, kYellow)}, false);
    // The strip: 24 pixels high, normal, pressed and disabled.
    const std::pair<const char*, const char*> strip[] = {
        {"vt_zin.pbg", "+"},   {"vt_zout.pbg", "-"}, {"vt_max.pbg", "M"},   {"vt_rest.pbg", "R"},
        {"vt_ap.pbg", "A"},    {"vt_vor.pbg", "V"},  {"vt_ndb.pbg", "N"},   {"vt_comp.pbg", "C"},
        {"vt_label.pbg", "L"}, {"vt_grfx.pbg", "G"}, {"vt_crsr.pbg", "I"},  {"vt_optn.pbg", "O"},
        {"vt_open.pbg", ">"},  {"vt_close.pbg", "<"}};
    for (const auto& [file, word] : strip) write(file, wordButton(24, 24, word, 3), true);
    write("vt_left.pbm", {edgedBox(6, 24, kBoxEdge, kBoxFill)}, false);

    // The symbols, 11 x 11 on black: airports as rings, stations as
    // squares, in colours of their own.
    bool ok = true;
    fs::create_directories("Icons");
    struct SIcon {
        const char* code;
        uint32_t colour;
        bool ring;
    };
    const SIcon icons[] = {
        {"01", 0xff8040, false}, {"02", 0xc08040, false}, {"04", 0x40ffff, false}, {"05", 0x40ff40, false},
        {"06", 0xffffff, true},  {"07", 0xffff40, true},  {"08", 0x40c0ff, true},  {"09", 0xff40ff, true},
        {"10", 0x80ff80, true},  {"11", 0xffc040, true},  {"12", 0xc0c0c0, true},  {"13", 0x40ffc0, true},
        {"14", 0xffff80, true},  {"15", 0x8080ff, true},
    };
    for (const SIcon& icon : icons) {
        const std::vector<uint8_t> bmp = bmp24(11, 11, [&icon](uint32_t x, uint32_t y) -> uint32_t {
            const int dx = static_cast<int>(x) - 5;
            const int dy = static_cast<int>(y) - 5;
            const int d2 = dx * dx + dy * dy;
            const bool on = icon.ring ? (d2 >= 12 && d2 <= 25) || (dx == 0 && dy == 0)
                                      : (std::abs(dx) == 4 || std::abs(dy) == 4) && std::abs(dx) <= 4 && std::abs(dy) <= 4;
            return on ? icon.colour : 0;
        });
        ok = ok && writeBytes(std::string("Icons/Fp-Ico") + icon.code + ".bmp", bmp);
    }
    return ok;
}

}  // namespace

bool writePackedBitmaps(const std::string& name, const std::vector<SArtImage>& images, bool set)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return false;
    try {
        if (set) writePBGHeader(static_cast<int32_t>(images.size()), file);
        for (const SArtImage& image : images) {
            CPackedBitmap bitmap;
            bitmap.load(image.pixels.data(), image.width, image.height, 0, 0);
            bitmap.write(file);
        }
    } catch (const VRK_BasicException&) {
        std::fclose(file);
        return false;
    }
    return std::fclose(file) == 0;
}

namespace {

CSampleArtRecord* gSampleArtRecord = nullptr;

} // namespace

CSampleArtRecord::CSampleArtRecord() { gSampleArtRecord = this; }

CSampleArtRecord::~CSampleArtRecord()
{
    if (gSampleArtRecord == this) gSampleArtRecord = nullptr;
}

bool writeSampleArt(const std::string& name, const std::vector<SArtImage>& images, bool set,
                    const std::vector<uint8_t>& palette)
{
    if (gSampleArtRecord) gSampleArtRecord->names.push_back(name);
    const std::string stem = name.substr(0, name.rfind('.'));
    return writePackedBitmaps("art/" + name, images, set) && writeBytes("art/" + stem + ".act", palette);
}

bool writeSampleArt(const std::string& name, const std::vector<SArtImage>& images, bool set)
{
    return writeSampleArt(name, images, set, samplePalette());
}

bool writeSampleScreenArt(const std::vector<uint8_t>& palette)
{
    bool ok = true;
    auto write = [&](const std::string& name, const std::vector<SArtImage>& images, bool set) {
        ok = ok && writeSampleArt(name, images, set, palette);
    };
    const char* const pieces[] = {"msgwinl.pbm", "msgwinc.pbm", "msgwinr.pbm"};
    for (int i = 0; i < 3; ++i) write(pieces[i], {messageBoxPiece(i)}, false);
    write("arrowll.pbm", {windowArrow(false, true)}, false);
    write("arrowlr.pbm", {windowArrow(true, true)}, false);
    write("arrowul.pbm", {windowArrow(false, false)}, false);
    write("arrowur.pbm", {windowArrow(true, false)}, false);
    write("eyearrow.pbg", {eyeArrow(0), eyeArrow(1), eyeArrow(2), eyeArrow(3)}, true);
    // The moving map's airplane icons (the user's and the others', each also
    // as the viewed one), a frame for each quarter of heading from north.
    for (const char* icons : {"mapicon.pbg", "mapiconx.pbg", "mapsmall.pbg", "mapsmalx.pbg"})
        write(icons, {mapAirplaneIcon(2), mapAirplaneIcon(1), mapAirplaneIcon(3), mapAirplaneIcon(0)}, true);
    // The loading screen of the settings' screen height (the 640 x 480 art
    // serves every height without art of its own).
    std::vector<SArtImage> gauge;
    for (int32_t frame = 0; frame < kGaugeFrames; ++frame) gauge.push_back(loadingGaugeFrame(frame));
    write("load480.pbm", {loadingPicture()}, false);
    write("lgage480.pbg", gauge, true);
    // The floating windows' frame, the map window's menu picture, the
    // information windows' section icons, the axis indicator and the
    // checklist window's boxes, arrows and thumb.
    constexpr uint8_t kBlue = 15;   // red 0, green 0, blue 5 of the colour cube
    constexpr uint8_t kGreen = 40;  // red 0, green 5, blue 0
    write("titlebar.pbm", {edgedBox(16, 14, kBoxFill, kBoxEdge)}, false);
    write("sizebox.pbm", {edgedBox(12, 12, kBoxEdge, kBoxFill)}, false);
    write("closebox.pbg", {markedBox(10, 10, kBoxFill, kWhite), markedBox(10, 10, kWhite, kBoxFill)}, true);
    write("popmenu.pbm", {edgedBox(16, 16, kBoxFill, kBoxEdge)}, false);
    write("infoapt.pbm", {markedBox(32, 32, kWhite, kBlue)}, false);
    write("inforwy.pbm", {markedBox(32, 32, kWhite, kBoxFill)}, false);
    write("infofreq.pbm", {markedBox(32, 32, kWhite, kYellow)}, false);
    write("infonav.pbm", {markedBox(32, 32, kWhite, kGreen)}, false);
    // The background holds the holds' buttons (x 28..108, y 29..64) and the
    // indicators' travel (x 24..112 at y 5..91, y 2..90 at x 6..23).
    write("axisback.pbm", {edgedBox(128, 100, kBoxFill, kBoxEdge)}, false);
    write("axisfore.pbm", {edgedBox(128, 100, 0, kWhite)}, false);
    write("axiswh1.pbm", {edgedBox(8, 4, kWhite, kWhite)}, false);
    write("axisor1.pbm", {edgedBox(8, 4, kYellow, kYellow)}, false);
    write("axiswh2.pbm", {edgedBox(4, 8, kWhite, kWhite)}, false);
    write("axisor2.pbm", {edgedBox(4, 8, kYellow, kYellow)}, false);
    for (const char* button : {"axisac.pbg", "axisalt.pbg", "axiswing.pbg", "axistrim.pbg"})
        write(button, {markedBox(40, 18, kBoxFill, kBoxEdge), markedBox(40, 18, kBoxFill, kGreen)}, true);
    write("plusminu.pbg", {markedBox(9, 9, kWhite, kBoxFill), markedBox(9, 9, kWhite, kBlue)}, true);
    write("clckbox.pbg", {edgedBox(9, 9, kWhite, kBoxFill), markedBox(9, 9, kWhite, kGreen)}, true);
    for (const char* arrow : {"saup.pbg", "sadown.pbg"})
        write(arrow, {edgedBox(12, 12, kBoxEdge, kBoxEdge), markedBox(12, 12, kBoxEdge, kBoxFill),
                      markedBox(12, 12, kBoxFill, kWhite)}, true);
    write("sathumb.pbm", {edgedBox(12, 10, kBoxFill, kWhite)}, false);
    // The ATC menu's choice numbers: 1 to 9, then 0.
    std::vector<SArtImage> numbers;
    for (int digit = 1; digit <= 10; ++digit) numbers.push_back(numberIcon(digit % 10));
    write("numbers.pbg", numbers, true);
    // The situation's three pointers: the picture, and the cursor file
    // naming it with its hot spot.
    struct SCursorFile {
        const char* file;
        const char* id;
        const char* picture;
        SArtImage image;
        int32_t hotX, hotY;
    };
    const SCursorFile cursors[] = {
        {"mparrow.csr", "arrw", "mparrow.pbm", arrowCursor(), 0, 0},
        {"mpcross.csr", "cros", "mpcross.pbm", crossCursor(false), 7, 7},
        {"mprange.csr", "rang", "mprange.pbm", crossCursor(true), 7, 7},
        {"mphand.csr", "hand", "mphand.pbm", edgedBox(14, 14, kWhite, kTextBackdrop + 1), 7, 7},
        {"mpfinger.csr", "fngr", "mpfinger.pbm", fingerCursor(), 5, 0},
    };
    for (const SCursorFile& cursor : cursors) {
        write(cursor.picture, {cursor.image}, false);
        const std::string items = "<bgno>\r\n<csid>\r\n" + std::string(cursor.id) + "\r\n<hots>\r\n" +
            std::to_string(cursor.hotX) + "\r\n" + std::to_string(cursor.hotY) + "\r\n<imag>\r\n" + cursor.picture +
            "\r\n<endo>\r\n";
        ok = ok && writeBytes(std::string("Data/") + cursor.file, std::vector<uint8_t>(items.begin(), items.end()));
    }
    // The GPS window's face, with a dark and with a lit display.
    write(gps_face::kOffPicture, {gpsFace(false)}, false);
    write(gps_face::kOnPicture, {gpsFace(true)}, false);
    ok = ok && writeBytes("art/pfdfont.raw", flightDisplayDigits());
    ok = writeVectorMapArt(write) && ok;
    return ok;
}

namespace {

// ---------------------------------------------------------------- key file

// The key file with the built-in bindings, as the program writes it the
// first time it finds none.
bool writeSampleKeyFile()
{
    gKeyManager.BuildDefaults();
    gKeyManager.Save(kKeyFileName);
    return fs::exists("system/default.key");
}

}  // namespace

bool writeSampleData(const std::string& folder, std::string* error)
{
    std::string ignored;
    if (!error) error = &ignored;
    std::error_code ec;
    fs::path previous = fs::current_path(ec);
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    fs::current_path(folder, ec);
    if (ec) {
        *error = "cannot enter " + folder + ": " + ec.message();
        return false;
    }

    bool ok = true;
    try {
        for (const char* dir : {"system", "art", "fog", "startup", "Data", "Database", "Models", "Sound", "World"})
            fs::create_directories(dir);

        std::vector<uint8_t> palette = samplePalette();
        std::vector<uint8_t> fontIndex;
        std::vector<uint8_t> fontGlyphs;
        sampleStartupFont(fontIndex, fontGlyphs);
        // The shape editor starts on the VGA palette; the sample's is the base one.
        ok = writeBytes("art/palbase.act", palette) && writeBytes("art/default.act", palette) &&
             writeBytes("art/vga.act", palette) &&
             writeBytes("startup/font.ndx", fontIndex) && writeBytes("startup/font.bin", fontGlyphs);
        // The GPS receiver's character font.
        ok = ok && writeBytes("art/digittxt.raw", sampleDigitFont());
        // The image of each of the engine's global fonts (the glass fonts
        // share the images of four of them).
        std::vector<std::string> fontFiles;
        for (const SGlobalFont& entry : gGlobalFonts) {
            const std::string name = std::string("art\\") + entry.fileName;
            if (std::find(fontFiles.begin(), fontFiles.end(), name) != fontFiles.end()) continue;
            fontFiles.push_back(name);
            ok = ok && writeBytes(std::string("art/") + entry.fileName, sampleBitFont(entry));
        }
        if (!ok) *error = "cannot write the palette and font files";

        if (ok) {
            // The engine builds and writes its colour map and light table the
            // first time it finds them missing; do it now with the same code.
            loadVGAPalette("palbase.act");
            readLightTable("palbase.lte");
            loadColorMap("palbase.map");
        }
        fs::create_directories("UI");
        const std::vector<uint8_t> splash = sampleSplash(palette);
        ok = ok && writeBytes("UI/splash.bmp", splash);
        // The editor's main-menu form shows the same picture.
        ok = ok && writeBytes("UI/mainmenu.bmp", splash);
        // The splash form's buttons, at the sizes of their places on it.
        std::vector<std::string> buttonFiles;
        for (const SDialogControl& control : dialogTemplate(250)) {
            for (const SButtonFace& face : kSplashButtonFaces) {
                if (face.id != control.id) continue;
                buttonFiles.push_back(std::string("UI\\") + face.image);
                ok = ok && writeBytes(std::string("UI/") + face.image,
                                      sampleButtonImage(palette, static_cast<uint32_t>(control.rect.right - control.rect.left),
                                                        static_cast<uint32_t>(control.rect.bottom - control.rect.top),
                                                        buttonWord(control)));
            }
        }
        ok = ok && packArchive("system\\startup.kgx", "STARTUP", {"startup\\font.ndx", "startup\\font.bin"}, error);
        std::vector<const char*> uiMembers = {"art\\palbase.act", "art\\default.act", "UI\\splash.bmp", "UI\\mainmenu.bmp"};
        for (const std::string& name : buttonFiles) uiMembers.push_back(name.c_str());
        for (const std::string& name : fontFiles) uiMembers.push_back(name.c_str());
        ok = ok && packArchive("system\\UI.KGX", "UI", uiMembers, error);
        if (ok && !writeSampleScreenArt(palette)) {
            ok = false;
            *error = "cannot write the screen art";
        }
        if (ok && !writeSampleKeyFile()) {
            ok = false;
            *error = "cannot write system\\default.key";
        }
        if (ok && !writeSampleSpeech()) {
            ok = false;
            *error = "cannot write the ATC speech";
        }
        if (ok) saveSettings();
        if (ok && !fs::exists("system/zav.ini")) {
            ok = false;
            *error = "cannot write system\\zav.ini";
        }
    } catch (VRK_WinException& exception) {
        ok = false;
        *error = exception.getMessage();
    } catch (const std::exception& exception) {
        ok = false;
        *error = exception.what();
    }
    fs::current_path(previous, ec);
    return ok;
}

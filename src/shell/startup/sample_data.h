#pragma once
// Writes a minimal, valid data folder for the program: the settings file with
// every default, the system archives (startup.kgx with the startup font,
// UI.KGX with the palettes), the colour-map and light tables built from
// the palette, the screen art a situation loads (message box pieces, window
// corner arrows, the cockpit's eye arrows) and the key file with the
// built-in bindings. Made with the engine's own writers, so that a fresh checkout
// can start zavedit and the tests can start the application in a folder of
// their own. No data files come with the project.
#include <cstdint>
#include <string>
#include <vector>

struct SGlobalFont;

// The version of the sample data that makesample writes (all the sample
// writers together: this folder's, the world's, the traffic's, the cockpit's,
// the weather's and the terrain's). Any change of what they write bumps it:
// makesample names it in its --version and in the stamp it leaves in the
// folder (sample_stamp.h), and scripts/run writes a folder again whose stamp
// names another.
inline constexpr int kSampleDataVersion = 9;

// Writes the data folder `folder` (created when missing). The current folder
// is restored afterwards. False, with the reason in `error`, on any failure.
bool writeSampleData(const std::string& folder, std::string* error);

// One 8-bit image of the sample art, 0 transparent.
struct SArtImage {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
    SArtImage(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) { }
    uint8_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A box of one colour with a one-pixel edge of another (0 leaves the inside
// or the edge transparent).
SArtImage edgedBox(int32_t width, int32_t height, uint8_t fill, uint8_t edge);

// Writes the file `name` as packed bitmaps: one, or with `set` a set with its
// header (a ".pbg"). False when it cannot be written.
bool writePackedBitmaps(const std::string& name, const std::vector<SArtImage>& images, bool set);
// Writes art\name of the current folder (as writePackedBitmaps) and a
// palette as art\<stem>.act beside it; without one, the sample palette.
bool writeSampleArt(const std::string& name, const std::vector<SArtImage>& images, bool set,
                    const std::vector<uint8_t>& palette);
bool writeSampleArt(const std::string& name, const std::vector<SArtImage>& images, bool set);

// While one lives, every name writeSampleArt writes is added to `names`, in
// order: two writers of one picture name overwrite each other silently, which
// only a record of a whole run shows. One record at a time.
class CSampleArtRecord {
public:
    CSampleArtRecord();
    ~CSampleArtRecord();
    CSampleArtRecord(const CSampleArtRecord&) = delete;
    CSampleArtRecord& operator=(const CSampleArtRecord&) = delete;

    std::vector<std::string> names;
};

// The art every situation and its windows load (message box pieces, window
// corner arrows and frames, the moving map's icons, the pilot windows'
// pictures, the pointers) and the cockpit camera's eye arrows, each with the
// palette beside it, into "art" and "Data" of the current folder.
bool writeSampleScreenArt(const std::vector<uint8_t>& palette);

// A font image of the engine's bitmap fonts for a global font entry (its
// width × height bytes): rows of glyphs on background 255, each line of
// glyphs headed by a row of markers (one run of the marker colour 1 over each
// glyph's width), the last line closed by a marker row of its own whose only
// marker is in column 0. The glyphs are drawn in the largest size of an
// installed face that fits the image; glyphs that do not fit at the smallest
// size are left out (the font then has fewer characters).
// The splash form's background: a 640 x 480 BMP of 8 bits a pixel with the
// colours of the ACT palette (768 bytes of red, green, blue), with the
// program's title, and the word of each splash button too small to hold it
// underneath the button.
std::vector<uint8_t> sampleSplash(const std::vector<uint8_t>& actPalette);
// A button image of the same kind: its four state faces, each width x
// height, stacked top to bottom, each with the button's word (its first
// letter when the word does not fit).
std::vector<uint8_t> sampleButtonImage(const std::vector<uint8_t>& actPalette, uint32_t width, uint32_t height,
                                       const std::string& word = {});
std::vector<uint8_t> sampleBitFont(const SGlobalFont& entry);

// The GPS receiver's character font, art\digittxt.raw: 256 glyphs of 14 x 18
// one-byte pixels (255 lit, 0 dark), stored row by row across the glyphs
// (row 0 of every glyph, then row 1, ...), 64,512 bytes. Each glyph is a
// 6 x 8 design whose pixels are 2 x 2 blocks at (2x - 1, 2y - 1): printable
// ASCII, the receiver's symbols ('^' degree, '&' deviation dot, "{|" prompt
// arrow, ";<" the km/h unit, 92 and 96 the cross-track side marks) and the
// alternate digits 128 to 137.
std::vector<uint8_t> sampleDigitFont();

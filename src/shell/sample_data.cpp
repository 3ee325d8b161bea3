/*
 * Makes a data folder from nothing: a computed palette and startup font are written as loose
 * files, the colour tables are derived from the palette, and the loose files are then packed into
 * two archives. writeSampleData runs these steps inside the new folder, because the paths are
 * relative to the current one. A single ok flag carries the result along, so the first failure
 * skips the later writing steps and keeps its own error text.
 */
#include "shell/sample_data.h"

#include "foundation/keg_file.h"
#include "foundation/keg_builder.h"
#include "foundation/string_list.h"
#include "foundation/vrk_exception.h"
#include "foundation/vrk_str.h"
#include "platform/font_text.h"
#include "render/color_tables.h"
#include "render/engine_2d.h"
#include "shell/settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open ends here too: the stream keeps its fail state, write does nothing and the
    // result is false.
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
    // Blue runs fastest, so colour (r, g, b) of the cube lies at 10 + 36r + 6g + b: r 1, g 2, b 3
    // is entry 61, with the value (51, 102, 153).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                rgb.push_back(static_cast<uint8_t>(r * 51));
                rgb.push_back(static_cast<uint8_t>(g * 51));
                rgb.push_back(static_cast<uint8_t>(b * 51));
            }
    // The greys run from 12 to 240 in steps of 12. With them and the last ten colours the palette
    // comes to 256 entries, 768 bytes.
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
        // measure replaces the default width; a very narrow glyph is still given four columns.
        if (haveFace && face.measure(text, &width, &height)) width = std::max(width, 4);
        // Rows are exactly one glyph wide, without padding, so a glyph's place in the file follows
        // from the widths before it. Without a face the space is 6 wide, and the next glyph starts
        // at byte 6 * 23 = 138.
        std::vector<uint8_t> mask(static_cast<size_t>(width) * kStartupFontRows, 0);
        if (haveFace) {
            face.draw(text, 0, 2, mask.data(), width, kStartupFontRows);
        } else if (code != 32) {
            // For the default width of 10 the box covers columns 1 to 8 and rows 4 to 18, which
            // leaves a blank column on each side between neighbours.
            for (int y = 4; y < 19; ++y)
                for (int x = 1; x < width - 1; ++x)
                    if (y == 4 || y == 18 || x == 1 || x == width - 2) mask[y * width + x] = 1;
        }
        // Every covered pixel gets full intensity, whether the face drew it or the box code above
        // set it to 1.
        for (uint8_t& v : mask) v = v ? 255 : 0;
        glyphs.insert(glyphs.end(), mask.begin(), mask.end());
        widths += std::to_string(width) + "\r\n";
    }
    index.assign(widths.begin(), widths.end());
}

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
        // Archive names use backslashes, which are ordinary characters in a path outside Windows;
        // "art\palbase.act" has to become "art/palbase.act" to be found and removed.
        for (char& c : path)
            if (c == '\\') c = '/';
        fs::remove(path);
    }
    return true;
}

}  // namespace

bool writeSampleData(const std::string& folder, std::string* error)
{
    std::string ignored;
    // With a local string in place of a null pointer, the code below can store its reason without
    // testing each time.
    if (!error) error = &ignored;
    std::error_code ec;
    fs::path previous = fs::current_path(ec);
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    // All paths from here on are relative, so nothing may be written before this succeeds.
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
        ok = writeBytes("art/palbase.act", palette) && writeBytes("art/default.act", palette) &&
             writeBytes("startup/font.ndx", fontIndex) && writeBytes("startup/font.bin", fontGlyphs);
        if (!ok) *error = "cannot write the palette and font files";

        // This has to come before the packing, while the palette is still a loose file in art;
        // packArchive deletes it.
        if (ok) {
            // The engine builds and writes its colour map and light table the
            // first time it finds them missing; do it now with the same code.
            loadVGAPalette("palbase.act");
            readLightTable("palbase.lte");
            loadColorMap("palbase.map");
        }
        ok = ok && packArchive("system\\startup.kgx", "STARTUP", {"startup\\font.ndx", "startup\\font.bin"}, error);
        ok = ok && packArchive("system\\UI.KGX", "UI", {"art\\palbase.act", "art\\default.act"}, error);
        if (ok) saveSettings();
        // saveSettings hands back no result here, so the presence of the file decides.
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
    // Both handlers fall through to this line, so a caught exception restores the folder as well.
    // The early returns above leave before the folder has changed.
    fs::current_path(previous, ec);
    return ok;
}

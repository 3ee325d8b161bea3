/*
 * Builds the 768-byte palettes of the art by copying byte ranges between whole palettes held in
 * memory. buildRequiredPalette writes standard.act, which the other two operations need as input.
 * updateSceneryPalette patches one palette on the disk, while buildSkyPalettes works in gPalette,
 * the engine's own palette, and leaves it changed. runPaletteManager runs them from a menu and
 * resets the situation on leaving.
 */
#include "models/palettes/palette_tool.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "render/images/color_tables.h"
#include "render/images/palette_manager.h"
#include "render/images/raw_art.h"
#include "sim/situation.h"

SPaletteToolHooks gPaletteToolHooks;

namespace {

constexpr const char* kPaletteToolSource = "shape/DESIGN";
constexpr size_t kPaletteBytes = 768;
// ground.act holds the scenery colours up to colour 165.
constexpr size_t kGroundBytes = 498;
constexpr int kSkyCount = 11;

// Byte ranges of a palette file (colour x 3).
struct SRange {
    size_t first;
    size_t count;
};
// The ranges cover all 768 bytes without overlapping, so the order of copying does not matter. A
// colour takes three bytes: kRequired starts at 166 x 3 = 498 and holds 48 x 3 = 144.
constexpr SRange kReserved[] = {{0, 30}, {738, 30}};
constexpr SRange kRequired{498, 144};
constexpr SRange kShared{642, 48};
// Ends at 30 + 468 = 498, exactly kGroundBytes, so copying it from the shortened ground.act stays
// inside that buffer.
constexpr SRange kScenery{30, 468};
constexpr SRange kSky{690, 48};

const char* const kRequiredTextures[] = {
    "fuselage.raw", "color001.raw", "color002.raw", "color003.raw", "color004.raw", "gray.raw",    "aqua.raw",
    "blue.raw",     "ltblue.raw",   "dkblue.raw",   "green.raw",    "ltgreen.raw",  "dkgreen.raw", "purple.raw",
    "red.raw",      "ltred.raw",    "dkred.raw",    "yellow.raw",   "orange.raw",   "pink.raw"};

// Source and target use the same offset, so colours keep their numbers. Both buffers must reach
// first + count; that is not tested here.
void copyRange(uint8_t* to, const uint8_t* from, SRange range)
{
    std::memcpy(to + range.first, from + range.first, range.count);
}

// The first `least` bytes of a file (any folder, or a path when folder is
// empty); false when it is missing or shorter.
bool readAtLeast(const char* folder, const std::string& name, size_t least, std::string& bytes)
{
    // A longer file passes and is cut to its first `least` bytes: a 772-byte scenery palette is
    // written back as 768.
    if (!readFolderFile(folder, name, bytes) || bytes.size() < least) return false;
    bytes.resize(least);
    return true;
}

bool writePalette(const char* folder, const std::string& name, const uint8_t* palette)
{
    return writeFolderFile(folder, name, std::string_view(reinterpret_cast<const char*>(palette), kPaletteBytes));
}

// Shows that an input is missing and waits: nothing has been changed.
void reportMissing(const std::string& name)
{
    shapeMessage(3, shapeFormat("Unable to open %s.  Hit a key...", name.c_str()));
}

std::string skyName(const char* format, int n) { return shapeFormat(format, n); }

void removeTable(const std::string& name)
{
    std::remove(platform::resolvePath(kegMakePath("fog", name.c_str())).c_str());
}

}  // namespace

void buildRequiredPalette()
{
    paletteManager manager(64, 4000000);
    shapeClear();
    shapeText(0, "Building best required palette....");
    shapeShow();
    uint8_t out[kPaletteBytes] = {};
    const auto* engine = reinterpret_cast<const uint8_t*>(gPalette);
    for (const SRange& range : kReserved) copyRange(out, engine, range);
    for (const char* name : kRequiredTextures) manager.addTexture(name);
    if (!manager.createOutputPalette("temppal.act", 48))
        raiseException("buildRequiredPalette - Unable to collect the texture colours", gMsgUnexpectedError, kPaletteToolSource,
                       __LINE__);
    std::string made;
    const bool read = readAtLeast(kArtFolder, "temppal.act", kPaletteBytes, made);
    // Deleted before the result is tested, so the temporary file goes even when reading it failed.
    std::remove(platform::resolvePath(kegMakePath(kArtFolder, "temppal.act")).c_str());
    if (!read) raiseException("buildRequiredPalette - Unable to read temppal.act", gMsgUnexpectedError, kPaletteToolSource, __LINE__);
    // The collected colours stand at the start of the temporary palette; as colours 166 to 213
    // they belong at byte 498.
    std::memcpy(out + kRequired.first, made.data(), kRequired.count);
    if (!writePalette(kArtFolder, "standard.act", out))
        raiseException("buildRequiredPalette - Unable to write standard.act", gMsgUnexpectedError, kPaletteToolSource, __LINE__);
}

void updateSceneryPalette()
{
    shapeClear();
    const std::string path = shapeInput("Enter scenery .ACT full path : ", 79, 1);
    if (path.empty()) return;
    std::string scenery, standard;
    // A scenery palette that cannot be read is passed over without a word.
    if (!readAtLeast("", path, kPaletteBytes, scenery)) return;
    if (!readAtLeast(kArtFolder, "standard.act", kPaletteBytes, standard)) {
        reportMissing("art\\standard.act");
        return;
    }
    // The scenery's own colours 10 to 165 and the sky's 230 to 245 stay as the file had them.
    auto* to = reinterpret_cast<uint8_t*>(scenery.data());
    const auto* from = reinterpret_cast<const uint8_t*>(standard.data());
    for (const SRange& range : kReserved) copyRange(to, from, range);
    copyRange(to, from, kShared);
    copyRange(to, from, kRequired);
    if (!platform::replaceFileContents(platform::resolvePath(path), scenery))
        raiseException(shapeFormat("updateSceneryPalette - Unable to write %s", path.c_str()).c_str(),
                       gMsgUnexpectedError, kPaletteToolSource, __LINE__);
}

void buildSkyPalettes()
{
    // Every input is looked at before anything is written.
    std::string bytes;
    // Read here only as a test; the colours themselves come from loadVGAPalette below.
    if (!readAtLeast(kArtFolder, "standard.act", kPaletteBytes, bytes)) return reportMissing("art\\standard.act");
    std::string ground;
    if (!readAtLeast(kArtFolder, "ground.act", kGroundBytes, ground)) return reportMissing("art\\ground.act");
    // The old palettes stay in memory because each file is overwritten below and only its sky
    // range is carried into the new one.
    std::vector<std::string> skies(kSkyCount);
    for (int n = 0; n < kSkyCount; ++n) {
        const std::string name = skyName("SKY%02d.ACT", n);
        if (!readAtLeast(kArtFolder, name, kPaletteBytes, skies[static_cast<size_t>(n)]))
            return reportMissing("ART\\" + name);
    }

    loadVGAPalette("standard.act");
    auto* engine = reinterpret_cast<uint8_t*>(gPalette);
    // Has to follow loadVGAPalette, which would replace these colours. The loop itself copies only
    // the sky range, so the standard and ground colours carry over from one sky to the next.
    copyRange(engine, reinterpret_cast<const uint8_t*>(ground.data()), kScenery);
    for (int n = 0; n < kSkyCount; ++n) {
        shapeClear();
        shapeText(1, shapeFormat("Creating fog and light tables for sky %d of %d", n + 1, kSkyCount));
        shapeShow();
        const std::string act = skyName("SKY%02d.ACT", n);
        copyRange(engine, reinterpret_cast<const uint8_t*>(skies[static_cast<size_t>(n)].data()), kSky);
        if (!writePalette(kArtFolder, act, engine))
            raiseException(shapeFormat("buildSkyPalettes - Unable to write %s", act.c_str()).c_str(),
                           gMsgUnexpectedError, kPaletteToolSource, __LINE__);
        buildBlendTables();
        // The tables made for the old palette go first, so that the three calls below cannot pick
        // them up.
        removeTable(skyName("SKY%02d.MAP", n));
        removeTable(skyName("SKY%02d.FOG", n));
        removeTable(skyName("SKY%02d.LTE", n));
        // The last entry also serves when no sky hook is set.
        int fog = 255;
        if (gPaletteToolHooks.setUpSky) fog = gPaletteToolHooks.setUpSky("sky.raw", "sky00.act", 100000);
        // The sky's fog colour -1 is the last entry, the byte the fog rows hold.
        if (fog < 0) fog = 255;
        loadColorMap(act.c_str());
        readFogTable(skyName("SKY%02d.FOG", n).c_str(), fog);
        readLightTable(skyName("SKY%02d.LTE", n).c_str());
    }
}

void runPaletteManager()
{
    while (!shapeQuitting()) {
        shapeClear();
        shapeText(2, "1. Create required colors palette");
        shapeText(3, "2. Update a scenery palette .ACT");
        shapeText(4, "3. Create palettes for all times of day");
        shapeShow();
        const int key = shapeWaitKey();
        // Key code 0 leaves the menu just as Esc (27) does.
        if (key == 27 || key == 0) break;
        if (key == '1') buildRequiredPalette();
        if (key == '2') updateSceneryPalette();
        if (key == '3') buildSkyPalettes();
        // Keys pressed while an operation ran are thrown away, so they do not start another one.
        shapeEmptyKeys();
    }
    shapeEmptyKeys();
    if (gSituation) gSituation->Reset(true);
}

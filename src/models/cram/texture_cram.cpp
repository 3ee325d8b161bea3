/*
 * Packs the textures of the loaded model into one or more square 8-bit maps and moves the model's
 * polygons onto them. cramModelTextures gathers the used part of each texture into gCramList, and
 * buildCrammedMaps then reads the picture sizes, packs, settles the file names and writes the
 * maps. Only after that are the polygons' coordinates and texture names changed, since they depend
 * on the final placement. Settings come either from CramOptions or from questions on the shape
 * screen, where the user may also refuse the result. gCramList and gShapeModel carry the state
 * between the steps.
 */
#include "models/cram/texture_cram.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "models/cram/quantize.h"
#include "models/cram/texture_packer.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_files.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_screen.h"
#include "platform/path.h"
#include "render/images/raw_art.h"
#include "render/images/texture_cache.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"

namespace {

constexpr const char* kTextureCramSource = "shape/DESIGN";
constexpr const char* kArt = kArtFolder;
constexpr const char* kPackerName = "Quiltor II";
constexpr const char* kHitKey = "Hit a key...";
constexpr const char* kNoNaming = "No file naming convention exists for more than 9 maps.";
constexpr const char* kBadName = "Bad file name.  Hit a key...";

// The model name the maps are named after by default.
std::string gCramModelName;

[[noreturn]] void textureCramRaise(const std::string& message, int line)
{
    raiseException(message.c_str(), gMsgUnexpectedError, kTextureCramSource, line);
}

// Shows the lines from `line` on, waits for a key: every abandonment ends so.
int abandon(int line, std::initializer_list<std::string> lines)
{
    for (const std::string& text : lines) shapeText(line++, text);
    shapeShow();
    shapeWaitKey();
    shapeEmptyKeys();
    clearPolygonTextureNames();
    // 0 is also what buildCrammedMaps returns for an unfinished run, so it can return this call
    // directly.
    return 0;
}

// Shows a message and waits for a key like abandon, but the run goes on, so the polygon texture
// names are left alone.
void pause(int line, std::initializer_list<std::string> lines)
{
    for (const std::string& text : lines) shapeText(line++, text);
    shapeShow();
    shapeWaitKey();
    shapeEmptyKeys();
}

// An empty answer counts as yes, which suits prompts with the default y; a prompt with the default
// n has to test for y itself. Longer words such as "yes" count as no.
bool isYes(const std::string& answer) { return answer.empty() || answer == "y" || answer == "Y"; }

bool validMapWidth(int width) { return width == 256 || width == 128 || width == 64 || width == 32; }

// A map base must be a bare file name in the art folder.
bool usableBaseName(const std::string& base) { return platform::isBareFileName(base); }

// Cuts at the first dot, so "HULL.V2.RAW" becomes "HULL"; a name without a dot comes back whole.
std::string cutAtDot(const std::string& name) { return name.substr(0, name.find('.')); }

// The settings of one run, filled from the options or by askSettings. The two widths differ in
// use: passedWidth goes to the packer, while width is the side in pixels of the maps written.
struct SCramSettings {
    int maps = 1;
    int padding = 5;
    int fillGaps = 1;
    int width = 256;
    int passedWidth = 256;
    int coverage = 99;
    int acceptableSize = 1;
    int progress = 1;
    int paintBorders = 1;
    int timeLimit = 0;
};

// Asks a number at the line; an empty answer takes the default.
int askNumber(const std::string& prompt, int line, int fallback)
{
    const std::string answer = shapeInput(prompt.c_str(), 20, line);
    // Text that is not a number reads as 0, which the checks on map count and widths then refuse.
    return answer.empty() ? fallback : std::atoi(answer.c_str());
}

// The interactive settings; false when the run is abandoned.
bool askSettings(SCramSettings& s)
{
    shapeClear();
    for (;;) {
        s.maps = askNumber("Enter number of maps [1] : ", 0, 1);
        // Ten or more maps end the run, because the file names number the maps with a single
        // digit; a count below 1 merely repeats the question.
        if (s.maps >= 10) {
            abandon(1, {kNoNaming, kHitKey});
            return false;
        }
        if (s.maps >= 1) break;
        pause(1, {"Number of maps must be a positive number.", kHitKey});
        shapeClear();
    }
    s.padding = askNumber("Enter padding size [5] : ", 1, 5);
    s.fillGaps = isYes(shapeInput("Fill gaps? [y] : ", 20, 2)) ? 1 : 0;
    for (;;) {
        s.width = askNumber("Enter output texture map width [256] : ", 3, 256);
        if (validMapWidth(s.width)) break;
        // A refused width repeats this question alone; the answers given before it are kept.
        pause(4, {"Texture map width must be 256, 128, 64, or 32.", kHitKey});
        shapeClear();
    }
    for (;;) {
        // The default is the output width just entered, so pressing Enter keeps the two widths
        // equal.
        s.passedWidth = askNumber(shapeFormat("Enter passed texture map width [%d] : ", s.width), 4, s.width);
        if (validMapWidth(s.passedWidth)) break;
        pause(5, {"Passed texture map width must be 256, 128, 64, or 32.", kHitKey});
        shapeClear();
    }
    s.coverage = askNumber("Enter acceptable coverage [99] : ", 5, 99);
    s.acceptableSize = askNumber("Enter acceptable size [1] : ", 6, 1);
    // These two are not asked for: an interactive run always shows the progress.
    s.progress = 1;
    s.timeLimit = 0;
    return true;
}

// Clears the screen and lists the maps from row 3 on, one row each. With 2 maps rows 3 and 4 are
// taken, so the callers continue at 4 + maps = 6 and leave a blank row between.
void showReviewHeader(long seconds, int maps, int side)
{
    shapeClear();
    shapeText(0, shapeFormat("%s done.  (%ld seconds)", kPackerName, seconds));
    shapeText(2, "Minimum area");
    for (int m = 0; m < maps; ++m) shapeText(3 + m, shapeFormat("  map %d : %d x %d", m + 1, side, side));
}

// The review of the packing; false when the user refuses the maps.
bool reviewPacking(long seconds, int maps, int side)
{
    showReviewHeader(seconds, maps, side);
    int line = 4 + maps;
    const std::string show = shapeInput("Display texture information? [n] : ", 20, line);
    if (show == "y" || show == "Y") {
        // Starts a page of the texture list and returns its first free row, so each page repeats
        // the heading.
        auto pageHeader = [&] {
            showReviewHeader(seconds, maps, side);
            shapeText(line + 1, "Texture sizes:");
            return line + 2;
        };
        int row = pageHeader();
        for (int i = 0; i < gCramList.count; ++i) {
            const CramEntry& e = gCramList.entries[static_cast<size_t>(i)];
            shapeText(row++, shapeFormat("  %02d : %04d x %04d    xp: %04d  yp: %04d  r: %d  map: %d    %s", i,
                                         e.squareWidth, e.squareHeight, e.squareX, e.squareY, e.rotated, e.map + 1,
                                         e.tgaName.c_str()));
            const bool last = i + 1 == gCramList.count;
            // A page holds 20 entries: a list of 45 pauses after entries 20, 40 and 45. No new
            // page is begun after the last entry, even when the count is a multiple of 20.
            if ((i + 1) % 20 == 0 || last) {
                pause(row + 1, {"Hit a key to continue..."});
                if (!last) row = pageHeader();
            }
        }
    }
    showReviewHeader(seconds, maps, side);
    line = 4 + maps;
    shapeText(line++, "Unused area (including padding)");
    for (int m = 0; m < maps; ++m) {
        double used = 0;
        for (int i = 0; i < gCramList.count; ++i) {
            const CramEntry& e = gCramList.entries[static_cast<size_t>(i)];
            // Adds up the rectangles placed on this map. With side 256, textures covering 49152 of
            // the 65536 units leave 25.0% unused.
            if (e.map == m) used += static_cast<double>(e.squareWidth) * e.squareHeight;
        }
        shapeText(line++, shapeFormat("  map %d : %4.1lf%%", m + 1, 100.0 - 100.0 * used / (double(side) * side)));
    }
    ++line;
    bool escaped = false;
    const std::string accept =
        shapeInput(maps == 1 ? "Is this map acceptable? [y] : " : "Are these maps acceptable? [y] : ", 20, line, &escaped);
    const char* plural = maps == 1 ? "" : "s";
    // Esc and a plain no both give up the maps, but Esc does so without the message.
    if (escaped) {
        abandon(line + 1, {});
        return false;
    }
    if (!isYes(accept)) {
        abandon(line + 1, {shapeFormat("Map%s not created.  Hit a key...", plural)});
        return false;
    }
    // At this point the maps exist as a packing; writeMap produces the files once a name has been
    // settled.
    pause(line + 1, {shapeFormat("Map%s created.  Hit a key...", plural)});
    return true;
}

// Asks for the output name; false on Esc (the run is abandoned).
bool askOutputName(int maps, std::string& name, int& paintBorders)
{
    const std::string fallback = cutAtDot(gCramModelName);
    for (;;) {
        shapeClear();
        bool escaped = false;
        std::string answer =
            shapeInput(shapeFormat("Enter output .RAW name [%s] : ", fallback.c_str()).c_str(), 79, 0, &escaped);
        if (escaped) {
            abandon(1, {});
            return false;
        }
        // The limit applies to the answer as typed, extension included. An empty answer passes and
        // takes the default below, whose length cramMapFileNames cuts if needed.
        if (maps > 1 && answer.size() >= 8) {
            pause(1, {"File name must be no more than 7 characters.", kHitKey});
            continue;
        }
        if (answer.empty()) answer = fallback;
        // The part before the dot is what the map names are built from, so that part is checked.
        if (!usableBaseName(cutAtDot(answer))) {
            pause(1, {kBadName});
            continue;
        }
        name = answer;
        break;
    }
    // Asked after the name has been accepted, so a refused name does not repeat this question.
    paintBorders = isYes(shapeInput("Paint around borders? [y] : ", 20, 1)) ? 1 : 0;
    return true;
}

// The first map file name that would overwrite a texture of the model being
// crammed (the map, or its palette or opacity file beside it); empty when
// none does. Names are compared without their extensions, ignoring case.
std::string mapOverModelTexture(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        for (int i = 0; i < gCramList.count; ++i) {
            const CramEntry& e = gCramList.entries[static_cast<size_t>(i)];
            // Either name of an entry counts: a map CRAFT_1.RAW is refused when the model uses
            // craft_1.tga.
            for (const std::string* texture : {&e.textureName, &e.tgaName})
                if (strcasecmp(cutAtDot(name).c_str(), cutAtDot(*texture).c_str()) == 0) return name;
        }
    return {};
}

// The files in the art folder that writing the maps would replace.
std::vector<std::string> artFilesReplaced(const std::vector<std::string>& names)
{
    std::vector<std::string> existing;
    // Each map stands for three files. The .OPA counts even if the new map turns out opaque,
    // because writeMap then deletes the old one.
    for (const std::string& name : names)
        for (const std::string& file : {name, withExtension(name.c_str(), ".ACT"), withExtension(name.c_str(), ".OPA")})
            if (platform::resolvePathWithStatus(kegMakePath(kArt, file.c_str())).exists) existing.push_back(file);
    return existing;
}

// Whether the maps may be written under these names: never over a texture
// of the model, and over other art files only when the user says so.
bool mayWriteMaps(const std::vector<std::string>& names)
{
    // A clash with the model's own textures is settled first, since no answer from the user can
    // allow it.
    const std::string own = mapOverModelTexture(names);
    if (!own.empty()) {
        pause(2, {shapeFormat("%s is a texture of the model.", own.c_str()), kHitKey});
        return false;
    }
    int line = 2;
    // Each file is asked about separately, and the first key other than y refuses the whole set.
    // Nothing has been written yet, so the caller can simply ask for another name.
    for (const std::string& file : artFilesReplaced(names)) {
        shapeText(line++, shapeFormat("Replace art\\%s? (y/n)", file.c_str()));
        shapeShow();
        const int key = shapeWaitKey();
        shapeEmptyKeys();
        if (key != 'y' && key != 'Y') return false;
    }
    return true;
}

// Moves entries down over maps that received no texture.
int dropEmptyMaps(int maps)
{
    // After a map is dropped, m stays where it is, because the next map has moved into its number.
    // With 3 maps and textures on 0 and 2, map 1 is dropped, the entries on 2 move to 1, and the
    // result is 2.
    for (int m = 0; m < maps;) {
        bool used = false;
        for (int i = 0; i < gCramList.count; ++i) used = used || gCramList.entries[static_cast<size_t>(i)].map == m;
        if (used) {
            ++m;
            continue;
        }
        for (int i = 0; i < gCramList.count; ++i)
            if (gCramList.entries[static_cast<size_t>(i)].map > m) --gCramList.entries[static_cast<size_t>(i)].map;
        --maps;
    }
    return maps;
}

// Builds one map in memory and saves it as indices, palette and, if needed, opacity. The packing
// square of the given side is sampled down to width x width pixels: a side of 320 on a 256 map
// shrinks the textures to 0.8 of their size.
void writeMap(int map, int maps, int side, const SCramSettings& s)
{
    const int W = s.width;
    const std::string& name = gCramList.mapNames[static_cast<size_t>(map)];
    const size_t pixels = static_cast<size_t>(W) * static_cast<size_t>(W);
    std::vector<uint8_t> rgb, opacity;
    try {
        // Places no texture covers stay black and fully opaque.
        rgb.assign(3 * pixels, 0);
        opacity.assign(pixels, 255);
    } catch (const std::bad_alloc&) {
        textureCramRaise("Unable to get bitmap!", __LINE__);
    }
    shapeClear();
    shapeText(0, shapeFormat("Map %d of %d  ", map + 1, maps));
    shapeText(1, shapeFormat("Sampling down %s...                  ", name.c_str()));
    shapeShow();
    // The picture bytes in bits share the index of their entry, so the two lists must stay in
    // step.
    for (int i = 0; i < gCramList.count; ++i) {
        CramEntry& e = gCramList.entries[static_cast<size_t>(i)];
        if (e.map == map)
            sampleTextureIntoMap(e, rgb.data(), opacity.data(), gCramList.bits[static_cast<size_t>(i)], side, side);
    }
    std::vector<uint8_t> indices, palette;
    if (!quantizeImage(rgb.data(), indices, palette, W, W, 24, 2, true)) textureCramRaise("Bitmap color quantization failed!", __LINE__);
    // Borders are painted with palette indices, so this has to follow the quantizing; it also has
    // to precede the saving. Padding 5 passes a width of 2, and padding 0 skips the step.
    if (s.paintBorders && s.padding >= 1) paintAroundBorders(indices.data(), opacity.data(), W, map, s.padding / 2);
    signCrammedMap(indices.data(), palette.data(), W);

    // The view does not copy, so the vector must outlive the call it is passed to, as each does
    // here.
    auto bytes = [](const std::vector<uint8_t>& v) {
        return std::string_view(reinterpret_cast<const char*>(v.data()), v.size());
    };
    if (!writeFolderFile(kArt, name, bytes(indices))) textureCramRaise("Unable to open output for 8-bit .RAW file!", __LINE__);
    shapeText(7, shapeFormat("Saved %s                    ", name.c_str()));
    const std::string act = withExtension(name.c_str(), ".ACT");
    if (!writeFolderFile(kArt, act, bytes(palette))) textureCramRaise("Unable to open output for .ACT file!", __LINE__);
    shapeText(8, shapeFormat("Saved %s", act.c_str()));
    const std::string opa = withExtension(name.c_str(), ".OPA");
    if (hasTranslucentPixel(opacity.data(), static_cast<int>(pixels))) {
        if (!writeFolderFile(kArt, opa, bytes(opacity))) textureCramRaise("unable to create .OPA file.", __LINE__);
        shapeText(9, shapeFormat("Saved %s", opa.c_str()));
    } else {
        // An .OPA left by an earlier run would otherwise stay beside the new map and describe the
        // wrong picture.
        std::remove(platform::resolvePath(kegMakePath(kArt, opa.c_str())).c_str());
        shapeText(9, "All pixels completely opaque, no .OPA file generated.");
    }
    // The name is fixed, so each map replaces the 24-bit picture of the one before and the last
    // map's remains.
    if (!writeFolderFile(kArt, "tmp24.raw", bytes(rgb))) textureCramRaise("Unable to open output for 24-bit .RAW file!", __LINE__);
    shapeShow();
}

}  // namespace

// Names the map files so that the part before .RAW never exceeds 11 characters. One map of HULL
// gives HULL.RAW, two give HULL_1.RAW and HULL_2.RAW. With several maps a base of 10 or more
// characters is cut to 10 and loses the underscore: LONGFIGHTER becomes LONGFIGHTE1.RAW.
std::vector<std::string> cramMapFileNames(const std::string& base, int maps)
{
    std::vector<std::string> names;
    const size_t limit = maps == 1 ? 11 : 10;
    if (maps == 1) {
        names.push_back((base.size() > limit ? base.substr(0, limit) : base) + ".RAW");
        return names;
    }
    for (int k = 1; k <= maps; ++k) {
        if (base.size() < limit)
            names.push_back(shapeFormat("%s_%X.RAW", base.c_str(), k));
        else
            names.push_back(shapeFormat("%s%X.RAW", base.substr(0, limit).c_str(), k));
    }
    return names;
}

// Takes the filled gCramList through to the saved maps. Returns 1 when all maps are written and 0
// when the run was abandoned; file and allocation failures raise.
int buildCrammedMaps(const CramOptions* options)
{
    if (gCramList.count == 0) textureCramRaise("buildCrammedMaps - The cram list is empty", __LINE__);
    for (int i = 0; i < gCramList.count; ++i) {
        CramEntry& e = gCramList.entries[static_cast<size_t>(i)];
        std::vector<uint8_t> bytes;
        if (!readCramTargaFile(e.tgaName, bytes)) textureCramRaise(shapeFormat("Can't open %s", e.tgaName.c_str()), __LINE__);
        SCramTarga header;
        const ECramTargaError error = parseCramTarga(bytes.data(), bytes.size(), false, header);
        if (error == ECramTargaError::kShort) textureCramRaise(cramTargaMessage(error, e.tgaName), __LINE__);
        // A picture that is not true colour raises in a run with options, while an interactive run
        // shows the message and gives up.
        if (error == ECramTargaError::kNotTrueColor) {
            if (options) textureCramRaise(cramTargaMessage(error, e.tgaName), __LINE__);
            shapeClear();
            return abandon(0, {cramTargaMessage(error, e.tgaName)});
        }
        // The picture's size must be in the entry before settleCramBounds works on it. The bytes
        // read here are dropped at the end of each round; bits keeps the picture for writeMap.
        e.width = header.width;
        e.height = header.height;
        gCramList.bits[static_cast<size_t>(i)] = header.bits;
        settleCramBounds(e);
    }

    SCramSettings s;
    std::string outputName;
    if (options) {
        s.maps = options->maps;
        s.padding = options->padding;
        s.fillGaps = options->fillGaps;
        // The options have a single width, which serves both as the packing width and the output
        // width.
        s.width = s.passedWidth = options->mapWidth;
        s.coverage = options->coverage;
        s.acceptableSize = options->acceptableSize;
        s.progress = options->progress;
        s.paintBorders = options->paintBorders;
        s.timeLimit = options->timeLimit;
        // Refused before anything is packed or written.
        if (!validMapWidth(s.width)) textureCramRaise("Texture map width must be 256, 128, 64, or 32.", __LINE__);
        if (!usableBaseName(cutAtDot(options->modelName))) textureCramRaise(kBadName, __LINE__);
    } else if (!askSettings(s)) {
        return 0;
    }
    if (s.maps > kMaxCramMaps) {
        shapeClear();
        return abandon(0, {shapeFormat("Too many maps (%d > %d).", s.maps, kMaxCramMaps), kNoNaming});
    }
    // Reached only with options, since askSettings repeats its question until the count is at
    // least 1.
    if (s.maps < 1) {
        shapeClear();
        return abandon(0, {shapeFormat("Number of maps must be a positive number (%d < 0).", s.maps)});
    }
    gCramList.mapWidth = s.width;

    shapeClear();
    shapeText(0, shapeFormat("%s in progress...", kPackerName));
    shapeShow();
    const int32_t started = getTimerTicks();
    int side = 0, sideAgain = 0;
    packTextures(gCramList.count, gCramList.entries.data(), s.passedWidth, s.padding, s.coverage, s.acceptableSize,
                 &side, &sideAgain, s.maps, s.fillGaps, s.progress, s.timeLimit);
    const int32_t finished = getTimerTicks();
    flushKeys();
    // Must come before the naming, because the count decides the form of the names: if 2 maps were
    // asked for but one took everything, the file is HULL.RAW and not HULL_1.RAW.
    const int maps = dropEmptyMaps(s.maps);
    // A map never magnifies its textures.
    side = std::max(side, s.width);

    std::vector<std::string> names;
    if (options) {
        outputName = options->modelName;
        names = cramMapFileNames(upperName(cutAtDot(outputName)), maps);
        // Checked before anything is written, as a map saved over a source texture would destroy
        // it.
        const std::string own = mapOverModelTexture(names);
        if (!own.empty()) raise(shapeFormat("%s is a texture of the model.", own.c_str()), __LINE__);
    } else {
        if (!reviewPacking(static_cast<long>((finished - started) / kTicksPerSecond), maps, side)) return 0;
        // A refused replacement leads back to the name question; the packing is kept and not
        // repeated.
        do {
            if (!askOutputName(maps, outputName, s.paintBorders)) return 0;
            names = cramMapFileNames(upperName(cutAtDot(outputName)), maps);
        } while (!mayWriteMaps(names));
    }
    gCramList.baseName = upperName(cutAtDot(outputName));
    // Clears names from an earlier run, which may have had more maps than this one.
    for (std::string& name : gCramList.mapNames) name.clear();
    std::copy(names.begin(), names.end(), gCramList.mapNames.begin());
    for (int map = 0; map < maps; ++map) writeMap(map, maps, side, s);
    return 1;
}

// Runs the whole job on gShapeModel, from gathering the textures to renaming the model. Returns 1
// on success and 0 when nothing usable was found or the user gave up.
int cramModelTextures(const CramOptions* options, bool askForModel)
{
    if (options) {
        gCramModelName = options->modelName;
        checkTextures(kArt, 1);
    } else {
        if (askForModel) {
            if (!promptLoadModel()) return 0;
            gCramModelName = gShapeModel.modelName;
        } else {
            // Without a model prompt the current model is used and its name counts as unknown, so
            // ? becomes the default offered for the maps.
            gCramModelName.assign(1, '?');  // GCC 12 at -O3 misreads assigning the literal (-Wrestrict)
        }
        if (checkTextures(kArt, 1)) {
            shapeClear();
            pause(0, {"WARNING: Only valid textures will appear in the crammed .RAW file.", kHitKey});
        }
    }
    // Entries of an earlier run would be packed again if the list were not emptied first.
    resetCramList();
    // Has to precede the gathering, since the bounds below are taken from the coordinates as they
    // stand then.
    normalizePolygonUVs();
    for (int p = 0; p < gShapeModel.npoly; ++p) {
        const ShapePolygon& polygon = gShapeModel.polys[static_cast<size_t>(p)];
        // A polygon without corners has no smallest or largest coordinate, and reading one would
        // go past the empty range.
        if (polygon.texture.empty() || polygon.ncorners < 1) continue;
        const auto [minU, maxU] = std::minmax_element(polygon.u, polygon.u + polygon.ncorners);
        const auto [minV, maxV] = std::minmax_element(polygon.v, polygon.v + polygon.ncorners);
        // The corner range goes in as fixed point with 16 fraction bits: 0.5 becomes 32768 and 1.0
        // becomes 65536.
        addToCramList(polygon.texture, static_cast<int32_t>(*minU * 65536.0f), static_cast<int32_t>(*minV * 65536.0f),
                      static_cast<int32_t>(*maxU * 65536.0f), static_cast<int32_t>(*maxV * 65536.0f));
    }
    if (gCramList.count == 0) {
        shapeClear();
        pause(0, {"ERROR: No valid textures found.  Hit a key..."});
        return 0;
    }
    if (!buildCrammedMaps(options)) return 0;
    if (!options) pause(10, {kHitKey});

    for (int p = 0; p < gShapeModel.npoly; ++p) {
        ShapePolygon& polygon = gShapeModel.polys[static_cast<size_t>(p)];
        // The lookup uses the original texture name, so it must come before the name is replaced.
        // A polygon whose texture is not in the list keeps its name and coordinates.
        const int entry = findCramEntry(polygon.texture);
        if (entry < 0) continue;
        // Rewrites the coordinates in place; a second pass over the same polygon would shift
        // values that already refer to the map.
        for (int k = 0; k < polygon.ncorners; ++k) fixupCramUV(entry, &polygon.u[k], &polygon.v[k]);
        // The old name is saved before the next line overwrites it.
        polygon.sourceTexture = polygon.texture;
        polygon.texture = cramMapName(cramEntryMap(entry));
    }

    const std::string fallback = cutAtDot(gCramList.baseName);
    // With options the model is only renamed, for example hull to HULL.MDL; saving it is left to
    // the caller.
    if (options) {
        gShapeModel.modelName = upperName(options->modelName + ".MDL");
    } else {
        shapeClear();
        bool escaped = false;
        const std::string answer =
            shapeInput(shapeFormat("Model name to save [%s] : ", fallback.c_str()).c_str(), 39, 0, &escaped);
        // Esc still gives the model the default name but skips the saving.
        const std::string name = completeExtension(escaped || answer.empty() ? fallback : answer, ".MDL");
        gShapeModel.modelName = upperName(name);
        if (!escaped) saveMdlFile(name);
    }
    // The map files may have replaced pictures cached under the same names, so the cache is
    // emptied before the polygons are drawn with them.
    flushTextureCache();
    return 1;
}

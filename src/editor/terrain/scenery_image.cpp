// The planning image of a globe tile: one square of s × s pixels a ground
// tile (64 × 64 squares, north row first), with the runways of the globe
// tile's airports drawn as outlines, optional grid lines and tile numbers,
// and a text file of the image's corners, its scale and the position of
// every ground tile. Each square is drawn into an 8-bit surface of its own,
// so the pixel values do not depend on the window's depth.
#include "editor/app/edit_app.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/terrain_progress.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "platform/path.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/draw_surface.h"
#include "render/images/color_tables.h"
#include "render/pipeline/span_fill.h"
#include "render/video/frame_buffer.h"
#include "scenery/airports/airport.h"
#include "scenery/database/database.h"
#include "scenery/database/record_arrays.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/app/pump_functions.h"
#include "shell/startup/global_fonts.h"
#include "tools/tool_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kCreateSceneryImageCommand = 40040;
constexpr int kSceneryImageTiles = CGlobe::kGroundTilesPerGlobeTile;
// The position in this table is the entry number that the dialog and both size functions use. The
// bound 6 written in those functions has to change together with the table.
constexpr int kPixelSizes[] = {8, 16, 32, 64, 128, 256};
constexpr int kDefaultSizeEntry = 3;
// Used for an entry outside the table, whereas a size that is not in the table selects
// kDefaultSizeEntry, which is 64 pixels.
constexpr int kChosenSizeOtherwise = 32;
constexpr int kWhite = 255;
// The value written to the image for a pixel that is neither white nor black, such as one of a
// tile number.
constexpr int kOtherColour = 2;
// The tile numbers' colour in the square: anything but white and black.
constexpr int kNumberColour = 250;
// Room beyond the square for the glyphs of a tile number.
constexpr int kNumberMargin = 32;
// One cell more than the ground tiles on every side. The scan never touches this border, so it
// stays white and frames the map.
constexpr int kMapSide = kSceneryImageTiles + 2;
constexpr int kMapLeft = 564;
constexpr int kMapTop = 10;
constexpr const char* kNoFolder = "ERROR: Make sure you have kegs un-keged, can't find the following directory: %s";

// Strictly inside the ground tile: latitude between its edges, longitude
// east of its west edge and west of its east edge.
bool strictlyInside(const SPosition& at, const SGroundTileInfo& tile)
{
    // Together with the longitude test below, the strict comparisons mean that an airport belongs
    // to one ground tile at most.
    if (!(at.latitude > tile.corners[0].latitude && at.latitude < tile.corners[2].latitude)) return false;
    // Longitudes are compared as wrapped differences, not as raw values, because a raw comparison
    // would fail for a tile next to the place where longitude starts again.
    const double fromWest = wrapLongitudeDifference(at.longitude.value() - tile.corners[0].longitude.value());
    const double fromEast = wrapLongitudeDifference(at.longitude.value() - tile.corners[1].longitude.value());
    return fromWest > 0.0 && fromEast < 0.0;
}

// Fills the corners in the order that strictlyInside and drawRunways rely on: 0 south-west, 1
// south-east, 2 north-west, 3 north-east. x and z are local to the globe tile and grow to the east
// and north.
SGroundTileInfo flatTile(int globeX, int globeZ, int x, int z)
{
    SGroundTileInfo info;
    // Ground tile indices run on over the whole globe: with 64 ground tiles a side, tile 3 of
    // globe tile 5 has index 323.
    const int gx = kSceneryImageTiles * globeX + x, gz = kSceneryImageTiles * globeZ + z;
    CGlobe::GetGroundTileCornerFlat(info.corners[0], gx, gz);
    CGlobe::GetGroundTileCornerFlat(info.corners[1], gx + 1, gz);
    CGlobe::GetGroundTileCornerFlat(info.corners[2], gx, gz + 1);
    CGlobe::GetGroundTileCornerFlat(info.corners[3], gx + 1, gz + 1);
    return info;
}

std::string formatted(const SPosition& at)
{
    VRKStr latitude, longitude;
    at.FormatLatitude(latitude, false);
    at.FormatLongitude(longitude, false);
    return std::string("Lat: ") + latitude.getText() + ", Lon: " + longitude.getText();
}

// A file written under a temporary name and renamed into place when complete.
class CPendingFile {
public:
    // Opens the temporary file beside its target, so the target stays untouched until Finish. Call
    // it only while no file is open, since it does not close an earlier one. After a failure mFile
    // is null, and both Finish and the destructor then do nothing.
    bool Open(const std::string& name, const char* mode)
    {
        mTarget = platform::resolvePath(name);
        mPending = mTarget + "~";
        mFile = std::fopen(mPending.c_str(), mode);
        return mFile != nullptr;
    }
    FILE* Get() const { return mFile; }
    // Renames the complete file; a failed write leaves what was there.
    void Finish()
    {
        if (!mFile) return;
        // fclose writes out the bytes still buffered, so its result has to be known before the
        // rename.
        const bool written = std::fclose(mFile) == 0;
        // Cleared so that the destructor does not close the file a second time.
        mFile = nullptr;
        if (!written || std::rename(mPending.c_str(), mTarget.c_str()) != 0) std::remove(mPending.c_str());
    }
    // A file that was opened but never finished is given up: an early return or an exception in
    // CreateSceneryImage removes the temporary file and leaves the target alone.
    ~CPendingFile()
    {
        if (!mFile) return;
        std::fclose(mFile);
        std::remove(mPending.c_str());
    }

private:
    FILE* mFile = nullptr;
    std::string mTarget, mPending;
};

// Draws the ground tile's runway outlines into the mapped square.
void drawRunways(const CDrawSurface& square, const CAirport& airport, const SGroundTileInfo& home, int offsetX,
                 int offsetZ, int s, double feetPerPixel)
{
    const double north = home.corners[2].latitude, south = home.corners[0].latitude;
    const double west = home.corners[0].longitude.value();
    const double width = wrapLongitudeDifference(home.corners[1].longitude.value() - west);
    // Gives a position in pixels of the square being drawn, which may lie some tiles away from the
    // airport's home tile. With s = 64 and offsetX = 1, a point 1.25 tiles east of the home tile's
    // west edge gives 80 - 64 = 16.
    auto map = [&](const SPosition& at, double& x, double& y) {
        x = wrapLongitudeDifference(at.longitude.value() - west) / width * s - offsetX * s;
        // y grows to the south while z grows to the north, hence the opposite sign of the offset.
        // With s = 64 and offsetZ = 1, the home tile's north edge gives y = 64, just below row 63,
        // the last row of the square to its north.
        y = (at.latitude - north) / (south - north) * s + offsetZ * s;
    };
    CRunwayIter runways(airport.GetRunways());
    while (const CRunway* runway = runways.next()) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        map(runway->GetBaseEnd().position, x0, y0);
        map(runway->GetReciprocalEnd().position, x1, y1);
        // Half the runway's width in pixels: a width of 150 at 50 feet a pixel gives 1.5. Without
        // a positive scale it is 0 and the outline shrinks to the centre line.
        const double half = feetPerPixel > 0.0 ? runway->width / 2.0 / feetPerPixel : 0.0;
        // The direction at right angles to the runway. For one running due east the angle is 90
        // degrees, so dx is practically 0 and dy is the half width.
        const double across = std::atan2(y1 - y0, x1 - x0) + M_PI / 2.0;
        const double dx = half * std::cos(across), dy = half * std::sin(across);
            // The corners go round the rectangle in order, because the loop joins each to the next
            // and the last to the first. Swapping two neighbours would draw crossing lines.
            const double corners[4][2] = {{x0 + dx, y0 + dy}, {x1 + dx, y1 + dy}, {x1 - dx, y1 - dy}, {x0 - dx, y0 - dy}};
        for (int k = 0; k < 4; ++k) {
            const double* a = corners[k];
            const double* b = corners[(k + 1) % 4];
            // Pixel (x, y) covers x..x+1: a line along the square's east
            // edge still falls in its last column.
            square.drawLine(static_cast<int32_t>(std::floor(a[0])), static_cast<int32_t>(std::floor(a[1])),
                            static_cast<int32_t>(std::floor(b[0])), static_cast<int32_t>(std::floor(b[1])));
        }
    }
}

void drawProgressMap(const std::vector<uint8_t>& map)
{
    const CDrawSurface screen;
    for (int r = 0; r < kMapSide; ++r)
        for (int c = 0; c < kMapSide; ++c) {
            CDrawSurface::setColor(map[static_cast<size_t>(r * kMapSide + c)] == kWhite ? kWhite : 0);
            screen.drawPixel(kMapLeft + (kMapSide - 1 - c), kMapTop + r);
        }
}

void drawBottomLine(CBitFont* font, int above, const char* text)
{
    // Without a font the line is left out and the work goes on.
    if (font) font->drawCenteredInWindow(gFrameBuffer.yMax - above, kWhite, 0, text);
}

}  // namespace

// Turns a size into its entry in the dialog's list, as sceneryImagePixels turns it back. The two
// agree for listed sizes only: 100 becomes entry 3, which comes back as 64.
int sceneryImageSizeEntry(int pixelsPerTile)
{
    for (int entry = 0; entry < 6; ++entry)
        if (kPixelSizes[entry] == pixelsPerTile) return entry;
    return kDefaultSizeEntry;
}

int sceneryImagePixels(int entry) { return entry >= 0 && entry < 6 ? kPixelSizes[entry] : kChosenSizeOtherwise; }

void installSceneryImageCommand()
{
    gEditorCommandHandlers[kCreateSceneryImageCommand] = [](CEditApp& app) { app.OnCreateSceneryImage(); };
}

// Starts from the globe tile under the camera, with 64 pixels a ground tile and every option
// switched on. Both globals are checked first because the position and the later corner
// calculations depend on them.
void CEditApp::OnCreateSceneryImage()
{
    if (!gCameraObject) raiseException("gCameraObject != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    dropObjectToMove();
    const SPosition& at = gCameraObject->GetPosition();
    CreateSceneryImageFor(CGlobe::GlobeTileX(at), CGlobe::GlobeTileZ(at), 64, 1, 1, 1, 1);
}

// Shows the dialog with the given values and builds the image from what it holds afterwards, so
// the user's choice of globe tile counts and not the arguments. Any result other than IDOK leaves
// without doing anything.
void CEditApp::CreateSceneryImageFor(int globeX, int globeZ, int pixelsPerTile, int image, int textFile, int gridLines,
                                     int tileNumbers)
{
    CCreateSceneryImageDlg dialog;
    dialog.globeX = static_cast<uint32_t>(globeX);
    dialog.globeZ = static_cast<uint32_t>(globeZ);
    // The dialog's field holds a list entry, not a number of pixels. It is turned back into pixels
    // after the dialog closes.
    dialog.pixelsPerTile = sceneryImageSizeEntry(pixelsPerTile);
    dialog.image = image;
    dialog.textFile = textFile;
    dialog.gridLines = gridLines;
    dialog.drawText = tileNumbers;
    char path[32];
    // The suggested name carries the globe tile, for example D005012.RAW for tile (5, 12).
    std::snprintf(path, sizeof path, "D%03d%03d.RAW", globeX, globeZ);
    dialog.outputPath = path;
    if (dialog.DoModal() != toolkit::IDOK) return;
    CreateSceneryImage(static_cast<int>(dialog.globeX), static_cast<int>(dialog.globeZ),
                       sceneryImagePixels(dialog.pixelsPerTile), dialog.image, dialog.textFile, dialog.gridLines,
                       dialog.drawText, dialog.outputPath);
}

// Works in two passes. The first finds the ground tiles that airport rectangles cover and notes
// each one's home tile, the tile that holds the airport. The second draws the squares one by one,
// gathers a row of them in a strip and writes it out. Runways can thus continue into squares that
// do not hold the airport itself.
void CEditApp::CreateSceneryImage(int globeX, int globeZ, int s, int image, int textFile, int gridLines,
                                  int tileNumbers, const std::string& outputPath)
{
    if (!gTallThinFont) raiseException("gTallThinFont != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gMono12Font) raiseException("gMono12 != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    // A smaller size would make the image's side 0 or negative, and the feet per pixel are divided
    // by that side.
    if (s < 1) return;

    // Step 1: the work tables.
    struct SHome {
        // For a covered ground tile, the tile holding the airport and the distance from there in
        // tiles. The second pass needs both to look the airport up again and to shift its runways.
        int x = 0, z = 0, offsetX = 0, offsetZ = 0;
    };
    // flags and homes are indexed z * 64 + x, with z counted from the south. progress has its
    // north row first and a border of one cell, so its indices differ.
    std::vector<uint8_t> flags, progress, strip;
    std::vector<SHome> homes;
    try {
        flags.assign(kSceneryImageTiles * kSceneryImageTiles, 0);
    } catch (const std::bad_alloc&) {
        ErrorBox("Unable to allocate tilesContainingAirports, exiting function...");
        return;
    }
    try {
        homes.assign(kSceneryImageTiles * kSceneryImageTiles, SHome());
    } catch (const std::bad_alloc&) {
        ErrorBox("Unable to allocate myGroundTileInfo, exiting function...");
        return;
    }
    try {
        progress.assign(kMapSide * kMapSide, kWhite);
    } catch (const std::bad_alloc&) {
        ErrorBox("Unable to allocate visualProgress, exiting function.");
        return;
    }
    if (image) {
        try {
            // Holds one row of squares, not the whole image: at 256 pixels a tile that is
            // 4,194,304 bytes instead of 268,435,456. The cast comes first so that the product is
            // formed in size_t.
            strip.assign(static_cast<size_t>(kSceneryImageTiles) * s * s, 0);
        } catch (const std::bad_alloc&) {
            ErrorBox("textureBuffer == NULL, returning...");
            return;
        }
    }

    // Step 2: the globe tile's airports with their runways.
    std::vector<std::unique_ptr<CAirport>> airports;
    {
        CDatabase table;
        table.OpenWithIndex("airport", "aprtglob", "rb", true);
        // If the table or its index does not open, the airport list stays empty and the image is
        // made without runways.
        if (table.isOpen() && table.hasIndex()) {
            char key[16];
            std::snprintf(key, sizeof key, "%03d%03d", globeX, globeZ);
            const CAirportRecordArray records(table, table.Find(key, 6));
            table.Close();
            for (int32_t i = 0; i < records.GetCount(); ++i) {
                SAirportRecord record;
                records.GetAt(i, record);
                airports.push_back(std::make_unique<CAirport>(record));
            }
        }
    }
    // The pointers it returns refer to objects owned by airports, so that list must not lose
    // entries while they are in use. Each call tests every airport again.
    auto airportsIn = [&](int x, int z) {
        std::vector<const CAirport*> found;
        const SGroundTileInfo tile = flatTile(globeX, globeZ, x, z);
        for (const auto& airport : airports)
            if (strictlyInside(airport->GetPosition(), tile)) found.push_back(airport.get());
        return found;
    };
    auto showFrame = [] { showFrameAndPumpMessages(); };

    // Step 3, pass 1: which ground tiles the airports' rectangles cover.
    char line[128];
    for (int j = 0; j < kSceneryImageTiles; ++j)
        for (int x = 0; x < kSceneryImageTiles; ++x) {
            // j counts rows from the north for the map on the screen, z counts them from the south
            // for the globe.
            const int z = kSceneryImageTiles - 1 - j;
            // A scanned cell turns black and goes back to white if the tile holds an airport.
            // White inside the border therefore means either not yet scanned or holding an
            // airport.
            progress[static_cast<size_t>((j + 1) * kMapSide + x + 1)] = 0;
            const std::vector<const CAirport*> here = airportsIn(x, z);
            if (!here.empty()) {
                progress[static_cast<size_t>((j + 1) * kMapSide + x + 1)] = kWhite;
                for (const CAirport* airport : here) {
                    const SPosition& sw = airport->GetSouthWestCorner();
                    const SPosition& ne = airport->GetNorthEastCorner();
                    // Taking off the globe tile's first index gives local indices. They can be
                    // below 0 or above 63 when the rectangle reaches past the globe tile, so the
                    // loops below clip them to keep the table accesses in range.
                    const int fromX = CGlobe::GroundTileIndexX(sw) - kSceneryImageTiles * globeX;
                    const int fromZ = CGlobe::GroundTileIndexZ(sw) - kSceneryImageTiles * globeZ;
                    const int toX = CGlobe::GroundTileIndexX(ne) - kSceneryImageTiles * globeX;
                    const int toZ = CGlobe::GroundTileIndexZ(ne) - kSceneryImageTiles * globeZ;
                    for (int tz = std::max(fromZ, 0); tz <= std::min(toZ, kSceneryImageTiles - 1); ++tz)
                        for (int tx = std::max(fromX, 0); tx <= std::min(toX, kSceneryImageTiles - 1); ++tx) {
                            flags[static_cast<size_t>(tz * kSceneryImageTiles + tx)] = 1;
                            // A ground tile keeps one home only: a rectangle handled later
                            // replaces the entry of an earlier one. The offsets are positive to
                            // the east and north, as drawRunways expects.
                            homes[static_cast<size_t>(tz * kSceneryImageTiles + tx)] = {x, z, tx - x, tz - z};
                        }
                }
            }
            // A frame a row: one a tile would make the scan wait on the screen.
            if (x == kSceneryImageTiles - 1) {
                clearFrameBuffer();
                drawProgressMap(progress);
                std::snprintf(line, sizeof line, "Half Globe Tile (%3d, %3d)", globeX, globeZ);
                drawBottomLine(gMono12Font, 90, line);
                drawBottomLine(gMono12Font, 70, "Building Airport List Pass 1 0f 2");
                std::snprintf(line, sizeof line, "Scanning (%2d, %2d) of (%2d, %2d)", x, j, kSceneryImageTiles - 1, kSceneryImageTiles - 1);
                drawBottomLine(gMono12Font, 50, line);
                std::snprintf(line, sizeof line, "Airports Located: %d", static_cast<int>(airports.size()));
                drawBottomLine(gMono12Font, 30, line);
                showFrame();
            }
        }

    // Step 4: the output files.
    if (!image && !textFile) return;
    std::string rawName, textName;
    // Without a given path both files go to the globe tile's own folder, which is created if
    // needed. Otherwise both names come from the path: D005012.RAW is paired with D005012.TXT.
    if (outputPath.empty()) {
        const std::string folder = globeTileFolder(globeX, globeZ);
        platform::createDirectories(folder);
        rawName = folder + "\\scenery.raw";
        textName = folder + "\\scenery.txt";
    } else {
        // The extension of the file name (a dot in a folder's name is no
        // extension), or one appended: the two outputs never share a name.
        rawName = tools::replaceExtension(outputPath, ".RAW");
        textName = tools::replaceExtension(outputPath, ".TXT");
    }
    // Declared before either is opened, so that every way out from here on cleans up both. If the
    // text file cannot be opened, the temporary image file is removed as well.
    CPendingFile raw, text;
    if (image && !raw.Open(rawName, "wb")) {
        std::snprintf(line, sizeof line, kNoFolder, rawName.c_str());
        ErrorBox(line);
        return;
    }
    // The square is drawn at the top left of a larger surface: a tile
    // number wider or taller than the square is drawn whole there (the
    // font leaves out a glyph that does not fit), and the square shows the
    // part of it that falls inside.
    const int surfaceSide = s + kNumberMargin;
    std::vector<uint8_t> square(static_cast<size_t>(surfaceSide) * surfaceSide, 0);
    const int side = kSceneryImageTiles * s;
    SPosition northWest, southWest, northEast, southEast;
    CGlobe::GetGlobeTileCorner(southWest, globeX, globeZ);
    globeRangeCorners(globeX, globeZ, globeX, globeZ, southWest, northEast);
    // The other two corners are put together from the south-west and north-east ones, each taking
    // its latitude from one and its longitude from the other.
    northWest = southWest;
    northWest.latitude = northEast.latitude;
    southEast = southWest;
    southEast.longitude = northEast.longitude;
    // Measured along the southern edge and used for the whole image. It is also the scale that
    // turns runway widths into pixels.
    const double feetPerPixelLongitude = southWest.DistanceTo(southEast) / side;
    const double feetPerPixelLatitude = southWest.DistanceTo(northWest) / side;
    if (textFile) {
        if (!text.Open(textName, "w")) {
            std::snprintf(line, sizeof line, kNoFolder, textName.c_str());
            ErrorBox(line);
            return;
        }
        std::fprintf(text.Get(), " Upper Left Image %s\n", formatted(northWest).c_str());
        std::fprintf(text.Get(), " Lower Left Image %s\n", formatted(southWest).c_str());
        std::fprintf(text.Get(), "Upper Right Image %s\n", formatted(northEast).c_str());
        std::fprintf(text.Get(), "Lower Right Image %s\n\n", formatted(southEast).c_str());
        std::fprintf(text.Get(), "Feet Per Pixel (Lat): %f\n", feetPerPixelLatitude);
        std::fprintf(text.Get(), "Feet Per Pixel (Lon): %f\n\n", feetPerPixelLongitude);
    }

    // Step 5, pass 2: the squares, north row first.
    for (int z = kSceneryImageTiles - 1; z >= 0; --z) {
        for (int x = 0; x < kSceneryImageTiles; ++x) {
            std::fill(square.begin(), square.end(), 0);
            // The frame buffer is pointed at the square's memory while it is drawn. The old state
            // is put back on the normal path and when an exception passes through; otherwise later
            // screen drawing would go into this memory.
            const SViewportState screen = saveViewport();
            mapFrameBuffer(square.data(), surfaceSide, surfaceSide, 8, 0);
            try {
                setViewport(0, 0, surfaceSide - 1, surfaceSide - 1);
                const CDrawSurface surface(0, 0, s, s);
                const CDrawSurface numbers(0, 0, surfaceSide, surfaceSide);
                CDrawSurface::setFont(nullptr);
                CDrawSurface::setColor(kWhite);
                // Only the bottom row and the left column are drawn. The neighbouring squares
                // supply the other two sides, which keeps the lines one pixel wide; the image's
                // northern and eastern edges have none.
                if (gridLines) {
                    surface.drawLine(0, s - 1, s - 1, s - 1);
                    surface.drawLine(0, 0, 0, s - 1);
                }
                if (tileNumbers) {
                    // Numbers run from the north-west corner eastwards, then south: z = 63, x = 0
                    // gives 1 and z = 0, x = 63 gives 4096. The text file uses the same formula,
                    // so the two match.
                    std::snprintf(line, sizeof line, "%d", kSceneryImageTiles * (kSceneryImageTiles - 1 - z) + x + 1);
                    CDrawSurface::setColor(kNumberColour);
                    numbers.drawTextCentered(line, s / 2, s / 2);
                    // Back to white for the runways, which are drawn after the number and so cover
                    // it where they cross.
                    CDrawSurface::setColor(kWhite);
                }
                if (flags[static_cast<size_t>(z * kSceneryImageTiles + x)]) {
                    const SHome& home = homes[static_cast<size_t>(z * kSceneryImageTiles + x)];
                    const SGroundTileInfo homeTile = flatTile(globeX, globeZ, home.x, home.z);
                    // Draws every airport of the home tile, not just the one that set the flag.
                    for (const CAirport* airport : airportsIn(home.x, home.z))
                        drawRunways(surface, *airport, homeTile, home.offsetX, home.offsetZ, s, feetPerPixelLongitude);
                }
            } catch (...) {
                unmapFrameBuffer();
                restoreViewport(screen);
                throw;
            }
            unmapFrameBuffer();
            restoreViewport(screen);

            if (textFile) {
                const SGroundTileInfo tile = flatTile(globeX, globeZ, x, z);
                std::fprintf(text.Get(), "Tile %04d, %s\n", kSceneryImageTiles * (kSceneryImageTiles - 1 - z) + x + 1,
                             formatted(tile.corners[0]).c_str());
            }
            // This has to follow the restoring of the frame buffer above, because it draws to the
            // screen.
            if (x == kSceneryImageTiles - 1) {
                clearFrameBuffer();
                std::snprintf(line, sizeof line, "Half Globe Tile (%3d, %3d)", globeX, globeZ);
                drawBottomLine(gMono12Font, 70, line);
                drawBottomLine(gMono12Font, 50, "Drawing Ground Squares With Airports Pass 2 of 2");
                std::snprintf(line, sizeof line, "Generating (%2d, %2d) of (%2d, %2d)", x, kSceneryImageTiles - 1 - z, kSceneryImageTiles - 1,
                              kSceneryImageTiles - 1);
                drawBottomLine(gTallThinFont, 30, line);
                showFrame();
            }

            if (image)
                for (int r = 0; r < s; ++r)
                    for (int c = 0; c < s; ++c) {
                        const uint8_t pixel = square[static_cast<size_t>(r * surfaceSide + c)];
                        // The strip holds whole image rows, so row r of this square starts s * x
                        // bytes into row r of the strip. Copying stops at s and leaves out the
                        // margin. The pixels are reduced to three values: 255, 0 and 2.
                        strip[static_cast<size_t>(r) * side + x * s + c] =
                                pixel == kWhite ? kWhite : pixel == 0 ? 0 : kOtherColour;
                    }
        }
        // Squares were filled from west to east, so the strip is complete here, and it needs no
        // clearing because the next row overwrites every byte. The file is nothing but these
        // strips: at 64 pixels a tile, 4096 × 4096 bytes without a header.
        if (image) std::fwrite(strip.data(), 1, strip.size(), raw.Get());
    }

    // Step 6.
    if (textFile) std::fprintf(text.Get(), "Image size is %dX by %dY\n", side, side);
    // Only now do the files get their final names. Finish does nothing for an output that was not
    // requested.
    raw.Finish();
    text.Finish();
}

// The Tile menu's "Create Detail Ground Tile": a rectangle of ground tiles of
// the globe tile under the camera object becomes altitude or texture detail
// tiles; texture detail tiles get a texture for each sub-tile, faded into a
// second image toward plain neighbours, and the cells can take their
// elevations from the description's RAS grid.
#include "editor/terrain/detail_tiles.h"

#include "editor/app/edit_app.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/ras_grid.h"
#include "editor/terrain/scenery_area.h"
#include "editor/terrain/scenery_description.h"
#include "editor/terrain/terrain_progress.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "globe/texture_detail_tile.h"
#include "platform/path.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/span_fill.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/global_fonts.h"
#include "tools/tool_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCreateDetailTile = 40022;
constexpr int kTiles = CGlobe::kGroundTilesPerGlobeTile;
constexpr int kLastTile = kTiles - 1;
constexpr int kGlobeColumns = CGlobe::kGlobeTiles;
constexpr int kCellCount = 4;
constexpr int kTextureDetailKind = 1;

// Starts at b and moves toward a by the share t: t = 1 gives a, t = 0 gives b. With a = 200, b =
// 100 and t = 0.25 the result is 125. The fraction is cut off, not rounded.
uint8_t blendChannel(uint8_t a, uint8_t b, float t)
{
    const float difference = std::fabs(static_cast<float>(b) - static_cast<float>(a));
    const float value = b > a ? b - difference * t : b + difference * t;
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

// Corner 0 is the cell's south-west and corner 3 its north-east. A cell that just touches the
// rectangle's edge counts as outside. Longitudes are compared by the sign of their difference, not
// by their raw values.
bool strictlyInside(const SGroundTileInfo& cell, const SPosition& southWest, const SPosition& northEast)
{
    return cell.corners[0].latitude > southWest.latitude && cell.corners[3].latitude < northEast.latitude &&
           longitudeDifference(cell.corners[0].longitude.value() - southWest.longitude.value()) > 0.0 &&
           longitudeDifference(cell.corners[3].longitude.value() - northEast.longitude.value()) < 0.0;
}

// Globe tile (12, 7) with ground tile (3, 40) gives DATA\D012007\D003040.
std::string detailFolder(int gx, int gz, int x, int z)
{
    char name[40];
    std::snprintf(name, sizeof name, "DATA\\D%03d%03d\\D%03d%03d", gx, gz, x, z);
    return name;
}

// A detail tile of the kind in place of the tile: the same record and
// texture, its grid points lifted to the ground the globe shows there.
std::unique_ptr<CAltitudeDetailTile> makeDetailTile(const CGroundTile& tile, bool textured, int across, int down)
{
    SGroundTileInfo info;
    tile.GetTileInfo(info);
    const std::string name = tile.GetTextureName().substr(0, 63);
    std::unique_ptr<CAltitudeDetailTile> detail;
    if (textured)
        detail = std::make_unique<CTextureDetailTile>();
    else
        detail = std::make_unique<CAltitudeDetailTile>();
    detail->SetCellCount(across, down);
    // The texture before Init: Init builds the drawing from it.
    if (!name.empty()) detail->SetTexture(name.c_str());
    detail->Init(info);
    // Each cell's south-west corner supplies the altitude of one grid point. The globe is asked
    // while it still holds the old tile, because the caller swaps the new one in only after this
    // returns. The ground therefore keeps its height at these points.
    for (int cz = 0; cz < down; ++cz)
        for (int cx = 0; cx < across; ++cx) {
            SGroundTileInfo cell;
            detail->GetCellInfo(cx, cz, cell);
            detail->SetGridAltitude(cx, cz, static_cast<float>(gGlobe->GetElevation(cell.corners[0])));
        }
    return detail;
}

// The ground tile beside (x, z) of globe tile (gx, gz), across the globe
// tile's edge when it lies in the next one; null when none is in memory.
CGroundTile* neighbourTile(int gx, int gz, int x, int z, int dx, int dz)
{
    // Handles a step of one tile at a time. Stepping west from x = 0 lands on kLastTile of the
    // previous globe column, and column 0 wraps to the last one. Rows do not wrap: going past the
    // first or last globe row gives null.
    x += dx;
    z += dz;
    if (x < 0) gx = (gx + kGlobeColumns - 1) % kGlobeColumns, x = kLastTile;
    if (x > kLastTile) gx = (gx + 1) % kGlobeColumns, x = 0;
    if (z < 0) --gz, z = kLastTile;
    if (z > kLastTile) ++gz, z = 0;
    if (gz < 0 || gz >= kGlobeColumns) return nullptr;
    return gGlobe->GetGroundTileInGlobeTile(gx, gz, x, z);
}

// Tells whether a texture should fade out on the side facing (dx, dz). A neighbour of kind 1 or 2
// stops the fade; another kind, or no tile at all, allows it.
bool rampsToward(int gx, int gz, int x, int z, int dx, int dz)
{
    const CGroundTile* beside = neighbourTile(gx, gz, x, z, dx, dz);
    return !beside || (beside->GetTileKind() != 1 && beside->GetTileKind() != 2);
}

// The cell's corners are turned into pixels of the image passed in, using that image's own
// geographic corners. The main and blend images may thus differ in size and coverage and still
// yield the same piece of ground.
void sliceCell(CTileTextureSlicer& slicer, CTargaImage& image, const SGroundTileInfo& cell, const SPosition& southWest,
               const SPosition& northEast, bool bilinear, int side)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    positionToImagePixel(cell.corners[0], southWest, northEast, image.width(), image.height(), x0, y0);
    positionToImagePixel(cell.corners[3], southWest, northEast, image.width(), image.height(), x1, y1);
    slicer.Slice(image, bilinear, side, x0, y0, x1, y1);
}

std::string stepLine(const char* format, int a, int b)
{
    char text[80];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

STargaPixel blendColor(STargaPixel a, STargaPixel b, float t)
{
    STargaPixel out;
    out.red = blendChannel(a.red, b.red, t);
    out.green = blendChannel(a.green, b.green, t);
    out.blue = blendChannel(a.blue, b.blue, t);
    out.extra = 0;
    return out;
}

// Fades main toward blend in place, where the weight is the share of main that is kept. With side
// 128, the west ramp gives column 0 entirely to blend, column 64 half and half, and column 127
// almost entirely to main. Row 0 is the north edge, so the south ramp reaches zero at the last
// row. Ramps are applied one after another, so a pixel at half weight on two sides keeps about a
// quarter of main.
void applyBlendRamps(STargaPixel* main, const STargaPixel* blend, int side, unsigned sides)
{
    const float e = static_cast<float>(side);
    const auto ramp = [&](unsigned which, auto&& weight) {
        if (!(sides & which)) return;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const size_t at = static_cast<size_t>(r) * side + c;
                main[at] = blendColor(main[at], blend[at], weight(r, c));
            }
    };
    ramp(kBlendWest, [&](int, int c) { return c / e; });
    ramp(kBlendEast, [&](int, int c) { return (side - 1 - c) / e; });
    ramp(kBlendSouth, [&](int r, int) { return (side - 1 - r) / e; });
    ramp(kBlendNorth, [&](int r, int) { return r / e; });
}

// Finds the lowest and highest covered sub-tiles by letting the last match win. The first scan
// runs downward and ends on the lowest row and column, the second upward and ends on the highest.
// If columns 1 to 3 of rows 2 and 3 are covered with n = 4, the scans end on (1, 2) and (3, 3).
// This relies on the covered cells forming a rectangle. When none is covered, out is left as it
// came and the result is false.
bool coveredSubTiles(const CAltitudeDetailTile& tile, int n, const SPosition& southWest, const SPosition& northEast,
                     SSubTileBounds& out)
{
    const auto inside = [&](int cx, int cz) {
        SGroundTileInfo cell;
        tile.GetCellInfo(cx, cz, cell);
        return strictlyInside(cell, southWest, northEast);
    };
    bool found = false;
    for (int cz = n - 1; cz >= 0; --cz)
        for (int cx = n - 1; cx >= 0; --cx)
            if (inside(cx, cz)) out.minX = cx, out.minZ = cz, found = true;
    for (int cz = 0; cz < n; ++cz)
        for (int cx = 0; cx < n; ++cx)
            if (inside(cx, cz)) out.maxX = cx, out.maxZ = cz;
    return found;
}

void installDetailTileCommand() { installEditorCommands({{kCreateDetailTile, &CEditApp::OnCreateDetailTile}}); }

void CEditApp::OnCreateDetailTile()
{
    if (!gCameraObject) return;
    dropObjectToMove();
    CreateDetailTile(gCameraObject->GetPosition(), 128);
    RefreshInfoWindows();
}

// Asks for the range and files, then works in two passes. The first swaps each loaded tile in the
// range for a detail tile; the second builds each tile again, fills in textures and elevations,
// and puts it into the globe. Cancelling the dialog, an unreadable description or a missing image
// returns before the first pass. A fault in the second pass ends the loops but not the function,
// so the tiles already in the globe still go to the save at the end.
void CEditApp::CreateDetailTile(const SPosition& position, int size)
{
    if (!gTallThinFont) raiseException("gTallThinFont != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    const int gx = CGlobe::GlobeTileX(position);
    const int gz = CGlobe::GlobeTileZ(position);
    // Ground tile indices count across the whole globe; taking off the tiles before this globe
    // tile leaves an index local to it, so kTiles * gx + 5 becomes 5.
    const int x0 = CGlobe::GroundTileIndexX(position) - kTiles * gx;
    const int z0 = CGlobe::GroundTileIndexZ(position) - kTiles * gz;

    CCreateDetailTileDlg dialog;
    dialog.fromX = dialog.toX = x0;
    dialog.fromZ = dialog.toZ = z0;
    dialog.xTiles = dialog.zTiles = kCellCount;
    dialog.dataKind = 0;
    dialog.elevationPoints = 1;
    dialog.textureSize = tileTextureSizeIndex(size);
    if (dialog.DoModal() != toolkit::IDOK) return;
    // The list index is clamped before it selects a side, so an index of -1 takes the first size
    // instead of reading outside the table.
    const int side = kTileTextureSides[std::clamp(dialog.textureSize, 0, 2)];
    // Only the texture choice makes texture detail tiles; no choice at all
    // makes altitude detail tiles.
    const bool textured = dialog.dataKind == kTextureDetailKind;
    const int across = static_cast<int>(dialog.xTiles), down = static_cast<int>(dialog.zTiles);
    const bool elevations = dialog.elevationPoints != 0;

    SSceneryDescription description;
    if (!readTypedDescription(dialog.infoFile, elevations, description)) return;
    // Of the blend description only its image and the image's corners count.
    SSceneryDescription blendDescription;
    const bool blending = !dialog.blendFile.empty();
    if (blending && !readTypedDescription(dialog.blendFile, false, blendDescription)) return;

    showProgressLine("Preparing globe coordinates...");
    gGlobe->SetViewerPosition(position);
    platform::createDirectories(detailFolder(gx, gz, x0, z0));
    showProgressLine("Loading source targa image...");
    // Both images are opened before anything changes: one that is missing
    // stops the command with the tiles as they were.
    auto image = std::make_unique<CTargaImage>();
    std::unique_ptr<CTargaImage> blendImage;
    if (blending) blendImage = std::make_unique<CTargaImage>();
    for (const auto& [opened, path] : {std::pair{image.get(), &description.imagePath},
                                       std::pair{blendImage.get(), &blendDescription.imagePath}}) {
        // Without a blend file the second pointer is null and its pair is skipped.
        if (!opened || opened->open(path->c_str(), 0)) continue;
        reportMissingSourceImage(*path);
        return;
    }

    // The whole range is replaced before any texture is cut, because rampsToward asks the globe
    // for the kind of each neighbour. In a single pass, a tile would still see the old kind of
    // neighbours not yet reached. Tiles that are not in memory are skipped.
    for (int x = dialog.fromX; x <= dialog.toX; ++x)
        for (int z = dialog.fromZ; z <= dialog.toZ; ++z)
            if (CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(gx, gz, x, z))
                gGlobe->ReplaceGroundTile(makeDetailTile(*tile, textured, across, down).release());
    // Set before the second pass, since the globe already differs even if that pass stops early.
    gGlobeChanged = 1;

    CTileTextureSlicer mainSlicer, blendSlicer;
    std::vector<STargaPixel> mainPixels;
    std::string fault;
    bool stopped = false;
    for (int x = dialog.fromX; x <= dialog.toX && !stopped; ++x)
        for (int z = dialog.fromZ; z <= dialog.toZ && !stopped; ++z) {
            CGroundTile* current = gGlobe->GetGroundTileInGlobeTile(gx, gz, x, z);
            if (!current) continue;
            std::unique_ptr<CAltitudeDetailTile> owned = makeDetailTile(*current, textured, across, down);
            CAltitudeDetailTile* tile = owned.get();
            // The first call gives the tile to the globe and later calls only fit its edges again.
            // The raw pointer tile is what the code keeps using after owned has been released. If
            // no sub-tile gets a texture and no elevations are read, this is not called: the
            // rebuilt tile is dropped and the one from the first pass stays.
            const auto handOver = [&] {
                if (owned) gGlobe->ReplaceGroundTile(owned.release());
                gGlobe->FitTileEdgesToNeighbours(*tile);
            };

            // The cast gives null for a plain altitude detail tile, which then goes straight to
            // the elevations.
            if (auto* texturedTile = dynamic_cast<CTextureDetailTile*>(tile)) {
                // The sub-tiles follow the Z count both ways.
                const int n = down;
                SSubTileBounds bounds;
                coveredSubTiles(*tile, n, description.imageSouthWest, description.imageNorthEast, bounds);
                for (int cz = 0; cz < n && !stopped; ++cz)
                    for (int cx = 0; cx < n && !stopped; ++cx) {
                        SGroundTileInfo cell;
                        tile->GetCellInfo(cx, cz, cell);
                        if (!isTileInsideRectangle(cell.corners[0], cell.corners[3], description.imageSouthWest,
                                                   description.imageNorthEast))
                            continue;
                        showProgressPair(stepLine("Tile %d, %d...", x, z).c_str(),
                                         stepLine("Slicing subtile %d out of %d...", cz * n + cx + 1, n * n).c_str());
                        sliceCell(mainSlicer, *image, cell, description.imageSouthWest, description.imageNorthEast,
                                  dialog.bilinear != 0, side);
                        // The pixels are copied out because the ramps change them in place and the
                        // slicer's buffer should stay as it was cut.
                        mainPixels.assign(mainSlicer.Pixels(), mainSlicer.Pixels() + side * side);
                        if (blendImage && n > 1) {
                            unsigned sides = 0;
                            // Only sub-tiles on the rim of the covered block can fade, and only on
                            // the side where the neighbour lets them. A corner sub-tile may
                            // collect two sides. Inner ones keep zero and skip the cut from the
                            // blend image.
                            if (cx == bounds.minX && rampsToward(gx, gz, x, z, -1, 0)) sides |= kBlendWest;
                            if (cx == bounds.maxX && rampsToward(gx, gz, x, z, 1, 0)) sides |= kBlendEast;
                            if (cz == bounds.minZ && rampsToward(gx, gz, x, z, 0, -1)) sides |= kBlendSouth;
                            if (cz == bounds.maxZ && rampsToward(gx, gz, x, z, 0, 1)) sides |= kBlendNorth;
                            if (sides) {
                                sliceCell(blendSlicer, *blendImage, cell, blendDescription.imageSouthWest,
                                          blendDescription.imageNorthEast, dialog.bilinear != 0, side);
                                applyBlendRamps(mainPixels.data(), blendSlicer.Pixels(), side, sides);
                            }
                        }
                        const uint32_t key = tileTextureKey(x, z, cx, cz);
                        const std::string folder = detailFolder(gx, gz, x, z);
                        platform::createDirectories(folder);
                        char rawName[64];
                        // Eight hexadecimal digits hold any 32-bit key, so a key of 0x1A is stored
                        // as 0000001A.RAW.
                        std::snprintf(rawName, sizeof rawName, "%08X.RAW", key);
                        if (!storeTileTexture(mainPixels.data(), side, globeTileFolder(gx, gz) + "\\TEMP.TGA",
                                              folder + "\\" + rawName, fault)) {
                            showErrorBox(fault);
                            // The break leaves just the innermost loop; the flag ends the loops
                            // around it and also skips the elevations of this tile.
                            stopped = true;
                            break;
                        }
                        // The cell takes the name only once its file has been stored, so a failed
                        // write does not leave it pointing at that texture.
                        texturedTile->SetCellTextureName(cx, cz, rawName);
                        handOver();
                    }
            }

            if (elevations && !stopped) {
                CRasGrid grid;
                grid.Open(tools::hostPath(description.demPath), description.demPath, description.columns,
                          description.rows, description.demSouthWest, description.demNorthEast, fault);
                if (!grid.IsOpen()) {
                    // A reason reported by the grid is shown as it is; the general message stands
                    // in when there is none.
                    showErrorBox(fault.empty() ? "Unable to open DEM file " + description.demPath + "." : fault);
                    stopped = true;
                    break;
                }
                for (int cz = 0; cz < down; ++cz)
                    for (int cx = 0; cx < across; ++cx) {
                        SGroundTileInfo cell;
                        tile->GetCellInfo(cx, cz, cell);
                        if (!isTileInsideRectangle(cell.corners[0], cell.corners[3], description.demSouthWest,
                                                   description.demNorthEast))
                            continue;
                        showProgressPair(stepLine("Tile %d, %d...", x, z).c_str(),
                                         stepLine("Parsing elevations for subtile %d of %d...", cz * down + cx + 1,
                                                  across * down)
                                                 .c_str());
                        // Only the south-west corner gets a new height, the same corner that
                        // supplied the grid point in makeDetailTile. Cells outside the DEM
                        // rectangle keep the ground height they were given there.
                        cell.corners[0].altitude = grid.FeetAt(cell.corners[0]);
                        tile->SetAltitudeFromInfo(cx, cz, cell);
                    }
                // An altitude detail tile enters the globe here for the first time. A textured one
                // is usually there already, and then its edges are fitted again because the
                // heights have changed.
                handOver();
            }
        }

    // The images are no longer needed and are released before the save.
    image.reset();
    blendImage.reset();
    showProgressLine("Saving ground tiles to disk...");
    gGlobe->SaveHalfTiles(1);
    // A repeated run on the same tiles writes the same texture names, so images cached under those
    // names could be out of date.
    flushTextureCache();
}

// The Globe menu's repairs of the globe tile under the camera object: the
// texture seams of all its ground tiles (and of the cells of its texture
// detail tiles), and the elevation seams along its four sides.
#include "editor/app/edit_app.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/edge_cleanup.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/terrain_progress.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/texture_detail_tile.h"
#include "render/images/texture_cache.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/global_fonts.h"

#include <cstdio>
#include <optional>

namespace {

constexpr int kCleanupGlobeEdges = 40068;
constexpr int kFixGlobeContinuity = 40070;
constexpr int kRepairTiles = CGlobe::kGroundTilesPerGlobeTile;
constexpr int kLastRepairTile = kRepairTiles - 1;
constexpr int kLastGlobeIndex = CGlobe::kGlobeTiles - 1;
constexpr int kCleanupProgressEvery = 10;
constexpr int kSubTileLineDrop = 20;

// The step of one side: row and column offsets.
struct SSideStep {
    EBorderSide side;
    int di, dj;
};
// Top (north), bottom (south), left (west), right (east): the order of the repairs.
constexpr SSideStep kSides[] = {
        {EBorderSide::kTop, 0, 1},
        {EBorderSide::kBottom, 0, -1},
        {EBorderSide::kLeft, -1, 0},
        {EBorderSide::kRight, 1, 0},
};

// The texture file of the ground tile beside (i, j) of globe tile (x, z),
// across the globe tile's edge when it lies there: columns wrap round the
// globe, rows end at its poles.
std::optional<std::string> neighbourTexture(int x, int z, int i, int j, const SSideStep& step)
{
    int gx = x, gz = z;
    int ni = i + step.di, nj = j + step.dj;
    if (ni < 0 || ni > kLastRepairTile) {
        gx = (x + step.di + CGlobe::kGlobeTiles) % CGlobe::kGlobeTiles;
        ni = (ni + kRepairTiles) % kRepairTiles;
    }
    if (nj < 0 || nj > kLastRepairTile) {
        gz = z + step.dj;
        if (gz < 0 || gz > kLastGlobeIndex) return std::nullopt;
        nj = (nj + kRepairTiles) % kRepairTiles;
    }
    return tileTextureFile(gx, gz, tileTextureKey(gx, gz, ni, nj), false, "RAW");
}

// The cell textures of a texture detail tile, each repaired from its
// neighbouring cells, or from the tile's whole texture where a neighbour
// has none.
void cleanupCells(int x, int z, int i, int j, CTextureDetailTile& tile, const char* tileLine, CTextureColorMap& map)
{
    int across = 0, down = 0;
    tile.GetCellCount(across, down);
    SRawTexture whole;
    const bool haveWhole = readRawTexture(tile.GetTexturePath(), whole);
    for (int cz = 0; cz < down; ++cz)
        for (int cx = 0; cx < across; ++cx) {
            const std::string path = tile.GetCellTexturePath(cx, cz);
            SRawTexture cell;
            if (path.empty() || !readRawTexture(path, cell)) continue;
            map.SetPalette(cell.palette);
            char line[64];
            std::snprintf(line, sizeof line, "Processing sub-tile %d out of %d", cz * across + cx + 1, across * down);
            showProgressLines(tileLine, line, progressMiddle() - kSubTileLineDrop);
            for (const SSideStep& step : kSides) {
                const int ncx = cx + step.di, ncz = cz + step.dj;
                SRawTexture neighbour;
                if (ncx >= 0 && ncx < across && ncz >= 0 && ncz < down) {
                    const std::string next = tile.GetCellTexturePath(ncx, ncz);
                    if (!next.empty() && readRawTexture(next, neighbour))
                        copyBorder(step.side, neighbour, cell, map);
                    else if (haveWhole)
                        copyCellBorder(step.side, whole, cell, cx, cz, across, map);
                    continue;
                }
                const int ni = i + step.di, nj = j + step.dj;
                // The globe tile's own edge is left as it is.
                if (ni < 0 || ni > kLastRepairTile || nj < 0 || nj > kLastRepairTile) continue;
                auto* beside = dynamic_cast<CTextureDetailTile*>(gGlobe->GetGroundTileInGlobeTile(x, z, ni, nj));
                std::string facing;
                if (beside && beside->GetTileKind() == 2) {
                    int nAcross = 0, nDown = 0;
                    beside->GetCellCount(nAcross, nDown);
                    const int fx = step.di < 0 ? nAcross - 1 : step.di > 0 ? 0 : cx;
                    const int fz = step.dj < 0 ? nDown - 1 : step.dj > 0 ? 0 : cz;
                    facing = beside->GetCellTexturePath(fx, fz);
                }
                if (!facing.empty() && readRawTexture(facing, neighbour))
                    copyBorder(step.side, neighbour, cell, map);
                else if (haveWhole)
                    copyCellBorder(step.side, whole, cell, cx, cz, across, map);
            }
            fixTextureCorners(cell);
            if (cell.side > 0) writeRawPixels(path, cell);
        }
}

// The globe's side of the continuity passes.
class CGlobeContinuitySteps : public SContinuitySteps {
public:
    CGlobeContinuitySteps(int x, int z) : mX(x), mZ(z) {}
    void MoveViewer(const SPosition& position) override { gGlobe->SetViewerPosition(position); }
    void FitTile(int i, int j) override
    {
        if (CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(mX, mZ, i, j)) gGlobe->FitTileEdgesToNeighbours(*tile);
    }
    void FitAllAndSave() override
    {
        gGlobe->FitAllTileEdges();
        gGlobe->SaveHalfTiles(1);
    }

private:
    int mX, mZ;
};

}  // namespace

void requireGlobe(int line)
{
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", line);
}

void installGlobeRepairCommands()
{
    gEditorCommandHandlers[kCleanupGlobeEdges] = [](CEditApp& app) { app.OnCleanupGlobeEdges(); };
    gEditorCommandHandlers[kFixGlobeContinuity] = [](CEditApp& app) { app.OnFixGlobeContinuity(); };
}

bool cleanupTileTexture(int x, int z, int i, int j, CTextureColorMap& map)
{
    const std::string path = tileTextureFile(x, z, tileTextureKey(x, z, i, j), false, "RAW");
    SRawTexture texture;
    if (!readRawTexture(path, texture)) return false;
    if (texture.side == 0) return true;
    map.SetPalette(texture.palette);
    for (const SSideStep& step : kSides) {
        SRawTexture neighbour;
        const std::optional<std::string> next = neighbourTexture(x, z, i, j, step);
        if (next && readRawTexture(*next, neighbour)) copyBorder(step.side, neighbour, texture, map);
    }
    fixTextureCorners(texture);
    writeRawPixels(path, texture);
    return true;
}

void cleanupGlobeTileTextures(int x, int z, bool showProgress)
{
    CTextureColorMap map;
    for (int j = 0; j < kRepairTiles; ++j)
        for (int i = 0; i < kRepairTiles; ++i) {
            char tileLine[64];
            std::snprintf(tileLine, sizeof tileLine, "Cleaning edges for tile %d out of %d...", kRepairTiles * j + i + 1,
                          kRepairTiles * kRepairTiles);
            if (showProgress && i % kCleanupProgressEvery == 0) showProgressLine(tileLine);
            // A texture whose palette does not open is skipped with its cells.
            if (!cleanupTileTexture(x, z, i, j, map) || !gGlobe) continue;
            auto* detail = dynamic_cast<CTextureDetailTile*>(gGlobe->GetGroundTileInGlobeTile(x, z, i, j));
            if (detail && detail->GetTileKind() == 2) cleanupCells(x, z, i, j, *detail, tileLine, map);
        }
}

void fixGlobeContinuity(int x, int z, SContinuitySteps& steps)
{
    SPosition c0, c1;
    globeRangeCorners(x, z, x, z, c0, c1);
    auto at = [](const SPosition& latitudeFrom, const SPosition& longitudeFrom) {
        SPosition place;
        place.latitude = latitudeFrom.latitude;
        place.longitude = longitudeFrom.longitude;
        place.altitude = 0.0;
        return place;
    };
    constexpr int kHalf = kRepairTiles / 2;
    // Each pass stands the viewer where the ground tiles of one quarter of
    // the globe tile's rim and their neighbours across it are in memory.
    struct SPass {
        SPosition viewer;
        int column;      // the west or east column fitted, -1 for none
        int row;         // the south or north row fitted
        int columnHalf;  // which rows of the column: 0 rows 0..31, 1 rows 32..63
        int rowHalf;     // which columns of the row: 0 columns 0..31, 1 columns 32..63
    };
    const SPass passes[] = {
            {globeTileCentre(x, z), -1, -1, 0, 0},
            {at(c1, c0), 0, kLastRepairTile, 1, 0},
            {at(c0, c0), 0, 0, 0, 0},
            {at(c1, c1), kLastRepairTile, kLastRepairTile, 1, 1},
            {at(c0, c1), kLastRepairTile, 0, 0, 1},
    };
    for (const SPass& pass : passes) {
        steps.MoveViewer(pass.viewer);
        if (pass.column >= 0) {
            for (int j = pass.columnHalf * kHalf; j < (pass.columnHalf + 1) * kHalf; ++j) steps.FitTile(pass.column, j);
            for (int i = pass.rowHalf * kHalf; i < (pass.rowHalf + 1) * kHalf; ++i) steps.FitTile(i, pass.row);
        }
        steps.FitAllAndSave();
    }
}

void CEditApp::OnCleanupGlobeEdges()
{
    requireGlobe(__LINE__);
    dropObjectToMove();
    if (!gCameraObject) return;
    CleanupGlobeEdges(CGlobe::GlobeTileX(gCameraObject->GetPosition()), CGlobe::GlobeTileZ(gCameraObject->GetPosition()));
}

void CEditApp::CleanupGlobeEdges(int x, int z)
{
    requireGlobe(__LINE__);
    // The detail tiles' cells are known from the tiles in memory.
    centreGlobeOn(x, z);
    cleanupGlobeTileTextures(x, z, true);
    flushTextureCache();
}

void CEditApp::OnFixGlobeContinuity()
{
    requireGlobe(__LINE__);
    dropObjectToMove();
    if (!gCameraObject) return;
    FixGlobeContinuity(CGlobe::GlobeTileX(gCameraObject->GetPosition()), CGlobe::GlobeTileZ(gCameraObject->GetPosition()));
}

void CEditApp::FixGlobeContinuity(int x, int z)
{
    if (!gCameraObject) raiseException("gCameraObject != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gTallThinFont) raiseException("gTallThinFont != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    requireGlobe(__LINE__);
    const SPosition home = gCameraObject->GetPosition();
    gGlobe->ClearFlags(CGlobe::kLoadScenery);
    char line[80];
    std::snprintf(line, sizeof line, "Fixing globe tile continuity for globe tile %d,%d", x, z);
    showProgressLine(line);
    CGlobeContinuitySteps steps(x, z);
    fixGlobeContinuity(x, z, steps);
    gGlobe->SetFlags(CGlobe::kLoadScenery);
    gGlobe->SetViewerPosition(home);
}

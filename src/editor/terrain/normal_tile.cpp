// The Tile menu's "Create Normal Ground Tile": the ground tile under the
// camera object gets a texture cut from the description's image and, on
// request, corner elevations from its RAS grid.
#include "editor/app/edit_app.h"
#include "editor/app/editor_commands.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/dem_conversion.h"
#include "editor/terrain/ras_grid.h"
#include "editor/terrain/scenery_area.h"
#include "editor/terrain/scenery_description.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/terrain_progress.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "platform/path.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/span_fill.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/global_fonts.h"
#include "tools/tool_names.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kCreateNormalTile = 40021;
constexpr int kConvertUSGSDem = 40071;
constexpr int kGroundTilesPerGlobeTile = 64;

}  // namespace

void installTerrainCommands()
{
    gEditorCommandHandlers[kCreateNormalTile] = [](CEditApp& app) { app.OnCreateNormalTile(); };
    gEditorCommandHandlers[kConvertUSGSDem] = [](CEditApp& app) { app.OnConvertUSGSDem(); };
    installTileCommands();
    installAirportCommands();
    installGlobeRepairCommands();
    installSceneryImageCommand();
    installAreaTerrainCommands();
}

void CEditApp::OnConvertUSGSDem()
{
    CUSGS1DegDialog dialog;
    dialog.DoModal();
}

void CEditApp::OnCreateNormalTile()
{
    if (!gCameraObject) return;
    dropObjectToMove();
    CreateNormalTile(gCameraObject->GetPosition(), 128);
    RefreshInfoWindows();
}

void CEditApp::CreateNormalTile(const SPosition& position, int size)
{
    if (!gTallThinFont) raiseException("gTallThinFont != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);

    const int gx = CGlobe::GlobeTileX(position);
    const int gz = CGlobe::GlobeTileZ(position);
    const int i = CGlobe::GroundTileIndexX(position) - kGroundTilesPerGlobeTile * gx;
    const int j = CGlobe::GroundTileIndexZ(position) - kGroundTilesPerGlobeTile * gz;

    CCreateNormalTileDlg dialog;
    dialog.textureSize = tileTextureSizeIndex(size);
    if (dialog.DoModal() != toolkit::IDOK) return;
    const int side = kTileTextureSides[std::clamp(dialog.textureSize, 0, 2)];
    const bool elevations = dialog.elevationPoints != 0;

    if (dialog.infoFile.empty()) return;
    const std::string infoName = sceneryDescriptionFileName(dialog.infoFile);
    SSceneryDescription description;
    if (!readSceneryDescription(tools::hostPath(infoName), description)) return;
    std::string fault = sceneryDescriptionFault(description, infoName, elevations);
    // A grid too short for its size is refused before anything changes; one
    // that does not open is reported where its elevations are wanted.
    CRasGrid grid;
    if (fault.empty() && elevations)
        grid.Open(tools::hostPath(description.demPath), description.demPath, description.columns, description.rows,
                  description.demSouthWest, description.demNorthEast, fault);
    if (!fault.empty()) {
        showErrorBox(fault);
        return;
    }

    showProgressLine("Preparing globe coordinates...");
    centreGlobeOn(gx, gz);
    platform::createDirectories(globeTileFolder(gx, gz));

    showProgressLine("Loading source targa image...");
    auto image = std::make_unique<CTargaImage>();
    if (!image->open(description.imagePath.c_str(), 0)) {
        reportMissingSourceImage(description.imagePath);
        return;
    }

    CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(gx, gz, i, j);
    if (!tile) raiseException("tile != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    SGroundTileInfo info;
    tile->GetTileInfo(info);

    showProgressLine("Creating normal detail tile...");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    positionToImagePixel(info.corners[0], description.imageSouthWest, description.imageNorthEast, image->width(),
                         image->height(), x0, y0);
    positionToImagePixel(info.corners[3], description.imageSouthWest, description.imageNorthEast, image->width(),
                         image->height(), x1, y1);
    CTileTextureSlicer slicer;
    slicer.Slice(*image, dialog.bilinear != 0, side, x0, y0, x1, y1);
    image.reset();
    const uint32_t key = tileTextureKey(gx, gz, i, j);
    if (!storeTileTexture(slicer.Pixels(), side, tileTextureFile(gx, gz, key, false, "TGA"),
                          tileTextureFile(gx, gz, key, false, "RAW"), fault)) {
        showErrorBox(fault);
        return;
    }
    rebuildGroundTile(tileTextureName(key, false), info);
    gGlobeChanged = 1;

    bool announceSaving = true;
    if (elevations && !grid.IsOpen()) {
        showErrorBox("Unable to open DEM file " + description.demPath + ".");
        announceSaving = false;
    } else if (elevations) {
        tile = gGlobe->GetGroundTileInGlobeTile(gx, gz, i, j);
        tile->GetTileInfo(info);
        if (!isTileInsideRectangle(info.corners[0], info.corners[3], description.demSouthWest,
                                   description.demNorthEast)) {
            // The new texture is kept: the half tiles are still saved below.
            grid.Close();
            showErrorBox("The ground tile lies outside the grid of DEM file " + description.demPath + ".");
        } else {
            // South-west, north-west, south-east, north-east.
            for (int corner : {0, 2, 1, 3}) {
                info.corners[corner].altitude = grid.FeetAt(info.corners[corner]);
                // The half-tile files keep each grid point once, as the
                // south-west corner of its own tile: the neighbours that share
                // a corner take it too, or three corners would be lost on
                // saving and the tile would stand apart from its neighbours.
                gGlobe->SetCornerElevation(info.arrayX + corner % 2, info.arrayZ + corner / 2,
                                           static_cast<float>(info.corners[corner].altitude));
            }
            // The tile itself keeps the unrounded heights.
            tile->Init(info);
            gGlobe->ReplaceGroundTile(tile);
            grid.Close();
        }
    }

    if (announceSaving) showProgressLine("Saving ground tiles to disk...");
    gGlobe->SaveHalfTiles(1);
    flushTextureCache();
}

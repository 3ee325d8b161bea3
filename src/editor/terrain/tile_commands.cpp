// Tile menu commands that work on ground tiles of the globe tile under the
// camera object: stamping one texture onto them, turning them back into
// world tiles (deleting the textures that only they used), and levelling the
// ground tile under the camera at one elevation.
#include "editor/app/edit_app.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/globe_raw_image.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "globe/packed_image_database.h"
#include "globe/texture_detail_tile.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr int kSelectStampingTexture = 40054;
constexpr int kStampTextureCommand = 40055;
constexpr int kStampMultiple = 40056;
constexpr int kCreateWorldTiles = 40057;
constexpr int kForceGroundTileElevation = 40058;

// Where the camera object stands: its globe tile and its ground tile there.
struct SCameraTile {
    int globeX = 0, globeZ = 0, x = 0, z = 0;
};

bool cameraTile(SCameraTile& out)
{
    if (!gCameraObject) return false;
    const SPosition& at = gCameraObject->GetPosition();
    out.globeX = CGlobe::GlobeTileX(at);
    out.globeZ = CGlobe::GlobeTileZ(at);
    out.x = CGlobe::GroundTileIndexX(at) - CGlobe::kGroundTilesPerGlobeTile * out.globeX;
    out.z = CGlobe::GroundTileIndexZ(at) - CGlobe::kGroundTilesPerGlobeTile * out.globeZ;
    return true;
}

// The camera object's place, where the globe's viewer goes back after a
// command moved it; the viewer's own place without a camera object.
SPosition viewerHome()
{
    SPosition home;
    if (gCameraObject)
        home = gCameraObject->GetPosition();
    else
        gGlobe->GetViewerPosition(home);
    return home;
}

std::string upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The texture paths the tiles in memory name, each with the number of tiles
// (and detail cells) naming it.
std::map<std::string, int> textureUsers()
{
    std::map<std::string, int> users;
    for (int ax = 0; ax < CGlobe::kWindow; ++ax)
        for (int az = 0; az < CGlobe::kWindow; ++az) {
            const CGroundTile* tile = gGlobe->GetArrayTile(ax, az);
            if (!tile) continue;
            if (!tile->GetTexturePath().empty()) ++users[upper(tile->GetTexturePath())];
            const auto* detail = dynamic_cast<const CTextureDetailTile*>(tile);
            if (!detail) continue;
            int across = 0, down = 0;
            detail->GetCellCount(across, down);
            for (int cx = 0; cx < across; ++cx)
                for (int cz = 0; cz < down; ++cz)
                    if (const std::string cell = detail->GetCellTexturePath(cx, cz); !cell.empty()) ++users[upper(cell)];
        }
    return users;
}

// Deletes a file of the data folder; its size when it was there and is gone.
int64_t deleteDataFile(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path path = platform::resolvePath(name);
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::remove(path, error) || error) return 0;
    return static_cast<int64_t>(size);
}

// The tile's own texture files (its key's day or night RAW and the palette
// beside it, in its own globe tile's folder) when nothing else in memory
// names them: deleted, their bytes counted. Any other name, chosen by the
// tile files or stamped onto several tiles, leaves the files alone: the data
// must not choose what is deleted.
int64_t deleteOwnTexture(const CGroundTile& tile, const std::map<std::string, int>& users)
{
    constexpr int side = CGlobe::kGroundTilesPerGlobeTile;
    const int gx = tile.GetKey().x / side, gz = tile.GetKey().z / side;
    const uint32_t key = tileTextureKey(gx, gz, tile.GetKey().x % side, tile.GetKey().z % side);
    const std::string path = upper(tile.GetTexturePath());
    for (bool night : {false, true}) {
        const std::string own = tileTextureFile(gx, gz, key, night, "RAW");
        if (path != upper(own) || upper(tile.GetTextureName()) != tileTextureName(key, night)) continue;
        const auto named = users.find(path);
        if (named != users.end() && named->second > 1) return 0;
        const int64_t texture = deleteDataFile(own);
        if (texture == 0) return 0;
        return texture + deleteDataFile(tileTextureFile(gx, gz, key, night, "ACT"));
    }
    return 0;
}

}  // namespace

void installTileCommands()
{
    installEditorCommands({
            {kSelectStampingTexture, &CEditApp::OnSelectStampingTexture},
            {kStampTextureCommand, &CEditApp::OnStampTexture},
            {kStampMultiple, &CEditApp::OnStampMultiple},
            {kCreateWorldTiles, &CEditApp::OnCreateWorldTiles},
            {kForceGroundTileElevation, &CEditApp::OnForceGroundTileElevation},
    });
}

// ---------------------------------------------------------------- stamping

void CEditApp::OnSelectStampingTexture()
{
    CSelectStampDlg dialog;
    dialog.texturePath = gStampingTexture;
    if (dialog.DoModal() == toolkit::IDOK) gStampingTexture = dialog.texturePath;
}

void CEditApp::OnStampTexture()
{
    SCameraTile here;
    if (!cameraTile(here)) return;
    StampTexture(here.globeX, here.globeZ, here.x, here.z, here.x, here.z, gStampingTexture);
}

void CEditApp::OnStampMultiple()
{
    SCameraTile here;
    if (!cameraTile(here)) return;
    CStampMultipleDlg dialog;
    dialog.fromX = dialog.toX = here.x;
    dialog.fromZ = dialog.toZ = here.z;
    dialog.texturePath = gStampingTexture;
    if (dialog.DoModal() != toolkit::IDOK) return;
    StampTexture(here.globeX, here.globeZ, dialog.fromX, dialog.fromZ, dialog.toX, dialog.toZ, dialog.texturePath);
}

void CEditApp::StampTexture(int globeX, int globeZ, int fromX, int fromZ, int toX, int toZ, const std::string& texture)
{
    requireGlobe(__LINE__);
    const SPosition home = viewerHome();
    if (fromX > toX || fromZ > toZ) return;
    centreGlobeOn(globeX, globeZ);
    for (int z = fromZ; z <= toZ; ++z)
        for (int x = fromX; x <= toX; ++x) {
            CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(globeX, globeZ, x, z);
            // A texture detail tile keeps its cells' textures.
            if (!tile || tile->GetTileKind() == 2) continue;
            tile->SetTexture(texture.c_str());
        }
    gGlobe->SaveHalfTiles(1);
    gGlobe->SetViewerPosition(home);
}

// ---------------------------------------------------------------- world tiles

void CEditApp::OnCreateWorldTiles()
{
    dropObjectToMove();
    SCameraTile here;
    if (!cameraTile(here)) return;
    CCreateWorldTilesDlg dialog;
    dialog.fromX = dialog.toX = here.x;
    dialog.fromZ = dialog.toZ = here.z;
    if (dialog.DoModal() != toolkit::IDOK) return;
    CreateWorldTiles(here.globeX, here.globeZ, dialog.fromX, dialog.fromZ, dialog.toX, dialog.toZ);
}

void CEditApp::CreateWorldTiles(int globeX, int globeZ, int fromX, int fromZ, int toX, int toZ)
{
    requireGlobe(__LINE__);
    const SPosition home = viewerHome();
    int64_t saved = 0;
    if (fromX > toX || fromZ > toZ) return;
    CPackedImageDatabase types(8);
    types.Open("data\\tileType.pck");
    centreGlobeOn(globeX, globeZ);
    // Who names which texture before any tile changes: a texture that
    // another tile of the range also names is kept even when that tile
    // becomes a world tile first.
    const std::map<std::string, int> users = textureUsers();
    CTileTypeRawImage image;
    int loadedX = -1, loadedZ = -1;
    for (int z = fromZ; z <= toZ; ++z)
        for (int x = fromX; x <= toX; ++x) {
            CGroundTile* old = gGlobe->GetGroundTileInGlobeTile(globeX, globeZ, x, z);
            if (!old) continue;
            SGroundTileInfo info;
            old->GetTileInfo(info);
            saved += deleteOwnTexture(*old, users);
            auto tile = std::make_unique<CGroundTile>();
            tile->Init(info);
            const int halfX = info.x / CGlobe::kGroundTilesPerHalfTile, halfZ = info.z / CGlobe::kGroundTilesPerHalfTile;
            if (halfX != loadedX || halfZ != loadedZ) {
                image.LoadHalfTile(types, halfX, halfZ);
                loadedX = halfX;
                loadedZ = halfZ;
            }
            char name[256] = {};
            image.ChooseTextureName(name, sizeof name, info.x, info.z);
            gGlobe->SetGenericTexture(name, *tile);
            gGlobe->ReplaceGroundTile(tile.release());
        }
    image.window.Free();
    types.Close();
    gGlobe->SaveHalfTiles(1);
    gGlobe->SetViewerPosition(home);
    char text[64];
    std::snprintf(text, sizeof text, "Total disk space savings: %dK", static_cast<int>(saved / 1024));
    platform::showMessageBox("Notice", text, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None, false);
}

// ---------------------------------------------------------------- forced elevation

void CEditApp::OnForceGroundTileElevation()
{
    requireGlobe(__LINE__);
    dropObjectToMove();
    SCameraTile here;
    if (!cameraTile(here)) return;
    CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(here.globeX, here.globeZ, here.x, here.z);
    if (!tile) return;
    CForceElevationDlg dialog;
    dialog.elevation = static_cast<float>(tile->GetCorner(CGroundTile::kSouthWest).altitude);
    if (dialog.DoModal() != toolkit::IDOK) return;
    const float level = dialog.elevation;
    for (int corner = 0; corner < 4; ++corner) setGroundTileCorner(*tile, corner, level);
    gGlobe->FitNeighbourEdgesToTile(*tile);
    // Each diagonal neighbour inside the globe tile shares one corner.
    struct SDiagonal {
        int dx, dz, corner;
    };
    static constexpr SDiagonal kDiagonals[] = {
            {-1, 1, CGroundTile::kSouthEast},
            {1, 1, CGroundTile::kSouthWest},
            {-1, -1, CGroundTile::kNorthEast},
            {1, -1, CGroundTile::kNorthWest},
    };
    for (const SDiagonal& diagonal : kDiagonals) {
        const int x = here.x + diagonal.dx, z = here.z + diagonal.dz;
        constexpr int side = CGlobe::kGroundTilesPerGlobeTile;
        if (x < 0 || x >= side || z < 0 || z >= side) continue;
        CGroundTile* neighbour = gGlobe->GetGroundTileInGlobeTile(here.globeX, here.globeZ, x, z);
        if (!neighbour) continue;
        setGroundTileCorner(*neighbour, diagonal.corner, level);
        gGlobe->FitNeighbourEdgesToTile(*neighbour);
    }
    // The level tiles reach the files when the globe pages them out.
    gGlobeChanged = 1;
}

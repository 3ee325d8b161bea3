#include "editor/dialogs/info_dialogs.h"

#include "foundation/geodesy/position.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kTilesPerGlobeTile = 64;
constexpr int kDeltaLimit = 1000;

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string formatPair(int a, int b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%03d,%03d", a, b);
    return text;
}

}  // namespace

const STileCornerControls kTileCornerControls[4] = {
        {1016, 1017, 1018, 1067, 1122},
        {1022, 1023, 1024, 1069, 1123},
        {1013, 1014, 1015, 1066, 1125},
        {1019, 1020, 1021, 1068, 1124},
};

CEditorInfoDialog::CEditorInfoDialog() : CStandardForm("Ground Information", 150, 88)
{
    struct Row {
        const char* label;
        int id;
    };
    const Row rows[] = {{"Altitude:", IDC_ALTITUDE}, {"Elevation:", IDC_ELEVATION}, {"Latitude:", IDC_LATITUDE},
                        {"Longitude:", IDC_LONGITUDE}, {"Globe (X,Z):", IDC_GLOBE_TILE}, {"Tile (X,Z):", IDC_GROUND_TILE}};
    int top = 4;
    for (const Row& row : rows) {
        addLabel(row.label, 4, top, 50, top + 10);
        addLabel("", 52, top, 148, top + 10, row.id);
        top += 13;
    }
}

void CEditorInfoDialog::Refresh()
{
    if (!gCameraObject || !gGlobe) return;
    const SPosition position = gCameraObject->GetPosition();
    const double ground = gGlobe->GetElevation(position, false);
    VRKStr latitude;
    VRKStr longitude;
    position.FormatLatitude(latitude, false);
    position.FormatLongitude(longitude, false);
    // The height above the ground of the editor's camera, in whole feet.
    double eye = position.altitude;
    if (auto* model = dynamic_cast<CModelObject*>(gCameraObject))
        if (const CCamera* camera = model->GetCurrentCamera()) eye = camera->GetAltitude();
    const int globeX = CGlobe::GlobeTileX(position);
    const int globeZ = CGlobe::GlobeTileZ(position);
    setText(IDC_LATITUDE, latitude.getText());
    setText(IDC_LONGITUDE, longitude.getText());
    setText(IDC_ELEVATION, format("%5.2f", ground));
    setText(IDC_ALTITUDE, format("%5.2f", static_cast<double>(static_cast<int32_t>(eye)) - ground));
    setText(IDC_GLOBE_TILE, formatPair(globeX, globeZ));
    setText(IDC_GROUND_TILE, formatPair(CGlobe::GroundTileIndexX(position) - kTilesPerGlobeTile * globeX,
                                        CGlobe::GroundTileIndexZ(position) - kTilesPerGlobeTile * globeZ));
}

CTileInfoDialog::CTileInfoDialog() : CStandardForm("Tile Information", 230, 150)
{
    // Corners 2 and 3 above, 0 and 1 below; the "D" buttons 1124 (left) and
    // 1125 (right) at the top, each keeping its corner.
    struct Place {
        int left, top;
    };
    const Place places[4] = {{4, 62}, {116, 62}, {4, 4}, {116, 4}};
    const char* names[4] = {"0", "1", "2", "3"};
    for (int corner = 0; corner < 4; ++corner) {
        const STileCornerControls& c = kTileCornerControls[corner];
        const int left = places[corner].left;
        const int top = places[corner].top;
        addGroup(names[corner], left, top, left + 108, top + 54);
        addLabel("", left + 4, top + 10, left + 90, top + 20, c.latitude);
        addLabel("", left + 4, top + 22, left + 90, top + 32, c.longitude);
        addLabel("", left + 4, top + 34, left + 70, top + 44, c.elevation);
        addSpin(c.spin, 0, left + 92, top + 10, left + 104, top + 30);
        // In this dialog the top buttons swap places: 1124 left, 1125 right.
        const int buttonLeft = corner == 2 ? places[3].left : corner == 3 ? places[2].left : left;
        addButton(c.button, "D", false, buttonLeft + 74, top + 34, buttonLeft + 90, top + 46);
    }
    addLabel("Type:", 4, 120, 30, 130);
    addLabel("", 32, 120, 120, 130, IDC_KIND);
    addLabel("", 32, 132, 120, 142, IDC_TEXTURE);
    addLabel("Delta Elevation:", 122, 120, 180, 130);
    addEdit(IDC_DELTA, 182, 119, 226, 131);
    addLabel("Current:", 122, 132, 160, 142);
    addLabel("[-1k, +1k]", 162, 132, 226, 142, IDC_CURRENT);
    addLabel("Tex:", 4, 132, 30, 142);
    setText(IDC_DELTA, std::to_string(mDelta));
}

CGroundTile* CTileInfoDialog::TileHere() const
{
    if (!gCameraObject || !gGlobe) return nullptr;
    return gGlobe->GetGroundTile(gCameraObject->GetPosition());
}

void CTileInfoDialog::ShowDelta() { setText(IDC_CURRENT, std::to_string(mDelta)); }

void CTileInfoDialog::Refresh()
{
    CGroundTile* tile = TileHere();
    if (!tile) {
        // No tile in memory under the camera: nothing to show.
        for (const STileCornerControls& c : kTileCornerControls) {
            setText(c.latitude, "");
            setText(c.longitude, "");
            setText(c.elevation, "");
        }
        setText(IDC_KIND, "");
        setText(IDC_TEXTURE, "");
        return;
    }
    SGroundTileInfo info;
    tile->GetTileInfo(info);
    for (int corner = 0; corner < 4; ++corner) {
        const STileCornerControls& c = kTileCornerControls[corner];
        VRKStr latitude;
        VRKStr longitude;
        info.corners[corner].FormatLatitude(latitude, false);
        info.corners[corner].FormatLongitude(longitude, false);
        setText(c.latitude, latitude.getText());
        setText(c.longitude, longitude.getText());
        setText(c.elevation, format("%5.2f", info.corners[corner].altitude));
    }
    static const char* const kKinds[] = {"Normal", "Alt Detail", "Tex Detail", "Globe Tile"};
    const int kind = tile->GetTileKind();
    setText(IDC_KIND, kind >= 0 && kind <= 3 ? kKinds[kind] : "Unknown");
    setText(IDC_TEXTURE, tile->GetTextureName().substr(0, 255));
    ShowDelta();
}

bool CTileInfoDialog::TakeDelta()
{
    const std::string text = this->text(IDC_DELTA);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -kDeltaLimit || value > kDeltaLimit) return false;
    mDelta = static_cast<int>(value);
    return true;
}

void CTileInfoDialog::onCommand(int id)
{
    if (id == toolkit::IDOK) {
        // Enter in the window takes the delta and shows the place again.
        TakeDelta();
        Refresh();
        return;
    }
    for (int corner = 0; corner < 4; ++corner)
        if (kTileCornerControls[corner].button == id) OnCornerButton(corner);
}

void CTileInfoDialog::onSpin(int id, int step)
{
    for (int corner = 0; corner < 4; ++corner)
        if (kTileCornerControls[corner].spin == id) OnCornerSpin(corner, step);
}

void CTileInfoDialog::OnCornerSpin(int corner, int step)
{
    CGroundTile* tile = TileHere();
    if (!tile) return;
    // A step other than one counts by its sign.
    const int sign = step > 0 ? 1 : -1;
    SGroundTileInfo info;
    tile->GetTileInfo(info);
    info.corners[corner].altitude -= static_cast<double>(mDelta) * sign;
    tile->Init(info);
    gGlobe->ReplaceGroundTile(tile);
    gGlobe->FitNeighbourEdgesToTile(*tile);
    gGlobeChanged = 1;
    Refresh();
}

void CTileInfoDialog::OnCornerButton(int corner)
{
    CGroundTile* tile = TileHere();
    if (!tile) return;
    SGroundTileInfo info;
    tile->GetTileInfo(info);
    mDelta = static_cast<int>(info.corners[corner].altitude);
    setText(IDC_DELTA, std::to_string(mDelta));
    ShowDelta();
}

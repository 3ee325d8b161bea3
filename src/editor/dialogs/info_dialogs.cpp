/*
 * Shows the ground under the camera object and lets the corners of tiles and their cells be raised
 * or lowered. Each refresh and edit finds the place anew from gCameraObject and gGlobe, so no
 * window keeps a tile pointer between events. The tile window changes a corner in the tile's
 * record and rebuilds the tile from it, while the sub-tile window changes a single altitude of the
 * tile's grid. Both step by their own mDelta, hand the tile back to the globe and set
 * gGlobeChanged. The tile window also fills, places, shows and hides the sub-tile window.
 */
#include "editor/dialogs/info_dialogs.h"

#include "editor/dialogs/dialog_text.h"

#include "foundation/geodesy/position.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe.h"
#include "globe/texture_detail_tile.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Ground tiles along one side of a globe tile; it turns a global tile index into one within the
// globe tile.
constexpr int kTilesPerGlobeTile = 64;
// The "[-1k, +1k]" labels state this limit to the user, so they must change with it.
constexpr int kDeltaLimit = 1000;

}  // namespace

// The row is the corner's number: bit 0 is the step in x and bit 1 the step in z, as
// CSubtileInfoDlg::OnCornerSpin counts them. The handlers find a corner by searching these rows
// for the control's id.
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
    // Each row becomes a fixed label and an empty one that Refresh fills by its id. Six rows at a
    // spacing of 13 end at 79 of the window's 88; a seventh would end at 92 and need a taller
    // window.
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
    // Without a camera object or a globe the texts shown last stay.
    if (!gCameraObject || !gGlobe) return;
    const SPosition position = gCameraObject->GetPosition();
    const double ground = gGlobe->GetElevation(position, false);
    VRKStr latitude;
    VRKStr longitude;
    position.FormatLatitude(latitude, false);
    position.FormatLongitude(longitude, false);
    // The height above the ground of the editor's camera, in whole feet.
    double eye = position.altitude;
    // The object's own altitude serves when it is no model object or has no current camera.
    if (auto* model = dynamic_cast<CModelObject*>(gCameraObject))
        if (const CCamera* camera = model->GetCurrentCamera()) eye = camera->GetAltitude();
    const int globeX = CGlobe::GlobeTileX(position);
    const int globeZ = CGlobe::GlobeTileZ(position);
    setText(IDC_LATITUDE, latitude.getText());
    setText(IDC_LONGITUDE, longitude.getText());
    setText(IDC_ELEVATION, formatNumber("%5.2f", ground));
    // Only the eye's altitude is cut to a whole number; the ground keeps its fraction. An eye at
    // 1234.8 over ground at 1000.25 shows 233.75.
    setText(IDC_ALTITUDE, formatNumber("%5.2f", static_cast<double>(static_cast<int32_t>(eye)) - ground));
    setText(IDC_GLOBE_TILE, formatTilePair(globeX, globeZ));
    // Global tile index 135 in globe tile 2 shows as 135 - 128 = 7.
    setText(IDC_GROUND_TILE, formatTilePair(CGlobe::GroundTileIndexX(position) - kTilesPerGlobeTile * globeX,
                                        CGlobe::GroundTileIndexZ(position) - kTilesPerGlobeTile * globeZ));
}

namespace {

// The four quadrants of the tile and sub-tile windows: corners 2 and 3
// above, 0 and 1 below, each with its texts, its spin and its "D" button.
// The top buttons stand 1125 left and 1124 right unless swapped.
void addCorners(toolkit::CStandardForm& form, bool swapTopButtons)
{
    struct Place {
        int left, top;
    };
    // Indexed by corner, so the corners with the higher z stand in the upper half of the window.
    const Place places[4] = {{4, 62}, {116, 62}, {4, 4}, {116, 4}};
    const char* names[4] = {"0", "1", "2", "3"};
    for (int corner = 0; corner < 4; ++corner) {
        const STileCornerControls& c = kTileCornerControls[corner];
        const int left = places[corner].left;
        const int top = places[corner].top;
        form.addGroup(names[corner], left, top, left + 108, top + 54);
        form.addLabel("", left + 4, top + 10, left + 90, top + 20, c.latitude);
        form.addLabel("", left + 4, top + 22, left + 90, top + 32, c.longitude);
        form.addLabel("", left + 4, top + 34, left + 70, top + 44, c.elevation);
        // The 0 ties the spin to no edit field; its steps are handled in onSpin.
        form.addSpin(c.spin, 0, left + 92, top + 10, left + 104, top + 30);
        // Only the place of the button changes, not its id: when swapped, 1125 starts at 116 + 74
        // = 190 but still acts on corner 2.
        const int buttonLeft = swapTopButtons && corner == 2   ? places[3].left
                               : swapTopButtons && corner == 3 ? places[2].left
                                                               : left;
        form.addButton(c.button, "D", false, buttonLeft + 74, top + 34, buttonLeft + 90, top + 46);
    }
}

// The corner texts of a tile's or cell's record.
void showCorners(toolkit::CStandardForm& form, const SGroundTileInfo* info)
{
    for (int corner = 0; corner < 4; ++corner) {
        const STileCornerControls& c = kTileCornerControls[corner];
        // A null record blanks the texts, so the values of a tile left behind do not linger.
        if (!info) {
            form.setText(c.latitude, "");
            form.setText(c.longitude, "");
            form.setText(c.elevation, "");
            continue;
        }
        VRKStr latitude;
        VRKStr longitude;
        info->corners[corner].FormatLatitude(latitude, false);
        info->corners[corner].FormatLongitude(longitude, false);
        form.setText(c.latitude, latitude.getText());
        form.setText(c.longitude, longitude.getText());
        form.setText(c.elevation, formatNumber("%5.2f", info->corners[corner].altitude));
    }
}

// The detail tile under the camera object, null on any other tile.
CAltitudeDetailTile* detailTileHere()
{
    if (!gCameraObject || !gGlobe) return nullptr;
    CGroundTile* tile = gGlobe->GetGroundTile(gCameraObject->GetPosition());
    // Only kinds 1 and 2 have cells. The result is also null without a camera object, a globe or a
    // tile, so callers that get a tile may use both globals unchecked.
    const int kind = tile ? tile->GetTileKind() : -1;
    return kind == 1 || kind == 2 ? dynamic_cast<CAltitudeDetailTile*>(tile) : nullptr;
}

}  // namespace

CSubtileInfoDlg::CSubtileInfoDlg() : CStandardForm("Sub-Tile Information", 230, 150)
{
    addCorners(*this, false);
    addLabel("Tex:", 4, 132, 30, 142);
    addLabel("", 32, 132, 120, 142, IDC_TEXTURE);
    addLabel("Delta Elevation:", 122, 120, 180, 130);
    addEdit(IDC_DELTA, 182, 119, 226, 131);
    addLabel("Current:", 122, 132, 160, 142);
    // The range hint stays here until the first refresh on a detail tile writes the current delta
    // over it.
    addLabel("[-1k, +1k]", 162, 132, 226, 142, IDC_CURRENT);
    setText(IDC_DELTA, formatNumber("%.1f", mDelta));
    // Shown only while the camera object stands on a detail tile.
    show(false);
}

void CSubtileInfoDlg::Refresh()
{
    CAltitudeDetailTile* tile = detailTileHere();
    if (!tile) {
        showCorners(*this, nullptr);
        setText(IDC_TEXTURE, "");
        return;
    }
    const SPosition here = gCameraObject->GetPosition();
    const int x = tile->GetCellX(here);
    const int z = tile->GetCellZ(here);
    SGroundTileInfo cell;
    tile->GetCellInfo(x, z, cell);
    showCorners(*this, &cell);
    auto* textured = dynamic_cast<CTextureDetailTile*>(tile);
    // A tile of kind 2 has a texture for each cell; otherwise the name of the whole tile's texture
    // is shown.
    setText(IDC_TEXTURE, textured && tile->GetTileKind() == 2 ? textured->GetCellTextureName(x, z) : tile->GetTextureName());
    setText(IDC_CURRENT, formatNumber("%.2f", mDelta));
}

bool CSubtileInfoDlg::TakeDelta()
{
    const std::string text = this->text(IDC_DELTA);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Written as a negated "within range" so that "nan", for which every comparison is false, is
    // refused as well. A refusal leaves mDelta as it was.
    if (text.empty() || *end != '\0' || !(value >= -kDeltaLimit && value <= kDeltaLimit)) return false;
    mDelta = static_cast<float>(value);
    return true;
}

void CSubtileInfoDlg::onCommand(int id)
{
    // Enter takes the delta and does not close the window; a text that is refused leaves the old
    // delta in use.
    if (id == toolkit::IDOK) {
        TakeDelta();
        Refresh();
        return;
    }
    CAltitudeDetailTile* tile = detailTileHere();
    for (int corner = 0; corner < 4 && tile; ++corner) {
        if (kTileCornerControls[corner].button != id) continue;
        const SPosition here = gCameraObject->GetPosition();
        SGroundTileInfo cell;
        tile->GetCellInfo(tile->GetCellX(here), tile->GetCellZ(here), cell);
        // "D" makes the corner's altitude the delta, so one positive spin step brings the corner
        // to about 0. The limit is not applied here: an altitude of 2400.5 becomes the delta, and
        // when TakeDelta later refuses that text, the value stays.
        mDelta = static_cast<float>(cell.corners[corner].altitude);
        setText(IDC_DELTA, formatNumber("%.2f", mDelta));
        setText(IDC_CURRENT, formatNumber("%.2f", mDelta));
    }
}

void CSubtileInfoDlg::onSpin(int id, int step)
{
    for (int corner = 0; corner < 4; ++corner)
        if (kTileCornerControls[corner].spin == id) OnCornerSpin(corner, step);
}

void CSubtileInfoDlg::OnCornerSpin(int corner, int step)
{
    // The text field is read on each step, so a newly typed delta counts without pressing Enter.
    TakeDelta();
    CAltitudeDetailTile* tile = detailTileHere();
    if (!tile) return;
    const SPosition here = gCameraObject->GetPosition();
    const int x = tile->GetCellX(here);
    const int z = tile->GetCellZ(here);
    // Corner 3 of cell (4, 7) is grid point (5, 8). Neighbouring cells share that point, so their
    // corners move with it.
    const int gridX = x + (corner & 1);
    const int gridZ = z + (corner >> 1);
    // Only the direction of the step counts. A positive step lowers the point: with a delta of 10,
    // an altitude of 120 becomes 110.
    const float sign = step > 0 ? 1.0f : -1.0f;
    tile->SetGridAltitude(gridX, gridZ, tile->GetGridAltitude(gridX, gridZ) - sign * mDelta);
    gGlobe->ReplaceGroundTile(tile);
    // As the tile spin does: else the edit is lost when the tiles page out.
    gGlobeChanged = 1;
    Refresh();
}

CTileInfoDialog::CTileInfoDialog() : CStandardForm("Tile Information", 230, 150)
{
    // In this window the top "D" buttons swap places: 1124 left, 1125 right.
    addCorners(*this, true);
    addLabel("Type:", 4, 120, 30, 130);
    addLabel("", 32, 120, 120, 130, IDC_KIND);
    addLabel("", 32, 132, 120, 142, IDC_TEXTURE);
    addLabel("Delta Elevation:", 122, 120, 180, 130);
    addEdit(IDC_DELTA, 182, 119, 226, 131);
    addLabel("Current:", 122, 132, 160, 142);
    addLabel("[-1k, +1k]", 162, 132, 226, 142, IDC_CURRENT);
    addLabel("Tex:", 4, 132, 30, 142);
    // The delta of this window is a whole number, unlike that of the sub-tile window.
    setText(IDC_DELTA, std::to_string(mDelta));
}

CGroundTile* CTileInfoDialog::TileHere() const
{
    if (!gCameraObject || !gGlobe) return nullptr;
    return gGlobe->GetGroundTile(gCameraObject->GetPosition());
}

// Shows the delta in use, which can differ from the text typed until Enter or a "D" button is
// pressed.
void CTileInfoDialog::ShowDelta() { setText(IDC_CURRENT, std::to_string(mDelta)); }

void CTileInfoDialog::Refresh()
{
    CGroundTile* tile = TileHere();
    if (!tile) {
        // No tile in memory under the camera: nothing to show.
        showCorners(*this, nullptr);
        setText(IDC_KIND, "");
        setText(IDC_TEXTURE, "");
        // The sub-tile window must go as well, since it describes a cell of a tile that is no
        // longer there.
        mSubtile.show(false);
        return;
    }
    SGroundTileInfo info;
    tile->GetTileInfo(info);
    showCorners(*this, &info);
    static const char* const kKinds[] = {"Normal", "Alt Detail", "Tex Detail", "Globe Tile"};
    const int kind = tile->GetTileKind();
    // The check keeps a kind outside the table from being used as an index.
    setText(IDC_KIND, kind >= 0 && kind <= 3 ? kKinds[kind] : "Unknown");
    // The sub-tile window shows below this one while the tile has cells.
    if (kind == 1 || kind == 2) {
        mSubtile.Refresh();
        // Placed only when it goes from hidden to shown, so later refreshes do not move it. It is
        // filled first so that it appears with current texts.
        if (!mSubtile.isShown()) mSubtile.placeAt(bounds().left, bounds().bottom + 2);
        mSubtile.show(true);
    } else {
        mSubtile.show(false);
    }
    setText(IDC_TEXTURE, tile->GetTextureName().substr(0, 255));
    ShowDelta();
}

bool CTileInfoDialog::TakeDelta()
{
    const std::string text = this->text(IDC_DELTA);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the point of "12.5", so fractions are refused. A number too large for it
    // comes back as the largest or smallest long and fails the range test.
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
    // Steps use the delta already taken; unlike the sub-tile spin, this one does not read the text
    // field.
    SGroundTileInfo info;
    tile->GetTileInfo(info);
    // info is a local copy, so the new altitude reaches the tile only through Init. With a delta
    // of 10, a positive step takes a corner from 250 to 240.
    info.corners[corner].altitude -= static_cast<double>(mDelta) * sign;
    tile->Init(info);
    gGlobe->ReplaceGroundTile(tile);
    // Done after Init and the replacement, so that the neighbours are fitted to the new heights
    // and not the old ones.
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
    // The fraction is cut off: a corner at 812.7 gives a delta of 812, and one positive step then
    // leaves it at 0.7. As in the sub-tile window, the limit is not applied.
    mDelta = static_cast<int>(info.corners[corner].altitude);
    setText(IDC_DELTA, std::to_string(mDelta));
    ShowDelta();
}

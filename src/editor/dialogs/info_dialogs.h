#pragma once
// The modeless tool windows beside the 3-D view that show what lies under
// the camera object: ground information (dialog 3000) and tile information
// (dialog 3001), whose four corner spins raise or lower the tile's corners
// by the delta elevation and whose "D" buttons take a corner's elevation as
// the delta.
#include "editor/app/edit_app.h"
#include "shell/toolkit/standard_form.h"

class CGroundTile;

class CEditorInfoDialog : public toolkit::CStandardForm, public CEditorToolWindow {
public:
    enum {
        IDC_LATITUDE = 1006,
        IDC_LONGITUDE = 1007,
        IDC_ELEVATION = 1010,
        IDC_ALTITUDE = 1011,
        IDC_GLOBE_TILE = 1012,
        IDC_GROUND_TILE = 1013,
    };
    CEditorInfoDialog();
    // The camera object's place: latitude, longitude, the ground elevation
    // under it, its camera's height above that ground, and its globe and
    // ground tiles.
    void Refresh() override;
};

// The corners of a tile in the order of the tile's corner records:
// south-west, south-east, north-west, north-east; the controls of each.
struct STileCornerControls {
    int latitude, longitude, elevation, spin, button;
};
extern const STileCornerControls kTileCornerControls[4];

// Dialog 3012 "Sub-Tile Information": the detail cell under the camera
// object of a detail tile, with the tile window's layout (1125 at the top
// left, 1124 at the top right). It shows while the camera object stands on
// a detail tile.
class CSubtileInfoDlg : public toolkit::CStandardForm, public CEditorToolWindow {
public:
    enum { IDC_TEXTURE = 1025, IDC_DELTA = 1108, IDC_CURRENT = 1113 };
    CSubtileInfoDlg();
    void Refresh() override;
    float GetDelta() const { return mDelta; }
    bool TakeDelta();

protected:
    void onCommand(int id) override;
    void onSpin(int id, int step) override;

private:
    void OnCornerSpin(int corner, int step);

    float mDelta = 100.0f;
};

class CTileInfoDialog : public toolkit::CStandardForm, public CEditorToolWindow {
public:
    enum { IDC_KIND = 1012, IDC_TEXTURE = 1025, IDC_DELTA = 1108, IDC_CURRENT = 1113 };
    CTileInfoDialog();
    void Refresh() override;
    // The delta elevation last taken from its field, feet.
    int GetDelta() const { return mDelta; }
    // The sub-tile window it owns.
    CSubtileInfoDlg& GetSubtile() { return mSubtile; }
    // Takes the delta from its field (Enter): false, with the field kept,
    // when it is not a whole number in -1000..1000.
    bool TakeDelta();

protected:
    void onCommand(int id) override;
    void onSpin(int id, int step) override;

private:
    // The tile under the camera object, null without one in memory.
    CGroundTile* TileHere() const;
    void OnCornerSpin(int corner, int step);
    void OnCornerButton(int corner);
    void ShowDelta();

    int mDelta = 100;
    CSubtileInfoDlg mSubtile;
};

// The application's tool windows while they exist.
CEditorInfoDialog* groundInformationWindow();
CTileInfoDialog* tileInformationWindow();

/*
 * Builds the forms that collect the settings for making scenery areas, tiles, textures and images,
 * and for stamping, snapping and forcing elevations. Each constructor places its controls on a
 * shared row grid and binds them to members, with tile numbers limited to their valid range. On
 * OK, UpdateData(true) moves the controls into the members and can refuse the input, which keeps
 * the dialog from being accepted. Three of the dialogs then copy some of their members into
 * statics, so those choices outlive the dialog object. The work itself is left to whoever reads
 * the members afterwards.
 */
#include "editor/dialogs/terrain_dialogs.h"

namespace {

// Both limits are inclusive last indices, not counts. The globe limit is unsigned because it
// mostly goes to bindUnsigned, the ground limit signed because it goes to bindInt.
constexpr uint32_t kLastGlobeTile = 255;
constexpr int32_t kLastGroundTile = 63;
constexpr int kTerrainDialogsLabelLeft = 7;
constexpr int kFieldLeft = 110;
// Labels are 10 units high and fields 12, so a row of 14 leaves at least 2 units free before the
// next one.
constexpr int kRowHeight = 14;

// Rows count from 0 below a top margin of 7: row 0 starts at 7, row 5 at 7 + 14 * 5 = 77.
int rowTop(int row) { return 7 + kRowHeight * row; }

// The globe tile fields with their spins (1027..1030), on two rows from `row`.
void addGlobeTileRows(toolkit::CStandardForm& form, int row)
{
    const char* labels[2] = {"Globe X:", "Globe Z:"};
    for (int i = 0; i < 2; ++i) {
        const int top = rowTop(row + i);
        // Field and spin ids alternate: X gets field 1027 and spin 1028, Z gets 1029 and 1030. The
        // calling dialogs bind the fields through their own id constants, which have to agree with
        // these numbers.
        const int field = 1027 + 2 * i;
        form.addLabel(labels[i], kTerrainDialogsLabelLeft, top, kFieldLeft, top + 10);
        form.addEdit(field, kFieldLeft, top, kFieldLeft + 40, top + 12);
        form.addSpin(field + 1, field, kFieldLeft + 41, top, kFieldLeft + 51, top + 12);
    }
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The dialogs store a position in it rather than a size: 0 is 64, 1 is 128 and 2 is 256.
// Changing the order would change the meaning of the remembered texture sizes, whose starting
// value 1 stands for 128.
const std::vector<std::string>& textureSizeNames()
{
    static const std::vector<std::string> kNames = {"64", "128", "256"};
    return kNames;
}

// ---------------------------------------------------------------- 3002

int32_t CNewSceneryDialog::sTextureSize = 1;

CNewSceneryDialog::CNewSceneryDialog() : CEditorDialog("Create New Scenery Area", 260, 236)
{
    // Both radio buttons carry the same group number, 1. They are not bound to members like the
    // other controls; SetAllTiles keeps singleTile and allTiles in step with them instead.
    addRadio(IDC_SINGLE_TILE, "The single globe tile specified below", 1, kTerrainDialogsLabelLeft, rowTop(0), 250, rowTop(0) + 10);
    addRadio(IDC_ALL_TILES, "All tiles covered by input data", 1, kTerrainDialogsLabelLeft, rowTop(1), 250, rowTop(1) + 10);
    // Takes rows 2 and 3, which is why the input file continues on row 4.
    addGlobeTileRows(*this, 2);
    addLabel("Input File:", kTerrainDialogsLabelLeft, rowTop(4), kFieldLeft, rowTop(4) + 10);
    addEdit(IDC_INPUT_FILE, kFieldLeft, rowTop(4), 250, rowTop(4) + 12);
    addCheck(IDC_ELEVATION_POINTS, "Elevation Points", kTerrainDialogsLabelLeft, rowTop(5), 250, rowTop(5) + 10);
    addCheck(IDC_TEXTURES, "Textures", kTerrainDialogsLabelLeft, rowTop(6), 100, rowTop(6) + 10);
    addCombo(IDC_TEXTURE_SIZE, textureSizeNames(), kFieldLeft, rowTop(6), kFieldLeft + 50, rowTop(6) + 12);
    addCheck(IDC_ZERO_UNASSIGNED, "Zero Unassigned Elevations", kTerrainDialogsLabelLeft, rowTop(7), 250, rowTop(7) + 10);
    addLabel("Subdivide Tolerance:", kTerrainDialogsLabelLeft, rowTop(8), kFieldLeft, rowTop(8) + 10);
    addEdit(IDC_TOLERANCE, kFieldLeft, rowTop(8), kFieldLeft + 40, rowTop(8) + 12);
    addCheck(IDC_BILINEAR, "Bilinear Filter Textures", kTerrainDialogsLabelLeft, rowTop(9), 250, rowTop(9) + 10);
    addCheck(IDC_KEEP_TEXTURES, "Keep Existing Textures", kTerrainDialogsLabelLeft, rowTop(10), 250, rowTop(10) + 10);
    addCheck(IDC_NIGHT, "Create Textures as Night Textures", kTerrainDialogsLabelLeft, rowTop(11), 250, rowTop(11) + 10);
    addButton(toolkit::IDOK, "OK", true, 140, rowTop(13), 190, rowTop(13) + 14);
    addButton(toolkit::IDCANCEL, "Cancel", false, 200, rowTop(13), 250, rowTop(13) + 14);
    bindIndex(IDC_TEXTURE_SIZE, textureSize, "Texture Size");
    // The globe has 256 tiles each way: 256 never reaches it.
    bindUnsigned(IDC_GLOBE_X, globeX, "Globe X", std::pair<uint32_t, uint32_t>{0, kLastGlobeTile});
    bindUnsigned(IDC_GLOBE_Z, globeZ, "Globe Z", std::pair<uint32_t, uint32_t>{0, kLastGlobeTile});
    bindText(IDC_INPUT_FILE, inputFile, "Input File");
    bindCheck(IDC_ELEVATION_POINTS, elevationPoints, "Elevation Points");
    bindCheck(IDC_TEXTURES, textures, "Textures");
    bindCheck(IDC_ZERO_UNASSIGNED, zeroUnassigned, "Zero Unassigned Elevations");
    bindInt(IDC_TOLERANCE, subdivideTolerance, "Subdivide Tolerance");
    bindCheck(IDC_BILINEAR, bilinear, "Bilinear Filter Textures");
    bindCheck(IDC_KEEP_TEXTURES, keepTextures, "Keep Existing Textures");
    bindCheck(IDC_NIGHT, nightTextures, "Create Textures as Night Textures");
}

// The spins get the same 0..255 limits as the bound fields, set separately because the binding
// covers the field's value and the spin range the stepping. The dialog opens on all tiles, so a
// choice put into allTiles or singleTile beforehand is overwritten here.
void CNewSceneryDialog::OnInitDialog()
{
    setSpinRange(IDC_SPIN_X, 0, kLastGlobeTile);
    setSpinRange(IDC_SPIN_Z, 0, kLastGlobeTile);
    SetAllTiles(true);
    // The size list follows the Textures box from the start; onClicked repeats this whenever the
    // box is clicked.
    enable(IDC_TEXTURE_SIZE, checked(IDC_TEXTURES));
}

// The one place that switches between the two modes. It sets the members, the radio buttons and
// the enabled state together, so they cannot disagree: with true, allTiles is 1, singleTile is 0
// and the globe fields are disabled. A new way of choosing the mode should go through here too.
void CNewSceneryDialog::SetAllTiles(bool all)
{
    allTiles = all ? 1 : 0;
    singleTile = all ? 0 : 1;
    setChecked(IDC_ALL_TILES, all);
    setChecked(IDC_SINGLE_TILE, !all);
    // The spins are switched along with their fields, since a live spin beside a disabled field
    // would still offer to change it.
    for (int id : std::initializer_list<int>{IDC_GLOBE_X, IDC_SPIN_X, IDC_GLOBE_Z, IDC_SPIN_Z}) enable(id, !all);
}

void CNewSceneryDialog::onClicked(int id)
{
    if (id == IDC_ALL_TILES) SetAllTiles(true);
    if (id == IDC_SINGLE_TILE) SetAllTiles(false);
    if (id == IDC_TEXTURES) enable(IDC_TEXTURE_SIZE, checked(IDC_TEXTURES));
}

// The size is remembered only once the input has been accepted, so refused input leaves the
// earlier choice in place.
bool CNewSceneryDialog::OnOK()
{
    if (!UpdateData(true)) return false;
    sTextureSize = textureSize;
    return true;
}

// ---------------------------------------------------------------- 3003

int32_t CCreateDetailTileDlg::sDataKind = 2;
// OnOK writes these remembered values and RestoreRemembered reads them back. Being static, they
// are shared by every instance of the dialog and last until the program ends; nothing here saves
// them beyond that.
std::string CCreateDetailTileDlg::sInfoFile;
std::string CCreateDetailTileDlg::sBlendFile;
int32_t CCreateDetailTileDlg::sTextureSize = 1;
// The starting count of 4 is the top of the 2..4 range bound in the constructor, so a first use
// with the defaults passes the check.
uint32_t CCreateDetailTileDlg::sXTiles = 4;
uint32_t CCreateDetailTileDlg::sZTiles = 4;

CCreateDetailTileDlg::CCreateDetailTileDlg() : CEditorDialog("Create Detail Tile", 260, 200)
{
    // These belong to the four tile bounds, in the order of boundIds below. They skip 1028 and
    // 1030, which the spins of the X and Z tile counts use in this dialog.
    const int spinIds[4] = {1029, 1039, 1041, 1043};
    addLabel("Data to Create:", kTerrainDialogsLabelLeft, rowTop(0), kFieldLeft, rowTop(0) + 10);
    addCombo(IDC_DATA_KIND, {"Altitude Detail Tile", "Texture Detail Tile"}, kFieldLeft, rowTop(0), 250, rowTop(0) + 12);
    addLabel("Scenery Info File:", kTerrainDialogsLabelLeft, rowTop(1), kFieldLeft, rowTop(1) + 10);
    addEdit(IDC_INFO_FILE, kFieldLeft, rowTop(1), 250, rowTop(1) + 12);
    addLabel("Texture Size:", kTerrainDialogsLabelLeft, rowTop(2), kFieldLeft, rowTop(2) + 10);
    addCombo(IDC_TEXTURE_SIZE, textureSizeNames(), kFieldLeft, rowTop(2), kFieldLeft + 50, rowTop(2) + 12);
    addLabel("Number of X Tiles:", kTerrainDialogsLabelLeft, rowTop(3), kFieldLeft, rowTop(3) + 10);
    addEdit(IDC_X_TILES, kFieldLeft, rowTop(3), kFieldLeft + 30, rowTop(3) + 12);
    addSpin(1028, IDC_X_TILES, kFieldLeft + 31, rowTop(3), kFieldLeft + 41, rowTop(3) + 12);
    addLabel("Number of Z Tiles:", kTerrainDialogsLabelLeft, rowTop(4), kFieldLeft, rowTop(4) + 10);
    addEdit(IDC_Z_TILES, kFieldLeft, rowTop(4), kFieldLeft + 30, rowTop(4) + 12);
    addSpin(1030, IDC_Z_TILES, kFieldLeft + 31, rowTop(4), kFieldLeft + 41, rowTop(4) + 12);
    addLabel("Blend Info File:", kTerrainDialogsLabelLeft, rowTop(5), kFieldLeft, rowTop(5) + 10);
    addEdit(IDC_BLEND_FILE, kFieldLeft, rowTop(5), 250, rowTop(5) + 12);
    const int boundIds[4] = {IDC_FROM_X, IDC_FROM_Z, IDC_TO_X, IDC_TO_Z};
    const char* boundNames[4] = {"From Tile X:", "From Tile Z:", "To Tile X:", "To Tile Z:"};
    // Lays the bounds out two by two: i / 2 picks the row and i % 2 the column, so both From
    // fields share row 6 and both To fields row 7. For i = 3 the top is 7 + 14 * 7 = 105 and the
    // left edge 130, which puts the field at 182..212 and its spin at 213..223. The three arrays
    // must keep the same order, or a label would sit beside the wrong field.
    for (int i = 0; i < 4; ++i) {
        const int top = rowTop(6 + i / 2);
        const int left = i % 2 ? 130 : kTerrainDialogsLabelLeft;
        addLabel(boundNames[i], left, top, left + 50, top + 10);
        addEdit(boundIds[i], left + 52, top, left + 82, top + 12);
        addSpin(spinIds[i], boundIds[i], left + 83, top, left + 93, top + 12);
    }
    addCheck(IDC_ELEVATION_POINTS, "Elevation Points", kTerrainDialogsLabelLeft, rowTop(8), 120, rowTop(8) + 10);
    addCheck(IDC_BILINEAR, "Bilinear Filter Textures", 130, rowTop(8), 250, rowTop(8) + 10);
    addButton(toolkit::IDOK, "OK", true, 140, rowTop(10), 190, rowTop(10) + 14);
    addButton(toolkit::IDCANCEL, "Cancel", false, 200, rowTop(10), 250, rowTop(10) + 14);
    bindIndex(IDC_DATA_KIND, dataKind, "Data to Create");
    bindText(IDC_INFO_FILE, infoFile, "Scenery Info File");
    bindIndex(IDC_TEXTURE_SIZE, textureSize, "Texture Size");
    // Only 2, 3 or 4 tiles each way are accepted.
    bindUnsigned(IDC_X_TILES, xTiles, "Number of X Tiles", std::pair<uint32_t, uint32_t>{2, 4});
    bindUnsigned(IDC_Z_TILES, zTiles, "Number of Z Tiles", std::pair<uint32_t, uint32_t>{2, 4});
    bindText(IDC_BLEND_FILE, blendFile, "Blend Info File");
    // The range applies to each of the four bounds by itself and includes both ends, 0 and 63.
    const std::pair<int32_t, int32_t> tiles{0, kLastGroundTile};
    bindInt(IDC_FROM_X, fromX, "From Tile X", tiles);
    bindInt(IDC_FROM_Z, fromZ, "From Tile Z", tiles);
    bindInt(IDC_TO_X, toX, "To Tile X", tiles);
    bindInt(IDC_TO_Z, toZ, "To Tile Z", tiles);
    bindCheck(IDC_ELEVATION_POINTS, elevationPoints, "Elevation Points");
    bindCheck(IDC_BILINEAR, bilinear, "Bilinear Filter Textures");
}

// Copies the remembered choices into the bound members and does not touch the controls, so it has
// to run before the members are shown. The tile bounds and the two check boxes are left out, as
// OnOK does not remember them either.
void CCreateDetailTileDlg::RestoreRemembered()
{
    dataKind = sDataKind;
    infoFile = sInfoFile;
    blendFile = sBlendFile;
    textureSize = sTextureSize;
    xTiles = sXTiles;
    zTiles = sZTiles;
}

// Reacts to the list as it changes, reading the control directly because dataKind is not updated
// until UpdateData runs. Position 1 is the texture kind; going back to the altitude kind leaves
// the box ticked.
void CCreateDetailTileDlg::onSelChange(int id)
{
    // Texture detail tiles need the elevation points.
    if (id == IDC_DATA_KIND && selection(IDC_DATA_KIND) == 1) setChecked(IDC_ELEVATION_POINTS, true);
}

bool CCreateDetailTileDlg::OnOK()
{
    if (!UpdateData(true)) return false;
    // The box can be cleared again after the kind was chosen, so the rule of onSelChange is
    // enforced once more. It has to follow UpdateData, which would otherwise overwrite the member
    // with the state of the box.
    if (dataKind == 1) elevationPoints = 1;
    sDataKind = dataKind;
    sInfoFile = infoFile;
    sBlendFile = blendFile;
    sTextureSize = textureSize;
    sXTiles = xTiles;
    sZTiles = zTiles;
    return true;
}

// ---------------------------------------------------------------- 3035

CCreateGlobeTileTextureDlg::CCreateGlobeTileTextureDlg() : CEditorDialog("Create Globe Tile Texture", 220, 90)
{
    const char* labels[2] = {"Globe Tile X:", "Globe Tile Z:"};
    // Here the ids come from the dialog's own constants, and the three arrays are matched by
    // position: X first, then Z.
    const int fields[2] = {IDC_GLOBE_X, IDC_GLOBE_Z};
    const int spins[2] = {IDC_SPIN_X, IDC_SPIN_Z};
    for (int i = 0; i < 2; ++i) {
        addLabel(labels[i], kTerrainDialogsLabelLeft, rowTop(i), kFieldLeft, rowTop(i) + 10);
        addEdit(fields[i], kFieldLeft, rowTop(i), kFieldLeft + 40, rowTop(i) + 12);
        addSpin(spins[i], fields[i], kFieldLeft + 41, rowTop(i), kFieldLeft + 51, rowTop(i) + 12);
    }
    addLabel("Texture Size:", kTerrainDialogsLabelLeft, rowTop(2), kFieldLeft, rowTop(2) + 10);
    // This list is not the shared one: position 0 means 256 here but 64 in textureSizeNames, so a
    // textureSize from this dialog must not be looked up there.
    addCombo(IDC_TEXTURE_SIZE, {"256", "512", "1024"}, kFieldLeft, rowTop(2), kFieldLeft + 50, rowTop(2) + 12);
    addLabel("Input File:", kTerrainDialogsLabelLeft, rowTop(3), kFieldLeft, rowTop(3) + 10);
    addEdit(IDC_INPUT_FILE, kFieldLeft, rowTop(3), 210, rowTop(3) + 12);
    addButton(toolkit::IDOK, "OK", true, 100, rowTop(5), 150, rowTop(5) + 14);
    addButton(toolkit::IDCANCEL, "Cancel", false, 160, rowTop(5), 210, rowTop(5) + 14);
    // The globe has 256 tiles each way: 256 would name no globe tile.
    bindUnsigned(IDC_GLOBE_X, globeX, "Globe Tile X", std::pair<uint32_t, uint32_t>{0, kLastGlobeTile});
    bindUnsigned(IDC_GLOBE_Z, globeZ, "Globe Tile Z", std::pair<uint32_t, uint32_t>{0, kLastGlobeTile});
    bindIndex(IDC_TEXTURE_SIZE, textureSize, "Texture Size");
    bindText(IDC_INPUT_FILE, inputFile, "Input File");
}

void CCreateGlobeTileTextureDlg::OnInitDialog()
{
    setSpinRange(IDC_SPIN_X, 0, kLastGlobeTile);
    setSpinRange(IDC_SPIN_Z, 0, kLastGlobeTile);
}

// ---------------------------------------------------------------- 3008

std::string CCreateNormalTileDlg::sInfoFile;
// A position in textureSizeNames, so the first use starts from 128.
int32_t CCreateNormalTileDlg::sTextureSize = 1;

CCreateNormalTileDlg::CCreateNormalTileDlg() : CEditorDialog("Create Normal Tile", 260, 90)
{
    addLabel("Scenery Info File:", kTerrainDialogsLabelLeft, rowTop(0), kFieldLeft, rowTop(0) + 10);
    addEdit(IDC_INFO_FILE, kFieldLeft, rowTop(0), 250, rowTop(0) + 12);
    addLabel("Texture Size:", kTerrainDialogsLabelLeft, rowTop(1), kFieldLeft, rowTop(1) + 10);
    addCombo(IDC_TEXTURE_SIZE, textureSizeNames(), kFieldLeft, rowTop(1), kFieldLeft + 50, rowTop(1) + 12);
    addCheck(IDC_ELEVATION_POINTS, "Elevation Points", kTerrainDialogsLabelLeft, rowTop(2), 120, rowTop(2) + 10);
    addCheck(IDC_BILINEAR, "Bilinear Filter Textures", 130, rowTop(2), 250, rowTop(2) + 10);
    addButton(toolkit::IDOK, "OK", true, 140, rowTop(4), 190, rowTop(4) + 14);
    addButton(toolkit::IDCANCEL, "Cancel", false, 200, rowTop(4), 250, rowTop(4) + 14);
    bindText(IDC_INFO_FILE, infoFile, "Scenery Info File");
    bindIndex(IDC_TEXTURE_SIZE, textureSize, "Texture Size");
    bindCheck(IDC_ELEVATION_POINTS, elevationPoints, "Elevation Points");
    bindCheck(IDC_BILINEAR, bilinear, "Bilinear Filter Textures");
}

// Remembers the info file and the texture size for later use. The two check boxes are not kept,
// and refused input changes neither static.
bool CCreateNormalTileDlg::OnOK()
{
    if (!UpdateData(true)) return false;
    sInfoFile = infoFile;
    sTextureSize = textureSize;
    return true;
}

// ---------------------------------------------------------------- 3030, 3031, 3032

CTileRangeDialog::CTileRangeDialog(const char* caption, int height) : CEditorDialog(caption, 200, height)
{
    const int boundIds[4] = {IDC_FROM_X, IDC_FROM_Z, IDC_TO_X, IDC_TO_Z};
    const int spinIds[4] = {1029, 1039, 1041, 1043};
    const char* boundNames[4] = {"From Tile X:", "From Tile Z:", "To Tile X:", "To Tile Z:"};
    for (int i = 0; i < 4; ++i) {
        // As in the detail tile dialog, the From pair shares the first row and the To pair the
        // second; i = 2 gives row 1 in the left column.
        const int top = rowTop(i / 2);
        const int left = i % 2 ? 100 : kTerrainDialogsLabelLeft;
        addLabel(boundNames[i], left, top, left + 50, top + 10);
        addEdit(boundIds[i], left + 52, top, left + 78, top + 12);
        addSpin(spinIds[i], boundIds[i], left + 79, top, left + 89, top + 12);
    }
    // The buttons end 6 units above the bottom: a height of 80 puts them at 60..74, a height of 60
    // at 40..54.
    addButton(toolkit::IDOK, "OK", true, 80, height - 20, 130, height - 6);
    addButton(toolkit::IDCANCEL, "Cancel", false, 140, height - 20, 190, height - 6);
    const std::pair<int32_t, int32_t> tiles{0, kLastGroundTile};
    bindInt(IDC_FROM_X, fromX, "From Tile X", tiles);
    bindInt(IDC_FROM_Z, fromZ, "From Tile Z", tiles);
    bindInt(IDC_TO_X, toX, "To Tile X", tiles);
    bindInt(IDC_TO_Z, toZ, "To Tile Z", tiles);
}

CStampMultipleDlg::CStampMultipleDlg() : CTileRangeDialog("Stamp Multiple Tiles", 80)
{
    // The base constructor has already run and used rows 0 and 1. Row 2 covers 35..47, clear of
    // the buttons that start at 60.
    addLabel("Texture Path", kTerrainDialogsLabelLeft, rowTop(2), 60, rowTop(2) + 10);
    addEdit(IDC_TEXTURE_PATH, 62, rowTop(2), 190, rowTop(2) + 12);
    bindText(IDC_TEXTURE_PATH, texturePath, "Texture Path");
}

CSelectStampDlg::CSelectStampDlg() : CEditorDialog("Select Stamping Texture", 200, 50)
{
    addLabel("Texture Path", kTerrainDialogsLabelLeft, rowTop(0), 60, rowTop(0) + 10);
    addEdit(IDC_TEXTURE_PATH, 62, rowTop(0), 190, rowTop(0) + 12);
    addButton(toolkit::IDOK, "OK", true, 80, 30, 130, 44);
    addButton(toolkit::IDCANCEL, "Cancel", false, 140, 30, 190, 44);
    bindText(IDC_TEXTURE_PATH, texturePath, "Texture Path");
}

// Needs nothing beyond the four bounds. At a height of 60 the second row ends at 33 and the
// buttons start at 40.
CCreateWorldTilesDlg::CCreateWorldTilesDlg() : CTileRangeDialog("Create World Tiles", 60) {}

// ---------------------------------------------------------------- 10101, 3015

CForceElevationDlg::CForceElevationDlg() : CEditorDialog("Force Elevation", 160, 50)
{
    addLabel("Elevation", kTerrainDialogsLabelLeft, rowTop(0), 50, rowTop(0) + 10);
    addEdit(IDC_ELEVATION, 52, rowTop(0), 150, rowTop(0) + 12);
    addButton(toolkit::IDOK, "OK", true, 40, 30, 90, 44);
    addButton(toolkit::IDCANCEL, "Cancel", false, 100, 30, 150, 44);
    // Bound without a range, unlike the tile numbers, so this dialog sets no limits of its own on
    // the elevation.
    bindFloat(IDC_ELEVATION, elevation, "Elevation");
}

CSnapObjectsDialog::CSnapObjectsDialog() : CEditorDialog("Snap Objects To Ground", 160, 64)
{
    addLabel("Globe X:", kTerrainDialogsLabelLeft, rowTop(0), 50, rowTop(0) + 10);
    addEdit(IDC_GLOBE_X, 52, rowTop(0), 90, rowTop(0) + 12);
    addLabel("Globe Z:", kTerrainDialogsLabelLeft, rowTop(1), 50, rowTop(1) + 10);
    addEdit(IDC_GLOBE_Z, 52, rowTop(1), 90, rowTop(1) + 12);
    addButton(toolkit::IDOK, "OK", true, 40, 44, 90, 58);
    addButton(toolkit::IDCANCEL, "Cancel", false, 100, 44, 150, 58);
    // The globe numbers are signed in this dialog and go through bindInt, hence the cast of the
    // unsigned limit. The accepted range is still 0..255.
    const std::pair<int32_t, int32_t> globe{0, static_cast<int32_t>(kLastGlobeTile)};
    bindInt(IDC_GLOBE_X, globeX, "Globe X", globe);
    bindInt(IDC_GLOBE_Z, globeZ, "Globe Z", globe);
}

// ---------------------------------------------------------------- 130

CCreateSceneryImageDlg::CCreateSceneryImageDlg() : CEditorDialog("Create Scenery Image", 260, 140)
{
    addCheck(IDC_GRID, "Draw Grid Lines", kTerrainDialogsLabelLeft, rowTop(0), 120, rowTop(0) + 10);
    addCheck(IDC_TEXT, "Draw Text", 130, rowTop(0), 250, rowTop(0) + 10);
    addCheck(IDC_IMAGE, "Image", kTerrainDialogsLabelLeft, rowTop(1), 120, rowTop(1) + 10);
    addCheck(IDC_TEXT_FILE, "Text File", 130, rowTop(1), 250, rowTop(1) + 10);
    addLabel("Pix Per GroundTile", kTerrainDialogsLabelLeft, rowTop(2), kFieldLeft, rowTop(2) + 10);
    // The bound value is the position, not the pixel count. Each entry doubles the one before, so
    // the count is 8 shifted left by the position: 0 gives 8, 3 gives 64 and 7 gives 1024. A new
    // entry has to keep that pattern if the count is worked out this way.
    addCombo(IDC_PIXELS,
             {"8       (256K)", "16     (512K)", "32     (1 Meg)", "64     (4 Meg)", "128   (16Meg)", "256   (64 Meg)",
              "512   (128 Meg)", "1024 (1024 Meg)"},
             kFieldLeft, rowTop(2), 250, rowTop(2) + 12);
    // Uses rows 3 and 4, with tops at 49 and 63, so the output path follows on row 5.
    addGlobeTileRows(*this, 3);
    addLabel("Output Path:", kTerrainDialogsLabelLeft, rowTop(5), kFieldLeft, rowTop(5) + 10);
    addEdit(IDC_OUTPUT, kFieldLeft, rowTop(5), 250, rowTop(5) + 12, 255);
    addButton(toolkit::IDOK, "OK", true, 140, rowTop(7), 190, rowTop(7) + 14);
    addButton(toolkit::IDCANCEL, "Cancel", false, 200, rowTop(7), 250, rowTop(7) + 14);
    bindCheck(IDC_GRID, gridLines, "Draw Grid Lines");
    bindCheck(IDC_TEXT, drawText, "Draw Text");
    bindCheck(IDC_IMAGE, image, "Image");
    bindCheck(IDC_TEXT_FILE, textFile, "Text File");
    bindIndex(IDC_PIXELS, pixelsPerTile, "Pix Per GroundTile");
    bindUnsigned(IDC_GLOBE_X, globeX, "Globe X", std::pair<uint32_t, uint32_t>{0, kLastGlobeTile});
    bindUnsigned(IDC_GLOBE_Z, globeZ, "Globe Z", std::pair<uint32_t, uint32_t>{0, kLastGlobeTile});
    // The same limit of 255 is given to the edit field above; the two should change together, so
    // that what can be typed matches what the member takes.
    bindText(IDC_OUTPUT, outputPath, "Output Path", 255);
}

/*
 * Lays out small modal forms for scenery objects and ties their controls to member variables.
 * Constructors add the controls and bind them by id, and UpdateData then moves values between the
 * two, with true reading the controls and false filling them. The beacon and antenna forms work on
 * a live object through the callbacks handed to them: OnInitDialog reads it into the members, and
 * OnOK writes it back.
 */
#include "editor/dialogs/object_dialogs.h"

#include <cstdio>
#include <cstdlib>

CModifySceneryObjectName::CModifySceneryObjectName() : CEditorDialog("Modify Scenery Object Name", 180, 58)
{
    addGroup("Scenery Object Name", kLabelLeft, 4, 173, 30);
    addEdit(IDC_NAME, 14, 14, 166, 26, kObjectNameLength);
    addButton(toolkit::IDOK, "OK", true, 60, 38, 110, 52);
    addButton(toolkit::IDCANCEL, "Cancel", false, 120, 38, 170, 52);
    bindText(IDC_NAME, name, "Scenery Object Name", kObjectNameLength);
}

CAddSceneryDlg::CAddSceneryDlg() : CEditorDialog("Add Custom Scenery Model", 180, 64)
{
    addLabel("Object Type", kLabelLeft, 8, 60, 18);
    addCombo(IDC_OBJECT_TYPE, {"Airport Beacon", "Windsock"}, 62, 7, 172, 19);
    addLabel("Init File", kLabelLeft, 26, 60, 36);
    addEdit(IDC_INIT_FILE, 62, 25, 172, 37);
    addButton(toolkit::IDOK, "OK", true, 60, 44, 110, 58);
    addButton(toolkit::IDCANCEL, "Cancel", false, 120, 44, 170, 58);
    bindIndex(IDC_OBJECT_TYPE, objectType, "Object Type");
    bindText(IDC_INIT_FILE, initFile, "Init File");
}

void CAddSceneryDlg::OnInitDialog() { enable(IDC_INIT_FILE, false); }

CDetailLevelDlg::CDetailLevelDlg() : CEditorDialog("Detail Level", 160, 50)
{
    // The bound level is the position in this list, so None is 0 and Complex is 3; reordering the
    // names changes what a stored level means.
    addCombo(IDC_LEVEL, {"None", "Sparse", "Normal", "Complex"}, kLabelLeft, 7, 150, 19);
    addButton(toolkit::IDOK, "OK", true, 40, 30, 90, 44);
    addButton(toolkit::IDCANCEL, "Cancel", false, 100, 30, 150, 44);
    bindIndex(IDC_LEVEL, level, "Detail Level");
}

CEditBeaconDlg::CEditBeaconDlg(SBeaconAccess beacon) : CEditorDialog("Edit Beacon", 200, 64), mBeacon(std::move(beacon))
{
    addLabel("Rotate Rate", kLabelLeft, 8, 60, 18);
    addEdit(IDC_ROTATE_RATE, 62, 7, 110, 19);
    addLabel("Beacon Color", kLabelLeft, 26, 60, 36);
    // The position here is the very number exchanged with the beacon, so a colour of 4 shows
    // Clear-Green-Yellow. A name inserted in the middle would shift the ones after it.
    addCombo(IDC_COLOUR,
             {"Unknown", "None", "Clear-Green", "Clear-Yellow", "Clear-Green-Yellow", "Split Clear-Green", "Yellow",
              "Green"},
             62, 25, 190, 37);
    addButton(toolkit::IDOK, "OK", true, 80, 44, 130, 58);
    addButton(toolkit::IDCANCEL, "Cancel", false, 140, 44, 190, 58);
    bindInt(IDC_ROTATE_RATE, rotateRate, "Rotate Rate");
    bindIndex(IDC_COLOUR, colour, "Beacon Color");
}

void CEditBeaconDlg::OnInitDialog()
{
    // The colour callback stands for the whole beacon: without it nothing is read and the members
    // keep their defaults.
    if (!mBeacon.colour) return;
    // This must come before colour() is read, or the form would show the colour the beacon had
    // earlier.
    if (mBeacon.takeColourFromNearestAirport) mBeacon.takeColourFromNearestAirport();
    colour = mBeacon.colour();
    rotateRate = mBeacon.rotateRate ? mBeacon.rotateRate() : 0;
    UpdateData(false);
}

bool CEditBeaconDlg::OnOK()
{
    if (!UpdateData(true)) return false;
    if (mBeacon.apply) mBeacon.apply(colour, rotateRate);
    return true;
}

CEditAntennaDlg::CEditAntennaDlg(SAntennaAccess antenna) : CEditorDialog("Edit Antenna", 200, 80), mAntenna(std::move(antenna))
{
    addLabel("Top Angle", kLabelLeft, 8, 70, 18);
    addEdit(IDC_TOP_ANGLE, 72, 7, 130, 19);
    addLabel("Feet Per Segment", kLabelLeft, 26, 70, 36);
    addEdit(IDC_FEET, 72, 25, 130, 37);
    addSpin(IDC_FEET_SPIN, IDC_FEET, 131, 25, 141, 37);
    addLabel("Height", kLabelLeft, 44, 70, 54);
    addEdit(IDC_HEIGHT, 72, 43, 130, 55);
    addSpin(IDC_HEIGHT_SPIN, IDC_HEIGHT, 131, 43, 141, 55);
    addButton(toolkit::IDOK, "OK", true, 80, 62, 130, 76);
    addButton(toolkit::IDCANCEL, "Cancel", false, 140, 62, 190, 76);
    bindText(IDC_TOP_ANGLE, topAngle, "Top Angle");
    bindText(IDC_FEET, feetPerSegment, "Feet Per Segment");
    bindText(IDC_HEIGHT, height, "Height");
}

void CEditAntennaDlg::OnInitDialog()
{
    if (!mAntenna.height) return;
    setSpinRange(IDC_HEIGHT_SPIN, 0, 2000);
    setSpinRange(IDC_FEET_SPIN, 0, 1000);
    char text[64];
    // The cast drops the fraction, so a height of 149.9 shows as 149, while the top angle below
    // keeps two decimals.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(mAntenna.height()));
    height = text;
    std::snprintf(text, sizeof text, "%5.2f", mAntenna.topAngle ? mAntenna.topAngle() : 0.0);
    topAngle = text;
    std::snprintf(text, sizeof text, "%d", static_cast<int>(mAntenna.feetPerSegment ? mAntenna.feetPerSegment() : 0.0));
    feetPerSegment = text;
    UpdateData(false);
}

// Hands over all three fields, whichever one changed. std::atof takes the leading number and gives
// 0 for empty text; a null setter is skipped.
void CEditAntennaDlg::Apply()
{
    UpdateData(true);
    if (mAntenna.setHeight) mAntenna.setHeight(std::atof(height.c_str()));
    if (mAntenna.setTopAngle) mAntenna.setTopAngle(std::atof(topAngle.c_str()));
    if (mAntenna.setFeetPerSegment) mAntenna.setFeetPerSegment(std::atof(feetPerSegment.c_str()));
}

// A spin step reaches the antenna while the dialog is still open, without waiting for OK.
void CEditAntennaDlg::onSpin(int, int) { Apply(); }

bool CEditAntennaDlg::OnOK()
{
    Apply();
    return true;
}

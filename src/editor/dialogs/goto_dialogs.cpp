/*
 * Turns typed text into a place to go to. The position dialog keeps one position in two notations,
 * and mDegrees tells which of them is being edited; the other is recomputed from it on a switch
 * and on OK, so that GetPosition need only read the degree fields. FillFrom sets variables, not
 * controls, so it belongs before DoModal, which copies them out on opening. The airport dialog
 * chooses a database index by the length of the identifier and shows the name of the first record
 * found.
 */
#include "editor/dialogs/goto_dialogs.h"

#include "editor/app/edit_app.h"
#include "foundation/archives/keg_file.h"
#include "scenery/airports/airport.h"
#include "scenery/database/database.h"
#include "scenery/database/record_arrays.h"

#include <cmath>

namespace {

// The range check includes its upper bound, so the bound lies just under 60: 59.999 passes and 60
// is refused.
constexpr double kLastSeconds = 59.99999999;
// The poles and the date line: past them there is no globe.
constexpr double kMostLatitude = 90.0 * 3600.0;
// In seconds of arc these limits are 324000 for latitude and 648000 for longitude.
constexpr double kMostLongitude = 180.0 * 3600.0;
constexpr size_t kNameWidth = 40;

// Rows start at 20 and lie 14 apart, so row 4 starts at 76.
int gotoRowTop(int row) { return 20 + 14 * row; }

// Degrees, minutes and seconds of an amount of seconds.
void split(double all, uint32_t& degrees, uint32_t& minutes, double& seconds)
{
    // The casts cut off the fraction, and each step works on what is left: 3725.5 gives 1 degree,
    // 2 minutes and 5.5 seconds. The amount must not be negative, which the ranges of the two
    // seconds fields ensure.
    degrees = static_cast<uint32_t>(all / 3600.0);
    minutes = static_cast<uint32_t>((all - degrees * 3600.0) / 60.0);
    seconds = all - degrees * 3600.0 - minutes * 60.0;
}

}  // namespace

CGotoLatLonDialog::CGotoLatLonDialog() : CEditorDialog("Goto Lat/Lon Position", 250, 130)
{
    addRadio(IDC_DEGREES, "Degrees", 1, kLabelLeft, 6, 80, 16);
    addLabel("Latitude:", kLabelLeft, gotoRowTop(0), 50, gotoRowTop(0) + 10);
    addEdit(IDC_LAT_DEGREES, 52, gotoRowTop(0), 75, gotoRowTop(0) + 12);
    addSpin(1039, IDC_LAT_DEGREES, 76, gotoRowTop(0), 84, gotoRowTop(0) + 12);
    addEdit(IDC_LAT_MINUTES, 88, gotoRowTop(0), 108, gotoRowTop(0) + 12);
    addSpin(1040, IDC_LAT_MINUTES, 109, gotoRowTop(0), 117, gotoRowTop(0) + 12);
    addEdit(IDC_LAT_SECONDS, 121, gotoRowTop(0), 170, gotoRowTop(0) + 12);
    addSpin(1042, IDC_LAT_SECONDS, 171, gotoRowTop(0), 179, gotoRowTop(0) + 12);
    addCombo(IDC_NORTH_SOUTH, {"North", "South"}, 185, gotoRowTop(0), 243, gotoRowTop(0) + 12);
    addLabel("Longitude:", kLabelLeft, gotoRowTop(1), 50, gotoRowTop(1) + 10);
    addEdit(IDC_LON_DEGREES, 52, gotoRowTop(1), 75, gotoRowTop(1) + 12);
    addSpin(1050, IDC_LON_DEGREES, 76, gotoRowTop(1), 84, gotoRowTop(1) + 12);
    addEdit(IDC_LON_MINUTES, 88, gotoRowTop(1), 108, gotoRowTop(1) + 12);
    addSpin(1052, IDC_LON_MINUTES, 109, gotoRowTop(1), 117, gotoRowTop(1) + 12);
    addEdit(IDC_LON_SECONDS, 121, gotoRowTop(1), 170, gotoRowTop(1) + 12);
    addSpin(1054, IDC_LON_SECONDS, 171, gotoRowTop(1), 179, gotoRowTop(1) + 12);
    addCombo(IDC_EAST_WEST, {"East", "West"}, 185, gotoRowTop(1), 243, gotoRowTop(1) + 12);
    addRadio(IDC_SECONDS, "Seconds", 1, kLabelLeft, gotoRowTop(2) + 4, 80, gotoRowTop(2) + 14);
    addLabel("Latitude:", kLabelLeft, gotoRowTop(3) + 4, 50, gotoRowTop(3) + 14);
    addEdit(IDC_LAT_ALL_SECONDS, 52, gotoRowTop(3) + 4, 150, gotoRowTop(3) + 16);
    addLabel("Longitude:", kLabelLeft, gotoRowTop(4) + 4, 50, gotoRowTop(4) + 14);
    addEdit(IDC_LON_ALL_SECONDS, 52, gotoRowTop(4) + 4, 150, gotoRowTop(4) + 16);
    addButton(toolkit::IDOK, "Goto", true, 130, 110, 180, 124);
    addButton(toolkit::IDCANCEL, "Cancel", false, 190, 110, 240, 124);
    // Each field is checked by itself here, so 90 degrees 30 minutes passes; OnOK checks the sum.
    // Both groups are bound, so UpdateData takes the disabled one as well.
    bindUnsigned(IDC_LAT_DEGREES, latDegrees, "Latitude degrees", std::pair<uint32_t, uint32_t>{0, 90});
    bindUnsigned(IDC_LAT_MINUTES, latMinutes, "Latitude minutes", std::pair<uint32_t, uint32_t>{0, 59});
    bindDouble(IDC_LAT_SECONDS, latSeconds, "Latitude seconds", std::pair<double, double>{0.0, kLastSeconds});
    bindDouble(IDC_LAT_ALL_SECONDS, latAllSeconds, "Latitude in seconds", std::pair<double, double>{0.0, kMostLatitude});
    bindUnsigned(IDC_LON_DEGREES, lonDegrees, "Longitude degrees", std::pair<uint32_t, uint32_t>{0, 180});
    bindUnsigned(IDC_LON_MINUTES, lonMinutes, "Longitude minutes", std::pair<uint32_t, uint32_t>{0, 59});
    bindDouble(IDC_LON_SECONDS, lonSeconds, "Longitude seconds", std::pair<double, double>{0.0, kLastSeconds});
    bindDouble(IDC_LON_ALL_SECONDS, lonAllSeconds, "Longitude in seconds", std::pair<double, double>{0.0, kMostLongitude});
    bindIndex(IDC_NORTH_SOUTH, northSouth, "North/South");
    bindIndex(IDC_EAST_WEST, eastWest, "East/West");
}

namespace {

// Whole degrees, minutes and seconds of an angle in degrees; the seconds are
// kept to a thousandth so that 9'59.9999999" shows as 10'0".
void splitDegrees(double value, uint32_t& degrees, uint32_t& minutes, double& seconds)
{
    // The value must not be negative. Just under 10 degrees, say 9.99999999999, splits into 9, 59
    // and 59.99999996; rounding makes the seconds 60, and the two carries below turn that into 10,
    // 0 and 0. Without them the fields would fail their own ranges.
    degrees = static_cast<uint32_t>(value);
    const double minuteValue = (value - degrees) * 60.0;
    minutes = static_cast<uint32_t>(minuteValue);
    seconds = std::round((minuteValue - minutes) * 60.0 * 1000.0) / 1000.0;
    if (seconds >= 60.0) {
        seconds -= 60.0;
        ++minutes;
    }
    if (minutes >= 60) {
        minutes -= 60;
        ++degrees;
    }
}

}  // namespace

void CGotoLatLonDialog::FillFrom(const SPosition& position)
{
    double latitude = position.latitude / 3600.0;
    // The sign moves into the list, because the fields accept only amounts from 0 up.
    northSouth = latitude < 0.0 ? 1 : 0;
    if (latitude < 0.0) latitude = -latitude;
    double longitude = position.longitude / 3600.0;
    // Longitude counts eastward through the full circle, so 972000 seconds, or 270 degrees,
    // becomes 90 West. Exactly 180 stays East.
    eastWest = longitude > 180.0 ? 1 : 0;
    if (longitude > 180.0) longitude = std::fabs(longitude - 360.0);
    splitDegrees(latitude, latDegrees, latMinutes, latSeconds);
    splitDegrees(longitude, lonDegrees, lonMinutes, lonSeconds);
    FollowEditedGroup();
}

SPosition CGotoLatLonDialog::GetPosition() const
{
    // 45 degrees, 30 minutes and 15 seconds make 163815. Only entry 1 of a hemisphere list changes
    // the result, so a list with nothing chosen counts as North or East.
    double latitude = (latDegrees * 60.0 + latMinutes) * 60.0 + latSeconds;
    if (northSouth == 1) latitude = -latitude;
    double longitude = (lonDegrees * 60.0 + lonMinutes) * 60.0 + lonSeconds;
    // 1296000 is the full circle in seconds, which undoes the step in FillFrom: 90 West is 324000
    // and gives 972000 again.
    if (eastWest == 1) longitude = 1296000.0 - longitude;
    return SPosition(latitude, longitude, 0.0, 1);
}

void CGotoLatLonDialog::OnInitDialog()
{
    // The seconds spins are set to whole numbers from 0 to 59, while the fields themselves also
    // take fractions.
    setSpinRange(1039, 0, 90);
    setSpinRange(1040, 0, 59);
    setSpinRange(1042, 0, 59);
    setSpinRange(1050, 0, 180);
    setSpinRange(1052, 0, 59);
    setSpinRange(1054, 0, 59);
    setChecked(IDC_DEGREES, true);
    ShowGroup(true);
}

void CGotoLatLonDialog::ShowGroup(bool degrees)
{
    // This decides which group FollowEditedGroup reads from next, so any conversion from the old
    // group must be done before the call.
    mDegrees = degrees;
    for (int id : std::initializer_list<int>{IDC_LAT_DEGREES, IDC_LAT_MINUTES, IDC_LAT_SECONDS, IDC_LON_DEGREES,
                                             IDC_LON_MINUTES, IDC_LON_SECONDS,
                   1039, 1040, 1042, 1050, 1052, 1054})
        enable(id, degrees);
    enable(IDC_LAT_ALL_SECONDS, !degrees);
    enable(IDC_LON_ALL_SECONDS, !degrees);
}

void CGotoLatLonDialog::FollowEditedGroup()
{
    // Both groups hold amounts without a sign and share the two hemisphere lists, so those lists
    // need no conversion.
    if (mDegrees) {
        latAllSeconds = latDegrees * 3600.0 + latMinutes * 60.0 + latSeconds;
        lonAllSeconds = lonDegrees * 3600.0 + lonMinutes * 60.0 + lonSeconds;
    } else {
        split(latAllSeconds, latDegrees, latMinutes, latSeconds);
        split(lonAllSeconds, lonDegrees, lonMinutes, lonSeconds);
    }
}

void CGotoLatLonDialog::onClicked(int id)
{
    if (id != IDC_DEGREES && id != IDC_SECONDS) return;
    // The group left behind gives the position the other one shows.
    if (UpdateData(true)) {
        // mDegrees still names the group being left here. The second UpdateData then writes the
        // converted values into the controls.
        FollowEditedGroup();
        UpdateData(false);
    }
    // The switch is made even if a field was refused; nothing is converted then, and the controls
    // keep their texts.
    ShowGroup(id == IDC_DEGREES);
}

bool CGotoLatLonDialog::OnOK()
{
    if (!UpdateData(true)) return false;
    // In seconds mode this fills the degree fields that GetPosition reads later. In degree mode it
    // forms the sums tested below: 90 degrees 30 minutes gives 325800, which is over 324000.
    FollowEditedGroup();
    // Past the pole or the date line like any field out of range.
    if (latAllSeconds > kMostLatitude) {
        showErrorBox("Latitude: Please enter a position between 0 and 90 degrees.");
        return false;
    }
    if (lonAllSeconds > kMostLongitude) {
        showErrorBox("Longitude: Please enter a position between 0 and 180 degrees.");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- 3006

CGotoAirportIDDlg::CGotoAirportIDDlg() : CEditorDialog("Goto Airport By ID", 220, 70)
{
    addLabel("Airport Identifier", kLabelLeft, 7, 80, 17);
    addEdit(IDC_IDENTIFIER, 82, 6, 130, 18, 4);
    addButton(IDC_LOOKUP, "Lookup", false, 140, 5, 190, 19);
    addLabel("Airport Name", kLabelLeft, 27, 80, 37);
    addEdit(IDC_NAME, 82, 26, 213, 38);
    addButton(toolkit::IDOK, "Goto", true, 100, 50, 150, 64);
    addButton(toolkit::IDCANCEL, "Cancel", false, 160, 50, 210, 64);
    bindText(IDC_IDENTIFIER, identifier, "Airport Identifier", 4);
    bindText(IDC_NAME, name, "Airport Name");
    // Setting the name after binding it is enough, since the binding holds its address and DoModal
    // copies the text out on opening.
    name = "No Airport Found";
}

// Identifiers of one, two or more than four characters have no index, and FindAirport then fails
// without opening the table.
const char* CGotoAirportIDDlg::LookupIndex(const std::string& identifier)
{
    if (identifier.empty()) return "aprtname";
    if (identifier.size() == 3) return "aprtfaa";
    if (identifier.size() == 4) return "aprticao";
    return nullptr;
}

bool CGotoAirportIDDlg::FindAirport(const std::string& typedIdentifier, const std::string& typedName,
                                     SAirportRecord& record)
{
    // The tables keep identifiers and names in capitals.
    const std::string identifier = kegUpper(typedIdentifier.c_str());
    const std::string name = kegUpper(typedName.c_str());
    const char* index = LookupIndex(identifier);
    // An identifier takes precedence over the name when both are given.
    const std::string& key = identifier.empty() ? name : identifier;
    if (!index || key.empty()) return false;
    CDatabase table;
    table.OpenWithIndex("airport", index);
    bool found = false;
    if (table.isOpen() && table.hasIndex()) {
        // The record array is built on the table, so its block ends before the table is closed. Of
        // several matches only the first is read.
        const CAirportRecordArray records(table, table.Find(key.data(), static_cast<int32_t>(key.size())));
        found = records.GetAt(0, record);
    }
    table.Close();
    return found;
}

void CGotoAirportIDDlg::OnLookup()
{
    UpdateData(true);
    SAirportRecord record;
    std::string found;
    // The airport is a temporary, so its name is copied within the same expression. A record with
    // an empty name ends up as "No Airport Found" too.
    if (FindAirport(identifier, name, record)) found = std::string(CAirport(record).mName.getText()).substr(0, kNameWidth);
    name = found.empty() ? "No Airport Found" : found;
    UpdateData(false);
}

void CGotoAirportIDDlg::onCommand(int id)
{
    // A lookup refreshes the name and leaves the dialog open; only the other commands reach the
    // base, where OK can end it.
    if (id == IDC_LOOKUP) {
        OnLookup();
        return;
    }
    CEditorDialog::onCommand(id);
}

#pragma once
// The dialogs of the go-to commands: a latitude and longitude, given either
// as degrees, minutes and seconds or as seconds alone (dialog 3007), and an
// airport found by its identifier or name (dialog 3006).
#include "editor/dialogs/editor_dialog.h"
#include "foundation/geodesy/position.h"
#include "scenery/database/record_arrays.h"

#include <cstdint>
#include <string>

class CGotoLatLonDialog : public CEditorDialog {
public:
    enum {
        IDC_DEGREES = 1036, IDC_LAT_DEGREES = 1037, IDC_LAT_MINUTES = 1038, IDC_LAT_SECONDS = 1041,
        IDC_NORTH_SOUTH = 1043, IDC_SECONDS = 1044, IDC_LAT_ALL_SECONDS = 1045, IDC_LON_ALL_SECONDS = 1046,
        IDC_LON_DEGREES = 1049, IDC_LON_MINUTES = 1051, IDC_LON_SECONDS = 1053, IDC_EAST_WEST = 1055,
    };
    CGotoLatLonDialog();
    // The degree fields show the position: hemispheres by the signs, the
    // seconds to a thousandth (a carry of 60 goes into the next field), so
    // that the camera's own place passes the seconds' range.
    void FillFrom(const SPosition& position);
    // The position the degree fields name, at altitude 0.
    SPosition GetPosition() const;
    uint32_t latDegrees = 0, latMinutes = 0;
    double latSeconds = 0.0;
    double latAllSeconds = 0.0;
    uint32_t lonDegrees = 0, lonMinutes = 0;
    double lonSeconds = 0.0;
    double lonAllSeconds = 0.0;
    int32_t northSouth = -1;
    int32_t eastWest = -1;

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    void onClicked(int id) override;

private:
    // Shows one position in both groups, from the group being edited.
    void ShowGroup(bool degrees);
    // The group not being edited takes the position of the one edited.
    void FollowEditedGroup();
    bool mDegrees = true;
};

class CGotoAirportIDDlg : public CEditorDialog {
public:
    enum { IDC_LOOKUP = 1047, IDC_NAME = 1049, IDC_IDENTIFIER = 1118 };
    CGotoAirportIDDlg();
    std::string identifier;
    std::string name;
    // Looks the airport up by the fields: an empty identifier by the name,
    // three characters in the FAA index, four in the ICAO index; the name
    // becomes the first airport's name, or "No Airport Found".
    void OnLookup();
    // The index a lookup with these fields uses, null for none.
    static const char* LookupIndex(const std::string& identifier);
    // The first airport of the table "airport" that the identifier (or, for
    // an empty identifier, the name) finds in any case of letters; false
    // when none.
    static bool FindAirport(const std::string& identifier, const std::string& name, SAirportRecord& record);

protected:
    void onCommand(int id) override;
};

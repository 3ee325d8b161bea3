#pragma once
// Converting a USGS one-degree DEM into the RAS grid the terrain commands
// read, and the dialog that asks for the two files.
#include "editor/dialogs/editor_dialog.h"

#include <string>

// The RAS name that stands for an empty destination: the source with the
// extension of its last component replaced by ".ras" (or ".ras" appended).
std::string defaultRasName(const std::string& source);

// Converts the DEM `source` into the RAS `destination` (empty: the default
// name), drawing the share of profiles done. 1 when converted; 0 when a file
// does not open or the DEM is short or malformed. The RAS is written beside
// its target and put in place only when the whole grid was read, so a
// failure leaves no RAS and an older one untouched.
int convertUSGSDem(const std::string& source, const std::string& destination);

// Dialog 3034 "USGS 1-degree DEM Converter". Both fields start empty each
// time.
class CUSGS1DegDialog : public CEditorDialog {
public:
    enum { IDC_BROWSE_SOURCE = 1124, IDC_DESTINATION = 1125, IDC_BROWSE_DESTINATION = 1126, IDC_SOURCE = 1127 };
    CUSGS1DegDialog();
    std::string source;
    std::string destination;

    void OnBrowseSource() { Browse(false, source); }
    void OnBrowseDestination() { Browse(true, destination); }

protected:
    // Converts when both fields are filled and tells how it went.
    bool OnOK() override;
    void onCommand(int id) override;

private:
    // A file dialog whose answer fills the field; Cancel empties it.
    void Browse(bool save, std::string& field);
};

/*
 * Turns a USGS one-degree DEM file into a RAS grid, and runs the dialog that asks for both paths.
 * The dialog copies its edit fields into source and destination, then hands them to
 * convertUSGSDem. That function maps the source, reads the whole grid while drawing progress, and
 * commits the output last. Failures come back as 0, which the dialog turns into an error box.
 */
#include "editor/terrain/dem_conversion.h"

#include "editor/terrain/terrain_progress.h"
#include "platform/mapped_file.h"
#include "platform/message_box.h"
#include "platform/replace_file.h"
#include "shell/app/document.h"
#include "tools/dem_reader.h"
#include "tools/demgrid.h"
#include "tools/tool_names.h"

#include <cstdio>

namespace {

constexpr int kFieldRight = 250;

}  // namespace

std::string defaultRasName(const std::string& source) { return tools::replaceExtension(source, ".ras"); }

int convertUSGSDem(const std::string& source, const std::string& destination)
{
    const std::string target = destination.empty() ? defaultRasName(source) : destination;
    platform::MappedFile dem;
    // The source is mapped before the output is created, so a missing source returns without
    // starting a pending file.
    if (!tools::mapFileBytes(source, dem)) return 0;
    platform::PendingFile ras;
    if (!ras.create(tools::hostPath(target))) return 0;
    tools::SDemGrid grid;
    try {
        grid = tools::readDemGrid(dem.bytes(), [](int profile, const tools::SDemGrid& partial) {
            char percent[32];
            // Whole-number share of the profiles: 300 of 1200 gives 25%. A header with no samples
            // shows 0 instead of dividing by zero.
            std::snprintf(percent, sizeof percent, "%d%% complete", partial.header.samples > 0 ? 100 * profile / partial.header.samples : 0);
            showProgressLines("Converting 1-degree USGS DEM file...", percent, progressMiddle());
        });
    } catch (const tools::CDemError&) {
        return 0;  // the pending file goes, no half grid is left
    }
    if (!tools::writeDemRas(grid, ras) || !ras.commit()) return 0;
    return 1;
}

CUSGS1DegDialog::CUSGS1DegDialog() : CEditorDialog("USGS 1-degree DEM Converter", 260, 104)
{
    addLabel("Source USGS 1-degree (uncompressed) DEM file path", kLabelLeft, 7, kFieldRight, 17);
    addEdit(IDC_SOURCE, kLabelLeft, 19, 196, 31);
    addButton(IDC_BROWSE_SOURCE, "Browse...", false, 200, 18, kFieldRight, 32);
    addLabel("Destination .RAS elevation file path", kLabelLeft, 40, kFieldRight, 50);
    addEdit(IDC_DESTINATION, kLabelLeft, 52, 196, 64);
    addButton(IDC_BROWSE_DESTINATION, "Browse...", false, 200, 51, kFieldRight, 65);
    addButton(toolkit::IDOK, "Convert", true, 140, 80, 190, 94);
    addButton(toolkit::IDCANCEL, "Cancel", false, 200, 80, kFieldRight, 94);
    bindText(IDC_SOURCE, source, "Source");
    bindText(IDC_DESTINATION, destination, "Destination");
}

void CUSGS1DegDialog::Browse(bool save, std::string& field)
{
    // What was typed in the other field survives the refresh below.
    UpdateData(true);
    std::optional<std::string> chosen;
    // Without a hook nothing is chosen, which empties the field just as Cancel does.
    if (gFileDialogHook) chosen = gFileDialogHook(save, "");
    field = chosen.value_or(std::string());
    UpdateData(false);
}

void CUSGS1DegDialog::onCommand(int id)
{
    if (id == IDC_BROWSE_SOURCE) return OnBrowseSource();
    if (id == IDC_BROWSE_DESTINATION) return OnBrowseDestination();
    CEditorDialog::onCommand(id);
}

bool CUSGS1DegDialog::OnOK()
{
    // The dialog closes first: the conversion draws over the whole frame.
    end(toolkit::IDOK);
    // The strings hold what was last copied from the edits, so they are refreshed before the test.
    // If either is empty the dialog still closes, with no conversion and no message; the default
    // RAS name is therefore not used from here.
    UpdateData(true);
    if (source.empty() || destination.empty()) return true;
    if (convertUSGSDem(source, destination))
        platform::showMessageBox("Success", "USGS 1-degree DEM file successfully converted.",
                                 platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None, false);
    else
        platform::showMessageBox("Error", "An error occurred. Unable to convert USGS 1-degree DEM file.",
                                 platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None, false);
    return true;
}

// The Goto menu: the camera object jumps to a latitude and longitude or to an
// airport of the navigation database, and its place is stored as the
// editor's start position.
#include "editor/app/edit_app.h"

#include "editor/dialogs/goto_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/streams/counting_stream.h"
#include "foundation/streams/memory_stream.h"
#include "globe/globe.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/world_globals.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int kNoAirportFound = 10000;
constexpr const char* kStartPositionPath = "system\\editor.sav";

}  // namespace

// The origin and the globe follow at once, so the ground there is loaded
// before the next frame, which puts the camera object on it.
void moveCameraObjectTo(const SPosition& place)
{
    if (!gCameraObject) return;
    gCameraObject->SetPosition(place);
    if (gLatLon) gLatLon->SetOrigin(place);
    if (gGlobe) gGlobe->SetViewerPosition(place);
}

void CEditApp::OnGotoLatLon()
{
    dropObjectToMove();
    CGotoLatLonDialog dialog;
    if (gCameraObject) dialog.FillFrom(gCameraObject->GetPosition());
    if (dialog.DoModal() != toolkit::IDOK) return;
    moveCameraObjectTo(dialog.GetPosition());
}

void CEditApp::OnGotoAirport()
{
    if (!gLatLon) raiseException("gLatLon != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    CGotoAirportIDDlg dialog;
    if (dialog.DoModal() != toolkit::IDOK) return;
    dropObjectToMove();
    SAirportRecord record;
    if (!CGotoAirportIDDlg::FindAirport(dialog.identifier, dialog.name, record)) {
        ErrorBoxFromResource(kNoAirportFound);
        return;
    }
    const CAirport airport(record);
    SPosition place = airport.GetPosition();
    place.altitude = airport.GetElevation();
    place.flag = 1;
    moveCameraObjectTo(place);
}

void CEditApp::OnSetDefaultEditorPosition()
{
    if (!gCameraObject) return;
    // Written whole to a temporary file and renamed, so that a failed write
    // keeps the start position there was.
    CCountingStream counting('levl', true, kTextStream);
    gCameraObject->WriteObject(counting, nullptr, nullptr);
    CMemoryStream text(counting.GetCount() + 1, 'levl', true, kTextStream);
    gCameraObject->WriteObject(text, nullptr, nullptr);
    const std::string_view bytes(text.GetBuffer(), static_cast<size_t>(text.GetPosition()));
    errno = 0;
    if (!platform::replaceFileContents(platform::resolvePath(kStartPositionPath), bytes)) {
        const int fault = errno;
        ErrorBox(std::string("Unable to write ") + kStartPositionPath + ": " +
                 (fault ? std::strerror(fault) : "the file could not be replaced."));
    }
}

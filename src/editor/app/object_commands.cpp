// The Models menu and the name prompt: placing static models and custom
// objects as the object to move, and copying, renaming, deleting and
// grounding scenery objects.
#include "editor/app/edit_app.h"

#include "editor/app/editor_commands.h"
#include "editor/browser/model_browser_window.h"
#include "editor/dialogs/edit_scenery_dlg.h"
#include "editor/dialogs/object_dialogs.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/edit_object.h"
#include "editor/objects/object_to_move.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_file.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/memory_stream.h"
#include "globe/globe.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/document.h"
#include "shell/controls/key_manager.h"
#include "shell/devices/mouse_device.h"
#include "sim/situation.h"
#include "sim/objects/airport_beacon.h"
#include "sim/situation_hooks.h"

#include <algorithm>
#include <memory>

namespace {

// The description a new static model object reads itself from.
constexpr int32_t kDescriptionSize = 1024;
constexpr uint32_t kLeftButton = 1;

// The file name of a path: the file dialog gives host paths, so either
// separator ends the folder part.
std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of a path's file name with its dot; empty without one.
std::string extensionOf(const std::string& path)
{
    // The folder part is cut first, so that a dot in a folder's name does not count: "v1.2/tower"
    // has no extension, "v1.2/tower.bin" has ".bin".
    const std::string name = fileNameOf(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Walks the whole world and compares the names of model objects exactly, letter case included.
// Objects that are no model objects are passed over, and without a situation no name counts as
// used.
bool nameInUse(const std::string& name)
{
    if (!gSituation) return false;
    CWorldObjectIter walk(gSituation->GetWorldObjects());
    while (CWorldObject* object = walk.next()) {
        const CModelObject* model = asModelObject(object);
        if (model && name == model->GetName().getText()) return true;
    }
    return false;
}

// Null when there is no instance factory or when what it made is not a world object; the latter is
// deleted here, so nothing is left for the caller to free. An object returned belongs to the
// caller until it is added to the situation.
CWorldObject* createWorldObject(uint32_t subType)
{
    if (!gInstance) return nullptr;
    CStreamableObject* made = gInstance->CreateInstance('wobj', subType);
    auto* object = dynamic_cast<CWorldObject*>(made);
    if (!object) delete made;
    return object;
}

// The object reads its name (when given) and its one model from a
// description in memory: false, with the fault, when it refuses it.
bool describeModelObject(CWorldObject& object, const std::string* name, const std::string& modelFile,
                         std::string& fault)
{
    // The description is written as text and read back from the same stream, so the object is set
    // up by the reader that also serves files. The text has to fit the size reserved for it.
    CMemoryStream stream(kDescriptionSize, 'sveh', false, kTextStream);
    // Two nested blocks: the outer one is the object, the inner one, after 'mmgr', holds its
    // single model. Each 'bgno' needs its 'endo', so a tag added here must stay inside the block
    // it belongs to.
    stream.WriteTag('bgno');
    if (name) {
        stream.WriteTag('name');
        stream.WriteLine(name->c_str());
    }
    stream.WriteTag('mmgr');
    stream.WriteTag('bgno');
    stream.WriteTag('modl');
    stream.WriteTagValue('comp');
    stream.WriteLine(modelFile.c_str());
    stream.WriteTag('endo');
    stream.WriteTag('endo');
    // Writing left the position behind the last tag; reading has to start at the first.
    stream.Rewind();
    return readStreamObject(object, stream, fault);
}

// The object to move, when it is a model object.
CModelObject* movedModel() { return asModelObject(gMoveObject); }

}  // namespace

// Asks until the user gives a usable name or cancels. A refused text is shown again in the next
// dialog, so it can be corrected rather than retyped. Messages go through tell, which lets the
// caller choose how they appear. On success name holds the new name; on cancel it is emptied and
// the result is false, so a caller that needs the old name must keep its own copy.
bool askUniqueObjectName(std::string& name, void (*tell)(const std::string& text))
{
    std::string shown = name.substr(0, kObjectNameLength);
    for (;;) {
        CModifySceneryObjectName dialog;
        dialog.name = shown;
        if (dialog.DoModal() != toolkit::IDOK) {
            name.clear();
            return false;
        }
        // Cut to length before the checks, so that the name compared is the one handed back. Two
        // long texts that differ just beyond the limit count as the same name.
        shown = dialog.name.substr(0, kObjectNameLength);
        if (shown.empty()) {
            tell("ERROR: You must specify a name.");
            continue;
        }
        if (nameInUse(shown)) {
            tell("ERROR: Object name already exists, enter a different name.");
            continue;
        }
        name = shown;
        return true;
    }
}

bool CEditApp::AskObjectName(std::string& name)
{
    return askUniqueObjectName(name, [](const std::string& text) { showErrorBox(text); });
}

// Makes a model object from the file name and the object name, puts it in the world and makes it
// the object to move. The name is taken as given: checking that it is unique is left to the
// caller, as PlaceStaticModelFromFile does through AskObjectName.
void CEditApp::PlaceStaticModel(const std::string& path, const std::string& objectName)
{
    if (!gSituation) raiseException("gSituation != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    // The description gets the bare file name in upper case; the folder is dropped. The full path
    // is kept for the error messages.
    const std::string modelFile = kegUpper(fileNameOf(path).c_str());
    // A dark object left behind by the blinking would stay invisible and
    // out of the object list.
    dropObjectToMove();
    CWorldObject* object = createWorldObject('mobj');
    if (!object) {
        ErrorBox("Unable to open scenery object file: " + path);
        return;
    }
    std::string fault;
    if (!describeModelObject(*object, &objectName, modelFile, fault)) {
        // Not yet in the situation, so it is still this method's to delete. After AddWorldObject
        // below it must not be deleted here.
        delete object;
        ErrorBox("Unable to open scenery object file: " + path + "\n" + fault);
        return;
    }
    object->Initialize();
    gSituation->AddWorldObject(object);
    gMoveObject = object;
    object->SetGestalt(kGestaltScenery);
    // The object starts at the camera object's place, turned the same way, and is put on the
    // ground afterwards, since the ground height depends on that place. The angles are copied when
    // both are model objects.
    if (gCameraObject) {
        object->SetPosition(gCameraObject->GetPosition());
        CModelObject* model = asModelObject(object);
        CModelObject* camera = asModelObject(gCameraObject);
        if (model && camera && object != gCameraObject) model->SetAngles(camera->GetAngles());
    }
    object->SnapToGround();
    object->ToggleGestalt(kGestaltVisible);
    RefreshInfoWindows();
}

// Repeats the file dialog after an empty name or a wrong extension, and leaves the loop on cancel
// or once a file was accepted, even if the name prompt is then cancelled. The scenery dialog and
// the main window are brought up to date in all of these cases.
void CEditApp::PlaceStaticModelFromFile()
{
    dropObjectToMove();
    for (;;) {
        // Without a file dialog hook this counts as a cancel, which also keeps the loop from
        // running on.
        const std::optional<std::string> chosen = gFileDialogHook ? gFileDialogHook(false, "models\\") : std::nullopt;
        if (!chosen) break;
        if (chosen->empty()) {
            ErrorBox("Empty filename.");
            continue;
        }
        const std::string extension = extensionOf(*chosen);
        if (extension != ".bin") {
            ErrorBox("Invalid scenery object extension: " + extension);
            continue;
        }
        std::string name;
        if (AskObjectName(name)) PlaceStaticModel(*chosen, name);
        break;
    }
    RefreshSceneryDialog();
    ActivateMainWindow();
}

void CEditApp::OnPlaceStaticModelBrowser()
{
    dropObjectToMove();
    openModelBrowser();
}

void CEditApp::OnPlaceStaticModelFile()
{
    dropObjectToMove();
    PlaceStaticModelFromFile();
}

// Places a windsock or a beacon, set up in one of three ways by the dialog's file entry: left
// empty, the object is used as it was created; a name without extension is an object description
// in the world folder; a name with an extension is a model file, wrapped in a description in
// memory.
void CEditApp::OnPlaceCustomModel()
{
    if (!gSituation) raiseException("gSituation != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    dropObjectToMove();
    CAddSceneryDlg dialog;
    dialog.objectType = 0;
    if (dialog.DoModal() == toolkit::IDOK) {
        enum class EInit { kNone, kModelFile, kObjectFile };
        // Upper case first, so that "lamp.bin" meets the ".BIN" test below. An entry "lamp"
        // becomes "LAMP.SVH".
        std::string init = kegUpper(dialog.initFile.c_str());
        EInit kind = EInit::kNone;
        if (!init.empty()) {
            const std::string extension = extensionOf(init);
            if (extension.empty()) {
                init += ".SVH";
                kind = EInit::kObjectFile;
            } else {
                // A model file only makes a beacon.
                if (extension == ".BIN" && dialog.objectType != 0) return;
                kind = EInit::kModelFile;
            }
        }
        // Type 1 is the windsock; any other value makes a beacon.
        const bool windsock = dialog.objectType == 1;
        CWorldObject* object = createWorldObject(windsock ? 'wdsk' : 'becn');
        if (!object) {
            platform::showMessageBox("", "Unable to open scenery object file.", platform::MessageBoxButtons::Ok,
                                     platform::MessageBoxIcon::None, false);
        } else {
            std::string fault;
            bool made = true;
            if (kind == EInit::kModelFile) {
                made = describeModelObject(*object, nullptr, fileNameOf(init), fault);
            } else if (kind == EInit::kObjectFile) {
                CKegFileStream file("world", init.c_str(), "rb", 'sveh', false, kTextStream);
                // The object is read just when the file opened. For a file that did not open,
                // fault therefore stays empty, and that is what the message below depends on.
                made = file.IsOpen() && readStreamObject(*object, file, fault);
                file.Close();
            }
            if (!made) {
                // A file that does not open is no fault of the user's; a
                // broken one is told.
                delete object;
                if (!fault.empty()) ErrorBox("world\\" + init + ": " + fault);
            } else {
                object->Initialize();
                gSituation->AddWorldObject(object);
                gMoveObject = object;
                object->SetGestalt(kGestaltScenery);
                // No name is asked for here and none is checked, so several objects can be called
                // "Beacon".
                if (CModelObject* model = asModelObject(object)) model->SetName(windsock ? "Windsock" : "Beacon");
                RefreshInfoWindows();
            }
        }
    }
    RefreshSceneryDialog();
    ActivateMainWindow();
}

// Moves the camera object to the object to move, not the other way round. The stored offset is
// reset along with it, as it belonged to the camera's former place.
void CEditApp::OnCenterViewOnObject()
{
    if (!gMoveObject || !gCameraObject) return;
    gCameraObject->SetPosition(gMoveObject->GetPosition());
    gMoveObjectOffset = SVector();
}

void CEditApp::OnDropSelectedObject()
{
    dropObjectToMove();
    // The list showed the object where it was picked up; it now stays where
    // it was dropped.
    RefreshSceneryDialog();
}

void CEditApp::OnCopySelectedObject()
{
    if (!gMoveObject) return;
    std::string name;
    if (const CModelObject* model = movedModel()) name = model->GetName().getText();
    // The prompt starts with the original's name. While the original is in the world that name is
    // in use, so the user has to change it. A cancel returns before the drop, and the original
    // stays the object to move.
    if (!AskObjectName(name)) return;
    // Kept before the drop, after which gMoveObject can no longer be relied on to name the
    // original.
    CWorldObject* original = gMoveObject;
    dropObjectToMove();
    CWorldObject* copy = original->Clone();
    CModelObject* model = asModelObject(copy);
    // A clone that is no model object cannot take the name. It is deleted before it enters the
    // world, and the original remains dropped.
    if (!model) {
        delete copy;
        return;
    }
    copy->SetSceneryFileIndex(0);
    copy->SetGestalt(kGestaltScenery);
    model->SetName(name.c_str());
    if (gSituation) gSituation->AddWorldObject(copy);
    gMoveObject = copy;
    copy->SnapToGround();
    copy->SetGestalt(kGestaltVisible);
    RefreshSceneryDialog();
}

void CEditApp::OnRenameSelectedObject()
{
    CModelObject* model = movedModel();
    if (!model) return;
    std::string name = model->GetName().getText();
    // The prompt empties its argument on cancel; that is this local copy, so the object keeps its
    // name.
    if (!AskObjectName(name)) return;
    model->SetName(name.c_str());
    // Saved at once, after the new name is set, so that the file gets the new name and not the old
    // one.
    saveSceneryFileOf(*model);
    RefreshSceneryDialog();
}

void CEditApp::OnDeleteSelectedObject()
{
    // The local pointer carries the object past the clearing of gMoveObject to its removal below.
    CWorldObject* object = gMoveObject;
    if (!object) return;
    // Forgotten first: the object is gone when the drop runs.
    gMoveObject = nullptr;
    dropObjectToMove();
    if (gSituation) gSituation->RemoveWorldObject(object, true);
    RefreshSceneryDialog();
}

// Snaps scenery objects to the ground around one globe tile, which the dialog offers as the tile
// under the camera object. The viewer is moved to the tile's centre for the work and put back at
// the end, so a step that needs that tile's ground belongs between the two SetViewerPosition
// calls.
void CEditApp::OnSnapObjectsToGround()
{
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    dropObjectToMove();
    const SPosition camera = gCameraObject ? gCameraObject->GetPosition() : SPosition();
    CSnapObjectsDialog dialog;
    dialog.globeX = CGlobe::GlobeTileX(camera);
    dialog.globeZ = CGlobe::GlobeTileZ(camera);
    if (dialog.DoModal() != toolkit::IDOK) return;
    SPosition first;
    SPosition second;
    CGlobe::GetGlobeTileCorner(first, dialog.globeX, dialog.globeZ);
    // The near corner of the diagonal neighbour is the far corner of this tile.
    CGlobe::GetGlobeTileCorner(second, dialog.globeX + 1, dialog.globeZ + 1);
    // Where longitudes wrap, the plain difference is a full turn off, and the loops bring it back
    // within 648000 either way. From 644000 to -648000 it is -1292000, which becomes 4000, so the
    // centre lies at 646000. Averaging the two longitudes would give -2000, on the other side of
    // the globe.
    double span = second.longitude - first.longitude;
    while (span > 648000.0) span -= 1296000.0;
    while (span < -648000.0) span += 1296000.0;
    SPosition centre = first;
    centre.latitude = (first.latitude + second.latitude) / 2.0;
    centre.longitude = first.longitude + span / 2.0;
    centre.altitude = 0.0;
    // Makes the globe load the ground around the tile, which the snapping relies on.
    gGlobe->SetViewerPosition(centre);
    if (gSceneryManager) gSceneryManager->SnapAllToGround();
    gGlobe->SaveHalfTiles(1);
    gGlobe->SetViewerPosition(camera);
}

// Reads the mouse state anew at each call. The object follows the mouse while the left button and
// Shift are both held; once either is released, or without a mouse device, the drag is ended.
void CEditApp::DragObjectUnderMouse()
{
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
    if (gMouseInputDevice) gMouseInputDevice->GetState(&x, &y, &buttons);
    if (!gMouseInputDevice || !(buttons & kLeftButton) || !gKeyManager.IsShiftDown()) {
        gMoveObjectDrag = 0;
        return;
    }
    SPosition ground;
    // ScreenToGround can fail, for instance when the point shows no ground; the object then stays
    // where it is.
    if (gSituation && gSituation->ScreenToGround(x, y, ground)) placeObjectToMoveAt(ground);
}

namespace {

// What the beacon dialog reaches of an airport beacon; nothing of any other object.
SBeaconAccess beaconAccessOf(CWorldObject& object)
{
    // Returned with its functions unset for an object that is no airport beacon, so the user of
    // the result must test them before calling.
    SBeaconAccess access;
    auto* beacon = dynamic_cast<CAirportBeacon*>(&object);
    if (!beacon) return access;
    access.takeColourFromNearestAirport = [beacon] { beacon->SetLensFromAirport(); };
    access.rotateRate = [beacon] { return beacon->GetTurnRate(); };
    access.colour = [beacon] { return beacon->GetLensSequence(); };
    // False tells the dialog that nothing was changed.
    access.apply = [beacon](int32_t colour, int32_t rotateRate) {
        // The dialog may outlive the beacon's turn as the object to move.
        if (gMoveObject != beacon) return false;
        // A negative colour leaves the lens as it is; the turn rate is set in either case.
        if (colour >= 0) beacon->SetLensSequence(colour);
        beacon->SetTurnRate(rotateRate);
        return true;
    };
    return access;
}

}  // namespace

// Binds the menu's command numbers to the methods of CEditApp, those of the Goto menu included,
// and hands the situation and the beacon dialog their ways into the editor. A new command needs
// its entry here to be reached by its number.
void installObjectCommands()
{
    installEditorCommands({
            {40079, &CEditApp::OnPlaceStaticModelBrowser}, {40024, &CEditApp::OnPlaceStaticModelFile},
            {40072, &CEditApp::OnPlaceCustomModel},        {40078, &CEditApp::OnCenterViewOnObject},
            {40074, &CEditApp::OnDropSelectedObject},      {40076, &CEditApp::OnCopySelectedObject},
            {40075, &CEditApp::OnRenameSelectedObject},    {40077, &CEditApp::OnDeleteSelectedObject},
            {40053, &CEditApp::OnSnapObjectsToGround},     {40030, &CEditApp::OnGotoLatLon},
            {40031, &CEditApp::OnGotoAirport},             {40067, &CEditApp::OnSetDefaultEditorPosition},
    });
    // Through these pointers the situation's code can select, move and forget the object to move
    // without depending on the editor.
    gSituationHooks.selectClickedObject = &selectObjectToMove;
    gSituationHooks.moveSelectedObjectTo = &moveSelectedObjectTo;
    gSituationHooks.forgetSelectedObject = &forgetObjectToMove;
    gBeaconAccess = &beaconAccessOf;
}

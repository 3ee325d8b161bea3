/*
 * Shows the situation's named, visible model objects in a sorted list and lets the user pick one
 * up, move the camera to it, or rename, copy, delete and tune it. The rows hold only text, so a
 * handler turns the selected name back into an object by walking the situation again. gMoveObject,
 * the object being moved, is shared with the rest of the program and read by most handlers here.
 * FillList rebuilds the rows and ends in Refresh, which updates the moved object's row and decides
 * which buttons work. Renaming, a new detail level and the name label are written to the object's
 * scenery file at once.
 */
#include "editor/dialogs/edit_scenery_dlg.h"

#include "editor/dialogs/dialog_text.h"
#include "editor/dialogs/object_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "foundation/text/vrk_str.h"
#include "globe/globe.h"
#include "platform/message_box.h"
#include "scenery/objects/antenna.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "sim/situation.h"

#include <algorithm>
#include <cstdio>

bool CEditSceneryDlg::sShowNames = false;
// Supplies the access the beacon dialog works through. While no function is set here, OnEdit opens
// that dialog with a default SBeaconAccess.
std::function<SBeaconAccess(CWorldObject& beacon)> gBeaconAccess;

namespace {

// Buttons sit in slots 50 wide: slot i starts at 4 + 50 * i, so the seventh runs from 304 to 350.
// The first row spans 4 to 17 vertically and the second 20 to 33, which leaves the list to start
// at 37.
constexpr int kLeft = 4;
constexpr int kButtonWidth = 46;
constexpr int kButtonStep = 50;
constexpr int kRowOne = 4;
constexpr int kRowTwo = 20;
constexpr int kButtonHeight = 13;
constexpr int kListTop = 37;
constexpr int kWidth = 365;
constexpr int kHeight = 150;
// Ground tiles along a globe tile.
constexpr int kGroundTilesPerGlobeTile = 64;
// The levels the detail dialog's four choices stand for.
constexpr int32_t kDetailLevels[] = {0, 1, 3, 5};

// A plain message box with an OK button.
void tell(const std::string& text)
{
    platform::showMessageBox("", text, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None, true);
}

// Gives an empty string for an object that is not a model object, the same result as for a model
// with an empty name.
std::string nameOf(CWorldObject& object)
{
    const CModelObject* model = asModelObject(&object);
    return model ? std::string(model->GetName().getText()) : std::string();
}

// The first object of the situation with that name (with `last`, the last).
CWorldObject* findByName(const std::string& name, bool last = false)
{
    // An empty name finds nothing, so a handler that goes on without a selected row ends up with
    // null here instead of with an unnamed object.
    if (!gSituation || name.empty()) return nullptr;
    CWorldObject* found = nullptr;
    CWorldObjectIter walk(gSituation->GetWorldObjects());
    while (CWorldObject* object = walk.next()) {
        // Because other kinds of object are passed over, callers may use asModelObject on the
        // result without testing it for null.
        if (!asModelObject(object) || nameOf(*object) != name) continue;
        found = object;
        if (!last) break;
    }
    return found;
}

// The moved object is let go: shown again and forgotten.
void releaseMovedObject() { dropObjectToMove(); }

// The camera object takes the object's place (and, for another object than
// itself, its attitude).
void moveCameraToObject(CWorldObject& object)
{
    if (!gCameraObject) return;
    // Starts from the camera's own position and replaces three fields, so whatever else SPosition
    // carries stays the camera's.
    SPosition place = gCameraObject->GetPosition();
    place.latitude = object.GetPosition().latitude;
    place.longitude = object.GetPosition().longitude;
    place.altitude = object.GetPosition().altitude;
    gCameraObject->SetPosition(place);
    CModelObject* camera = asModelObject(gCameraObject);
    CModelObject* model = asModelObject(&object);
    if (camera && model && &object != gCameraObject) camera->SetAngles(model->GetAngles());
}

}  // namespace

CEditSceneryDlg::CEditSceneryDlg() : CStandardForm("Scenery Object Options", kWidth, kHeight)
{
    const int rowOne[] = {IDC_ADD, IDC_EDIT, IDC_DROP, IDC_JUMP, IDC_NAMES};
    const char* rowOneText[] = {"Add", "Edit", "Drop", "Jump 2 Loc", "Names"};
    for (int i = 0; i < 5; ++i)
        addButton(rowOne[i], rowOneText[i], false, kLeft + i * kButtonStep, kRowOne,
                  kLeft + i * kButtonStep + kButtonWidth, kRowOne + kButtonHeight);
    // Fills the two slots the first row has left, 254 to 350, and so ends flush with the seventh
    // button below it.
    addCombo(IDC_COLOUR,
             {"white", "black", "grey", "red", "green", "yellow", "light white", "light black", "light green",
              "light yellow"},
             kLeft + 5 * kButtonStep, kRowOne, kLeft + 7 * kButtonStep - 4, kRowOne + kButtonHeight);
    // The ids and captions are matched by index, so a new button has to go into both arrays at the
    // same place, and the loop count has to grow with them.
    const int rowTwo[] = {IDC_GROUND, IDC_RE_ORIENT, IDC_RENAME, IDC_COPY, IDC_DELETE, IDC_DETAIL, IDC_SEE_NAME};
    const char* rowTwoText[] = {"Ground", "Re-Orient", "Rename", "Copy", "Delete", "Detail", "See Name"};
    for (int i = 0; i < 7; ++i)
        addButton(rowTwo[i], rowTwoText[i], false, kLeft + i * kButtonStep, kRowTwo,
                  kLeft + i * kButtonStep + kButtonWidth, kRowTwo + kButtonHeight);
    addList(IDC_LIST,
            {{"Name", 150}, {"Latitude", 65}, {"Longitude", 65}, {"Elev.", 55}, {"Globe", 65}, {"Tile", 65},
             {"Detail", 65}, {"Flags", 65}},
            kLeft, kListTop, kWidth - kLeft, kHeight - 4);
    setSelection(IDC_COLOUR, 0);
    FillList();
}

const char* CEditSceneryDlg::DetailText(int32_t level)
{
    switch (level) {
    case 0: return "None";
    case 1: return "Sparse";
    case 3: return "Normal";
    case 5: return "Complex";
    default: return "???";
    }
}

// An object that is not visible is left out, which is why code that lists a blinking or freshly
// changed object sets the visible bit first. An empty name still passes here, so that FillList can
// notice and report it.
bool CEditSceneryDlg::IsListed(CWorldObject& object)
{
    if (!object.TestGestalt(kGestaltModelObject) || !object.TestGestalt(kGestaltVisible)) return false;
    if (object.TestGestalt(kGestaltTraffic)) return false;
    const std::string name = nameOf(object);
    return name != "NO-NAME";
}

// The cells must keep the order of the columns set up in the constructor, since Refresh and the
// name lookups pick them by column index. The elevation is the globe's at that place, not the
// object's altitude, and reads 0.00 when there is no globe.
std::vector<std::string> CEditSceneryDlg::RowOf(CWorldObject& object)
{
    const SPosition& place = object.GetPosition();
    VRKStr latitude;
    VRKStr longitude;
    place.FormatLatitude(latitude, false);
    place.FormatLongitude(longitude, false);
    const double elevation = gGlobe ? gGlobe->GetElevation(place, false) : 0.0;
    const int globeX = CGlobe::GlobeTileX(place);
    const int globeZ = CGlobe::GlobeTileZ(place);
    // Turns the ground tile index into one counted from the edge of its globe tile. With globe
    // tile 10 and ground index 650, 650 - 64 * 10 gives 10, shown as "010".
    const int tileX = CGlobe::GroundTileIndexX(place) - kGroundTilesPerGlobeTile * globeX;
    const int tileZ = CGlobe::GroundTileIndexZ(place) - kGroundTilesPerGlobeTile * globeZ;
    return {nameOf(object).substr(0, kObjectNameLength),
            latitude.getText(),
            longitude.getText(),
            formatNumber("%5.2f", elevation),
            formatTilePair(globeX, globeZ),
            formatTilePair(tileX, tileZ),
            DetailText(object.GetDetailLevel()),
            object.TestGestalt(kGestaltNameLabel) ? "N----" : "-----"};
}

void CEditSceneryDlg::FillList()
{
    // The moved object may be dark from its blinking: it is listed shown.
    if (gMoveObject) gMoveObject->SetGestalt(kGestaltVisible);
    std::vector<std::vector<std::string>> rows;
    bool unnamed = false;
    if (gSituation) {
        CWorldObjectIter walk(gSituation->GetWorldObjects());
        while (CWorldObject* object = walk.next()) {
            if (!IsListed(*object)) continue;
            // Unnamed objects get no row, as the name is the only way back from a row to its
            // object. The flag gathers them into a single message after the walk, however many
            // there are.
            if (nameOf(*object).empty()) {
                unnamed = true;
                continue;
            }
            rows.push_back(RowOf(*object));
        }
    }
    // Compares the names by character code, so "Zebra" comes before "apple". Objects with equal
    // names keep the order of the walk.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    setRows(IDC_LIST, std::move(rows));
    if (unnamed) tell("There is an item in the list with no name, this is odd.");
    Refresh();
}

// Searches by name because a row keeps no pointer to its object; with equal names the first row is
// taken. Gives -1 when nothing is moved or no row matches.
int CEditSceneryDlg::RowOfMovedObject()
{
    if (!gMoveObject) return -1;
    const std::string name = nameOf(*gMoveObject);
    const auto& list = rows(IDC_LIST);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i][kColumnName] == name) return static_cast<int>(i);
    return -1;
}

void CEditSceneryDlg::Refresh()
{
    const int moved = RowOfMovedObject();
    if (moved >= 0) {
        SControl* list = control(IDC_LIST);
        // The moved object's row does not stay selected. This has to come before selectedRow is
        // read below, or the buttons that act on a selection would be enabled for it.
        if (list->selected == moved) list->selected = -1;
        const std::vector<std::string> cells = RowOf(*gMoveObject);
        // Only these two cells follow the object as it moves; the others keep what the last
        // FillList put there.
        list->rows[static_cast<size_t>(moved)][kColumnLatitude] = cells[kColumnLatitude];
        list->rows[static_cast<size_t>(moved)][kColumnLongitude] = cells[kColumnLongitude];
    }
    const bool isMoved = gMoveObject != nullptr;
    const bool isSelected = selectedRow(IDC_LIST) >= 0;
    // Three buttons need a moved object and the next six a selected row. Add, Edit and Names are
    // left alone, so OnEdit tests gMoveObject itself.
    for (int id : {IDC_DROP, IDC_GROUND, IDC_RE_ORIENT}) enable(id, isMoved);
    for (int id : {IDC_JUMP, IDC_RENAME, IDC_COPY, IDC_DELETE, IDC_DETAIL, IDC_SEE_NAME}) enable(id, isSelected);
}

// Returns true with an empty name when no row is selected; false, after a message, means that the
// selected row has an empty name. A caller that needs a real name must check for the empty one
// too, as NameForJump does.
bool CEditSceneryDlg::SelectedName(std::string& name)
{
    name.clear();
    const int row = selectedRow(IDC_LIST);
    if (row < 0) return true;
    name = rows(IDC_LIST)[static_cast<size_t>(row)][kColumnName].substr(0, kObjectNameLength);
    if (!name.empty()) return true;
    tell("No scenery object selected from the list.");
    return false;
}

void CEditSceneryDlg::BackToView()
{
    if (theAppPtr) theAppPtr->ActivateMainWindow();
}

bool CEditSceneryDlg::AskObjectName(std::string& name) { return askUniqueObjectName(name, tell); }

int32_t CEditSceneryDlg::AskDetailLevel(int32_t current)
{
    CDetailLevelDlg dialog;
    // Translates the level to the dialog's choice and back: level 3 is found at index 2, and
    // picking index 3 returns 5. A level outside the table, such as 2, opens the dialog with -1,
    // and leaving without a valid choice returns the current level unchanged.
    const int32_t* choice = std::find(std::begin(kDetailLevels), std::end(kDetailLevels), current);
    dialog.level = choice == std::end(kDetailLevels) ? -1 : static_cast<int32_t>(choice - std::begin(kDetailLevels));
    if (dialog.DoModal() != toolkit::IDOK || dialog.level < 0 || dialog.level > 3) return current;
    return kDetailLevels[dialog.level];
}

// ---------------------------------------------------------------- handlers

void CEditSceneryDlg::onCommand(int id)
{
    switch (id) {
    case IDC_ADD: OnAdd(); break;
    case IDC_EDIT: OnEdit(); break;
    case IDC_DROP: OnDrop(); break;
    case IDC_JUMP: OnJumpToSceneryListObject(); break;
    case IDC_NAMES: OnNames(); break;
    case IDC_GROUND: OnGround(); break;
    case IDC_RE_ORIENT: OnReOrient(); break;
    case IDC_RENAME: OnRename(); break;
    case IDC_COPY: OnCopy(); break;
    case IDC_DELETE: OnDelete(); break;
    case IDC_DETAIL: OnDetail(); break;
    case IDC_SEE_NAME: OnSeeName(); break;
    // The window stays: OK and Cancel (Enter and Escape) end nothing here.
    default: break;
    }
}

void CEditSceneryDlg::onActivate(int id, int)
{
    if (id == IDC_LIST) OnSelectSceneryListObject();
}

void CEditSceneryDlg::onSelect(int id, int)
{
    if (id == IDC_LIST) OnListChanged();
}

void CEditSceneryDlg::OnListChanged() { Refresh(); }

void CEditSceneryDlg::OnAdd()
{
    if (theAppPtr) theAppPtr->PlaceStaticModelFromFile();
    FillList();
    Refresh();
}

void CEditSceneryDlg::OnEdit()
{
    if (!gMoveObject) return;
    const uint32_t type = gMoveObject->GetType().getCode();
    if (type == 'antn' || type == 'antp') {
        auto* antenna = dynamic_cast<CAntenna*>(gMoveObject);
        // Stays without functions when the cast fails. Otherwise the functions hold the plain
        // antenna pointer, so the antenna must live until DoModal returns.
        SAntennaAccess access;
        if (antenna) {
            access.height = [antenna] { return static_cast<double>(antenna->GetHeight()); };
            access.topAngle = [antenna] { return static_cast<double>(antenna->GetTheta()); };
            access.feetPerSegment = [antenna] { return static_cast<double>(antenna->GetFeetPerSegment()); };
            access.setHeight = [antenna](double v) { antenna->SetHeight(static_cast<float>(v)); };
            access.setTopAngle = [antenna](double v) { antenna->SetTheta(static_cast<float>(v)); };
            access.setFeetPerSegment = [antenna](double v) { antenna->SetFeetPerSegment(static_cast<float>(v)); };
        }
        CEditAntennaDlg dialog(access);
        // The callback lets the dialog run the program's OnIdle although the call is modal.
        dialog.DoModal([] {
            if (theAppPtr) theAppPtr->OnIdle(0);
        });
    } else if (type == 'becn') {
        CEditBeaconDlg dialog(gBeaconAccess ? gBeaconAccess(*gMoveObject) : SBeaconAccess());
        dialog.DoModal();
    }
    BackToView();
}

void CEditSceneryDlg::OnDrop()
{
    if (gMoveObject) releaseMovedObject();
    Refresh();
    BackToView();
}

// Tests the row first because SelectedName accepts a missing selection. Without a selected row it
// returns false and shows no message.
bool CEditSceneryDlg::NameForJump(std::string& name)
{
    if (selectedRow(IDC_LIST) < 0 || !SelectedName(name)) return false;
    if (!name.empty()) return true;
    tell("CEditSceneryDlg::OnSelectSceneryListObject; strlen(selectedObjectName) < 1.");
    return false;
}

void CEditSceneryDlg::OnSelectSceneryListObject()
{
    std::string name;
    if (!NameForJump(name)) return;
    // The name has already been copied, so the old object can be let go before the search. If the
    // search then fails, no object is being moved.
    releaseMovedObject();
    Refresh();
    if (CWorldObject* object = findByName(name, true)) {
        gMoveObject = object;
        moveCameraToObject(*object);
        // Run again now that gMoveObject is set: this takes the selection off the picked row and
        // enables Drop, Ground and Re-Orient.
        Refresh();
    } else {
        tell("gMoveObject == NULL. Not good.");
    }
    BackToView();
}

// Moves only the camera; unlike activating a row, it leaves gMoveObject as it was.
void CEditSceneryDlg::OnJumpToSceneryListObject()
{
    std::string name;
    if (!NameForJump(name)) return;
    if (CWorldObject* object = findByName(name, true)) {
        moveCameraToObject(*object);
        Refresh();
    } else {
        tell("gMoveObject == NULL. Not good.");
    }
    BackToView();
}

void CEditSceneryDlg::OnNames()
{
    mShowNames = !mShowNames;
    // The static copy keeps the setting after this window is gone.
    sShowNames = mShowNames;
}

void CEditSceneryDlg::OnGround()
{
    if (gMoveObject) gMoveObject->SnapToGround();
    BackToView();
}

void CEditSceneryDlg::OnReOrient()
{
    // The angles are set on the camera object; gMoveObject itself is not touched here.
    if (CModelObject* camera = asModelObject(gCameraObject)) camera->SetAngles(SVector());
    BackToView();
}

void CEditSceneryDlg::OnRename()
{
    std::string selected;
    if (!SelectedName(selected)) return;
    std::string name;
    if (AskObjectName(name)) {
        if (CWorldObject* object = findByName(selected)) {
            // The object may be dark at this moment; without the bit FillList would drop it from
            // the list, and the file would be saved with it hidden.
            object->SetGestalt(kGestaltVisible);
            asModelObject(object)->SetName(name.c_str());
            saveSceneryFileOf(*object);
        }
    }
    FillList();
    BackToView();
}

void CEditSceneryDlg::OnCopy()
{
    std::string selected;
    if (!SelectedName(selected)) return;
    std::string name;
    if (AskObjectName(name)) {
        CWorldObject* object = findByName(selected);
        CWorldObject* copy = object ? object->Clone() : nullptr;
        // Takes the null of a failed search or clone as well, which then ends in a harmless delete
        // of null. A clone that is not a model object is freed there, as nothing else holds it
        // yet.
        if (CModelObject* model = asModelObject(copy)) {
            copy->SetSceneryFileIndex(0);
            // Like the Models menu's copy: without the scenery bit the copy
            // would never be written to a scenery file.
            copy->SetGestalt(kGestaltScenery);
            model->SetName(name.c_str());
            if (gSituation) gSituation->AddWorldObject(copy);
            // Has to come before the assignment, since it acts on whatever gMoveObject points to
            // and would otherwise let the new copy go.
            releaseMovedObject();
            gMoveObject = copy;
            copy->SnapToGround();
            copy->SetGestalt(kGestaltVisible);
        } else {
            delete copy;
        }
    }
    FillList();
    BackToView();
}

void CEditSceneryDlg::OnDelete()
{
    std::string selected;
    if (!SelectedName(selected)) return;
    if (gSituation) {
        // The moved object is tried before the search by name, so that an earlier namesake is not
        // removed in its place.
        if (gMoveObject && nameOf(*gMoveObject) == selected) {
            CWorldObject* moved = gMoveObject;
            // Cleared before the removal, because FillList below writes to gMoveObject whenever it
            // is set and must not reach a removed object.
            gMoveObject = nullptr;
            dropObjectToMove();
            gSituation->RemoveWorldObject(moved, true);
        } else if (CWorldObject* object = findByName(selected)) {
            gSituation->RemoveWorldObject(object, true);
        }
    }
    FillList();
    Refresh();
    BackToView();
}

void CEditSceneryDlg::OnDetail()
{
    std::string selected;
    if (!SelectedName(selected)) return;
    if (CWorldObject* object = findByName(selected)) {
        // Cancelling returns the level the object already has, so the code below still saves it,
        // unless that level is 0.
        const int32_t level = AskDetailLevel(object->GetDetailLevel());
        // "None" keeps the level it had.
        if (level != 0) {
            object->SetGestalt(kGestaltVisible);
            object->SetDetailLevel(level);
            saveSceneryFileOf(*object);
        }
    }
    FillList();
    BackToView();
}

void CEditSceneryDlg::OnSeeName()
{
    std::string selected;
    if (!SelectedName(selected)) return;
    if (CWorldObject* object = findByName(selected)) {
        // Flips the label bit, which the list shows as "N----" when set and "-----" when clear
        // once FillList has rebuilt the row.
        if (object->TestGestalt(kGestaltNameLabel))
            object->ClearGestalt(kGestaltNameLabel);
        else
            object->SetGestalt(kGestaltNameLabel);
        saveSceneryFileOf(*object);
    }
    FillList();
    BackToView();
}

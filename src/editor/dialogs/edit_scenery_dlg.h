#pragma once
// CEditSceneryDlg: the modeless window "Scenery Object Options" (dialog 123)
// below the 3-D view. It lists the scenery objects of the running situation
// and lets the user pick the object to move, jump to an object, and add,
// copy, rename, delete, ground, re-orient and configure objects. A row
// finds its object again by name: the first object of that name, except
// that a double-click takes the last.
#include "editor/app/edit_app.h"
#include "editor/dialogs/object_dialogs.h"
#include "shell/toolkit/standard_form.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CWorldObject;

class CEditSceneryDlg : public toolkit::CStandardForm, public CEditorSceneryWindow {
public:
    enum {
        IDC_ADD = 1069, IDC_DROP = 1071, IDC_EDIT = 1074, IDC_GROUND = 1075, IDC_RE_ORIENT = 1081,
        IDC_RENAME = 1080, IDC_DELETE = 1082, IDC_COPY = 1083, IDC_NAMES = 1084, IDC_DETAIL = 1085,
        IDC_SEE_NAME = 1086, IDC_LIST = 1087, IDC_JUMP = 1089, IDC_COLOUR = 1091,
    };
    enum { kColumnName, kColumnLatitude, kColumnLongitude, kColumnElevation, kColumnGlobe, kColumnTile,
           kColumnDetail, kColumnFlags, kColumnCount };

    // The columns, "white" chosen, the list filled.
    CEditSceneryDlg();

    void FillList() override;
    void Refresh() override;

    // Whether the object is listed: a visible model object that is not
    // hidden from the list and not named "NO-NAME" (one without a name is
    // told when the list is filled).
    static bool IsListed(CWorldObject& object);
    // The row's cells of an object.
    static std::vector<std::string> RowOf(CWorldObject& object);
    // The text a detail level shows.
    static const char* DetailText(int32_t level);
    // The name prompt (dialog 127): true with a new name.
    bool AskObjectName(std::string& name);
    // The detail dialog (3020) with the current level chosen: the level
    // chosen, or the current one on Cancel.
    int32_t AskDetailLevel(int32_t current);

    void OnAdd();
    void OnEdit();
    void OnDrop();
    void OnJumpToSceneryListObject();
    void OnNames();
    void OnGround();
    void OnReOrient();
    void OnRename();
    void OnCopy();
    void OnDelete();
    void OnDetail();
    void OnSeeName();
    void OnSelectSceneryListObject();
    void OnListChanged();

    // Kept while the program runs; each new window starts from it.
    static bool sShowNames;

protected:
    void onCommand(int id) override;
    void onActivate(int id, int row) override;
    void onSelect(int id, int row) override;

private:
    // The selected row's name (cut to 255 characters); false, with the
    // message shown, when a selected row has no name. Without a selection
    // the name is empty and matches nothing.
    bool SelectedName(std::string& name);
    // The selected row's name for a double click or a jump; false, with the
    // message shown, when there is none to go to.
    bool NameForJump(std::string& name);
    // The row of the moved object and its place in the list, or -1.
    int RowOfMovedObject();
    // Every handler that acts on the 3-D view ends here.
    void BackToView();

    bool mShowNames = sShowNames;
};

// What the beacon dialog reaches of a moved airport beacon; unset, the
// dialog shows its defaults and changes nothing.
extern std::function<SBeaconAccess(CWorldObject& beacon)> gBeaconAccess;

/*
 * Keeps the editor's menu commands in one table and derives from it what the menu bar and the
 * command lookup need. The table is built on the first call of editorCommands and stays unchanged
 * afterwards; findEditorCommand searches it by id, and editorMenuItems turns the rows that belong
 * to a menu into menu entries. The shortcut keys are a separate short list that names its commands
 * by constants, so a new shortcut has to be entered there as well as in the text of its row.
 */
#include "editor/app/editor_commands.h"

#include "editor/app/flight_mode.h"

namespace {

using R = EEditorRule;
using T = EEditorTick;

// The menu titles, each spelled once for all rows of its menu. The ampersand marks the access
// letter; the last title has it before the l, as the first one already uses the F.
constexpr const char* kFile = "&File";
constexpr const char* kView = "&View";
constexpr const char* kGlobe = "&Globe";
constexpr const char* kTile = "&Tile";
constexpr const char* kModels = "&Models";
constexpr const char* kGoto = "&Goto";
constexpr const char* kEditors = "&Editors";
constexpr const char* kFly = "F&ly";

}  // namespace

// The reference stays valid until the program ends, because the table is a constant static of the
// function; callers may keep pointers into it.
const std::vector<SEditorCommand>& editorCommands()
{
    // Row order is menu order, so moving a row moves its item. The number before the final flag is
    // the editor mode a command stands for: 40045 carries 2, for instance. Rows without a mode
    // carry -1 and not 0, since 0 is itself a mode, scenery editing, which 40043 carries. Rows
    // with a null menu, such as 40033, get no menu item but keep their id, rule and tick. Ids must
    // stay unique, as a lookup stops at the first match.
    static const std::vector<SEditorCommand> kCommands = {
            {40039, kFile, "&Save", R::kSceneryMode, T::kNone, -1, false},
            {57665, kFile, "E&xit", R::kSceneryMode, T::kNone, -1, false},
            {40065, kView, "&Detail Ground Tiles", R::kSceneryMode, T::kDetailTiles, -1, true},
            {40036, kView, "Tile &Outlines", R::kSceneryMode, T::kOutlines, -1, false},
            {40066, kView, "&Ground Crosshair", R::kSceneryMode, T::kCrosshair, -1, false},
            {40033, nullptr, "", R::kSceneryMode, T::kThreshold0, -1, false},
            {40034, nullptr, "", R::kSceneryMode, T::kThreshold1, -1, false},
            {40035, nullptr, "", R::kSceneryMode, T::kThreshold2, -1, false},
            {40020, kGlobe, "&Create Satellite/DEM Scenery Area", R::kSceneryMode, T::kNone, -1, false},
            {40068, kGlobe, "Cleanup Globe &Edges", R::kSceneryMode, T::kNone, -1, false},
            {40069, kGlobe, "&Flatten Airports", R::kSceneryMode, T::kNone, -1, false},
            {40070, kGlobe, "Fix &Globe Continuity", R::kSceneryMode, T::kNone, -1, false},
            {40040, kGlobe, "Create Scenery Image", R::kSceneryMode, T::kNone, -1, false},
            {40071, kGlobe, "Convert USGS 1-deg DEM", R::kSceneryMode, T::kNone, -1, false},
            {40021, kTile, "Create &Normal Ground Tile", R::kSceneryMode, T::kNone, -1, false},
            {40022, kTile, "Create &Detail Ground Tile", R::kSceneryMode, T::kNone, -1, false},
            {40057, kTile, "Create &World Tiles", R::kSceneryMode, T::kNone, -1, false},
            {40063, kTile, "Create Globe Tile Texture", R::kSceneryMode, T::kNone, -1, false},
            {40058, kTile, "Force Ground Tile Elevation", R::kSceneryMode, T::kNone, -1, false},
            {40054, kTile, "Select Stamping Texture", R::kSceneryMode, T::kNone, -1, false},
            {40055, kTile, "Stamp Texture\tCtrl-Space", R::kStampTexture, T::kNone, -1, false},
            {40056, kTile, "Stamp Multiple", R::kStampTexture, T::kNone, -1, false},
            {40079, kModels, "&Place Static (.BIN) Model (Browser)...", R::kSceneryMode, T::kNone, -1, false},
            {40024, kModels, "Place Static (.BIN) Model (File)...", R::kSceneryMode, T::kNone, -1, false},
            {40072, kModels, "Place Custom Model...", R::kSceneryMode, T::kNone, -1, false},
            {40078, kModels, "Center View on Object", R::kObject, T::kNone, -1, false},
            {40074, kModels, "Drop Selected Object\tCtrl-D", R::kObject, T::kNone, -1, false},
            {40076, kModels, "Copy Selected Object", R::kObject, T::kNone, -1, false},
            {40075, kModels, "Rename Selected Object", R::kObject, T::kNone, -1, false},
            {40077, kModels, "Delete Selected Object", R::kObject, T::kNone, -1, false},
            {40053, kModels, "Snap Objects To Ground", R::kSceneryMode, T::kNone, -1, false},
            {40030, kGoto, "&Lat/Lon Position", R::kSceneryMode, T::kNone, -1, false},
            {40031, kGoto, "&Airport By Name or ID", R::kSceneryMode, T::kNone, -1, false},
            {40067, kGoto, "Set &Default Editor Position", R::kSceneryMode, T::kNone, -1, false},
            {40045, kEditors, "&File Manager", R::kEditorMode, T::kNone, 2, true},
            {40060, kEditors, "&Database Editor", R::kEditorMode, T::kNone, 10, false},
            {40062, kEditors, "&Taxiway Editor", R::kEditorMode, T::kNone, 12, true},
            {40044, kEditors, "&Shape Editor", R::kEditorMode, T::kNone, 1, false},
            {40047, kEditors, "&Articulated Models", R::kEditorMode, T::kNone, 3, false},
            {40059, kEditors, "&Part Editor", R::kEditorMode, T::kNone, 11, false},
            {40046, kEditors, "&Object Editor", R::kEditorMode, T::kNone, 7, false},
            {40052, kEditors, "BSP Editor", R::kEditorMode, T::kNone, 9, true},
            {40050, kEditors, "Ground &Type Editor", R::kEditorMode, T::kNone, 6, false},
            {40080, kFly, "Fly From &Here\tCtrl-F", R::kEditorMode, T::kNone, kFlightMode, true},
            {40081, kFly, "&Back to Editor\tEsc", R::kFlying, T::kNone, -1, false},
            {40082, kFly, "Set &Edit Position Here", R::kFlying, T::kNone, -1, false},
            {40043, nullptr, "", R::kEditorMode, T::kNone, 0, false},
            {40048, nullptr, "", R::kEditorMode, T::kNone, 4, false},
            {40049, nullptr, "", R::kEditorMode, T::kNone, 5, false},
            {40051, nullptr, "", R::kEditorMode, T::kNone, 8, false},
            {40038, nullptr, "", R::kSceneryMode, T::kNone, -1, false},
    };
    return kCommands;
}

// Walks the table from the top, which also finds the rows that have no menu item. The result
// points into the table itself, so it must not be freed.
const SEditorCommand* findEditorCommand(int id)
{
    for (const SEditorCommand& command : editorCommands())
        if (command.id == id) return &command;
    // An id without a row gives null, so callers have to test the result before using it.
    return nullptr;
}

// Builds a new list on each call, in table order.
std::vector<toolkit::SMenuItem> editorMenuItems()
{
    std::vector<toolkit::SMenuItem> items;
    // A null menu keeps a row out of the list: 40036 becomes an item under the view menu, while
    // 40033 right after 40066 is passed over.
    for (const SEditorCommand& command : editorCommands())
        if (command.menu) items.push_back({command.menu, command.text, command.id, command.separatorAfter});
    return items;
}

// The tab part of a menu text is only a label, and the key works through this list. Changing one
// of these keys therefore means changing both places. The Esc shown for 40081 has no entry here.
std::vector<toolkit::SAccelerator> editorAccelerators()
{
    // 0x20 is the space character, matching the Ctrl-Space label of 40055.
    return {{'D', editor_commands::kDropSelectedObject},
            {0x20, editor_commands::kStampTexture},
            {'F', editor_commands::kFlyFromHere}};
}

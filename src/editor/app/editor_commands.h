#pragma once
// The editor's menu (menu 130) and accelerator table 128: every command id
// with its menu, its text and the rule that enables and ticks it.
#include "shell/toolkit/menu_bar.h"

#include <vector>

// When a command is enabled (and, for the view toggles and the editor
// modes, ticked).
enum class EEditorRule {
    kSceneryMode,     // while the active editor mode is 0
    kObject,          // mode 0 and an object to move
    kStampTexture,    // mode 0 and a stamping texture chosen
    kEditorMode,      // the active mode is 0 or the command's own mode
    kFlying,          // while the user flies
};

// What ticks an item besides the editor modes.
enum class EEditorTick { kNone, kDetailTiles, kThreshold0, kThreshold1, kThreshold2, kOutlines, kCrosshair };

struct SEditorCommand {
    int id;
    const char* menu;  // null: not in the menu
    const char* text;
    EEditorRule rule;
    EEditorTick tick;
    int mode;  // the editor mode of an Editors command, else -1
    bool separatorAfter;
};

namespace editor_commands {
inline constexpr int kFileSave = 40039;
inline constexpr int kFileExit = 57665;
inline constexpr int kDetailGroundTiles = 40065;
inline constexpr int kTileOutlines = 40036;
inline constexpr int kGroundCrosshair = 40066;
inline constexpr int kTextureDetail0 = 40033;
inline constexpr int kTextureDetail1 = 40034;
inline constexpr int kTextureDetail2 = 40035;
inline constexpr int kStampTexture = 40055;
inline constexpr int kDropSelectedObject = 40074;
inline constexpr int kSceneryMode = 40043;
inline constexpr int kNothing = 40038;
inline constexpr int kFlyFromHere = 40080;
inline constexpr int kLeaveFlight = 40081;
inline constexpr int kSetEditPositionHere = 40082;
}  // namespace editor_commands

// Every command of the editor's message map, menu items in menu order.
const std::vector<SEditorCommand>& editorCommands();
// The command of an id, null for an id the editor does not know.
const SEditorCommand* findEditorCommand(int id);
// The menu bar's items and accelerators made from the table.
std::vector<toolkit::SMenuItem> editorMenuItems();
std::vector<toolkit::SAccelerator> editorAccelerators();

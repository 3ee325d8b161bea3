#pragma once
// The console shape editor: its main menu of thirty entries, the file keys
// every screen of it honours, the help pager and the viewer's palette menu.
// It runs on the engine's frame buffer until Esc in the main menu.

// The build's date and time shown in the banner ("Apr 11 2000", "10:32:36");
// tests set fixed texts.
struct SShapeEditorBuild {
    const char* date;
    const char* time;
};
extern SShapeEditorBuild gShapeEditorBuild;

// The viewer's eight background colours and the text colour drawn on each,
// filled when the editor starts.
extern int gShapeViewerBackgrounds[8];
extern int gShapeViewerTextColours[8];

// A main-menu entry's command, by its key ('1'..'9', 'A'..'U'); the tools
// that own the entries install them. An entry without one does nothing.
using ShapeMenuCommand = void (*)();
void setShapeMenuCommand(char key, ShapeMenuCommand command);

void runShapeEditor();
// Pages a text file of the help folder; nothing when it is missing.
void showHelpFile(const char* name);
// Ctrl+L load, Ctrl+S save .MDL, Ctrl+W write .ASM, Ctrl+B write input.lst
// and .BIN; each while Ctrl is down, clearing the letter's key-down flag.
void handleFileKeys();
// Loads the model's palette, a named .ACT palette or the editor's own.
void runPaletteMenu();

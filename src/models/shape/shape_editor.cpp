/*
 * Runs the editor's main menu: it draws the entries, waits for a key and starts the matching tool,
 * until Esc is pressed or the program is quitting. Tools are reached through a table of function
 * pointers that setShapeMenuCommand fills, while help, the model editor notice and the multicram
 * tool are called directly. File commands work from the key-down table instead, where a press is
 * used up by clearing its flag. The palette menu and the start-up code share one palette loader.
 */
#include "models/shape/shape_editor.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/archives/keg_manager.h"
#include "models/shape/display_list_writer.h"
#include "models/shape/model_files.h"
#include "models/shape/model_folder.h"
#include "models/shape/multi_cram.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_screen.h"
#include "render/images/color_tables.h"
#include "render/pipeline/pipeline.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/controls/key_state.h"

SShapeEditorBuild gShapeEditorBuild{__DATE__, __TIME__};
int gShapeViewerBackgrounds[8] = {};
int gShapeViewerTextColours[8] = {};

namespace {

constexpr int kEscape = 27;

// Scan codes of the file keys in the key-down table.
constexpr int kScanL = 0x26;
constexpr int kScanS = 0x1F;
constexpr int kScanW = 0x11;
constexpr int kScanB = 0x30;

// Engine light vector of the viewer: from the upper left, length 65535.
constexpr int32_t kEditorLightComponent = -46333;

struct SMenuEntry {
    char key;
    int line;
    const char* text;
};

// H is left out because the main loop keeps it for help; row 11 stays blank between the digits and
// the letters.
constexpr SMenuEntry kMenu[] = {
    {'1', 2, "1. Point Editor"},
    {'2', 3, "2. Facet/Part Editor"},
    {'3', 4, "3. Model Editor"},
    {'4', 5, "4. Center object"},
    {'5', 6, "5. Inside out"},
    {'6', 7, "6. Simple texture"},
    {'7', 8, "7. Scale model"},
    {'8', 9, "8. Vertex reducer"},
    {'9', 10, "9. Polygon reducer"},
    {'A', 12, "A. Ground center object"},
    {'B', 13, "B. Key frame model"},
    {'C', 14, "C. Squash model for 3D morph"},
    {'D', 15, "D. Crush model"},
    {'E', 16, "E. Create center vertex"},
    {'F', 17, "F. Globe gen"},
    {'G', 18, "G. Shell gen"},
    {'I', 19, "I. Octant gen"},
    {'J', 20, "J. Scale X,Y,Z"},
    {'K', 21, "K. Size model in one dimension"},
    {'L', 22, "L. Size model to X feet"},
    {'M', 23, "M. Size model to Y feet"},
    {'N', 24, "N. Size model to Z feet"},
    {'O', 25, "O. Size stadium"},
    {'P', 26, "P. Combine texture maps"},
    {'Q', 27, "Q. Tile texture maps"},
    {'R', 28, "R. Multicram"},
    {'S', 29, "S. Detach faces"},
    {'T', 30, "T. Mesh smooth"},
    {'U', 31, "U. Bisect mesh"},
};

// The line below the menu where the unavailable model editor says so.
constexpr int kModelEditorMessageLine = 33;

// Indexed by the upper-case ASCII code of the key; the main loop skips a null slot.
ShapeMenuCommand gMenuCommands[128] = {};


void showModelEditorMissing()
{
    shapeMessage(kModelEditorMessageLine, "The Model Editor is not available.  Hit a key...");
}

void runMultiCram()
{
    // Static, so the one object is built on first use and keeps its state between runs.
    static CMultiCram multiCram;
    multiCram.run();
}

// Loads a palette with its light table and colour map, as the editor does
// when it starts, and hands it to the screen.
void loadPalette(const std::string& actName)
{
    loadVGAPalette(actName.c_str());
    const size_t dot = actName.rfind('.');
    // "vga.act" leads to "vga.lte"; a name without a dot just gets the extension added.
    readLightTable(((dot == std::string::npos ? actName : actName.substr(0, dot)) + ".lte").c_str());
    loadColorMap(actName.c_str());
    buildBlendTables();
    updateScreenPalette();
}

// The .ACT name of a model or typed name: its extension replaced, or ".ACT"
// added to a short name without one.
std::string paletteName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // The last dot counts: "tank.mdl" becomes "tank.ACT".
    if (dot != std::string::npos) return name.substr(0, dot) + ".ACT";
    return completeExtension(name, ".ACT");
}

void drawMenu()
{
    shapeClear();
    shapeText(0, shapeFormat("Morrow Shape Editor    Build date: %s %s", gShapeEditorBuild.date,
                             gShapeEditorBuild.time));
    for (const SMenuEntry& entry : kMenu) shapeText(entry.line, entry.text);
    shapeShow();
}

// Takes one Ctrl+letter press. The letter's flag is cleared so that the same press cannot start
// the command twice; the flag of Ctrl stays set, so another letter can follow while it is held.
bool takeFileKey(int scanCode)
{
    if (!gKeyState[kScanControl] || !gKeyState[scanCode]) return false;
    gKeyState[scanCode] = 0;
    return true;
}

}  // namespace

void setShapeMenuCommand(char key, ShapeMenuCommand command)
{
    // toupper is undefined for negative char values, hence the cast to unsigned char; codes of 128
    // and above fall outside the table and are dropped.
    const auto index = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(key)));
    if (index < 128) gMenuCommands[index] = command;
}

void runShapeEditor()
{
    // The window's bounds are inclusive, hence the minus one.
    const SClipWindow whole{0, 0, gFrameBuffer.xSize - 1, gFrameBuffer.ySize - 1};
    setClipWindow(whole);
    loadPalette("vga.act");
    const int backgrounds[8] = {0, 255, 248, 3, 2, 252, 4, 1};
    const int texts[8] = {7, 248, 255, 255, 255, 255, 7, 7};
    std::memcpy(gShapeViewerBackgrounds, backgrounds, sizeof backgrounds);
    std::memcpy(gShapeViewerTextColours, texts, sizeof texts);
    shapeClear();
    shapeShow();
    shapeEmptyKeys();
    setLightVector(kEditorLightComponent, kEditorLightComponent, 0);

    while (!shapeQuitting()) {
        drawMenu();
        const int key = std::toupper(shapeWaitKey());
        if (key == kEscape || key == 0) break;
        if (key == 'H') {
            showHelpFile("editmain.hlp");
        } else if (key == '3') {
            showModelEditorMissing();
        } else if (key == 'R') {
            runMultiCram();
        } else if (key > 0 && key < 128 && gMenuCommands[key]) {
            // H, 3 and R are taken by the branches above, so a command installed for one of them
            // is not called from here.
            gMenuCommands[key]();
        }
        // The file keys are looked at before the key-down table is emptied:
        // emptied first, the table could never show Ctrl+L from this menu.
        handleFileKeys();
        shapeEmptyKeys();
    }
    shapeEmptyKeys();
}

void showHelpFile(const char* name)
{
    shapeEmptyKeys();
    FILE* file = kegOpenDirect("help", name, "r");
    if (!file) return;
    shapeClear();
    const int32_t height = gFrameBuffer.ySize;
    int line = 0;
    // fgets takes up to 78 characters at a time, so a longer line of the file continues on the
    // next screen line.
    char text[79];
    while (std::fgets(text, sizeof text, file)) {
        text[std::strcspn(text, "\r\n")] = '\0';
        shapeText(line, text);
        ++line;
        // The page is full when one more line would not fit. With a height of 480 and a line
        // height of 16 the limit is 464, so the page turns after 30 lines (30 * 16 = 480).
        if (line * shapeLineHeight() > height - shapeLineHeight()) {
            shapeShow();
            shapeWaitKey();
            shapeEmptyKeys();
            shapeClear();
            line = 0;
        }
    }
    std::fclose(file);
    shapeShow();
    shapeWaitKey();
    shapeEmptyKeys();
}

void handleFileKeys()
{
    if (takeFileKey(kScanL)) {
        shapeClear();
        // Textures are checked only after a load that succeeded.
        if (promptLoadModel()) checkTextures("art", 0);
    }
    if (takeFileKey(kScanS)) {
        shapeClear();
        promptSaveModel();
    }
    if (takeFileKey(kScanW)) {
        shapeClear();
        promptWriteDisplayList(false);
    }
    if (takeFileKey(kScanB)) {
        shapeClear();
        writeInputList();
        promptWriteDisplayList(true);
    }
}

void runPaletteMenu()
{
    shapeClear();
    shapeText(2, "  1) Load model palette");
    shapeText(3, "  2) Load .ACT file palette");
    shapeText(4, "  3) Load default editor palette");
    shapeShow();
    bool escaped = false;
    std::string option = shapeInput("Enter option [1] : ", 20, 0, &escaped);
    if (escaped) return;
    // Plain Enter picks the default shown in the brackets; Esc has already left above.
    if (option.empty()) option.assign(1, '1');
    int line = 6;
    std::string message;
    if (option == "1") {
        if (gShapeModel.modelName.empty()) {
            message = "No model loaded.  Hit a key...";
        } else {
            const std::string act = paletteName(gShapeModel.modelName);
            // Looked up before loading, so that a missing file leaves the current palette in
            // place.
            if (kegGetFileSize("art", act.c_str()) == -1) {
                message = "File not found.  Hit a key...";
            } else {
                loadPalette(act);
                message = "New palette loaded.  Hit a key...";
                line = 8;
            }
        }
    } else if (option == "2") {
        const std::string act = paletteName(shapeInput("Enter .ACT filename : ", 79, 6));
        line = 8;
        if (kegGetFileSize("art", act.c_str()) == -1) {
            message = "File not found.  Hit a key...";
        } else {
            loadPalette(act);
            message = "New palette loaded.  Hit a key...";
        }
    } else if (option == "3") {
        loadPalette("vga.act");
        message = "New palette loaded.  Hit a key...";
        line = 8;
    } else {
        message = "Invalid option.  Hit a key...";
    }
    shapeMessage(line, message);
}

#pragma once
// The second modeller's export options: the panel "Export K3M file." as a
// model (controls, values, enabled states and the checks of "Go for it!"),
// and vrkplugs.ini, which keeps the options between runs, one value a line,
// CR LF, written as version 3 and read by the version the file names.
#include <functional>
#include <string>
#include <vector>

#include "modeller/layout/layout_services.h"

namespace modeller {

struct SLayoutOptions {
    std::string outputFile;
    int firstFrame = 1, lastFrame = 1;
    int exportCameras = 0;
    int firstCameraFrame = 0, lastCameraFrame = 0;
    std::string cameraPrefix = "cam";
    int textureMode = 0;  // 0 none, 1 beside the K3M, 2 the custom folder
    std::string customDirectory;
    std::string textureDirectory;  // where the TGAs go, with its separator
};

inline constexpr int kLayoutSettingsVersion = 3;
inline constexpr const char* kLayoutSettingsFile = "vrkplugs.ini";

// Control kinds of the panel.
enum ELayoutControl { kLayoutFile, kLayoutNum, kLayoutBool, kLayoutEdit, kLayoutText, kLayoutChoice, kLayoutButton };

struct SLayoutControl {
    int kind = kLayoutText;
    std::string label;
    int width = 0;     // characters; 0 the host's own
    int rightOf = -1;  // placed right of (x + width + 10) or below (y + height + 3) that control
    int below = -1;
};

class CLayoutPanelModel {
public:
    static constexpr const char* kTitle = "Export K3M file.";
    static constexpr const char* kTextureText = "Export textures in 24-bit .TGA format: ";
    static constexpr const char* kTextureChoices[3] = {
        "Don't export textures", "Export to same directory as .K3M", "Export to custom directory:"};
    // Control indices in creation order.
    enum {
        kOutput, kFirstFrame, kLastFrame, kCameras, kCameraFirst, kCameraLast, kPrefix, kTextureLabel, kTextureMode,
        kCustomDirectory, kGo, kControlCount
    };

    explicit CLayoutPanelModel(const SLayoutOptions& options);

    const std::vector<SLayoutControl>& controls() const { return controls_; }
    bool enabled(int control) const { return enabled_[static_cast<size_t>(control)]; }

    // Values of the controls.
    SLayoutOptions values;
    bool go = false;

    // The change handlers: "Export cameras:" enables the camera fields, the
    // texture choice the folder only for mode 2.
    void camerasChanged();
    void textureModeChanged();
    // "Go for it!": sets the go flag (the panel closes).
    void pressGo() { go = true; }

    // The checks of the values in order: the first failing one's message,
    // empty when all pass. The output check opens the file without
    // truncating it and removes only a file it created.
    std::string check() const;
    // The options after the checks passed: mode 1 puts the textures beside
    // the output file, mode 2 in the custom folder.
    SLayoutOptions accepted() const;

private:
    std::vector<SLayoutControl> controls_;
    std::vector<bool> enabled_;
};

// The panel's user: edits the model and presses "Go for it!" (or closes it).
using LayoutPanelUi = std::function<void(CLayoutPanelModel&)>;

// Creates the panel through the panel services, opens it until the choices
// pass the checks (each failure shown, then the panel again) or it closes
// without "Go for it!". True with the options updated.
bool ExportOptionsPanel(SLayoutOptions& options, ILayoutPanelServices& panels, ILayoutMessages* messages);

// vrkplugs.ini in the folder (empty: the current one). A missing file keeps
// the options; saving writes the file whole (a temporary renamed over it)
// and fails silently, leaving the old file.
void LoadPanelSettings(SLayoutOptions& options, const std::string& folder);
void SavePanelSettings(const SLayoutOptions& options, const std::string& folder);
// The reader and the writer on text alone.
void ReadPanelSettingsText(SLayoutOptions& options, const std::string& text);
std::string PanelSettingsText(const SLayoutOptions& options);

}  // namespace modeller

#pragma once
// The export options dialog and the "Edit String" prompt as models: the
// values of the controls, the labels, which controls are enabled and the
// checks of OK, without a window. A front end (a dialog, the console
// converter, a test) edits the model and presses its buttons.
#include <functional>
#include <string>
#include <vector>

#include "modeller/exporter/k3m_exporter.h"
#include "modeller/k3m/plugin_settings.h"

namespace modeller {

// Control identifiers of the options dialog.
enum EExportControl {
    kIdOk = 1,
    kIdStartSlider = 1000,
    kIdStartLabel = 1001,
    kIdEndSlider = 1002,
    kIdEndLabel = 1003,
    kIdRangeLabel = 1004,
    kIdFirstFrame = 1005,
    kIdCurrentFrame = 1006,
    kIdAllFrames = 1007,
    kIdExportCameras = 1008,
    kIdLights = 1009,
    kIdIgnoreHidden = 1010,
    kIdScale = 1011,
    kIdRotate = 1013,
    kIdExportTextures = 1014,
    kIdTextureDirectory = 1015,
    kIdScaleTo256 = 1016,
    kIdPalquant = 1020,
    kIdDefaultDirectory = 1024,
    kIdOwnDirectory = 1025,
    kIdDirectoryGroup = 1026,
    kIdPatterns = 1042,
    kIdAdd = 1043,
    kIdRemove = 1044,
    kIdEdit = 1049,
};

// The "Edit String" prompt: OK is enabled while the text is not empty (unless
// empty texts are allowed).
struct CEditStringModel {
    std::string text;
    std::string title;
    bool emptyAllowed = false;
    bool okEnabled() const { return emptyAllowed || !text.empty(); }
};
using StringPromptUi = std::function<bool(CEditStringModel&)>;
// Runs the prompt: true and the new text on OK.
bool PromptForString(std::string& text, const std::string& title, bool emptyAllowed, const StringPromptUi& ui);

class CExportOptionsModel {
public:
    static constexpr const char* kScaleMessage = kScaleRangeMessage;
    static constexpr const char* kNotANumber = kScaleNotANumber;
    static constexpr const char* kRangeMessage = "Animation range is invalid.  End frame cannot be before start frame.";
    static constexpr const char* kNoDirectory = "Must specify a directory to export textures to.";
    static constexpr const char* kBadDirectory = "Texture directory %s is invalid";

    // The dialog's start: the controls filled from the options and the host's
    // animation range in frames.
    CExportOptionsModel(const SExportOptions& options, const IHostInterface& host, const std::string& exportFolder);

    // Control values.
    std::vector<std::string> patterns;
    std::vector<bool> selected;  // one per pattern
    int ignoreHidden = 0;
    int rotate180 = 0;
    std::string scaleText;
    int lightMode = 1;
    int exportCameras = 1;
    int exportTextures = 0;
    int useTextureDirectory = 0;  // 0: radio 1024, 1: radio 1025
    std::string textureDirectory;
    int scaleTo256 = 0;
    int runPalquant = 0;
    std::string defaultDirectoryCaption;  // radio 1024's text

    // The sliders, in frames; positions are kept within the range.
    int sliderMin() const { return sliderMin_; }
    int sliderMax() const { return sliderMax_; }
    int startFrame() const { return start_; }
    int endFrame() const { return end_; }
    void setStartFrame(int frame);
    void setEndFrame(int frame);

    void firstFrame();
    void currentFrame();
    void allFrames();

    // Add, Remove and Edit of the pattern list; the prompt asks for the text.
    StringPromptUi prompt;
    void add();
    void remove();
    void edit();

    // Labels 1001, 1003 and 1004.
    std::string label(int id) const;
    bool enabled(int id) const;

    // OK: the checks in order; on success the options are in result().
    struct SCheck {
        bool ok = true;
        std::string message;
        int focus = 0;
    };
    SCheck pressOk();
    bool accepted() const { return accepted_; }
    const SExportOptions& result() const { return result_; }

private:
    int selectedCount() const;

    SExportOptions result_;
    int ticksPerFrame_ = 1;
    TimeValue current_ = 0;
    int sliderMin_ = 0, sliderMax_ = 0, start_ = 0, end_ = 0;
    bool accepted_ = false;
};

// The dialog over the exporter's options: rotate starts off, OK copies the
// choices back (the reserved number and text emptied). An unset UI presses OK
// at once; a failed check is then shown and counts as Cancel.
using ExportOptionsUi = std::function<bool(CExportOptionsModel&)>;
bool RunExportOptions(K3mExporter& exporter, IHostInterface& host, const ExportOptionsUi& ui);

}  // namespace modeller

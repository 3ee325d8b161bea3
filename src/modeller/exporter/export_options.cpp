/*
 * Keeps the state of the export options dialog without a window and runs it over an exporter.
 * RunExportOptions builds a model from the exporter's options, lets the UI change its values and
 * call pressOk, and copies result() back only once accepted() is true. The model works in frames
 * while the options carry ticks, so times are divided on the way in and multiplied on the way out.
 * The pattern list and its selection flags are two parallel vectors, and the list commands keep
 * them in step.
 */
#include "modeller/exporter/export_options.h"

#include <algorithm>
#include <filesystem>

#include "modeller/k3m/plugin_settings.h"

namespace modeller {

// The caller's text changes only when a UI is set, it returns true and the model still allows OK.
// A front end that ignores okEnabled therefore cannot hand back an empty string where none is
// allowed.
bool PromptForString(std::string& text, const std::string& title, bool emptyAllowed, const StringPromptUi& ui)
{
    CEditStringModel model{text, title, emptyAllowed};
    if (!ui || !ui(model) || !model.okEnabled()) return false;
    text = model.text;
    return true;
}

// result_ starts as a full copy of the options, so a field that pressOk does not write keeps its
// value. A tick rate of zero or less becomes 1, which keeps the divisions by it defined.
CExportOptionsModel::CExportOptionsModel(const SExportOptions& options, const IHostInterface& host,
                                         const std::string& exportFolder)
    : patterns(options.ignorePatterns),
      selected(options.ignorePatterns.size(), false),
      ignoreHidden(options.ignoreHidden),
      rotate180(options.rotate180),
      scaleText(k3mFormat("%g", options.scale)),
      lightMode(options.lightMode),
      exportCameras(options.exportCameras),
      exportTextures(options.exportTextures),
      useTextureDirectory(options.useTextureDirectory),
      textureDirectory(options.textureDirectory),
      scaleTo256(options.scaleTo256),
      runPalquant(options.runPalquant),
      defaultDirectoryCaption(exportFolder),
      result_(options),
      ticksPerFrame_(host.ticksPerFrame() > 0 ? host.ticksPerFrame() : 1),
      current_(host.currentTime())
{
    // The limits must be set before the two setters run, because those clamp against them. Integer
    // division drops a part frame: 250 ticks at 160 a frame is frame 1.
    sliderMin_ = host.animationStart() / ticksPerFrame_;
    // std::clamp needs a low bound that is not above the high one, so an animation that ends
    // before it starts becomes a range of one frame.
    sliderMax_ = std::max(sliderMin_, host.animationEnd() / ticksPerFrame_);
    setStartFrame(options.startTime / ticksPerFrame_);
    setEndFrame(options.endTime / ticksPerFrame_);
}

void CExportOptionsModel::setStartFrame(int frame) { start_ = std::clamp(frame, sliderMin_, sliderMax_); }
void CExportOptionsModel::setEndFrame(int frame) { end_ = std::clamp(frame, sliderMin_, sliderMax_); }

void CExportOptionsModel::firstFrame()
{
    setStartFrame(sliderMin_);
    setEndFrame(sliderMin_);
}

void CExportOptionsModel::currentFrame()
{
    // The setters clamp, so a current time outside the animation lands on the nearest end of the
    // range.
    setStartFrame(current_ / ticksPerFrame_);
    setEndFrame(current_ / ticksPerFrame_);
}

void CExportOptionsModel::allFrames()
{
    setStartFrame(sliderMin_);
    setEndFrame(sliderMax_);
}

int CExportOptionsModel::selectedCount() const
{
    return static_cast<int>(std::count(selected.begin(), selected.end(), true));
}

void CExportOptionsModel::add()
{
    std::string text;
    if (!PromptForString(text, "Add pattern", false, prompt)) return;
    patterns.push_back(text);
    selected.push_back(false);
}

void CExportOptionsModel::remove()
{
    // patterns is public and may have been changed without its flags, so the flags are first made
    // one per pattern, with new ones unselected.
    selected.resize(patterns.size(), false);
    // Going from the back keeps the indexes still to be visited valid after an erase. With flags 1
    // and 3 set, 3 goes first and 1 still names the same pattern.
    for (size_t i = patterns.size(); i-- > 0;) {
        if (!selected[i]) continue;
        patterns.erase(patterns.begin() + static_cast<std::ptrdiff_t>(i));
        selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CExportOptionsModel::edit()
{
    selected.resize(patterns.size(), false);
    // Exactly one flag must be set, which also guarantees that the find below gives a valid index.
    if (selectedCount() != 1) return;
    const size_t at = static_cast<size_t>(std::find(selected.begin(), selected.end(), true) - selected.begin());
    std::string text = patterns[at];
    if (PromptForString(text, "Edit pattern", false, prompt)) patterns[at] = text;
}

std::string CExportOptionsModel::label(int id) const
{
    switch (id) {
        case kIdStartLabel: return k3mFormat("%d", start_);
        case kIdEndLabel: return k3mFormat("%d", end_);
        case kIdRangeLabel:
            if (end_ < start_) return "The animation range is not valid.";
            if (end_ == start_) return k3mFormat("Export only frame %d", start_);
            // Both ends count, so frames 10...14 are 14 - 10 + 1 = 5.
            return k3mFormat("Export frames %d...%d (%d total frames)", start_, end_, end_ - start_ + 1);
        default: return {};
    }
}

bool CExportOptionsModel::enabled(int id) const
{
    switch (id) {
        case kIdOk: return end_ >= start_;
        case kIdEdit: return selectedCount() == 1;
        case kIdRemove: return selectedCount() >= 1;
        case kIdDirectoryGroup:
        case kIdDefaultDirectory:
        case kIdOwnDirectory:
        case kIdScaleTo256:
        case kIdPalquant: return exportTextures != 0;
        case kIdTextureDirectory: return exportTextures != 0 && useTextureDirectory != 0;
        default: return true;
    }
}

CExportOptionsModel::SCheck CExportOptionsModel::pressOk()
{
    // A failed check returns before result_ is touched, so a refused press withdraws an earlier
    // acceptance but leaves the stored options alone.
    accepted_ = false;
    float scale = 1;
    if (const char* problem = ScaleFactorProblem(scaleText, scale)) return {false, problem, kIdScale};
    if (end_ < start_) return {false, kRangeMessage, kIdEndSlider};
    if (exportTextures && useTextureDirectory) {
        if (textureDirectory.empty()) return {false, kNoDirectory, kIdTextureDirectory};
        std::error_code error;
        // With an error_code the call answers false for a path it cannot examine, where the other
        // overload would throw.
        if (!std::filesystem::is_directory(textureDirectory, error))
            return {false, k3mFormat(kBadDirectory, textureDirectory.c_str()), kIdTextureDirectory};
    }
    result_.ignorePatterns = patterns;
    result_.ignoreHidden = ignoreHidden;
    result_.rotate180 = rotate180;
    result_.scale = scale;
    result_.lightMode = lightMode;
    result_.exportCameras = exportCameras;
    result_.exportTextures = exportTextures;
    result_.useTextureDirectory = useTextureDirectory;
    result_.textureDirectory = textureDirectory;
    result_.scaleTo256 = scaleTo256;
    result_.runPalquant = runPalquant;
    // Frames go back to ticks here: frame 12 at 160 ticks is 1920. A time that lay between two
    // frames comes back as the start of its frame.
    result_.startTime = start_ * ticksPerFrame_;
    result_.endTime = end_ * ticksPerFrame_;
    result_.reservedNumber = 0;
    result_.reservedText.clear();
    accepted_ = true;
    return {};
}

bool RunExportOptions(K3mExporter& exporter, IHostInterface& host, const ExportOptionsUi& ui)
{
    // The rotate option is hidden in the dialog, so it never carries over.
    exporter.options.rotate180 = 0;
    CExportOptionsModel model(exporter.options, host, exporter.exportFolder);
    if (ui) {
        if (!ui(model) || !model.accepted()) return false;
    } else {
        const CExportOptionsModel::SCheck check = model.pressOk();
        if (!check.ok) {
            host.message(check.message);
            return false;
        }
    }
    exporter.options = model.result();
    return true;
}

}  // namespace modeller

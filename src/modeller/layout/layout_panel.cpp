/*
 * Runs the export options panel and turns the options into settings text and back.
 * ExportOptionsPanel copies the caller's options into a CLayoutPanelModel, registers its controls
 * with the host, and opens the panel until check() has nothing to refuse. Only then does
 * accepted() hand the edited values back, so a closed or failed panel leaves the caller's options
 * as they were. The settings functions work separately on plain text whose lines are known by
 * position, so the reader and the writer must keep the same order.
 */
#include "modeller/layout/layout_panel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modeller/k3m/k3m_text.h"
#include "platform/replace_file.h"

namespace modeller {

namespace {

// "out/ship.k3m" gives "out/"; a bare "ship.k3m" has no parent path and gives "./".
std::string layoutFolderOf(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    return folder + "/";
}

// An empty folder stays empty, so a name appended to it lands in the current directory and not in
// the root.
std::string layoutWithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// A file made unique in the folder can be created there: removed at once.
bool layoutFolderWritable(const std::string& folder)
{
    // mkstemp fills in the six X's in place, so the string must be writable and afterwards holds
    // the real name that remove needs.
    std::string pattern = layoutWithSeparator(folder) + "vrkplugs-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    ::close(fd);
    std::remove(pattern.c_str());
    return true;
}

// The output can be written: an existing file is opened without truncating
// it; a file made for the check is removed again.
bool layoutOutputWritable(const std::string& path)
{
    // With O_EXCL the open succeeds only if this call made the file, so the remove below can't
    // delete an output that was already there.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        ::close(fd);
        std::remove(path.c_str());
        return true;
    }
    // EEXIST alone means there is something to try opening; other errors, such as a missing
    // folder, refuse the path.
    if (errno != EEXIST) return false;
    fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string layoutSettingsPath(const std::string& folder)
{
    return folder.empty() ? std::string(kLayoutSettingsFile) : layoutWithSeparator(folder) + kLayoutSettingsFile;
}

}  // namespace

CLayoutPanelModel::CLayoutPanelModel(const SLayoutOptions& options) : values(options)
{
    // The rows must stay in the order of the control enum, because the enum values index enabled_
    // and are used here as the rightOf and below links. The text row has no label here;
    // ExportOptionsPanel puts in kTextureText.
    controls_ = {
        {kLayoutFile, "Output File", 60, -1, -1},
        {kLayoutNum, "First frame", 0, -1, -1},
        {kLayoutNum, "Last frame", 0, kFirstFrame, -1},
        {kLayoutBool, "Export cameras:", 0, -1, -1},
        {kLayoutNum, "Frames", 0, kCameras, -1},
        {kLayoutNum, "to", 0, kCameraFirst, -1},
        {kLayoutEdit, "Camera name prefix", 30, -1, kCameraFirst},
        {kLayoutText, "", 0, -1, -1},
        {kLayoutChoice, "   ", 0, -1, -1},
        {kLayoutEdit, "", 40, -1, -1},
        {kLayoutButton, "Go for it!", 0, -1, -1},
    };
    // Must be sized before the two handlers below, which index into it.
    enabled_.assign(controls_.size(), true);
    camerasChanged();
    textureModeChanged();
}

// Only the enabled states change. The typed camera values stay, and check() ignores the camera
// range while the flag is off.
void CLayoutPanelModel::camerasChanged()
{
    const bool on = values.exportCameras != 0;
    for (int control : {kCameraFirst, kCameraLast, kPrefix}) enabled_[static_cast<size_t>(control)] = on;
}

void CLayoutPanelModel::textureModeChanged() { enabled_[kCustomDirectory] = values.textureMode == 2; }

// The range tests come first, as they touch no files. A range of one frame, such as 5 to 5,
// passes; frame 0 does not. An empty custom directory is tested as the current one.
std::string CLayoutPanelModel::check() const
{
    const SLayoutOptions& v = values;
    if (v.exportCameras && (v.firstCameraFrame < 1 || v.firstCameraFrame > v.lastCameraFrame))
        return "Invalid camera frame range.";
    if (v.firstFrame < 1 || v.lastFrame < v.firstFrame) return "Invalid frame range.";
    if (v.textureMode == 2 && !layoutFolderWritable(v.customDirectory))
        return k3mFormat("Directory %s is invalid", v.customDirectory.c_str());
    if (!layoutOutputWritable(v.outputFile)) return k3mFormat("Can't create %s", v.outputFile.c_str());
    return {};
}

SLayoutOptions CLayoutPanelModel::accepted() const
{
    SLayoutOptions options = values;
    // Mode 0 leaves textureDirectory unchanged.
    if (options.textureMode == 1) options.textureDirectory = layoutFolderOf(options.outputFile);
    else if (options.textureMode == 2) options.textureDirectory = layoutWithSeparator(options.customDirectory);
    return options;
}

bool ExportOptionsPanel(SLayoutOptions& options, ILayoutPanelServices& panels, ILayoutMessages* messages)
{
    auto error = [messages](const std::string& text) {
        if (messages) messages->error(text);
    };
    if (!panels.createPanel(CLayoutPanelModel::kTitle)) {
        error("unable to create export options panel.");
        return false;
    }
    CLayoutPanelModel panel(options);
    for (const SLayoutControl& control : panel.controls()) {
        const std::string& label = control.kind == kLayoutText ? CLayoutPanelModel::kTextureText : control.label;
        if (!panels.addControl(control.kind, label)) {
            // A panel that was created is destroyed on each way out from here on.
            panels.destroyPanel();
            error("unable to create control for export options panel.");
            return false;
        }
    }
    while (true) {
        // Cleared before each opening; otherwise the press from a refused round would make a plain
        // close look like another "Go for it!".
        panel.go = false;
        panels.open(panel);
        if (!panel.go) {
            panels.destroyPanel();
            return false;
        }
        // The same model is opened again after a refusal, so the user's entries are kept.
        const std::string refused = panel.check();
        if (refused.empty()) break;
        error(refused);
    }
    options = panel.accepted();
    panels.destroyPanel();
    return true;
}

// Heading lines are skipped without looking at their words. Version 1 holds the output file and
// camera prefix, version 2 adds the texture mode and folder at the end, and version 3 puts the
// camera flag between file and prefix. Reading stops at the first missing line or bad number, and
// values read before it stay in the options.
void ReadPanelSettingsText(SLayoutOptions& options, const std::string& text)
{
    std::istringstream in(text);
    // A text line up to its line feed, carriage returns dropped; false at
    // the end of the file.
    auto line = [&in](std::string& out) {
        if (!std::getline(in, out)) return false;
        std::erase(out, '\r');
        return true;
    };
    auto number = [&line](int& out) {
        std::string text;
        if (!line(text)) return false;
        int value = 0, used = 0;
        // An empty or non-numeric line fails here before out is assigned, so the option keeps its
        // earlier number.
        if (std::sscanf(text.c_str(), "%d%n", &value, &used) != 1) return false;
        out = value;
        return true;
    };
    std::string skipped;
    int version = 0;
    if (!line(skipped) || !number(version) || !line(skipped) || !line(options.outputFile)) return;
    if (version >= 3 && (!line(skipped) || !number(options.exportCameras))) return;
    if (!line(skipped) || !line(options.cameraPrefix)) return;
    if (version >= 2 && (!line(skipped) || !number(options.textureMode) || !line(skipped))) return;
    if (version >= 2) line(options.customDirectory);
}

// The frame ranges and textureDirectory are not stored. A change of order here needs a new version
// number and a matching branch in ReadPanelSettingsText.
std::string PanelSettingsText(const SLayoutOptions& options)
{
    CK3mText out;
    out.raw("// version");
    out.line("%d", kLayoutSettingsVersion);
    out.raw("// outputFilename");
    out.raw(options.outputFile);
    out.raw("// exportCamerasFlag");
    out.line("%d", options.exportCameras);
    out.raw("// cameraNamePrefix");
    out.raw(options.cameraPrefix);
    out.raw("// exportTexturesFlag");
    out.line("%d", options.textureMode);
    out.raw("// customTexturePath");
    out.raw(options.customDirectory);
    return out.text();
}

void LoadPanelSettings(SLayoutOptions& options, const std::string& folder)
{
    // Binary mode passes the bytes on unchanged; the reader drops the carriage returns itself.
    std::ifstream file(layoutSettingsPath(folder), std::ios::binary);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    ReadPanelSettingsText(options, text.str());
}

void SavePanelSettings(const SLayoutOptions& options, const std::string& folder)
{
    // Whole or not at all: a failed write leaves the old choices readable.
    platform::replaceFileContents(layoutSettingsPath(folder), PanelSettingsText(options));
}

}  // namespace modeller

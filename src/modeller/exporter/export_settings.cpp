/*
 * Turns the exporter's options into text and back, and keeps that text in a file in the
 * configuration folder. The writer and the reader must agree on the order of the lines, since no
 * line carries a name. The start and end times are not among them, so a load leaves the exporter's
 * own. Loading and saving on disk wrap these two functions with the path, the file access and the
 * error text.
 */
#include "modeller/exporter/export_settings.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "modeller/exporter/k3m_exporter.h"
#include "modeller/k3m/plugin_settings.h"
#include "platform/replace_file.h"

namespace modeller {

namespace {

std::string settingsPath(const std::string& folder)
{
    return (std::filesystem::path(folder) / kExportSettingsFile).string();
}

}  // namespace

std::string ReadExportSettingsText(K3mExporter& exporter, const std::string& text)
{
    CSettingsLines lines(text);
    int version = 0;
    if (!lines.version(kExportSettingsVersion, version)) return lines.problem();
    // Values go into a copy that is stored only at the very end, so a text that fails halfway
    // changes nothing. Fields that an older version lacks keep the exporter's present values.
    SExportOptions o = exporter.options;
    int count = 0;
    if (lines.number(count) && count < 0) lines.refuse("a pattern count of " + std::to_string(count));
    std::vector<std::string> patterns;
    // The bad() test ends the loop once a line cannot be read, however large the count claims to
    // be.
    for (int i = 0; i < count && !lines.bad(); ++i) {
        std::string pattern;
        if (lines.text(pattern)) patterns.push_back(pattern);
    }
    o.ignorePatterns = patterns;
    if (lines.number(o.lightMode) && (o.lightMode < 0 || o.lightMode > 3))
        lines.refuse("light mode " + std::to_string(o.lightMode));
    lines.number(o.exportCameras);
    lines.number(o.ignoreHidden);
    if (lines.real(o.scale) && !ScaleFactorInRange(o.scale))
        lines.refuse(k3mFormat("scale factor %g outside 1e-06 to 99999", o.scale));
    // These tests follow the order of the lines, not of the versions: the version 5 line sits
    // between version 3 ones. A version 3 text goes from scaleTo256 straight to textureDirectory.
    if (version >= 2) lines.number(o.rotate180);
    if (version >= 3) {
        lines.number(o.exportTextures);
        lines.number(o.runPalquant);
        lines.number(o.scaleTo256);
    }
    if (version >= 5) lines.number(o.useTextureDirectory);
    if (version >= 3) {
        lines.text(o.textureDirectory);
        lines.text(o.reservedText);
    }
    if (version >= 4) lines.number(o.reservedNumber);
    if (lines.bad()) return lines.problem();
    exporter.options = o;
    return {};
}

void LoadExportSettings(K3mExporter& exporter, const std::string& folder,
                        const std::function<void(const std::string&)>& report)
{
    // No configuration folder: nothing kept between runs.
    if (folder.empty()) return;
    ReadSettingsFile(
        settingsPath(folder), [&exporter](const std::string& text) { return ReadExportSettingsText(exporter, text); },
        report);
}

std::string ExportSettingsText(const K3mExporter& exporter)
{
    const SExportOptions& o = exporter.options;
    std::string text;
    auto line = [&text](const std::string& value) { text += value + "\r\n"; };
    // The version number leads because the reader needs it to know which lines follow. Adding or
    // moving a line below needs a matching change in ReadExportSettingsText.
    line(std::to_string(kExportSettingsVersion));
    line(std::to_string(o.ignorePatterns.size()));
    for (const std::string& pattern : o.ignorePatterns) line(pattern);
    line(std::to_string(o.lightMode));
    line(std::to_string(o.exportCameras));
    line(std::to_string(o.ignoreHidden));
    // %g keeps six significant digits, so 1.2345678 is stored as 1.23457.
    line(k3mFormat("%g", o.scale));
    line(std::to_string(o.rotate180));
    line(std::to_string(o.exportTextures));
    line(std::to_string(o.runPalquant));
    line(std::to_string(o.scaleTo256));
    line(std::to_string(o.useTextureDirectory));
    line(o.textureDirectory);
    line(o.reservedText);
    line(std::to_string(o.reservedNumber));
    return text;
}

std::string SaveExportSettings(const K3mExporter& exporter, const std::string& folder)
{
    // Loading passes over a missing folder in silence, but saving answers with a reason, which
    // WriteK3mFile keeps in settingsFailure.
    if (folder.empty()) return "no folder to save the options in";
    int error = 0;
    if (platform::replaceFileContents(settingsPath(folder), ExportSettingsText(exporter), &error)) return {};
    return "could not save the options in " + settingsPath(folder) + ": " + std::strerror(error);
}

}  // namespace modeller

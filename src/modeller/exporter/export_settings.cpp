#include "modeller/exporter/export_settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "modeller/exporter/k3m_exporter.h"

namespace modeller {

namespace {

// A longer line is not one the settings file can hold.
constexpr size_t kMaxSettingsLine = 4095;

std::string settingsPath(const std::string& folder)
{
    return (std::filesystem::path(folder) / kExportSettingsFile).string();
}

class CSettingsLines {
public:
    explicit CSettingsLines(const std::string& text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line;
            for (size_t i = start; i < end; ++i)
                if (text[i] != '\r') line += text[i];
            if (line.size() > kMaxSettingsLine) bad_ = true;
            lines_.push_back(line);
            start = end + 1;
        }
    }
    bool text(std::string& value)
    {
        if (bad_ || next_ >= lines_.size()) return bad_ = true, false;
        value = lines_[next_++];
        return true;
    }
    bool number(int& value)
    {
        std::string line;
        if (!text(line)) return false;
        if (std::sscanf(line.c_str(), "%d", &value) != 1) return bad_ = true, false;
        return true;
    }
    bool real(float& value)
    {
        std::string line;
        if (!text(line)) return false;
        if (std::sscanf(line.c_str(), "%f", &value) != 1) return bad_ = true, false;
        return true;
    }
    bool bad() const { return bad_; }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    bool bad_ = false;
};

}  // namespace

void ReadExportSettingsText(K3mExporter& exporter, const std::string& text)
{
    CSettingsLines lines(text);
    int version = 6;
    if (!lines.number(version)) return;  // no readable version: as a newer file
    if (version < 1 || version > kExportSettingsVersion) return;
    SExportOptions o = exporter.options;
    int count = 0;
    if (!lines.number(count) || count < 0) return;
    std::vector<std::string> patterns;
    for (int i = 0; i < count; ++i) {
        std::string pattern;
        if (!lines.text(pattern)) return;
        patterns.push_back(pattern);
    }
    o.ignorePatterns = patterns;
    lines.number(o.lightMode);
    lines.number(o.exportCameras);
    lines.number(o.ignoreHidden);
    lines.real(o.scale);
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
    if (lines.bad()) return;
    exporter.options = o;
}

void LoadExportSettings(K3mExporter& exporter, const std::string& folder)
{
    // No configuration folder: nothing kept between runs.
    if (folder.empty()) return;
    std::ifstream file(settingsPath(folder), std::ios::binary);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return;
    ReadExportSettingsText(exporter, text.str());
}

std::string ExportSettingsText(const K3mExporter& exporter)
{
    const SExportOptions& o = exporter.options;
    std::string text;
    auto line = [&text](const std::string& value) { text += value + "\r\n"; };
    line(std::to_string(kExportSettingsVersion));
    line(std::to_string(o.ignorePatterns.size()));
    for (const std::string& pattern : o.ignorePatterns) line(pattern);
    line(std::to_string(o.lightMode));
    line(std::to_string(o.exportCameras));
    line(std::to_string(o.ignoreHidden));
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

void SaveExportSettings(const K3mExporter& exporter, const std::string& folder)
{
    if (folder.empty()) return;
    const std::string text = ExportSettingsText(exporter);
    const std::string path = settingsPath(folder);
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return;
        file << text;
        if (!file.flush()) {
            file.close();
            std::remove(temporary.c_str());
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::remove(temporary.c_str());
}

}  // namespace modeller

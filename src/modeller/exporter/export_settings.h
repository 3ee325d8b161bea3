#pragma once
// k3mxport.ini: the export options between runs, one value a line, written
// as version 5 and read by the version the file names.
#include <string>

namespace modeller {

class K3mExporter;

inline constexpr int kExportSettingsVersion = 5;
inline constexpr const char* kExportSettingsFile = "k3mxport.ini";

// Reads the file in `folder` into the exporter's options. All or nothing: a
// missing, newer, cut-short or unreadable file leaves the options as they
// are.
void LoadExportSettings(K3mExporter& exporter, const std::string& folder);
// Writes the options (failures are silent: the export goes on).
void SaveExportSettings(const K3mExporter& exporter, const std::string& folder);

// The reader and the writer on text alone.
void ReadExportSettingsText(K3mExporter& exporter, const std::string& text);
std::string ExportSettingsText(const K3mExporter& exporter);

}  // namespace modeller

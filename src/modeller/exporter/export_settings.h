#pragma once
// k3mxport.ini: the export options between runs, one value a line, written
// as version 5 and read by the version the file names.
#include <functional>
#include <string>

namespace modeller {

class K3mExporter;

inline constexpr int kExportSettingsVersion = 5;
inline constexpr const char* kExportSettingsFile = "k3mxport.ini";

// Reads the file in `folder` into the exporter's options. All or nothing: a
// missing, newer, cut-short or unreadable file leaves the options as they
// are; a damaged one (cut short, a line that is no number, a value no dialog
// would take) is also reported, naming the file.
void LoadExportSettings(K3mExporter& exporter, const std::string& folder,
                        const std::function<void(const std::string&)>& report = {});
// Writes the options whole. A failure does not stop the export: it is
// answered (the file and the system's reason), empty when saved.
std::string SaveExportSettings(const K3mExporter& exporter, const std::string& folder);

// The reader and the writer on text alone. The reader gives why it refused
// the text, empty when it took it or the text is a newer version's.
std::string ReadExportSettingsText(K3mExporter& exporter, const std::string& text);
std::string ExportSettingsText(const K3mExporter& exporter);

}  // namespace modeller

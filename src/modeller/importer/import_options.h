#pragma once
// The import options dialog as a model: the caption by file kind, the boxes
// the kind leaves enabled, and the scale factor check run on OK. The
// settings file k3mmport.ini keeps the choices between imports.
#include <functional>
#include <string>

namespace modeller {

class K3mImporter;

class CImportOptionsModel {
public:
    explicit CImportOptionsModel(const K3mImporter& importer);

    std::string caption() const;
    // Disabled boxes keep and give back their values.
    bool geometryEnabled() const { return geometryAllowed_ != 0; }
    bool omniEnabled() const { return lightsAllowed_ != 0; }
    bool spotsEnabled() const { return lightsAllowed_ != 0; }
    bool camerasEnabled() const { return camerasAllowed_ != 0; }

    // The edit control's text; OK refuses (false, with the message) a scale
    // that is not a real in [1e-6, 99999], as the exporter's dialog does.
    bool accept(std::string& message);
    void copyBack(K3mImporter& importer) const;

    int importGeometry = 0, importOmni = 0, importSpots = 0, importCameras = 0, rotate180 = 0;
    std::string scaleText;
    float scale = 1.0f;

private:
    int kind_ = 0;
    int geometryAllowed_ = 0, lightsAllowed_ = 0, camerasAllowed_ = 0;
};

inline constexpr int kImportSettingsVersion = 2;

// The file is the configuration folder, a separator and "k3mmport.ini".
std::string ImportSettingsPath(const std::string& configDirectory);
// All or nothing, as k3mxport.ini: a missing or newer file leaves the
// options as they are; a damaged one (cut short, a line that is no number,
// a scale factor the dialog would refuse) too, and it is reported naming the
// file. The text reader gives why it refused the text, empty when it took
// it or it is a newer version's.
std::string ReadImportSettingsText(K3mImporter& importer, const std::string& text);
void LoadImportSettings(K3mImporter& importer, const std::string& configDirectory,
                        const std::function<void(const std::string&)>& report = {});
// Written whole; the import goes on after a failure, which is answered (the
// file and the system's reason), empty when saved.
std::string SaveImportSettings(const K3mImporter& importer, const std::string& configDirectory);

}  // namespace modeller

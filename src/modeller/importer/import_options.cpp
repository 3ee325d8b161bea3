#include "modeller/importer/import_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "modeller/importer/k3m_importer.h"

namespace modeller {

CImportOptionsModel::CImportOptionsModel(const K3mImporter& importer)
    : importGeometry(importer.importGeometry),
      importOmni(importer.importOmni),
      importSpots(importer.importSpots),
      importCameras(importer.importCameras),
      rotate180(importer.rotate180),
      scale(importer.scale),
      kind_(static_cast<int>(importer.kind)),
      geometryAllowed_(importer.geometryAllowed),
      lightsAllowed_(importer.lightsAllowed),
      camerasAllowed_(importer.camerasAllowed)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
    scaleText = text;
}

std::string CImportOptionsModel::caption() const
{
    switch (kind_) {
        case 1: return "K3M import options";
        case 2: return "LC Import options";
        case 3: return "POS import options";
        default: return "LC/K3M Import Options";
    }
}

bool CImportOptionsModel::accept(std::string& message)
{
    const char* begin = scaleText.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == begin || !end || *end != '\0' || errno != 0 || !(value >= 1e-6 && value <= 99999.0)) {
        message = "Please enter a number between 1e-006 and 99999.";
        return false;
    }
    scale = static_cast<float>(value);
    return true;
}

void CImportOptionsModel::copyBack(K3mImporter& importer) const
{
    importer.importGeometry = importGeometry;
    importer.importOmni = importOmni;
    importer.importSpots = importSpots;
    importer.importCameras = importCameras;
    importer.rotate180 = rotate180;
    importer.scale = scale;
}

std::string ImportSettingsPath(const std::string& configDirectory)
{
    std::string path = configDirectory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + "k3mmport.ini";
}

void LoadImportSettings(K3mImporter& importer, const std::string& configDirectory)
{
    FILE* file = std::fopen(ImportSettingsPath(configDirectory).c_str(), "r");
    if (!file) return;
    int version = 3;  // a file without one reads nothing further
    if (std::fscanf(file, "%d\n", &version) != 1) version = 3;
    if (version <= 2) {
        (void)std::fscanf(file, "%d\n", &importer.importOmni);
        (void)std::fscanf(file, "%d\n", &importer.importSpots);
        (void)std::fscanf(file, "%d\n", &importer.importCameras);
        (void)std::fscanf(file, "%f\n", &importer.scale);
        (void)std::fscanf(file, "%d\n", &importer.rotate180);
        if (version > 1) (void)std::fscanf(file, "%d\n", &importer.importGeometry);
    }
    std::fclose(file);
}

void SaveImportSettings(const K3mImporter& importer, const std::string& configDirectory)
{
    FILE* file = std::fopen(ImportSettingsPath(configDirectory).c_str(), "wb");
    if (!file) return;
    // The modeller wrote it in text mode: CR LF line ends.
    std::fprintf(file, "%d\r\n%d\r\n%d\r\n%d\r\n%g\r\n%d\r\n%d\r\n", 2, importer.importOmni, importer.importSpots,
                 importer.importCameras, static_cast<double>(importer.scale), importer.rotate180,
                 importer.importGeometry);
    std::fclose(file);
}

}  // namespace modeller

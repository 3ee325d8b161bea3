/*
 * Turns the import choices into an editable dialog model and keeps them in a small text file
 * between imports. The model copies the importer's fields when built, edits only its own copy and
 * hands the values back through copyBack, so dropping it changes nothing. On disk the choices
 * stand one to a line after a version number, and loading and saving share both that order and the
 * path.
 */
#include "modeller/importer/import_options.h"

#include <cstdio>
#include <cstring>

#include "modeller/importer/k3m_importer.h"
#include "modeller/k3m/k3m_text.h"
#include "modeller/k3m/plugin_settings.h"
#include "platform/replace_file.h"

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
    // %g keeps six significant digits, so a scale of 0.1f shows as 0.1 and not as 0.100000001.
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
    scaleText = text;
}

std::string CImportOptionsModel::caption() const
{
    // The numbers are EImportKind values cast to int by the constructor, so a change to that
    // enum's order must be matched here.
    switch (kind_) {
        case 1: return "K3M import options";
        case 2: return "LC Import options";
        case 3: return "POS import options";
        default: return "LC/K3M Import Options";
    }
}

bool CImportOptionsModel::accept(std::string& message)
{
    if (const char* problem = ScaleFactorProblem(scaleText, scale)) {
        message = problem;
        return false;
    }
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
    // The folder cfg gives cfg/k3mmport.ini; one that already ends in either separator gets no
    // second one, and an empty folder gives the bare file name, relative to the working directory.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + "k3mmport.ini";
}

std::string ReadImportSettingsText(K3mImporter& importer, const std::string& text)
{
    CSettingsLines lines(text);
    int version = 0;
    if (!lines.version(kImportSettingsVersion, version)) return lines.problem();
    // The locals start from the current options and are copied back only once the whole text has
    // read without a problem, so refused text leaves the importer untouched.
    int omni = importer.importOmni, spots = importer.importSpots, cameras = importer.importCameras;
    int rotate = importer.rotate180, geometry = importer.importGeometry;
    float scale = importer.scale;
    lines.number(omni);
    lines.number(spots);
    lines.number(cameras);
    if (lines.real(scale) && !ScaleFactorInRange(scale))
        lines.refuse(k3mFormat("scale factor %g outside 1e-06 to 99999", static_cast<double>(scale)));
    lines.number(rotate);
    // Version 1 text has no geometry line; the local then keeps the current option.
    if (version > 1) lines.number(geometry);
    if (lines.bad()) return lines.problem();
    importer.importOmni = omni;
    importer.importSpots = spots;
    importer.importCameras = cameras;
    importer.scale = scale;
    importer.rotate180 = rotate;
    importer.importGeometry = geometry;
    return {};
}

void LoadImportSettings(K3mImporter& importer, const std::string& configDirectory,
                        const std::function<void(const std::string&)>& report)
{
    ReadSettingsFile(
        ImportSettingsPath(configDirectory),
        [&importer](const std::string& text) { return ReadImportSettingsText(importer, text); }, report);
}

std::string SaveImportSettings(const K3mImporter& importer, const std::string& configDirectory)
{
    // The modeller wrote it in text mode: CR LF line ends.
    const std::string path = ImportSettingsPath(configDirectory);
    int error = 0;
    // The order must match ReadImportSettingsText: version, omni, spots, cameras, scale, rotate,
    // geometry.
    if (platform::replaceFileContents(path,
                                      k3mFormat("%d\r\n%d\r\n%d\r\n%d\r\n%g\r\n%d\r\n%d\r\n", kImportSettingsVersion,
                                                importer.importOmni, importer.importSpots, importer.importCameras,
                                                static_cast<double>(importer.scale), importer.rotate180,
                                                importer.importGeometry),
                                      &error))
        return {};
    return "could not save the options in " + path + ": " + std::strerror(error);
}

}  // namespace modeller

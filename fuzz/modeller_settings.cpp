// The modellers' settings readers (k3mxport.ini, k3mmport.ini, vrkplugs.ini)
// on arbitrary bytes: the first byte picks the reader, the rest is the
// file's text. The first modeller's readers take the whole file or leave
// every option as it was; vrkplugs.ini is read field by field as far as it
// goes. What a reader took writes back and reads again to the same options.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modeller/exporter/export_settings.h"
#include "modeller/exporter/k3m_exporter.h"
#include "modeller/importer/import_options.h"
#include "modeller/importer/k3m_importer.h"
#include "modeller/layout/layout_panel.h"
#include "support/temp_folder.h"

namespace {

// Readers the first byte picks from.
constexpr int kSettingsReaders = 3;

bool sameOptions(const modeller::SExportOptions& a, const modeller::SExportOptions& b)
{
    return a.lightMode == b.lightMode && a.exportCameras == b.exportCameras && a.ignoreHidden == b.ignoreHidden &&
           a.rotate180 == b.rotate180 && a.ignorePatterns == b.ignorePatterns &&
           a.exportTextures == b.exportTextures && a.runPalquant == b.runPalquant && a.scaleTo256 == b.scaleTo256 &&
           a.reservedNumber == b.reservedNumber && a.useTextureDirectory == b.useTextureDirectory &&
           a.textureDirectory == b.textureDirectory && a.reservedText == b.reservedText;
}

void exportSettings(const std::string& text)
{
    modeller::K3mExporter exporter;
    exporter.options.ignorePatterns = {"before"};
    modeller::ReadExportSettingsText(exporter, text);
    for (const std::string& pattern : exporter.options.ignorePatterns)
        if (pattern.size() > 4095) std::abort();
    modeller::K3mExporter again;
    modeller::ReadExportSettingsText(again, modeller::ExportSettingsText(exporter));
    if (!sameOptions(again.options, exporter.options)) std::abort();
}

// k3mmport.ini: what it read writes back as version 2 and reads again to
// the same options.
void importSettings(const std::string& text)
{
    test_support::TempFolder folder;
    folder.write("k3mmport.ini", text);
    modeller::K3mImporter importer;
    modeller::LoadImportSettings(importer, folder.str());
    modeller::SaveImportSettings(importer, folder.str());
    modeller::K3mImporter again;
    modeller::LoadImportSettings(again, folder.str());
    const bool same = again.importGeometry == importer.importGeometry && again.importOmni == importer.importOmni &&
                      again.importSpots == importer.importSpots && again.importCameras == importer.importCameras &&
                      again.rotate180 == importer.rotate180;
    if (!same) std::abort();
}

// vrkplugs.ini: what it read writes back as version 3 and reads again to
// the same options.
void layoutSettings(const std::string& text)
{
    modeller::SLayoutOptions options;
    options.outputFile = "before";
    modeller::ReadPanelSettingsText(options, text);
    modeller::SLayoutOptions again;
    modeller::ReadPanelSettingsText(again, modeller::PanelSettingsText(options));
    const bool same = again.outputFile == options.outputFile && again.exportCameras == options.exportCameras &&
                      again.cameraPrefix == options.cameraPrefix && again.textureMode == options.textureMode &&
                      again.customDirectory == options.customDirectory;
    if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % kSettingsReaders) {
        case 0: exportSettings(text); break;
        case 1: importSettings(text); break;
        case 2: layoutSettings(text); break;
    }
    return 0;
}

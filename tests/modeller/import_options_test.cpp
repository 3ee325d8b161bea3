// The import options model, the k3mmport.ini settings and the importer's and
// reader's descriptor rows.
#include <gtest/gtest.h>

#include "modeller/descriptors/plugin_descriptors.h"
#include "modeller/exporter/export_settings.h"
#include "modeller/exporter/k3m_exporter.h"
#include "modeller/host/memory_host.h"
#include "modeller/importer/import_options.h"
#include "modeller/importer/k3m_importer.h"
#include "modeller/importer/raw_act_reader.h"
#include "support/temp_folder.h"

namespace {

using namespace modeller;
using test_support::TempFolder;

// Loads settings texts of versions 1, 2 and 3 and an empty one, with LF and CR LF line ends, into
// a fresh importer. Version 3 or an empty text leaves the defaults: no geometry, lights and
// cameras on, no rotation, scale 1.
TEST(ImportSettings, VersionsRead)
{
    struct Case {
        const char* text;
        int geometry, omni, spots, cameras, rotate;
        float scale;
    };
    // In the version 2 text the lines after the version are 0, 1, 0, 0.5, 1, 1: three switches
    // with the spots in the middle, then the scale, then the rotation and geometry switches. The
    // version 1 text ends in the same two 1s, yet geometry stays 0.
    const Case cases[] = {
        {"1\n0\n0\n0\n2.5\n1\n1\n", 0, 0, 0, 0, 1, 2.5f},  // version 1 leaves geometry
        {"2\r\n0\r\n1\r\n0\r\n0.5\r\n1\r\n1\r\n", 1, 0, 1, 0, 1, 0.5f},
        {"3\n0\n0\n0\n2.5\n1\n1\n", 0, 1, 1, 1, 0, 1.0f},
        {"", 0, 1, 1, 1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        // A new folder and importer for each case, so that the defaults expected below can't be
        // values left by the case before.
        TempFolder folder;
        folder.write("k3mmport.ini", c.text);
        K3mImporter importer;
        LoadImportSettings(importer, folder.str());
        EXPECT_EQ(importer.importGeometry, c.geometry) << c.text;
        EXPECT_EQ(importer.importOmni, c.omni) << c.text;
        EXPECT_EQ(importer.importSpots, c.spots) << c.text;
        EXPECT_EQ(importer.importCameras, c.cameras) << c.text;
        EXPECT_EQ(importer.rotate180, c.rotate) << c.text;
        EXPECT_FLOAT_EQ(importer.scale, c.scale) << c.text;
    }
}

TEST(ImportSettings, ADamagedFileChangesNothingAndIsNamed)
{
    struct Case {
        const char* what;
        std::string text;
        std::string problem;  // empty: taken or left without a word
    };
    const Case cases[] = {
        {"scale 0", "2\n0\n0\n0\n0\n1\n1\n", "scale factor 0 outside 1e-06 to 99999"},
        {"scale nan", "1\n0\n0\n0\nnan\n1\n", "scale factor nan outside 1e-06 to 99999"},
        {"cut short", "2\n0\n0\n", "it ends after line 3"},
        {"a word for a number", "2\r\n0\r\nyes\r\n0\r\n2\r\n1\r\n1\r\n", "line 3 is not a number"},
        {"empty", "", "it is empty"},
        {"a newer version", "3\n0\n0\n0\n2.5\n1\n1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("k3mmport.ini", c.text);
        K3mImporter importer;
        std::vector<std::string> messages;
        LoadImportSettings(importer, folder.str(), [&](const std::string& text) { messages.push_back(text); });
        EXPECT_EQ(importer.importOmni, 1);
        EXPECT_EQ(importer.importSpots, 1);
        EXPECT_EQ(importer.importCameras, 1);
        EXPECT_EQ(importer.rotate180, 0);
        EXPECT_FLOAT_EQ(importer.scale, 1.0f);
        // A newer version counts as no damage and must stay silent. The other cases give exactly
        // one message, with the full path and the reason in brackets.
        if (c.problem.empty())
            EXPECT_TRUE(messages.empty());
        else
            EXPECT_EQ(messages, std::vector<std::string>{folder.str() + "/k3mmport.ini is damaged (" + c.problem +
                                                         "); the default settings are used."});
    }
}

// Takes both ends of the allowed range through the import settings on disk and the export settings
// in memory. The values are compared exactly, so the written text needs enough digits to give the
// same float back.
TEST(ImportSettings, TheExtremeScalesOfBothFilesReadBack)
{
    // Saved from the float the options keep, 1e-6 reads back just below 1e-6
    // as a double: it is still the dialog's smallest scale.
    for (float scale : {1e-6f, 99999.0f}) {
        SCOPED_TRACE(scale);
        TempFolder folder;
        K3mImporter importer;
        importer.scale = scale;
        SaveImportSettings(importer, folder.str());
        K3mImporter again;
        std::vector<std::string> messages;
        LoadImportSettings(again, folder.str(), [&](const std::string& text) { messages.push_back(text); });
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(again.scale, scale);

        K3mExporter exporter;
        exporter.options.scale = scale;
        K3mExporter read;
        // The returned text is the problem found, so an empty one means the settings were
        // accepted.
        EXPECT_EQ(ReadExportSettingsText(read, ExportSettingsText(exporter)), "");
        EXPECT_EQ(read.options.scale, scale);
    }
}

TEST(ImportSettings, WrittenAsVersionTwo)
{
    TempFolder folder;
    K3mImporter importer;
    importer.scale = 0.5f;
    importer.rotate180 = 1;
    importer.importGeometry = 1;
    SaveImportSettings(importer, folder.str());
    // The three 1s after the version are the importer's defaults for omni lights, spots and
    // cameras, which are not set above. With CR LF after each value the length is 3 + 9 + 5 + 6 =
    // 23 bytes.
    EXPECT_EQ(folder.read("k3mmport.ini"), "2\r\n1\r\n1\r\n1\r\n0.5\r\n1\r\n1\r\n");
    EXPECT_EQ(folder.read("k3mmport.ini").size(), 23u);
}

// The file extension decides the caption and which boxes can be used: LC offers no geometry, POS
// nothing but geometry. The files are empty, which must go unreported because the callback cancels
// the import.
TEST(ImportOptionsModel, CaptionsAndDisabledBoxes)
{
    struct Case {
        const char* file;
        const char* caption;
        bool geometry, lights, cameras;
    };
    const Case cases[] = {
        {"a.k3m", "K3M import options", true, true, true},
        {"a.lc", "LC Import options", false, true, true},
        {"a.pos", "POS import options", true, false, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.write(c.file, "");
        K3mImporter importer;
        // Keeps an ini file from replacing the importOmni value set next.
        importer.useSettingsFile = false;
        importer.importOmni = 0;
        bool shown = false;
        importer.optionsUi = [&](CImportOptionsModel& model) {
            // The checks sit inside the callback, so without this flag the test would pass even if
            // the callback did not run.
            shown = true;
            EXPECT_EQ(model.caption(), c.caption);
            EXPECT_EQ(model.geometryEnabled(), c.geometry) << c.file;
            EXPECT_EQ(model.omniEnabled(), c.lights) << c.file;
            EXPECT_EQ(model.spotsEnabled(), c.lights) << c.file;
            EXPECT_EQ(model.camerasEnabled(), c.cameras) << c.file;
            EXPECT_EQ(model.importOmni, 0);  // a disabled box keeps its value
            // False cancels the import, which still returns 1 and shows no message.
            return false;
        };
        CMemoryHost host;
        EXPECT_EQ(importer.ReadK3mFile(folder.file(c.file), host), 1);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(host.messages.empty());
    }
}

// One model takes the refused texts and then a good one, so a refusal must not block a later
// accept. Numbers out of range and texts that are no number get different words, and message has
// to be replaced from case to case.
TEST(ImportOptionsModel, ScaleCheck)
{
    K3mImporter importer;
    CImportOptionsModel model(importer);
    std::string message;
    // The exporter's dialog's words.
    const std::pair<const char*, const char*> refused[] = {{"0", "Enter a number between 1e-06 and 99999."},
                                                           {"100000", "Enter a number between 1e-06 and 99999."},
                                                           {"x", "Enter a number."},
                                                           {"", "Enter a number."}};
    for (const auto& [bad, said] : refused) {
        model.scaleText = bad;
        EXPECT_FALSE(model.accept(message)) << bad;
        EXPECT_EQ(message, said) << bad;
    }
    model.scaleText = "2.5";
    EXPECT_TRUE(model.accept(message));
    model.copyBack(importer);
    EXPECT_FLOAT_EQ(importer.scale, 2.5f);
}

// An index past the last extension gives an empty string, not an error. The create functions are
// asserted before they are called, and the object each returns lives until the end of its
// statement, long enough for the cast pointer to be tested.
TEST(ImporterDescriptors, ExtensionsAndCreate)
{
    EXPECT_EQ(gK3mImporterDesc.info->extension(0), "K3M");
    EXPECT_EQ(gK3mImporterDesc.info->extension(1), "LC");
    EXPECT_EQ(gK3mImporterDesc.info->extension(2), "POS");
    EXPECT_EQ(gK3mImporterDesc.info->extension(3), "");
    EXPECT_EQ(gRawActReaderDesc.info->extension(0), "RAW");
    EXPECT_EQ(gRawActReaderDesc.info->extension(1), "");
    EXPECT_EQ(gRawActReaderDesc.info->extension(2), "");
    ASSERT_TRUE(gK3mImporterDesc.create);
    ASSERT_TRUE(gRawActReaderDesc.create);
    EXPECT_TRUE(dynamic_cast<K3mImporter*>(gK3mImporterDesc.create().get()));
    EXPECT_TRUE(dynamic_cast<RawActReader*>(gRawActReaderDesc.create().get()));
}

}  // namespace

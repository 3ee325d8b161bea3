// The options dialog's logic, the string prompt and k3mxport.ini.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modeller/descriptors/plugin_descriptors.h"
#include "modeller/exporter/export_options.h"
#include "modeller/exporter/export_settings.h"
#include "modeller/host/memory_host.h"
#include "support/temp_folder.h"

namespace {

using namespace modeller;
using test_support::TempFolder;

// A host whose animation runs over frames 0..29 at 160 ticks, now at 12.
CMemoryHost& rangeHost()
{
    // One host is shared by the tests that call this, so the four fields are set again on each
    // call and a test starts from the same range. Times are in ticks: frame 29 is 29 * 160 = 4640,
    // and the current frame 12 is 1920.
    static CMemoryHost host;
    host.ticks = 160;
    host.start = 0;
    host.end = 29 * 160;
    host.current = 12 * 160;
    return host;
}

TEST(ExportOptionsModel, RangeLabelsAndOkState)
{
    struct Case {
        int start, end;
        const char* summary;
        bool ok;
    };
    // Both ends count, so 0 to 29 is 29 - 0 + 1 = 30 frames, and equal ends are a valid range of
    // one frame. Only a start after the end, 20 against 5, turns OK off.
    const Case cases[] = {{10, 10, "Export only frame 10", true},
                          {0, 29, "Export frames 0...29 (30 total frames)", true},
                          {20, 5, "The animation range is not valid.", false}};
    for (const Case& c : cases) {
        CExportOptionsModel model(SExportOptions{}, rangeHost(), "/out/");
        // The setters leave the other end alone: start 20 with end 5 must stay as entered, because
        // the labels show both numbers while the summary calls the range invalid.
        model.setStartFrame(c.start);
        model.setEndFrame(c.end);
        EXPECT_EQ(model.label(kIdStartLabel), std::to_string(c.start));
        EXPECT_EQ(model.label(kIdEndLabel), std::to_string(c.end));
        EXPECT_EQ(model.label(kIdRangeLabel), c.summary);
        EXPECT_EQ(model.enabled(kIdOk), c.ok);
    }
}

TEST(ExportOptionsModel, RangeButtonsAndSliderLimits)
{
    CExportOptionsModel model(SExportOptions{}, rangeHost(), "/out/");
    // The limits are the host's tick range divided by its ticks per frame: 0 / 160 = 0 and 4640 /
    // 160 = 29.
    EXPECT_EQ(model.sliderMin(), 0);
    EXPECT_EQ(model.sliderMax(), 29);
    model.allFrames();
    EXPECT_EQ(model.label(kIdRangeLabel), "Export frames 0...29 (30 total frames)");
    // Moves both ends to the host's current time, 1920 / 160 = frame 12, which replaces the full
    // range set just before.
    model.currentFrame();
    EXPECT_EQ(model.label(kIdRangeLabel), "Export only frame 12");
    // A frame past the slider's maximum is cut to it, so 99 becomes 29 and the range is now 12 to
    // 29.
    model.setEndFrame(99);
    EXPECT_EQ(model.endFrame(), 29);
    // Both ends go to frame 0; if only the start moved, the summary would still show a range up to
    // 29.
    model.firstFrame();
    EXPECT_EQ(model.label(kIdRangeLabel), "Export only frame 0");
}

TEST(ExportOptionsModel, OkChecksComeWithTheirFocus)
{
    TempFolder folder;
    struct Case {
        std::string scale;
        int start, end;
        int textures, own;
        std::string directory;
        std::string message;
        int focus;
    };
    // A path inside the scratch folder that the test does not create, so it serves as a directory
    // that does not exist.
    const std::string missing = folder.file("missing");
    // Each failing row breaks just one condition, so its message and focus belong to that check
    // alone. The row with its own directory chosen but textures off passes with an empty path: the
    // directory matters only when textures are exported.
    const Case cases[] = {
        {"abc", 0, 0, 0, 0, "", "Enter a number.", kIdScale},
        {"0", 0, 0, 0, 0, "", "Enter a number between 1e-06 and 99999.", kIdScale},
        {"100000", 0, 0, 0, 0, "", "Enter a number between 1e-06 and 99999.", kIdScale},
        {"1", 5, 2, 0, 0, "", "Animation range is invalid.  End frame cannot be before start frame.", kIdEndSlider},
        {"1", 0, 0, 1, 1, "", "Must specify a directory to export textures to.", kIdTextureDirectory},
        {"1", 0, 0, 1, 1, missing, "Texture directory " + missing + " is invalid", kIdTextureDirectory},
        {"1", 0, 0, 0, 1, "", "", 0},
        {"2.5", 1, 3, 1, 1, folder.str(), "", 0},
    };
    for (const Case& c : cases) {
        CExportOptionsModel model(SExportOptions{}, rangeHost(), "/out/");
        model.scaleText = c.scale;
        model.setStartFrame(c.start);
        model.setEndFrame(c.end);
        model.exportTextures = c.textures;
        model.useTextureDirectory = c.own;
        model.textureDirectory = c.directory;
        // The check carries the message and the control to put the focus on, with an empty message
        // and focus 0 on success. Pressing OK also sets the model's accepted state, which must
        // agree with the result.
        const CExportOptionsModel::SCheck check = model.pressOk();
        EXPECT_EQ(check.ok, c.message.empty()) << c.message;
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.focus, c.focus) << c.message;
        EXPECT_EQ(model.accepted(), c.message.empty());
    }
}

TEST(ExportOptionsModel, PatternButtonsUseThePrompt)
{
    SExportOptions options;
    options.ignorePatterns = {"Bip*", "Dummy*", "*_lo"};
    CExportOptionsModel model(options, rangeHost(), "/out/");
    std::vector<std::string> titles;
    std::string answer = "Box?";
    // Stands in for the user at the string prompt: it notes the title, types the current answer
    // and returns true only if the prompt would let OK be pressed. The answer is captured by
    // reference, so assigning it later changes the next reply.
    model.prompt = [&](CEditStringModel& prompt) {
        titles.push_back(prompt.title);
        prompt.text = answer;
        return prompt.okEnabled();
    };
    // The flags run parallel to the patterns: entries 0 and 2 are selected, so the removal below
    // takes out "Bip*" and "*_lo" together and leaves "Dummy*".
    model.selected = {true, false, true};
    model.edit();  // two selected: nothing
    EXPECT_TRUE(titles.empty());
    model.remove();
    EXPECT_EQ(model.patterns, (std::vector<std::string>{"Dummy*"}));
    model.add();
    // After the add the list is "Dummy*", "Box?". Selecting only index 1 lets the edit replace
    // "Box?" in place, without changing the order.
    model.selected = {false, true};
    answer = "Crate";
    model.edit();
    EXPECT_EQ(model.patterns, (std::vector<std::string>{"Dummy*", "Crate"}));
    answer = "";
    model.add();  // an empty text cannot be OK'd
    EXPECT_EQ(model.patterns.size(), 2u);
    // Three titles for five button presses: the edit with two selected and the removal opened no
    // prompt, while the add with an empty answer did open one and was then dropped.
    EXPECT_EQ(titles, (std::vector<std::string>{"Add pattern", "Edit pattern", "Add pattern"}));
}

TEST(ExportOptionsModel, EnabledStates)
{
    struct Case {
        std::vector<bool> selected;
        int textures, own;
        bool edit, remove, group, directory;
    };
    // Edit needs exactly one selected pattern, remove at least one. The directory group follows
    // the texture export alone; the directory field needs the own-directory choice as well, so in
    // the second row, with textures off, it stays disabled.
    const Case cases[] = {
        {{false, false}, 0, 0, false, false, false, false}, {{true, false}, 0, 1, true, true, false, false},
        {{true, true}, 1, 0, false, true, true, false},     {{false, true}, 1, 1, true, true, true, true},
    };
    for (const Case& c : cases) {
        SExportOptions options;
        options.ignorePatterns = {"a", "b"};
        CExportOptionsModel model(options, rangeHost(), "/out/");
        model.selected = c.selected;
        model.exportTextures = c.textures;
        model.useTextureDirectory = c.own;
        EXPECT_EQ(model.enabled(kIdEdit), c.edit);
        EXPECT_EQ(model.enabled(kIdRemove), c.remove);
        for (int id : {kIdDirectoryGroup, kIdDefaultDirectory, kIdOwnDirectory, kIdScaleTo256, kIdPalquant})
            EXPECT_EQ(model.enabled(id), c.group) << id;
        EXPECT_EQ(model.enabled(kIdTextureDirectory), c.directory);
    }
}

TEST(ExportOptionsModel, RunStartsRotateOffAndCopiesBackOnOkOnly)
{
    K3mExporter exporter;
    // Set to 1 so that the 0 seen by the dialog must come from its start-up and not from the
    // stored options.
    exporter.options.rotate180 = 1;
    exporter.options.reservedNumber = 7;
    exporter.options.reservedText = "kept?";
    exporter.exportFolder = "/out/";
    // Neither 0 nor 1, so the check below also shows that the callback ran.
    int rotateSeen = -1;
    std::string caption;
    EXPECT_FALSE(RunExportOptions(exporter, rangeHost(), [&](CExportOptionsModel& model) {
        rotateSeen = model.rotate180;
        caption = model.defaultDirectoryCaption;
        // Changes only the model. Returning false cancels the dialog, so the exporter keeps its
        // scale of 1.
        model.scaleText = "3";
        return false;
    }));
    EXPECT_EQ(rotateSeen, 0);
    EXPECT_EQ(caption, "/out/");
    EXPECT_EQ(exporter.options.scale, 1.0f);
    EXPECT_TRUE(RunExportOptions(exporter, rangeHost(), [](CExportOptionsModel& model) {
        model.scaleText = "3";
        model.setEndFrame(4);
        return model.pressOk().ok;
    }));
    EXPECT_EQ(exporter.options.scale, 3.0f);
    // The model holds frames and the options hold ticks, so end frame 4 is stored as 4 * 160 =
    // 640.
    EXPECT_EQ(exporter.options.endTime, 4 * 160);
    // The reserved fields do not survive an accepted dialog: the 7 and the text set above end up
    // as 0 and empty.
    EXPECT_EQ(exporter.options.reservedNumber, 0);
    EXPECT_EQ(exporter.options.reservedText, "");
}

std::string readSettings(const TempFolder& folder)
{
    // Binary mode keeps the CR LF pairs as stored; text mode on Windows would turn them into
    // single line feeds and the exact comparison and size would fail.
    std::ifstream file(folder.file("k3mxport.ini"), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ExportSettings, WrittenAsVersionFiveWithCrLf)
{
    TempFolder folder;
    K3mExporter exporter;
    SExportOptions& o = exporter.options;
    o.ignorePatterns = {"Dummy*", "*_lo"};
    o.lightMode = 3;
    o.exportCameras = 1;
    o.ignoreHidden = 1;
    o.scale = 2.5f;
    o.exportTextures = 1;
    o.runPalquant = 1;
    o.scaleTo256 = 0;
    o.useTextureDirectory = 1;
    o.textureDirectory = "textures";
    SaveExportSettings(exporter, folder.str());
    const std::string text = readSettings(folder);
    // One value a line: version, pattern count, that many patterns, then light mode, cameras,
    // hidden, scale, rotation and the texture options. The count tells a reader where the patterns
    // stop. The size is 32 characters plus 16 line ends of two bytes, 64 in all.
    EXPECT_EQ(text, "5\r\n2\r\nDummy*\r\n*_lo\r\n3\r\n1\r\n1\r\n2.5\r\n0\r\n1\r\n1\r\n0\r\n1\r\ntextures\r\n\r\n0\r\n");
    EXPECT_EQ(text.size(), 64u);

    // A fresh exporter, so the values must come from the file. The CR has to be dropped with the
    // line end, or the directory would read back with a stray character behind "textures".
    K3mExporter reader;
    LoadExportSettings(reader, folder.str());
    EXPECT_EQ(reader.options.ignorePatterns, o.ignorePatterns);
    EXPECT_EQ(reader.options.scale, 2.5f);
    EXPECT_EQ(reader.options.textureDirectory, "textures");
    EXPECT_EQ(reader.options.reservedText, "");
    EXPECT_EQ(reader.options.useTextureDirectory, 1);
}

TEST(ExportSettings, ReadByTheFilesVersion)
{
    struct Case {
        const char* what;
        std::string text;
        bool changes;
    };
    // The lines after the version are the count, one pattern, light mode, cameras, hidden, scale
    // and rotation. Version 7 is refused although the rest of its text matches the version 2 row.
    const Case cases[] = {
        {"version 2", "2\n1\nBip*\n0\n0\n1\n4\n1\n", true},
        {"version 2, CR LF", "2\r\n1\r\nBip*\r\n0\r\n0\r\n1\r\n4\r\n1\r\n", true},
        {"version 7", "7\n1\nBip*\n0\n0\n1\n4\n1\n", false},
        {"no version", "", false},
        {"not a number", "x\n1\nBip*\n0\n0\n1\n4\n1\n", false},
        {"cut short", "2\n1\nBip*\n0\n0\n", false},
        {"bad count", "2\nmany\nBip*\n0\n0\n1\n4\n1\n", false},
        {"overlong line", "2\n1\n" + std::string(5000, 'x') + "\n0\n0\n1\n4\n1\n", false},
    };
    for (const Case& c : cases) {
        K3mExporter exporter;
        // Starting values that differ from those in the texts, so both an overwrite and a wrongly
        // cleared option show up.
        exporter.options.ignorePatterns = {"old"};
        exporter.options.exportTextures = 1;
        exporter.options.textureDirectory = "tex";
        exporter.options.useTextureDirectory = 1;
        ReadExportSettingsText(exporter, c.text);
        const SExportOptions& o = exporter.options;
        if (c.changes) {
            EXPECT_EQ(o.ignorePatterns, (std::vector<std::string>{"Bip*"})) << c.what;
            EXPECT_EQ(o.lightMode, 0) << c.what;
            EXPECT_EQ(o.exportCameras, 0) << c.what;
            EXPECT_EQ(o.ignoreHidden, 1) << c.what;
            EXPECT_EQ(o.scale, 4.0f) << c.what;
            EXPECT_EQ(o.rotate180, 1) << c.what;
        } else {
            // Reading is all or nothing: the text cut short holds a good pattern and light mode,
            // yet neither may reach the options. Light mode 1 and scale 1 are what a new exporter
            // starts with.
            EXPECT_EQ(o.ignorePatterns, (std::vector<std::string>{"old"})) << c.what;
            EXPECT_EQ(o.lightMode, 1) << c.what;
            EXPECT_EQ(o.scale, 1.0f) << c.what;
        }
        // Later versions' options stay as they were either way.
        EXPECT_EQ(o.exportTextures, 1) << c.what;
        EXPECT_EQ(o.textureDirectory, "tex") << c.what;
        EXPECT_EQ(o.useTextureDirectory, 1) << c.what;
    }
}

TEST(PluginDescriptors, EveryValueTheLoaderSees)
{
    struct Case {
        const SClassDescriptor* desc;
        const char* name;
        uint32_t superClass;
        SClassId id;
        int extensions;
        std::vector<std::string> names;  // indices 0..3
        const char* longText;
        const char* shortText;
        unsigned version;
        int flags;
        bool otherMessages;
    };
    const Case cases[] = {
        {&gK3mExporterDesc, "K3MExp", 0xA20, {0x3d945dec, 0x590d5e5f}, 1, {"K3M", "", "", ""},
         "Kestovar Simple Scene Exporter", "VRK Simple Scene Export", 103, 0, true},
        {&gK3mImporterDesc, "K3MImp", 0xA10, {0x15a52d40, 0x652809b8}, 3, {"K3M", "LC", "POS", ""},
         "Kestovar Importer", "VRK Scene Import", 103, 0, true},
        {&gRawActReaderDesc, "RawActReader", 0xB30, {0x785b1624, 0x243c18ca}, 3, {"RAW", "", "", ""},
         "Kestovar RAW/ACT Reader", "VRK RAW/ACT Reader", 100, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.desc->isPublic, 1);
        EXPECT_EQ(c.desc->mayCreate, 1);
        EXPECT_STREQ(c.desc->className, c.name);
        EXPECT_EQ(c.desc->superClassId, c.superClass);
        EXPECT_EQ(c.desc->classId, c.id);
        EXPECT_STREQ(c.desc->category, "VRK");
        const SPluginObjectInfo& info = *c.desc->info;
        EXPECT_EQ(info.extensionCount, c.extensions);
        // The indices run past the end for the exporter, which has one extension, and for the
        // importer, which has three; an index beyond the count must give an empty text.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(info.extension(i), c.names[static_cast<size_t>(i)]) << c.name << i;
        EXPECT_STREQ(info.longDescription, c.longText);
        EXPECT_STREQ(info.shortDescription, c.shortText);
        EXPECT_STREQ(info.author, "Kestovar");
        EXPECT_STREQ(info.copyright, "Copyright (C) Kestovar");
        EXPECT_EQ(info.version, c.version);
        EXPECT_EQ(info.capabilityFlags, c.flags);
        EXPECT_EQ(info.hasOtherMessages, c.otherMessages);
    }
    // The descriptor's factory returns the general plugin type and hands over ownership; the cast
    // checks that the object behind it is the exporter.
    std::unique_ptr<CPluginObject> made = gK3mExporterDesc.create();
    EXPECT_NE(dynamic_cast<K3mExporter*>(made.get()), nullptr);
}

TEST(PluginDescriptors, ModuleEntryPoints)
{
    struct Case {
        EPluginModule module;
        const char* description;
        int classes;
        uint32_t version;
    };
    const Case cases[] = {
        {EPluginModule::K3mXport, "K3M file exporter (Kestovar)", 1, 0x09C40500},
        {EPluginModule::K3mXport3, "K3M file exporter (Kestovar)", 1, 0x0BB80700},
        {EPluginModule::K3mMport, "K3M/LC/POS/RAW/ACT/OPA file importer (Kestovar)", 2, 0x07D00500},
        {EPluginModule::K3mMport3, "K3M/LC/POS/RAW/ACT/OPA file importer (Kestovar)", 2, 0x0BB80700},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(LibDescription(c.module), c.description);
        EXPECT_EQ(LibNumberClasses(c.module), c.classes);
        EXPECT_EQ(LibVersion(c.module), c.version);
        // Valid indices run from 0 to the count less one, so the count itself is the first one
        // outside. Both it and -1 must give null.
        EXPECT_EQ(LibClassDesc(c.module, c.classes), nullptr);
        EXPECT_EQ(LibClassDesc(c.module, -1), nullptr);
    }
    EXPECT_EQ(LibClassDesc(EPluginModule::K3mXport, 0), &gK3mExporterDesc);
    EXPECT_EQ(LibClassDesc(EPluginModule::K3mMport, 0), &gK3mImporterDesc);
    EXPECT_EQ(LibClassDesc(EPluginModule::K3mMport3, 1), &gRawActReaderDesc);
    const uint32_t version = LibVersion(EPluginModule::K3mXport);
    // The upper 16 bits of 0x09C40500 are 0x09C4 = 2500 and the byte below them is 5.
    EXPECT_EQ(version >> 16, 2500u);
    EXPECT_EQ((version >> 8) & 0xFF, 5u);
    // The builds of one plugin share descriptions and class counts but differ in these switches,
    // so code that depends on them must ask for the module at hand.
    EXPECT_TRUE(ModuleBuild(EPluginModule::K3mXport3).exportTakesOptionsWord);
    EXPECT_FALSE(ModuleBuild(EPluginModule::K3mXport).exportTakesOptionsWord);
    EXPECT_TRUE(ModuleBuild(EPluginModule::K3mMport3).importHasExtraOperation);
}

}  // namespace

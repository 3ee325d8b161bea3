// The second modeller's options: the panel's controls, enabled states and
// checks, its reopening after a refused check, vrkplugs.ini by version, and
// the TGA copies of the scene's images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "modeller/layout/layout_exporter.h"
#include "modeller/layout/layout_panel.h"
#include "modeller/layout/memory_layout_host.h"
#include "modeller/modeller_scene.h"
#include "support/temp_folder.h"

namespace {

using namespace modeller;
using modeller_test::crlfLines;
using test_support::TempFolder;

// Reads in binary so that zero bytes and CR LF pairs reach the comparison unchanged. A file that
// can't be opened gives an empty string, so the caller's comparison reports the failure.
std::string panelRead(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(LayoutPanel, ControlsAndEnabledStates)
{
    SLayoutOptions options;
    CLayoutPanelModel panel(options);
    // Stops the test on a wrong count, because the loop below uses each control's number as an
    // index into labels with no bound of its own. A control added to the panel needs a label added
    // here at the same position.
    ASSERT_EQ(panel.controls().size(), static_cast<size_t>(CLayoutPanelModel::kControlCount));
    const char* labels[] = {"Output File", "First frame", "Last frame", "Export cameras:", "Frames", "to",
                            "Camera name prefix", "", "   ", "", "Go for it!"};
    for (size_t i = 0; i < panel.controls().size(); ++i) EXPECT_EQ(panel.controls()[i].label, labels[i]) << i;
    EXPECT_EQ(panel.controls()[CLayoutPanelModel::kLastFrame].rightOf, CLayoutPanelModel::kFirstFrame);
    EXPECT_EQ(panel.controls()[CLayoutPanelModel::kPrefix].below, CLayoutPanelModel::kCameraFirst);
    // With default options the camera export is off and the texture mode isn't 2, so the fields
    // that depend on those choices start disabled.
    EXPECT_FALSE(panel.enabled(CLayoutPanelModel::kCameraFirst));
    EXPECT_FALSE(panel.enabled(CLayoutPanelModel::kPrefix));
    EXPECT_FALSE(panel.enabled(CLayoutPanelModel::kCustomDirectory));
    // The value is changed before the handler is called, so the handler works out the enabled
    // states from the new choice. The texture mode loop below keeps the same order.
    panel.values.exportCameras = 1;
    panel.camerasChanged();
    EXPECT_TRUE(panel.enabled(CLayoutPanelModel::kCameraLast));
    EXPECT_TRUE(panel.enabled(CLayoutPanelModel::kPrefix));
    // Modes 0 and 1 must leave the custom folder disabled, as it was at the start; mode 2 must
    // enable it.
    for (int mode : {0, 1, 2}) {
        panel.values.textureMode = mode;
        panel.textureModeChanged();
        EXPECT_EQ(panel.enabled(CLayoutPanelModel::kCustomDirectory), mode == 2);
    }
}

TEST(LayoutPanel, ChecksInOrder)
{
    TempFolder folder;
    // One change to an otherwise valid set of options, with the message that check() must give for
    // it. An empty message means the options are accepted.
    struct Case {
        const char* what;
        std::function<void(SLayoutOptions&)> change;
        std::string message;
    };
    // Nothing creates the folder "no", so this path doesn't exist. The lambdas that use it capture
    // by reference, which works because it outlives the loop over the cases.
    const std::string missing = folder.file("no/such");
    const Case cases[] = {
        {"all fine", [](SLayoutOptions&) {}, ""},
        {"first frame 0", [](SLayoutOptions& o) { o.firstFrame = 0; }, "Invalid frame range."},
        {"last before first", [](SLayoutOptions& o) { o.firstFrame = 3, o.lastFrame = 2; }, "Invalid frame range."},
        {"cameras 0..7",
         [](SLayoutOptions& o) {
             // The range 0..7 runs upwards, so it is the first frame of 0 that gets it refused.
             o.exportCameras = 1;
             o.firstCameraFrame = 0;
             o.lastCameraFrame = 7;
         },
         "Invalid camera frame range."},
        {"cameras off skip their check",
         [](SLayoutOptions& o) {
             // A range of 0..-7 is wrong at both ends, yet it passes because exportCameras keeps
             // its default.
             o.firstCameraFrame = 0;
             o.lastCameraFrame = -7;
         },
         ""},
        {"missing custom folder",
         [&](SLayoutOptions& o) {
             o.textureMode = 2;
             o.customDirectory = missing;
         },
         "Directory " + missing + " is invalid"},
        {"custom folder only in mode 2", [&](SLayoutOptions& o) { o.customDirectory = missing; }, ""},
        {"output in a missing folder", [&](SLayoutOptions& o) { o.outputFile = folder.file("no/out.k3m"); },
         "Can't create " + folder.file("no/out.k3m")},
    };
    // Each case starts from fresh options with a writable output path and camera frames 1..5, so a
    // message can come only from the change under test. The frame range is left at its defaults,
    // which the "all fine" case shows to be valid.
    for (const Case& c : cases) {
        SLayoutOptions options;
        options.outputFile = folder.file("out.k3m");
        options.firstCameraFrame = 1;
        options.lastCameraFrame = 5;
        c.change(options);
        CLayoutPanelModel panel(options);
        EXPECT_EQ(panel.check(), c.message) << c.what;
    }
    // The custom folder's check leaves nothing in it; the output check keeps
    // an existing file's bytes and leaves no new one.
    std::filesystem::create_directories(folder.file("tex"));
    SLayoutOptions options;
    options.textureMode = 2;
    options.customDirectory = folder.file("tex");
    options.outputFile = folder.file("old.k3m");
    // The file must hold bytes before the check runs. A check that opened the output for plain
    // writing would empty it, and the comparison below would show that.
    folder.write("old.k3m", "old bytes");
    EXPECT_EQ(CLayoutPanelModel(options).check(), "");
    EXPECT_EQ(folder.read("old.k3m"), "old bytes");
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("tex")));
    // The same options now name a file that doesn't exist yet, to see that testing whether it can
    // be created leaves nothing behind.
    options.outputFile = folder.file("new.k3m");
    EXPECT_EQ(CLayoutPanelModel(options).check(), "");
    EXPECT_FALSE(std::filesystem::exists(folder.file("new.k3m")));
}

TEST(LayoutPanel, ARefusedCheckReopensThePanelWithItsMessage)
{
    TempFolder folder;
    CMemoryLayoutHost host;
    int opens = 0;
    // Plays the user, once for each time the panel opens. The first time it enters frames 0..4,
    // which are refused with an error; the second time it enters 2..4, which pass. That gives two
    // opens and one error.
    host.panelUi = [&](CLayoutPanelModel& panel) {
        ++opens;
        panel.values.outputFile = folder.file("out.k3m");
        panel.values.firstFrame = opens == 1 ? 0 : 2;
        panel.values.lastFrame = 4;
        panel.values.textureMode = 1;
        // Pressed after the values are filled in, so that these are the values submitted.
        panel.pressGo();
    };
    SLayoutOptions options;
    ASSERT_TRUE(ExportOptionsPanel(options, host, &host));
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Invalid frame range."});
    // The accepted choices are written back to the caller's options, so the 2 of the second
    // opening is seen here and not the refused 0.
    EXPECT_EQ(options.firstFrame, 2);
    // In texture mode 1 the texture folder is taken from the output path: for out.k3m in the
    // scratch folder it is that folder with a slash at the end.
    EXPECT_EQ(options.textureDirectory, folder.str() + "/");
    ASSERT_EQ(host.controls.size(), 11u);
    // The host records a text for control 7, while the label of the same control in the panel
    // model is empty.
    EXPECT_EQ(host.controls[7].second, "Export textures in 24-bit .TGA format: ");

    // A refuseControl of -1 refuses no control, so the first case fails on the panel alone. The
    // second lets the panel be made and fails on the control numbered 4.
    struct Case {
        bool refusePanel;
        int refuseControl;
        const char* message;
    };
    for (const Case& c : {Case{true, -1, "unable to create export options panel."},
                          Case{false, 4, "unable to create control for export options panel."}}) {
        CMemoryLayoutHost refusing;
        refusing.refusePanel = c.refusePanel;
        refusing.refuseControl = c.refuseControl;
        EXPECT_FALSE(ExportOptionsPanel(options, refusing, &refusing));
        EXPECT_EQ(refusing.errors, std::vector<std::string>{c.message});
        // Either refusal must end the call before the panel is shown. There is one error and a
        // false result, with no second try as there is after a failed check.
        EXPECT_EQ(refusing.panelOpens, 0);
    }
}

TEST(LayoutSettings, VersionThreeWrittenAndEachVersionRead)
{
    SLayoutOptions options;
    options.outputFile = "scene.k3m";
    options.exportCameras = 1;
    options.cameraPrefix = "cam";
    options.textureMode = 2;
    options.customDirectory = "textures";
    const std::string text = PanelSettingsText(options);
    // The size counts the CR LF after each of the twelve lines, the last one included: 130
    // characters of text and 24 of line ends.
    EXPECT_EQ(text.size(), 154u);
    const std::vector<std::string> lines = crlfLines(text);
    EXPECT_EQ(lines, (std::vector<std::string>{"// version", "3", "// outputFilename", "scene.k3m",
                                               "// exportCamerasFlag", "1", "// cameraNamePrefix", "cam",
                                               "// exportTexturesFlag", "2", "// customTexturePath", "textures"}));
    // Reading the text into default options and writing it again must give the same bytes, so no
    // field is lost or altered on the way.
    SLayoutOptions again;
    ReadPanelSettingsText(again, text);
    EXPECT_EQ(PanelSettingsText(again), text);

    struct Case {
        const char* what;
        std::string file;
        std::string output, prefix, custom;
        int cameras, mode;
    };
    // Version 1 holds just the output name and the camera prefix. The fields it lacks must keep
    // the values they had before the read.
    const std::string v1 = "// version\r\n1\r\n// outputFilename\r\nold.k3m\r\n// cameraNamePrefix\r\nshot\r\n";
    ASSERT_EQ(v1.size(), 70u);
    // Version 2 adds the texture mode and custom folder but has no camera flag, so cameras stays
    // at its preset 1. Its text ends lines with a bare LF, which the reader must accept as well as
    // CR LF. The "cut short" text stops after the comment for the camera flag, so the output name
    // is taken and the later fields stay as they were.
    const Case cases[] = {
        {"version 1", v1, "old.k3m", "shot", "keep", 1, 1},
        {"version 2",
         "// version\n2\n// outputFilename\nb.k3m\n// cameraNamePrefix\nv2\n// exportTexturesFlag\n2\n// "
         "customTexturePath\ntex\n",
         "b.k3m", "v2", "tex", 1, 2},
        {"version 3", text, "scene.k3m", "cam", "textures", 1, 2},
        {"cut short", "// version\r\n3\r\n// outputFilename\r\ncut.k3m\r\n// exportCamerasFlag\r\n", "cut.k3m", "before",
         "keep", 1, 1},
        {"empty", "", "before", "before", "keep", 1, 1},
    };
    for (const Case& c : cases) {
        // The fields are filled with marker values first. A field that the text doesn't supply
        // must still show its marker afterwards, which tells "left alone" from "reset to a
        // default".
        SLayoutOptions read;
        read.outputFile = "before";
        read.cameraPrefix = "before";
        read.customDirectory = "keep";
        read.exportCameras = 1;
        read.textureMode = 1;
        ReadPanelSettingsText(read, c.file);
        EXPECT_EQ(read.outputFile, c.output) << c.what;
        EXPECT_EQ(read.cameraPrefix, c.prefix) << c.what;
        EXPECT_EQ(read.customDirectory, c.custom) << c.what;
        EXPECT_EQ(read.exportCameras, c.cameras) << c.what;
        EXPECT_EQ(read.textureMode, c.mode) << c.what;
    }
    // Lines of any length are read whole.
    SLayoutOptions longer;
    // The comment lines are filler here, one of 400 letters and two with nothing after the
    // slashes, and the values are still found. The reader therefore goes by the position of a line
    // and not by the words of the comment above it.
    ReadPanelSettingsText(longer, "// " + std::string(400, 'c') + "\n1\n//\n" + std::string(300, 'o') + "\n//\n" +
                                      std::string(50, 'p') + "\n");
    EXPECT_EQ(longer.outputFile, std::string(300, 'o'));
    EXPECT_EQ(longer.cameraPrefix, std::string(50, 'p'));
}

// The wall with its brick image, exported by the whole activation.
struct SPanelScene {
    TempFolder folder;
    // Must stay below folder, whose path it takes: members are built in the order they are
    // declared and destroyed in reverse, so this one is gone before the folder is.
    test_support::CurrentFolder inFolder{folder.path()};
    CMemoryLayoutHost host;
    // The panel's values as they were when it opened, copied before the simulated user changes
    // them. This is how a test sees what was loaded from the settings and the scene.
    SLayoutOptions seen;

    SPanelScene()
    {
        // Different from the default frame range of 1..1, so a test can tell which of the panel's
        // frame fields are filled from the scene.
        host.first = 3;
        host.last = 9;
        // The export looks for vrkplugs.ini in this folder and saves it there, so a test puts its
        // settings file here before calling run().
        host.directories["Plugins"] = folder.file("plugins");
        std::filesystem::create_directories(folder.file("plugins"));
        std::filesystem::create_directories(folder.file("out"));
        SMemoryLayoutMesh mesh;
        mesh.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        SMemoryLayoutPolygon triangle;
        triangle.vertices = {0, 1, 2};
        triangle.surface = 1;
        mesh.polygons = {triangle};
        // The same path is the key in imageFiles below. The picture exists just in the host's
        // memory; nothing here writes a brick.png to disk.
        mesh.surfaces = {{folder.file("images/brick.png"), 0}};
        host.objectFiles["tri.lwo"] = mesh;
        SMemoryLayoutItem item;
        item.name = "tri";
        // Must match the key in objectFiles above, which is how the item is tied to its mesh.
        item.filename = "tri.lwo";
        host.addItem(item);
        SMemoryLayoutImage brick;
        brick.width = 2;
        brick.height = 1;
        // One red pixel, then one blue. Having two different colours in a known order lets the TGA
        // test see both the pixel order and the channel order.
        brick.pixels = {{{255, 0, 0}}, {{0, 0, 255}}};
        host.imageFiles[folder.file("images/brick.png")] = brick;
    }
    // Installs the simulated user and runs the whole export with the given texture mode. The
    // result is 0 even when the export stops on an image it can't load, so a caller must look at
    // host.errors too.
    int run(int mode)
    {
        host.panelUi = [this, mode](CLayoutPanelModel& panel) {
            seen = panel.values;
            panel.values.outputFile = folder.file("out/scene.k3m");
            panel.values.textureMode = mode;
            panel.pressGo();
        };
        return ActivateK3mExport(3, &host, nullptr, nullptr);
    }
};

TEST(LayoutSettings, LoadedChoicesAndTheScenesFrames)
{
    SPanelScene scene;
    scene.folder.write("plugins/vrkplugs.ini",
                       "// version\r\n3\r\n// outputFilename\r\nkept.k3m\r\n// exportCamerasFlag\r\n1\r\n// "
                       "cameraNamePrefix\r\nshot\r\n// exportTexturesFlag\r\n0\r\n// customTexturePath\r\ntex\r\n");
    ASSERT_EQ(scene.run(0), 0);
    EXPECT_EQ(scene.seen.outputFile, "kept.k3m");
    EXPECT_EQ(scene.seen.exportCameras, 1);
    EXPECT_EQ(scene.seen.cameraPrefix, "shot");
    EXPECT_EQ(scene.seen.customDirectory, "tex");
    // The settings file holds no frame numbers. The camera range comes from the host's 3..9, while
    // the ordinary range stays at 1..1.
    EXPECT_EQ(scene.seen.firstCameraFrame, 3);
    EXPECT_EQ(scene.seen.lastCameraFrame, 9);
    EXPECT_EQ(scene.seen.firstFrame, 1);
    EXPECT_EQ(scene.seen.lastFrame, 1);
    // Saved after the panel with the new choices.
    const std::vector<std::string> saved = crlfLines(scene.folder.read("plugins/vrkplugs.ini"));
    // Twelve lines are six pairs of comment and value, so index 3 is the value of the second pair,
    // the output name.
    ASSERT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved[3], scene.folder.file("out/scene.k3m"));
}

TEST(LayoutSettings, TextureModesWriteTgaCopiesAndTheFileKeepsTheImagePaths)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // A new scene with its own folder for each mode, so a TGA written in one pass can't be
        // found in the other.
        SPanelScene scene;
        ASSERT_EQ(scene.run(mode), 0);
        // The message after << is evaluated only if the check fails, and then the list isn't
        // empty, so errors[0] exists whenever it is read.
        EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors[0];
        const std::vector<std::string> lines = crlfLines(scene.folder.read("out/scene.k3m"));
        ASSERT_GT(lines.size(), 7u);
        // The exported file names the source image in both modes, even when a TGA copy was written
        // beside it.
        EXPECT_EQ(lines[7], scene.folder.file("images/brick.png"));
        // The copy goes into the output file's folder and takes the image's base name:
        // images/brick.png becomes out/brick.tga.
        const std::string tga = scene.folder.file("out/brick.tga");
        EXPECT_EQ(std::filesystem::exists(tga), mode == 1);
        if (mode == 1) {
            const std::string bytes = panelRead(tga);
            // The lengths 18 and 6 are given because the literals contain zero bytes, at which a
            // plain string would end. The pixels are stored blue, green, red: red (255, 0, 0)
            // becomes 00 00 FF and blue (0, 0, 255) becomes FF 00 00.
            const std::string expected = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\x20", 18) +
                                         std::string("\0\0\xFF\xFF\0\0", 6);
            EXPECT_EQ(bytes, expected);
        }
    }
    // An image that is neither listed nor loadable stops the export.
    SPanelScene scene;
    // The mesh still names brick.png, but the host can no longer supply it.
    scene.host.imageFiles.clear();
    scene.folder.write("out/scene.k3m", "old");
    EXPECT_EQ(scene.run(1), 0);
    EXPECT_EQ(scene.host.errors,
              std::vector<std::string>{"Can't load image " + scene.folder.file("images/brick.png")});
    // The old bytes survive, so the missing image must be noticed before the output file is
    // replaced.
    EXPECT_EQ(scene.folder.read("out/scene.k3m"), "old");
}

}  // namespace

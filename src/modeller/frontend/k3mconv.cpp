/*
 * Runs one conversion from a command line and returns the exit status. The arguments are parsed
 * once into an SArguments, and a RAW to TGA pair is converted directly, without a scene. Otherwise
 * the input fills a CMemoryHost, either from parsed .MDL text or through the importer, and that
 * host is written as .MDL or handed to the K3M exporter; the second exporter gets its own scene,
 * built from the parsed model. Importer and exporter call back into lambdas here that lay the
 * command line's choices over their options. Messages gather in the host and are printed and
 * cleared after the import and after the export.
 */
#include "modeller/frontend/k3mconv.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"
#include "modeller/exporter/export_options.h"
#include "modeller/exporter/k3m_exporter.h"
#include "platform/program_info.h"
#include "modeller/exporter/texture_export.h"
#include "modeller/frontend/layout_scene.h"
#include "modeller/frontend/mdl_scene.h"
#include "modeller/importer/import_options.h"
#include "modeller/importer/k3m_importer.h"
#include "modeller/layout/layout_exporter.h"
#include "platform/path.h"
#include "platform/replace_file.h"

namespace modeller {

namespace {

// Doubles as an error value: parseArguments returns this text when the count of names is wrong,
// and k3mconvMain compares against it to print the usage once, without the program's prefix.
const char* const kUsage =
    "usage: k3mconv model.mdl|model.k3m|file.lc|file.pos [out.k3m|out.mdl] [--ignore PATTERN]... [--no-ignore]\n"
    "               [--[no-]ignore-hidden] [--frames A..B] [--scale F] [--lights none|on|off|all] [--[no-]cameras]\n"
    "               [--rotate180] [--[no-]geometry] [--[no-]omni] [--[no-]spots] [--[no-]import-cameras]\n"
    "               [--import-scale F] [--[no-]import-rotate180] [--config DIR] [--save-options] [--defaults]\n"
    "               [--textures same|DIR] [--no-textures] [--[no-]scale-textures] [--[no-]palquant]\n"
    "               [--palquant-program P] [--art DIR] [--writer first|second]\n"
    "       k3mconv image.raw image.tga\n"
    "       k3mconv --help | --version\n";

// --help: the usage, then what each option does.
const char* const kOptionHelp =
    "\n"
    "A .MDL model is written as K3M (the output named, else the model's name with .k3m); a K3M, LC or\n"
    "POS file is read through the importer and written as K3M or .MDL (the output's extension chooses).\n"
    "\n"
    "export options (saved in k3mxport.ini of the config folder with --save-options):\n"
    "  --ignore PATTERN         leave out parts whose name matches (may be repeated)\n"
    "  --no-ignore              leave out no part by name\n"
    "  --[no-]ignore-hidden     leave out hidden parts, or keep them\n"
    "  --frames A..B            the frames of the animation to write\n"
    "  --scale F                the scale factor (1e-06 to 99999)\n"
    "  --lights none|on|off|all which lights to write\n"
    "  --[no-]cameras           write the cameras, or not\n"
    "  --rotate180              turn the model half round about the vertical\n"
    "  --textures same|DIR      copy the textures to TGAs beside the K3M or in DIR\n"
    "  --no-textures            copy no textures\n"
    "  --[no-]scale-textures    sample the copies to 256 x 256, or keep their size\n"
    "  --[no-]palquant          run palquant on each copy for a RAW and its .act palette, or not\n"
    "  --palquant-program P     the palquant to run (default: the one beside k3mconv, else on PATH)\n"
    "  --art DIR                the folder the model's textures lie in\n"
    "  --writer first|second    the first modeller's exporter (default) or the second's, which keeps\n"
    "                           its choices in vrkplugs.ini of the config folder (.MDL input only)\n"
    "import options (saved in k3mmport.ini with --save-options):\n"
    "  --[no-]geometry          read the parts' geometry, or not\n"
    "  --[no-]omni              read the omni lights, or not\n"
    "  --[no-]spots             read the spot lights, or not\n"
    "  --[no-]import-cameras    read the cameras, or not\n"
    "  --import-scale F         the scale factor the file was written with\n"
    "  --[no-]import-rotate180  undo a half turn, or not\n"
    "settings:\n"
    "  --config DIR             the settings folder (default $XDG_CONFIG_HOME/k3mconv)\n"
    "  --save-options           save this run's options there (a failure to save exits 1)\n"
    "  --defaults               start from the default options, not the saved ones\n"
    "  --help, --version        this text, the version\n";

// Returns 1, the exit status of a failed run, so an int function can end with "return fail(...)";
// a bool function writes "return fail(...), false".
int fail(const std::string& text)
{
    std::fprintf(stderr, "k3mconv: %s\n", text.c_str());
    return 1;
}

// An output that could not be written, with the system's reason.
int couldNotWrite(const std::string& path, int error)
{
    // An error of 0 means no system reason is known, so the suffix is left out; strerror(0) would
    // add a misleading text about success.
    return fail("could not write " + path + (error ? std::string(": ") + std::strerror(error) : std::string()));
}

// Options the user gives for this run, over the saved ones. A switch is -1
// when not given, else what the last of its pair said (--geometry 1,
// --no-geometry 0): every saved option can be turned either way.
struct SArguments {
    // configDir is still empty after parsing when --config, XDG_CONFIG_HOME and HOME all give
    // nothing; the importer is then told to use no settings file.
    std::string input, output, configDir;
    std::vector<std::string> ignore;
    bool haveIgnore = false;  // --ignore or --no-ignore: the list replaces the saved one
    // rotate is a plain flag because --rotate180 has no opposite form: when it is not given, the
    // export option keeps the value it had.
    bool rotate = false, saveOptions = false, defaults = false;
    bool haveFrames = false;
    // Meaningful only while haveFrames is set, since 0 is a possible frame and cannot mark a
    // missing option.
    int firstFrame = 0, lastFrame = 0;
    // Kept as the text the user typed; the options dialog's model parses and checks it. Empty
    // means not given.
    std::string scale;
    // -1 when not given, else 0 to 3 for none, on, off and all, as parseArguments maps them.
    int lights = -1;
    int ignoreHidden = -1, exportCameras = -1;
    int importGeometry = -1, importOmni = -1, importSpots = -1, importCameras = -1, importRotate = -1;
    std::string importScale;
    int exportTextures = -1;
    std::string textures;  // with exportTextures 1: "same" (beside the K3M) or a folder
    int scaleTextures = -1, palquant = -1;
    std::string palquantProgram, artDir;
    bool secondWriter = false;  // --writer second: the second modeller's exporter
};

// One spelling of a switch: the SArguments field it sets, as a pointer to member, and the value it
// stores there.
struct SSwitch {
    int SArguments::*option;
    int value;
};
// A new on/off option needs its two rows here, an int field starting at -1 and an applySwitch call
// in the matching optionsUi lambda. --no-textures stands without a partner because --textures
// takes a value and is parsed by hand.
const std::map<std::string, SSwitch> kSwitches = {
    {"--ignore-hidden", {&SArguments::ignoreHidden, 1}},
    {"--no-ignore-hidden", {&SArguments::ignoreHidden, 0}},
    {"--cameras", {&SArguments::exportCameras, 1}},
    {"--no-cameras", {&SArguments::exportCameras, 0}},
    {"--geometry", {&SArguments::importGeometry, 1}},
    {"--no-geometry", {&SArguments::importGeometry, 0}},
    {"--omni", {&SArguments::importOmni, 1}},
    {"--no-omni", {&SArguments::importOmni, 0}},
    {"--spots", {&SArguments::importSpots, 1}},
    {"--no-spots", {&SArguments::importSpots, 0}},
    {"--import-cameras", {&SArguments::importCameras, 1}},
    {"--no-import-cameras", {&SArguments::importCameras, 0}},
    {"--import-rotate180", {&SArguments::importRotate, 1}},
    {"--no-import-rotate180", {&SArguments::importRotate, 0}},
    {"--no-textures", {&SArguments::exportTextures, 0}},
    {"--scale-textures", {&SArguments::scaleTextures, 1}},
    {"--no-scale-textures", {&SArguments::scaleTextures, 0}},
    {"--palquant", {&SArguments::palquant, 1}},
    {"--no-palquant", {&SArguments::palquant, 0}},
};

// A switch given on the command line over the option's saved value.
void applySwitch(int given, int& option)
{
    // The -1 of a switch that was not given must not reach the option, where it would replace the
    // saved choice.
    if (given >= 0) option = given;
}

// The %n stores how many characters were read, and comparing that with the length refuses trailing
// text: "10..20" reads 6 of 6 characters, while "10..20x" reads 6 of 7 and fails. sscanf does not
// count %n in its result, hence the 2. On failure first and last may already have been changed.
bool parseFrames(const std::string& text, int& first, int& last)
{
    int used = 0;
    return std::sscanf(text.c_str(), "%d..%d%n", &first, &last, &used) == 2 &&
           static_cast<size_t>(used) == text.size();
}

// False with the message to show.
bool parseArguments(int argc, char** argv, SArguments& args, std::string& error)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Takes the next word whatever it looks like, so a value may begin with a dash, and
        // "--ignore --scale" makes "--scale" the pattern. Advancing i keeps the loop from reading
        // the value again as an option. At the end of the line it sets the error and gives false.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return error = word + " needs a value", false;
            out = argv[++i];
            return true;
        };
        std::string text;
        // Each row overwrites its field, so of "--omni --no-omni" the last one stands.
        if (const auto found = kSwitches.find(word); found != kSwitches.end()) {
            args.*(found->second.option) = found->second.value;
        } else if (word == "--ignore") {
            if (!value(text)) return false;
            args.ignore.push_back(text);
            args.haveIgnore = true;
        } else if (word == "--no-ignore") {
            // Drops the patterns given before it, while later ones still count: "--ignore a
            // --no-ignore --ignore b" leaves just b. haveIgnore is set even for an empty list, so
            // that the empty list replaces the saved one.
            args.ignore.clear();
            args.haveIgnore = true;
        } else if (word == "--frames") {
            if (!value(text)) return false;
            if (!parseFrames(text, args.firstFrame, args.lastFrame))
                return error = "--frames takes A..B, not " + text, false;
            args.haveFrames = true;
        } else if (word == "--scale") {
            if (!value(args.scale)) return false;
        } else if (word == "--lights") {
            if (!value(text)) return false;
            // These numbers are stored unchanged in the export options' lightMode, so they must
            // keep to that field's numbering.
            const std::map<std::string, int> modes{{"none", 0}, {"on", 1}, {"off", 2}, {"all", 3}};
            const auto found = modes.find(text);
            if (found == modes.end()) return error = "--lights takes none, on, off or all, not " + text, false;
            args.lights = found->second;
        } else if (word == "--rotate180") {
            args.rotate = true;
        } else if (word == "--import-scale") {
            if (!value(args.importScale)) return false;
        } else if (word == "--config") {
            if (!value(args.configDir)) return false;
        } else if (word == "--save-options") {
            args.saveOptions = true;
        } else if (word == "--defaults") {
            args.defaults = true;
        } else if (word == "--textures") {
            if (!value(args.textures)) return false;
            if (args.textures.empty()) return error = "--textures takes same or a folder", false;
            // Shares its field with --no-textures, so the later of the two wins. A folder given
            // before --no-textures stays in args.textures, but is read only while exportTextures
            // is 1.
            args.exportTextures = 1;
        } else if (word == "--palquant-program") {
            if (!value(args.palquantProgram)) return false;
        } else if (word == "--art") {
            if (!value(args.artDir)) return false;
        } else if (word == "--writer") {
            if (!value(text)) return false;
            if (text != "first" && text != "second")
                return error = "--writer takes first or second, not " + text, false;
            args.secondWriter = text == "second";
        } else if (word.size() > 1 && word[0] == '-') {
            // A lone "-" does not get here, as it is a single character; it counts as a file name.
            return error = "unknown option " + word, false;
        } else {
            positional.push_back(word);
        }
    }
    // One name or two: the input, then optionally the output.
    if (positional.empty() || positional.size() > 2) return error = kUsage, false;
    args.input = positional[0];
    if (positional.size() == 2) {
        args.output = positional[1];
    } else if (ImportKindOf(args.input) != EImportKind::None) {
        // The default name below would turn model.k3m into model.k3m, making the input its own
        // output, so an imported file has to name its target.
        return error = "an imported file needs an output name", false;
    } else {
        // Replaces the extension and keeps the folder: parts/chair.mdl becomes parts/chair.k3m.
        args.output = std::filesystem::path(args.input).replace_extension(".k3m").string();
    }
    // --config comes first, then XDG_CONFIG_HOME, then .config under HOME. A variable that is set
    // but empty counts as unset, else the folder would land at the root as /k3mconv.
    if (args.configDir.empty()) {
        if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
            args.configDir = std::string(config) + "/k3mconv";
        else if (const char* home = std::getenv("HOME"); home && *home)
            args.configDir = std::string(home) + "/.config/k3mconv";
    }
    return true;
}

bool isMdlName(const std::string& path)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    // extension() includes the dot, so ".mdl" has four characters. Setting bit 0x20 lowers an
    // ASCII capital: 'M' is 0x4D and becomes 0x6D, 'm'.
    return extension.size() == 4 && (extension[1] | 0x20) == 'm' && (extension[2] | 0x20) == 'd' &&
           (extension[3] | 0x20) == 'l';
}

// Each message the host collected once on stderr; the list is emptied.
void reportMessages(CMemoryHost& host)
{
    // fail is used here for its output alone; its status is dropped, and the caller decides
    // whether the run failed. Clearing the list afterwards keeps the import's messages from being
    // counted or printed again after the export.
    for (const std::string& message : host.messages) fail(message);
    host.messages.clear();
}

// A K3M, LC or POS file into the host through the importer; the import
// options override k3mmport.ini of the configuration folder. False when the
// options were refused or the import stopped early: the run writes nothing.
// `unsaved` is set when --save-options could not save them (said here).
bool importInto(const SArguments& args, CMemoryHost& host, SImportedScale& imported, bool& unsaved)
{
    if (!std::filesystem::is_regular_file(args.input)) return fail("cannot read " + args.input), false;
    K3mImporter importer;
    // A starting value, set before the options step; --geometry or --no-geometry still overrides
    // it in optionsUi.
    importer.importGeometry = 1;
    importer.useSettingsFile = !args.configDir.empty();
    importer.loadSettings = !args.defaults;
    importer.saveSettings = args.saveOptions;
    // Answers the importer's options dialog during ReadK3mFile: the switches and the scale go in
    // first, then accept checks the result. It captures by reference, which holds because importer
    // does not outlive this function.
    importer.optionsUi = [&](CImportOptionsModel& options) {
        applySwitch(args.importGeometry, options.importGeometry);
        applySwitch(args.importOmni, options.importOmni);
        applySwitch(args.importSpots, options.importSpots);
        applySwitch(args.importCameras, options.importCameras);
        applySwitch(args.importRotate, options.rotate180);
        if (!args.importScale.empty()) options.scaleText = args.importScale;
        std::string message;
        if (options.accept(message)) return true;
        // The scale is the only choice refused; the user gave it as an option.
        host.message(args.importScale.empty() ? message : "--import-scale " + args.importScale + ": " + message);
        return false;
    };
    importer.ReadK3mFile(args.input, host);
    // Has to be noted before reportMessages empties the list; it decides below whether a stopped
    // import still needs a message.
    const bool said = !host.messages.empty();
    reportMessages(host);
    // Unsaved options do not stop the conversion: the file is still written, and `unsaved` turns
    // the final exit status into 1.
    if (args.saveOptions && !importer.settingsFailure.empty()) {
        fail(importer.settingsFailure);
        unsaved = true;
    }
    // Keeps a stopped import from ending in silence, without adding a second line when the host
    // has already given the reason.
    if (importer.outcome == K3mImporter::EOutcome::Stopped && !said) fail("could not import " + args.input);
    // Handed on to BuildMdlModel, which gets the scale and half turn along with the scene; the K3M
    // route does not read them.
    imported.scale = importer.scale;
    imported.rotate = importer.rotate180 != 0;
    return importer.outcome == K3mImporter::EOutcome::Complete;
}

// The scene as .MDL, written whole or not at all; the warnings of what the
// .MDL could not hold as it was go to stderr.
int writeMdl(CMemoryHost& host, const SImportedScale& imported, const std::string& output)
{
    auto model = std::make_unique<ShapeModel>();
    const SMdlFromScene built = BuildMdlModel(host, imported, *model);
    // Returns before the output is touched, so an existing file of that name survives a scene that
    // cannot become a model.
    if (!built.error.empty()) return fail(built.error);
    // Warnings and the count of lights and cameras left out do not change the exit status; the
    // .MDL is still written.
    for (const std::string& warning : built.warnings) std::fprintf(stderr, "k3mconv: warning: %s\n", warning.c_str());
    if (built.lights || built.cameras)
        std::fprintf(stderr, "k3mconv: %d lights and %d cameras left out: .MDL holds neither\n", built.lights,
                     built.cameras);
    int error = 0;
    // The whole text is built in memory first and then replaces the file in one call, which
    // reports the system's error number on failure.
    if (!platform::replaceFileContents(output, mdlText(*model), &error)) return couldNotWrite(output, error);
    return 0;
}

// The extension is given with its dot, as ".raw", because path::extension() returns it that way.
bool hasExtensionIgnoringCase(const std::string& path, const char* extension)
{
    const std::string actual = std::filesystem::path(path).extension().string();
    return ::strcasecmp(actual.c_str(), extension) == 0;
}

// A RAW texture as a TGA, a way to look at the system's RAW textures.
int rawToTga(const std::string& input, const std::string& output)
{
    // Set when the reader has explained a failure itself, so that the general "cannot read" line
    // below is not added to it.
    bool said = false;
    RawActReader reader([&said](const std::string& text) {
        said = true;
        fail(text);
    });
    int status = 1;
    const std::unique_ptr<SRawImage> image = reader.LoadRawImage(input, status);
    if (!image) return said ? 1 : fail("cannot read " + input);
    const std::string bytes = encodeTextureTarga(*image, -1, -1);
    // Tested before the file is replaced, so an image that cannot be encoded leaves an existing
    // output as it was.
    if (bytes.empty()) return fail("could not write " + output + ": the image has no pixels or is too large");
    int error = 0;
    if (!platform::replaceFileContents(output, bytes, &error)) return couldNotWrite(output, error);
    return 0;
}

// A texture name of the model in the folders it may lie in, any letter case;
// the name taken from `fallback` (empty: the working folder) when none holds
// it.
std::string findModelTexture(const std::string& name, const std::vector<std::string>& folders,
                             const std::string& fallback)
{
    // The order of the folders is the order of preference: the first one holding the name wins,
    // even when a later folder has a file of the same name.
    for (const std::string& folder : folders) {
        const platform::SResolvedPath found = platform::resolvePathWithStatus(name, folder);
        if (found.exists) return found.path;
    }
    return platform::resolvePath(name, fallback);
}

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as chair.mdl has an empty parent path; "." names the working folder
    // explicitly.
    return folder.empty() ? "." : folder;
}

bool readWhole(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    // For an empty file this marks `text` as failed, not `file`, so the function still succeeds
    // with empty bytes and leaves the verdict to the parser.
    text << file.rdbuf();
    bytes = text.str();
    return !file.bad();
}

// The model through the second modeller's exporter: its panel is answered
// from the options (a choice it refuses is said once, not asked again), its
// choices kept in vrkplugs.ini of the configuration folder as its host keeps
// them there.
int writeWithSecondExporter(const SArguments& args, const ShapeModel& model,
                            const std::function<std::string(const std::string&)>& resolve)
{
    // Two hosts with separate work: layout holds the scene and answers the exporter, while images
    // only loads bitmaps and collects their messages.
    CMemoryLayoutHost layout;
    CMemoryHost images;  // the first modeller's bitmap loading: RAW and TGA
    // Images are loaded only when --textures asks for copies. Otherwise the loader returns
    // nothing, and the polygons still carry their texture paths and coordinates.
    BuildLayoutScene(model, layout,
                     {resolve, [&images, &args](const std::string& path) {
                          return args.exportTextures == 1 ? images.loadBitmap(path) : nullptr;
                      }});
    // An image that would not load is reported but does not fail the run by itself; the exit
    // status below depends on layout.errors.
    for (const std::string& message : images.messages) fail(message);
    layout.directories["Plugins"] = args.configDir;
    std::error_code ignored;
    if (!args.configDir.empty()) std::filesystem::create_directories(args.configDir, ignored);
    // Made absolute with the error_code form, which does not throw as the plain form would.
    const std::string output = std::filesystem::absolute(args.output, ignored).string();
    layout.panelUi = [&](CLayoutPanelModel& panel) {
        // Returning without pressGo ends the exchange; pressing again with the same refused values
        // would only bring the panel back.
        if (layout.panelOpens > 1) return;  // refused once: closed without "Go for it!"
        panel.values.outputFile = output;
        // BuildLayoutScene adds one object item for each part and no camera, so there is none to
        // write.
        panel.values.exportCameras = 0;
        // 0 copies nothing, 1 copies beside the K3M, 2 copies to the folder given. Without
        // --textures the mode is 0, so a run has to ask for copies each time.
        panel.values.textureMode = args.exportTextures != 1 ? 0 : args.textures == "same" ? 1 : 2;
        if (panel.values.textureMode == 2)
            panel.values.customDirectory = std::filesystem::absolute(args.textures, ignored).string();
        panel.pressGo();
    };
    // Runs the panel callback and the export before returning; the outcome is read back from the
    // errors and infos left in layout.
    ActivateK3mExport(3, &layout, nullptr, nullptr);
    for (const std::string& message : layout.errors) fail(message);
    for (const std::string& message : layout.infos) std::printf("k3mconv: %s\n", message.c_str());
    return layout.errors.empty() ? 0 : 1;
}

}  // namespace

int k3mconvMain(int argc, char** argv)
{
    // Answered before parsing, so --help and --version work without an input name.
    if (platform::answerHelpOrVersion(argc, argv, "k3mconv", [] {
            std::fputs(kUsage, stdout);
            std::fputs(kOptionHelp, stdout);
        }))
        return 0;
    SArguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) {
        // The usage text goes out bare. Another error gets the prefix and then the usage, with a
        // newline between them because those messages do not end in one.
        std::fprintf(stderr, "%s%s", error == kUsage ? "" : "k3mconv: ", error.c_str());
        if (error != kUsage) std::fprintf(stderr, "\n%s", kUsage);
        return 1;
    }
    // Both extensions must match, in any letter case. This route returns before the settings
    // folder is created or an option is applied, so --save-options does nothing here.
    if (hasExtensionIgnoringCase(args.input, ".raw") && hasExtensionIgnoringCase(args.output, ".tga"))
        return rawToTga(args.input, args.output);
    CMemoryHost host;
    host.configDir = args.configDir;
    // A failure here is ignored on purpose: the later attempt to save reports it through
    // settingsFailure.
    if (args.saveOptions && !args.configDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(args.configDir, ignored);
    }
    // Stays at its defaults for a .MDL input; importInto fills it for the other kinds.
    SImportedScale imported;
    K3mExporter exporter;
    bool unsaved = false;  // --save-options could not save: said, and the run fails
    if (ImportKindOf(args.input) != EImportKind::None) {
        // The second exporter's scene is built from a ShapeModel, which exists only in the .MDL
        // branch below.
        if (args.secondWriter) return fail("--writer second takes a .MDL model");
        if (!importInto(args, host, imported, unsaved)) return 1;
        // A K3M names its textures as its writer knew them: relative names
        // count from the file's own folder.
        std::vector<std::string> folders;
        // Added before the file's own folder, so --art is searched first and the input's folder
        // remains as the second place.
        if (!args.artDir.empty()) folders.push_back(args.artDir);
        const std::string inputFolder = folderOf(args.input);
        folders.push_back(inputFolder);
        // Captures copies, because the exporter calls it after this block and its local variables
        // are gone.
        exporter.resolveTexture = [folders, inputFolder](const std::string& name) {
            return findModelTexture(name, folders, inputFolder);
        };
    } else {
        std::string bytes;
        if (!readWhole(args.input, bytes)) return fail("cannot read " + args.input);
        auto model = std::make_unique<ShapeModel>();
        SShapeRefusal refusal;
        // The refusal may already begin with the file's name; rfind(name, 0) == 0 tests for that
        // prefix, so the name is not printed twice.
        if (!parseMdl(args.input, bytes, *model, refusal))
            return fail(refusal.text.rfind(args.input, 0) == 0 ? refusal.text : args.input + ": " + refusal.text);
        // Point n is line n + 2 of the file, after the count.
        if (const int beyond = FirstPointBeyondInches(*model); beyond >= 0) {
            const ShapePoint& p = model->points[static_cast<size_t>(beyond)];
            return fail(k3mFormat("%s, line %d: %g,%g,%g is beyond the range of a model once in inches",
                                  args.input.c_str(), beyond + 2, static_cast<double>(p.x), static_cast<double>(p.y),
                                  static_cast<double>(p.z)));
        }
        BuildHostScene(*model, host);
        // The model's texture names: in --art's folder, else beside the model
        // and in its ART folder.
        std::vector<std::string> folders;
        // Here --art replaces the model's own folders, whereas for an imported file it is searched
        // in addition to the file's folder.
        if (!args.artDir.empty()) {
            folders.push_back(args.artDir);
        } else {
            const std::string modelFolder = folderOf(args.input);
            folders = {modelFolder, platform::resolvePath("ART", modelFolder)};
        }
        // The empty fallback makes a name found in none of the folders count from the working
        // folder.
        exporter.resolveTexture = [folders](const std::string& name) { return findModelTexture(name, folders, {}); };
        // Leaves before the K3M exporter's options are set up, so --scale, --frames, --lights,
        // --ignore and the other choices made in optionsUi below do not apply to this writer.
        if (args.secondWriter) return writeWithSecondExporter(args, *model, exporter.resolveTexture);
    }
    // The larger of the two statuses: a .MDL that was written still exits 1 when the import could
    // not save its options.
    if (isMdlName(args.output)) return std::max(writeMdl(host, imported, args.output), unsaved ? 1 : 0);

    exporter.loadSettings = !args.defaults;
    exporter.saveSettings = args.saveOptions;
    STextureExportSettings textureSettings;
    textureSettings.palquantProgram = args.palquantProgram;
    installTextureExport(exporter, textureSettings);
    bool refused = false;
    // Answers the exporter's options dialog during WriteK3mFile. Values the user did not give are
    // left as they stand, and pressOk comes last because it judges the complete set. `refused`
    // tells k3mconvMain that the options were the cause when nothing is written.
    exporter.optionsUi = [&](CExportOptionsModel& options) {
        if (args.haveIgnore) {
            options.patterns = args.ignore;
            // selected runs parallel to patterns, one flag for each, so it is resized together
            // with the list.
            options.selected.assign(args.ignore.size(), false);
        }
        applySwitch(args.ignoreHidden, options.ignoreHidden);
        applySwitch(args.exportCameras, options.exportCameras);
        if (args.rotate) options.rotate180 = 1;
        if (args.lights >= 0) options.lightMode = args.lights;
        if (!args.scale.empty()) options.scaleText = args.scale;
        applySwitch(args.exportTextures, options.exportTextures);
        if (args.exportTextures == 1) {
            options.useTextureDirectory = args.textures == "same" ? 0 : 1;
            if (options.useTextureDirectory) {
                std::error_code ignored;
                // A relative folder counts from the working folder, not from the K3M's folder.
                options.textureDirectory = std::filesystem::absolute(args.textures, ignored).string();
            }
        }
        applySwitch(args.scaleTextures, options.scaleTo256);
        applySwitch(args.palquant, options.runPalquant);
        if (args.haveFrames) {
            // Both ends must lie within the slider's range, ends included: with 0..100, 0..100
            // passes and 90..120 is refused. The test comes before the setters, so a refused range
            // changes neither end.
            const bool inside = args.firstFrame >= options.sliderMin() && args.firstFrame <= options.sliderMax() &&
                                args.lastFrame >= options.sliderMin() && args.lastFrame <= options.sliderMax();
            if (!inside) {
                refused = true;
                host.message(k3mFormat("frames %d..%d lie outside the animation range %d..%d", args.firstFrame,
                                       args.lastFrame, options.sliderMin(), options.sliderMax()));
                return false;
            }
            options.setStartFrame(args.firstFrame);
            options.setEndFrame(args.lastFrame);
        }
        const CExportOptionsModel::SCheck check = options.pressOk();
        if (!check.ok) {
            refused = true;
            // A scale given as an option is named: the dialog's text alone
            // does not say which number it means.
            host.message(check.focus == kIdScale && !args.scale.empty() ? "--scale " + args.scale + ": " + check.message
                                                                        : check.message);
        }
        return check.ok;
    };
    // A modeller hands its exporters a full path.
    std::error_code ignored;
    const std::string output = std::filesystem::absolute(args.output, ignored).string();
    const int written = exporter.WriteK3mFile(output, host);
    // Read before reportMessages clears the list; the final check uses it to choose between a
    // general write error and a plain exit status.
    const bool said = !host.messages.empty();
    reportMessages(host);
    // The reason has just been printed, so this returns ahead of the write check, which could add
    // a misleading "could not write".
    if (refused) return 1;
    // As after an import, options that could not be saved fail the run but leave the written K3M
    // in place.
    if (args.saveOptions && !exporter.settingsFailure.empty()) {
        fail(exporter.settingsFailure);
        unsaved = true;
    }
    // A texture that would not load or copy stopped the export: said above.
    if (!written) return exporter.writeError || !said ? couldNotWrite(output, exporter.writeError) : 1;
    // The K3M stands, but a texture's palquant results are missing: said above.
    return exporter.texturesIncomplete || unsaved ? 1 : 0;
}

}  // namespace modeller

/*
 * Runs the conversion as one pipeline: readInput finds the file and its type, cleanMeshText strips
 * it, and the reader for that type fills an SMeshScene. The points are then centred in place
 * before mdlText and inputListText turn the scene into output, so both outputs share the same
 * centred points. Failures, including a CMeshTextError thrown by a reader, end in stop, which
 * prints the message with the scene's counts and supplies exit code 1.
 */
#include "tools/meshtext.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/program_info.h"
#include "platform/replace_file.h"
#include "tools/tool_files.h"
#include "tools/mesh_scene.h"
#include "tools/tool_names.h"

namespace tools {
namespace {

// Unknown marks a long file name with neither extension; such a file is still read and is refused
// only when a reader has to be chosen.
enum class EExportType { Unknown, Asc, Ase };

// Only text is lowered, so suffix must be given in lower case.
bool endsWithIgnoringCase(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i]) return false;
    }
    return true;
}

// Finds and reads the input: a long name as given, a short one as a base
// name tried with ".asc" and then ".ase".
bool readInput(const std::string& argument, std::string& bytes, EExportType& type)
{
    // The limit counts the extension too: "scene.asc" has 9 characters and is opened as typed.
    if (argument.size() > 8) {
        type = endsWithIgnoringCase(argument, ".asc")   ? EExportType::Asc
               : endsWithIgnoringCase(argument, ".ase") ? EExportType::Ase
                                                        : EExportType::Unknown;
        return readFileBytes(argument, bytes);
    }
    std::string base = argument;
    if (fileNameHasDot(base)) base.pop_back();
    if (readFileBytes(base + ".asc", bytes)) {
        type = EExportType::Asc;
        return true;
    }
    // Drops anything left by the failed first attempt before the second file is read.
    bytes.clear();
    type = EExportType::Ase;
    return readFileBytes(base + ".ase", bytes);
}

// The counts are those the scene holds at this moment, all zero when no reader has run yet.
int stop(const std::string& message, const SMeshScene& scene)
{
    std::printf("\nERROR: %s\n\n", message.c_str());
    std::printf("Number of points : %d\n", static_cast<int>(scene.points.size()));
    std::printf("Number of polygons : %d\n", static_cast<int>(scene.polygons.size()));
    std::printf("Number of parts : %d\n", static_cast<int>(scene.parts.size()));
    return 1;
}

void reportTextures(const SMeshScene& scene, EExportType type)
{
    if (type == EExportType::Asc) {
        std::printf("# Textures used : %d\n", static_cast<int>(scene.textures.size()));
        for (const std::string& texture : scene.textures) std::printf("Texture : %s\n", texture.c_str());
        return;
    }
    for (size_t i = 0; i < scene.materials.size(); ++i) {
        const SAseMaterial& material = scene.materials[i];
        std::printf("\nMain Material #%d: ", static_cast<int>(i));
        // A material without sub-materials prints name 0, so names must hold at least one entry;
        // otherwise it needs one entry for every sub-material.
        if (material.subMaterials == 0) std::printf("%s", material.names[0].c_str());
        for (int j = 0; j < material.subMaterials; ++j)
            std::printf("\n  Sub-Material #%d: %s", j, material.names[static_cast<size_t>(j)].c_str());
    }
}

}  // namespace

// Works line by line and keeps the line feed with its line; a last line without one is copied
// without one.
std::string cleanMeshText(std::string_view raw)
{
    std::string clean;
    clean.reserve(raw.size());
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\n', start);
        end = end == std::string_view::npos ? raw.size() : end + 1;
        std::string_view line = raw.substr(start, end - start);
        start = end;
        if (line.find("Page") == std::string_view::npos) {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '\n'))
                line.remove_prefix(1);
        }
        // Drops lines emptied above, and also those that start with a control character, such as
        // the carriage return of a blank CR LF line. A "Page" line that begins with a blank goes
        // too, as its blanks were not removed. The cast keeps bytes above 127 from counting as
        // negative and being lost.
        if (!line.empty() && static_cast<unsigned char>(line.front()) > ' ') clean += line;
    }
    return clean;
}

namespace {

void meshtextPrintUsage()
{
    std::printf("\nUsage: meshtext infile outfile scale <list>\n\n");
    std::printf("Build date: %s %s\n", toolBuildDate(), toolBuildTime());
}

}  // namespace

int meshtextMain(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "meshtext", meshtextPrintUsage)) return 0;
    if (argc < 4) {
        meshtextPrintUsage();
        return 0;
    }
    // Created before the checks because stop needs a scene to report on.
    SMeshScene scene;
    const float scale = static_cast<float>(std::atof(argv[3]));
    // atof gives 0 for text that is no number, so that ends here as well; the negated test also
    // catches NaN, which a plain scale <= 0 would let through.
    if (!(scale > 0)) return stop("Use a positive scale, please", scene);
    // The lambda runs only when a fifth argv entry exists, and "LIST" or "List" count as well.
    const bool list = argc > 4 && [&] {
        std::string word = argv[4];
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return word == "list";
    }();

    std::string raw;
    EExportType type = EExportType::Unknown;
    if (!readInput(argv[1], raw, type)) return stop("Unable to open input, file may not exist.", scene);
    if (type != EExportType::Unknown)
        std::printf("\nFile is of type: \"%s\"\n", type == EExportType::Asc ? ".asc" : ".ase");

    // The cleaned copy of the export stays in memory.
    const std::string text = cleanMeshText(raw);
    raw.clear();
    try {
        if (type == EExportType::Asc) readAscScene(text, scene, stdout);
        else if (type == EExportType::Ase) readAseScene(text, scene, stdout);
        else return stop("Encountered undefined file type, check code.\n", scene);
    } catch (const CMeshTextError& error) {
        return stop(error.what(), scene);
    }

    std::string outputName = argv[2];
    // "ship" becomes "ship.MDL", while a name with a dot or with more than 8 characters is used as
    // typed.
    if (!fileNameHasDot(outputName) && outputName.size() <= 8) outputName += ".MDL";
    // Must come before either text is made, since both functions write the points as they find
    // them.
    centreMeshPoints(scene);
    if (!platform::replaceFileContents(hostPath(outputName), mdlText(scene, scale)))
        return stop("Unable to open output", scene);

    reportTextures(scene, type);
    // An unknown type has returned by now, so the two-way choice is complete.
    std::printf(type == EExportType::Ase ? "\n\nFile Type Processed -> ASE (3D Studio Max 2)\n"
                                         : "\n\nFile Type Processed -> ASC (3D Studio R4)\n");
    std::printf("\nProcess has been completed.  Have a pleasant day.\n");
    // Done last: if this fails the exit code is 1, though the model has already been written.
    if (list && !platform::replaceFileContents(hostPath("input.lst"), inputListText(scene)))
        return stop("Unable to open input.lst", scene);
    return 0;
}

}  // namespace tools

#include "tools/raw_weld.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/program_info.h"
#include "tools/tool_files.h"
#include "tools/tool_names.h"

namespace tools {
namespace {

constexpr size_t kRawWeldCopyChunk = 64 * 1024;

void rawWeldPrintUsage()
{
    std::printf("\nRAWWELD - Join multiple .RAW files into a single .RAW image\n");
    std::printf("Usage:    RAWWELD sourcePrefix output.raw\n\n");
    std::printf("          sourcePrefix    Common name of each .RAW frame\n");
    std::printf("          output.raw      Output .RAW file\n\n");
    std::printf("          RAWWELD V1.0 - Build date: %s\n\n", toolBuildDate());
}

int rawWeldAbortWith(const char* message)
{
    std::printf("%s\n\n", message);
    std::printf("RAWWELD - program aborted.\n\n");
    return 255;
}

// Appends the whole of source to output; false when writing failed. A read
// error ends the copy of that file like its end.
bool appendFile(std::FILE* source, std::FILE* output, std::vector<char>& buffer)
{
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), source)) > 0) {
        if (std::fwrite(buffer.data(), 1, got, output) != got) return false;
    }
    return true;
}

}  // namespace

int rawweldMain(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "rawweld", rawWeldPrintUsage)) return 0;
    if (argc != 3) {
        rawWeldPrintUsage();
        return 0;
    }
    const std::string outputName = withDefaultExtension(argv[2], ".RAW");
    const SFolderSplit prefix = splitFolder(argv[1]);
    const std::string pattern = prefix.rest + "*.raw";

    // The names are all collected before the output is created.
    std::vector<std::string> names = findFiles(prefix.folder, pattern);
    if (names.empty()) {
        std::printf("Unable to locate any files matching %s%s\n\n", prefix.folder.empty() ? ".\\" : prefix.folder.c_str(),
                    pattern.c_str());
        std::printf("RAWWELD - program aborted.\n\n");
        return 255;
    }
    // Byte order: a name that begins another comes first (SKY1, SKY10, SKY2).
    std::sort(names.begin(), names.end());

    std::FILE* output = openFile(outputName, "wb");
    if (!output) return rawWeldAbortWith("Unable to open output file for writing.");
    // The output may match its own pattern; it must not be copied into itself.
    struct stat outputInfo{};
    const bool outputKnown = ::fstat(fileno(output), &outputInfo) == 0;

    std::vector<char> buffer(kRawWeldCopyChunk);
    bool written = true;
    size_t joined = 0;
    for (const std::string& name : names) {
        std::FILE* source = openFile(prefix.folder + name, "rb");
        if (!source) continue;
        struct stat sourceInfo{};
        const bool same = outputKnown && ::fstat(fileno(source), &sourceInfo) == 0 &&
                          sourceInfo.st_dev == outputInfo.st_dev && sourceInfo.st_ino == outputInfo.st_ino;
        if (!same) {
            written = appendFile(source, output, buffer);
            ++joined;
        }
        std::fclose(source);
        if (!written) break;
    }
    if (std::fclose(output) != 0) written = false;
    if (!written) return rawWeldAbortWith("Unable to write output file.");
    std::printf("RAWWELD - %zu file%s joined into %s.\n\n", joined, joined == 1 ? "" : "s",
                outputName.c_str());
    return 0;
}

}  // namespace tools

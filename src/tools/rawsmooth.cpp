/*
 * Finds the antialiasing edges of each frame in the matching RAW files and writes them to one .AAI
 * file per image. run turns the arguments into one SSmoothSettings and passes it with each file
 * found to processFile, which checks the size, loads the whole image and calls smoothFrame frame
 * by frame. The output holds the frame count, then for each frame an edge count and 8 bytes per
 * edge, with the counts in little-endian order. A VRK_BasicException raised on the way ends the
 * run in rawsmoothMain.
 */
#include "tools/rawsmooth.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/streams/byte_order.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/program_info.h"
#include "render/pipeline/edge_list.h"
#include "tools/smooth_edges.h"
#include "tools/tool_files.h"

namespace tools {
namespace {

// Edges keep x in 16 bits and y in 15, so a frame side must stay below 2^14.
constexpr long kMaxFrameSide = 16383;
constexpr int kMaxTransparentIndex = 255;
constexpr size_t kMaxNameLength = 8;

struct SSmoothSettings {
    int width = 0;
    int height = 0;
    STraceLimits vertical;
    STraceLimits horizontal;
    int transparent = 0;
};

// A file's processing: skipped (0), written (1) or a hard failure (-1).
constexpr int kSkipped = 0;
constexpr int kWritten = 1;
// The one result that stops the loop in run; a skipped file lets the next one be tried.
constexpr int kHardFailure = -1;

void rawsmoothPrintUsage()
{
    std::printf("\nRAWSMOOTH   8-bit RAW   Build date: %s %s\n\n", toolBuildDate(), toolBuildTime());
    std::printf("Usage: rawsmooth file(s) frameWidth\n");
    static const char* const kLines[] = {"frameHeight",           "vertMaxTopHorizGap", "vertMaxBottomHorizGap",
                                         "vertMaxBottomEdgeLength", "horzMaxTopHorizGap", "horzMaxBottomHorizGap",
                                         "horzMaxBottomEdgeLength", "<transparentIndex>"};
    for (const char* line : kLines) std::printf("%21s%s\n", "", line);
    std::printf("\n");
    std::printf("  Creates antialiasing information for a .RAW file.\n\n");
    std::printf("  (Default gap/edge length values used to be 40 40 40 40 40 40.)\n");
}

[[noreturn]] void endWith(int code, const char* message)
{
    std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(code);
}

// A number argument: it must begin with a digit; the value is its decimal
// start, held at INT_MAX when it is larger.
bool readNumber(const char* text, long& value)
{
    // An empty text, a sign or a leading blank fails here, so the value cannot be negative.
    // "12abc" gives 12, as the loop stops at the first other character.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    value = 0;
    for (const char* p = text; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        value = std::min<long>(value * 10 + (*p - '0'), INT_MAX);
    return true;
}

int processFile(const std::string& directory, const std::string& fileName, const SSmoothSettings& settings)
{
    const std::string inputPath = makePath(directory, fileName, "");
    std::string name, extension;
    splitFileName(fileName, name, extension);

    FILE* input = openFile(inputPath, "rb");
    if (!input) {
        std::printf("could not open\n");
        return kSkipped;
    }
    std::fseek(input, 0, SEEK_END);
    const long size = std::ftell(input);
    std::fseek(input, 0, SEEK_SET);
    // Both sides lie in 1..16383 after the checks in run, so the product is at most 268402689: it
    // fits 32 bits, and the remainder below never divides by zero.
    const long frameBytes = static_cast<long>(settings.width) * settings.height;
    // Also catches the -1 that ftell gives on failure, before it could be used as a size.
    if (size <= 0) {
        std::fclose(input);
        std::printf("file size is 0 bytes\n");
        return kSkipped;
    }
    if (size % frameBytes != 0) {
        std::fclose(input);
        std::printf("file size is %lu bytes - must be multiple of the frame size\n", static_cast<unsigned long>(size));
        return kSkipped;
    }
    const long frames = size / frameBytes;

    // The output is opened only once the size is accepted, because "wb" empties an existing file;
    // an image refused above keeps its earlier .AAI.
    const std::string outputPath = makePath(directory, name, "AAI");
    FILE* output = openFile(outputPath, "wb");
    if (!output) {
        std::fclose(input);
        std::printf("\nCould not create output file.\n");
        return kHardFailure;
    }
    uint8_t word[4];
    storeLE32(word, static_cast<uint32_t>(frames));
    std::fwrite(word, 1, 4, output);

    auto fail = [&](const char* message, int result) {
        std::fclose(input);
        std::fclose(output);
        std::printf("%s", message);
        return result;
    };
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!image) return fail("\nUnable to allocate memory for source bitmap.\n", kHardFailure);
    if (std::fread(image.get(), 1, static_cast<size_t>(size), input) != static_cast<size_t>(size))
        return fail("unable to read bitmap file\n", kSkipped);

    SSmoothWork work;
    SEdgeList list;
    std::vector<uint8_t> bytes;
    for (long k = 0; k < frames; ++k) {
        smoothFrame(image.get() + k * frameBytes, settings.width, settings.height, settings.vertical,
                    settings.horizontal, settings.transparent, fileName.c_str(), work, list);
        // assign clears the bytes of the previous frame and reuses the storage where it is large
        // enough. Three edges need 4 + 3 * 8 = 28 bytes; a frame without edges still writes its
        // 4-byte count.
        bytes.assign(4 + list.edges.size() * 8, 0);
        storeLE32(bytes.data(), static_cast<uint32_t>(list.count()));
        for (size_t i = 0; i < list.edges.size(); ++i) encodeEdge(list.edges[i], &bytes[4 + i * 8]);
        // A failed write is not noticed here, but the stream's error flag stays set and is tested
        // after the loop.
        std::fwrite(bytes.data(), 1, bytes.size(), output);
    }
    std::fclose(input);
    // An edge file that did not reach the disk must not be reported as made.
    const bool written = std::fflush(output) == 0 && !std::ferror(output);
    std::fclose(output);
    if (!written) {
        std::printf("\nCould not write output file.\n");
        return kHardFailure;
    }
    std::printf("created %s%s\n", name.c_str(), ".AAI");
    return kWritten;
}

int run(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "rawsmooth", rawsmoothPrintUsage)) return 0;
    // The count includes the program name: a file, two sides and six limits make 10. An eleventh
    // entry is the transparent index, which otherwise stays 0.
    if (argc < 10) {
        rawsmoothPrintUsage();
        return 1;
    }
    SSmoothSettings settings;
    SFileSpec spec = splitPath(argv[1]);
    if (spec.extension.empty()) spec.extension = "RAW";
    if (spec.name.size() > kMaxNameLength) endWith(1, "\nInvalid file name.\n");

    long width = 0, height = 0;
    if (!readNumber(argv[2], width) || !readNumber(argv[3], height) || width <= 0 || height <= 0 ||
        width > kMaxFrameSide || height > kMaxFrameSide)
        endWith(1, "\nInvalid frame size.\n");
    settings.width = static_cast<int>(width);
    settings.height = static_cast<int>(height);

    long limits[6];
    for (int i = 0; i < 6; ++i)
        if (!readNumber(argv[4 + i], limits[i])) endWith(1, "\nInvalid gap/edge length value.\n");
    // The limits are taken in the order of the usage text, three for the vertical pass and then
    // three for the horizontal one.
    settings.vertical = {static_cast<int>(limits[0]), static_cast<int>(limits[1]), static_cast<int>(limits[2])};
    settings.horizontal = {static_cast<int>(limits[3]), static_cast<int>(limits[4]), static_cast<int>(limits[5])};

    if (argc > 10) {
        long index = 0;
        if (!readNumber(argv[10], index) || index > kMaxTransparentIndex) {
            std::printf("\nTransparent color index must be in the range 0..%d.\n", kMaxTransparentIndex);
            return 1;
        }
        settings.transparent = static_cast<int>(index);
    }

    std::printf("\n");
    int processed = 0;
    bool hardFailure = false;
    for (const std::string& found : findFiles(spec.directory, makePath("", spec.name, spec.extension))) {
        std::printf("%-12s : ", found.c_str());
        // The line has no newline yet; processFile completes it with its outcome, and the flush
        // shows the name while the work goes on.
        std::fflush(stdout);
        ++processed;
        if (processFile(spec.directory, found, settings) == kHardFailure) {
            hardFailure = true;
            break;
        }
    }
    if (processed == 0) {
        std::printf("No matching .RAW files found.\n");
        return 1;
    }
    std::printf("\n%d file%s processed.\n", processed, processed == 1 ? "" : "s");
    // Skipped files are counted as processed and do not change the exit code; only a hard failure
    // does.
    return hardFailure ? 1 : 0;
}

}  // namespace
}  // namespace tools

int rawsmoothMain(int argc, char** argv)
{
    try {
        return tools::run(argc, argv);
    } catch (const VRK_BasicException& e) {
        // Empties the pending progress line first, so that the error text comes after it.
        std::fflush(stdout);
        std::fprintf(stderr, "ERROR : %s\n", e.getMessage());
        return 1;
    }
}

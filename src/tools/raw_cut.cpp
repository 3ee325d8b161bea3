/*
 * Splits a file of one byte per pixel into consecutive runs of width times height bytes and writes
 * each run to its own numbered file. rawcutMain checks that the size divides evenly, then calls
 * copyFrame once per frame. The source is never repositioned, so every call goes on where the last
 * one stopped and the frames must be taken in order. Frames are therefore pictures stacked one
 * after another, not rectangles cut out of a wider image.
 */
#include "tools/raw_cut.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/program_info.h"
#include "tools/tool_files.h"
#include "tools/tool_names.h"

namespace tools {
namespace {

// Size of the copy buffer that all frames share, so memory use does not depend on the frame size.
constexpr size_t kCopyChunk = 64 * 1024;

void rawCutPrintUsage()
{
    std::printf("\nRAWCUT - Slice .RAW image into individual frames\n");
    std::printf("Usage:    RAWCUT source.raw frameWidth,frameHeight destPrefix\n\n");
    std::printf("          source.raw      Source 8-bit .RAW file image\n");
    std::printf("          frameWidth      Width of each frame in image\n");
    std::printf("          frameHeight     Height of each frame in image\n");
    std::printf("          destPrefix      Prefix of output frame files\n\n");
    std::printf("          RAWCUT V1.0 - Build date: %s\n\n", toolBuildDate());
}

// Gives the caller the exit code of a failed run, 255. Open files have to be closed before the
// call.
int abortWith(const char* message)
{
    std::printf("%s\n\n", message);
    std::printf("RAWCUT - program aborted.\n\n");
    return 255;
}

// Copies count bytes from source to a new file; 0 done, 1 the file could not
// be created or written, 2 the source ended early.
int copyFrame(std::FILE* source, const std::string& name, unsigned long long count, std::vector<char>& buffer)
{
    std::FILE* frame = openFile(name, "wb");
    if (!frame) return 1;
    int result = 0;
    while (count > 0 && result == 0) {
        // A 320 by 240 frame of 76800 bytes is copied as 65536 and then 11264.
        const size_t chunk = count < buffer.size() ? static_cast<size_t>(count) : buffer.size();
        if (std::fread(buffer.data(), 1, chunk, source) != chunk) result = 2;
        else if (std::fwrite(buffer.data(), 1, chunk, frame) != chunk) result = 1;
        count -= chunk;
    }
    // Closing can fail while flushing, which counts as a write error; an earlier result is kept so
    // that a short read is still reported as such.
    if (std::fclose(frame) != 0 && result == 0) result = 1;
    return result;
}

}  // namespace

int rawcutMain(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "rawcut", rawCutPrintUsage)) return 0;
    if (argc != 4) {
        rawCutPrintUsage();
        return 0;
    }
    std::FILE* source = openFile(argv[1], "rb");
    if (!source) return abortWith("Unable to open source file - file not found.");

    int width = 0, height = 0;
    struct stat info{};
    // A frame without pixels would divide by zero and cut forever.
    if (std::sscanf(argv[2], "%d,%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fclose(source);
        return abortWith("Invalid frame size.");
    }
    // Widened before multiplying, because 65536 by 65536 would overflow int.
    const unsigned long long frameSize = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (::fstat(fileno(source), &info) != 0 || static_cast<unsigned long long>(info.st_size) % frameSize != 0) {
        std::fclose(source);
        return abortWith("Source file must be an even multiple of frame size!");
    }

    // An empty source divides evenly into 0 frames: the loop is skipped and the run ends normally.
    const unsigned long long frames = static_cast<unsigned long long>(info.st_size) / frameSize;
    std::vector<char> buffer(kCopyChunk);
    for (unsigned long long i = 0; i < frames; ++i) {
        char number[32];
        // At least three digits, counted from 0: "000.raw", "001.raw", and "1000.raw" after
        // "999.raw". The longest 64-bit number with its extension fits in 32 characters.
        std::snprintf(number, sizeof number, "%03llu.raw", i);
        const std::string name = std::string(argv[3]) + number;
        const int result = copyFrame(source, name, frameSize, buffer);
        // Stops at the first failure; frames finished before it stay on disk.
        if (result != 0) {
            std::fclose(source);
            return abortWith(result == 1 ? "Unable to open output file for writing." : "Unable to read source file.");
        }
    }
    std::fclose(source);
    std::printf("RAWCUT - %llu frame%s written.\n\n", frames, frames == 1 ? "" : "s");
    return 0;
}

}  // namespace tools

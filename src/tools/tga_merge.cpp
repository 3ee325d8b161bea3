/*
 * Joins the TGA files that match a base name into one tall image. tgamergeMain collects the names,
 * takes the destination out of the list, sorts the rest, removes the old destination and calls
 * TgaAppendRows once per name. Between those calls the destination's own header carries the width
 * and the height reached so far: a call reads it, adds its rows at the file's end and writes it
 * back. Errors travel as CTgaFatal up to tgamergeMain, which prints them and returns 1.
 */
#include "tools/tga_merge.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/streams/byte_order.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "platform/file_ptr.h"
#include "platform/program_info.h"
#include "tools/message_table.h"
#include "tools/tool_names.h"

namespace tools {
namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTrueColor = 2;
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopToBottom = 0x20;
// The height field is 16-bit.
constexpr unsigned kMaxRows = 0xFFFF;

using CFile = platform::FilePtr;

// Reads from the current position, so the caller must stand at the file's start. Afterwards the
// file is at byte 18, from where TgaAppendRows skips the source's identification field.
void readHeader(std::FILE* file, uint8_t* header, const char* failure)
{
    if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) tgaFatal(failure);
}

// Takes the file that a name points to out of a list of names found in a
// folder, matching by device and inode so that any spelling of it is found.
void dropFile(StringList& list, const std::string& folder, const std::string& name)
{
    struct stat target{};
    if (::stat(hostPath(name).c_str(), &target) != 0) return;
    StringIter walk(list);
    while (VRKStr* entry = walk.next()) {
        struct stat info{};
        const std::string path = hostPath(folder + entry->getText());
        if (::stat(path.c_str(), &info) != 0 || info.st_dev != target.st_dev || info.st_ino != target.st_ino) continue;
        // Returning right after the removal keeps the iterator from walking a list that changed
        // under it.
        list.remove(entry);
        delete entry;
        return;
    }
}

}  // namespace

void tgaFatal(const char* text) { throw CTgaFatal{text}; }

void parsePadOption(const char* argument, SPadPixel& pad)
{
    if (argument[0] != '-' || argument[1] == '\0') return;
    int index;
    switch (argument[1]) {
        case 'r': case 'R': index = 0; break;
        case 'g': case 'G': index = 1; break;
        case 'b': case 'B': index = 2; break;
        default: return;
    }
    // "-r300" stores 300 & 0xFF = 44, "-r-1" stores 255 and a bare "-r" stores 0.
    pad.bytes[index] = static_cast<uint8_t>(decimalLowBits(argument + 2) & 0xFF);
}

void listMatchingFiles(const std::string& folder, const std::string& pattern, StringList& list)
{
    for (const std::string& name : findFiles(folder, pattern)) list.add(new VRKStr(name.c_str()));
}

void sortSourceNames(StringList& list)
{
    const int count = list.count();
    // List positions count from 1, so the loops include count itself. The slots' pointers are
    // swapped, not the strings. Names compare as text: "s10.TGA" comes before "s2.TGA", so a
    // series needs leading zeros to be joined in numeric order.
    for (int i = 1; i < count; ++i) {
        for (int j = i + 1; j <= count; ++j) {
            VRKStr** a = list.elementAddress(static_cast<uint16_t>(i));
            VRKStr** b = list.elementAddress(static_cast<uint16_t>(j));
            if ((*a)->compare(**b, true) > 0) std::swap(*a, *b);
        }
    }
}

void TgaAppendRows(const std::string& sourceName, const std::string& destinationName, const SPadPixel& pad)
{
    CFile source(openFile(withDefaultExtension(sourceName, ".tga"), "rb"));
    if (!source) tgaFatal("Unable to open source file");

    const std::string destinationPath = withDefaultExtension(destinationName, ".tga");
    // Opening for reading first shows whether the file exists: "wb" would empty an existing one,
    // while "r+b" keeps its rows and still lets the header be rewritten.
    CFile destination(openFile(destinationPath, "rb"));
    const bool created = !destination;
    destination.reset(openFile(destinationPath, created ? "wb" : "r+b"));
    if (!destination) tgaFatal("Unable to open destination file");

    std::fseek(destination.get(), 0, SEEK_END);
    uint8_t header[kHeaderSize];
    readHeader(source.get(), header, "ERROR: source file is too short for a targa header.");
    uint8_t target[kHeaderSize] = {};
    if (created) {
        target[2] = kTrueColor;
        target[12] = header[12];
        target[13] = header[13];
        target[16] = 24;
        target[17] = kTopToBottom;
        // The height is still 0 here; this write makes the rows start at byte 18, and the real
        // height follows once they are written.
        if (std::fwrite(target, 1, kHeaderSize, destination.get()) != kHeaderSize)
            tgaFatal("ERROR: unable to write destination file.");
    } else {
        std::fseek(destination.get(), 0, SEEK_SET);
        readHeader(destination.get(), target, "ERROR: destination file is too short for a targa header.");
        // Reading the header left the position at byte 18, and a C stream opened for update needs
        // a seek between a read and a write.
        std::fseek(destination.get(), 0, SEEK_END);
    }

    const unsigned W = loadLE16(target + 12);
    const unsigned targetRowSize = target[16] / 8 * W;
    if (header[2] != kTrueColor) tgaFatal("ERROR: tgamerge can only process uncompressed, true color targas.");
    if (header[16] != 24) tgaFatal("ERROR: tgamerge can only process 24-bit source images.");

    std::fseek(source.get(), header[0], SEEK_CUR);
    const long dataStart = std::ftell(source.get());
    const unsigned w = loadLE16(header + 12);
    const unsigned h = loadLE16(header + 14);
    const unsigned rowSize = 3 * w;
    std::vector<uint8_t> row, out;
    try {
        row.resize(rowSize);
        out.resize(3 * static_cast<size_t>(W));
    } catch (const std::bad_alloc&) {
        tgaFatal("ERROR: cannot allocate processing buffer");
    }
    if (targetRowSize != rowSize)
        std::printf(rowSize < targetRowSize ? "  WARNING: Input image width padded to fit!\n"
                                            : "  WARNING: Input image width trimmed to fit!\n");
    // Checked before any row is written, so a refused source leaves the joined rows and their
    // height in step: 65000 + 600 rows would not fit the field.
    const unsigned joined = loadLE16(target + 14);
    if (joined + h > kMaxRows) tgaFatal("ERROR: joined image would be taller than 65535 rows.");

    const uint8_t descriptor = header[17];
    for (unsigned r = 0; r < h; ++r) {
        // A bottom-up source is read backwards, since the output runs top to bottom: with h = 4, r
        // = 0 fetches stored row 3. A top-down source needs no seek, as its rows follow one
        // another.
        if (!(descriptor & kTopToBottom))
            std::fseek(source.get(), dataStart + static_cast<long>(h - 1 - r) * static_cast<long>(rowSize), SEEK_SET);
        if (std::fread(row.data(), 1, rowSize, source.get()) != rowSize)
            tgaFatal("ERROR: source file ends before its last row.");
        for (unsigned j = 0; j < W; ++j) {
            const uint8_t* pixel = pad.bytes;
            // Mirroring uses the source's full width, so a right-to-left image that is too wide
            // still loses its right-hand columns. Columns from w on take the pad pixel.
            if (j < w) pixel = row.data() + 3 * ((descriptor & kRightToLeft) ? w - 1 - j : j);
            out[3 * j] = pixel[0];
            out[3 * j + 1] = pixel[1];
            out[3 * j + 2] = pixel[2];
        }
        if (std::fwrite(out.data(), 1, out.size(), destination.get()) != out.size())
            tgaFatal("ERROR: unable to write destination file.");
    }

    // Written last, so after a failure among the rows the header still counts just those of the
    // earlier sources. The flush brings buffered write errors to light while they can still be
    // reported.
    storeLE16(target + 14, static_cast<uint16_t>(joined + h));
    std::fseek(destination.get(), 0, SEEK_SET);
    if (std::fwrite(target, 1, kHeaderSize, destination.get()) != kHeaderSize ||
        std::fflush(destination.get()) != 0)
        tgaFatal("ERROR: unable to write destination file.");
}

namespace {

void tgamergePrintUsage() { std::printf("Usage: tgamerge baseName dest.tga [-rnnn] [-gnnn] [-bnnn]\n"); }

}  // namespace

int tgamergeMain(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "tgamerge", tgamergePrintUsage)) return 0;
    initMessages();
    int code = 0;
    if (argc < 3) {
        tgamergePrintUsage();
        code = 1;
    } else {
        SPadPixel pad;
        // At most three options are read, from argv[3] to argv[5]; a repeated letter overrides the
        // earlier one.
        for (int i = 3; i < argc && i <= 5; ++i) parsePadOption(argv[i], pad);
        const std::string destination = withDefaultExtension(argv[2], ".TGA");
        const SFolderSplit base = splitFolder(argv[1]);
        StringList sources;
        const std::string pattern = base.rest + "*.TGA";
        listMatchingFiles(base.folder, pattern, sources);
        // An earlier output may match the pattern; it must not be joined into itself.
        dropFile(sources, base.folder, destination);
        sortSourceNames(sources);
        // Nothing to join: the destination a user had stays as it was.
        if (sources.count() == 0) {
            std::printf("No files found matching \"%s\"\n", (base.folder + pattern).c_str());
            freeMessages();
            return 1;
        }
        // With the old file gone, the first append creates the destination and gives it the first
        // strip's width.
        std::remove(hostPath(destination).c_str());
        try {
            StringIter walk(sources);
            while (VRKStr* name = walk.next()) {
                const std::string path = base.folder + name->getText();
                std::printf("Processing %s...\n", path.c_str());
                TgaAppendRows(path, destination, pad);
            }
        } catch (const CTgaFatal& fatal) {
            std::printf("%s\n", fatal.text.c_str());
            code = 1;
        }
    }
    freeMessages();
    return code;
}

}  // namespace tools

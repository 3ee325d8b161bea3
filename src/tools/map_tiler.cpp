/*
 * Treats the source as plain bytes, one per pixel with no header, and takes the map's height from
 * the file size divided by the given width. maptilerMain checks the arguments and the size, then
 * walks the tile grid left to right and top to bottom, numbering tiles from 1. A tile is built row
 * by row: seek to its stretch of the map row, copy that, and let writePad fill whatever lies
 * outside the map. Since rows are fetched on demand, the map is not loaded whole.
 */
#include "tools/map_tiler.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/program_info.h"
#include "tools/tool_names.h"

namespace tools {
namespace {

// Upper limit of the fill buffer, so that a huge tile size does not ask for an equally huge block;
// writePad repeats the buffer instead.
constexpr size_t kPadChunk = 64 * 1024;

void mapTilerPrintUsage()
{
    std::printf("\nUSAGE: maptiler source.raw sourceX destPrefix tileSize [padValue]\n");
    std::printf("      (maptiler foomap.raw 2500 map1 256 0)\n\n");
    std::printf("BUILD: 03//17//98 10:00PM CST\n\n");
}

// Every failure ends the run with exit code 1.
int fail(const char* format, const std::string& argument)
{
    std::printf(format, argument.c_str());
    return 1;
}

// Writes count fill bytes by writing the buffer repeatedly, the last time in part. A count of 0
// succeeds without writing. pad must not be empty, or count would never shrink.
bool writePad(std::FILE* tile, const std::vector<char>& pad, unsigned long long count)
{
    while (count > 0) {
        const size_t chunk = count < pad.size() ? static_cast<size_t>(count) : pad.size();
        if (std::fwrite(pad.data(), 1, chunk, tile) != chunk) return false;
        count -= chunk;
    }
    return true;
}

}  // namespace

int maptilerMain(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "maptiler", mapTilerPrintUsage)) return 0;
    if (argc != 5 && argc != 6) {
        mapTilerPrintUsage();
        return 0;
    }
    const std::string typed = argv[1];
    std::FILE* source = openFile(withDefaultExtension(typed, ".raw"), "rb");
    if (!source) return fail("\nERROR: unable to open source file %s.\n\n", typed);

    int width = 0, tileSize = 0;
    // Without a width or a tile size there is nothing to cut: the size check
    // would divide by zero and the tiling would never end.
    if (!parsePositiveInt(argv[2], width) || !parsePositiveInt(argv[4], tileSize)) {
        std::fclose(source);
        std::printf("\nERROR: sourceX and tileSize must be positive numbers.\n\n");
        return 1;
    }
    // The low 8 bits become the fill byte; without the optional argument it is 0.
    const char padValue = argc == 6 ? static_cast<char>(decimalLowBits(argv[5]) & 0xFF) : 0;

    struct stat info{};
    // width is known to be positive here, so the remainder is defined. An empty source passes the
    // check and gives no rows, hence no tiles.
    if (::fstat(fileno(source), &info) != 0 || static_cast<unsigned long long>(info.st_size) % width != 0) {
        std::fclose(source);
        return fail("\nERROR: file dimensions invalid; must be multiple of %s.\n\n", std::to_string(width));
    }
    const unsigned long long W = static_cast<unsigned long long>(width);
    const unsigned long long T = static_cast<unsigned long long>(tileSize);
    const unsigned long long H = static_cast<unsigned long long>(info.st_size) / W;
    // Rounds up so that a partly covered edge tile counts: 2500 columns in tiles of 256 give 2755
    // / 256 = 10, the tenth holding 196 map columns and 60 of fill.
    const unsigned long long across = (W + T - 1) / T;
    const unsigned long long down = (H + T - 1) / T;

    const std::string prefix = argv[3];
    // A copied stretch is no longer than a tile side or a map row, so the smaller of the two is
    // enough.
    std::vector<char> row(T < W ? T : W);
    std::vector<char> pad(T < kPadChunk ? T : kPadChunk, padValue);
    unsigned long long number = 0;
    for (unsigned long long r = 0; r < down; ++r) {
        for (unsigned long long c = 0; c < across; ++c) {
            const std::string tileName = prefix + std::to_string(++number) + ".raw";
            std::FILE* tile = openFile(tileName, "wb");
            if (!tile) {
                std::fclose(source);
                return fail("\nERROR: unable to open output file %s.\n\n", tileName);
            }
            const unsigned long long x = c * T;
            // c stays below across, so x is less than W and the unsigned subtraction cannot wrap.
            const unsigned long long take = W - x < T ? W - x : T;
            bool readOk = true, writeOk = true;
            for (unsigned long long y = r * T; y < r * T + T && readOk && writeOk; ++y) {
                if (y >= H) {
                    writeOk = writePad(tile, pad, T);
                    continue;
                }
                // Neighbouring rows of a tile lie W bytes apart in the source, hence the seek
                // before every read.
                readOk = ::fseeko(source, static_cast<off_t>(y * W + x), SEEK_SET) == 0 &&
                         std::fread(row.data(), 1, take, source) == take;
                // A failed read also clears writeOk, which is why the report below tests readOk
                // first.
                writeOk = readOk && std::fwrite(row.data(), 1, take, tile) == take && writePad(tile, pad, T - take);
            }
            // Closing flushes buffered bytes, so a full disk may show up only here.
            if (std::fclose(tile) != 0) writeOk = false;
            if (!readOk || !writeOk) {
                std::fclose(source);
                return fail(readOk ? "\nERROR: unable to write output file %s.\n\n"
                                   : "\nERROR: unable to read source file %s.\n\n",
                            readOk ? tileName : typed);
            }
        }
    }
    std::fclose(source);
    std::printf("\n[%s] maptiler successfully completed.\n\n", typed.c_str());
    return 0;
}

}  // namespace tools

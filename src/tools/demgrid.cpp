/*
 * Runs the converter from command line to finished files: demgridMain maps the DEM, settles the
 * output names, opens every requested output and only then parses the grid. readDemGrid reports
 * back through a lambda that prints the corners and the percentage. The finished grid then goes in
 * turn to writeDemRas, demTxtText and demBmpBytes, and each output is committed before the next is
 * written. Failures return through abortWith with code 255, while help, version and usage return
 * 0.
 */
#include "tools/demgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "foundation/streams/byte_order.h"
#include "platform/mapped_file.h"
#include "platform/program_info.h"
#include "platform/replace_file.h"
#include "tools/tool_files.h"
#include "tools/tool_names.h"

namespace tools {
namespace {

constexpr const char* kTitle = "\nDEMGRID - USGS 1-degree DEM to RAS Converter\n";
// File header, info header and a palette of 256 four-byte entries: 1078 bytes, which is also the
// offset of the first pixel row.
constexpr uint32_t kBmpHeaderSize = 14 + 40 + 256 * 4;

void demgridPrintUsage()
{
    std::printf("%s", kTitle);
    std::printf("Usage:    DEMGRID source.dem [dest.ras] [/T dest.txt] [/B dest.bmp]\n\n");
    std::printf("          source.dem      Uncompressed 1-degree USGS DEM file\n");
    std::printf("          dest.ras        Output .RAS file (optional)\n");
    std::printf("          /T dest.txt     Output .TXT import file (optional)\n");
    std::printf("          /B dest.bmp     Output .BMP image (optional)\n\n");
    std::printf("          DEMGRID V1.0 - Build date: %s\n\n", toolBuildDate());
}

// Prints the title and "Error:    <text>. Aborted." and gives the exit code
// of a failure.
int abortWith(const std::string& text)
{
    std::printf("%s", kTitle);
    std::printf("Error:    %s. Aborted.\n\n", text.c_str());
    return 255;
}

// Degrees of an arc-second value and the hemisphere letter of its sign.
double degrees(double arcSeconds) { return std::fabs(arcSeconds) * (1.0 / 3600.0); }
// Zero counts as north here and as east below. The sign is carried by the letter alone, since
// degrees drops it.
char latitudeLetter(double arcSeconds) { return arcSeconds < 0 ? 'S' : 'N'; }
char longitudeLetter(double arcSeconds) { return arcSeconds < 0 ? 'W' : 'E'; }

// A longitude of -439200 arc-seconds gives "122.000000W".
std::string formatCoordinate(double arcSeconds, bool latitude)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f%c", degrees(arcSeconds),
                  latitude ? latitudeLetter(arcSeconds) : longitudeLetter(arcSeconds));
    return text;
}

// Going through a byte buffer fixes the order of the bytes in the file whatever the host's own
// order is.
void putLittle16(std::string& out, uint16_t value)
{
    uint8_t bytes[2];
    storeLE16(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}

void putLittle32(std::string& out, uint32_t value)
{
    uint8_t bytes[4];
    storeLE32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// The elevation limits as the picture scales them: truncated to integers and
// taken as 16-bit values.
int16_t limit16(double elevation) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(elevation))); }

// Truncates, so 1 of 3 gives 33. The total must not be zero; the callers pass grid dimensions,
// which the reader keeps at 1 or more.
int percent(int done, int total) { return static_cast<int>(static_cast<double>(done) / total * 100.0); }

}  // namespace

bool writeDemRas(const SDemGrid& grid, platform::PendingFile& file)
{
    // Big-endian 16-bit heights, row after row, through a buffer of a fixed
    // size: a copy of the whole grid would cost as much fresh memory again.
    constexpr size_t kChunkHeights = 32768;
    uint8_t chunk[2 * kChunkHeights];
    const int16_t* heights = grid.heights.data();
    // A grid of 1201 x 1201 heights takes 45 writes, the last with the remaining 609. An empty
    // grid writes nothing and succeeds.
    for (size_t left = grid.heights.size(); left > 0;) {
        const size_t count = std::min(left, kChunkHeights);
        uint8_t* out = chunk;
        for (size_t i = 0; i < count; ++i, out += 2) storeBE16(out, static_cast<uint16_t>(heights[i]));
        if (!file.write(std::string_view(reinterpret_cast<const char*>(chunk), 2 * count))) return false;
        heights += count;
        left -= count;
    }
    return true;
}

std::string demBmpBytes(const SDemGrid& grid)
{
    const uint32_t width = static_cast<uint32_t>(grid.header.samples);
    const uint32_t height = static_cast<uint32_t>(grid.rows);
    // Rounds up to a multiple of 4 because BMP rows are padded to that: a width of 1201 gives
    // 1204, and 1204 stays as it is.
    const uint32_t rowSize = (width + 3) / 4 * 4;
    std::string bytes;
    bytes.reserve(kBmpHeaderSize + static_cast<size_t>(rowSize) * height);
    bytes += "BM";
    putLittle32(bytes, kBmpHeaderSize + rowSize * height);
    putLittle32(bytes, 0);
    putLittle32(bytes, kBmpHeaderSize);
    putLittle32(bytes, 40);
    putLittle32(bytes, width);
    // A positive height tells readers that the rows are stored bottom-up, which the pixel loop
    // below has to match.
    putLittle32(bytes, height);
    putLittle16(bytes, 1);
    putLittle16(bytes, 8);
    // The remaining 24 bytes of the 40-byte info header: compression, image size, two resolutions
    // and two colour counts. Zero means uncompressed, and a full palette for 8 bits.
    for (int i = 0; i < 6; ++i) putLittle32(bytes, 0);
    // Equal blue, green and red plus a reserved zero byte, so pixel value i shows as grey level i.
    for (int i = 0; i < 256; ++i) {
        bytes.append(3, static_cast<char>(i));
        bytes += '\0';
    }

    // The cast to a 32-bit integer inside limit16 relies on readDemGrid having refused limits of
    // 2147483648 or more in magnitude. A grid built elsewhere must keep to that too.
    const int minimum = limit16(grid.header.minElevation);
    // Computed as int because the difference of two 16-bit limits can reach 65535.
    const int range = limit16(grid.header.maxElevation) - minimum;
    // One buffer serves every row. The loop writes only the first width bytes, so the padding
    // stays zero.
    std::string row(rowSize, '\0');
    // The grid has its northern row first, so walking it backwards gives the bottom-up order.
    // Testing before the decrement lets the unsigned counter end after row 0.
    for (uint32_t y = height; y-- > 0;) {
        const int16_t* heights = grid.heights.data() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            // Without a range every pixel is black rather than a division by zero.
            const int value = range == 0 ? 0 : static_cast<int>(static_cast<double>(heights[x] - minimum) / range * 255.0);
            // With limits 100 and 500, a height of 300 gives 200 / 400 * 255 = 127.5, stored as
            // 127.
            row[x] = static_cast<char>(value & 0xFF);
        }
        bytes += row;
    }
    return bytes;
}

std::string demTxtText(const SDemGrid& grid, const std::string& rasName)
{
    const SDemARecord& a = grid.header;
    // The .TGA section is fixed text with zero corners, since this converter has no such source;
    // the real data follows in the .RAS section.
    std::string text = "======== SOURCE .TGA FILE =========\nINVALID\n"
                       "-------- lower left corner --------\n0.0N\n0.0W\n"
                       "-------- upper right corner -------\n0.0N\n0.0W\n"
                       "======== SOURCE .RAS FILE =========\n";
    text += rasName + "\n";
    text += "-------- elevation samples --------\n";
    text += std::to_string(a.samples) + "," + std::to_string(grid.rows) + "\n";
    text += "-------- lower left corner --------\n";
    // Latitude comes before longitude, so the y value is written ahead of the x value.
    text += formatCoordinate(a.southWestY, true) + "\n" + formatCoordinate(a.southWestX, false) + "\n";
    text += "-------- upper right corner -------\n";
    text += formatCoordinate(a.northEastY, true) + "\n" + formatCoordinate(a.northEastX, false) + "\n";
    text += "======== END IMPORT FILE ==========\n";
    return text;
}

int demgridMain(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "demgrid", demgridPrintUsage)) return 0;
    // Seven is the program name, the source, one RAS name and two options with a name each.
    if (argc < 2 || argc > 7) {
        demgridPrintUsage();
        return 0;
    }
    const std::string demName = argv[1];
    platform::MappedFile dem;
    // The mapping must outlive the readDemGrid call, which works on a view of these bytes; the
    // grid it returns holds its own copies.
    if (!mapFileBytes(demName, dem)) return abortWith("Unable to open source DEM file \"" + demName + "\"");

    std::string rasName, txtName, bmpName;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool text = argument == "/T" || argument == "/t";
        const bool bitmap = argument == "/B" || argument == "/b";
        // The option takes the next argument as its name, whatever that looks like, and the
        // increment keeps the loop from reading it again. When an output is named twice, the later
        // name wins.
        if (text || bitmap) {
            if (i + 1 >= argc) {
                demgridPrintUsage();
                return 0;
            }
            (text ? txtName : bmpName) = replaceExtension(argv[++i], text ? ".txt" : ".bmp");
        } else {
            rasName = replaceExtension(argument, ".ras");
        }
    }
    if (rasName.empty()) rasName = replaceExtension(demName, ".ras");

    // Each output is written beside its target and put in place only when the
    // conversion succeeded, so a bad DEM leaves earlier outputs untouched.
    platform::PendingFile ras, txt, bmp;
    // Opening all outputs before parsing means that a destination that cannot be created is
    // reported before any conversion work.
    if (!ras.create(hostPath(rasName))) return abortWith("Unable to open output RAS file \"" + rasName + "\"");
    if (!txtName.empty() && !txt.create(hostPath(txtName)))
        return abortWith("Unable to open output TXT file \"" + txtName + "\"");
    if (!bmpName.empty() && !bmp.create(hostPath(bmpName)))
        return abortWith("Unable to open output BMP file \"" + bmpName + "\"");

    SDemGrid grid;
    // Set once the progress line is on screen, so that an error message starts on a new line. A
    // DEM refused before its first profile is complete leaves it false.
    bool started = false;
    try {
        grid = readDemGrid(dem.bytes(), [&](int p, const SDemGrid& partial) {
            const SDemARecord& a = partial.header;
            // The first callback is the earliest point at which both grid dimensions are known, so
            // the title and the corners are printed from here.
            if (p == 0) {
                std::printf("%s", kTitle);
                std::printf("Source File:   %s\n", a.fileName.c_str());
                std::printf("Samples:       %d,%d\n\n", a.samples, partial.rows);
                std::printf("Lower Corner:  %f%c, %f%c\n", degrees(a.southWestY), latitudeLetter(a.southWestY),
                            degrees(a.southWestX), longitudeLetter(a.southWestX));
                std::printf("Upper Corner:  %f%c, %f%c\n\n", degrees(a.northEastY), latitudeLetter(a.northEastY),
                            degrees(a.northEastX), longitudeLetter(a.northEastX));
                std::printf("Converting DEM File (%d%%)...", 0);
                started = true;
            }
            std::printf("\rConverting DEM File (%d%%)...", percent(p, a.samples));
        });
    } catch (const CDemError& error) {
        if (started) std::printf("\n");
        return abortWith("Source DEM file \"" + demName + "\" " + error.what());
    }
    // The callback passes the index of the profile just read, so its percentage stays below 100
    // and the final figure is printed separately.
    std::printf("\rConverting DEM File (%d%%)...", 100);
    std::printf("Done.\n");
    // The RAS file is in place from here on, so a later failure with the text or bitmap file
    // returns 255 but does not take it back.
    if (!writeDemRas(grid, ras) || !ras.commit())
        return abortWith("Unable to write output RAS file \"" + rasName + "\"");

    if (!txtName.empty()) {
        std::printf("Creating Import TXT File...");
        if (!txt.write(demTxtText(grid, rasName)) || !txt.commit())
            return abortWith("Unable to write output TXT file \"" + txtName + "\"");
        std::printf("Done.\n");
    }

    if (!bmpName.empty()) {
        std::printf("Creating Bitmap File (%d%%)...", 0);
        const std::string picture = demBmpBytes(grid);
        // The picture is already complete in memory; this loop only prints the percentages.
        for (int row = 0; row < grid.rows; ++row) std::printf("\rCreating Bitmap File (%d%%)...", percent(row, grid.rows));
        if (!bmp.write(picture) || !bmp.commit()) {
            std::printf("\n");
            return abortWith("Unable to write output BMP file \"" + bmpName + "\"");
        }
        std::printf("\rCreating Bitmap File (%d%%)...", 100);
        std::printf("Done.\n");
    }
    std::printf("\nDEMGRID - Conversion completed.\n\n");
    return 0;
}

}  // namespace tools

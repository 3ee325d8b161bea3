#pragma once
// Helpers of the texture cram tests: pictures made in memory, TGA files in
// the art folder, and ImageMagick run as a peer in the scratch folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace cram_test {

// A shell command in a folder; its exit code, standard output and error.
inline test_support::ProgramResult shell(const std::filesystem::path& folder, const std::string& command)
{
    test_support::ProgramRun run;
    run.program = "/bin/sh";
    run.args = {"-c", command};
    run.folder = folder.string();
    return test_support::runProgram(run);
}

// An uncompressed true-colour TGA: 24 bits (rgb) or 32 (rgb and alpha),
// rows bottom up, with an optional image id.
inline std::vector<uint8_t> makeTarga(int width, int height, const std::vector<uint8_t>& rgb,
                                      const std::vector<uint8_t>& alpha = {}, const std::string& id = "")
{
    const bool withAlpha = !alpha.empty();
    std::vector<uint8_t> file(18, 0);
    file[0] = static_cast<uint8_t>(id.size());
    file[2] = 2;
    file[12] = static_cast<uint8_t>(width);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = withAlpha ? 32 : 24;
    file[17] = withAlpha ? 8 : 0;
    // Byte by byte: GCC 12's -O2 takes a range insert after the header for a
    // write past its end.
    for (const char c : id) file.push_back(static_cast<uint8_t>(c));
    for (int fy = 0; fy < height; ++fy) {
        const int y = height - 1 - fy;
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            file.push_back(rgb[3 * at + 2]);
            file.push_back(rgb[3 * at + 1]);
            file.push_back(rgb[3 * at]);
            if (withAlpha) file.push_back(alpha[at]);
        }
    }
    return file;
}

// Four flat quadrants of 32 x 32 (or side / 2) in four colours.
inline std::vector<uint8_t> quadrants(int side)
{
    static const uint8_t kColours[4][3] = {{200, 30, 40}, {20, 180, 60}, {30, 40, 220}, {240, 230, 20}};
    std::vector<uint8_t> rgb;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto& c = kColours[(y >= side / 2) * 2 + (x >= side / 2)];
            rgb.insert(rgb.end(), c, c + 3);
        }
    return rgb;
}

}  // namespace cram_test

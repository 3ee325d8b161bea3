#pragma once
// Helpers of the console tool tests: running a tool in a scratch folder,
// building packed-bitmap bytes by hand, and hiding elapsed times.
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace tool_test {

using test_support::ProgramResult;
using test_support::TempFolder;

inline ProgramResult runTool(const char* program, const std::vector<std::string>& args, const TempFolder& folder,
                             const std::string& input = "")
{
    return test_support::runProgram({program, args, folder.str(), input});
}

// Elapsed times ("00:00:01") vary from run to run: each becomes "hh:mm:ss".
inline std::string hideTimes(const std::string& text)
{
    static const std::regex time("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
    return std::regex_replace(text, time, "hh:mm:ss");
}

inline std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
inline std::string le16(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// A PBM header as the packer writes it.
inline std::string pbmHeader(uint32_t width, uint32_t height)
{
    return std::string("PBM\x1A", 4) + le32(width) + le32(height) + le32(0) + le32(0) + le32(width - 1) +
           le32(height - 1);
}

// "\b \b" n times: what the tools print to erase n characters.
inline std::string erased(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "\b \b";
    return s;
}

// A test image: opaque pixels cycle through 1..250, with transparent (0)
// runs of varying length between them.
inline std::string sampleImage(int width, int height, int seed = 0)
{
    std::string pixels(static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
    for (size_t i = 0; i < pixels.size(); ++i) {
        const size_t k = i + static_cast<size_t>(seed) * 7;
        pixels[i] = (k % 11 < 3 || k % 29 == 0) ? '\0' : static_cast<char>(1 + k % 250);
    }
    return pixels;
}

}  // namespace tool_test

#pragma once
// Running the single-purpose console tools and their independent peers
// (GDAL, ImageMagick, netpbm) as processes in a scratch folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace tool_test {

// Peers are called by their Debian paths: the tests must not pick up other
// programs of the same name on the search path.
inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr const char* kConvert = "/usr/bin/convert";
inline constexpr const char* kTgaToPpm = "/usr/bin/tgatoppm";

inline test_support::ProgramResult run(const std::string& program, std::vector<std::string> args,
                                       const std::string& folder)
{
    test_support::ProgramRun call;
    call.program = program;
    call.args = std::move(args);
    call.folder = folder;
    return test_support::runProgram(call);
}

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted.
inline std::vector<std::string> folderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes that differ from one position to the next and repeat seldom.
inline std::string patternBytes(size_t count, unsigned seed)
{
    std::string bytes(count, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace tool_test

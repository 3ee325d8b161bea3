#pragma once
// k3mconv and palquant as the user runs them: a run in a scratch folder
// (settings kept in its config folder, never the user's), the files of the
// test data, edits of them, and what a folder holds before and after.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace k3mconv_test {

using test_support::ProgramResult;
using test_support::TempFolder;

inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A file of tests/data/modeller.
inline std::string dataFile(const std::string& name)
{
    return readFile(std::string(ZAV_TEST_DATA_DIR) + "/modeller/" + name);
}

// The text with its first `from` replaced by `to` (the text as it was when
// there is none, which the caller's expectations then show).
inline std::string edited(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The program run in the folder, its settings in the folder's "config";
// `wrapper` (a command and its arguments) runs it when given.
inline ProgramResult runTool(const std::string& program, std::vector<std::string> args, const TempFolder& folder,
                             const std::vector<std::string>& wrapper = {}, bool withConfig = true)
{
    if (withConfig) {
        args.push_back("--config");
        args.push_back(folder.file("config"));
    }
    if (wrapper.empty()) return test_support::runProgram({program, std::move(args), folder.str(), ""});
    std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    return test_support::runProgram({wrapper[0], std::move(all), folder.str(), ""});
}

inline ProgramResult k3mconv(std::vector<std::string> args, const TempFolder& folder,
                             const std::vector<std::string>& wrapper = {})
{
    return runTool(PROGRAM_K3MCONV, std::move(args), folder, wrapper);
}

// Every file and folder below the root with its bytes, in name order: two
// listings are equal when nothing was added, removed or changed.
inline std::vector<std::string> snapshot(const std::string& root)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string line = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_regular_file()) line += " = " + readFile(entry.path().string());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

inline std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A palette of 256 entries: red first, blue second, black after.
inline std::string redBluePalette()
{
    std::string act(768, '\0');
    act[0] = '\xFF';
    act[5] = '\xFF';
    return act;
}

// An uncompressed 24-bit TGA, rows top first, of `pixels` (blue, green, red
// bytes of each pixel in turn).
inline std::string targa24(int width, int height, const std::string& pixels)
{
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(width);
    tga[14] = static_cast<char>(height);
    tga[16] = 24;
    tga[17] = 0x20;
    return tga + pixels;
}

// How many lines of the text hold `part`.
inline int linesWith(const std::string& text, const std::string& part)
{
    int count = 0;
    for (const std::string& line : textLines(text)) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// Sets `wrapper` to the command that runs a program as an ordinary user when
// the tests run as root, whom no folder's permissions stop, and opens the
// folder to that user; false when no such user can be taken on (the caller
// skips).
inline bool ordinaryUser(const TempFolder& folder, std::vector<std::string>& wrapper)
{
    wrapper.clear();
    if (::geteuid() != 0) return true;
    if (::access("/usr/bin/setpriv", X_OK) != 0) return false;
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    return true;
}

// The command that runs a program whose files may not grow beyond `bytes`:
// a write past that fails (SIGXFSZ ignored) as on a full disk.
inline std::vector<std::string> withFileLimit(int bytes)
{
    return {"/bin/sh", "-c", "trap '' XFSZ; exec /usr/bin/prlimit --fsize=" + std::to_string(bytes) + " \"$@\"",
            "limited"};
}

}  // namespace k3mconv_test

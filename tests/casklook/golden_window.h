#pragma once
// The picture of the main window with a fixed archive, taken once from the
// headless frame and kept as a PNG: the window on a real X server must show
// the same pixels.
#include "casklook_test_util.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace casktest {

inline const std::string kGoldenWindow = std::string(ZAV_TEST_DATA_DIR) + "/casklook/main_window.png";

// The archive the picture shows (times in UTC).
inline std::string goldenArchive()
{
    return makeKeg2("GOLDEN", {{"ART\\SKY.PCX", std::string(1234, 's'), 946684800},
                               {"ART\\X.PCX", "x", 1000000000},
                               {"MODELS\\PLANE.MDL", std::string(1234567, 'm'), 1100000000},
                               {"README.TXT", "read me", 1200000000}});
}

inline int runQuietly(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An image file's pixels as red, green, blue bytes (ImageMagick reads it);
// empty when it cannot be read.
inline std::vector<uint8_t> readRgb(const std::string& image, const std::string& scratch)
{
    if (runQuietly({"convert", image, "-depth", "8", "rgb:" + scratch}) != 0) return {};
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(scratch.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(in);
    }
    std::remove(scratch.c_str());
    return bytes;
}

}  // namespace casktest

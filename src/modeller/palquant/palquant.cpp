#include "modeller/palquant/palquant.h"

#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "render/images/tga_image.h"
#include "platform/program_info.h"

namespace modeller {

namespace {

constexpr int kPalquantColours = 256;

// Plain stdio on exactly the path given: the data-file layer would name a
// new file in upper case.
bool writePalquantFile(const std::string& path, const void* bytes, size_t size, std::string& reason)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return reason = "cannot create " + path, false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return reason = "cannot write " + path, false;
    }
    return true;
}

}  // namespace

std::string palquantOutputPath(const std::string& tgaPath, const char* extension)
{
    const size_t folder = tgaPath.find_last_of("\\/");
    const size_t dot = tgaPath.rfind('.');
    const bool inName = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    return (inName ? tgaPath.substr(0, dot) : tgaPath) + "." + extension;
}

bool palquantFile(const std::string& tgaPath, std::string& reason)
{
    CTargaImage image;
    if (!image.open(tgaPath.c_str(), 1)) return reason = image.failureReason(), false;
    SQuantizedImage quantized;
    try {
        if (!image.quantize(kPalquantColours, quantized)) return reason = "cannot read " + tgaPath, false;
    } catch (const VRK_BasicException& error) {
        return reason = error.getMessage(), false;
    }
    // A RAW holds its rows top first, whatever the TGA's origin.
    return writePalquantFile(palquantOutputPath(tgaPath, "raw"), quantized.indices.data(), quantized.indices.size(),
                      reason) &&
           writePalquantFile(palquantOutputPath(tgaPath, "act"), quantized.palette, sizeof quantized.palette, reason);
}

int palquantMain(int argc, char** argv)
{
    static constexpr const char* kPalquantUsage = "usage: palquant file.tga\n";
    if (platform::answerHelpOrVersion(argc, argv, "palquant", [] { std::fputs(kPalquantUsage, stdout); })) return 0;
    if (argc != 2 || !argv[1][0]) {
        std::fputs(kPalquantUsage, stderr);
        return 1;
    }
    std::string reason;
    if (!palquantFile(argv[1], reason)) {
        std::fprintf(stderr, "palquant: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace modeller

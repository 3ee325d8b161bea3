#include "modeller/palquant/palquant.h"

#include <cstdio>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "modeller/exporter/texture_names.h"
#include "platform/replace_file.h"
#include "render/images/tga_image.h"
#include "platform/program_info.h"

namespace modeller {

namespace {

constexpr int kPalquantColours = 256;

}  // namespace

std::string palquantOutputPath(const std::string& tgaPath, const char* extension)
{
    const size_t folder = tgaPath.find_last_of("\\/");
    const size_t dot = tgaPath.rfind('.');
    const bool inName = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    return ExistingSpelling((inName ? tgaPath.substr(0, dot) : tgaPath) + "." + extension);
}

bool palquantFile(const std::string& tgaPath, std::string& reason)
{
    // A 32-bit TGA (the texture export writes one for a RAW with opacity) is
    // quantized on its colours; the alpha takes no part in the palette.
    CTargaImage image;
    if (!image.open(tgaPath.c_str(), 1, true)) return reason = image.failureReason(), false;
    SQuantizedImage quantized;
    try {
        if (!image.quantize(kPalquantColours, quantized)) return reason = "cannot read " + tgaPath, false;
    } catch (const VRK_BasicException& error) {
        return reason = error.getMessage(), false;
    }
    // A RAW holds its rows top first, whatever the TGA's origin. Both files
    // are written whole under temporary names first: an old pair stays as it
    // was unless both new ones are complete. Exactly the paths given: the
    // data-file layer would name a new file in upper case.
    const std::string rawPath = palquantOutputPath(tgaPath, "raw"), actPath = palquantOutputPath(tgaPath, "act");
    auto failed = [&reason](const char* what, const std::string& path, const platform::PendingFile& file) {
        reason = std::string(what) + " " + path + ": " + std::strerror(file.error());
        return false;
    };
    platform::PendingFile raw, act;
    if (!raw.create(rawPath)) return failed("cannot create", rawPath, raw);
    if (!act.create(actPath)) return failed("cannot create", actPath, act);
    if (!raw.write({reinterpret_cast<const char*>(quantized.indices.data()), quantized.indices.size()}))
        return failed("cannot write", rawPath, raw);
    if (!act.write({reinterpret_cast<const char*>(quantized.palette), sizeof quantized.palette}))
        return failed("cannot write", actPath, act);
    if (!raw.commit()) return failed("cannot write", rawPath, raw);
    if (!act.commit()) return failed("cannot write", actPath, act);
    return true;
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

// The RAW reader on arbitrary bytes: the first byte says whether a 768-byte
// ACT palette and then a side x side OPA come from the input; the rest is the
// RAW file. A load gives a whole image or nothing.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modeller/importer/raw_act_reader.h"

namespace {

void writeRawPiece(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    char folder[] = "/tmp/zav-raw-act-XXXXXX";
    if (!::mkdtemp(folder)) return 0;
    const std::string base = std::string(folder) + "/t";
    const uint8_t flags = data[0];
    size_t at = 1;
    if ((flags & 1) && size - at >= 768) {
        writeRawPiece(base + ".act", data + at, 768);
        at += 768;
    }
    const size_t rest = size - at;
    if (flags & 2) {
        // An OPA for the side the rest would make as a paletted image.
        const auto side = static_cast<size_t>(std::sqrt(static_cast<double>(rest / 2)));
        if (side * side <= rest) {
            writeRawPiece(base + ".opa", data + at, side * side);
            at += side * side;
        }
    }
    writeRawPiece(base + ".raw", data + at, size - at);

    modeller::RawActReader reader;
    int status = 0;
    modeller::SRawImageInfo info;
    const int result = reader.GetRawImageInfo(base + ".raw", info);
    if (auto image = reader.LoadRawImage(base + ".raw", status)) {
        if (result != 0 || status != 0 || image->info.width != info.width) std::abort();
        const size_t pixels = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
        if ((info.kind == 2 ? image->indices.size() : image->pixels.size()) != pixels) std::abort();
        if (pixels) (void)image->pixel64(info.width - 1, info.height - 1);
    } else if (status != 1) {
        std::abort();
    }
    for (const char* extension : {".raw", ".act", ".opa"}) std::remove((base + extension).c_str());
    ::rmdir(folder);
    return 0;
}

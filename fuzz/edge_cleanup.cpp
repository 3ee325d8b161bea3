// The middle one of 3 × 3 ground tiles of globe tile 0, 0 and those of the
// four beside it that the input asks for get texture and palette files whose
// sizes and bytes come from the input, and the middle one is cleaned. The
// first 18 bytes choose the sizes of the nine tiles in order (a RAW of 0,
// 64², 128², 256² bytes or an odd size; a palette of 0, 767 or 768 bytes);
// the rest fills the files round and round. The corner tiles' sizes go
// unused, as the cleaning reads the neighbours across the four sides only;
// the low four bits of the first byte leave out the side tiles in the order
// the sizes take them (the tiles 1, 3, 5 and 7 of the nine). Files are
// the bulk of each input's time: none is written that the cleaning never
// opens, and an input need not pay for all four sides. Nothing may read or
// write past a texture.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/terrain/edge_cleanup.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/tile_texture.h"

namespace {

void setUpEdgeCleanup()
{
    const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("zav-fuzz-edge-cleanup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "DATA" / "D000000");
    std::filesystem::current_path(root);
}

std::string hostFile(int i, int j, const char* extension)
{
    char name[64];
    std::snprintf(name, sizeof name, "DATA/D000000/%08X.%s", tileTextureKey(0, 0, i, j), extension);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUpEdgeCleanup(), true);
    (void)ready;
    if (size < 19) return 0;
    constexpr size_t kRawSizes[] = {0, 64 * 64, 128 * 128, 256 * 256, 5000};
    constexpr size_t kPaletteSizes[] = {0, 767, 768};
    size_t at = 18;
    const char* extensions[2] = {"RAW", "ACT"};
    for (int tile = 0; tile < 9; ++tile) {
        const int i = tile % 3, j = tile / 3;
        if (i != 1 && j != 1) continue;
        if (tile != 4 && (data[0] >> (tile / 2)) & 1) {
            for (const char* extension : extensions) std::remove(hostFile(i, j, extension).c_str());
            continue;
        }
        const size_t sizes[2] = {kRawSizes[data[2 * tile] % 5], kPaletteSizes[data[2 * tile + 1] % 3]};
        for (int file = 0; file < 2; ++file) {
            std::string bytes(sizes[file], '\0');
            for (char& byte : bytes) {
                byte = static_cast<char>(data[at]);
                at = at + 1 < size ? at + 1 : 18;
            }
            std::ofstream(hostFile(i, j, extensions[file]), std::ios::binary | std::ios::trunc) << bytes;
        }
    }
    CTextureColorMap map;
    cleanupTileTexture(0, 0, 1, 1, map);
    return 0;
}

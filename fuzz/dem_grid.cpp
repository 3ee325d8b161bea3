// Feeds arbitrary bytes to the DEM reader as a whole file. A damaged DEM must
// be refused with its error; an accepted one must hold exactly the grid its
// header promises, and the RAS file written and the BMP made from it must
// have their sizes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/replace_file.h"
#include "scratch_folder.h"
#include "tools/demgrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        int calls = 0;
        const tools::SDemGrid grid = tools::readDemGrid(bytes, [&](int profile, const tools::SDemGrid&) {
            if (profile != calls++) std::abort();
        });
        const size_t cells = static_cast<size_t>(grid.header.samples) * static_cast<size_t>(grid.rows);
        if (calls != grid.header.samples || grid.heights.size() != cells) std::abort();
        static const SScratch scratch("dem");
        const std::string ras = scratch.path("fuzz.ras");
        platform::PendingFile file;
        if (!file.create(ras) || !tools::writeDemRas(grid, file) || !file.commit()) std::abort();
        if (std::filesystem::file_size(ras) != 2 * cells) std::abort();
        const size_t rowSize = (static_cast<size_t>(grid.header.samples) + 3) / 4 * 4;
        if (tools::demBmpBytes(grid).size() != 1078 + rowSize * static_cast<size_t>(grid.rows)) std::abort();
        tools::demTxtText(grid, "fuzz.ras");
    } catch (const tools::CDemError&) {
        // Refused: the expected outcome for damaged input.
    }
    return 0;
}

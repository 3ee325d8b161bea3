// Feeds arbitrary bytes to the scenery description reader and the RAS grid:
// the input up to its first NUL is the description, the rest the RAS. A
// description is read (or refused with its fault), its grid opened with the
// size it gives (or refused as too short), and the grid sampled at the
// corners of the ground tile under the grid's middle and at far positions:
// every reading must be a height a 16-bit sample can give, and positions
// outside the grid must read inside it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/terrain/ras_grid.h"
#include "editor/terrain/scenery_description.h"
#include "scratch_folder.h"
#include "globe/globe.h"

namespace {

const SScratch& descriptionScratch()
{
    static const SScratch folder("scenery-description");
    return folder;
}

void checkDescriptionCell(CRasGrid& grid, const SPosition& p)
{
    const double feet = grid.FeetAt(p);
    const float area = grid.AreaFeetAt(p);
    if (!(std::fabs(feet) <= 32768 * 3.2808334) || !(std::fabs(area) <= 107508.0f)) std::abort();
    if (std::fmod(area, 4.0f) != 0.0f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = end ? static_cast<size_t>(end - data) : size;
    const std::string text = descriptionScratch().path("area.TXT");
    const std::string ras = descriptionScratch().path("area.ras");
    writeFile(text, data, textSize);
    writeFile(ras, data + textSize, size - textSize);

    SSceneryDescription description;
    if (readSceneryDescription(text, description) != 1) std::abort();
    if (description.lines < 0 || description.lines > kSceneryDescriptionLines) std::abort();
    if (description.imagePath.size() > kSceneryLineLimit || description.demPath.size() > kSceneryLineLimit) std::abort();
    if (!sceneryDescriptionFault(description, "area.TXT", true).empty()) return 0;

    int x = 0, y = 0;
    positionToImagePixel(description.demSouthWest, description.imageSouthWest, description.imageNorthEast, 4096, 4096,
                         x, y);
    CRasGrid grid;
    std::string fault;
    if (!grid.Open(ras, "area.ras", description.columns, description.rows, description.demSouthWest,
                   description.demNorthEast, fault)) {
        if (fault.empty()) std::abort();  // the file is there: only its size can refuse it
        return 0;
    }
    const SPosition& sw = description.demSouthWest;
    const SPosition& ne = description.demNorthEast;
    SPosition middle;
    middle.latitude = (sw.latitude + ne.latitude) / 2.0;
    middle.longitude = sw.longitude.value() + longitudeDifference(ne.longitude.value() - sw.longitude.value()) / 2.0;
    if (std::fabs(middle.latitude) < 324000.0) {
        // The ground tile under the middle: 1/16384 of a turn wide, its
        // south-west corner on the tile grid.
        const int column = CGlobe::GroundTileIndexX(middle);
        const double west = column * 1296000.0 / 16384.0;
        const double east = (column + 1) * 1296000.0 / 16384.0;
        for (double latitude : {middle.latitude - 40.0, middle.latitude + 40.0})
            for (double longitude : {west, east}) checkDescriptionCell(grid, SPosition(latitude, longitude, 0.0));
    }
    for (const SPosition& p : {sw, ne, middle, SPosition(1e300, 5.0, 0.0), SPosition(-324000.0, 1295999.0, 0.0)})
        checkDescriptionCell(grid, p);
    return 0;
}

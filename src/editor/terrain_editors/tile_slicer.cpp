/*
 * Decides for each tile whether it is land, water or needs a ground-type file of its own, and
 * writes that file on the spot. sliceGlobeTileDetail clips the source polygons to blocks, sends
 * the tiles of non-empty blocks through classifyTile and collects one code per ground tile, while
 * the view is told of progress and may stop the work or keep existing files. Its codes go to
 * writeDetailFile, which a caller should use only after a slice that returned true.
 */
#include "editor/terrain_editors/tile_slicer.h"

#include <memory>

#include "editor/terrain_editors/terrain_console.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tag.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/polygons/whole_file.h"

namespace {

constexpr const char* kTileSlicerCoastFolder = "coast";
constexpr int32_t kSliceBlock = 16;
// Ground tiles along one side of a globe tile; with blocks of 16 that makes 4 blocks each way.
constexpr int32_t kGroundPerGlobe = 64;
constexpr uint32_t kOtherLevelColour = 249;

}  // namespace

uint32_t tileCodeColour(int32_t code)
{
    switch (code) {
    case kTileCodeLand: return 2;
    case kTileCodeWater: return 252;
    case kTileCodeOwnFile: return 7;
    case kTileCodeOther: return 251;
    default: return kOtherLevelColour;
    }
}

int32_t classifyTile(const CGroundTypePolygonSet& set, const SVector& min, const SVector& max, int32_t areaX,
                     int32_t areaZ, const std::string& fileName)
{
    // Comes before the clipping because a tile wholly inside a polygon would also leave a clipped
    // piece and so get a needless file. A null result, or a polygon of another class, falls
    // through to the clipping.
    if (const auto* covering = dynamic_cast<const CGroundTypePolygon*>(set.FindPolygonContainingRectangle(min, max))) {
        switch (covering->level) {
        // Levels alternate going inwards: land, lake, island in the lake, pond on the island.
        case 1:
        case 3: return kTileCodeLand;
        case 2:
        case 4: return kTileCodeWater;
        default: return kTileCodeNone;
        }
    }
    auto work = std::make_unique<CGroundTypePolygonSet>();
    set.ClipToRectangle(min, max, *work);
    // Neither covered nor crossed by a polygon, so the tile is open water and needs no file.
    if (work->GetPolygonCount() == 0) return kTileCodeWater;
    CGroundArea area;
    area.x = areaX;
    area.z = areaZ;
    // Ground in the tile that the polygons leave uncovered counts as water.
    area.defaultType = kGroundWater;
    // The area only borrows the clipped polygons.
    area.polygons = std::move(work);
    const bool written = writeObjectFile(kTileSlicerCoastFolder, fileName.c_str(), area, STag('none'), false, kBinaryStream);
    // Taken back before the failure check, so the area no longer holds the polygons when the
    // function throws or returns.
    work = std::move(area.polygons);
    if (!written) VRK_RAISE_F(gMsgFileWriteError, "Could not save file .\\coast\\%s", fileName.c_str());
    return kTileCodeOwnFile;
}

bool sliceGlobeTileDetail(const CGroundTypePolygonSet& source, int32_t globeX, int32_t globeZ,
                          CDetailSliceView& view, std::vector<uint8_t>& codes)
{
    // Starts all 4096 codes at kTileCodeNone, which is what tiles not reached by a stopped slice
    // keep.
    codes.assign(kGroundPerGlobe * kGroundPerGlobe, 0);
    for (int32_t k = 0; k < kGroundPerGlobe / kSliceBlock; ++k)
        for (int32_t m = 0; m < kGroundPerGlobe / kSliceBlock; ++m) {
            // Ground tiles are numbered across the whole globe: globe tile 10 with m = 2 starts at
            // 640 + 32 = 672.
            const int32_t firstX = kGroundPerGlobe * globeX + kSliceBlock * m;
            const int32_t firstZ = kGroundPerGlobe * globeZ + kSliceBlock * k;
            SVector min, max;
            groundBlockRectangle(firstX, firstZ, kSliceBlock, min, max);
            CGroundTypePolygonSet block;
            source.ClipToRectangle(min, max, block);
            auto code = [&](int32_t x, int32_t z) -> uint8_t& {
                // The remainders turn global numbers into places within the globe tile: ground
                // tile (672, 650) is (32, 10), entry 32 * 64 + 10 = 2058.
                return codes[static_cast<size_t>((x % kGroundPerGlobe) * kGroundPerGlobe + z % kGroundPerGlobe)];
            };
            // An empty block is filled in one go without asking the view, so it can neither be
            // stopped here nor keep an existing file's code.
            if (block.GetPolygonCount() == 0) {
                for (int32_t x = firstX; x < firstX + kSliceBlock; ++x)
                    for (int32_t z = firstZ; z < firstZ + kSliceBlock; ++z) code(x, z) = kTileCodeWater;
                view.ShowDone(min, max, tileCodeColour(kTileCodeWater));
                continue;
            }
            view.CheckBlock(block);
            for (int32_t x = firstX; x < firstX + kSliceBlock; ++x)
                for (int32_t z = firstZ; z < firstZ + kSliceBlock; ++z) {
                    // Files of earlier tiles stay on disk and the codes are only partly filled.
                    if (!view.BeforeTile(x, z)) return false;
                    SVector tileMin, tileMax;
                    groundTileRectangle(x, z, tileMin, tileMax);
                    const std::string name = GroundAreaFileName(x, z);
                    int32_t tileCode = kTileCodeOwnFile;
                    // A kept file is not rewritten, and its tile holds code 3 without being
                    // classified.
                    if (!view.KeepExisting(name)) tileCode = classifyTile(block, tileMin, tileMax, x, z, name);
                    if (tileCode != kTileCodeNone) code(x, z) = static_cast<uint8_t>(tileCode);
                    view.ShowDone(tileMin, tileMax, tileCodeColour(tileCode));
                }
        }
    return true;
}

void writeDetailFile(int32_t globeX, int32_t globeZ, const std::vector<uint8_t>& codes)
{
    const std::string name = GroundDetailFileName(globeX, globeZ);
    // One byte per code, in the order x * 64 + z. Building the string from iterators keeps zero
    // codes, where a C string would end at the first.
    if (!writeWholeFile(kTileSlicerCoastFolder, name.c_str(), std::string(codes.begin(), codes.end()))) {
        VRKStr message("Can't open file <<1>>");
        message.substitute(name.c_str());
        VRK_RAISE(message.getText(), gMsgFileWriteError);
    }
}

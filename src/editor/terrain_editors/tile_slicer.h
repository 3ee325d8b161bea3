#pragma once
// The slicers' common steps: classifying a tile against a set of ground-type
// polygons (and writing the tile's own ground-type file when coastlines run
// through it), and slicing one globe tile into the ground-type files of its
// ground tiles with the detail codes that go with them.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math/vector.h"

class CGroundTypePolygonSet;

// Detail codes of a tile.
inline constexpr int32_t kTileCodeNone = 0;   // not classified
inline constexpr int32_t kTileCodeLand = 1;
inline constexpr int32_t kTileCodeWater = 2;
inline constexpr int32_t kTileCodeOwnFile = 3;
inline constexpr int32_t kTileCodeOther = 4;

// Map colours (palette indices) of the codes; kTileCodeNone stands for a
// tile covered by a polygon whose level is not 1 to 4.
uint32_t tileCodeColour(int32_t code);

// The code of the tile rectangle against the set: the level of a polygon
// covering it (kTileCodeNone for a level other than 1 to 4), else
// kTileCodeOwnFile when polygons cross it, which are then written as the
// ground area (areaX, areaZ) in "coast\<fileName>", else kTileCodeWater.
int32_t classifyTile(const CGroundTypePolygonSet& set, const SVector& min, const SVector& max, int32_t areaX,
                     int32_t areaZ, const std::string& fileName);

// What a globe-tile slice shows and asks as it goes.
class CDetailSliceView {
public:
    virtual ~CDetailSliceView() = default;
    // Before each ground tile; false stops the slice.
    virtual bool BeforeTile(int32_t groundX, int32_t groundZ)
    {
        (void)groundX;
        (void)groundZ;
        return true;
    }
    // Whether an existing file of the tile is kept as it is (code 3).
    virtual bool KeepExisting(const std::string& fileName)
    {
        (void)fileName;
        return false;
    }
    // A block's set after clipping, before its tiles are classified.
    virtual void CheckBlock(const CGroundTypePolygonSet& block) { (void)block; }
    // A finished tile or block, in its colour.
    virtual void ShowDone(const SVector& min, const SVector& max, uint32_t colour) = 0;
};

// The 64 x 64 ground tiles of globe tile (globeX, globeZ) classified against
// the set block by block (blocks of 16 x 16 ground tiles), their files
// written; `codes` receives the detail file's 4096 codes. False when the
// view stopped the slice.
bool sliceGlobeTileDetail(const CGroundTypePolygonSet& source, int32_t globeX, int32_t globeZ,
                          CDetailSliceView& view, std::vector<uint8_t>& codes);

// Writes the codes as the globe tile's detail file in "coast" (whole, so
// that no reader meets half a file); "Can't open file <<1>>" when it cannot.
void writeDetailFile(int32_t globeX, int32_t globeZ, const std::vector<uint8_t>& codes);

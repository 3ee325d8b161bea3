#pragma once
// Building the terrain of whole globe tiles from one scenery source
// description: the range of globe tiles an area covers and the order they
// are worked in, the roughness test that decides how finely a ground tile is
// cut, and the running list of tile times behind the time estimate.
#include "foundation/geodesy/position.h"

#include <cstdint>
#include <string>

struct SSceneryDescription;

// The times the last ground tiles took, newest first, in engine ticks; kept
// for as long as the program runs so that the estimate of one globe tile
// starts from the last one's pace.
class CTileTimeList {
public:
    static constexpr int kCapacity = 20;
    // The estimate is shown only once this many times are known.
    static constexpr int kShownFrom = 3;

    void Add(int32_t ticks);
    void Clear() { mCount = 0; }
    int Count() const { return mCount; }
    int32_t At(int index) const { return mTicks[index]; }
    // Whole seconds for the remaining tiles at the mean pace of the list.
    uint32_t EstimateSeconds(int remaining) const;

private:
    int32_t mTicks[kCapacity] = {};
    int mCount = 0;
};
extern CTileTimeList gTileTimes;

// Whole-foot samples of one ground tile: [q][p], q counted northward and p
// eastward, [0][0] the south-west corner and [4][4] the north-east corner.
using SElevationSamples = float[5][5];
// How many cells each way a ground tile needs: 1 when the tile is smooth
// within the tolerance (no new tile), else 2 or 4.
int roughTileCellCount(const SElevationSamples& samples, int tolerance);

// The globe tiles an area is built over: columns first..last (passing
// longitude 0 when last < first), rows first..last.
struct SGlobeTileRange {
    int firstX = 0, firstZ = 0, lastX = 0, lastZ = 0;
};

// The overlap of rectangles a and b: south latitude the larger, north the
// smaller, west longitude the one lying further east, east longitude the one
// lying further west; false when they do not overlap.
bool rectangleOverlap(const SPosition& aSouthWest, const SPosition& aNorthEast, const SPosition& bSouthWest,
                      const SPosition& bNorthEast, SPosition& southWest, SPosition& northEast);
// The rectangle an area command works over for the scope of all tiles:
// with both data kinds the overlap of the image and the grid, else the one
// chosen; false with neither.
bool sceneryAreaRectangle(const SSceneryDescription& description, bool textures, bool elevations,
                          SPosition& southWest, SPosition& northEast);
// The range of globe tiles from the rectangle's corners.
SGlobeTileRange globeTileRangeOf(const SPosition& southWest, const SPosition& northEast);

// What the area command does to each globe tile, in its order.
struct SSceneryAreaSteps {
    virtual ~SSceneryAreaSteps() = default;
    virtual void BuildGlobeTile(int x, int z) = 0;
    virtual void FixContinuity(int x, int z) = 0;
    virtual void FlattenAirports(const SGlobeTileRange& range) = 0;
};
// Builds every globe tile of the range (rows south to north, within a row
// columns eastward round the globe until the last), then fixes the
// continuity of each in the same order and flattens the airports once.
void runSceneryArea(const SGlobeTileRange& range, SSceneryAreaSteps& steps);

// Held while a command builds terrain far from the camera object: on
// construction the object being moved is dropped and the globe stops loading
// scenery objects; Release, when the work is done, loads them again and puts
// the camera object back where it stood, its cameras updated. A command that
// ends any other way (Cancel, a description it cannot use, an error) leaves
// the globe's scenery loading as it found it.
class CTerrainWorkHold {
public:
    CTerrainWorkHold();
    ~CTerrainWorkHold();
    CTerrainWorkHold(const CTerrainWorkHold&) = delete;
    CTerrainWorkHold& operator=(const CTerrainWorkHold&) = delete;

    const SPosition& KeptPosition() const { return mKept; }
    void Release();

private:
    SPosition mKept;
    bool mWasLoading = false;
    bool mReleased = false;
};
// The description a typed name stands for, read; false (the command ends)
// for an empty name, an unreadable file (both silently) or a description
// unusable for the work (after an error box naming the fault).
bool readTypedDescription(const std::string& typed, bool elevations, SSceneryDescription& out);

// Registers the area, detail tile and globe tile texture commands.
void installAreaTerrainCommands();
void installDetailTileCommand();
void installGlobeTileTextureCommand();

#pragma once
// The ground-type database: the surface under any position, from three layers
// finest first: the situation's airports, the ground-type files in "coast"
// (per globe tile a detail file of one code per ground tile, per detailed
// ground tile an area file of polygons) and the coarse tile-type image
// data\tileType.pck. The simulation asks it under every vehicle on every
// frame, so each layer is cached and replaced least recently used.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/geodesy/position.h"
#include "globe/globe_raw_image.h"
#include "globe/packed_image_database.h"
#include "scenery/ground/ground_type.h"

// Detail codes of a ground tile.
enum EGroundDetailCode : int32_t {
    kDetailCoarse = 0,  // take the tile-type image
    kDetailLand = 1,
    kDetailWater = 2,
    kDetailArea = 3,  // the tile has its own t%07x.gtp
};

// An airport as the ground-type lookup asks it.
class CGroundSurfaceAirport {
public:
    virtual ~CGroundSurfaceAirport() = default;
    virtual bool Contains(const SPosition& position) const = 0;
    virtual bool GetSurfaceAt(const SPosition& position, int32_t& type) const = 0;
};

// The situation's airport list, installed by the situation; null or an empty
// answer: no airports.
using GroundAirportListHook = const std::vector<const CGroundSurfaceAirport*>* (*)();
extern GroundAirportListHook gGroundAirportListHook;

// The detail codes of the globe tiles last asked, by globe tile; a globe tile
// without a detail file is kept as one with code 0 everywhere.
class CHighDetailGlobeTileCache {
public:
    static constexpr int kItems = 15;
    static constexpr int kCodeBytes = 4096;

    struct SItem {
        int32_t globeX = -1;
        int32_t globeZ = -1;
        std::unique_ptr<uint8_t[]> groundTileTypeArray;  // null: no detail file
        uint32_t lastUse = 0;
    };

    CHighDetailGlobeTileCache();
    ~CHighDetailGlobeTileCache();
    CHighDetailGlobeTileCache(const CHighDetailGlobeTileCache&) = delete;
    CHighDetailGlobeTileCache& operator=(const CHighDetailGlobeTileCache&) = delete;

    // The code of ground tile (groundX, groundZ) of the globe tile.
    int32_t GetCode(int32_t globeX, int32_t globeZ, int32_t groundX, int32_t groundZ);

    int32_t count = 0;
    uint32_t clock = 0;  // counts every lookup, never reset
    std::array<std::unique_ptr<SItem>, kItems> items;

private:
    SItem& Load(int32_t globeX, int32_t globeZ);
};

class CGroundTypeDatabase {
public:
    static constexpr int kAreaSlots = 100;
    static constexpr int kAreasUsed = 99;
    static constexpr int kImageSlots = 10;
    static constexpr int kImagesUsed = 9;
    static constexpr uint32_t kClockLimit = 100000000u;

    struct SImageSlot {
        int32_t globeX = -1;
        int32_t globeZ = -1;
        CTileTypeRawImage image;
        uint32_t lastUse = 0;
    };

    // Opens data\tileType.pck (throws when it cannot).
    CGroundTypeDatabase();
    // Without the tile-type image: where neither an airport nor a detail file
    // answers, the ground is dirt (a situation still starts without the file).
    enum ENoCoarseLayer { kNoCoarseLayer };
    explicit CGroundTypeDatabase(ENoCoarseLayer);
    ~CGroundTypeDatabase();
    CGroundTypeDatabase(const CGroundTypeDatabase&) = delete;
    CGroundTypeDatabase& operator=(const CGroundTypeDatabase&) = delete;

    // Surface type 0 .. 13 at the position.
    int32_t GetGroundType(const SPosition& position);
    // Detail code of the globe tile's south-west ground tile.
    int32_t GetGlobeTileCode(int32_t globeX, int32_t globeZ);
    // hits / clock, 0 while the clock is 0.
    float GetHitRate() const;

    // Surface of a code of the tile-type image.
    static int32_t SurfaceOfTileType(int32_t code);

    uint32_t hits = 0;
    uint32_t misses = 0;
    uint32_t clock = 0;
    int32_t areaCount = 0;
    std::array<CGroundArea, kAreaSlots> areas;
    std::unique_ptr<CPackedImageDatabase> imageDatabase;  // null: no coarse layer
    int32_t imageCount = 0;
    std::array<SImageSlot, kImageSlots> images;
    std::unique_ptr<CHighDetailGlobeTileCache> detailCache;
    // Ground tiles (x in the high half, z in the low) whose area file is damaged.
    std::unordered_set<int64_t> damagedAreas;

private:
    void ClockStep();
    int32_t AreaLookup(const SPosition& position, int32_t groundX, int32_t groundZ);
    int32_t CoarseLookup(int32_t globeX, int32_t globeZ, int32_t groundX, int32_t groundZ);
};

// The database of the running situation (null while none runs).
extern CGroundTypeDatabase* gGroundTypeDatabase;

// File names in "coast": the area file of a ground tile (lower-case digits, as
// looked up) and the detail file of a globe tile.
std::string GroundAreaFileName(int32_t groundX, int32_t groundZ);
std::string GroundDetailFileName(int32_t globeX, int32_t globeZ);

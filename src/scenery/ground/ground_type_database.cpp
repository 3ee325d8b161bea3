/*
 * Finds the surface under a position by trying airports first and then a one-byte detail code that
 * picks the next step: a fixed land or water answer, an area file of polygons, or the coarse
 * image. GetGroundType drives this, and AreaLookup falls back to CoarseLookup when its file is
 * absent or damaged. Those two share one clock and one pair of hit counters, while the detail
 * cache keeps a clock of its own. Cache slots are filled in order until the limit is reached, and
 * then the one unused longest is replaced.
 */
#include "scenery/ground/ground_type_database.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/globe_image_window.h"
#include "platform/assertion.h"

GroundAirportListHook gGroundAirportListHook = nullptr;
CGroundTypeDatabase* gGroundTypeDatabase = nullptr;

namespace {

constexpr const char* kCoastFolder = "coast";

// Index of the slot with the largest age (unsigned), the first of equal ages.
template <typename Slots, typename Stamp>
int32_t oldestSlot(const Slots& slots, int32_t count, uint32_t clock, Stamp stamp)
{
    int32_t oldest = 0;
    uint32_t oldestAge = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Unsigned subtraction makes a stamp larger than the clock, left from before ClockStep
        // restarted it, look very old: clock 5 and stamp 100000000 give age 4194967301, so such
        // slots are evicted first.
        const uint32_t age = clock - stamp(slots[static_cast<size_t>(i)]);
        if (i == 0 || age > oldestAge) {
            oldest = i;
            oldestAge = age;
        }
    }
    return oldest;
}

// Ground rows beyond the last latitude band are not wrapped by the globe; the
// local row is taken inside 0 .. 63 all the same.
int32_t local64(int32_t index) { return ((index % 64) + 64) % 64; }

}  // namespace

// X takes the bits above the low 14, which hold z: 256 globe tiles of 64 ground tiles make 16384
// values, exactly 14 bits. Tile (1, 2) becomes 0x4002 and gives t0004002.gtp.
std::string GroundAreaFileName(int32_t groundX, int32_t groundZ)
{
    char name[32];
    std::snprintf(name, sizeof name, "t%07x.gtp", static_cast<unsigned>((groundX << 14) | groundZ) & 0xFFFFFFFu);
    return name;
}

// Decimal, three digits per index: globe tile (7, 12) gives h007012.gtp.
std::string GroundDetailFileName(int32_t globeX, int32_t globeZ)
{
    char name[32];
    std::snprintf(name, sizeof name, "h%03d%03d.gtp", globeX, globeZ);
    return name;
}

// ---- CHighDetailGlobeTileCache ----

CHighDetailGlobeTileCache::CHighDetailGlobeTileCache()
{
    // The items are made once and held by pointer, so GetCode can swap two entries without moving
    // the items, and a reference to an item outlives the swap.
    try {
        for (auto& item : items) item = std::make_unique<SItem>();
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory for CHighDetailGlobeTileCache", gMsgOutOfMemory);
    }
}

CHighDetailGlobeTileCache::~CHighDetailGlobeTileCache() = default;

// Called by GetCode after its search has missed; it does not look for an existing entry itself, so
// another caller could store a globe tile twice.
CHighDetailGlobeTileCache::SItem& CHighDetailGlobeTileCache::Load(int32_t globeX, int32_t globeZ)
{
    int32_t slot = 0;
    if (count < kItems) {
        slot = count++;
    } else {
        slot = oldestSlot(items, count, clock, [](const std::unique_ptr<SItem>& item) { return item->lastUse; });
    }
    SItem& item = *items[static_cast<size_t>(slot)];
    item.groundTileTypeArray.reset();
    // Until the file is read whole the globe tile counts as one without a
    // detail file, so a short file is reported once and never half used.
    item.globeX = globeX;
    item.globeZ = globeZ;
    item.lastUse = clock;
    const std::string name = GroundDetailFileName(globeX, globeZ);
    std::string bytes;
    // A globe tile without a file stays in the cache with a null array, so the folder is not
    // searched again while the item is kept.
    if (!kegReadWholeFile(kCoastFolder, name.c_str(), bytes)) return item;
    // One byte for each of 64 x 64 ground tiles; bytes after the first 4096 are ignored.
    if (bytes.size() < static_cast<size_t>(kCodeBytes))
        VRK_RAISE_F(gMsgInternalError, "Error reading file %s for reading", name.c_str());
    std::unique_ptr<uint8_t[]> codes;
    try {
        codes = std::make_unique<uint8_t[]>(kCodeBytes);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory for new globe tile coastline database", gMsgOutOfMemory);
    }
    std::memcpy(codes.get(), bytes.data(), kCodeBytes);
    item.groundTileTypeArray = std::move(codes);
    return item;
}

int32_t CHighDetailGlobeTileCache::GetCode(int32_t globeX, int32_t globeZ, int32_t groundX, int32_t groundZ)
{
    // Stepped before the search, so the stamp given in this call is newer than those of earlier
    // calls.
    ++clock;
    SItem* found = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        SItem& item = *items[static_cast<size_t>(i)];
        if (item.globeX != globeX || item.globeZ != globeZ) continue;
        item.lastUse = clock;
        found = &item;
        // A globe tile asked often moves forward one place per hit.
        if (i > 0) std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(i - 1)]);
        break;
    }
    if (!found) found = &Load(globeX, globeZ);
    if (!found->groundTileTypeArray) return kDetailCoarse;
    // The codes run along z within x: ground tile (130, 5) has local row 2 and column 5, so index
    // 2 * 64 + 5 = 133. Index -1 becomes 63, which keeps the access inside the array.
    return found->groundTileTypeArray[static_cast<size_t>(local64(groundX) * 64 + local64(groundZ))];
}

// ---- CGroundTypeDatabase ----

CGroundTypeDatabase::CGroundTypeDatabase()
    : imageDatabase(std::make_unique<CPackedImageDatabase>(8)),
      detailCache(std::make_unique<CHighDetailGlobeTileCache>())
{
    imageDatabase->Open("data\\tileType.pck");
    checkGlobeImageDatabase(*imageDatabase, "data\\tileType.pck");
}

CGroundTypeDatabase::CGroundTypeDatabase(ENoCoarseLayer) : detailCache(std::make_unique<CHighDetailGlobeTileCache>()) {}

CGroundTypeDatabase::~CGroundTypeDatabase() = default;

// Restarts at 1 rather than 0, so GetHitRate does not report an empty clock just after a restart.
// The counters are cleared with it, because a rate of old hits over a new clock would be
// meaningless.
void CGroundTypeDatabase::ClockStep()
{
    ++clock;
    if (clock > kClockLimit) {
        clock = 1;
        hits = 0;
        misses = 0;
    }
}

// Counts cache lookups, not positions: an area lookup that misses and falls back to the image
// steps the clock twice.
float CGroundTypeDatabase::GetHitRate() const
{
    return clock == 0 ? 0.0f : static_cast<float>(hits) / static_cast<float>(clock);
}

int32_t CGroundTypeDatabase::SurfaceOfTileType(int32_t code)
{
    // Only the low byte counts, so 0x102 reads as 2 and gives snow; codes from 10 to 255 become
    // dirt.
    switch (code & 0xFF) {
    case 0: return kGroundWater;
    case 1: case 3: case 6: return kGroundConcrete;
    case 2: return kGroundSnow;
    case 4: return kGroundSand;
    case 5: case 8: case 9: return kGroundTurf;
    case 7: return kGroundIce;
    default: return kGroundDirt;
    }
}

int32_t CGroundTypeDatabase::GetGroundType(const SPosition& position)
{
    if (gGroundAirportListHook) {
        if (const auto* airports = gGroundAirportListHook()) {
            for (const CGroundSurfaceAirport* airport : *airports) {
                int32_t type = kNoGroundType;
                // An airport that contains the position but has no surface there does not end the
                // search; later airports and then the files are still asked.
                if (airport->Contains(position) && airport->GetSurfaceAt(position, type)) return type;
            }
        }
    }
    const int32_t globeX = CGlobe::GlobeTileX(position);
    const int32_t globeZ = CGlobe::GlobeTileZ(position);
    const int32_t groundX = CGlobe::GroundTileIndexX(position);
    const int32_t groundZ = CGlobe::GroundTileIndexZ(position);
    // The code is a raw byte of the detail file, so values above 3 can arrive here and raise an
    // error.
    switch (detailCache->GetCode(globeX, globeZ, groundX, groundZ)) {
    case kDetailCoarse: return CoarseLookup(globeX, globeZ, groundX, groundZ);
    case kDetailLand: return kGroundDirt;
    case kDetailWater: return kGroundWater;
    case kDetailArea: return AreaLookup(position, groundX, groundZ);
    default: VRK_RAISE("Illegal ground type detail info", gMsgInternalError);
    }
}

int32_t CGroundTypeDatabase::GetGlobeTileCode(int32_t globeX, int32_t globeZ)
{
    VRK_ASSERT(globeX >= 0 && globeX < 256);
    VRK_ASSERT(globeZ >= 0 && globeZ < 256);
    // Multiplying by 64 gives local row and column 0, the first byte of the array. The call goes
    // through the cache, so it may load a file and evict another globe tile.
    return detailCache->GetCode(globeX, globeZ, globeX * 64, globeZ * 64);
}

int32_t CGroundTypeDatabase::AreaLookup(const SPosition& position, int32_t groundX, int32_t groundZ)
{
    ClockStep();
    for (int32_t i = 0; i < areaCount; ++i) {
        CGroundArea& area = areas[static_cast<size_t>(i)];
        if (area.x != groundX || area.z != groundZ) continue;
        ++hits;
        area.lastUse = clock;
        return area.GetGroundTypeAt(position);
    }
    ++misses;
    // A detail code promising a file that is not there, or one that cannot
    // be read: the coarse image is the best answer left.
    const auto coarse = [&] {
        return CoarseLookup(CGlobe::GlobeTileX(position), CGlobe::GlobeTileZ(position), groundX, groundZ);
    };
    // The cast to unsigned keeps a negative z from spreading its sign bits over x in the high
    // half.
    const int64_t key = (int64_t{groundX} << 32) | static_cast<uint32_t>(groundZ);
    // Checked before the read, so a damaged file is neither parsed nor reported again by this
    // database.
    if (damagedAreas.count(key)) return coarse();
    const std::string name = GroundAreaFileName(groundX, groundZ);
    std::string bytes;
    if (!kegReadWholeFile(kCoastFolder, name.c_str(), bytes)) return coarse();
    // Read into a fresh area first: a damaged file throws before any slot is
    // touched, and nothing of an evicted area survives into the new one.
    CGroundArea fresh;
    try {
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('none'), false, kBinaryStream);
        fresh.ReadObject(stream, true);
    } catch (const VRK_BasicException& error) {
        // Said once: from now on the tile counts as one without a file.
        damagedAreas.insert(key);
        std::fprintf(stderr, "Ground type file coast\\%s is damaged (%s): the tile-type image answers for it\n",
                     name.c_str(), error.getMessage());
        return coarse();
    }

    int32_t slot = 0;
    if (areaCount < kAreasUsed) {
        slot = areaCount++;
    } else {
        slot = oldestSlot(areas, areaCount, clock, [](const CGroundArea& area) { return area.lastUse; });
    }
    CGroundArea& area = areas[static_cast<size_t>(slot)];
    // Keyed by the tile asked for, so that a file naming another tile is
    // still found again.
    area.x = groundX;
    area.z = groundZ;
    area.defaultType = fresh.defaultType;
    area.polygons = std::move(fresh.polygons);
    area.lastUse = clock;
    return area.GetGroundTypeAt(position);
}

int32_t CGroundTypeDatabase::CoarseLookup(int32_t globeX, int32_t globeZ, int32_t groundX, int32_t groundZ)
{
    // Leaves before the clock step, so lookups without an image touch neither the clock nor the
    // counters.
    if (!imageDatabase) return kGroundDirt;
    ClockStep();
    SImageSlot* found = nullptr;
    for (int32_t i = 0; i < imageCount; ++i) {
        SImageSlot& slot = images[static_cast<size_t>(i)];
        if (slot.globeX == globeX && slot.globeZ == globeZ) {
            ++hits;
            found = &slot;
            break;
        }
    }
    if (!found) {
        ++misses;
        int32_t index = 0;
        if (imageCount < kImagesUsed) {
            index = imageCount++;
        } else {
            index = oldestSlot(images, imageCount, clock, [](const SImageSlot& slot) { return slot.lastUse; });
        }
        found = &images[static_cast<size_t>(index)];
        found->image.window.Free();
        // The key is cleared before the load: if LoadGlobeTile throws, the slot no longer claims
        // to hold the evicted globe tile, whose image has just been freed.
        found->globeX = -1;
        found->globeZ = -1;
        found->image.LoadGlobeTile(*imageDatabase, globeX, globeZ);
        found->globeX = globeX;
        found->globeZ = globeZ;
    }
    found->lastUse = clock;
    return SurfaceOfTileType(found->image.GetTileType(groundX, groundZ));
}

#pragma once
// The centre areas: which area-control centre's airspace a place lies in and
// on which frequency that centre is heard. The outlines come from the
// shapefile set "database\centerdb" (.shp outlines, .shx record index, .dbf
// name and frequency) through the quad-tree index "centerdb.qti", which
// names the records near a point. The records of one index cell are loaded
// together as a group, and the last 8 groups stay cached.
#include <cstdint>
#include <set>

#include "atc/centers/center_tile.h"
#include "atc/centers/move_to_front_cache.h"
#include "foundation/containers/quad_tree.h"

class VRKStr;
struct SPosition;

class CCenterDatabase {
public:
    // Records of a cell that are loaded; a cell may list more.
    static constexpr int32_t kRecordsPerCell = 50;
    static constexpr int kCachedGroups = 8;
    using CGroupCache = CMoveToFrontCache<CCenterTile, kCachedGroups>;

    CCenterDatabase();

    // The area holding the point (degrees, north and east positive): its
    // frequency (MHz) and name; false, 0 and "" outside every area of the
    // point's cell. Raises the faults of the files (the index is read once).
    bool Find(double latitude, double longitude, float& frequency, VRKStr& name);
    // Reads the outlines, names and frequencies of the records (numbers
    // from 1) into the group. A record the index or the outlines do not
    // hold where its number says is left out (told once); raises "Can't
    // open centerdb.shx" and the other faults of the three files, naming
    // the file.
    void LoadRecords(CCenterTile& group, const int32_t* records, int32_t count);

    const CGroupCache& GetCache() const { return cache; }

private:
    // A record whose number the files do not bear out is left out of its
    // group and told on the error stream, once for each number.
    void SkipRecord(int32_t record, const char* fault);

    CGroupCache cache;
    CQuadTreeIndex index;
    bool indexRead = false;
    uint16_t recordLength = 0;  // bytes of a .dbf record
    uint16_t headerLength = 0;  // bytes before the first .dbf record
    std::set<int32_t> skippedRecords;
};

// The program's centre database, built on first use.
CCenterDatabase& centerDatabase();
// Drops it: the next query builds it again from the files then present.
void resetCenterDatabase();

// The centre area at a position (longitude in arc-seconds 0..1,296,000,
// above 648,000 west). Radios ask every frame, so a fault of the files is
// not raised: it is reported once on the error stream and the answer is
// false, 0 and "".
bool FindCenterFrequency(const SPosition& position, float& frequency, VRKStr& name);
// The same for a place in degrees (longitude -180..180, east positive).
bool findCenterRegion(double latitude, double longitude, float& frequency, VRKStr& name);

// CNavDataManager: following the viewer, the paced loading and unloading of
// half tiles from the record database, and the hand-over of new airports and
// VORs to the situation. The searches are in nav_data_search.cpp.
#include "scenery/navigation/nav_data_manager.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/time/frame_time.h"
#include "foundation/text/message_lookup.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/database/database.h"
#include "scenery/database/database_file_cache.h"
#include "scenery/database/database_key.h"
#include "scenery/navigation/nav_situation.h"
#include "scenery/navigation/navigation_record_fields.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/engine_globals.h"

// Cleared by the destructor if it still points at the manager being destroyed.
CNavDataManager* gNavDataManager = nullptr;

namespace {

constexpr int32_t kHalfTiles = 512;
constexpr double kDegrees = M_PI / 180.0;

bool globeExists() { return gGlobe != nullptr; }

bool globeHalfTileInMemory(int32_t column, int32_t row) { return gGlobe && gGlobe->IsHalfTileInMemory(column, row); }

// Keeps a window corner off the last latitude band, as the globe does with
// the viewer: 1.2 visibilities short of band edge 127 go back to edge 126.
void globeClampLatitude(SPosition& position)
{
    if (gWorldGlobeHooks.clampLatitude) {
        gWorldGlobeHooks.clampLatitude(position);
        return;
    }
    const double reach = 1.2 * gGlobeDrawState.visibility;
    if (position.OffsetBy(SVector {0.0, 0.0, reach}).latitude > gLatitudeBandEdges[127])
        position.latitude = gLatitudeBandEdges[126];
    else if (position.OffsetBy(SVector {0.0, 0.0, -reach}).latitude < -gLatitudeBandEdges[127])
        position.latitude = -gLatitudeBandEdges[126];
}

// Each hook that is set replaces the matching globe query below; an empty one falls through to the
// real globe.
SNavGlobeHooks gNavGlobe;

bool navGlobeExists() { return gNavGlobe.exists ? gNavGlobe.exists() : globeExists(); }
bool navHalfTileInMemory(int32_t column, int32_t row)
{
    return gNavGlobe.isHalfTileInMemory ? gNavGlobe.isHalfTileInMemory(column, row)
                                        : globeHalfTileInMemory(column, row);
}
void navClampLatitude(SPosition& position)
{
    if (gNavGlobe.clampLatitude)
        gNavGlobe.clampLatitude(position);
    else
        globeClampLatitude(position);
}

// The remainder of a negative number is negative in C++, hence the second step: -1 becomes 511 and
// 512 becomes 0.
int32_t wrapColumn(int32_t column) { return ((column % kHalfTiles) + kHalfTiles) % kHalfTiles; }

template <class T, class Position>
void deleteInHalfTile(DSTypedList<T>& list, DSTypedList<T>* also, int32_t column, int32_t row, Position position)
{
    // Deletes the elements of the owning list that lie in the half tile. The walk goes on after
    // its current element is removed, so the iterator has to allow that.
    DSTypedIterator<T> walk(list);
    while (T* element = walk.next()) {
        if (!navPositionInHalfTile(position(*element), column, row)) continue;
        list.remove(element);
        // The second list holds the same pointers and must lose this one before the delete, or it
        // would keep a dangling pointer.
        if (also) also->remove(element);
        delete element;
    }
}

// Tests the raw record, before any object is made. The offsets are those of the five frequency
// doubles of a comm record.
bool anyFrequency(const uint8_t* record)
{
    for (int f = 0; f < kCommFrequencyCount; ++f)
        if (recordDouble(record, 48 + 8 * f) != 0.0) return true;
    return false;
}

// The records of one globe tile's table that lie in one of its half tiles.
struct STileRead {
    // Borrowed: the caller's key buffer must outlive this object.
    const char* key;  // "%03d%03d" of the globe tile
    int32_t column, row;

    // Hands each record whose position (doubles at the two offsets) lies in
    // the half tile to take, while the globe exists; false when a quit
    // request stopped the reading. A table that does not open has no records.
    template <class Array, class Take>
    bool Read(const char* name, const char* index, int32_t latitude, int32_t longitude, Take take) const
    {
        CDatabase table;
        if (index)
            table.OpenWithIndex(name, index, "rb", true);
        else
            table.Open(name, "rb", true);
        // Counts as success, so a missing table does not stop the rest of the half tile from
        // loading.
        if (!table.isOpen() || !table.hasIndex()) return true;
        const Array records(table, table.Find(key, 6));
        // The file is closed before the walk; the records are used from the array alone.
        table.Close();
        // If the globe goes away during the walk, the remaining records are skipped, but the
        // result is still true. Only a quit request gives false.
        for (int32_t i = 0; i < records.GetCount() && navGlobeExists(); ++i) {
            const auto& record = records.data()[i];
            const SPosition at(recordDouble(record.bytes, latitude), recordDouble(record.bytes, longitude), 0.0);
            // The key selects a whole globe tile, which spans two by two half tiles, so records of
            // the other three have to be filtered out here.
            if (navPositionInHalfTile(at, column, row)) take(record);
            if (gQuit) return false;
        }
        return true;
    }
};

}  // namespace

// Returns the hooks in force before, so that a caller can restore them.
SNavGlobeHooks setNavGlobeHooks(const SNavGlobeHooks& hooks)
{
    const SNavGlobeHooks previous = gNavGlobe;
    gNavGlobe = hooks;
    return previous;
}

int32_t navHalfTileColumn(const SPosition& position) { return CGlobe::GetHalfTileX(position); }
int32_t navHalfTileRow(const SPosition& position) { return CGlobe::GetHalfTileZ(position); }

bool navPositionInHalfTile(const SPosition& position, int32_t column, int32_t row)
{
    return navHalfTileColumn(position) == column && navHalfTileRow(position) == row;
}

// ---------------------------------------------------------------- life

CNavDataManager::CNavDataManager() { setILSSource(this); }

// Pending loads are finished first, while the lists still exist. The two lists of new objects only
// refer to elements of the owning lists, so they are emptied without deleting, ahead of the
// deletes.
CNavDataManager::~CNavDataManager()
{
    Shutdown();
    mNewNavaids.removeAll();
    mNewAirports.removeAll();
    mNavaids.deleteElements();
    mILS.deleteElements();
    mComms.deleteElements();
    mCenters.deleteElements();
    mAirports.deleteElements();
    mTaxiwayGraphs.deleteElements();
    // Another source or manager may have been installed since; it is then left in place.
    if (getILSSource() == this) setILSSource(nullptr);
    if (gNavDataManager == this) gNavDataManager = nullptr;
}

void CNavDataManager::Shutdown()
{
    FlushPendingLoads();
    ClearLoadedTable();
}

// Each forced update takes the first entry off the queue, whether or not its load succeeded, so
// the loop comes to an end.
void CNavDataManager::FlushPendingLoads()
{
    while (mPendingCount > 0) Update(true);
}

// The entries and their objects stay; only the mark goes. The next LoadHalfTile of such a half
// tile hands its objects to the situation again without reading the database.
void CNavDataManager::ClearLoadedTable()
{
    for (int i = 0; i < mLoadedCount; ++i) mLoaded[i].inMemory = false;
}

// The same for one half tile; one that is not loaded is ignored.
void CNavDataManager::ForgetHalfTile(int32_t column, int32_t row)
{
    const int i = FindLoaded(column, row);
    if (i >= 0) mLoaded[i].inMemory = false;
}

// True also for a half tile whose data is in the lists while the globe does not hold it.
bool CNavDataManager::IsHalfTileLoaded(int32_t column, int32_t row) const { return FindLoaded(column, row) >= 0; }

int CNavDataManager::FindIn(const SHalfTile* table, int count, int32_t column, int32_t row)
{
    for (int i = 0; i < count; ++i)
        if (table[i].column == column && table[i].row == row) return i;
    return -1;
}

int CNavDataManager::FindLoaded(int32_t column, int32_t row) const { return FindIn(mLoaded, mLoadedCount, column, row); }

// Closes the gap and keeps the order, which matters for the pending queue: its first entry is
// loaded next. The index must be a valid one.
void CNavDataManager::RemoveAt(SHalfTile* table, int& count, int index)
{
    for (int i = index; i + 1 < count; ++i) table[i] = table[i + 1];
    --count;
}

// ---------------------------------------------------------------- following the viewer

void CNavDataManager::UpdateAround(const SPosition& position)
{
    const int32_t x = navHalfTileColumn(position);
    const int32_t z = navHalfTileRow(position);
    // The viewer's own half tile is loaded at once, without waiting in the queue.
    LoadHalfTile(x, z);
    static constexpr int32_t kNeighbours[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (const auto& step : kNeighbours) {
        // Columns run around the globe and wrap, 511 being next to 0. Rows end at the poles, so a
        // neighbour beyond them is skipped.
        const int32_t column = wrapColumn(x + step[0]);
        const int32_t row = z + step[1];
        if (row < 0 || row >= kHalfTiles) continue;
        // Neighbours are loaded at once only if the globe already holds them; the others have to
        // come through the window's queue.
        if (navHalfTileInMemory(column, row)) LoadHalfTile(column, row);
    }
    // RebuildWindow lays the window around this centre, so it has to be set first.
    mCenter = position;
    RebuildWindow();
}

// Works out which half tiles the window around the centre covers, unloads what fell out of it and
// queues what is new. Nothing is read from the database here; Update does that step by step.
void CNavDataManager::RebuildWindow()
{
    if (!navGlobeExists()) return;
    const double reach = mRadius * kFeetPerNauticalMile;
    SPosition northWest, southEast;
    // The radius is measured along the diagonal: with 100 nm the corners are 100 nm away, but the
    // sides only about 71 nm.
    northWest.SetFromRangeBearing(mCenter, reach, 315.0 * kDegrees);
    southEast.SetFromRangeBearing(mCenter, reach, 135.0 * kDegrees);
    navClampLatitude(northWest);
    navClampLatitude(southEast);
    const int32_t x1 = navHalfTileColumn(northWest), z1 = navHalfTileRow(northWest);
    const int32_t x2 = navHalfTileColumn(southEast), z2 = navHalfTileRow(southEast);
    // A window across the column seam needs the extra 512: from column 510 to column 2 the width
    // is 2 - 510 + 512 = 4, which gives the columns 510, 511, 0, 1 and 2.
    const int32_t width = x2 - x1 + (x1 >= x2 ? kHalfTiles : 0);
    const int32_t height = z2 < z1 ? z1 - z2 : z1 - z2 + kHalfTiles;

    std::vector<SHalfTile> wanted;
    // Filled column by column from the west, each from its southern row. At kMaxHalfTiles the
    // filling stops, so a window too large loses its eastern part.
    for (int32_t i = 0; i <= width && wanted.size() < kMaxHalfTiles; ++i) {
        for (int32_t j = 0; j <= height && wanted.size() < kMaxHalfTiles; ++j) {
            SHalfTile tile;
            tile.column = x1 + i;
            tile.row = z2 + j;
            if (tile.column > kHalfTiles - 1) tile.column -= kHalfTiles;
            if (tile.row > kHalfTiles - 1) tile.row -= kHalfTiles;
            wanted.push_back(tile);
        }
    }
    const int wantedCount = static_cast<int>(wanted.size());
    auto isWanted = [&](const SHalfTile& tile) { return FindIn(wanted.data(), wantedCount, tile.column, tile.row) >= 0; };

    // Backwards, because UnloadHalfTile removes the entry from this very table and moves the later
    // ones down; those have been checked already.
    for (int i = mLoadedCount - 1; i >= 0; --i)
        if (!isWanted(mLoaded[i])) UnloadHalfTile(mLoaded[i].column, mLoaded[i].row);
    for (int i = mPendingCount - 1; i >= 0; --i)
        if (!isWanted(mPending[i])) RemoveAt(mPending, mPendingCount, i);
    for (const SHalfTile& tile : wanted) {
        if (FindLoaded(tile.column, tile.row) >= 0) continue;
        if (FindIn(mPending, mPendingCount, tile.column, tile.row) >= 0) continue;
        // With a full queue the half tile is passed over until a later rebuild asks for it again.
        if (mPendingCount < kMaxHalfTiles) mPending[mPendingCount++] = {tile.column, tile.row, false};
        // A half tile wanted again before its unloading was reported is taken off that list, so
        // Update does not report it.
        const int unloaded = FindIn(mUnloaded, mUnloadedCount, tile.column, tile.row);
        if (unloaded >= 0) RemoveAt(mUnloaded, mUnloadedCount, unloaded);
    }
}

void CNavDataManager::UnloadHalfTile(int32_t column, int32_t row)
{
    // A queued load of the same half tile is dropped too, or it would bring the data back.
    const int pending = FindIn(mPending, mPendingCount, column, row);
    if (pending >= 0) RemoveAt(mPending, mPendingCount, pending);
    deleteInHalfTile<CNavaid>(mNavaids, &mNewNavaids, column, row, [](const CNavaid& n) { return n.GetPosition(); });
    deleteInHalfTile<CILS>(mILS, nullptr, column, row, [](const CILS& n) { return n.GetPosition(); });
    deleteInHalfTile<CComm>(mComms, nullptr, column, row, [](const CComm& c) { return c.GetPosition(); });
    deleteInHalfTile<CComm>(mCenters, nullptr, column, row, [](const CComm& c) { return c.GetPosition(); });
    CAirportIter airports(mAirports);
    while (CAirport* airport = airports.next()) {
        if (!navPositionInHalfTile(airport->GetPosition(), column, row)) continue;
        mAirports.remove(airport);
        // The list of new airports shares the pointer and has to let go of it before the delete.
        mNewAirports.remove(airport);
        // Needs the airport's key, so it comes before the delete.
        DropTaxiwayGraph(airport->GetKey().getText());
        delete airport;
    }
    // Only noted here; the situation hears of it in the next Update.
    if (mUnloadedCount < kMaxHalfTiles) mUnloaded[mUnloadedCount++] = {column, row, false};
    const int loaded = FindLoaded(column, row);
    if (loaded >= 0) RemoveAt(mLoaded, mLoadedCount, loaded);
}

// ---------------------------------------------------------------- the frame

void CNavDataManager::Update(bool force)
{
    // The countdown also runs while nothing is pending, so the first request after a long pause is
    // served without delay. A forced update leaves the time alone and ignores it.
    if (!force) mCountdown -= gFrameTime;
    if (mPendingCount > 0 && (mCountdown < 0 || force)) {
        mCountdown = kLoadInterval;
        navSituationShowLoadingStep(lookupMessage("Loading World Data..."));
        // A copy, looked up again after the load, so the removal does not depend on the entry
        // still being first.
        const SHalfTile first = mPending[0];
        LoadHalfTile(first.column, first.row);
        const int i = FindIn(mPending, mPendingCount, first.column, first.row);
        // Removed even if the load was cut short; only a later rebuild or a direct load tries it
        // again.
        if (i >= 0) RemoveAt(mPending, mPendingCount, i);
    }
    for (int i = 0; i < mUnloadedCount; ++i) navSituationHalfTileUnloaded(mUnloaded[i].column, mUnloaded[i].row);
    mUnloadedCount = 0;
    PlaceNewObjects();
}

// The situation gets a copy of its own, so unloading the half tile here does not delete what it
// holds. The same goes for airports.
void CNavDataManager::HandOverVOR(const CNavaid& navaid) { navSituationAddVORModel(new CNavaid(navaid)); }

void CNavDataManager::HandOverAirport(const CAirport& airport) { navSituationAddAirport(airport.Clone()); }

void CNavDataManager::PlaceNewObjects()
{
    if (!mNewNavaids.isEmpty()) {
        CNavaidIter walk(mNewNavaids);
        while (CNavaid* navaid = walk.next()) {
            const SPosition& at = navaid->GetPosition();
            // Only navaids with type bit 0x01 get a model, and only where the globe holds the half
            // tile.
            if ((navaid->GetType() & 0x01) && navHalfTileInMemory(navHalfTileColumn(at), navHalfTileRow(at)))
                HandOverVOR(*navaid);
        }
        // Those not handed over are dropped from this list as well, but stay in the owning one;
        // LoadHalfTile hands them over once the globe holds their half tile.
        mNewNavaids.removeAll();
    }
    if (!mNewAirports.isEmpty()) {
        CAirportIter walk(mNewAirports);
        while (CAirport* airport = walk.next()) {
            const SPosition& at = airport->GetPosition();
            // An airport without runways is not handed over from this list.
            if (navHalfTileInMemory(navHalfTileColumn(at), navHalfTileRow(at)) && airport->GetRunwayCount() > 0)
                HandOverAirport(*airport);
        }
        mNewAirports.removeAll();
    }
}

// ---------------------------------------------------------------- loading

void CNavDataManager::LoadHalfTile(int32_t column, int32_t row)
{
    // There are three cases: loaded and handed over, nothing to do; not loaded, read from the
    // database; loaded but not marked as in memory, only the hand-over is made up for.
    const int i = FindLoaded(column, row);
    if (i >= 0 && mLoaded[i].inMemory) return;
    if (mLoadedCount >= kMaxHalfTiles) return;
    if (i < 0) {
        ReadHalfTile(column, row);
        return;
    }
    // In the lists already, but loaded while the globe did not hold the half
    // tile: the situation gets its objects now.
    const bool inMemory = navHalfTileInMemory(column, row);
    CNavaidIter navaids(mNavaids);
    while (CNavaid* navaid = navaids.next())
        if (navPositionInHalfTile(navaid->GetPosition(), column, row) && inMemory && (navaid->GetType() & 0x01))
            HandOverVOR(*navaid);
    CAirportIter airports(mAirports);
    while (CAirport* airport = airports.next())
        if (navPositionInHalfTile(airport->GetPosition(), column, row) && inMemory) HandOverAirport(*airport);
    navSituationHalfTileLoaded(column, row);
    // If the globe still does not hold the half tile, nothing was handed over and the mark stays
    // false, so the next call tries again.
    mLoaded[i].inMemory = inMemory;
}

// Reads navaids, then ILS, then facilities, and airports last, because these look up the others.
// When a quit request stops a table, the function returns before the half tile is entered as
// loaded.
void CNavDataManager::ReadHalfTile(int32_t column, int32_t row)
{
    // Each airport and runway end opens the tables again: one look at each file.
    const CDatabaseReadScope sameTables;
    char key[kGlobeTileKeyLength];
    // Halving gives the globe tile: half-tile columns 300 and 301 both belong to globe column 150.
    makeGlobeTileKey(column / 2, row / 2, key);
    const STileRead tile {key, column, row};

    if (!tile.Read<CNavaidRecordArray>("navaid", nullptr, 101, 109, [&](const SNavaidRecord& record) {
            auto* navaid = new CNavaid(record);
            mNavaids.add(navaid);
            mNewNavaids.add(navaid);
        }))
        return;
    // The ILS are placed by their runways: the runway table is opened once for all.
    CDatabase runways;
    if (!tile.Read<CILSRecordArray>("ils", "ilsglob", 78, 86, [&](const SILSRecord& record) {
            // Opened at the first ILS, so a half tile without any never touches the runway table.
            // Passing it keeps each ILS from opening its own.
            if (!runways.isOpen()) runways.Open("runway", "rb", true);
            mILS.add(new CILS(record, &runways));
        }))
        return;
    runways.Close();
    struct SCommTable {
        const char* table;
        const char* index;
        CCommList* list;
    };
    // Both tables have the same record layout and differ only in the index and the list they fill.
    for (const SCommTable& comms : {SCommTable {"comm", "commglob", &mComms}, SCommTable {"center", "center", &mCenters}}) {
        if (!tile.Read<CCommRecordArray>(comms.table, comms.index, 88, 96, [&](const SCommRecord& record) {
                // Records whose five frequencies are all zero are left out.
                if (anyFrequency(record.bytes)) comms.list->add(new CComm(record));
            }))
            return;
    }
    // The airports' runway ends and facilities look up what was loaded
    // above; the lists stay as they are until the airports are made.
    struct SDropLookups {
        std::unique_ptr<SLookups>& lookups;
        // Runs on every way out of the block below, a quit or an exception included, so the
        // lookups do not outlast the airports' construction.
        ~SDropLookups() { lookups.reset(); }
    };
    bool airportsRead = false;
    {
        BuildLookups();
        const SDropLookups dropLookups {mLookups};
        airportsRead = tile.Read<CAirportRecordArray>("airport", "aprtglob", 93, 101, [&](const SAirportRecord& record) {
            auto* airport = new CAirport(record);
            mAirports.add(airport);
            mNewAirports.add(airport);
        });
    }
    if (!airportsRead) return;
    navSituationHalfTileLoaded(column, row);
    // The mark records whether the globe holds the half tile now. If it does not, PlaceNewObjects
    // passes the new objects over and a later LoadHalfTile hands them over.
    if (mLoadedCount < kMaxHalfTiles) mLoaded[mLoadedCount++] = {column, row, navHalfTileInMemory(column, row)};
}

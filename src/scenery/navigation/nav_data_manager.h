#pragma once
// CNavDataManager: the navigation data around the viewer. It keeps the
// navaids, ILS, communication facilities, air route centres and airports of
// the half tiles within 150 nm of the viewer, loading them from the record
// database one half tile per quarter second of frame time and unloading what
// falls out of the window; hands newly loaded airports and VORs to the
// situation; and answers the searches of radios, GPS, ATC and traffic. The
// taxiway graphs of airports somebody asked for are kept here too.
//
// Half tiles are the globe's (column and row 0..511); the database key of
// their globe tile is "%03d%03d" of (column / 2, row / 2).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/text/vrk_str.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "scenery/taxiways/taxiway_graph.h"

class CNavaidList : public DSTypedList<CNavaid> {
public:
    explicit CNavaidList(bool referenceList = false) : DSTypedList<CNavaid>(referenceList) {}
};
using CNavaidIter = DSTypedIterator<CNavaid>;

class CAirportList : public DSTypedList<CAirport> {
public:
    explicit CAirportList(bool referenceList = false) : DSTypedList<CAirport>(referenceList) {}
};
using CAirportIter = DSTypedIterator<CAirport>;

class CTaxiwayGraphList : public DSTypedList<CTaxiwayGraph> {
public:
    explicit CTaxiwayGraphList(bool referenceList = false) : DSTypedList<CTaxiwayGraph>(referenceList) {}
};
using CTaxiwayGraphIter = DSTypedIterator<CTaxiwayGraph>;

// What the lists ask of the terrain globe. The default answers go to gGlobe;
// tests install their own.
struct SNavGlobeHooks {
    bool (*exists)() = nullptr;
    bool (*isHalfTileInMemory)(int32_t column, int32_t row) = nullptr;
    void (*clampLatitude)(SPosition& position) = nullptr;
};
// Installs the hooks (all null: the globe's own); returns the previous ones.
SNavGlobeHooks setNavGlobeHooks(const SNavGlobeHooks& hooks);

// The major airports the listed random pick draws from.
inline constexpr int kListedAirportCount = 100;
extern const char* const kListedAirports[kListedAirportCount];

class CNavDataManager : public CILSSource {
public:
    static constexpr int kMaxHalfTiles = 2000;
    static constexpr int32_t kLoadInterval = 16384;  // 1/65536 s
    static constexpr int kMaxDraws = 101;

    struct SHalfTile {
        int32_t column = 0;
        int32_t row = 0;
        bool inMemory = false;
    };

    CNavDataManager();
    ~CNavDataManager() override;
    CNavDataManager(const CNavDataManager&) = delete;
    CNavDataManager& operator=(const CNavDataManager&) = delete;

    // Life and loading.
    void UpdateAround(const SPosition& position);
    void Update(bool force);
    void FlushPendingLoads();
    void Shutdown();
    void ClearLoadedTable();
    void ForgetHalfTile(int32_t column, int32_t row);
    bool IsHalfTileLoaded(int32_t column, int32_t row) const;
    void LoadHalfTile(int32_t column, int32_t row);

    // Searches: new objects the caller owns, or null; distances in feet, -1
    // when nothing was found.
    CNavaid* FindNearestNavaidOnFrequency(const SPosition& position, double frequency, double& distance,
                                          int32_t typeMask);
    CNavaid* FindNearestNavaid(const SPosition& position, double& distance, int32_t typeMask);
    CILS* FindILSOnFrequency(const SPosition& position, double frequency, double& distance);
    CComm* FindNearestCommOrCenterOnFrequency(const SPosition& position, double frequency, double& distance);
    CComm* FindNearestCommOnFrequency(const SPosition& position, double frequency, double& distance);
    CComm* FindNearestCenterOnFrequency(const SPosition& position, double frequency, double& distance);
    CAirport* FindNearestAirport(const SPosition& position, double& distance, int32_t minimumIdentifierLength);
    CAirport* FindNearestAirportWithRunway(const SPosition& position, double minimumLength, int32_t anySurface,
                                           int32_t minimumIdentifierLength);
    bool IsInsideNearestAirport(const SPosition& position, double& distance);
    CAirport* FindAirport(const char* key, bool searchTable);
    // Appends the loaded airports themselves (not copies).
    void CollectAirportsInHalfTile(int32_t column, int32_t row, CAirportList& out);
    int CollectCommsOfAirport(const char* airportKey, CCommList& out);
    int CollectILSOfRunway(const char* airportKey, const char* runwayIdentifier, CILSList& out) override;
    void ResolveILS(CILS& ils);
    void StoreILS(const CILS& ils) override;
    CTaxiwayGraph* GetTaxiwayGraph(const char* airportKey);
    void DropTaxiwayGraph(const char* airportKey);
    // Null when no airport qualifies (the listed way gives up after 101
    // draws, as the loaded ways do before their fallback).
    CAirport* PickRandomAirport(const CAirport* avoid, bool needILS, bool large, bool byOwnership, bool listed);

    // The lists, for the situation and the tests.
    float GetRadius() const { return mRadius; }
    const SPosition& GetCenter() const { return mCenter; }
    CNavaidList& GetNavaids() { return mNavaids; }
    CILSList& GetILSList() { return mILS; }
    CCommList& GetComms() { return mComms; }
    CCommList& GetCenters() { return mCenters; }
    CAirportList& GetAirports() { return mAirports; }
    CTaxiwayGraphList& GetTaxiwayGraphs() { return mTaxiwayGraphs; }
    CNavaidList& GetNewNavaids() { return mNewNavaids; }
    CAirportList& GetNewAirports() { return mNewAirports; }
    int GetLoadedCount() const { return mLoadedCount; }
    const SHalfTile& GetLoaded(int i) const { return mLoaded[i]; }
    int GetPendingCount() const { return mPendingCount; }
    const SHalfTile& GetPending(int i) const { return mPending[i]; }
    int GetUnloadedCount() const { return mUnloadedCount; }
    int32_t GetCountdown() const { return mCountdown; }

private:
    void RebuildWindow();
    void UnloadHalfTile(int32_t column, int32_t row);
    void ReadHalfTile(int32_t column, int32_t row);
    void PlaceNewObjects();
    void HandOverVOR(const CNavaid& navaid);
    void HandOverAirport(const CAirport& airport);
    int FindLoaded(int32_t column, int32_t row) const;
    static int FindIn(const SHalfTile* table, int count, int32_t column, int32_t row);
    static void RemoveAt(SHalfTile* table, int& count, int index);
    bool PassesRunwayTest(const CAirport& airport, bool needILS, int way) const;
    CAirport* PickListedAirport(const CAirport* avoid, bool needILS);
    // Makes mLookups from the lists as they are.
    void BuildLookups();

    // While ReadHalfTile makes its airports, the loaded ILS and facilities
    // by the airport (and runway) they serve, so that each runway end and
    // airport finds its own without a walk over the whole lists. Null
    // otherwise.
    struct SLookups {
        std::unordered_map<std::string, std::vector<CILS*>> ils;     // by ilsLookupKey
        std::unordered_map<std::string, std::vector<CComm*>> comms;  // by airport key
    };
    std::unique_ptr<SLookups> mLookups;

    float mRadius = 150.0f;
    SPosition mCenter;
    CNavaidList mNavaids;
    CILSList mILS;
    CCommList mComms;
    CCommList mCenters;
    CAirportList mAirports;
    CTaxiwayGraphList mTaxiwayGraphs;
    CNavaidList mNewNavaids {true};
    CAirportList mNewAirports {true};
    SHalfTile mLoaded[kMaxHalfTiles];
    int mLoadedCount = 0;
    SHalfTile mPending[kMaxHalfTiles];
    int mPendingCount = 0;
    SHalfTile mUnloaded[kMaxHalfTiles];
    int mUnloadedCount = 0;
    int32_t mCountdown = 0;
};

// The one manager while the situation exists, else null.
extern CNavDataManager* gNavDataManager;

// The half tile of a position, and whether a position lies in a half tile.
int32_t navHalfTileColumn(const SPosition& position);
int32_t navHalfTileRow(const SPosition& position);
bool navPositionInHalfTile(const SPosition& position, int32_t column, int32_t row);

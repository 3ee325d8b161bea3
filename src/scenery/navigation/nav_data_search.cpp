// CNavDataManager searches: the nearest navaid, ILS, facility and airport,
// the facilities and ILS of an airport, an airport by key, taxiway graphs and
// the random destination airports of the traffic.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/frequency.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/crt_random.h"
#include "scenery/database/database.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/taxiways/taxiway_graph.h"

// Answers queries by walking the manager's loaded lists, with the nearest template doing the
// distance comparison for most searches. Objects found this way are mostly copied before they go
// out, so a caller's result does not depend on what is later unloaded; the half tile collection
// and the taxiway graphs hand out the kept objects themselves. An airport by key and the listed
// random pick can also read the airport table of the database. The collecting methods switch from
// a list walk to hash lookups while mLookups is set. Taxiway graphs are loaded on first request
// and stay in mTaxiwayGraphs until dropped.
const char* const kListedAirports[kListedAirportCount] = {
    "ORD",  "ATL",  "DFW",  "LAX",  "EGLL", "RJTT", "SFO",  "EDAF", "RKSS", "LFPG", "DEN",  "MIA",  "EHAM",
    "DTW",  "JFK",  "EWR",  "PHX",  "LAS",  "MSP",  "VHHH", "IAH",  "STL",  "MCO",  "EGKK", "CYYZ", "RJAA",
    "BOS",  "WSSS", "VTBD", "LFPB", "LIRA", "SEA",  "HNL",  "LEMD", "CLT",  "PHL",  "LGA",  "SLC",  "PIT",
    "YSSY", "CVG",  "RJBB", "LSZH", "EDDM", "RJFF", "RJCJ", "RCTP", "WMKK", "DCA",  "ESSA", "LEBL", "CYVR",
    "SAN",  "LIML", "WIII", "YMML", "RJOO", "IAD",  "TPA",  "PDX",  "FLL",  "CLE",  "RCKH", "MCI",  "LGAT",
    "YBBN", "MEM",  "EIDW", "SJC",  "RJNN", "RKPK", "ROAH", "MDW",  "RKPC", "OAK",  "MSY",  "EDDT", "EDDH",
    "EFHK", "HOU",  "BNA",  "CYYC", "LFMN", "NZAA", "IND",  "SMF",  "SAT",  "RNO",  "CYUL", "DAL",  "RDU",
    "EDDV", "EGKK", "LOWI", "EBBR", "EKCH", "OKC",  "BWI",  "ABQ",  "RIC"};

namespace {

// Wanted and stored frequencies both pass through here with the same 3, so they are compared as
// SFrequency values and not as raw doubles, where tiny differences would break equality.
SFrequency frequency3(double value)
{
    SFrequency f;
    f.Set(value, 3);
    return f;
}

bool hasFrequency(const CComm& comm, const SFrequency& wanted)
{
    for (int i = 0; i < kCommFrequencyCount; ++i) {
        const double f = comm.GetFrequency(i);
        // A slot holding 0.0 counts as unused; without this check a search for frequency 0 would
        // match facilities with empty slots.
        if (f != 0.0 && frequency3(f) == wanted) return true;
    }
    return false;
}

// One identifier of sufficient length is enough: with a minimum of 4, an airport with a
// three-letter FAA and a four-letter ICAO identifier passes. A minimum below 1 turns the test off.
bool identifierLongEnough(const CAirport& airport, int32_t minimum)
{
    return minimum < 1 || airport.mICAOIdentifier.getLength() >= minimum ||
           airport.mFAAIdentifier.getLength() >= minimum;
}

// The surface type is tested as bits, so either the concrete or the asphalt bit is enough,
// whatever other bits are set.
bool hardSurface(const CRunway& runway) { return (runway.surfaceType & (kSurfaceConcrete | kSurfaceAsphalt)) != 0; }

// The comparison is case-sensitive, and a null b counts as the empty text. The lookup keys treat
// null the same way, so both search paths agree.
bool sameText(const VRKStr& a, const char* b) { return std::strcmp(a.getText(), b ? b : "") == 0; }

// The key of an ILS among the lookups: texts compare as sameText does.
std::string ilsLookupKey(const char* airportKey, const char* runwayIdentifier)
{
    std::string key = airportKey ? airportKey : "";
    // The zero character separates the two texts, so "AB" with "C" and "A" with "BC" give
    // different keys. It needs push_back, because appending it as a C string would add nothing.
    key.push_back('\0');
    key += runwayIdentifier ? runwayIdentifier : "";
    return key;
}

// The nearest of a list that passes the test; first in list order among equals.
template <class T, class Test>
T* nearest(const DSTypedList<T>& list, const SPosition& position, double& distance, Test test)
{
    // The result still belongs to the list; callers that hand it out must copy it first.
    T* best = nullptr;
    DSTypedIterator<T> walk(list);
    while (T* element = walk.next()) {
        if (!test(*element)) continue;
        const double d = position.DistanceTo(element->GetPosition());
        // The check of best comes first, so distance is not read before it has been written and
        // may arrive uninitialised. The strict comparison keeps the earlier element on a tie.
        if (!best || d < distance) {
            best = element;
            distance = d;
        }
    }
    if (!best) distance = -1.0;
    return best;
}

}  // namespace

// A typeMask of 0 accepts every type; otherwise one bit shared with the navaid's type is enough.
// The caller gets a copy, while the loaded navaid stays in mNavaids.
CNavaid* CNavDataManager::FindNearestNavaidOnFrequency(const SPosition& position, double frequency,
                                                        double& distance, int32_t typeMask)
{
    const SFrequency wanted = frequency3(frequency);
    CNavaid* best = nearest(mNavaids, position, distance, [&](const CNavaid& n) {
        return (typeMask == 0 || (n.GetType() & typeMask)) && frequency3(n.GetFrequency()) == wanted;
    });
    return best ? new CNavaid(*best) : nullptr;
}

CNavaid* CNavDataManager::FindNearestNavaid(const SPosition& position, double& distance, int32_t typeMask)
{
    CNavaid* best = nearest(mNavaids, position, distance,
                            [&](const CNavaid& n) { return typeMask == 0 || (n.GetType() & typeMask); });
    return best ? new CNavaid(*best) : nullptr;
}

// Two ILS on one frequency at one airport serve opposite ends of a runway:
// the farther antenna belongs to the runway being approached.
CILS* CNavDataManager::FindILSOnFrequency(const SPosition& position, double frequency, double& distance)
{
    // The walk keeps the two nearest matches in one pass. With distances 5, 3 and 4 in list order,
    // 5 becomes best, then 3 takes over and pushes 5 to second, then 4 replaces 5 as second.
    const SFrequency wanted = frequency3(frequency);
    CILS* best = nullptr;
    CILS* second = nullptr;
    double bestDistance = 0.0, secondDistance = 0.0;
    CILSIter walk(mILS);
    while (CILS* ils = walk.next()) {
        if (frequency3(ils->GetFrequency()) != wanted) continue;
        const double d = position.DistanceTo(ils->GetPosition());
        if (!best || d < bestDistance) {
            // The old best must move to second before it is overwritten, or the runner-up would be
            // lost whenever a nearer ILS turns up.
            second = best;
            secondDistance = bestDistance;
            best = ils;
            bestDistance = d;
        } else if (!second || d < secondDistance) {
            second = ils;
            secondDistance = d;
        }
    }
    if (!best) {
        distance = -1.0;
        return nullptr;
    }
    // The farther one wins only if it shares the airport key with the nearest. For two at one
    // airport, 9000 and 17000 ft away, the one at 17000 is returned with that distance; at equal
    // distances, or with different airports, the nearest stays.
    if (second && best->GetAirportKey() == second->GetAirportKey() && secondDistance > bestDistance) {
        distance = secondDistance;
        return new CILS(*second);
    }
    distance = bestDistance;
    return new CILS(*best);
}

CComm* CNavDataManager::FindNearestCommOrCenterOnFrequency(const SPosition& position, double frequency,
                                                           double& distance)
{
    const SFrequency wanted = frequency3(frequency);
    auto test = [&](const CComm& c) { return hasFrequency(c, wanted); };
    double commDistance = -1.0, centerDistance = -1.0;
    CComm* comm = nearest(mComms, position, commDistance, test);
    CComm* center = nearest(mCenters, position, centerDistance, test);
    CComm* best = comm;
    distance = commDistance;
    // Each list is searched on its own and the winners are compared. A centre must be strictly
    // nearer: at equal distances the facility from mComms is returned. If both are missing,
    // distance keeps the -1 from the first search.
    if (center && (!comm || centerDistance < commDistance)) {
        best = center;
        distance = centerDistance;
    }
    return best ? best->Clone() : nullptr;
}

CComm* CNavDataManager::FindNearestCommOnFrequency(const SPosition& position, double frequency, double& distance)
{
    const SFrequency wanted = frequency3(frequency);
    CComm* best = nullptr;
    int32_t merged = 0;
    CCommIter walk(mComms);
    while (CComm* comm = walk.next()) {
        if (!hasFrequency(*comm, wanted)) continue;
        const double d = position.DistanceTo(comm->GetPosition());
        if (!best || d < distance) {
            best = comm;
            distance = d;
            merged = 0;
        } else if (comm->GetAirportKey() == best->GetAirportKey()) {
            merged |= comm->GetType();
        }
    }
    if (!best) {
        distance = -1.0;
        return nullptr;
    }
    CComm* copy = best->Clone();
    // The extra type bits go onto the clone, so the loaded facility keeps its own type for later
    // searches.
    copy->SetType(copy->GetType() | merged);
    return copy;
}

CComm* CNavDataManager::FindNearestCenterOnFrequency(const SPosition& position, double frequency, double& distance)
{
    const SFrequency wanted = frequency3(frequency);
    CComm* best = nearest(mCenters, position, distance, [&](const CComm& c) { return hasFrequency(c, wanted); });
    return best ? best->Clone() : nullptr;
}

CAirport* CNavDataManager::FindNearestAirport(const SPosition& position, double& distance,
                                              int32_t minimumIdentifierLength)
{
    CAirport* best = nearest(mAirports, position, distance,
                             [&](const CAirport& a) { return identifierLongEnough(a, minimumIdentifierLength); });
    return best ? static_cast<CAirport*>(best->Clone()) : nullptr;
}

// The length limit is inclusive, and one runway must meet both length and surface. Only an
// anySurface of exactly 1 lifts the surface condition; other values ask for concrete or asphalt.
CAirport* CNavDataManager::FindNearestAirportWithRunway(const SPosition& position, double minimumLength,
                                                        int32_t anySurface, int32_t minimumIdentifierLength)
{
    double distance = -1.0;
    CAirport* best = nearest(mAirports, position, distance, [&](const CAirport& a) {
        if (!identifierLongEnough(a, minimumIdentifierLength)) return false;
        CRunwayIter runways(a.GetRunways());
        while (CRunway* runway = runways.next())
            if (runway->length >= minimumLength && (anySurface == 1 || hardSurface(*runway))) return true;
        return false;
    });
    return best ? static_cast<CAirport*>(best->Clone()) : nullptr;
}

// Only the airport with the nearest position is asked whether it contains the point. The distance
// to it is set even when the answer is false, and is -1 when no airport is loaded.
bool CNavDataManager::IsInsideNearestAirport(const SPosition& position, double& distance)
{
    CAirport* best = nearest(mAirports, position, distance, [](const CAirport&) { return true; });
    return best && best->Contains(position);
}

// Loaded airports come first and are cloned; only with searchTable set does a miss go on to the
// database, where the airport is built from the first matching record. Either way the caller owns
// the result.
CAirport* CNavDataManager::FindAirport(const char* key, bool searchTable)
{
    CAirportIter walk(mAirports);
    while (CAirport* airport = walk.next())
        if (sameText(airport->GetKey(), key)) return static_cast<CAirport*>(airport->Clone());
    if (!searchTable) return nullptr;
    CDatabase table;
    table.OpenWithIndex("airport", "airport");
    if (!table.isOpen() || !table.hasIndex()) return nullptr;
    const CAirportRecordArray records(table, table.FindText(key));
    table.Close();
    SAirportRecord record;
    return records.GetAt(0, record) ? new CAirport(record) : nullptr;
}

// The pointers added are still held by mAirports, so out must not delete them, and they must not
// be used after their airport is unloaded.
void CNavDataManager::CollectAirportsInHalfTile(int32_t column, int32_t row, CAirportList& out)
{
    CAirportIter walk(mAirports);
    while (CAirport* airport = walk.next())
        if (navPositionInHalfTile(airport->GetPosition(), column, row)) out.add(airport);
}

// The maps hold plain pointers into mILS and mComms, so they are valid only while those elements
// live, and elements added later are not found through them. Filling them in list order makes the
// collecting methods return the same order with or without lookups.
void CNavDataManager::BuildLookups()
{
    mLookups = std::make_unique<SLookups>();
    CILSIter ils(mILS);
    while (CILS* each = ils.next())
        mLookups->ils[ilsLookupKey(each->GetAirportKey().getText(), each->GetRunwayIdentifier().getText())].push_back(
            each);
    CCommIter comms(mComms);
    while (CComm* each = comms.next()) mLookups->comms[each->GetAirportKey().getText()].push_back(each);
}

int CNavDataManager::CollectCommsOfAirport(const char* airportKey, CCommList& out)
{
    int count = 0;
    if (mLookups) {
        // Null becomes the empty key, as in sameText; building a std::string from a null pointer
        // would be undefined.
        const auto found = mLookups->comms.find(airportKey ? airportKey : "");
        if (found == mLookups->comms.end()) return 0;
        for (CComm* comm : found->second) out.add(comm->Clone());
        // The return value is the number added by this call, not the length of out, which may have
        // held entries before.
        return static_cast<int>(found->second.size());
    }
    CCommIter walk(mComms);
    while (CComm* comm = walk.next()) {
        if (!sameText(comm->GetAirportKey(), airportKey)) continue;
        out.add(comm->Clone());
        ++count;
    }
    return count;
}

// Both the airport key and the runway identifier must match. The copies in out are separate
// objects, so changing one leaves the loaded ILS as it was.
int CNavDataManager::CollectILSOfRunway(const char* airportKey, const char* runwayIdentifier, CILSList& out)
{
    int count = 0;
    if (mLookups) {
        const auto found = mLookups->ils.find(ilsLookupKey(airportKey, runwayIdentifier));
        if (found == mLookups->ils.end()) return 0;
        for (CILS* ils : found->second) out.add(new CILS(*ils));
        return static_cast<int>(found->second.size());
    }
    CILSIter walk(mILS);
    while (CILS* ils = walk.next()) {
        if (!sameText(ils->GetAirportKey(), airportKey) || !sameText(ils->GetRunwayIdentifier(), runwayIdentifier))
            continue;
        out.add(new CILS(*ils));
        ++count;
    }
    return count;
}

namespace {

// Identity is type, classification, airport and runway. Position is left out on purpose of use:
// ResolveILS and StoreILS copy it between two objects that match here.
bool sameILS(const CILS& a, const CILS& b)
{
    return a.GetType() == b.GetType() && a.GetClassification() == b.GetClassification() &&
           a.GetAirportKey() == b.GetAirportKey() && a.GetRunwayIdentifier() == b.GetRunwayIdentifier();
}

}  // namespace

// Takes the position from the first loaded match and leaves ils untouched when there is none.
void CNavDataManager::ResolveILS(CILS& ils)
{
    CILSIter walk(mILS);
    while (CILS* loaded = walk.next()) {
        if (!sameILS(*loaded, ils)) continue;
        ils.SetPosition(loaded->GetPosition());
        return;
    }
}

// The reverse of ResolveILS: the position goes to each loaded match, without stopping at the
// first. Nothing is added when no loaded ILS matches.
void CNavDataManager::StoreILS(const CILS& ils)
{
    CILSIter walk(mILS);
    while (CILS* loaded = walk.next())
        if (sameILS(*loaded, ils)) loaded->SetPosition(ils.GetPosition());
}

// ---------------------------------------------------------------- taxiway graphs

CTaxiwayGraph* CNavDataManager::GetTaxiwayGraph(const char* airportKey)
{
    // A graph already kept is returned at once, so repeated requests share one object. It belongs
    // to the manager, and callers must not delete it.
    CTaxiwayGraphIter graphs(mTaxiwayGraphs);
    while (CTaxiwayGraph* graph = graphs.next())
        if (sameText(graph->airportKey, airportKey)) return graph;
    CAirport* airport = nullptr;
    CAirportIter airports(mAirports);
    while (CAirport* candidate = airports.next()) {
        if (!sameText(candidate->GetKey(), airportKey)) continue;
        airport = candidate;
        break;
    }
    // A graph is loaded only for an airport that is itself loaded. Failures are not remembered, so
    // a later request tries again.
    if (!airport) return nullptr;
    // The FAA identifier is tried before the ICAO one, and the first file that loads wins. A
    // missing name, a size below 1 or a failed load moves on to the next identifier.
    for (const VRKStr* identifier : {&airport->mFAAIdentifier, &airport->mICAOIdentifier}) {
        const std::string name = graphFileName(*identifier);
        if (name.empty() || kegGetFileSize("data", name.c_str()) < 1) continue;
        // Load can throw, so the unique_ptr owns the graph until it is complete; only then is it
        // released into the list.
        auto graph = std::make_unique<CTaxiwayGraph>();
        try {
            graph->Load(name.c_str());
        } catch (const VRK_WinException&) {
            // A damaged graph file is as good as none.
            continue;
        }
        // This key is what later calls of GetTaxiwayGraph and DropTaxiwayGraph look for; without
        // it the graph would not be found again.
        graph->airportKey = airport->GetKey();
        CTaxiwayGraph* kept = graph.release();
        mTaxiwayGraphs.add(kept);
        return kept;
    }
    return nullptr;
}

// Pointers obtained earlier from GetTaxiwayGraph for this airport are dead after this call. A key
// without a graph does nothing.
void CNavDataManager::DropTaxiwayGraph(const char* airportKey)
{
    CTaxiwayGraphIter graphs(mTaxiwayGraphs);
    while (CTaxiwayGraph* graph = graphs.next()) {
        if (!sameText(graph->airportKey, airportKey)) continue;
        // The graph leaves the list before it is deleted, and the return follows directly so that
        // the iterator does not step on from a removed element.
        mTaxiwayGraphs.remove(graph);
        delete graph;
        return;
    }
}

// ---------------------------------------------------------------- random airports

namespace {

enum EPickWay { kWayLongRunway, kWayOwnership, kWayAny };

// Judges the primary runway alone, with inclusive limits: 8000 by 150 in concrete passes, 7999 by
// 150 does not. The airport's mSearchFlag must be set as well.
bool longRunway(const CAirport& airport)
{
    const CRunway* primary = airport.GetPrimaryRunway();
    return primary && primary->length >= 8000.0f && primary->width >= 150.0f && hardSurface(*primary) &&
           airport.mSearchFlag;
}

// For crtRand values from 0 to 32767 the result runs from 0 to 1 with both ends included, so
// callers scale by the highest offset and not by the count.
double draw() { return platform::crtRand() / 32767.0; }

}  // namespace

bool CNavDataManager::PassesRunwayTest(const CAirport& airport, bool needILS, int way) const
{
    // The ILS condition applies to each way of picking and looks at the primary runway only; an
    // airport without one fails it.
    if (needILS && !(airport.GetPrimaryRunway() && airport.GetPrimaryRunway()->HasILS())) return false;
    switch (way) {
    case kWayLongRunway: return longRunway(airport);
    case kWayOwnership: return airport.mOwnership >= 3 && airport.mOwnership <= 5;
    default: return true;
    }
}

CAirport* CNavDataManager::PickListedAirport(const CAirport* avoid, bool needILS)
{
    for (int draws = 0; draws < kMaxDraws; ++draws) {
        // Truncation gives an index from 0 to 99, inside the 100 entries: a draw of 0.5 gives 49.5
        // and so entry 49.
        const int i = static_cast<int>(draw() * 99);
        const char* entry = kListedAirports[i];
        // The table mixes FAA-style entries such as "ORD" with ICAO ones such as "EGLL", so the
        // airport to avoid is compared by both identifiers. A skipped entry still uses up a draw.
        if (avoid && (sameText(avoid->mFAAIdentifier, entry) || sameText(avoid->mICAOIdentifier, entry))) continue;
        CDatabase table;
        table.OpenWithIndex("airport", "aprticao");
        if (!table.isOpen() || !table.hasIndex()) continue;
        const CAirportRecordArray records(table, table.FindText(entry));
        table.Close();
        SAirportRecord record;
        if (!records.GetAt(0, record)) continue;
        auto airport = std::make_unique<CAirport>(record);
        // The entry must pass the long runway test even though it is listed. A rejected airport is
        // freed by its unique_ptr before the next draw.
        if (PassesRunwayTest(*airport, needILS, kWayLongRunway)) return airport.release();
    }
    return nullptr;
}

CAirport* CNavDataManager::PickRandomAirport(const CAirport* avoid, bool needILS, bool large, bool byOwnership,
                                             bool listed)
{
    // listed counts only together with large; this way reads the database and works with no
    // airports loaded.
    if (large && listed) return PickListedAirport(avoid, needILS);
    // large takes precedence over byOwnership when both are set.
    const int way = large ? kWayLongRunway : byOwnership ? kWayOwnership : kWayAny;
    const int count = mAirports.count();
    if (count == 0) return nullptr;
    for (int draws = 0; draws < kMaxDraws; ++draws) {
        // Positions count from 1: with 5 airports a draw of 0.5 gives 2 + 1 = 3, and a draw of 1
        // gives 5, the last.
        const int position = static_cast<int>(draw() * (count - 1)) + 1;
        CAirport* airport = mAirports.at(static_cast<uint16_t>(position));
        if (!airport) continue;
        // The key is compared as well as the pointer because avoid may be a copy, such as an
        // earlier result of this method.
        const bool avoided = avoid && (airport == avoid || airport->GetKey() == avoid->GetKey());
        if (!avoided && PassesRunwayTest(*airport, needILS, way)) return static_cast<CAirport*>(airport->Clone());
    }
    // Reached when the draws run out: the first loaded airport is returned without further tests.
    // The list is not empty here, since a count of 0 returned earlier.
    return static_cast<CAirport*>(mAirports.first()->Clone());
}

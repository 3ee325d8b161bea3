/*
 * Answers an add-on's questions about navigation data by copying engine objects into plain
 * records. Three sources feed the same fill functions: the navigation data manager for the nearest
 * objects, the database tables for searches by text, and the user vehicle's flight plan. Single
 * answers go into a record the caller supplies, while searches build linked lists that the caller
 * hands back to the matching free function. The runway and comm lists under an airport record are
 * the exception: they stay in a registry shared by all airport fills, keyed by the record's
 * address. installDLLNavServices puts the functions into the service table.
 */
#include "systems/addons/dll_nav_services.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "platform/path.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/database/database.h"
#include "scenery/database/record_arrays.h"
#include "scenery/database/record_list.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_globals.h"
#include "shell/addons/dll_records.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

// Searches take the engine's own position type, so the add-on's three coordinates are converted
// before each call.
SPosition enginePosition(const SDLLPosition& position)
{
    return SPosition(position.latitude, position.longitude, position.altitude);
}

// The three doubles of a record's position, which need not be aligned.
void copyPosition(void* out, const SPosition& position)
{
    const double values[3] = {position.latitude, static_cast<double>(position.longitude), position.altitude};
    std::memcpy(out, values, sizeof values);
}

// Frequencies are compared and handed out to three decimals.
float roundedFrequency(double frequency) { return static_cast<float>(std::round(frequency * 1000.0) / 1000.0); }

// ---- records from the engine's objects (links left as they are)

void fillNavaid(SDLLNavaid& out, const CNavaid& navaid)
{
    copyDLLText(out.name, navaid.GetName().getText());
    copyDLLText(out.identifier, navaid.GetIdentifier().getText());
    out.type = navaid.GetType();
    out.classification = navaid.GetClassification();
    out.code = navaid.GetRecordValue();
    copyPosition(&out.position, navaid.GetPosition());
    out.frequency = roundedFrequency(navaid.GetFrequency());
    out.range = navaid.GetRange();
    out.values[0] = navaid.GetMagneticVariation();
    out.values[1] = navaid.GetDeclination();
}

void fillILS(SDLLILS& out, const CILS& ils)
{
    copyDLLText(out.airport, ils.GetAirportKey().getText());
    copyDLLText(out.runway, ils.GetRunwayIdentifier().getText());
    out.type = ils.GetType();
    out.classification = ils.GetClassification();
    copyPosition(&out.position, ils.GetPosition());
    out.range = ils.GetRange();
    out.value = static_cast<float>(ils.GetCourse());
    out.glideSlope = static_cast<float>(ils.GetGlideSlopeAngle());
    // These two fields have no source in the ILS object. They are zeroed because the record may be
    // the caller's own and hold old values.
    out.glideSlope2 = 0.0f;
    out.flag = 0;
}

void fillComm(SDLLComm& out, const CComm& comm)
{
    copyDLLText(out.airport, comm.GetAirportKey().getText());
    copyDLLText(out.name, comm.GetName().getText());
    out.services = comm.GetType();
    // All five slots go through the same rounding to three decimals: 118.0249 becomes 118025 /
    // 1000 = 118.025.
    for (int i = 0; i < 5; ++i) out.frequencies[i] = roundedFrequency(comm.GetFrequency(i));
    copyPosition(&out.position, comm.GetPosition());
}

// Fills one end of a runway, including newly allocated ILS records that the end then owns. Light
// flags are spread to one byte per bit: flags of 5 (binary 101) set lights[0] and lights[2] to 1
// and the other five to 0.
void fillRunwayEnd(SDLLRunwayEnd& out, const CRunwayEndData& end)
{
    copyDLLText(out.identifier, end.identifier.getText());
    out.trueHeading = static_cast<float>(end.trueHeading);
    out.magneticHeading = static_cast<float>(end.magneticHeading);
    out.paintScheme = end.markings;
    copyPosition(&out.position, end.position);
    out.crossingHeight = end.thresholdCrossingHeight;
    out.displacedThreshold = end.displacedThreshold;
    out.visualRange = end.rvr;
    out.visibilityValue = static_cast<uint8_t>(end.rvv);
    // The end's light flags, bit by bit; bit 0 is its glide-slope indicator.
    for (int i = 0; i < 7; ++i) out.lights[i] = static_cast<uint8_t>((end.lightingFlags >> i) & 1);
    out.approachLightCount = end.numApproachLightSystems;
    // The whole array is copied whatever the count is, so a reader has to go by approachLightCount
    // to know which entries count.
    for (int i = 0; i < kMaxApproachLightSystems; ++i) out.approachLights[i] = end.approachLightSystems[i];
    out.glideSlopeLight = static_cast<uint8_t>(end.indicatorValue);
    // Gathered in an array and copied as 12 bytes, so that the target needs no int32 alignment.
    const int32_t values[3] = {end.indicatorFlag, end.indicatorBoxCount, end.indicatorSide};
    std::memcpy(&out.values, values, sizeof values);
    // The ILS parts are records of their own, cleared before they are filled.
    auto ilsRecord = [](const std::unique_ptr<CILS>& ils) -> SDLLILS* {
        if (!ils) return nullptr;
        // Without memory the pointer stays null, which an add-on cannot tell from an end that has
        // no such part.
        auto* record = new (std::nothrow) SDLLILS{};
        if (record) fillILS(*record, *ils);
        return record;
    };
    // The old pointers are overwritten without being freed, so the end must not own ILS records
    // yet. fillAirport keeps to this by filling only nodes it has just appended.
    out.glideSlope = ilsRecord(end.glideSlope);
    out.localizer = ilsRecord(end.localizer);
}

void fillRunway(SDLLRunway& out, const CRunway& runway)
{
    copyDLLText(out.airport, runway.airportKey.getText());
    out.length = runway.length;
    out.width = runway.width;
    out.surface = runway.surfaceType;
    out.condition = runway.surfaceCondition;
    out.pavement = static_cast<uint8_t>(runway.pavementType);
    out.pavementNumber = runway.pcn;
    out.subgrade = runway.subgradeStrength;
    out.tirePressure = runway.tirePressure;
    // Only bit 0 of the record flags is passed on; the other bits are dropped.
    out.flag = static_cast<uint8_t>(runway.recordFlags & 1);
    // Derived, not stored: a pcn of 0 gives 0, and a pcn of 45 gives 1.
    out.hasPavementNumber = runway.pcn != 0 ? 1 : 0;
    out.code = static_cast<uint8_t>(runway.recordByte);
    out.elevation = static_cast<float>(runway.elevation);
    fillRunwayEnd(out.ends[0], runway.GetBaseEnd());
    fillRunwayEnd(out.ends[1], runway.GetReciprocalEnd());
}

// Frees a runway list together with the ILS records of both ends of each runway. These must go
// before the nodes, because the nodes hold the only pointers to them. An empty list is fine, and
// so is a null ILS pointer, since delete ignores it.
void freeRunwayList(SDLLRunway* first)
{
    for (SDLLRunway* runway = first; runway; runway = runway->next) {
        for (SDLLRunwayEnd& end : runway->ends) {
            delete end.glideSlope;
            delete end.localizer;
        }
    }
    freeDLLList(first);
}

// The runway and comm lists an airport record points to are the engine's:
// no entry hands them to the add-on to free. They go when the same record is
// filled again, when its list is freed (dllFreeAirportList), or at the end.
class CAttachedLists {
public:
    // The one registry is a static object, so this runs at program exit and frees whatever is
    // still attached.
    ~CAttachedLists()
    {
        for (auto& [record, lists] : mLists) release(lists);
    }
    void Attach(const SDLLAirport* record, SDLLRunway* runways, SDLLComm* comms)
    {
        // Lists attached earlier to the same address go first, even when the new ones are both
        // empty. Pointers an add-on kept from the previous fill of that record are dead from here
        // on.
        Release(record);
        if (runways || comms) mLists[record] = SLists{runways, comms};
    }
    void Release(const SDLLAirport* record)
    {
        // A record without an entry is passed over. Erasing the entry after the release means that
        // a second Release of the same record frees nothing twice.
        auto found = mLists.find(record);
        if (found == mLists.end()) return;
        release(found->second);
        mLists.erase(found);
    }

private:
    struct SLists {
        SDLLRunway* runways;
        SDLLComm* comms;
    };
    static void release(const SLists& lists)
    {
        freeRunwayList(lists.runways);
        freeDLLList(lists.comms);
    }
    // The key is the record's address and is never dereferenced. A copy of a record shares the
    // list pointers but has no entry of its own, so its lists go when those of the original go.
    std::map<const SDLLAirport*, SLists> mLists;
};

CAttachedLists& attachedLists()
{
    // Built on the first call and shared by all airport fills, whether they come from a search, a
    // lookup by key or a flight plan.
    static CAttachedLists lists;
    return lists;
}

// The record's links are left as they are; its runway and comm lists are
// built anew.
void fillAirport(SDLLAirport& out, const CAirport& airport)
{
    copyDLLText(out.key, airport.GetKey().getText());
    VRKStr identifier;
    airport.GetIdentifier(identifier);
    copyDLLText(out.faa, identifier.getText());
    copyDLLText(out.icao, airport.GetICAOIdentifier().getText());
    out.type = airport.mAirportType;
    copyDLLText(out.name, airport.GetName().getText());
    copyDLLText(out.country, airport.mCountry.getText());
    copyDLLText(out.state, airport.mState.getText());
    copyDLLText(out.county, airport.mCounty.getText());
    copyDLLText(out.city, airport.mCity.getText());
    out.elevation = static_cast<float>(airport.GetElevation());
    out.ownership = airport.mOwnership;
    out.usage = airport.mUsage;
    out.magneticVariation = static_cast<float>(airport.mMagneticVariation);
    out.patternAltitude = static_cast<float>(airport.mPatternAltitude);
    // Flight service station, NOTAM 'D', tower, segmented circle, landing
    // fee, joint use, military landing rights, customs: one byte each.
    for (int i = 0; i < 8; ++i) out.flags[i] = static_cast<uint8_t>((airport.mServiceFlags >> i) & 1);
    // The order of these eleven values is the layout the add-on sees: 44 bytes are copied as one
    // block. Inserting or reordering a value shifts the ones after it.
    const int32_t services[11] = {airport.mFuelTypes, airport.mFrameRepair, airport.mEngineRepair,
        airport.mBottledOxygen, airport.mBulkOxygen, airport.mBeaconLens, airport.mBasedAircraft,
        airport.mCommercialOperations, airport.mGeneralAviationOperations, airport.mMilitaryOperations,
        airport.mAttendanceFlags};
    std::memcpy(&out.services, services, sizeof services);
    out.lightingSchedule = airport.mLightingFlags;

    // Both lists are built on local heads, so the record's old pointers are not followed or
    // extended. An entry that cannot be allocated is left out and the walk goes on.
    SDLLRunway* runways = nullptr;
    CDLLListBuilder<SDLLRunway> runwayBuilder(&runways);
    CRunwayIter runwayWalk(airport.GetRunways());
    while (const CRunway* runway = runwayWalk.next())
        if (SDLLRunway* record = runwayBuilder.Append()) fillRunway(*record, *runway);
    SDLLComm* comms = nullptr;
    CDLLListBuilder<SDLLComm> commBuilder(&comms);
    CCommIter commWalk(airport.GetComms());
    while (const CComm* comm = commWalk.next())
        if (SDLLComm* record = commBuilder.Append()) fillComm(*record, *comm);
    out.runways = runways;
    out.comms = comms;
    // Attaching frees the lists of an earlier fill at this address. By now the record already
    // points to the new ones, so it never refers to freed memory.
    attachedLists().Attach(&out, runways, comms);
}

// The waypoint table's record: its name at 14, a flag byte at 46, two
// int32 at 47 and 51 and two doubles at 79 and 87.
void fillWaypoint(SDLLWaypoint& out, const SWaypointRecord& record)
{
    // One byte longer than the field and zeroed, so that a name filling the whole field still ends
    // in a zero.
    char name[sizeof out.name + 1] = {};
    std::memcpy(name, record.bytes + 14, sizeof out.name);
    copyDLLText(out.name, name);
    out.flag = record.bytes[46] ? 1 : 0;
    // The offsets of the numbers are not multiples of their sizes (47 for an int32, 79 for a
    // double), so they are copied bytewise instead of read through a cast pointer.
    std::memcpy(&out.values[0], record.bytes + 47, 4);
    std::memcpy(&out.values[1], record.bytes + 51, 4);
    double reals[2];
    std::memcpy(&reals[0], record.bytes + 79, 8);
    std::memcpy(&reals[1], record.bytes + 87, 8);
    out.reals[0] = static_cast<float>(reals[0]);
    out.reals[1] = static_cast<float>(reals[1]);
}

// ---- the nearest loaded objects

template <class Found, class Record, class Fill>
int32_t answerSearch(Found* found, double distance, Record* out, float* distanceOut, Fill fill)
{
    // Takes ownership of the object the search returned and deletes it on every way out, so the
    // fill has to copy all it needs. With nothing found the answer is 0 and neither output is
    // touched; either output may be null.
    std::unique_ptr<Found> owned(found);
    if (!owned) return 0;
    if (out) fill(*out, *owned);
    if (distanceOut) *distanceOut = static_cast<float>(distance);
    return 1;
}

int32_t dllFindNearestNavaid(SDLLPosition* position, int32_t mask, SDLLNavaid* out, float* distance)
{
    if (!position || !gNavDataManager) return 0;
    double found = -1.0;
    // The mask selects the kinds of navaid. The manager writes the distance into found, which
    // answerSearch hands on only when there is an object.
    CNavaid* navaid = gNavDataManager->FindNearestNavaid(enginePosition(*position), found, mask);
    return answerSearch(navaid, found, out, distance, fillNavaid);
}

int32_t dllFindNavaidOnFrequency(SDLLPosition* position, int32_t mask, float frequency, SDLLNavaid* out,
    float* distance)
{
    if (!position || !gNavDataManager) return 0;
    double found = -1.0;
    // The wanted frequency is rounded just as the handed-out ones are, so a value taken from a
    // filled record can be passed back in unchanged.
    CNavaid* navaid = gNavDataManager->FindNearestNavaidOnFrequency(
        enginePosition(*position), roundedFrequency(frequency), found, mask);
    return answerSearch(navaid, found, out, distance, fillNavaid);
}

int32_t dllFindILSOnFrequency(SDLLPosition* position, float frequency, SDLLILS* out, float* distance)
{
    if (!position || !gNavDataManager) return 0;
    double found = -1.0;
    CILS* ils = gNavDataManager->FindILSOnFrequency(enginePosition(*position), roundedFrequency(frequency), found);
    return answerSearch(ils, found, out, distance, fillILS);
}

template <CComm* (CNavDataManager::*kSearch)(const SPosition&, double, double&)>
int32_t findComm(SDLLPosition* position, float frequency, SDLLComm* out, float* distance)
{
    // One body serves the three comm services. The search is a template argument, so each instance
    // is a plain function whose address fits the service table.
    if (!position || !gNavDataManager) return 0;
    double found = -1.0;
    CComm* comm = (gNavDataManager->*kSearch)(enginePosition(*position), roundedFrequency(frequency), found);
    return answerSearch(comm, found, out, distance, fillComm);
}

int32_t dllFindNearestAirport(SDLLPosition* position, SDLLAirport* out, float* distance)
{
    if (!position || !gNavDataManager) return 0;
    double found = -1.0;
    CAirport* airport = gNavDataManager->FindNearestAirport(enginePosition(*position), found, 0);
    return answerSearch(airport, found, out, distance, fillAirport);
}

int32_t dllIsAtNearestAirport(SDLLPosition* position, float* distance)
{
    if (!position || !gNavDataManager) return 0;
    double found = -1.0;
    const bool inside = gNavDataManager->IsInsideNearestAirport(enginePosition(*position), found);
    // Unlike the searches above, this writes the distance even when the answer is 0. The value
    // stays at the starting -1 if the manager does not set one.
    if (distance) *distance = static_cast<float>(found);
    return inside ? 1 : 0;
}

int32_t dllFindAirportByKey(const char* key, SDLLAirport* out)
{
    // The record is required here, because there is no distance to return without it.
    if (!key || !out || !gNavDataManager) return 0;
    // The returned object is owned here and deleted once the record is filled.
    std::unique_ptr<CAirport> airport(gNavDataManager->FindAirport(key, true));
    if (!airport) return 0;
    fillAirport(*out, *airport);
    return 1;
}

// ---- database searches

// The records of the table whose key in the index is the whole text; none
// when the table or the index does not open.
template <class Array> void findRecords(const char* table, const char* index, const char* text, Array& out)
{
    // Emptied before anything can fail, so every early return leaves the caller an empty array and
    // a loop that ends at once.
    out.Reset();
    if (!text) return;
    CDatabase database;
    database.OpenWithIndex(table, index);
    if (!database.isOpen() || !database.hasIndex()) return;
    // The database closes when this function returns, so the matching records are loaded into the
    // array now.
    out.Load(database, database.FindText(text));
}

// Searches up to two indexes and appends to one list, so the count covers both. A mask of 9
// searches the bit 1 index and then the bit 8 index; a mask of 2 searches neither and gives 0.
int32_t findNavaids(const char* text, int32_t mask, SDLLNavaid** head, const char* vorIndex, const char* ndbIndex)
{
    CDLLListBuilder<SDLLNavaid> builder(head);
    const struct {
        int32_t bit;
        const char* index;
    } searches[] = {{1, vorIndex}, {8, ndbIndex}};
    for (const auto& search : searches) {
        if (!(mask & search.bit)) continue;
        CNavaidRecordArray records;
        findRecords("navaid", search.index, text, records);
        SNavaidRecord record;
        for (int32_t i = 0; records.GetAt(i, record); ++i) {
            const CNavaid navaid(record);
            // The index alone does not decide: the navaid's own type must share a bit with the
            // mask. With a mask of 1, a record of type 8 is skipped.
            if (!(navaid.GetType() & mask)) continue;
            if (SDLLNavaid* out = builder.Append()) fillNavaid(*out, navaid);
        }
    }
    return builder.Count();
}

int32_t dllFindNavaidsById(const char* identifier, int32_t mask, SDLLNavaid** head)
{
    return findNavaids(identifier, mask, head, "navvorid", "navndbid");
}

int32_t dllFindNavaidsByName(const char* name, int32_t mask, SDLLNavaid** head)
{
    return findNavaids(name, mask, head, "navvornm", "navndbnm");
}

int32_t dllFindWaypoints(const char* name, SDLLWaypoint** head)
{
    CDLLListBuilder<SDLLWaypoint> builder(head);
    CWaypointRecordArray records;
    findRecords("waypoint", "wptname", name, records);
    SWaypointRecord record;
    // The loop has no count of its own; it ends when GetAt refuses the index, at once for an empty
    // array.
    for (int32_t i = 0; records.GetAt(i, record); ++i)
        if (SDLLWaypoint* out = builder.Append()) fillWaypoint(*out, record);
    return builder.Count();
}

// Shared by the three text searches, which differ only in the index. Each result also gets its
// runway and comm lists, so the list must go back through dllFreeAirportList and not be freed node
// by node.
int32_t findAirports(const char* index, const char* text, SDLLAirport** head)
{
    CDLLListBuilder<SDLLAirport> builder(head);
    CAirportRecordArray records;
    findRecords("airport", index, text, records);
    SAirportRecord record;
    for (int32_t i = 0; records.GetAt(i, record); ++i)
        if (SDLLAirport* out = builder.Append()) fillAirport(*out, CAirport(record));
    return builder.Count();
}

int32_t dllFindAirportsByFaaId(const char* text, SDLLAirport** head) { return findAirports("aprtfaa", text, head); }
int32_t dllFindAirportsByIcaoId(const char* text, SDLLAirport** head) { return findAirports("aprticao", text, head); }
int32_t dllFindAirportsByName(const char* text, SDLLAirport** head) { return findAirports("aprtname", text, head); }

int32_t dllFindILS(const char* airport, const char* runway, SDLLILS** head)
{
    // Checked before the key is built, since a std::string cannot be made from a null pointer.
    if (!airport || !runway) return 0;
    // The index key is the airport key followed directly by the runway identifier: "ABC" and "09L"
    // search for "ABC09L". Any padding the key needs has to be in the caller's text.
    const std::string key = std::string(airport) + runway;
    CDLLListBuilder<SDLLILS> builder(head);
    CILSRecordArray records;
    findRecords("ils", "ils", key.c_str(), records);
    SILSRecord record;
    for (int32_t i = 0; records.GetAt(i, record); ++i)
        if (SDLLILS* out = builder.Append()) fillILS(*out, CILS(record));
    return builder.Count();
}

// Hands out whole records of a table as bytes, without interpreting them. Each node owns its own
// buffer, which dllFreeRawList releases.
int32_t dllQueryDatabase(const char* table, const char* index, const char* key, SDLLRawRecord** head)
{
    // The names name files of the database folder.
    if (!table || !index || !key || !platform::isConfinedName(table) || !platform::isConfinedName(index)) return 0;
    CDatabase database;
    database.OpenWithIndex(table, index);
    if (!database.isOpen() || !database.hasIndex()) return 0;
    // The table's own header gives the record size. A size of zero or less ends the query before
    // it reaches the allocation, where a negative value would turn into a huge one.
    const int32_t size = database.header().recordSize;
    if (size <= 0) return 0;
    const CRecordList found = database.FindText(key);
    CDLLListBuilder<SDLLRawRecord> builder(head);
    for (int32_t i = 0; i < found.GetCount(); ++i) {
        auto* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
        if (!bytes) break;
        // A record that cannot be read is skipped and the query goes on, while running out of
        // memory ends it with what was found so far.
        if (!database.ReadRecordAt(found.GetAt(i), bytes, size)) {
            delete[] bytes;
            continue;
        }
        // The node is appended only after a successful read, so the list has no node without
        // bytes. Until the assignment below, the buffer still belongs to this loop.
        SDLLRawRecord* node = builder.Append();
        if (!node) {
            delete[] bytes;
            break;
        }
        node->bytes = bytes;
    }
    return builder.Count();
}

void dllFreeNavaidList(SDLLNavaid* first) { freeDLLList(first); }
void dllFreeWaypointList(SDLLWaypoint* first) { freeDLLList(first); }
void dllFreeILSList(SDLLILS* first) { freeDLLList(first); }
void dllFreeCommList(SDLLComm* first) { freeDLLList(first); }
void dllFreeAirportList(SDLLAirport* first)
{
    // The attached lists are released while the nodes can still be walked, as the node addresses
    // are the keys. Records without an entry are passed over.
    for (const SDLLAirport* record = first; record; record = record->next) attachedLists().Release(record);
    freeDLLList(first);
}

void dllFreeRawList(SDLLRawRecord* first)
{
    for (SDLLRawRecord* node = first; node; node = node->next) {
        // The buffers were allocated as uint8_t arrays and must be deleted as such, before the
        // nodes that point to them go.
        delete[] static_cast<uint8_t*>(node->bytes);
        node->bytes = nullptr;
    }
    freeDLLList(first);
}

// ---- the user vehicle's flight plan

// The user object when it is a vehicle with a flight plan.
CVehicle* userPlanVehicle()
{
    // The cast gives null both for no user object and for one that is not a vehicle, so a single
    // test covers both.
    auto* vehicle = dynamic_cast<CVehicle*>(gUserObject);
    return vehicle && vehicle->GetFlightPlan() ? vehicle : nullptr;
}

SDLLPlanTime planTime(const CVRKTime& time)
{
    // Month and day from 0, then year, hour, minute, second.
    SDLLPlanTime out = {};
    // The order of the fields is fixed for the add-on: the year comes third, after month and day.
    out.fields[0] = time.month;
    out.fields[1] = time.day;
    out.fields[2] = time.year;
    out.fields[3] = time.hour;
    out.fields[4] = time.min;
    out.fields[5] = time.sec;
    return out;
}

SDLLDuration dllDuration(const SDuration& d)
{
    return SDLLDuration{d.years, d.months, d.days, d.hours, d.min, d.sec, d.msec};
}

// The record of one waypoint; its links are left as they are.
void fillPlanWaypoint(SDLLFlightPlanWaypoint& out, const SFlightPlanWaypoint& waypoint)
{
    // The kind number tells the add-on which member of part is filled. A code other than the three
    // listed gives 4, where only a name is copied.
    switch (waypoint.kind.getCode()) {
    case 'sarw': out.kind = 1; break;
    case 'snav': out.kind = 2; break;
    case 'wywy': out.kind = 3; break;
    default: out.kind = 4; break;
    }
    copyPosition(out.position, waypoint.position);
    out.arrival = planTime(waypoint.arrivalTime);
    out.departure = planTime(waypoint.departureTime);
    out.arrivalExtension = dllDuration(waypoint.arrivalExtension);
    // The order here is the order of the add-on's values array; the doubles are narrowed to float
    // on the way.
    const double values[7] = {waypoint.legDistance, waypoint.legMagneticCourse, waypoint.speed,
        waypoint.plannedAltitude, waypoint.secondSpeed, waypoint.secondAltitude, waypoint.variation};
    for (int i = 0; i < 7; ++i) out.values[i] = static_cast<float>(values[i]);
    switch (out.kind) {
    case 1:
        out.part.airport.flag = static_cast<uint8_t>(waypoint.flagByte);
        out.part.airport.duration = dllDuration(waypoint.stopTime);
        {
            CAirport airport(waypoint.airport);
            // The airport sits inside the waypoint record, so its runway and comm lists are
            // registered under that inner address. Filling the same waypoint record again as an
            // airport replaces them.
            fillAirport(out.part.airport.airport, airport);
        }
        copyDLLText(out.part.airport.runwayEnd, waypoint.runwayEndText.c_str());
        break;
    case 2: fillNavaid(out.part.navaid, CNavaid(waypoint.navaid)); break;
    case 3: fillWaypoint(out.part.waypoint, waypoint.fix); break;
    default: copyDLLText(out.part.name, waypoint.name.c_str()); break;
    }
}

void dllGetFlightPlan(SDLLFlightPlanWaypoint** head)
{
    CVehicle* vehicle = userPlanVehicle();
    // Returns before the builder gets the head, so without a plan the caller's pointer stays as it
    // was.
    if (!head || !vehicle) return;
    CDLLListBuilder<SDLLFlightPlanWaypoint> builder(head);
    const int32_t count = flightPlanWaypointCount(*vehicle);
    for (int32_t i = 0; i < count; ++i) {
        // Made anew for each waypoint, so nothing from the one before carries over. An index that
        // cannot be read is skipped, which makes the list shorter than the count.
        SFlightPlanWaypoint waypoint;
        if (!flightPlanWaypointAt(*vehicle, i, waypoint)) continue;
        if (SDLLFlightPlanWaypoint* record = builder.Append()) fillPlanWaypoint(*record, waypoint);
    }
}

void dllFreeFlightPlan(SDLLFlightPlanWaypoint* first) { freeDLLList(first); }

// One waypoint of the plan into the record; the record stays as it was
// without a plan or without that waypoint.
template <bool (*kRead)(const CVehicle&, SFlightPlanWaypoint&)>
void dllGetPlanWaypoint(SDLLFlightPlanWaypoint* out)
{
    CVehicle* vehicle = userPlanVehicle();
    SFlightPlanWaypoint waypoint;
    if (!out || !vehicle || !kRead(*vehicle, waypoint)) return;
    fillPlanWaypoint(*out, waypoint);
}

// Gives the indexed read the two-argument form that dllGetPlanWaypoint expects, with the index
// fixed at 0.
bool firstPlanWaypoint(const CVehicle& vehicle, SFlightPlanWaypoint& out)
{
    return flightPlanWaypointAt(vehicle, 0, out);
}

void dllUpdateFlightPlan(SDLLPosition* position)
{
    CVehicle* vehicle = userPlanVehicle();
    const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    // The following itself is done by a hook of the vehicle equipment. While none is set, the call
    // does nothing.
    if (!position || !vehicle || !entry.follow) return;
    entry.follow(*vehicle->GetFlightPlan(), enginePosition(*position));
}

} // namespace

// Fills in the navigation entries of the shared service table. They must be set before an add-on
// calls them through it.
void installDLLNavServices()
{
    SDLLServices& p = providedDLLServices();
    p.dllFindNearestNavaid = &dllFindNearestNavaid;
    p.dllFindNavaidOnFrequency = &dllFindNavaidOnFrequency;
    p.dllFindILSOnFrequency = &dllFindILSOnFrequency;
    // The three comm entries differ only in the manager's search: comms, comms or centers, and
    // centers alone.
    p.dllFindCommOnFrequency = &findComm<&CNavDataManager::FindNearestCommOnFrequency>;
    p.dllFindCommOnFrequency2 = &findComm<&CNavDataManager::FindNearestCommOrCenterOnFrequency>;
    p.dllFindCommOnFrequency3 = &findComm<&CNavDataManager::FindNearestCenterOnFrequency>;
    p.dllFindNearestAirport = &dllFindNearestAirport;
    p.dllIsAtNearestAirport = &dllIsAtNearestAirport;
    p.dllFindAirportByKey = &dllFindAirportByKey;
    p.dllFindNavaidsById = &dllFindNavaidsById;
    p.dllFindNavaidsByName = &dllFindNavaidsByName;
    p.dllFindWaypoints = &dllFindWaypoints;
    p.dllFindAirportsByFaaId = &dllFindAirportsByFaaId;
    p.dllFindAirportsByIcaoId = &dllFindAirportsByIcaoId;
    p.dllFindAirportsByName = &dllFindAirportsByName;
    p.dllFindILS = &dllFindILS;
    p.dllQueryDatabase = &dllQueryDatabase;
    p.dllFreeNavaidList = &dllFreeNavaidList;
    p.dllFreeWaypointList = &dllFreeWaypointList;
    p.dllFreeILSList = &dllFreeILSList;
    p.dllFreeCommList = &dllFreeCommList;
    p.dllFreeAirportList = &dllFreeAirportList;
    p.dllFreeRawList = &dllFreeRawList;
    p.dllGetFlightPlan = &dllGetFlightPlan;
    p.dllFreeFlightPlan = &dllFreeFlightPlan;
    // The waypoint getters are instances of one template. Each passes a different reader of the
    // plan and shares the checks and the fill.
    p.dllGetFirstWaypoint = &dllGetPlanWaypoint<&firstPlanWaypoint>;
    p.dllGetLastWaypoint = &dllGetPlanWaypoint<&GetLastWaypoint>;
    p.dllGetNextWaypoint = &dllGetPlanWaypoint<&GetNextWaypoint>;
    p.dllGetActiveWaypoint = &dllGetPlanWaypoint<&GetCurrentWaypoint>;
    p.dllGetWaypointAfterNext = &dllGetPlanWaypoint<&GetWaypointAfterNext>;
    p.dllUpdateFlightPlan = &dllUpdateFlightPlan;
}

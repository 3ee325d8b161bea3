// The KLN 89's look-ups in the navigation database, its nearest searches,
// direct-to, and the flight-plan waypoints it makes active.
#include <cctype>
#include <cstring>

#include "gps/pages/gps_page.h"
#include "gps/pages/gps_page_act.h"
#include "gps/pages/gps_page_text.h"
#include "gps/radio/kln89_radio.h"
#include "gps/radio/gps_check.h"
#include "scenery/airports/airport.h"
#include "scenery/database/database.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Navaid record type bits.
constexpr int32_t kVORBit = 1;
constexpr int32_t kNDBBit = 8;
// A waypoint without identifier is named by this many characters of its name.
constexpr size_t kNameIdentLength = 5;

// Lengths are compared first, so a mere prefix never matches. The casts matter because tolower is
// undefined for negative char values, which accented letters can give.
bool sameTextIgnoringCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Null and "" count alike as no text. The look-ups test this before loadKeyRange, whose strlen
// needs a real string.
bool isEmpty(const char* text) { return !text || !*text; }

// What the walk over an identifier's records reads of a record.
struct SRecordView {
    std::string ident;
    SPosition position;
};

// The two overloads of viewOf let matchIdent walk airport and navaid records with the same code.
// An airport's identifier goes through airportIdent, so a match is made on the text the receiver
// shows, not on a raw field.
SRecordView viewOf(const SAirportRecord& record)
{
    CAirport airport;
    airport.SetFromRecord(record);
    return { CKLN89GPSRadio::airportIdent(airport), airport.GetPosition() };
}

SRecordView viewOf(const SNavaidRecord& record)
{
    const CNavaid navaid(record);
    return { navaid.GetIdentifier().getText(), navaid.GetPosition() };
}

// The records of the table in the text's key range (every key that starts
// with the text); none when the table or its index does not open.
template <class Array> void loadKeyRange(const char* table, const char* index, const char* text, Array& records)
{
    // Emptied before the database is opened, so a failure leaves no records of an earlier search
    // behind.
    records.Reset();
    CDatabase database;
    database.OpenWithIndex(table, index);
    if (!database.isOpen() || !database.hasIndex()) return;
    const auto length = static_cast<int32_t>(std::strlen(text));
    records.Load(database, database.Find(text, length));
}

// The result of one walk. Both indexes are places in the record array walked, and -1 means that no
// record qualified.
struct SMatch {
    int32_t count = 0;
    int32_t last = -1;
    int32_t atPosition = -1;
};

// The walk over the records: those whose identifier is the text, the last
// of them, and the first of them at the position.
template <class Record>
SMatch matchIdent(const CRecordArray<Record>& records, const char* ident, const SPosition* position)
{
    SMatch match;
    Record record {};
    for (int32_t i = 0; records.GetAt(i, record); ++i) {
        const SRecordView view = viewOf(record);
        // The key range holds longer identifiers too: for "SF" it also brings "SFO", which is
        // passed over here.
        if (!sameTextIgnoringCase(view.ident, ident)) continue;
        ++match.count;
        match.last = i;
        // The test for atPosition < 0 keeps the first match at the place, whereas last moves on
        // with every match.
        if (position && match.atPosition < 0 && gps_pages::samePlace(view.position, *position)) match.atPosition = i;
    }
    return match;
}

template <class Array>
int32_t findByIdent(const char* table, const char* index, const char* ident, const SPosition* position,
                    Array& records)
{
    // Reset before the empty test, so the caller's array is cleared even when there is nothing to
    // look for.
    records.Reset();
    if (isEmpty(ident)) return -1;
    loadKeyRange(table, index, ident, records);
    const SMatch match = matchIdent(records, ident, position);
    // The position is a preference, not a condition. With matches at 2, 5 and 7 and the one at 5
    // lying at the position, the result is 5; with none there, or no position given, it is 7.
    // Without a match, last is still -1 and that is returned.
    return match.atPosition >= 0 ? match.atPosition : match.last;
}

template <class Array> int32_t findByName(const char* table, const char* index, const char* name, Array& records)
{
    records.Reset();
    if (isEmpty(name)) return -1;
    CDatabase database;
    database.OpenWithIndex(table, index);
    if (database.isOpen() && database.hasIndex()) records.Load(database, database.FindText(name));
    // The 1 only says that something was found; it is not an index as in findByIdent. The caller
    // takes the matches from the array.
    return records.GetCount() > 0 ? 1 : -1;
}

template <class Array>
int32_t countByIdent(const char* table, const char* index, const char* ident, int32_t* lastIndex)
{
    // Set before the first return, so the caller reads -1 and not an old value when the text is
    // empty or nothing matches.
    if (lastIndex) *lastIndex = -1;
    if (isEmpty(ident)) return 0;
    Array records;
    loadKeyRange(table, index, ident, records);
    const SMatch match = matchIdent(records, ident, nullptr);
    // The records die with this call. The index fits an array that findByIdent fills for the same
    // text, since both load the same key range.
    if (lastIndex) *lastIndex = match.last;
    return match.count;
}

std::string identOfTexts(const std::string& icao, const std::string& faa)
{
    // Either text needs at least three characters to be used, and the ICAO one wins when both do:
    // "KSFO" with "SFO" gives "KSFO", "" with "O69" gives "O69", and two short texts give "".
    if (icao.size() > 2) return icao;
    if (faa.size() >= 3) return faa;
    return "";
}

// Takes over a result of the navigation data manager, so it is deleted with the returned pointer.
// A null result stays null.
template <class T> std::unique_ptr<T> owned(T* found) { return std::unique_ptr<T>(found); }

// The airport's own variation; the airport table brings none, and then it
// is the variation at the airport.
double airportVariation(const CKLN89GPSRadio& radio, const CAirport& airport)
{
    // Zero stands for no value, so an airport whose own variation is exactly 0 is also given the
    // one at its position.
    return airport.mMagneticVariation != 0.0 ? airport.mMagneticVariation
                                             : radio.magneticVariationAt(airport.GetPosition());
}

// The active waypoint page shows the waypoint activated: an airport, VOR or
// NDB on a page of its kind, another kind as having no data. A receiver not
// started has no pages to tell.
void showOnActivePage(const CKLN89GPSRadio& radio, const std::string& ident, const SPosition& position, int32_t type)
{
    // The cast gives null both for a missing page and for a page of another class, so one test
    // covers the two.
    auto* page = dynamic_cast<CGPSPageACT*>(radio.getPage(CKLN89GPSRadio::kPageACT));
    if (!page || !page->hasRadio()) return;
    switch (type) {
    case CKLN89GPSRadio::kAirport: page->ShowActiveAirport(ident.c_str(), &position); break;
    case CKLN89GPSRadio::kVOR: page->ShowActiveVOR(ident.c_str(), &position); break;
    case CKLN89GPSRadio::kNDB: page->ShowActiveNDB(ident.c_str(), &position); break;
    default: page->ShowNoData(); break;
    }
}

} // namespace

// ---------------------------------------------------------------- identifiers

std::string CKLN89GPSRadio::airportIdent(const CAirport& airport)
{
    return identOfTexts(airport.mICAOIdentifier.getText(), airport.mFAAIdentifier.getText());
}

// Unpacks the record into a temporary airport so that records and airports get their identifier by
// the same rule.
std::string CKLN89GPSRadio::airportRecordIdent(const SAirportRecord& record)
{
    CAirport airport;
    airport.SetFromRecord(record);
    return airportIdent(airport);
}

std::string CKLN89GPSRadio::getWaypointIdent(const SFlightPlanWaypoint& waypoint)
{
    std::string ident;
    if (waypoint.kind == STag('sarw')) {
        ident = airportRecordIdent(waypoint.airport);
    } else {
        ident = waypoint.identifier;
        if (ident.empty()) ident = waypoint.name.substr(0, kNameIdentLength);
    }
    return ident.empty() ? "???" : ident;
}

// ---------------------------------------------------------------- flight-plan waypoints

CKLN89GPSRadio::SWaypointData CKLN89GPSRadio::getFlightPlanWaypointData(const SFlightPlanWaypoint& waypoint) const
{
    SWaypointData data;
    data.ident = getWaypointIdent(waypoint);
    if (waypoint.kind == STag('sarw')) {
        CAirport airport;
        airport.SetFromRecord(waypoint.airport);
        data.position = airport.GetPosition();
        // The field elevation becomes the altitude, so a leg drawn to this airport ends at the
        // ground there.
        data.position.altitude = static_cast<double>(airport.mElevation);
        data.magVar = airportVariation(*this, airport);
        data.type = kAirport;
    } else if (waypoint.kind == STag('snav')) {
        const CNavaid navaid(waypoint.navaid);
        data.position = navaid.GetPosition();
        data.magVar = navaid.GetMagneticVariation();
        const int32_t bits = navaid.GetType();
        // The VOR bit is tested first and wins: bits 9 (1 + 8) give a VOR, 8 alone an NDB, and
        // bits with neither another navaid.
        data.type = (bits & kVORBit) ? kVOR : (bits & kNDBBit) ? kNDB : kOtherNavaid;
    } else {
        data.position = waypoint.position;
        // A waypoint without a database record brings no variation, so it is computed for its
        // position.
        data.magVar = magneticVariationAt(waypoint.position);
        data.type = kAirport;
    }
    return data;
}

// Makes the waypoint the "to" end. The active waypoint page and the receiver both get the same
// resolved data, so they agree on identifier, place and kind. The leg is not built here;
// rebuildWaypointSegment does that.
void CKLN89GPSRadio::activateFlightPlanWaypoint(const SFlightPlanWaypoint& waypoint)
{
    const SWaypointData data = getFlightPlanWaypointData(waypoint);
    showOnActivePage(*this, data.ident, data.position, data.type);
    setActiveToWaypoint(data.ident.c_str(), &data.position, data.magVar, data.type);
}

// The "from" end leaves the active waypoint page alone, since that page shows the waypoint flown
// to.
void CKLN89GPSRadio::setActiveFromFlightPlanWaypoint(const SFlightPlanWaypoint& waypoint)
{
    const SWaypointData data = getFlightPlanWaypointData(waypoint);
    setActiveFromWaypoint(data.ident.c_str(), &data.position, data.magVar, data.type);
}

// ---------------------------------------------------------------- look-ups

int32_t CKLN89GPSRadio::findAirportByIdent(const char* ident, const SPosition* position,
                                           CAirportRecordArray& records) const
{
    // The result is an index into records, or -1. The array must be kept as filled for the index
    // to mean anything.
    return findByIdent("airport", "aprticao", ident, position, records);
}

int32_t CKLN89GPSRadio::findVORByIdent(const char* ident, const SPosition* position, CNavaidRecordArray& records) const
{
    // VORs and NDBs share the navaid table. The index named here is all that separates this search
    // from findNDBByIdent.
    return findByIdent("navaid", "navvorid", ident, position, records);
}

int32_t CKLN89GPSRadio::findNDBByIdent(const char* ident, const SPosition* position, CNavaidRecordArray& records) const
{
    return findByIdent("navaid", "navndbid", ident, position, records);
}

int32_t CKLN89GPSRadio::findAirportsByName(const char* name, CAirportRecordArray& records) const
{
    return findByName("airport", "aprtname", name, records);
}

int32_t CKLN89GPSRadio::findVORsByName(const char* name, CNavaidRecordArray& records) const
{
    return findByName("navaid", "navvornm", name, records);
}

int32_t CKLN89GPSRadio::findNDBsByName(const char* name, CNavaidRecordArray& records) const
{
    return findByName("navaid", "navndbnm", name, records);
}

// The position is ignored in the three counts: duplicates are counted wherever they lie, which
// tells a caller whether an identifier alone is ambiguous.
int32_t CKLN89GPSRadio::countAirportsByIdent(const char* ident, const SPosition*, int32_t* lastIndex) const
{
    return countByIdent<CAirportRecordArray>("airport", "aprticao", ident, lastIndex);
}

int32_t CKLN89GPSRadio::countVORsByIdent(const char* ident, const SPosition*, int32_t* lastIndex) const
{
    return countByIdent<CNavaidRecordArray>("navaid", "navvorid", ident, lastIndex);
}

int32_t CKLN89GPSRadio::countNDBsByIdent(const char* ident, const SPosition*, int32_t* lastIndex) const
{
    return countByIdent<CNavaidRecordArray>("navaid", "navndbid", ident, lastIndex);
}

// ---------------------------------------------------------------- nearest

std::unique_ptr<CAirport> CKLN89GPSRadio::findNearestAirport(double& distance) const
{
    return findNearestAirport(presentPosition(), distance);
}

std::unique_ptr<CAirport> CKLN89GPSRadio::findNearestAirport(const SPosition& position, double& distance) const
{
    // Set before the manager is tested, so without navigation data the caller gets null together
    // with -1.
    distance = -1.0;
    if (!gNavDataManager) return nullptr;
    return owned(gNavDataManager->FindNearestAirport(position, distance, kNearestIdentLength));
}

std::unique_ptr<CAirport> CKLN89GPSRadio::findNearestAirportWithRunway(const SPosition& position,
                                                                       double minimumLength, int32_t anySurface) const
{
    // Unlike the other nearest searches this one hands back no distance; a caller that needs it
    // measures to the airport returned.
    if (!gNavDataManager) return nullptr;
    return owned(gNavDataManager->FindNearestAirportWithRunway(position, minimumLength, anySurface,
                                                               kNearestIdentLength));
}

std::unique_ptr<CNavaid> CKLN89GPSRadio::findNearestVOR(double& distance) const
{
    return findNearestVOR(presentPosition(), distance);
}

std::unique_ptr<CNavaid> CKLN89GPSRadio::findNearestVOR(const SPosition& position, double& distance) const
{
    distance = -1.0;
    if (!gNavDataManager) return nullptr;
    // The type bit restricts the search to VORs; findNearestNDB differs only in passing the NDB
    // bit.
    return owned(gNavDataManager->FindNearestNavaid(position, distance, kVORBit));
}

std::unique_ptr<CNavaid> CKLN89GPSRadio::findNearestNDB(double& distance) const
{
    return findNearestNDB(presentPosition(), distance);
}

std::unique_ptr<CNavaid> CKLN89GPSRadio::findNearestNDB(const SPosition& position, double& distance) const
{
    distance = -1.0;
    if (!gNavDataManager) return nullptr;
    return owned(gNavDataManager->FindNearestNavaid(position, distance, kNDBBit));
}

// ---------------------------------------------------------------- direct-to

int32_t CKLN89GPSRadio::directToAirport(const char* ident, const SPosition* position)
{
    // A receiver not yet started is reported, but the call carries on; showOnActivePage copes with
    // the missing page.
    checkInitialized();
    CAirportRecordArray records;
    const int32_t index = findAirportByIdent(ident, position, records);
    SAirportRecord record;
    // Nothing has been changed up to here, so a return of 0 leaves the active waypoint and its
    // page as they were.
    if (index < 0 || !records.GetAt(index, record)) return 0;
    CAirport airport;
    airport.SetFromRecord(record);
    const SPosition at = airport.GetPosition();
    // The identifier and position are the record's, not the caller's: a text typed in lower case
    // is stored as the database spells it.
    const std::string found = airportIdent(airport);
    showOnActivePage(*this, found, at, kAirport);
    setActiveToWaypoint(found.c_str(), &at, airportVariation(*this, airport), kAirport);
    return 1;
}

int32_t CKLN89GPSRadio::directToNavaid(const char* ident, const SPosition* position)
{
    checkInitialized();
    CNavaidRecordArray records;
    // The kinds are tried in this order, VOR first, and the first one with a match ends the
    // search. An identifier used by both kinds therefore goes to the VOR.
    const struct {
        int32_t (CKLN89GPSRadio::*find)(const char*, const SPosition*, CNavaidRecordArray&) const;
        int32_t type;
    } kinds[] = { { &CKLN89GPSRadio::findVORByIdent, kVOR }, { &CKLN89GPSRadio::findNDBByIdent, kNDB } };
    for (const auto& kind : kinds) {
        // Each search empties records first, so the same array serves both kinds.
        const int32_t index = (this->*kind.find)(ident, position, records);
        SNavaidRecord record;
        if (index < 0 || !records.GetAt(index, record)) continue;
        const CNavaid navaid(record);
        const SPosition at = navaid.GetPosition();
        showOnActivePage(*this, navaid.GetIdentifier().getText(), at, kind.type);
        setActiveToWaypoint(navaid.GetIdentifier().getText(), &at, navaid.GetMagneticVariation(), kind.type);
        return 1;
    }
    return 0;
}

void CKLN89GPSRadio::directToNearest()
{
    checkInitialized();
    if (!gNavDataManager) return;
    // Both searches start from this one position, so that their distances can be compared even if
    // the aircraft moves.
    const SPosition here = presentPosition();
    double navaidDistance = -1.0;
    double airportDistance = -1.0;
    const auto navaid = owned(gNavDataManager->FindNearestNavaid(here, navaidDistance, 0));
    const auto airport = owned(gNavDataManager->FindNearestAirport(here, airportDistance, kNearestIdentLength));
    // Only one found: that one (comparing with the missing one's -1 would
    // pick the missing one and leave the receiver where it was).
    const bool toAirport = airport && (!navaid || navaidDistance >= airportDistance);
    // At equal distances the airport is taken. The position goes along with the identifier so
    // that, among records sharing it, the look-up picks the one just found.
    if (toAirport) {
        const std::string ident = airportIdent(*airport);
        const SPosition at = airport->GetPosition();
        directToAirport(ident.c_str(), &at);
    } else if (navaid) {
        const SPosition at = navaid->GetPosition();
        directToNavaid(navaid->GetIdentifier().getText(), &at);
    }
}

// Reports the failed condition and returns the state. The callers in these look-ups use it for the
// report alone and do not stop on false.
bool CKLN89GPSRadio::checkInitialized() const
{
    if (initializeState) return true;
    GPS_REPORT("initializeState");
    return false;
}

void CKLN89GPSRadio::setDirectToWaypoint(const char* ident, const SPosition* position)
{
    checkInitialized();
    // Only hands the waypoint to the direct-to page; the active waypoint is not changed here.
    // Without that page nothing happens.
    if (CGPSPage* page = getPage(kPageDIRECTTO)) page->SetWaypoint(ident, position);
}

void CKLN89GPSRadio::directToActiveWaypoint() { setDirectToWaypoint(activeTo.ident.c_str(), &activeTo.position); }

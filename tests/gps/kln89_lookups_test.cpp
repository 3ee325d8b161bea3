// The KLN 89's look-ups in the navigation tables, the identifiers it shows
// for airports and flight-plan waypoints, and direct-to by identifier and to
// the nearest facility.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gps/kln89_fakes.h"
#include "scenery/airports/airport.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace {

using gps_test::CFixedVariationGPS;

// The receiver's variation differs from the 7.0 written into the navaid records, so a magVar of 10
// or 7 shows which source was read. Both are whole numbers that a float holds exactly, so the
// casts to float below lose nothing and the checks can ask for equality.
constexpr double kVariation = 10.0;
// Navaid records bring their own variation (byte 67).
constexpr int32_t kNavaidVariation = 67;
constexpr double kNavaidVariationValue = 7.0;

// Positions in arc-seconds near 37 N 122 W.
const SPosition kFirstKAAA(37.0 * 3600, -122.0 * 3600, 100);
// Same identifier as the first, half a degree (1800 arc-seconds) further north, so only the
// position can tell the two airports apart.
const SPosition kSecondKAAA(37.5 * 3600, -122.0 * 3600, 200);
const SPosition kKAA(38.0 * 3600, -122.0 * 3600, 300);
const SPosition kVOR(37.2 * 3600, -121.5 * 3600, 0);
// A tenth of a degree north of the VOR on the same longitude: comparing latitudes alone is enough
// to tell which of the two was taken.
const SPosition kNDB(37.3 * 3600, -121.5 * 3600, 0);

// Takes the shared table builder's record and overwrites only the variation field. In type, bit
// 0x01 makes the receiver see a VOR and 0x08 an NDB.
CRecordBuilder navaid(const char* key, const char* ident, int32_t type, const SPosition& at)
{
    CRecordBuilder record = nav_tables::navaid(key, ident, type, 113.0, at.latitude, at.longitude.value());
    record.f64(kNavaidVariation, kNavaidVariationValue);
    return record;
}

class KLN89LookupsTest : public ::testing::Test {
protected:
    // The members are built before this runs, so the temporary folder is already current when the
    // tables are written into it. No look-up may come before the write.
    void SetUp() override
    {
        using nav_tables::airport;
        nav_tables::STables tables;
        const auto lon = [](const SPosition& p) { return p.longitude.value(); };
        // The arguments run key, FAA code, ICAO code, latitude, longitude, altitude. A1 and A2
        // share the ICAO code KAAA.
        tables.add(tables.airports, airport("A1", "AAA", "KAAA", kFirstKAAA.latitude, lon(kFirstKAAA), 100));
        tables.add(tables.airports, airport("A2", "AAB", "KAAA", kSecondKAAA.latitude, lon(kSecondKAAA), 200));
        // No ICAO code here: a search for KAA can only match this record by its FAA code.
        tables.add(tables.airports, airport("A3", "KAA", "", kKAA.latitude, lon(kKAA), 300));
        // ABC is given to both a VOR and an NDB, for the order of preference; XYZ is an NDB only,
        // for the case where no VOR matches.
        tables.add(tables.navaids, navaid("N1", "ABC", 0x01, kVOR));
        tables.add(tables.navaids, navaid("N2", "ABC", 0x08, kNDB));
        tables.add(tables.navaids, navaid("N3", "XYZ", 0x08, kNDB));
        tables.write(folder);
        gps.markInitialized();
    }

    // Must stay declared before current, which takes its path. Members are destroyed in reverse
    // order, so current ends while the folder still exists.
    test_support::TempFolder folder;
    test_support::CurrentFolder current { folder.path() };
    CFixedVariationGPS gps { static_cast<float>(kVariation) };
};

// The identifier a record gives at an index of the airport records.
std::string airportAt(const CAirportRecordArray& records, int32_t index)
{
    // An index that GetAt refuses, such as the look-up's -1, becomes "none", so found and not
    // found can stand in one table of cases. The key is read through a CAirport rather than from
    // the raw record.
    SAirportRecord record;
    if (!records.GetAt(index, record)) return "none";
    CAirport airport;
    airport.SetFromRecord(record);
    return airport.GetKey().getText();
}

TEST_F(KLN89LookupsTest, AirportByIdentifierPrefersThePositionElseTheLast)
{
    struct SCase {
        const char* name;
        const char* ident;
        const SPosition* position;
        const char* key;  // of the record found, "none" for -1
    };
    // Ten arc-seconds from zero latitude and longitude, far from each airport in the tables.
    const SPosition elsewhere(10, 10, 0);
    const SCase cases[] = {
        { "at the first's position", "KAAA", &kFirstKAAA, "A1" },
        { "at the second's position", "KAAA", &kSecondKAAA, "A2" },
        { "without a position: the last", "KAAA", nullptr, "A2" },
        { "at no airport's position: the last", "KAAA", &elsewhere, "A2" },
        { "in lower case", "kaaa", nullptr, "none" },
        { "KAA though its key range holds KAAA", "KAA", nullptr, "A3" },
        { "unknown", "KZZZ", nullptr, "none" },
        { "empty", "", nullptr, "none" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh array for each case: the index returned counts within the records this call
        // filled in, so the two must be used together.
        CAirportRecordArray records;
        const int32_t index = gps.findAirportByIdent(c.ident, c.position, records);
        EXPECT_EQ(airportAt(records, index), c.key);
        // airportAt would give "none" for any index outside the array, so the exact value -1 is
        // checked on its own.
        if (std::string(c.key) == "none") {
            EXPECT_EQ(index, -1);
        }
    }
}

TEST_F(KLN89LookupsTest, CountsByIdentifier)
{
    struct SCase {
        const char* ident;
        int32_t airports;
        int32_t vors;
        int32_t ndbs;
    };
    const SCase cases[] = {
        { "KAAA", 2, 0, 0 }, { "KAA", 1, 0, 0 }, { "ABC", 0, 1, 1 }, { "XYZ", 0, 0, 1 }, { "", 0, 0, 0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.ident);
        // 99 is neither a valid index here nor -1, so the check below proves that the call itself
        // wrote -1 when it counted no airport.
        int32_t last = 99;
        EXPECT_EQ(gps.countAirportsByIdent(c.ident, nullptr, &last), c.airports);
        if (c.airports == 0) {
            EXPECT_EQ(last, -1);
        }
        EXPECT_EQ(gps.countVORsByIdent(c.ident, nullptr, &last), c.vors);
        EXPECT_EQ(gps.countNDBsByIdent(c.ident, nullptr, &last), c.ndbs);
    }
    // The last index is the one the look-up without a position gives.
    int32_t last = -1;
    gps.countAirportsByIdent("KAAA", nullptr, &last);
    CAirportRecordArray records;
    // Both calls get no position, so both must settle on the last KAAA, which the next line pins
    // to A2.
    EXPECT_EQ(last, gps.findAirportByIdent("KAAA", nullptr, records));
    EXPECT_EQ(airportAt(records, last), "A2");
}

TEST_F(KLN89LookupsTest, ByName)
{
    CAirportRecordArray airports;
    CNavaidRecordArray navaids;
    EXPECT_EQ(gps.findAirportsByName("Airport A1", airports), 1);
    EXPECT_EQ(gps.findAirportsByName("Nowhere", airports), -1);
    EXPECT_EQ(gps.findAirportsByName("", airports), -1);
    EXPECT_EQ(gps.findVORsByName("Navaid ABC", navaids), 1);
    EXPECT_EQ(gps.findNDBsByName("Navaid XYZ", navaids), 1);
    // The name exists, but on an NDB: the VOR search filters by type as well as by name, and
    // answers -1 when nothing is left.
    EXPECT_EQ(gps.findVORsByName("Navaid XYZ", navaids), -1);
}

TEST_F(KLN89LookupsTest, DirectToAirportAndNavaid)
{
    // The position matters: without it the look-up would take the last KAAA, A2, and the position
    // check below would fail.
    EXPECT_EQ(gps.directToAirport("KAAA", &kFirstKAAA), 1);
    EXPECT_EQ(gps.getActiveTo().ident, "KAAA");
    EXPECT_EQ(gps.getActiveTo().position, kFirstKAAA);
    EXPECT_EQ(gps.getActiveToWaypointType(), CKLN89GPSRadio::kAirport);
    // The airport table brings no variation: the one at the airport.
    EXPECT_DOUBLE_EQ(gps.getActiveTo().magVar, kVariation);

    // A VOR before an NDB of the same identifier.
    EXPECT_EQ(gps.directToNavaid("ABC", nullptr), 1);
    EXPECT_EQ(gps.getActiveToWaypointType(), CKLN89GPSRadio::kVOR);
    EXPECT_EQ(gps.getActiveTo().position.latitude, kVOR.latitude);
    EXPECT_DOUBLE_EQ(gps.getActiveTo().magVar, kNavaidVariationValue);
    EXPECT_EQ(gps.directToNavaid("XYZ", nullptr), 1);
    EXPECT_EQ(gps.getActiveToWaypointType(), CKLN89GPSRadio::kNDB);

    // Not found: the active waypoint stays.
    EXPECT_EQ(gps.directToAirport("KZZZ", nullptr), 0);
    EXPECT_EQ(gps.directToNavaid("QQQ", nullptr), 0);
    // Neither failed call may touch the active waypoint, so it is still the one set by the last
    // successful direct-to.
    EXPECT_EQ(gps.getActiveTo().ident, "XYZ");
}

TEST(KLN89Identifiers, AirportAndWaypointForms)
{
    struct SCase {
        const char* name;
        STag kind;
        const char* icao;
        const char* faa;
        const char* identifier;
        const char* waypointName;
        const char* expected;
    };
    const SCase cases[] = {
        { "ICAO code of 4", STag('sarw'), "KSFO", "SFO", "", "", "KSFO" },
        { "ICAO code of 3", STag('sarw'), "SFO", "XXX", "", "", "SFO" },
        { "ICAO too short: FAA", STag('sarw'), "K1", "O61", "", "", "O61" },
        { "both too short", STag('sarw'), "K1", "12", "", "", "???" },
        { "navaid", STag('snav'), "", "", "SFO", "", "SFO" },
        { "user waypoint by name", STag('swpt'), "", "", "", "Waypoint Alpha", "Waypo" },
        { "nothing at all", STag('swpt'), "", "", "", "", "???" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFlightPlanWaypoint waypoint;
        waypoint.kind = c.kind;
        waypoint.identifier = c.identifier;
        waypoint.name = c.waypointName;
        waypoint.airport = nav_tables::airport("K", c.faa, c.icao, 0, 0).as<SAirportRecord>();
        EXPECT_EQ(CKLN89GPSRadio::getWaypointIdent(waypoint), c.expected);
    }
}

TEST(KLN89Identifiers, FlightPlanWaypointTypes)
{
    CFixedVariationGPS gps(static_cast<float>(kVariation));
    struct SCase {
        const char* name;
        STag kind;
        int32_t navaidBits;
        int32_t type;
        double magVar;
    };
    // The VOR bit decides even with others set: 0x03 holds 0x01 and is a VOR. 0x04 alone has
    // neither the VOR nor the NDB bit and falls to the other navaids.
    const SCase cases[] = {
        { "VOR", STag('snav'), 0x01, CKLN89GPSRadio::kVOR, kNavaidVariationValue },
        { "VOR-DME", STag('snav'), 0x03, CKLN89GPSRadio::kVOR, kNavaidVariationValue },
        { "NDB", STag('snav'), 0x08, CKLN89GPSRadio::kNDB, kNavaidVariationValue },
        { "other navaid", STag('snav'), 0x04, CKLN89GPSRadio::kOtherNavaid, kNavaidVariationValue },
        // A waypoint of its own: type 1 and the variation where it is.
        { "user waypoint", STag('swpt'), 0, CKLN89GPSRadio::kAirport, kVariation },
        { "airport", STag('sarw'), 0, CKLN89GPSRadio::kAirport, kVariation },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFlightPlanWaypoint waypoint;
        waypoint.kind = c.kind;
        waypoint.identifier = "WPT";
        waypoint.position = kVOR;
        // Both records are filled in whatever the kind, so the kind alone must choose. A user
        // waypoint that wrongly read its navaid record would show a variation of 7 instead of 10.
        waypoint.navaid = navaid("N", "WPT", c.navaidBits, kVOR).as<SNavaidRecord>();
        waypoint.airport = nav_tables::airport("K", "WPT", "KWPT", kVOR.latitude, kVOR.longitude.value(), 40)
                               .as<SAirportRecord>();
        gps.activateFlightPlanWaypoint(waypoint);
        EXPECT_EQ(gps.getActiveToWaypointType(), c.type);
        EXPECT_DOUBLE_EQ(gps.getActiveTo().magVar, c.magVar);
        EXPECT_EQ(gps.getActiveTo().position.latitude, kVOR.latitude);
        gps.setActiveFromFlightPlanWaypoint(waypoint);
        EXPECT_EQ(gps.getActiveFromWaypointType(), c.type);
    }
}

// Direct-to the nearest facility of the loaded lists.
class KLN89NearestTest : public KLN89LookupsTest {
protected:
    // A null navaidAt leaves the navaid list empty, as withAirport false does for the airports;
    // together they give the "neither" case.
    static void load(CNavDataManager& lists, bool withAirport, const SPosition* navaidAt)
    {
        if (withAirport) {
            auto* airport = new CAirport;
            airport->SetFromRecord(
                nav_tables::airport("A1", "AAA", "KAAA", kFirstKAAA.latitude, kFirstKAAA.longitude.value(), 100)
                    .as<SAirportRecord>());
            lists.GetAirports().add(airport);
        }
        if (navaidAt) lists.GetNavaids().add(new CNavaid(navaid("N1", "ABC", 0x01, *navaidAt).as<SNavaidRecord>()));
    }

    // The test points the global at a list that lives for one case only, so the former value is
    // kept here for the end of the test.
    test_support::RestoredValue<CNavDataManager*> manager { gNavDataManager };
    CVehicle vehicle;
};

TEST_F(KLN89NearestTest, NearestAirportOrNavaid)
{
    struct SCase {
        const char* name;
        bool airport;
        const SPosition* navaid;
        SPosition at;
        int32_t type;  // of the active to-waypoint after
    };
    // The aircraft stands on one of the two facilities, about 27 nm from the other, so the nearer
    // one is at distance zero. In the tie it is at kVOR while both facilities share kFirstKAAA,
    // which makes the two distances equal.
    const SCase cases[] = {
        { "airport nearer", true, &kVOR, kFirstKAAA, CKLN89GPSRadio::kAirport },
        { "navaid nearer", true, &kVOR, kVOR, CKLN89GPSRadio::kVOR },
        // The VOR stands on the airport: a tie goes to the airport.
        { "tie", true, &kFirstKAAA, kVOR, CKLN89GPSRadio::kAirport },
        { "only an airport", true, nullptr, kVOR, CKLN89GPSRadio::kAirport },
        { "only a navaid", false, &kVOR, kFirstKAAA, CKLN89GPSRadio::kVOR },
        { "neither", false, nullptr, kFirstKAAA, CKLN89GPSRadio::WAYPOINT_TYPE_NONE },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNavDataManager lists;
        gNavDataManager = &lists;
        load(lists, c.airport, c.navaid);
        vehicle.SetPosition(c.at);
        // Hides the fixture's gps, which has no aircraft to measure from. A new receiver for each
        // case also starts without an active waypoint; otherwise "neither" would find the one left
        // by the case before instead of WAYPOINT_TYPE_NONE.
        CFixedVariationGPS gps(static_cast<float>(kVariation), &vehicle);
        gps.markInitialized();
        gps.directToNearest();
        EXPECT_EQ(gps.getActiveToWaypointType(), c.type);
    }
}

} // namespace

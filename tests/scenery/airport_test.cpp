// CAirport: record fields, lookup by key, runway choice, the area rectangle,
// surfaces, lighting and attendance, the per-frame queues, taxi-arrow
// chevrons and the situation stream through the object factory.
#include "scenery/airports/airport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/objects/type_registry.h"
#include "nav_tables.h"
#include "navigation_fixture.h"
#include "scenery/objects/model_object.h"
#include "scenery/navigation/nav_situation.h"
#include "scenery/airports/runway_draw.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::northOf;

// Exercises CAirport from its table record through lookup, runway choice, area, lighting and
// queues to its stream form and clones. Tests that need the database fill the tables, write them
// to the test folder and only then construct airports, which load their runways and facilities
// from there. Others build an airport by hand and add runways directly. Time, lighting state and
// frame length come from global hooks that tests replace and the fixture puts back. Positions are
// offsets in feet from one reference point, turned into arc seconds by eastOf and northOf.
double eastOf(double feet) { return kLongitude + feet / (nav_test::kFeetPerArcSecond * 0.766044); }

// A north-pointing runway centred on the reference point.
nav_tables::CRecord northRunway(const std::string& airport, const std::string& key, int32_t length,
                                int32_t surface, const char* base, const char* reciprocal, double eastFeet = 0)
{
    // The ends lie half the length south and north of the reference latitude: 5000 feet puts the
    // base end 2500 feet south with heading 0 and the reciprocal end 2500 feet north with heading
    // 180. eastFeet shifts both ends alike, which keeps two runways of one airport apart.
    return nav_tables::runway(airport, key, length, 150, surface,
                              {base, northOf(-length / 2.0), eastOf(eastFeet), 0.0},
                              {reciprocal, northOf(length / 2.0), eastOf(eastFeet), 180.0});
}

class AirportTest : public nav_test::NavigationTest {
protected:
    // The hooks are global, so a fake clock or lighting state left in place would reach the next
    // test. They are reset before the base class takes down its own part.
    void TearDown() override
    {
        gNavSituationHooks = SNavSituationHooks();
        NavigationTest::TearDown();
    }
    // Rows added here have no effect on lookups until write() puts them in the folder, so that
    // call comes before an airport is constructed by key or identifier.
    nav_tables::STables tables;
};

// ---- chevrons, area, identifiers ----

TEST(AirportArrows, ChevronsAlongASegment)
{
    struct Case {
        double length;
        std::vector<double> chevrons;
    };
    // Lengths of 30 and 45 give no chevron, and 100, 135 and 450 give one in the middle. At 900
    // there are three, 225 apart, which also leaves 225 free at both ends.
    const Case cases[] = {{30.0, {}}, {45.0, {}}, {100.0, {50.0}}, {135.0, {67.5}}, {450.0, {225.0}},
                          {900.0, {225.0, 450.0, 675.0}}};
    for (const Case& c : cases) {
        double at[64];
        // The third argument is the room in the array, and the return value tells how many entries
        // were filled. Entries past that count are uninitialised, so the loop stops at n.
        const int n = CAirport::TaxiArrowChevrons(c.length, at, 64);
        ASSERT_EQ(n, static_cast<int>(c.chevrons.size())) << c.length;
        for (int i = 0; i < n; ++i) EXPECT_NEAR(at[i], c.chevrons[static_cast<size_t>(i)], 1e-9) << c.length;
    }
}

TEST(AirportArea, StrictContainmentAcrossLongitudeZero)
{
    CAirport airport;
    // A full circle has 1296000 arc seconds, so this longitude lies 10 seconds west of zero.
    airport.SetPosition(SPosition(3600.0, 1295990.0, 0.0));
    airport.UpdateExtents();
    // The two corners span zero: from 20 seconds west of it to 10 seconds east. The western edge
    // therefore has the larger number, and a plain comparison of minimum and maximum would turn
    // the area inside out.
    airport.ExtendExtents(SPosition(3590.0, 1295980.0, 0.0), SPosition(3610.0, 10.0, 0.0));
    EXPECT_DOUBLE_EQ(airport.GetSouthWestCorner().longitude.value(), 1295980.0);
    EXPECT_DOUBLE_EQ(airport.GetNorthEastCorner().longitude.value(), 10.0);
    EXPECT_DOUBLE_EQ(airport.GetSouthEastCorner().latitude, 3590.0);
    EXPECT_DOUBLE_EQ(airport.GetNorthWestCorner().longitude.value(), 1295980.0);
    struct Case {
        double latitude, longitude;
        bool inside;
    };
    // Longitudes 1295985, 0 and 5 are inside, while 1295970 and 20 are outside. Points exactly on
    // an edge, such as latitude 3590 or longitude 10, count as outside.
    const Case cases[] = {{3600.0, 5.0, true},         {3600.0, 1295985.0, true}, {3600.0, 0.0, true},
                          {3600.0, 20.0, false},       {3600.0, 1295970.0, false}, {3590.0, 0.0, false},
                          {3610.0, 0.0, false},        {3600.0, 10.0, false},      {3600.0, 1295980.0, false},
                          {3620.0, 0.0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(airport.Contains(SPosition(c.latitude, c.longitude, 0.0)), c.inside)
            << c.latitude << " " << c.longitude;
}

TEST(AirportIdentity, FaaThenIcaoIdentifierForNameAndTaxiways)
{
    struct Case {
        const char* faa;
        const char* icao;
        const char* identifier;
        bool loads;
    };
    // The FAA identifier wins when both are set, and the ICAO one stands in when it is empty.
    const Case cases[] = {{"OSU", "KOSU", "OSU", true}, {"", "EGLL", "EGLL", true}, {"", "", "", false}};
    for (const Case& c : cases) {
        CAirport airport;
        airport.mFAAIdentifier = c.faa;
        airport.mICAOIdentifier = c.icao;
        VRKStr identifier;
        airport.GetIdentifier(identifier);
        EXPECT_STREQ(identifier.getText(), c.identifier);
        airport.LoadTaxiways();
        // IsLoaded turns true although no taxiway file is found, so it records that loading was
        // tried, not that it gave data. Without an identifier there is nothing to look for and it
        // stays false.
        EXPECT_EQ(airport.GetTaxiways().IsLoaded(), c.loads) << c.identifier;
        EXPECT_FALSE(airport.HasTaxiwayFile());
    }
}

// ---- records and the database ----

TEST_F(AirportTest, RecordFieldsStayWithinTheirWidths)
{
    nav_tables::CRecord r = nav_tables::airport("A00042", "OSU", "KOSU", kLatitude, kLongitude, 905);
    // The name fills its 40 bytes completely, from 23 up to the country at 63, and the county its
    // 20 bytes from 69 to 89. Neither leaves room for a terminator, so a reader that did not stop
    // at the width would run into the next field.
    r.text(23, std::string(40, 'N')).text(63, "CAN").text(66, "OH").text(69, std::string(20, 'C'));
    r.i32(89, 3).i32(113, 4).i32(117, 2).text(121, "ANM").text(126, "NOTAMFAC").text(146, "FSSID");
    r.i32(174, 1800).byte(178, 'Y').byte(179, 'N').byte(180, 'Y').byte(181, 'Y').byte(182, 'Y').byte(185, 'Y');
    // Ten consecutive integers from offset 186, the last at 222, just before the attendance flags
    // at 226. The values 100 to 109 differ so that a shifted field would show: the first is read
    // as the fuel types and the last as the military operations.
    for (int i = 0; i < 10; ++i) r.i32(186 + 4 * i, 100 + i);
    // The byte 0xFD is read as signed, which makes the category -3 and not 253.
    r.i32(226, 0x30000006).i32(230, 8 * 3600).i32(234, 17 * 3600).i32(238, 2).byte(251, 0xFD).byte(258, 1);
    const CAirport airport(r.as<SAirportRecord>());
    EXPECT_STREQ(airport.GetKey().getText(), "A00042");
    EXPECT_STREQ(airport.mFAAIdentifier.getText(), "OSU");
    EXPECT_STREQ(airport.mICAOIdentifier.getText(), "KOSU");
    EXPECT_EQ(airport.mName.getLength(), 40);
    EXPECT_STREQ(airport.mCountry.getText(), "CAN");
    EXPECT_STREQ(airport.mState.getText(), "OH");
    EXPECT_EQ(airport.mCounty.getLength(), 20);
    EXPECT_EQ(airport.mAirportType, 3);
    EXPECT_EQ(airport.mOwnership, 4);
    EXPECT_EQ(airport.mUsage, 2);
    EXPECT_EQ(airport.mRegion, 7);
    EXPECT_STREQ(airport.mNotamFacility.getText(), "NOTAMFAC");
    EXPECT_STREQ(airport.mFSSIdentifier.getText(), "FSSID");
    EXPECT_DOUBLE_EQ(airport.mPatternAltitude, 1800.0);
    // Byte 182 is not a flag of the record: bit 4 stays clear.
    EXPECT_EQ(airport.mServiceFlags, kAirportFSS | kAirportATC | kAirportSegmentedCircle | kAirportCustoms);
    EXPECT_EQ(airport.mFuelTypes, 100);
    EXPECT_EQ(airport.mMilitaryOperations, 109);
    EXPECT_EQ(airport.mAttendanceFlags, 0x30000006);
    EXPECT_EQ(airport.mLightingFlags, 2);
    EXPECT_EQ(airport.mCategory, -3);
    EXPECT_TRUE(airport.mSearchFlag);
    EXPECT_EQ(airport.GetElevation(), 905.0);
    EXPECT_EQ(airport.GetPosition(), SPosition(kLatitude, kLongitude, 905.0, 1));
    EXPECT_EQ(airport.GetDetailLevel(), 0);
    EXPECT_EQ(airport.GetType(), STag('airp'));
    EXPECT_TRUE(airport.TestGestalt(kGestaltVisible));

    // A region code that is not recognised gives region 0, where "ANM" above gives 7.
    nav_tables::CRecord unknown = nav_tables::airport("A00043", "XYZ", "", kLatitude, kLongitude);
    unknown.text(121, "XYZ");
    EXPECT_EQ(CAirport(unknown.as<SAirportRecord>()).mRegion, 0);
}

TEST_F(AirportTest, LookupByKeyFaaAndIcao)
{
    tables.add(tables.airports, nav_tables::airport("A00001", "OSU", "KOSU", kLatitude, kLongitude));
    tables.add(tables.airports, nav_tables::airport("A00002", "", "EGLL", kLatitude + 100, kLongitude));
    tables.add(tables.runways, northRunway("A00001", "R1", 5000, kSurfaceAsphalt, "36", "18"));
    tables.write(folder);
    struct Case {
        const char* text;
        bool byKey;
        const char* key;
        int runways;
    };
    // With byKey set the text is compared with the record key alone, so "OSU" finds nothing that
    // way, although it is a valid FAA identifier. Without it both identifiers are tried: "EGLL"
    // matches through the ICAO field, as that airport has no FAA one.
    const Case cases[] = {{"A00001", true, "A00001", 1}, {"OSU", false, "A00001", 1}, {"EGLL", false, "A00002", 0},
                          {"OSU", true, "", 0},          {"NONE", false, "", 0}};
    for (const Case& c : cases) {
        StringList runwayKeys;
        // The list receives one key for each runway loaded, and stays empty when the lookup fails.
        // A failed lookup leaves a usable airport with an empty key, so callers have to test the
        // key.
        CAirport airport(c.text, c.byKey, &runwayKeys);
        EXPECT_STREQ(airport.GetKey().getText(), c.key) << c.text;
        EXPECT_EQ(airport.GetRunwayCount(), c.runways) << c.text;
        EXPECT_EQ(runwayKeys.count(), c.runways) << c.text;
        // This holds for the failed lookups too, so the country starts as "USA" before a record is
        // read.
        EXPECT_STREQ(airport.mCountry.getText(), "USA");
    }
}

// The primary runway is settled while runways are taken in load order, each newcomer against the
// current choice. A shorter newcomer can win through an ILS or a paved surface, and a longer one
// can replace an ILS-equipped choice. The order of the rows in a case is therefore part of the
// case.
TEST_F(AirportTest, RunwayChoice)
{
    struct Case {
        const char* key;
        std::vector<nav_tables::CRecord> runways;
        const char* longest;
        const char* primary;
    };
    // An ILS row names an airport and a runway end. "01" also occurs at A1 and A3, but this
    // equipment belongs to A4 and must not count for them.
    tables.add(tables.ils, nav_tables::ils("I1", "A2", "09", kILSLocalizer, 110.3, kLatitude, kLongitude));
    tables.add(tables.ils, nav_tables::ils("I2", "A4", "01", kILSLocalizer, 110.5, kLatitude, kLongitude));
    const Case cases[] = {
        // Equal lengths: the first stays longest and primary.
        {"A1", {northRunway("A1", "A1R1", 5000, kSurfaceAsphalt, "36", "18"),
                northRunway("A1", "A1R2", 5000, kSurfaceAsphalt, "01", "19", 500)}, "A1R1", "A1R1"},
        // A runway with an ILS beats a longer one without.
        {"A2", {northRunway("A2", "A2R1", 9000, kSurfaceAsphalt, "36", "18"),
                northRunway("A2", "A2R2", 4000, kSurfaceAsphalt, "09", "27", 500)}, "A2R1", "A2R2"},
        // A paved runway beats a longer turf one.
        {"A3", {northRunway("A3", "A3R1", 9000, kSurfaceTurf, "36", "18"),
                northRunway("A3", "A3R2", 3000, kSurfaceConcrete, "01", "19", 500)}, "A3R1", "A3R2"},
        // A longer runway without an ILS replaces an ILS-equipped primary.
        {"A4", {northRunway("A4", "A4R1", 4000, kSurfaceAsphalt, "01", "19"),
                northRunway("A4", "A4R2", 9000, kSurfaceAsphalt, "36", "18", 500)}, "A4R2", "A4R2"},
    };
    // The rows of all cases go into shared tables that are written once, so the runway filter by
    // airport key is tested along the way.
    for (const Case& c : cases) {
        tables.add(tables.airports, nav_tables::airport(c.key, c.key, "", kLatitude, kLongitude));
        for (const auto& r : c.runways) tables.add(tables.runways, r);
    }
    tables.write(folder);
    for (const Case& c : cases) {
        CAirport airport(c.key, true);
        // This stops the test before the runway pointers below are followed.
        ASSERT_EQ(airport.GetRunwayCount(), 2) << c.key;
        EXPECT_STREQ(airport.GetLongestRunway()->runwayKey.getText(), c.longest) << c.key;
        EXPECT_STREQ(airport.GetPrimaryRunway()->runwayKey.getText(), c.primary) << c.key;
        // Sorted shortest first, equal lengths in load order.
        EXPECT_LE(airport.GetRunways().first()->length, airport.GetRunways().last()->length);
    }
}

TEST_F(AirportTest, RunwayWithoutEndsIsPlacedFromTheReferencePoint)
{
    tables.add(tables.airports, nav_tables::airport("A1", "AAA", "", kLatitude, kLongitude));
    // Both ends have zero coordinates, which stand for no known position, so the airport has to
    // work the places out from its own reference point, the length and the headings.
    tables.add(tables.runways, nav_tables::runway("A1", "R1", 9001, 150, kSurfaceAsphalt, {"36", 0, 0, 0.0},
                                                  {"18", 0, 0, 180.0}));
    tables.write(folder);
    CAirport airport("A1", true);
    ASSERT_EQ(airport.GetRunwayCount(), 1);
    const CRunway& runway = *airport.GetRunways().first();
    // The base end lies half the length (4500 ft, halved as integer feet)
    // along the reciprocal end's heading: south.
    EXPECT_NEAR(runway.GetBaseEnd().position.latitude, northOf(-4500), 0.05);
    EXPECT_NEAR(runway.GetReciprocalEnd().position.latitude, northOf(4500), 0.05);
    EXPECT_NEAR(runway.GetBaseEnd().position.longitude.value(), kLongitude, 0.01);
    EXPECT_TRUE(airport.HasPlacedRunway());
    // The area covers the runway: its ends lie inside, beyond them is outside.
    EXPECT_TRUE(airport.Contains(SPosition(northOf(4000), kLongitude, 0.0)));
    EXPECT_FALSE(airport.Contains(SPosition(northOf(9000), kLongitude, 0.0)));
}

// Four rows leave two facilities: "DEAD" has frequency zero and "OTHER" belongs to airport A2.
// "GROUND" comes first although "TOWER" was added before it.
TEST_F(AirportTest, FacilitiesFromTheCommTableInNameOrder)
{
    tables.add(tables.airports, nav_tables::airport("A1", "AAA", "", kLatitude, kLongitude));
    tables.add(tables.comms, nav_tables::comm("C1", "A1", "TOWER", kCommTower, 118.3, kLatitude, kLongitude));
    tables.add(tables.comms, nav_tables::comm("C2", "A1", "GROUND", 0x004, 121.9, kLatitude, kLongitude));
    tables.add(tables.comms, nav_tables::comm("C3", "A1", "DEAD", 0x002, 0.0, kLatitude, kLongitude));
    tables.add(tables.comms, nav_tables::comm("C4", "A2", "OTHER", 0x002, 122.0, kLatitude, kLongitude));
    tables.write(folder);
    CAirport airport("A1", true);
    ASSERT_EQ(airport.GetComms().count(), 2);
    EXPECT_STREQ(airport.GetComms().first()->GetName().getText(), "GROUND");
    EXPECT_STREQ(airport.GetComms().last()->GetName().getText(), "TOWER");
    CComm found;
    // One shared bit in the type mask is enough for a match. The copy that comes back carries the
    // whole requested mask, not just the type stored in the row, so its type cannot be used to
    // learn what the facility really offers.
    ASSERT_TRUE(airport.GetComm(kCommTower | 0x800, found));
    EXPECT_STREQ(found.GetName().getText(), "TOWER");
    EXPECT_EQ(found.GetType(), kCommTower | 0x800);
    EXPECT_FALSE(airport.GetComm(0x040, found));
}

TEST_F(AirportTest, SurfaceUnderAPoint)
{
    struct Case {
        int32_t runwaySurface;
        int32_t groundType;
    };
    // Concrete, asphalt, turf and dirt give 0 to 3, and gravel gives 1 like asphalt. Adding the
    // grooved bit to concrete changes the result from 0 to 1, so the extra bits of a surface value
    // matter here.
    const Case cases[] = {{kSurfaceConcrete, 0}, {kSurfaceAsphalt, 1}, {kSurfaceTurf, 2},
                          {kSurfaceDirt, 3},     {kSurfaceGravel, 1},  {kSurfaceConcrete | kSurfaceGrooved, 1}};
    for (const Case& c : cases) {
        CAirport airport;
        airport.SetPosition(SPosition(kLatitude, kLongitude, 0.0));
        // The airport key is left empty because the runway is handed to its airport directly and
        // is not looked up in a table.
        airport.AddRunway(new CRunway(&airport, northRunway("", "R", 6000, c.runwaySurface, "36", "18")
                                                    .as<SRunwayRecord>()));
        // The area is rebuilt after the runway is added, so that it covers the runway before
        // points are tested.
        airport.UpdateExtents();
        // The start value is none of the ground types, so a call that returned true without
        // setting the surface would be noticed.
        int32_t surface = -1;
        EXPECT_TRUE(airport.GetSurfaceAt(SPosition(northOf(1000), kLongitude, 0.0), surface));
        EXPECT_EQ(surface, c.groundType) << c.runwaySurface;
        // The same distance north but 400 feet to the side is off the runway, and the call reports
        // that by its result.
        EXPECT_FALSE(airport.GetSurfaceAt(SPosition(northOf(1000), eastOf(400), 0.0), surface));
    }
}

// ---- lighting and attendance ----

CVRKTime gFakeNow;
// A lambda without captures cannot read a test's local variables, so the fake values handed out by
// the hooks live at namespace scope.
int32_t gFakeLighting = 1;

TEST_F(AirportTest, AttendanceAgainstTheSituationsDate)
{
    gNavSituationHooks.timeOfDay = [](CVRKTime& out) {
        out = gFakeNow;
        return true;
    };
    // Wednesday 7 July 2021: month bit 2 << 7, weekday bit 65536 << 4.
    const int32_t july = 2 << 7, wednesday = 65536 << 4, june = 2 << 6;
    struct Case {
        int32_t flags;
        int hour;
        int startHour, endHour;
        bool attended;
    };
    // Month and weekday must both match, and one of the two attendance modes must be set as well:
    // the third case has the right date and hour but no mode, and fails. All-day attendance
    // ignores the hours. When the start is later than the end the period runs over midnight, so 22
    // to 6 includes 23 and 3 but not 12.
    const Case cases[] = {
        {0, 12, 0, 0, false},
        {july | wednesday | kAttendedAllDay, 3, 0, 0, true},
        {july | wednesday, 12, 8, 17, false},
        {june | wednesday | kAttendedAllDay, 12, 0, 0, false},
        {july | (65536 << 5) | kAttendedAllDay, 12, 0, 0, false},
        {july | wednesday | kAttendedHours, 12, 8, 17, true},
        {july | wednesday | kAttendedHours, 20, 8, 17, false},
        {july | wednesday | kAttendedHours, 23, 22, 6, true},
        {july | wednesday | kAttendedHours, 3, 22, 6, true},
        {july | wednesday | kAttendedHours, 12, 22, 6, false},
    };
    for (const Case& c : cases) {
        gFakeNow = CVRKTime();
        gFakeNow.SetDate(7, 7, 2021);
        gFakeNow.SetTime(c.hour, 0, 0, 0);
        // The weekday bit is 65536 shifted by this number, so Wednesday being 4 is what makes the
        // flags in the table fit the date.
        ASSERT_EQ(gFakeNow.GetDayOfWeek(), 4);
        CAirport airport;
        airport.mAttendanceFlags = c.flags;
        CVRKTime start, end;
        start.SetTimeFromSeconds(static_cast<uint32_t>(c.startHour * 3600));
        end.SetTimeFromSeconds(static_cast<uint32_t>(c.endHour * 3600));
        airport.mAttendanceHours.Set(start, end);
        EXPECT_EQ(airport.IsAttended(), c.attended) << std::hex << c.flags << std::dec << " at " << c.hour;
    }
}

TEST_F(AirportTest, LightingFlags)
{
    gNavSituationHooks.lightingState = [] { return gFakeLighting; };
    gNavSituationHooks.timeOfDay = [](CVRKTime& out) {
        out = CVRKTime();
        out.SetDate(7, 7, 2021);
        return true;
    };
    // The month and weekday bits fit the date the hook returns. All-day attendance is used so that
    // the time of day plays no part.
    const int32_t attendedNow = (2 << 7) | (65536 << 4) | kAttendedAllDay;
    struct Case {
        int32_t flags;
        int32_t attendance;
        int32_t lighting;
        int32_t pilotMinutes;
        bool on;
    };
    // With no flags the lighting state decides: 1 gives off and 2 gives on. The flags override it
    // both ways: an attended airport is lit in state 1, while an unattended or pilot-controlled
    // one stays dark in state 2 until its own condition is met.
    const Case cases[] = {
        {0, 0, 1, 0, false}, {0, 0, 2, 0, true},  {kLightsAlwaysOn, 0, 1, 0, true},
        {kLightsWhenAttended, attendedNow, 1, 0, true}, {kLightsWhenAttended, 0, 2, 0, false},
        {kLightsPilotControlled, 0, 2, 0, false}, {kLightsPilotControlled, 0, 1, 5, true},
    };
    for (const Case& c : cases) {
        gFakeLighting = c.lighting;
        CAirport airport;
        airport.mLightingFlags = c.flags;
        airport.mAttendanceFlags = c.attendance;
        // The lighting flags have to be set before this call, since an airport without pilot
        // control ignores it.
        if (c.pilotMinutes) airport.SetPilotLighting(c.pilotMinutes, 2);
        EXPECT_EQ(airport.AreLightsOn(), c.on) << c.flags << " " << c.lighting;
        airport.AddRunway(new CRunway(&airport));
        // The airport's answer is copied into its runways at this call, so a runway's lightsOn is
        // only as fresh as the last update.
        airport.UpdateRunwayLighting();
        EXPECT_EQ(airport.GetRunways().first()->lightsOn, c.on ? 1 : 0);
    }
}

TEST_F(AirportTest, PilotLightingCountsDownWithTheFrameTime)
{
    float seconds = 30.0f;
    // The hook cannot capture the local variable, so it reads it through a static pointer.
    // Changing seconds then changes the next frame's length, and the fixture drops the hook before
    // the pointer could be followed to a dead variable.
    static float* frame = nullptr;
    frame = &seconds;
    gNavSituationHooks.frameSeconds = [] { return *frame; };
    CAirport airport;
    airport.mLightingFlags = kLightsPilotControlled;
    airport.UpdateExtents();
    EXPECT_TRUE(airport.TestGestalt(kGestaltSimulated));
    EXPECT_TRUE(airport.HasPilotControlledLighting());
    airport.SetPilotLighting(1, 3);
    // The remaining time is kept in units of 1/65536 second: one minute is 60 * 65536 = 3932160.
    EXPECT_EQ(airport.mPilotLightingTime, 3932160);
    EXPECT_EQ(airport.GetPilotLightingLevel(), 3);
    // Thirty of the sixty seconds pass and the level holds. It does not fade with the remaining
    // time.
    airport.Simulate();
    EXPECT_EQ(airport.GetPilotLightingLevel(), 3);
    seconds = 31.0f;
    // Another 31 seconds overshoot the remaining 30. The time stops at zero instead of going
    // negative, and the level is cleared with it, which turns the lights off.
    airport.Simulate();
    EXPECT_EQ(airport.mPilotLightingTime, 0);
    EXPECT_EQ(airport.GetPilotLightingLevel(), 0);
    EXPECT_FALSE(airport.AreLightsOn());

    CAirport plain;
    // Without the pilot-controlled flag the request has no effect.
    plain.SetPilotLighting(1, 3);
    EXPECT_EQ(plain.GetPilotLightingLevel(), 0);
    EXPECT_FALSE(plain.HasPilotControlledLighting());
}

// ---- frame queues ----

std::vector<std::string> gLogged;

TEST_F(AirportTest, QueuesDropTheirExtraItems)
{
    gLogged.clear();
    RunwayLogFn previous = gRunwayLog;
    // The log function is replaced to collect the lines and is put back before the first ASSERT
    // below, because a failing ASSERT leaves the test at once and would keep the replacement
    // installed.
    gRunwayLog = [](const char* line) { gLogged.emplace_back(line); };
    CAirport airport;
    airport.mKey = "A77";
    // The second frame overflows both queues again, yet one line is expected in total. Clearing
    // the queues therefore resets their counts but does not allow a second report.
    for (int frame = 0; frame < 2; ++frame) {
        for (int i = 0; i < 300; ++i) airport.AddDisplayItem(nullptr);
        EXPECT_EQ(airport.GetDisplayItemCount(), CAirport::kMaxDisplayItems);
        for (int i = 0; i < 120; ++i) airport.AddTaxiArrow(SPosition(), SPosition());
        EXPECT_EQ(airport.GetTaxiArrowCount(), CAirport::kMaxTaxiArrows);
        airport.ClearFrameQueues();
        EXPECT_EQ(airport.GetDisplayItemCount(), 0);
        EXPECT_EQ(airport.GetTaxiArrowCount(), 0);
    }
    gRunwayLog = previous;
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_NE(gLogged[0].find("A77"), std::string::npos);
}

// ---- streams ----

TEST_F(AirportTest, SituationStreamRoundTripThroughTheFactory)
{
    // The types have to be registered before the factory can make an airport from its tag.
    registerWorldObjectTypes();
    CZavInstance factory;
    CAirport airport;
    airport.SetPosition(SPosition(kLatitude, kLongitude, 0.0, 1));
    airport.mFAAIdentifier = "OSU";
    airport.mName = "Ohio State";
    airport.mCity = "Columbus";
    airport.mRegion = 4;
    airport.mServiceFlags = kAirportFSS | kAirportCustoms | kAirportSegmentedCircle;
    airport.mFSSIdentifier = "DAY";
    airport.mFuelTypes = 6;
    airport.mUnicom[2] = 122.95f;
    airport.mCTAF = 118.8f;
    airport.mLightingFlags = kLightsWhenAttended;
    airport.mBasedAircraft = 42;
    airport.AddRunway(new CRunway(&airport, northRunway("", "R1", 6000, kSurfaceAsphalt, "36", "18")
                                                .as<SRunwayRecord>()));
    // This runway has no ends, so the stream leaves it out and one runway comes back from the two
    // added.
    airport.AddRunway(new CRunway(&airport));
    const std::string text = nav_test::writeToStream(airport, STag('levl'));
    for (const char* line : {"<fcid> ---- airport facility ID ----", "<city> ---- city ----",
                             "<regn> ---- region ----", "<fssf> ---- flight service station available ----",
                             "<cust> ---- customs entry airport ----", "<rnwy> ---- runway object ----"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("<stat>"), std::string::npos);
    EXPECT_EQ(text.find("<notd>"), std::string::npos);
    // Only the runway with both ends is written.
    EXPECT_EQ(text.find("<rnwy>"), text.rfind("<rnwy>"));

    // The factory returns a general object that the test owns. The cast proves that the tag 'airp'
    // produced an airport, and back is valid only as long as made holds it.
    std::unique_ptr<CStreamableObject> made(factory.CreateInstance('wobj', 'airp'));
    auto* back = dynamic_cast<CAirport*>(made.get());
    ASSERT_NE(back, nullptr);
    // The stream is given a pointer to writable bytes, so the constant text is copied. The copy
    // must outlive the stream that reads from it.
    std::string bytes = text;
    CMemoryStream in(bytes.data(), static_cast<int32_t>(bytes.size()), STag('levl'), true, kTextStream);
    back->ReadObject(in, true);
    EXPECT_STREQ(back->mFAAIdentifier.getText(), "OSU");
    EXPECT_STREQ(back->mName.getText(), "Ohio State");
    EXPECT_STREQ(back->mCity.getText(), "Columbus");
    EXPECT_STREQ(back->mCountry.getText(), "USA");
    EXPECT_EQ(back->mRegion, 4);
    EXPECT_EQ(back->mServiceFlags, airport.mServiceFlags);
    EXPECT_STREQ(back->mFSSIdentifier.getText(), "DAY");
    EXPECT_EQ(back->mFuelTypes, 6);
    EXPECT_FLOAT_EQ(back->mUnicom[2], 122.95f);
    EXPECT_FLOAT_EQ(back->mCTAF, 118.8f);
    EXPECT_EQ(back->mLightingFlags, kLightsWhenAttended);
    EXPECT_EQ(back->mBasedAircraft, 42);
    EXPECT_EQ(back->GetPosition(), airport.GetPosition());
    ASSERT_EQ(back->GetRunwayCount(), 1);
    EXPECT_FLOAT_EQ(back->GetRunways().first()->length, 6000.0f);
    // The runway refers to the airport it was read into, not to the one that was written.
    EXPECT_EQ(back->GetRunways().first()->GetAirport(), back);
    // The area was rebuilt after reading.
    EXPECT_TRUE(back->Contains(SPosition(northOf(2000), kLongitude, 0.0)));

    // The same airport written to a 'scen' stream leaves out its facility fields and runways, so
    // what is stored depends on the stream's type.
    const std::string other = nav_test::writeToStream(airport, STag('scen'));
    EXPECT_EQ(other.find("<fcid>"), std::string::npos) << other;
    EXPECT_EQ(other.find("<rnwy>"), std::string::npos) << other;
}

TEST_F(AirportTest, ClonesCopyRunwaysAndFacilities)
{
    tables.add(tables.airports, nav_tables::airport("A1", "AAA", "KAAA", kLatitude, kLongitude));
    tables.add(tables.runways, northRunway("A1", "R1", 6000, kSurfaceAsphalt, "36", "18"));
    tables.add(tables.comms, nav_tables::comm("C1", "A1", "TOWER", kCommTower, 118.3, kLatitude, kLongitude));
    tables.write(folder);
    CAirport airport("A1", true);
    airport.mAttendanceFlags = 77;
    airport.SetPilotLighting(2, 1);
    // Clone returns an object the caller has to delete, hence the owning pointer.
    std::unique_ptr<CAirport> copy(static_cast<CAirport*>(airport.Clone()));
    EXPECT_STREQ(copy->GetKey().getText(), "A1");
    EXPECT_STREQ(copy->mICAOIdentifier.getText(), "KAAA");
    EXPECT_EQ(copy->mAttendanceFlags, 77);
    EXPECT_EQ(copy->mPilotLightingTime, airport.mPilotLightingTime);
    ASSERT_EQ(copy->GetRunwayCount(), 1);
    // The runway is a separate object whose airport is the clone. Sharing it would leave the clone
    // with a runway tied to the source.
    EXPECT_NE(copy->GetRunways().first(), airport.GetRunways().first());
    EXPECT_EQ(copy->GetRunways().first()->GetAirport(), copy.get());
    ASSERT_EQ(copy->GetComms().count(), 1);
    EXPECT_NE(copy->GetComms().first(), airport.GetComms().first());
    // The references are not copied.
    EXPECT_EQ(copy->GetPrimaryRunway(), nullptr);
    // The corners are carried over, so the clone's area is valid without a further call to
    // UpdateExtents. The primary runway is null in a clone, so code that uses one must check for
    // that.
    EXPECT_EQ(copy->GetSouthWestCorner(), airport.GetSouthWestCorner());
}

}  // namespace

// Stations the receivers find in the loaded navigation data: the nearer of a
// navaid and an ILS, the records of an ILS runway in table "ils", the
// recheck after a nautical mile and the RNAV read-outs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation_fixture.h"
#include "sim/vehicle/vehicle.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::northOf;

// Feet in a nautical mile, for placing stations and aircraft along the meridian.
constexpr double kFeetPerNm = 6076.0;

// Makes a station on the fixture's meridian. The caller adds it to a navigation list, whose
// deleteElements() later frees it. The range is in nautical miles: with 40 a receiver 40.5 miles
// away finds nothing.
CNavaid* navaid(const char* key, int32_t type, double frequency, double latitude, float range = 40.0f)
{
    auto* station = new CNavaid;
    station->SetKey(VRKStr(key));
    station->SetType(type);
    station->SetFrequency(frequency);
    station->SetPosition(SPosition(latitude, kLongitude, 0.0));
    station->SetRange(range);
    return station;
}

// The airport key and runway identifier here are the ones the records for "KXYZ" and "09" carry in
// the runway test, which is how those records are matched to this station. Ownership goes to the
// ILS list it is added to.
CILS* localizer(double frequency, double latitude)
{
    auto* ils = new CILS;
    ils->SetKey(VRKStr("IXYZ"));
    ils->SetAirportKey(VRKStr("KXYZ"));
    ils->SetRunwayIdentifier(VRKStr("09"));
    ils->SetType(kILSLocalizer);
    ils->SetFrequency(frequency);
    ils->SetPosition(SPosition(latitude, kLongitude, 0.0));
    ils->SetRange(18.0f);
    return ils;
}

// The program's navigation data for the test, an aircraft over it.
class RadioStationsTest : public nav_test::NavigationTest {
protected:
    // The old manager is already saved by the initializer of the member "previous" when this body
    // replaces it. The destructor body puts it back before the member "navigation" is destroyed,
    // so the global does not point to a dead manager.
    RadioStationsTest() { gNavDataManager = &navigation; }
    ~RadioStationsTest() override { gNavDataManager = previous; }

    // Only the latitude changes, so distances between aircraft and stations are plain differences
    // along the meridian.
    void placeAircraft(double feetNorth, double altitude = 1000.0)
    {
        vehicle.SetPosition(SPosition(northOf(feetNorth), kLongitude, altitude));
    }

    CNavDataManager* previous = gNavDataManager;
    CNavDataManager navigation;
    CVehicle vehicle;
};

// A receiver that counts its rechecks.
class CountingNavRadio : public CNavRadio {
public:
    explicit CountingNavRadio(CVehicle* vehicle) : CNavRadio(vehicle, STag('navi')) { }
    // Update() reaches this override through the virtual call, so each recheck is counted and the
    // real search still runs.
    bool RecheckStation() override
    {
        ++rechecks;
        return CNavRadio::RecheckStation();
    }
    int rechecks = 0;
};

TEST_F(RadioStationsTest, AnILSAtTheSameDistanceAsANavaidIsTaken)
{
    struct Case {
        double navaidFeetNorth;
        STag expected;
    };
    // The aircraft is 5 nm north of the localizer.
    const Case cases[] = {{0.0, STag('nils')}, {kFeetPerNm, STag('naid')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.getText());
        navigation.GetNavaids().deleteElements();
        navigation.GetILSList().deleteElements();
        navigation.GetNavaids().add(navaid("VXYZ", 0x1, 110.3, northOf(c.navaidFeetNorth)));
        navigation.GetILSList().add(localizer(110.3, kLatitude));
        placeAircraft(5.0 * kFeetPerNm);
        CNavRadio radio(&vehicle, STag('navi'));
        EXPECT_EQ(radio.SetFrequency(110.3), 110.3);
        ASSERT_NE(radio.GetStation(), nullptr);
        EXPECT_EQ(radio.GetStation()->GetObjectType(), c.expected);
        const bool ils = c.expected == STag('nils');
        EXPECT_EQ(radio.GetStationILS(), ils ? radio.GetStation() : nullptr);
        EXPECT_TRUE(radio.IsTunedTo(110.3));
        // The comparison is exact: even a difference of 1e-12, which a double can still hold at
        // this size, counts as another frequency.
        EXPECT_FALSE(radio.IsTunedTo(110.3 + 1e-12));
    }
}

TEST_F(RadioStationsTest, TheRunwaysRecordsCompleteAnILSStation)
{
    auto ils = nav_tables::ilsTable();
    // The 128 record is expected as the radio's ILS record, and 2048, 1024 and 512 as the first
    // three beacons, in that order whatever their order in the table.
    const int32_t kinds[] = {128, 16, 2048, 1024, 512};
    for (int32_t kind : kinds)
        nav_test::addRecord(ils, nav_test::ilsRecord("IXYZ", "KXYZ", "09", kind, kLatitude, kLongitude, 110.3).record);
    // Another runway's marker stays out.
    nav_test::addRecord(ils, nav_test::ilsRecord("IXYW", "KXYZ", "27", 256, kLatitude, kLongitude, 110.5).record);
    writeTables(nav_tables::runwayTable(), ils);
    navigation.GetILSList().add(localizer(110.3, kLatitude));
    placeAircraft(5.0 * kFeetPerNm);

    CNavRadio radio(&vehicle, STag('navi'));
    ASSERT_EQ(radio.SetFrequency(110.3), 110.3);
    ASSERT_NE(radio.GetStationILS(), nullptr);
    ASSERT_NE(radio.GetILSRecord(), nullptr);
    EXPECT_EQ(radio.GetILSRecord()->GetType(), 128);
    CILS* beacons[4] = {};
    // The fourth slot stays null although the table has a 256 record, because that one belongs to
    // runway 27. The null tests below turn a missing beacon into a failed comparison instead of a
    // crash.
    radio.GetBeaconRecords(&beacons[0], &beacons[1], &beacons[2], &beacons[3]);
    EXPECT_EQ(beacons[0] ? beacons[0]->GetType() : 0, 2048);
    EXPECT_EQ(beacons[1] ? beacons[1]->GetType() : 0, 1024);
    EXPECT_EQ(beacons[2] ? beacons[2]->GetType() : 0, 512);
    EXPECT_EQ(beacons[3], nullptr);
    EXPECT_TRUE(radio.GetStation()->HasDME());

    // A copy holds records of its own.
    CNavRadio copy(&vehicle, STag('navi'));
    copy = radio;
    ASSERT_NE(copy.GetStation(), nullptr);
    EXPECT_NE(copy.GetStation(), radio.GetStation());
    // The copy's ILS pointer must lead to the copy's own station. Were it still the source's, it
    // would be left behind when the source releases its station.
    EXPECT_EQ(copy.GetStationILS(), copy.GetStation());
    ASSERT_NE(copy.GetILSRecord(), nullptr);
    EXPECT_NE(copy.GetILSRecord(), radio.GetILSRecord());

    radio.ReleaseStation();
    EXPECT_EQ(radio.GetStation(), nullptr);
    EXPECT_EQ(radio.GetStationILS(), nullptr);
    EXPECT_EQ(radio.GetILSRecord(), nullptr);
}

TEST_F(RadioStationsTest, AStationOutOfRangeIsFoundAgainAfterANauticalMile)
{
    navigation.GetNavaids().add(navaid("VXYZ", 0x1, 113.9, kLatitude, 40.0f));
    placeAircraft(41.0 * kFeetPerNm);
    CountingNavRadio radio(&vehicle);
    // At 41 nm the station is beyond its range of 40, and the return value 0 says that none was
    // found. The radio still keeps 113.9 as its frequency, which lets a later recheck find the
    // station.
    EXPECT_EQ(radio.SetFrequency(113.9), 0.0);
    EXPECT_FALSE(radio.HasStation());

    // The check position starts at 0: the first update rechecks.
    placeAircraft(40.5 * kFeetPerNm);
    radio.Update(1.0);
    EXPECT_EQ(radio.rechecks, 1);
    EXPECT_FALSE(radio.HasStation());
    // Within range now, but less than a mile from the last check.
    placeAircraft(40.5 * kFeetPerNm - 5000.0);
    radio.Update(1.0);
    EXPECT_EQ(radio.rechecks, 1);
    EXPECT_FALSE(radio.HasStation());
    // The mile is measured from the last check, not the last update: this is 1700 feet from the
    // previous position but 6700 from the checked one, more than the 6076 needed.
    placeAircraft(40.5 * kFeetPerNm - 6700.0);
    radio.Update(1.0);
    EXPECT_EQ(radio.rechecks, 2);
    EXPECT_TRUE(radio.HasStation());
    EXPECT_NEAR(radio.GetFrequency(0), 113.9, 1e-9);
}

TEST_F(RadioStationsTest, AnotherStationOnTheFrequencyReplacesTheOneHeld)
{
    navigation.GetNavaids().add(navaid("VFAR", 0x1, 113.9, northOf(-20.0 * kFeetPerNm)));
    placeAircraft(0.0);
    CNavRadio radio(&vehicle, STag('navi'));
    radio.SetFrequency(113.9);
    ASSERT_TRUE(radio.HasStation());
    EXPECT_EQ(radio.GetStation()->GetKey(), VRKStr("VFAR"));
    // VFAR is 20 nm away and still in range; the new station is 2 nm away, so the nearer one takes
    // over. The recheck is called directly, since the aircraft does not move.
    navigation.GetNavaids().add(navaid("VNEW", 0x1, 113.9, northOf(2.0 * kFeetPerNm)));
    EXPECT_TRUE(radio.RecheckStation());
    EXPECT_EQ(radio.GetStation()->GetKey(), VRKStr("VNEW"));
}

TEST_F(RadioStationsTest, TheDirectionFinderTakesOnlyBeaconsAtAnyDistance)
{
    navigation.GetNavaids().add(navaid("VXYZ", 0x1, 350.0, kLatitude));
    // The beacon lies 300 nm away with a range of 25 and is still chosen over the other type right
    // under the aircraft.
    navigation.GetNavaids().add(navaid("NXYZ", 0x8, 350.0, northOf(-300.0 * kFeetPerNm), 25.0f));
    placeAircraft(0.0);
    CAutoDirectionFinder adf(&vehicle);
    EXPECT_EQ(adf.SetFrequency(350.0), 350.0);
    ASSERT_NE(adf.GetStation(), nullptr);
    EXPECT_EQ(adf.GetStation()->GetKey(), VRKStr("NXYZ"));
    EXPECT_EQ(adf.SetFrequency(351.0), 0.0);
    EXPECT_EQ(adf.GetStation(), nullptr);
    // A search that finds nothing drops the station held before but keeps the new frequency.
    EXPECT_EQ(adf.GetFrequency(0), 351.0);
}

TEST_F(RadioStationsTest, TheRNavReadOutsOfAStationWithDME)
{
    struct Case {
        int32_t type;
        double feetNorth[3];
        const char* distance;
        const char* speed;
        const char* time;
    };
    // 318 arc seconds of latitude are 5.3 minutes, or about 5.3 nm, shown as "05.3". The far
    // distance of 150.7 shows as "150": whole miles, cut and not rounded.
    const double close = 318.0 * nav_test::kFeetPerArcSecond;
    const double far = 150.7 * kFeetPerNm;
    // The speed is 250 * 3600 / 6076 = 148.1 knots, and 5.3 nm at that speed take 2.15 minutes,
    // shown as "02". Without movement the time reads "99". Type 0x01 lacks the 0x10 bit of the
    // other rows and gets dashes throughout.
    const Case cases[] = {
        // Closing on the station at 250 ft a second: 148 kt, 2 minutes.
        {0x11, {close + 500.0, close + 250.0, close}, "05.3", "148", "02"},
        // Going away reads the same speed.
        {0x11, {close - 500.0, close - 250.0, close}, "05.3", "148", "02"},
        {0x11, {far, far, far}, "150", "000", "99"},
        {0x01, {close + 500.0, close + 250.0, close}, "---", "---", "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.distance) + " " + std::to_string(c.type));
        navigation.GetNavaids().deleteElements();
        navigation.GetNavaids().add(navaid("VXYZ", c.type, 113.9, kLatitude, 200.0f));
        CRNavRadio radio(&vehicle);
        // Tuning happens at the first position, and the loop's first update is at the same place;
        // the two after it each move 250 feet in one second. Altitude 0 matches the station's, so
        // height adds nothing to the distance.
        placeAircraft(c.feetNorth[0], 0.0);
        radio.SetFrequency(113.9);
        ASSERT_TRUE(radio.HasStation());
        for (double feet : c.feetNorth) {
            placeAircraft(feet, 0.0);
            radio.Update(1.0);
        }
        VRKStr distance, speed, time;
        radio.GetDistanceText(distance);
        radio.GetSpeedText(speed);
        radio.GetTimeText(time);
        EXPECT_STREQ(distance.getText(), c.distance);
        EXPECT_STREQ(speed.getText(), c.speed);
        EXPECT_STREQ(time.getText(), c.time);
    }
}

} // namespace

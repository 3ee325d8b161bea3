// The automatic tuning of a com radio: the service menus on the ground and
// in the air, choices outside the menu, and the nearest facilities with the
// large-airport rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atc/atc_window.h"
#include "atc/atc_windows_fixture.h"
#include "atc/tune_to_atc.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/objects/event_message.h"
#include "scenery/airports/runway.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation_fixture.h"
#include "sim/vehicle/vehicle.h"
#include "support/joined_text.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;

// An airplane at a height above its ground.
class TunedVehicle : public CVehicle {
public:
    // The ground is lowered rather than the vehicle raised: a height of 51 puts the ground at -51,
    // below a vehicle whose own position is left alone.
    explicit TunedVehicle(double height) { groundHeight = -height; }
};

// Answers the tuner as the menu window would, with the choice as the message's integer. The result
// is 1 when the tuner takes the choice and 0 when it ignores it.
int sendChoice(CTuneToATC& tuner, int32_t choice)
{
    EventMessage message;
    message.SetInt(choice);
    return tuner.ReceiveMessage('none', 'atcw', &message);
}

// Null both when no window has the tag and when the window found is of another class, so callers
// can use it to test that no menu is open.
CATCWindow* openMenu()
{
    return dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag)));
}

class TuneToATCTest : public atc_test::ATCWindowTest {
protected:
    // The tuner opens its menu only with the radio powered, so the tests start with the circuit
    // on, and the one about a dead radio switches it off again.
    TuneToATCTest() { radio.SetCircuitState(1); }
    CCommRadio radio;
};

// 50 is still the ground menu with six services and 51 is already the air menu with seven, so the
// limit lies between them. The third line moves from Tower (bit 1) to Center (bit 64), which shows
// that the service comes from the menu shown and not from a fixed position.
TEST_F(TuneToATCTest, TheServiceMenuDependsOnTheHeight)
{
    struct Case {
        double height;
        size_t choices;
        const char* third;
        int32_t thirdBit;
    };
    const Case cases[] = {{0.0, 6, "Tower", 1}, {50.0, 6, "Tower", 1}, {51.0, 7, "Center", 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TunedVehicle vehicle(c.height);
        // A new tuner for each height, because a taken choice moves the tuner on to the facility
        // step and it would not offer the services again.
        CTuneToATC tuner(radio, 1);
        tuner.Update(vehicle);
        CATCWindow* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetLines().size(), 1u);
        EXPECT_EQ(menu->GetLines()[0], "Auto Tune Com Radio 1");
        ASSERT_EQ(menu->GetChoices().size(), c.choices);
        EXPECT_EQ(menu->GetChoices()[2], c.third);
        // Choices outside the menu change nothing.
        EXPECT_EQ(sendChoice(tuner, 0), 0);
        // One past the end: 7 for the ground menu, 8 for the air menu. Together with 0 this checks
        // both edges of the range.
        EXPECT_EQ(sendChoice(tuner, static_cast<int32_t>(c.choices) + 1), 0);
        EXPECT_EQ(tuner.GetState(), CTuneToATC::kChooseService);
        // Choices count from 1 while the list counts from 0, so choice 3 is the line checked above
        // as GetChoices()[2].
        EXPECT_EQ(sendChoice(tuner, 3), 1);
        EXPECT_EQ(tuner.GetService(), c.thirdBit);
        EXPECT_EQ(tuner.GetState(), CTuneToATC::kChooseFacility);
        // Without this the next height could find the window left by this one and check the wrong
        // menu.
        gSituation->CloseWindowsByTag(STag('atcw'));
    }
}

TEST_F(TuneToATCTest, ACancelledServiceMenuEndsTheTuning)
{
    TunedVehicle vehicle(0.0);
    CTuneToATC tuner(radio, 2);
    tuner.Update(vehicle);
    EXPECT_EQ(openMenu()->GetLines()[0], "Auto Tune Com Radio 2");
    // -1 is the cancel answer. Unlike 0 or a number past the end it is taken, hence the 1, and it
    // finishes the tuning.
    EXPECT_EQ(sendChoice(tuner, -1), 1);
    EXPECT_TRUE(tuner.IsDone());
}

TEST_F(TuneToATCTest, WithTheRadioOffItWaits)
{
    radio.SetCircuitState(0);
    TunedVehicle vehicle(0.0);
    CTuneToATC tuner(radio, 1);
    tuner.Update(vehicle);
    EXPECT_EQ(openMenu(), nullptr);
}

// ---- the nearest facilities

class NearestFacilities : public nav_test::NavigationTest {
protected:
    // A tower facility n nautical miles north, at an airport of the given
    // class, activity and one runway of the length.
    void addTower(int n, int32_t category, int32_t activity, int32_t runway)
    {
        const std::string key = test_support::numbered("A", 100 + n);
        // Latitude is in seconds of arc, so 60 of them make one minute, which is one nautical
        // mile.
        const double latitude = kLatitude + n * 60.0;
        nav_tables::CRecord airport = nav_tables::airport(key, test_support::numbered("F", n), test_support::numbered("K", n),
                                                          latitude, kLongitude);
        airport.i32(214, activity);
        airport.byte(251, static_cast<uint8_t>(category));
        tables.add(tables.airports, airport);
        // The two ends stay 10 seconds of latitude apart whatever length is given; the length
        // itself goes into the record's own field.
        tables.add(tables.runways, nav_tables::runway(key, test_support::numbered("R", n), runway, 100, kSurfaceAsphalt,
                                                      {"36", latitude, kLongitude, 0.0},
                                                      {"18", latitude + 10, kLongitude, 180.0}));
        // The airport key at 14 ties the facility to its airport and runway records. Type 1 at 44
        // is the tower bit that order() asks for.
        nav_test::RecordBytes<SCommRecord> r;
        r.text(4, "C" + key).text(14, key).text(24, "TOWER").i32(44, 1).f64(48, 118.0 + n * 0.025);
        r.f64(88, latitude).f64(96, kLongitude);
        comms.add(new CComm(r.record));
    }
    std::vector<std::string> order(bool force)
    {
        std::unique_ptr<CCommList> found =
            CTuneToATC::CollectNearest(comms, 1, SPosition(kLatitude, kLongitude, 0.0), force);
        std::vector<std::string> keys;
        CCommIter walk(*found);
        while (CComm* comm = walk.next()) keys.push_back(comm->GetAirportKey().getText());
        return keys;
    }
    nav_tables::STables tables;
    CCommList comms;
};

TEST_F(NearestFacilities, LargeAirportsFurtherAwayTakePlacesSevenToNine)
{
    // Places 1-6 small fields, then 7-14 as the rule's table gives them.
    struct Field {
        int32_t category, activity, runway;
    };
    // Category 1 does not qualify even with the most activity and the longest runway (place 12).
    // Category 3 fails with no activity (place 10) but passes with 300 (place 13), and category 5
    // passes with none on an 11000 runway (place 14).
    const Field fields[] = {{1, 0, 3000}, {1, 0, 3000}, {1, 0, 3000}, {1, 0, 3000}, {1, 0, 3000}, {1, 0, 3000},
                            {1, 100, 3000}, {1, 0, 2500}, {1, 500, 4000}, {3, 0, 9000}, {5, 2000, 7000},
                            {1, 9000, 12000}, {3, 300, 6000}, {5, 0, 11000}};
    // Entered farthest first: the sort must bring them in order.
    for (int n = 14; n >= 1; --n) addTower(n, fields[n - 1].category, fields[n - 1].activity, fields[n - 1].runway);
    // The tables must be on disk before the forced search, which judges airports by their
    // category, activity and runways.
    tables.write(folder);

    const std::vector<std::string> plain = order(false);
    // Fourteen towers are entered, so nine is the limit of the list and not the number available.
    ASSERT_EQ(plain.size(), 9u);
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(plain[static_cast<size_t>(n - 1)], test_support::numbered("A", 100 + n));

    const std::vector<std::string> forced = order(true);
    ASSERT_EQ(forced.size(), 9u);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(forced[static_cast<size_t>(n - 1)], test_support::numbered("A", 100 + n));
    // Places 7 to 9 go to the nearest qualifying airports beyond the sixth, still in order of
    // distance: 11, 13 and 14 miles.
    EXPECT_EQ(forced[6], "A111");
    EXPECT_EQ(forced[7], "A113");
    EXPECT_EQ(forced[8], "A114");
}

TEST_F(NearestFacilities, MenuLinesNameTheAirport)
{
    tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", kLatitude, kLongitude));
    tables.add(tables.airports, nav_tables::airport("A00002", "Z12", "kz", kLatitude, kLongitude));
    tables.write(folder);
    struct Case {
        const char* airportKey;
        const char* line;
    };
    // The longer identifier KSMP is preferred, but "kz" is passed over for Z12. A key without an
    // airport record gives the fixed text instead of a blank line.
    const Case cases[] = {{"A00001", "KSMP"}, {"A00002", "Z12"}, {"A00099", "Name Unknown"}, {"", "Name Unknown"}};
    for (const Case& c : cases) {
        nav_test::RecordBytes<SCommRecord> r;
        r.text(14, c.airportKey).i32(44, 1);
        EXPECT_EQ(CTuneToATC::MenuLine(CComm(r.record)), c.line) << c.airportKey;
    }
}

} // namespace

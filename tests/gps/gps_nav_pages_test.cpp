// The KLN 89's navigation pages and flight plan page: the active leg, the
// times, the map's range and data, the flight-plan sequencing every update
// drives, and the plan's rows with their distances and symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gps/gps_pages_fixture.h"
#include "gps/pages/gps_page_fpl.h"
#include "gps/pages/gps_page_nav.h"
#include "render/images/color_tables.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "support/restored_value.h"

namespace {

using gps_test::CFakeFlightPlan;
using gps_test::waypoint;
using R = CKLN89GPSRadio;

// Positions are latitude, longitude and altitude, the first two in arc-seconds. Sixty arc-seconds
// of latitude make one nautical mile, which is how the distances expected below are worked out.
const SPosition kOrigin(0, 0, 0);

// Waypoints due north of (0, 0) every 600 arc-seconds (10 nm).
std::vector<SFlightPlanWaypoint> northward(int32_t count)
{
    std::vector<SFlightPlanWaypoint> points;
    // The identifiers count from 1 but the positions from 0: WP1 lies on the origin, WP2 at 600
    // arc-seconds and WP3 at 1200.
    for (int32_t i = 0; i < count; ++i) {
        const std::string ident = "WP" + std::to_string(i + 1);
        points.push_back(waypoint(ident.c_str(), 600.0 * i, 0.0));
    }
    return points;
}

// The page accessors reach the radio's own pages, so a field set through nav() or fpl() is the one
// the radio draws. update() passes one whole update period, which is enough to make the radio look
// at the flight plan again.
class GPSNavPages : public gps_test::GPSPagesTest {
protected:
    CGPSPageNAV& nav() { return page<CGPSPageNAV>(R::kPageNAV); }
    CGPSPageFPL& fpl() { return page<CGPSPageFPL>(R::kPageFPL); }
    void update() { gps.Update(R::kUpdatePeriod); }
};

// With no navigation mode set, the track and time fields are dashes while the speed still comes
// from the vehicle. Unit 1 changes both the figure and its suffix, from "kt" to ";<".
TEST_F(GPSNavPages, ActiveLegWithoutNavigationShowsDashesAndTheSpeed)
{
    struct SCase {
        double feetPerSecond;
        int32_t units;
        const char* shown;
    };
    // 170 ft/s is 100.65 kt and 168 ft/s 99.47 kt: truncated; 186.5 km/h.
    const SCase cases[] = { { 170.0, 0, "100kt" }, { 168.0, 0, "099kt" }, { 0.0, 0, "000kt" }, { 170.0, 1, "186;<" } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.shown);
        gps.distVelUnits = c.units;
        vehicle.SetAirspeed(c.feetPerSecond);
        gps_test::CTextGrid& shown = show(nav());
        EXPECT_EQ(nav().pageNumber, 1);
        EXPECT_TRUE(shown.has(2, 7, "DTK ---^"));
        EXPECT_TRUE(shown.has(2, 16, "TK ---^"));
        EXPECT_TRUE(shown.has(3, 19, "-:--"));
        EXPECT_TRUE(shown.has(1, 1, c.shown));
        EXPECT_TRUE(shown.has(1, 7, ">"));
    }
    // Other tests expect speeds in knots without choosing a unit, so the 1 of the last case is not
    // left behind.
    gps.distVelUnits = 0;
}

// The vehicle starts at the origin and the waypoint is due north, so the desired track and the
// track flown are both 0. The time is 61 / 100.65 of an hour, 36.4 minutes, shown as 00:36.
TEST_F(GPSNavPages, DirectToLegShowsTrackAndTimeToGo)
{
    const SPosition north(3660.0, 0.0, 0.0);  // 61 nm
    gps.setActiveFromPresentPosition();
    gps.setActiveToWaypoint("NORTH", &north, 0.0, R::kVOR);
    // Both ends must be in place before the leg between them is rebuilt. A change of either end
    // after this needs another rebuild before the segment can be relied on.
    gps.rebuildWaypointSegment();
    gps.setNavigationMode(R::kDirectTo);
    // 61 nm at 100.65 kt: 36.4 minutes.
    vehicle.SetAirspeed(170.0);
    gps_test::CTextGrid& shown = show(nav());
    EXPECT_TRUE(shown.has(0, 17, "NORTH"));
    EXPECT_TRUE(shown.has(2, 7, "DTK   0^"));
    EXPECT_TRUE(shown.has(2, 16, "TK   0^"));
    EXPECT_TRUE(shown.has(3, 18, "00:36"));
    EXPECT_TRUE(shown.has(1, 1, "100kt"));
}

// CLR acts on the scale only while the field shows its scale text. From 5.0 it goes to 0.3, then
// 1.0, then round to 5.0 again, so three presses return to the start.
TEST_F(GPSNavPages, ClearStepsTheDeviationScale)
{
    gps.setFocusPage(&nav());
    // CLR on the deviation bar changes nothing.
    press(R::kButtonCLR);
    EXPECT_FLOAT_EQ(nav().cdiField.GetFullScale(), 5.0F);
    // The field's own clicks (left button) step it to the full-scale text.
    for (int i = 0; i < 2; ++i) {
        SComponentEvent event;
        event.kind = kMouseClick;
        event.count = 1;
        event.buttons = 1;
        // The event goes straight to the field, so the test does not depend on where the page
        // places it. Two clicks are needed to get from the deviation bar to the scale text.
        nav().cdiField.OnMouseEvent(event);
    }
    ASSERT_TRUE(nav().cdiField.IsScaleMode());
    for (const float scale : { 0.3F, 1.0F, 5.0F }) {
        press(R::kButtonCLR);
        EXPECT_FLOAT_EQ(nav().cdiField.GetFullScale(), scale);
    }
}

// The mode is never set by hand here: the update itself turns flight plan navigation on once the
// plan has a leg. The calculator page has the focus throughout, which shows that the sequencing
// does not hang on the navigation page.
TEST_F(GPSNavPages, FlightPlanModeNeedsTwoWaypoints)
{
    // One waypoint is no plan to fly, however many updates.
    plan(northward(1));
    gps.setFocusPage(gps.getPage(R::kPageCAL));
    for (int i = 0; i < 3; ++i) update();
    EXPECT_EQ(gps.getNavigationMode(), R::kNoNavigation);
    // Two: flight plan at the next update, whichever page is shown.
    plan(northward(2));
    update();
    EXPECT_EQ(gps.getNavigationMode(), R::kFlightPlan);
    EXPECT_EQ(gps.getActiveFrom().ident, "WP1");
    EXPECT_EQ(gps.getActiveTo().ident, "WP2");
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
}

// The plan's current index names the waypoint the leg starts from. Index 0 gives WP1 to WP2, index
// 1 gives WP2 to WP3, and index 2, the last of three, has no waypoint after it.
TEST_F(GPSNavPages, LegFollowsThePlanAsItAdvances)
{
    CFakeFlightPlan& flown = plan(northward(3));
    update();
    EXPECT_EQ(gps.getActiveTo().ident, "WP2");
    const CSegment* before = gps.GetActiveSegment();
    ASSERT_NE(before, nullptr);
    // Only the fake plan is changed; the radio learns of it at the next update, which replaces
    // both ends and the segment.
    flown.current = 1;
    update();
    EXPECT_EQ(gps.getActiveFrom().ident, "WP2");
    EXPECT_EQ(gps.getActiveTo().ident, "WP3");
    ASSERT_NE(gps.GetActiveSegment(), nullptr);
    // End point 0 is the from-waypoint and end point 1 the to-waypoint, so a reversed leg would
    // fail here.
    EXPECT_EQ(gps.GetActiveSegment()->GetEndPoint(0), SPosition(600, 0, 0));
    EXPECT_EQ(gps.GetActiveSegment()->GetEndPoint(1), SPosition(1200, 0, 0));
    // At the plan's end there is no leg to fly.
    flown.current = 2;
    update();
    EXPECT_EQ(gps.getNavigationMode(), R::kNoNavigation);
    EXPECT_EQ(gps.GetActiveSegment(), nullptr);
}

TEST_F(GPSNavPages, EmptyPlanIsNoPlanReportedOnce)
{
    plan({});
    gps.setNavigationMode(R::kFlightPlan);
    // The count is taken after the first request for flight plan mode, so the single report
    // expected below comes from the five rounds of the loop. Each round asks for the mode again
    // and must fall back to no navigation.
    const int before = gps_test::CountedChecks::counted;
    for (int i = 0; i < 5; ++i) {
        gps.setNavigationMode(R::kFlightPlan);
        update();
        EXPECT_EQ(gps.getNavigationMode(), R::kNoNavigation);
    }
    EXPECT_EQ(gps_test::CountedChecks::counted - before, 1);
}

// The clock stands at 19:00. The arrival time needs enough speed: 29 kt leaves dashes, while 120
// kt gives 30.5 minutes and shows 1930, the half minute dropped. Until a departure is set, the
// flight time is dashes too.
TEST_F(GPSNavPages, TimesPage)
{
    nav().pageNumber = 3;
    nav().UpdateFields();
    const SPosition north(3660.0, 0.0, 0.0);
    gps.setActiveFromPresentPosition();
    gps.setActiveToWaypoint("NORTH", &north, 0.0, R::kVOR);
    gps.setNavigationMode(R::kDirectTo);
    struct SCase {
        const char* name;
        double knots;
        const char* eta;
    };
    // 61 nm at 120 kt: 30.5 minutes from 19:00.
    const SCase cases[] = {
        { "29 kt", 29.0, "ETA ------ ----" },
        { "120 kt", 120.0, "ETA NORTH  1930" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        vehicle.SetAirspeed(c.knots * R::kFeetPerSecondPerKnot);
        gps_test::CTextGrid& shown = show(nav());
        EXPECT_TRUE(shown.has(0, 18, "1900"));
        EXPECT_EQ(shown.text(2, 7, 15), c.eta);
        EXPECT_EQ(shown.text(3, 7, 15), "Flight     -:--");
    }
    struct SFlight {
        const char* name;
        int32_t hour, minute;  // of the departure, the clock at 19:00
        const char* flight;
    };
    // Flight time is the clock less the departure: 19:00 - 16:55 is 2:05. At 10:05 only the hour
    // is held at 9 and the minutes stay, and a departure of 19:30 gives 0:00 rather than a
    // negative time.
    const SFlight flights[] = {
        { "2 h 5 min", 16, 55, "Flight     2:05" },
        // 10 h 5 min shows the one digit's most.
        { "10 h 5 min", 8, 55, "Flight     9:05" },
        // The clock set back behind the departure.
        { "ahead of the clock", 19, 30, "Flight     0:00" },
    };
    for (const SFlight& f : flights) {
        SCOPED_TRACE(f.name);
        CVRKTime departure = situation.GetTime();
        departure.SetTime(f.hour, f.minute, 0, 0);
        gps.setDeparture(departure);
        EXPECT_EQ(show(nav()).text(3, 7, 15), f.flight);
    }
}

// The state picks a range in nautical miles, and the unit changes only the text. In unit 1, 40
// shows as 74 and 500 as 925, which is what 1.85 km to the mile gives.
TEST_F(GPSNavPages, MapRangeByStateAndUnit)
{
    struct SCase {
        int32_t state;
        int32_t units;
        int32_t nauticalMiles;
        const char* shown;
    };
    const SCase cases[] = {
        { 12, 0, 40, "40" }, { 12, 1, 40, "74" }, { 0, 0, 1, "1" }, { 20, 1, 500, "925" }, { 5, 0, 10, "10" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.state);
        gps.distVelUnits = c.units;
        nav().SetMapRangeState(c.state);
        EXPECT_EQ(nav().GetMapRangeNm(), c.nauticalMiles);
        EXPECT_EQ(nav().mapRangeField.GetTrimmedText(), c.shown);
    }
    // A state outside the table is reported and changes nothing.
    const int before = gps_test::CountedChecks::counted;
    // State 20 is accepted above, so 21 is the first value past the end and -1 the first before
    // the start. Each adds one report, and the range stays at the 10 of the last case.
    nav().SetMapRangeState(21);
    nav().SetMapRangeState(-1);
    EXPECT_EQ(gps_test::CountedChecks::counted - before, 2);
    EXPECT_EQ(nav().GetMapRangeNm(), 10);
    gps.distVelUnits = 0;
}

TEST_F(GPSNavPages, MapDataItemByState)
{
    vehicle.SetAirspeed(170.0);
    struct SCase {
        int32_t state;
        int32_t mode;
        const char* text;
    };
    const SCase cases[] = {
        { 0, R::kNoNavigation, "}~---" }, { 1, R::kNoNavigation, "100kt" }, { 2, R::kNoNavigation, "--:--" },
        { 3, R::kNoNavigation, "--.--" }, { 0, R::kDirectTo, "}~  0" },
    };
    const SPosition north(3600.0, 0.0, 0.0);
    gps.setActiveFromPresentPosition();
    // The leg exists before the first case runs, so the dashes expected without navigation come
    // from the mode and not from a missing waypoint.
    gps.setActiveToWaypoint("NORTH", &north, 0.0, R::kVOR);
    gps.rebuildWaypointSegment();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        gps.setNavigationMode(c.mode);
        if (c.mode != R::kNoNavigation) gps.rebuildWaypointSegment();
        nav().mapDataField.SetState(c.state);
        EXPECT_EQ(nav().MapDataText(), c.text);
    }
    const int before = gps_test::CountedChecks::counted;
    // State 3 is the last with a text. State 4 gives an empty string, and setting and reading it
    // together make one report.
    nav().mapDataField.SetState(4);
    EXPECT_EQ(nav().MapDataText(), "");
    EXPECT_EQ(gps_test::CountedChecks::counted - before, 1);
}

// The cursor key brings up the menu field, and clicking that replaces it with the VOR and airport
// switches. Pressing the key again must hide all three, whichever of them was showing.
TEST_F(GPSNavPages, MapMenuOpensTheSwitchesAndTheCursorClosesThem)
{
    gps.setFocusPage(&nav());
    nav().pageNumber = 4;
    nav().UpdateFields();
    update();
    ASSERT_TRUE(nav().HasMapPixels());
    {
        // A palette whose every colour is index 1: whatever the map draws
        // lights its own picture.
        std::vector<uint8_t> saved(std::begin(gColorMap), std::end(gColorMap));
        // The colour map is global, so it is changed for this one draw only and put back from the
        // copy straight after.
        std::fill(std::begin(gColorMap), std::end(gColorMap), 1);
        draw(nav());
        std::copy(saved.begin(), saved.end(), std::begin(gColorMap));
    }
    // The aircraft's symbol at least, in the map's own picture.
    EXPECT_GT(nav().CountMapPixels(), 0);
    press(R::kButtonCRSR);
    ASSERT_EQ(gps.getCursorFlag(), 1);
    EXPECT_TRUE(nav().mapMenuField.IsVisible());
    click(nav(), nav().mapMenuField);
    EXPECT_FALSE(nav().mapMenuField.IsVisible());
    EXPECT_TRUE(nav().mapVorField.IsVisible());
    EXPECT_TRUE(nav().mapAirportField.IsVisible());
    gps_test::CTextGrid& shown = draw(nav());
    EXPECT_TRUE(shown.has(0, 7, "VOR:on"));
    EXPECT_TRUE(shown.has(1, 7, "APT:on"));
    EXPECT_TRUE(shown.has(3, 0, ">  0kt"));
    press(R::kButtonCRSR);
    EXPECT_FALSE(nav().mapMenuField.IsVisible());
    EXPECT_FALSE(nav().mapVorField.IsVisible());
    EXPECT_FALSE(nav().mapAirportField.IsVisible());
}

// ---------------------------------------------------------------- reference

// A loaded VOR with its own variation (byte 67), so that none is looked up.
CNavaid* loadedVOR(const char* key, const char* ident, const SPosition& at)
{
    // The new navaid is handed to the caller, and the test below passes each one on to the
    // manager's list.
    CRecordBuilder record = nav_tables::navaid(key, ident, 0x01, 113.0, at.latitude, at.longitude.value());
    record.f64(67, 2.0);
    return new CNavaid(record.as<SNavaidRecord>());
}

// NEAR lies 100 arc-seconds from the origin, shown as 1.7 nm, and FAR lies 3000, or 50 nm. Moving
// the vehicle between 0 and 2900 therefore swaps which of them is nearest, and each step checks
// when the page notices.
TEST_F(GPSNavPages, ReferenceFollowsTheNearestVOR)
{
    // Holds the global pointer's earlier value and puts it back when the test ends, even when an
    // assertion leaves early.
    test_support::RestoredValue<CNavDataManager*> manager { gNavDataManager };
    CNavDataManager lists;
    gNavDataManager = &lists;
    lists.GetNavaids().add(loadedVOR("N1", "NEAR", SPosition(100, 0, 0)));
    lists.GetNavaids().add(loadedVOR("N2", "FAR", SPosition(3000, 0, 0)));
    gps.setFocusPage(&nav());
    nav().pageNumber = 2;
    nav().UpdateFields();
    update();
    EXPECT_EQ(nav().GetReferenceIdent(), "NEAR");
    gps_test::CTextGrid& shown = draw(nav());
    EXPECT_TRUE(shown.has(2, 8, "Ref:"));
    EXPECT_TRUE(shown.has(2, 15, "NEAR"));
    EXPECT_TRUE(shown.has(3, 15, " 1.7nm"));
    // Shown, the reference follows at every update.
    vehicle.SetPosition(SPosition(2900, 0, 0));
    update();
    EXPECT_EQ(nav().GetReferenceIdent(), "FAR");
    // Elsewhere, only once a minute.
    gps.setFocusPage(gps.getPage(R::kPageCAL));
    vehicle.SetPosition(SPosition(0, 0, 0));
    // After 59 seconds the old reference must still stand. The 2 seconds that follow bring the
    // total to 61, past the minute, and the search runs.
    gps.Update(59.0);
    EXPECT_EQ(nav().GetReferenceIdent(), "FAR");
    gps.Update(2.0);
    EXPECT_EQ(nav().GetReferenceIdent(), "NEAR");
    // A new active waypoint looks again at once.
    vehicle.SetPosition(SPosition(2900, 0, 0));
    // No update follows this call, so the new reference shows that setting the waypoint runs the
    // search itself.
    gps.setActiveToWaypoint("TO", &kOrigin, 0.0, R::kVOR);
    EXPECT_EQ(nav().GetReferenceIdent(), "FAR");
    // The present position instead: its coordinates, no reference.
    gps.setFocusPage(&nav());
    nav().presentPositionField.SetState(1);
    vehicle.SetPosition(SPosition(330, -1800, 0));
    gps_test::CTextGrid& coordinates = draw(nav());
    EXPECT_EQ(coordinates.text(2, 10, 11), CGPSComponentBase::FormatLatitude(CGPSComponentBase::SplitLatitude(330)));
    EXPECT_EQ(coordinates.text(2, 10, 1), "N");
    EXPECT_EQ(coordinates.text(3, 10, 1), "W");
    EXPECT_FALSE(nav().referenceIdentField.IsVisible());
    EXPECT_FALSE(coordinates.has(2, 8, "Ref:"));
    nav().presentPositionField.SetState(0);
    vehicle.SetPosition(SPosition(2900, 0, 0));
    // CLR empties the identifier: no distance and the prompt.
    gps.setFocusPage(&nav());
    press(R::kButtonCLR);
    EXPECT_TRUE(nav().referenceIdentField.IsBlank());
    // The prompt blinks, so the timer is set to a known phase before drawing; otherwise the result
    // would depend on the time that had passed.
    CKLN89GPSRadio::setBlinkTimer(0.0F);
    gps_test::CTextGrid& cleared = draw(nav());
    EXPECT_TRUE(cleared.has(3, 15, "----nm"));
    EXPECT_TRUE(cleared.has(2, 0, "{|"));
}

// ---------------------------------------------------------------- flight plan

TEST_F(GPSNavPages, PlanRowsAndTheLastWaypoint)
{
    struct SCase {
        int32_t count;
        std::vector<std::string> rows;  // columns 8 to 15 of rows 0 to 3
    };
    const SCase cases[] = {
        { 2, { " 1:WP1", " 2:WP2", "", "" } },
        { 3, { " 1:WP1", " 2:WP2", " 3:WP3", "" } },
        { 4, { " 1:WP1", " 2:WP2", " 3:WP3", " 4:WP4" } },
        { 6, { " 1:WP1", " 2:WP2", " 3:WP3", " 6:WP6" } },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.count);
        plan(northward(c.count));
        gps_test::CTextGrid& shown = show(fpl());
        for (int32_t row = 0; row < 4; ++row) {
            std::string expected = c.rows[static_cast<size_t>(row)];
            expected.resize(8, ' ');
            EXPECT_EQ(shown.text(row, 8, 8), expected) << "row " << row;
        }
        // Leaving the page makes the next case enter it afresh, and entering is what chooses the
        // first row.
        gps.setFocusPage(gps.getPage(R::kPageAPT));
    }
}

// Six waypoints allow first rows 0 to 2, since the last waypoint always has the fourth row.
// Turning past either end leaves the row where it is.
TEST_F(GPSNavPages, PlanKnobKeepsTheFirstRowInRange)
{
    plan(northward(6));
    gps.setFocusPage(&fpl());
    const std::vector<int32_t> codes = { R::kButtonRight, R::kButtonRight, R::kButtonRight, R::kButtonLeft,
                                         R::kButtonLeft,  R::kButtonLeft,  R::kButtonLeft };
    const std::vector<int32_t> rows = { 1, 2, 2, 1, 0, 0, 0 };
    for (size_t i = 0; i < codes.size(); ++i) {
        int32_t code = codes[i];
        fpl().HandleButton(&code);
        EXPECT_EQ(fpl().GetFirstRow(), rows[i]) << "step " << i;
    }
    gps_test::CTextGrid& shown = draw(fpl());
    EXPECT_TRUE(shown.has(3, 8, " 6:WP6"));
}

// With the fifth waypoint current (index 4), entering limits the first row to 6 - 3 = 3, and
// drawing lowers it to 6 - 4 = 2. The row is read before and after the draw because the two limits
// differ.
TEST_F(GPSNavPages, EnteringThePlanShowsTheActiveWaypoint)
{
    struct SCase {
        int32_t current;
        int32_t entered;  // firstRow on entering
        int32_t drawn;    // after the draw's clamp
    };
    // Six waypoints: at most n - 3 on entering, n - 4 once drawn.
    const SCase cases[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 4, 3, 2 }, { 5, 3, 2 } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.current);
        plan(northward(6), c.current);
        gps.setFocusPage(gps.getPage(R::kPageAPT));
        gps.setFocusPage(&fpl());
        EXPECT_EQ(fpl().GetFirstRow(), c.entered);
        draw(fpl());
        EXPECT_EQ(fpl().GetFirstRow(), c.drawn);
    }
}

// From 330 arc-seconds, WP2 is 270 away, or 4.5 nm, and each later waypoint adds 10 nm. The
// results 4.5, 14.5 and 24.5 show as 5, 15 and 25, so halves round up.
TEST_F(GPSNavPages, PlanDistancesAlongTheLegs)
{
    plan(northward(4));
    vehicle.SetPosition(SPosition(330.0, 0.0, 0.0));
    update();
    ASSERT_EQ(gps.getActiveTo().ident, "WP2");
    gps_test::CTextGrid& shown = show(fpl());
    EXPECT_EQ(shown.text(0, 19, 4), ">Dis");
    EXPECT_EQ(shown.text(1, 19, 4), "   5");
    EXPECT_EQ(shown.text(2, 19, 4), "  15");
    EXPECT_EQ(shown.text(3, 19, 4), "  25");
    // The active leg's symbols: from-waypoint and to-waypoint.
    EXPECT_EQ(shown.text(0, 7, 1), "#");
    EXPECT_EQ(shown.text(1, 7, 1), "%");
    // State 1 turns the same column from distances to tracks, and a leg due north reads 0.
    fpl().valueModeField.SetState(1);
    gps_test::CTextGrid& tracks = draw(fpl());
    EXPECT_EQ(tracks.text(2, 19, 4), "  0^");
}

// The page writes the question marks itself and hides the identifier field, so that row offers
// nothing to click. The next row keeps its field.
TEST_F(GPSNavPages, WaypointWithoutAnIdentifierShowsQuestionMarks)
{
    plan({ waypoint("", 0, 0), waypoint("WP2", 600, 0) });
    gps_test::CTextGrid& shown = show(fpl());
    EXPECT_TRUE(shown.has(0, 8, " 1:???"));
    EXPECT_FALSE(fpl().rowIdentFields[0].IsVisible());
    EXPECT_TRUE(fpl().rowIdentFields[1].IsVisible());
}

// No plan and a plan of one waypoint give the same message, matching the two waypoints that flight
// plan mode needs.
TEST_F(GPSNavPages, NoPlanSaysSo)
{
    EXPECT_TRUE(show(fpl()).has(1, 8, "No Flight Plan"));
    plan(northward(1));
    EXPECT_TRUE(draw(fpl()).has(1, 8, "No Flight Plan"));
}

TEST_F(GPSNavPages, NavaidOfNoKnownKindOpensNothing)
{
    SFlightPlanWaypoint odd = waypoint("ODD", 0, 0);
    odd.kind = STag('snav');
    // Its record's own variation (byte 67), so that none is looked up.
    const double variation = 5.0;
    // The value is copied as bytes because offset 67 is odd and a double cannot be relied on to be
    // aligned there.
    std::memcpy(odd.navaid.bytes + 67, &variation, sizeof variation);
    plan({ odd, waypoint("WP2", 600, 0) });
    show(fpl());
    ASSERT_TRUE(fpl().rowIdentFields[0].IsVisible());
    // The identifier is visible, so the click does reach a field. With a kind that matches no
    // waypoint page, the focus must stay on the plan.
    click(fpl(), fpl().rowIdentFields[0]);
    EXPECT_EQ(gps.getFocusPage(), &fpl());
}

} // namespace

// The KLN 89's start-up pages: the timeline from power-on to the first
// airport page under steady updates and on ENT, the power-on animation's
// letters and bars, the self-test's results in both distance units, the
// initialization page without an airport nearby and the fuel on board.
#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <string>
#include <utility>

#include "gps/gps_screen.h"
#include "gps/gps_text_grid.h"
#include "gps/kln89_fakes.h"
#include "gps/pages/gps_startup_pages.h"
#include "scenery/airports/airport.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/nav_data_manager.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

using gps_test::CountedChecks;
using gps_test::CTextGrid;
using R = CKLN89GPSRadio;

// A started receiver without an aircraft, drawn at full size at the
// screen's corner.
class GPSStartUpPages : public ::testing::Test {
protected:
    GPSStartUpPages() { gps.start(); }

    // Without a focus page this gives 0 instead of following a null pointer, so a test fails on a
    // comparison and doesn't crash.
    int32_t shown() const { return gps.getFocusPage() ? gps.getFocusPage()->GetPageType() : 0; }
    void draw() { gps.drawReceiver(0, 0); }
    // One update of 0.25 s (exact in binary), then a frame.
    void step()
    {
        // Because 0.25 has an exact binary form, repeated steps add up without rounding error and
        // the page changes fall on exact update counts.
        gps.Update(0.25);
        draw();
    }
    void press(int32_t code) { gps.pressButton(code); }
    void clearScreen() const { screen.clear(); }
    gps_test::CTestScreen::PixelSet lit() const { return screen.lit(); }

    // Declared first and so destroyed last: the shared text mode and blink phase are restored only
    // after the receiver is gone.
    gps_test::CTestScreen screen;
    CountedChecks checks;
    gps_test::CFixedVariationGPS gps { 0.0F };
};

TEST_F(GPSStartUpPages, TimelineFromPowerOnToTheAirportPage)
{
    ASSERT_EQ(shown(), R::kPagePowerOn);
    // The power-on page lasts 68 * 0.25 = 17 s. It must still be shown after update 67, at 16.75
    // s, and an earlier change stops the test, as the later counts would mean nothing.
    for (int update = 1; update <= 68; ++update) {
        step();
        if (update < 68) {
            ASSERT_EQ(shown(), R::kPagePowerOn) << "update " << update;
        }
    }
    EXPECT_EQ(shown(), R::kPageSelfTest);
    // The self-test page starts its own count from zero and lasts 28 * 0.25 = 7 s.
    for (int update = 1; update <= 28; ++update) {
        step();
        if (update < 28) {
            ASSERT_EQ(shown(), R::kPageSelfTest) << "update " << update;
        }
    }
    EXPECT_EQ(shown(), R::kPageInitialization);
    // Only ENT moves on from here.
    for (int update = 0; update < 100; ++update) step();
    EXPECT_EQ(shown(), R::kPageInitialization);
    const int32_t sequence[] = { R::kPageDatabase, R::kPageFuelOnBoard, R::kPageAPT };
    for (const int32_t next : sequence) {
        // Checked before each press, so the receiver must stay in its INIT state through the
        // database and fuel pages. Only the third ENT, which brings up the airport page, changes
        // it to NAV.
        EXPECT_EQ(gps.getState(), R::kStateINIT);
        press(R::kButtonENT);
        EXPECT_EQ(shown(), next);
    }
    EXPECT_EQ(gps.getState(), R::kStateNAV);
    EXPECT_STREQ(gps.getStateText(), "NAV");
}

TEST_F(GPSStartUpPages, EnterSkipsTheTimedPages)
{
    struct SCase {
        const char* name;
        int32_t page;    // the page the updates run on
        int updates;     // of 0.25 s, without a frame
        int32_t after;   // the page shown after ENT
    };
    const SCase cases[] = {
        { "power-on at 0.25 s", R::kPagePowerOn, 1, R::kPageSelfTest },
        { "power-on at 16.75 s", R::kPagePowerOn, 67, R::kPageSelfTest },
        { "self-test at 0 s", R::kPageSelfTest, 0, R::kPageInitialization },
        { "self-test at 6.75 s", R::kPageSelfTest, 27, R::kPageInitialization },
        // The results are over: ENT is too late.
        { "self-test at 7 s", R::kPageSelfTest, 28, R::kPageSelfTest },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver is already on, so the first press turns it off and the second starts it
        // again. Each case thus begins on a new power-on page, whatever page the last one ended
        // on.
        press(R::kButtonPower);
        press(R::kButtonPower);
        ASSERT_EQ(shown(), R::kPagePowerOn);
        if (c.page == R::kPageSelfTest) press(R::kButtonSelfTest);
        // No frame is drawn between updates, and that matters for the last case: after 28 updates
        // the self-test page is still shown, while the timeline test, which draws after each
        // update, has moved on by then.
        for (int i = 0; i < c.updates; ++i) gps.Update(0.25);
        press(R::kButtonENT);
        EXPECT_EQ(shown(), c.after);
    }
}

TEST_F(GPSStartUpPages, PowerOnLettersAddUpStageByStage)
{
    struct SCase {
        float t;
        const char* rows[3];  // columns 8 to 18 of rows 1 to 3
    };
    // The letters spread outward from column 11: D and L stand there at 1.1 s, and columns 10 to
    // 12 are filled at 1.3 s. The G of GPS belongs to column 12, so its row is still blank at 1.1
    // s.
    const SCase cases[] = {
        { 0.8F, { "           ", "           ", "           " } },
        { 1.1F, { "   D       ", "   L       ", "           " } },
        { 1.3F, { "  NDI      ", "  KLN      ", "    G      " } },
        { 1.9F, { "BENDIX/    ", "  KLN 8    ", "    GPS    " } },
        { 2.6F, { "BENDIX/KIN ", "  KLN 89   ", "    GPS    " } },
        { 16.9F, { "BENDIX/KING", "  KLN 89   ", "    GPS    " } },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.t);
        CTextGrid grid(gps);
        // Setting the timer directly draws one moment of the animation without running the updates
        // that lead up to it.
        gps.setPageTimer(c.t);
        draw();
        EXPECT_EQ(shown(), R::kPagePowerOn);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(grid.text(row + 1, 8, 11), c.rows[row]) << "row " << row + 1;
        EXPECT_TRUE(grid.rowBlank(0));
    }
}

TEST_F(GPSStartUpPages, PowerOnBarsFillTheirColumns)
{
    struct SCase {
        float t;
        std::set<int> columns;
    };
    const SCase cases[] = { { 0.1F, { 11 } }, { 0.3F, { 10, 11, 12 } } };
    for (const SCase& c : cases) {
        // The comparison below covers the whole screen, so pixels left from the previous case
        // would count as lit.
        clearScreen();
        gps.setPageTimer(c.t);
        draw();
        std::set<std::pair<int, int>> expected;
        for (const int column : c.columns) {
            // A text column is 14 pixels wide and its bar lights every second pixel on every
            // second line. Column 11 covers x = 154, 156 and so on to 166, with y from 0 to 72.
            for (int i = 0; i < 7; ++i) {
                for (int y = 0; y < 74; y += 2) expected.insert({ column * 14 + 2 * i, y });
            }
        }
        EXPECT_EQ(lit(), expected) << "t " << c.t;
    }
}

TEST_F(GPSStartUpPages, SelfTestTitleAndResults)
{
    press(R::kButtonSelfTest);
    CTextGrid grid(gps);
    gps.setPageTimer(1.0F);
    draw();
    EXPECT_EQ(grid.row(0), "KLN 89    GPS    ORS 02");
    struct SCase {
        int32_t units;
        const char* distance;
    };
    // The same distance in both units: 34.5 nm * 1.852 = 63.894, shown as 63.9 km.
    for (const SCase& c : { SCase { 0, "34.5nm" }, SCase { 1, "63.9km" } }) {
        gps.distVelUnits = c.units;
        grid.clear();
        // Late enough for the results to be drawn, but before the 7 s at which a frame would move
        // on to the next page.
        gps.setPageTimer(5.5F);
        draw();
        EXPECT_EQ(grid.text(0, 0, 6), c.distance);
        EXPECT_EQ(grid.row(1), "Baro:30.12^  Alt 1560ft");
        EXPECT_EQ(grid.text(3, 0, 17), "ANNUN ON     Pass");
    }
    gps.distVelUnits = 0;
}

TEST_F(GPSStartUpPages, InitializationWithoutAnAirportNearby)
{
    press(R::kButtonInitialization);
    CTextGrid grid(gps);
    draw();
    EXPECT_TRUE(grid.has(0, 17, "UTC"));
    EXPECT_TRUE(grid.has(1, 0, "WPT: -----"));
    EXPECT_TRUE(grid.has(1, 13, "Ref ----"));
    EXPECT_TRUE(grid.has(2, 15, "---^Fr"));
    EXPECT_EQ(grid.text(3, 15, 6), "   0nm");
    // "Ok?" is steady with the cursor off, and blinks with it on.
    struct SCase {
        int32_t cursor;
        float blinkPhase;
        bool shown;
    };
    // Phase 1.1 is the dark part of the blink. Using it with the cursor off and on shows that the
    // cursor flag decides whether the phase counts.
    for (const SCase& c : { SCase { 0, 1.1F, true }, SCase { 1, 0.5F, true }, SCase { 1, 1.1F, false } }) {
        gps.setCursorFlag(c.cursor);
        R::setBlinkTimer(c.blinkPhase);
        grid.clear();
        draw();
        EXPECT_EQ(grid.has(3, 12, "Ok?"), c.shown) << c.cursor << " " << c.blinkPhase;
    }
}

// An airport 10 nm north-east of the aircraft when the receiver starts: the
// page refers to it, and keeps doing so after the aircraft moved.
TEST(GPSInitializationPage, ReferenceIsTheNearestAirportAtTheStart)
{
    gps_test::CTestScreen screen;
    CountedChecks checks;
    test_support::RestoredValue<CNavDataManager*> savedLists { gNavDataManager };
    CNavDataManager lists;
    // The airport list must be in place, with its airport added, before the receiver starts,
    // because the reference is chosen at that moment.
    gNavDataManager = &lists;
    const SPosition here(37.0 * 3600.0, -122.0 * 3600.0, 3000.0);
    SPosition field;
    field.SetFromRangeBearing(here, 10.0 * R::kFeetPerNauticalMile, 45.3 * std::numbers::pi / 180.0);
    auto* airport = new CAirport;
    airport->SetFromRecord(
        nav_tables::airport("A1", "AAA", "KAAA", field.latitude, field.longitude.value(), 100).as<SAirportRecord>());
    lists.GetAirports().add(airport);
    CVehicle vehicle;
    vehicle.SetPosition(here);
    gps_test::CFixedVariationGPS gps(0.0F, &vehicle);
    gps.start();
    // One degree south and one degree east of the start, so a bearing still taken from the old
    // place would differ clearly.
    vehicle.SetPosition(SPosition(36.0 * 3600.0, -121.0 * 3600.0, 3000.0));
    gps.setPageTimer(0.0F);
    gps.pressButton(R::kButtonInitialization);
    CTextGrid grid(gps);
    gps.drawReceiver(0, 0);
    EXPECT_TRUE(grid.has(1, 13, "Ref KAAA"));
    // Where the aircraft is now: bearing and distance follow it.
    const int32_t bearing = static_cast<int32_t>(gps.getBearingFrom(field));
    EXPECT_TRUE(grid.has(2, 15, std::to_string(bearing) + "^Fr")) << grid.row(2);
    EXPECT_FALSE(grid.rowBlank(3, 15)) << grid.row(3);
}

TEST_F(GPSStartUpPages, DatabaseNoticeAsksToBeAcknowledged)
{
    press(R::kButtonDatabase);
    struct SCase {
        float blinkPhase;
        bool asked;
    };
    // Only the prompt depends on the blink phase; the three rows above it must read the same in
    // both.
    for (const SCase& c : { SCase { 0.5F, true }, SCase { 1.1F, false } }) {
        R::setBlinkTimer(c.blinkPhase);
        CTextGrid grid(gps);
        draw();
        EXPECT_EQ(grid.row(0), "WORLD WIDE   Data Base ");
        EXPECT_TRUE(grid.has(1, 5, "Never Expires"));
        EXPECT_EQ(grid.row(2), "GPS Approaches Disabled");
        EXPECT_EQ(grid.has(3, 6, "Acknowledge?"), c.asked);
    }
}

TEST_F(GPSStartUpPages, FuelOnBoardIsTruncatedInTheLiquidUnit)
{
    gps_test::CFixedFuelComputer computer;
    gps.linkFuelManagement(&computer);
    press(R::kButtonFuelOnBoard);
    struct SCase {
        double pounds;
        int32_t unit;
        const char* shown;
    };
    // At 6 lb a gallon, 719.4 lb is 119.9 gallons, which must show as 0119 and not be rounded up
    // to 0120. Unit 1 shows the pounds themselves, cut to 0719.
    const SCase cases[] = {
        { 719.4, 0, "0119" },  // 119.9 gallons
        { 719.4, 1, "0719" },
        { 0.0, 0, "0000" },
    };
    for (const SCase& c : cases) {
        // Changed while the page is already shown, so the page has to read the fuel computer again
        // on each draw.
        computer.onBoard = c.pounds;
        gps.liquidUnits = c.unit;
        CTextGrid grid(gps);
        draw();
        EXPECT_EQ(grid.text(1, 9, 4), c.shown) << c.pounds << " lb, unit " << c.unit;
        EXPECT_TRUE(grid.has(0, 5, "Total Fuel OB"));
    }
    // The computer is local to this test while the receiver belongs to the fixture and outlives
    // it, so the link is cleared before the computer goes.
    gps.linkFuelManagement(nullptr);
}

} // namespace

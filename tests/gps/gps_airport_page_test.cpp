// The airport pages: the texts they make of an airport's codes, the runway
// and frequency lines with their scrolling, the look-ups with their
// duplicate numbers, leaving with an identifier that matches nothing, and
// going direct through the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gps/waypoint_pages_fixture.h"
#include "scenery/navigation/ils.h"

namespace {

using namespace waypoint_test;

// Checks the airport page at two levels. The first tests call the page's static text functions on
// plain numbers or on a bare CAirport and compare the strings. The rest run on a fixture that puts
// six made-up airports and two states behind the radio and starts it at KSMP's position; they look
// airports up, press buttons or click, then read the page's getters, its fields or the drawn text
// grid. The position constants serve twice, to place an airport in SetUp and to pick it in
// ShowAirport, so both uses must keep the same value.
const SPosition kHome = at(37.0, -122.3);
const SPosition kRunways3 = at(38.0, -122.0);
const SPosition kEqual = at(38.5, -122.0);
const SPosition kFour = at(39.0, -122.0);
const SPosition kDupFirst = at(39.5, -122.0);
const SPosition kDupSecond = at(39.6, -122.0);

// The airports carry the traits the tests below rely on: runways out of length order, runways of
// equal length, no runways, a frequency at the 136 limit, two airports with one identifier.
// Changing a row shifts the expected lines, scroll steps and drawn cells in several tests at once.
class AirportPageTest : public WaypointPagesTest {
protected:
    void SetUp() override
    {
        WaypointPagesTest::SetUp();
        addAirport({ "A1", "KSMP", "SAMPLE FIELD", kHome, { { "36", "18", 4000, 0x2 } },
                     { { "SAMPLE TOWER", 0x1, { 118.3 } } }, 1013, "CA" });
        // The lengths are listed as 4000, 6000, 5000, so sorting by length gives an order that
        // differs from the list. Five and two frequencies make seven, enough for three groups of
        // three.
        addAirport({ "A2", "KRWT", "THREE RUNWAYS", kRunways3,
                     { { "01", "19", 4000, 0x2 }, { "09", "27", 6000, 0x1 }, { "13", "31", 5000, 0x4 } },
                     { { "TOWER", 0x1, { 118.1, 118.2, 118.3, 118.4, 118.5 } }, { "ZATIS", 0x80, { 127.1, 127.2 } } } });
        // NV is not among the states added below, which is what makes this airport's state come
        // out as dashes.
        addAirport({ "A3", "KEQL", "EQUAL RUNWAYS", kEqual,
                     { { "09", "27", 5000, 0x2 }, { "18", "36", 5000, 0x2 } },
                     { { "TOWER", 0x1, { 119.1, 119.2 } } }, 0, "NV" });
        // 136.0 sits in the middle of the list, so leaving it out moves 120.3 from index 3 to
        // index 2.
        addAirport({ "A4", "KFRQ", "FOUR FREQUENCIES", kFour, {},
                     { { "TOWER", 0x1, { 120.1, 120.2, 136.0, 120.3, 120.4 } } } });
        addAirport({ "A5", "KDUP", "FIRST DUP", kDupFirst, {}, {} });
        addAirport({ "A6", "KDUP", "SECOND DUP", kDupSecond, {}, {} });
        addState("AZ", "ARIZ");
        addState("CA", "CALIF");
        write({ "A1" });
        // The start position is exactly KSMP's, which makes KSMP the nearest airport when a page
        // opens without a look-up.
        startAt(kHome);
    }
};

// ---------------------------------------------------------------- texts of codes

TEST(AirportPageTexts, ElevationMovesToAMultipleOfTen)
{
    struct SCase {
        double feet;
        float factor;
        int32_t shown;
    };
    // The factor is applied before rounding: 1013 * 0.3048 is 308.76, shown as 310. Positive
    // values go to the nearest ten with a 5 going up, so 1015 gives 1020. Negative values are cut
    // toward zero instead: -17 gives -10, not -20.
    const SCase cases[] = {
        { 1013, 1.0F, 1010 }, { 1015, 1.0F, 1020 }, { 1019, 1.0F, 1020 }, { -17, 1.0F, -10 },
        { -12, 1.0F, -10 }, { 1013, 0.3048F, 310 }, { 0, 1.0F, 0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.feet);
        EXPECT_EQ(CGPSPageAPT::RoundedElevation(c.feet, c.factor), c.shown);
    }
}

TEST(AirportPageTexts, TimeZoneOfALongitude)
{
    struct SCase {
        double longitude;  // degrees, east positive
        const char* text;
    };
    // The first number is the longitude divided by 15 and cut toward zero: -122.3 / 15 is -8.15,
    // so -08. The daylight number fits the same sum for a point 15 degrees further east, not the
    // first number plus one: -10 becomes 5, which gives 000, while 10 becomes 25, which gives 001.
    // Past 180 degrees it wraps: 170 becomes 185, then -175, which gives -11.
    const SCase cases[] = {
        { -122.3, "UTC-08(-07DT)" }, { -10.0, "UTC000(000DT)" }, { 10.0, "UTC000(001DT)" },
        { 100.5, "UTC006(007DT)" },  { 0.0, "UTC000(001DT)" },   { -20.0, "UTC-01(000DT)" },
        { -170.0, "UTC-11(-10DT)" }, { 170.0, "UTC011(-11DT)" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.longitude);
        EXPECT_EQ(CGPSPageAPT::TimeZoneText(c.longitude), c.text);
    }
}

TEST(AirportPageTexts, TypeFuelAndLighting)
{
    struct SCase {
        const char* name;
        int32_t usage, ownership, kind, fuel, lighting;
        const char* type;
        const char* fuelText;
        const char* lightingText;
    };
    // Usage is decided first: 2 gives PRIVATE even with ownership 4 and kind 4, and 3 gives no
    // text for the same pair. With usage 1, ownership 4 or kind 4 names the type. Fuel texts
    // follow a fixed order, JET before 100L before AUTO, and 0x8 hides 0x4, so both together give
    // one "100L ". Each name brings its own trailing space. For lighting, 0xC0000000 gives "L" but
    // 0x40000000 alone gives nothing.
    const SCase cases[] = {
        { "private", 2, 4, 4, 0x4, 0x2, "PRIVATE", "100 ", "L" },
        { "military", 1, 4, 0, 0x20 | 0x8 | 0x400, 0x8, "MILITARY", "JET 100L AUTO ", "LPC" },
        { "heliport", 1, 1, 4, 0x200, 0x10, "HELIPORT", "JET ", "LPT" },
        { "public field", 1, 1, 0, 0x0, 0x20, "", "", "LPT" },
        { "other use", 3, 4, 4, 0x400, static_cast<int32_t>(0xC0000000u), "", "AUTO ", "L" },
        { "one high bit", 0, 0, 0, 0x8 | 0x4, static_cast<int32_t>(0x40000000u), "", "100L ", "" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAirport airport;
        airport.mUsage = c.usage;
        airport.mOwnership = c.ownership;
        airport.mAirportType = c.kind;
        airport.mFuelTypes = c.fuel;
        airport.mLightingFlags = c.lighting;
        EXPECT_EQ(CGPSPageAPT::TypeTextOf(airport), c.type);
        EXPECT_EQ(CGPSPageAPT::FuelTextOf(airport), c.fuelText);
        EXPECT_EQ(CGPSPageAPT::LightingTextOf(airport), c.lightingText);
    }
}

TEST(AirportPageTexts, SurfaceIsTheFirstMatch)
{
    EXPECT_EQ(CGPSPageAPT::SurfaceTextOf(0x2), "HRD");
    // Bits 0x4 and 0x1 match different texts when alone or combined, so this row fixes the order
    // of the tests: 0x1 is looked at before 0x4.
    EXPECT_EQ(CGPSPageAPT::SurfaceTextOf(0x4 | 0x1), "HRD");
    EXPECT_EQ(CGPSPageAPT::SurfaceTextOf(0x4), "TRF");
    EXPECT_EQ(CGPSPageAPT::SurfaceTextOf(0x80), "DRT");
    EXPECT_EQ(CGPSPageAPT::SurfaceTextOf(0x100 | 0x400), "");
    EXPECT_EQ(CGPSPageAPT::SurfaceTextOf(0x1000), "CLY");
}

TEST(AirportPageTexts, ApproachClass)
{
    struct SCase {
        const char* name;
        int runways;
        bool ils;
        int32_t code;  // on the second runway's reciprocal end, 0 none
        const char* text;
    };
    // The ILS row also carries code 45, which alone would give NO APR, so it shows that a
    // localizer outranks the light codes.
    const SCase cases[] = {
        { "no runways", 0, false, 0, "NP APR" },
        { "an ILS", 2, true, 45, "ILS" },
        { "approach code 45", 2, false, 45, "NO APR" },
        { "approach code 43", 2, false, 43, "NO APR" },
        { "approach code 51", 2, false, 51, "NP APR" },
        { "neither", 2, false, 0, "NP APR" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAirport airport;
        for (int i = 0; i < c.runways; ++i) {
            auto* runway = new CRunway(&airport);
            // Only the far end of the second runway is filled in. A search that stopped at the
            // first runway, or looked at primary ends alone, would miss it and fail the ILS, 45
            // and 43 rows.
            if (i == 1) {
                runway->GetReciprocalEnd().approachLightSystems[3] = c.code;
                if (c.ils) runway->GetReciprocalEnd().localizer = std::make_unique<CILS>();
            }
            airport.AddRunway(runway);
        }
        EXPECT_EQ(CGPSPageAPT::ApproachTextOf(airport), c.text);
    }
}

// ---------------------------------------------------------------- the airport shown

TEST_F(AirportPageTest, TheNearestAirportWithItsLines)
{
    CGPSPageAPT& page = apt();
    // Stops the test here on a null airport, since the checks that follow have nothing to compare
    // without one.
    ASSERT_NE(page.GetAirport(), nullptr);
    EXPECT_EQ(page.GetWaypointIdent(), "KSMP");
    EXPECT_EQ(page.identField.GetTrimmedText(), "KSMP");
    EXPECT_EQ(page.nameField.GetTrimmedText(), "SAMPLE FIELD");
    EXPECT_EQ(page.GetStateText(), "CALIF");
    // A state the table does not hold: dashes.
    page.FindByIdent("KEQL", nullptr);
    EXPECT_EQ(page.GetStateText(), "---");
    // The look-up of KEQL replaced the airport shown, so KSMP has to be brought back before its
    // lines are read.
    page.FindByIdent("KSMP", nullptr);
    ASSERT_EQ(page.GetRunwayCount(), 1);
    EXPECT_EQ(page.GetRunwayLine(0).designator, "36 /18 ");
    EXPECT_EQ(page.GetRunwayLine(0).surface, "HRD");
    EXPECT_EQ(page.GetRunwayLine(0).length, 4000.0F);
    ASSERT_EQ(page.GetFrequencyCount(), 1);
    EXPECT_EQ(page.GetFrequencies()[0].label, "TWR");
    // 118.3 has no exact binary form, so it is compared with a tolerance, while the whole-number
    // length above can be compared exactly.
    EXPECT_FLOAT_EQ(page.GetFrequencies()[0].megahertz, 118.3F);
    EXPECT_TRUE(page.toFromField.HasReference());
}

TEST_F(AirportPageTest, EqualRunwaysEachShownOnceInListOrder)
{
    CGPSPageAPT& page = apt();
    page.FindByIdent("KEQL", nullptr);
    // Both runways are 5000 ft long. A selection that searched by length alone could return the
    // first one twice, so both designators are checked.
    ASSERT_EQ(page.GetRunwayCount(), 2);
    EXPECT_EQ(page.GetRunwayLine(0).designator, "09 /27 ");
    EXPECT_EQ(page.GetRunwayLine(1).designator, "18 /36 ");
    page.FindByIdent("KRWT", nullptr);
    ASSERT_EQ(page.GetRunwayCount(), 3);
    // Longest first: 6000, then 5000 (the 0x4 surface, TRF), then 4000, although the 4000 ft
    // runway heads the airport's list.
    EXPECT_EQ(page.GetRunwayLine(0).length, 6000.0F);
    EXPECT_EQ(page.GetRunwayLine(1).surface, "TRF");
    EXPECT_EQ(page.GetRunwayLine(2).designator, "01 /19 ");
}

TEST_F(AirportPageTest, FrequenciesBelow136MegahertzWithTheirLabels)
{
    CGPSPageAPT& page = apt();
    page.FindByIdent("KFRQ", nullptr);
    // Five frequencies are stored and four are kept, as 136.0 itself is already outside the range.
    ASSERT_EQ(page.GetFrequencyCount(), 4);
    EXPECT_FLOAT_EQ(page.GetFrequencies()[2].megahertz, 120.3F);
    page.FindByIdent("KRWT", nullptr);
    ASSERT_EQ(page.GetFrequencyCount(), 7);
    EXPECT_EQ(page.GetFrequencies()[0].label, "TWR");
    // The five tower frequencies take indexes 0 to 4, so index 6 is the second one of the station
    // stored as ZATIS, which is labelled ATIS.
    EXPECT_EQ(page.GetFrequencies()[6].label, "ATIS");
}

// The sub-page and the scroll after each step.
struct SStep {
    int32_t code;  // 0 next, 1 previous
    int32_t page;
    int32_t runwayScroll;
    int32_t frequencyScroll;
};

// Presses one button per step and compares the sub-page and both scroll values each time. The
// state carries over from step to step, so after one wrong step the later ones usually fail too;
// the step number in the trace, counted from 1, shows where it began.
void walk(CKLN89GPSRadio& gps, const CGPSPageAPT& page, const std::vector<SStep>& steps)
{
    int n = 0;
    for (const SStep& step : steps) {
        SCOPED_TRACE(++n);
        gps.pressButton(step.code);
        EXPECT_EQ(page.pageNumber, step.page);
        EXPECT_EQ(page.GetRunwayScroll(), step.runwayScroll);
        EXPECT_EQ(page.GetFrequencyScroll(), step.frequencyScroll);
    }
}

TEST_F(AirportPageTest, ThreeRunwaysAndSevenFrequenciesScrollWithinTheirSubPages)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    page.FindByIdent("KRWT", nullptr);
    // A press first uses up the scroll positions of the current sub-page and only then changes the
    // sub-page. Three runways give scroll 0 and 1 on APT 4; seven frequencies in groups of three
    // give 0, 1 and 2 on APT 5. Scroll values are kept when a sub-page is left, which is why the
    // step from APT 5 to APT 1 still reads 1 and 2, and why going back enters APT 5 at its last
    // group.
    walk(*gps, page,
         {
             { 0, 2, 0, 0 }, { 0, 3, 0, 0 }, { 0, 4, 0, 0 },
             // The third runway on APT 4 again, then APT 5.
             { 0, 4, 1, 0 }, { 0, 5, 1, 0 },
             // Back from APT 5: the second runway view.
             { 1, 4, 1, 0 }, { 0, 5, 1, 0 },
             // Frequencies 4 to 6, then 7, then APT 1.
             { 0, 5, 1, 1 }, { 0, 5, 1, 2 }, { 0, 1, 1, 2 },
             // Back from APT 1: APT 5 at the last group.
             { 1, 5, 1, 2 }, { 1, 5, 1, 1 }, { 1, 5, 1, 0 }, { 1, 4, 1, 0 }, { 1, 4, 0, 0 }, { 1, 3, 0, 0 },
         });
}

TEST_F(AirportPageTest, FewFrequenciesStepStraightOn)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    page.FindByIdent("KEQL", nullptr);
    // Two runways and two frequencies fit their sub-pages, so each press changes the sub-page and
    // both scrolls stay 0. The first step goes backwards from APT 1 and wraps to APT 5.
    walk(*gps, page, { { 1, 5, 0, 0 }, { 1, 4, 0, 0 }, { 0, 5, 0, 0 }, { 0, 1, 0, 0 } });
}

// ---------------------------------------------------------------- as drawn

TEST_F(AirportPageTest, SubPagesAsDrawn)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    gps_test::CTextGrid grid(*gps);
    struct SCase {
        const char* ident;
        int32_t subPage;
        int32_t altitudeUnits;
        std::vector<std::tuple<int32_t, int32_t, std::string>> cells;
    };
    // Each cell is a row, a column and the exact text expected from there. With altitude units 1
    // the elevation is rounded to tens (308.76 m shows as 310) but runway lengths lose their
    // fraction (6000 ft is 1828.8 m and shows as 1828). A "+" at row 3, column 3 marks lines
    // beyond those on view: KFRQ with four frequencies and KRWT with three runways have it, KEQL
    // with two of each does not. QQQQ matches no airport and gives the dashed forms.
    const SCase cases[] = {
        { "KSMP", 1, 0, { { 0, 16, " 1010ft" }, { 3, 7, "CALIF" }, { 3, 14, "        " } } },
        { "KEQL", 1, 0, { { 3, 7, "---" } } },
        { "KSMP", 1, 1, { { 0, 16, "  310m " } } },
        { "KSMP", 3, 0, { { 1, 7, "UTC-08(-07DT)" }, { 2, 7, "                " }, { 3, 7, "NP APR" } } },
        { "KSMP", 4, 0, { { 0, 16, "36 /18 " }, { 1, 7, " 4000ft  HRD " }, { 3, 3, " " } } },
        { "KSMP", 5, 0, { { 1, 7, "TWR    118.30" }, { 3, 3, " " } } },
        { "KEQL", 4, 0, { { 0, 16, "09 /27 " }, { 2, 16, "18 /36 " }, { 3, 7, " 5000ft  HRD " } } },
        { "KEQL", 5, 0, { { 1, 7, "TWR    119.10" }, { 2, 7, "TWR    119.20" }, { 3, 3, " " } } },
        { "KFRQ", 5, 0, { { 3, 7, "TWR    120.30" }, { 3, 3, "+" } } },
        { "KFRQ", 4, 0, { { 2, 8, "No Runway Data" } } },
        { "KRWT", 4, 0, { { 0, 16, "09 /27 " }, { 1, 7, " 6000ft  HRD " }, { 2, 16, "13 /31 " }, { 3, 3, "+" } } },
        { "KRWT", 4, 1, { { 1, 7, " 1828m   HRD " }, { 3, 7, " 1524m   TRF " } } },
        { "QQQQ", 1, 0, { { 0, 16, "-----ft" }, { 3, 7, "---" } } },
        { "QQQQ", 2, 0, { { 1, 10, "- --^--.--'" }, { 2, 10, "----^--.--'" }, { 3, 7, ">" }, { 3, 15, "----nm" } } },
        { "QQQQ", 3, 0, { { 1, 7, "UTC---(---DT)" }, { 2, 7, "----------------" }, { 3, 7, "-------  --- ---" } } },
        { "QQQQ", 5, 0, { { 2, 9, "No Freq Data" } } },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.ident) + " APT " + std::to_string(c.subPage));
        page.FindByIdent(c.ident, nullptr);
        page.pageNumber = c.subPage;
        gps->altAptUnits = c.altitudeUnits;
        drawPage(page, grid);
        // The expected text's own length sets how many cells are read, so blanks inside or at the
        // end of it are compared as well.
        for (const auto& [row, column, text] : c.cells) EXPECT_EQ(grid.text(row, column, static_cast<int32_t>(text.size())), text) << row << "," << column;
        EXPECT_EQ(grid.text(3, 0, 3), "APT");
    }
    gps->altAptUnits = 0;
}

TEST_F(AirportPageTest, NearestViewShowsBearingAndDistance)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    // The last argument asks for the nearest view; the other tests pass false. In this view APT 1
    // also carries a runway line, which the plain view leaves to APT 4.
    page.ShowAirport("KEQL", &kEqual, true);
    EXPECT_TRUE(page.IsNearestView());
    page.pageNumber = 1;
    gps_test::CTextGrid grid(*gps);
    render(grid);
    EXPECT_TRUE(page.toFromField.IsVisible());
    EXPECT_EQ(grid.text(2, 7, 13), " 5000ft  HRD ");
    EXPECT_EQ(grid.text(3, 7, 1), ">");
    EXPECT_EQ(grid.text(3, 19, 2), "nm");
    // The distance is only required not to be dashes, so the test does not depend on how it is
    // computed or rounded.
    EXPECT_NE(grid.text(3, 15, 4), "----");
}

// ---------------------------------------------------------------- look-ups

TEST_F(AirportPageTest, DuplicateNumberOnlyAfterALookUpByPosition)
{
    CGPSPageAPT& page = apt();
    page.FindByIdent("KDUP", nullptr);
    EXPECT_EQ(page.GetWaypointIdent(), "KDUP");
    // A look-up without a position leaves the count at 0 even though two airports share the
    // identifier, so no number is shown.
    EXPECT_EQ(page.GetDataCount(), 0);
    EXPECT_FALSE(page.IsDataIndexShown());
    // A prefix shows the first usable match.
    page.FindByIdent("KDU", nullptr);
    EXPECT_EQ(page.GetWaypointIdent(), "KDUP");
    EXPECT_EQ(page.nameField.GetTrimmedText(), "FIRST DUP");

    // The position equals that of the second KDUP, so the look-up counts both matches and selects
    // that one.
    page.ShowAirport("KDUP", &kDupSecond, false);
    EXPECT_EQ(page.GetDataCount(), 2);
    EXPECT_TRUE(page.IsDataIndexShown());
    EXPECT_EQ(page.nameField.GetTrimmedText(), "SECOND DUP");
    // The field counts from 1 while GetDataIndex counts from 0: index 1 reads " 2", and the wrap
    // below gives index 0.
    EXPECT_EQ(std::string(page.dataIndexField.GetText()), " 2");
    // A right click wraps to the first.
    SComponentEvent click = clickOn(page.dataIndexField, CGPSComponentBase::kRightMouseButton);
    page.OnMouseEvent(click);
    EXPECT_EQ(page.GetDataIndex(), 0);
    EXPECT_EQ(page.nameField.GetTrimmedText(), "FIRST DUP");
    // Never in the active waypoint's view.
    page.ShowAsActive();
    EXPECT_FALSE(page.IsDataIndexShown());
}

TEST_F(AirportPageTest, LeavingWithAnUnknownIdentifierBringsBackTheLastAirport)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    page.FindByIdent("KEQL", nullptr);
    // As typed into the field.
    page.identField.SetText("QQQQ");
    page.FindByIdent("QQQQ", nullptr);
    EXPECT_EQ(page.GetAirport(), nullptr);
    EXPECT_EQ(page.identField.GetTrimmedText(), "QQQQ");
    EXPECT_EQ(page.GetApproachText(), "-------  --- ---");
    EXPECT_EQ(page.nameField.GetTrimmedText(), "--------------");
    EXPECT_FALSE(page.toFromField.HasReference());
    // Pressing another page's button is what leaves this page. Until then the unknown identifier
    // and its dashes stay; on leaving, the last airport that was found, KEQL, is put back.
    gps->pressButton(CKLN89GPSRadio::kButtonNRST);
    ASSERT_NE(page.GetAirport(), nullptr);
    EXPECT_EQ(page.GetWaypointIdent(), "KEQL");
    EXPECT_TRUE(page.IsIdentEdited());
}

TEST_F(AirportPageTest, ByName)
{
    CGPSPageAPT& page = apt();
    page.FindByName("THREE RUNWAYS");
    EXPECT_EQ(page.GetWaypointIdent(), "KRWT");
    page.FindByName("NOWHERE");
    EXPECT_EQ(page.GetAirport(), nullptr);
    // A failed search by name also clears the identifier, unlike a failed look-up by identifier,
    // which keeps what was typed.
    EXPECT_TRUE(page.identField.IsAllDashes());
}

// ---------------------------------------------------------------- direct-to

TEST_F(AirportPageTest, EnterUnderThePromptGoesDirect)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    page.ShowAirport("KRWT", &kRunways3, false);
    page.SetDirectToPrompt(true);
    EXPECT_TRUE(page.IsDirectToPrompt());
    // ENT with the prompt set starts navigation from the present position to the airport shown,
    // moves the focus to the NAV page and drops the prompt.
    gps->pressButton(CKLN89GPSRadio::kButtonENT);
    EXPECT_EQ(gps->getActiveTo().ident, "KRWT");
    EXPECT_EQ(gps->getActiveToWaypointType(), CKLN89GPSRadio::kAirport);
    EXPECT_EQ(gps->getActiveFromWaypointType(), CKLN89GPSRadio::kPresentPosition);
    EXPECT_NE(gps->GetActiveSegment(), nullptr);
    EXPECT_EQ(gps->getNavigationMode(), CKLN89GPSRadio::kDirectTo);
    EXPECT_EQ(gps->getFocusPage()->GetPageType(), CKLN89GPSRadio::kPageNAV);
    EXPECT_FALSE(page.IsDirectToPrompt());
    // The active waypoint page shows it.
    ASSERT_NE(act().GetEmbeddedPage(), nullptr);
    EXPECT_EQ(act().GetEmbeddedPage()->GetWaypointIdent(), "KRWT");
}

TEST_F(AirportPageTest, ThePromptBlinksBesideTheHighlightedIdentifier)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    page.ShowAirport("KRWT", &kRunways3, false);
    gps_test::CTextGrid grid(*gps);
    struct SCase {
        const char* name;
        bool prompt;
        bool edited;
        float blink;
        const char* cells;  // at row 2, column 0
        bool highlighted;
    };
    // The rows share one page and run in order. The blink hides the two prompt cells but leaves
    // the identifier highlighted; an edit removes both, even though the prompt was set just before
    // it.
    const SCase cases[] = {
        { "prompt, blink lit", true, false, 0.0F, "{|", true },
        { "prompt, blink dark", true, false, 1.1F, "  ", true },
        { "no prompt", false, false, 0.0F, "  ", false },
        { "prompt, then edited", true, true, 0.0F, "  ", false },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        page.SetDirectToPrompt(c.prompt);
        if (c.edited) {
            // A click on the identifier looks up what was typed.
            SComponentEvent click = clickOn(page.identField, CGPSComponentBase::kRightMouseButton);
            page.OnMouseEvent(click);
            EXPECT_TRUE(page.IsIdentEdited());
            EXPECT_FALSE(page.IsDirectToPrompt());
        }
        // The blink timer is set through the class, not through this radio, so each row sets it
        // before drawing rather than relying on the value left behind.
        CKLN89GPSRadio::setBlinkTimer(c.blink);
        drawPage(page, grid);
        EXPECT_EQ(grid.text(2, 0, 2), c.cells);
        EXPECT_EQ(page.identField.IsEditing(), c.highlighted);
    }
}

TEST_F(AirportPageTest, ClearUnderThePromptGoesBackToDirectTo)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    CGPSPageAPT& page = apt();
    page.ShowAirport("KRWT", &kRunways3, false);
    page.SetDirectToPrompt(true);
    gps->pressButton(CKLN89GPSRadio::kButtonCLR);
    EXPECT_EQ(gps->getFocusPage()->GetPageType(), CKLN89GPSRadio::kPageDIRECTTO);
    // CLR hands control back to the direct-to page and clears it once, without starting any
    // navigation.
    EXPECT_EQ(gps->directTo->clears, 1);
    EXPECT_EQ(gps->getNavigationMode(), CKLN89GPSRadio::kNoNavigation);
    EXPECT_FALSE(page.IsDirectToPrompt());
    // Without the prompt ENT does nothing.
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    gps->pressButton(CKLN89GPSRadio::kButtonENT);
    EXPECT_EQ(gps->getNavigationMode(), CKLN89GPSRadio::kNoNavigation);
}

TEST_F(AirportPageTest, DirectToKeyOffersTheAirportOrClears)
{
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    apt().FindByIdent("KEQL", nullptr);
    gps->pressButton(CKLN89GPSRadio::kButtonDirectTo);
    EXPECT_EQ(gps->directTo->ident, "KEQL");
    EXPECT_TRUE(gps->directTo->hasPosition);
    gps->pressButton(CKLN89GPSRadio::kButtonAPT);
    apt().identField.SetText("QQQQ");
    apt().FindByIdent("QQQQ", nullptr);
    // With no airport found, the key passes on an empty identifier and clears the direct-to page
    // instead of offering the typed QQQQ.
    gps->pressButton(CKLN89GPSRadio::kButtonDirectTo);
    EXPECT_EQ(gps->directTo->ident, "");
    EXPECT_GE(gps->directTo->clears, 1);
}

} // namespace

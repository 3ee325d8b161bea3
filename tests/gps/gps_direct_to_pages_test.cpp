// The KLN 89's direct-to, duplicate and message pages: the search airport,
// VOR, NDB, going direct from a waypoint page, the "NoSuch" box, the list of
// records that share an identifier and the empty message page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/gps_pages_fixture.h"
#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_direct_to.h"
#include "gps/pages/gps_page_fpl.h"
#include "gps/pages/gps_page_nav.h"
#include "gps/pages/gps_page_navaid.h"
#include "scenery/nav_tables.h"
#include "support/joined_text.h"
#include "support/temp_folder.h"

namespace {

using gps_test::waypoint;
using R = CKLN89GPSRadio;

const SPosition kAirportABC(0.5 * 3600, 0.2 * 3600, 0);
// This VOR shares its identifier with the airport above but not its place, which lets the search
// order show.
const SPosition kVORABC(0.6 * 3600, 0.3 * 3600, 0);
const SPosition kVORXYZ(0.7 * 3600, 0.1 * 3600, 0);

// A navaid record with its own variation (byte 67), so that none is looked
// up in the magnetic model.
CRecordBuilder navaidRecord(const char* key, const char* ident, int32_t type, const SPosition& at)
{
    CRecordBuilder record = nav_tables::navaid(key, ident, type, 113.0, at.latitude, at.longitude.value());
    record.f64(67, 3.0);
    return record;
}

class GPSDirectToPages : public gps_test::GPSPagesTest {
protected:
    // Fills the tables so that the search has one identifier in both an airport and a VOR, one in
    // a VOR alone, one in an NDB alone, and one shared by five airports.
    void SetUp() override
    {
        using nav_tables::airport;
        nav_tables::STables tables;
        const auto lon = [](const SPosition& p) { return p.longitude.value(); };
        tables.add(tables.airports, airport("A1", "ABC", "ABC", kAirportABC.latitude, lon(kAirportABC), 100));
        // Five airports of one identifier.
        for (int i = 0; i < 5; ++i) {
            const std::string key = test_support::numbered("D", i + 1);
            // The airports lie one degree of latitude apart, so a latitude of 3600 * i tells which
            // record a page was given.
            tables.add(tables.airports, airport(key, "DUP", "KDUP", 3600.0 * i, 0.0, 0));
        }
        tables.add(tables.navaids, navaidRecord("N1", "ABC", 0x01, kVORABC));
        tables.add(tables.navaids, navaidRecord("N2", "XYZ", 0x01, kVORXYZ));
        tables.add(tables.navaids, navaidRecord("N3", "NDB", 0x08, kVORXYZ));
        tables.write(folder);
    }

    CGPSPageDIRECTTO& direct() { return page<CGPSPageDIRECTTO>(R::kPageDIRECTTO); }
    CGPSPageDUP& dup() { return page<CGPSPageDUP>(R::kPageDUP); }
    CGPSPageAPT& apt() { return page<CGPSPageAPT>(R::kPageAPT); }
    // The direct-to page from the NAV page with an identifier typed.
    void typeIdent(const char* ident)
    {
        // Starting from the NAV page fixes where the direct-to page returns to when it is left.
        gps.setFocusPage(gps.getPage(R::kPageNAV));
        press(R::kButtonDirectTo);
        // A fatal failure in a helper ends the helper, not the test that called it, so the test
        // goes on to its own checks.
        ASSERT_EQ(gps.getFocusPage(), &direct());
        direct().SetWaypoint(ident, nullptr);
        // The click marks the identifier as edited. ENT then searches for it and asks for
        // confirmation; without the click it could go direct at once.
        click(direct(), direct().identField);
    }

    test_support::TempFolder folder;
    test_support::CurrentFolder current { folder.path() };
};

TEST_F(GPSDirectToPages, IdentifierSearchAirportThenVORThenNDB)
{
    struct SCase {
        const char* ident;
        int32_t shownType;
        std::string identShown;
    };
    // ABC exists as an airport and as a VOR and must open the airport page. XYZ and NDB have no
    // airport, so the search has to go on to the navaids.
    const SCase cases[] = {
        { "ABC", R::kPageAPT, "ABC" },
        { "XYZ", R::kPageVOR, "XYZ" },
        { "NDB", R::kPageNDB, "NDB" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.ident);
        typeIdent(c.ident);
        press(R::kButtonENT);
        ASSERT_NE(gps.getFocusPage(), nullptr);
        EXPECT_EQ(gps.getFocusPage()->GetPageType(), c.shownType);
        // The three page classes are reached through their common base. The cast gives null for a
        // page that shows no waypoint, and the next check stops there.
        auto* shown = dynamic_cast<CGPSWaypointPage*>(gps.getFocusPage());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetWaypointIdent(), c.identShown);
        EXPECT_TRUE(shown->IsDirectToPrompt());
        // Nothing is activated before the pilot confirms.
        EXPECT_EQ(gps.getNavigationMode(), R::kNoNavigation);
    }
}

// The same key does two things, depending on whether the identifier was touched. Taken over
// unchanged from an airport page it activates the waypoint at once; once edited, it leads back to
// the airport page with a prompt and no navigation.
TEST_F(GPSDirectToPages, FromTheAirportPageEnterGoesDirectAtOnce)
{
    gps.setFocusPage(&apt());
    apt().ShowAirport("ABC", &kAirportABC, false);
    press(R::kButtonDirectTo);
    ASSERT_EQ(gps.getFocusPage(), &direct());
    EXPECT_FALSE(direct().IsIdentEdited());
    press(R::kButtonENT);
    EXPECT_EQ(gps.getNavigationMode(), R::kDirectTo);
    EXPECT_EQ(gps.getActiveTo().ident, "ABC");
    EXPECT_EQ(gps.getFocusPage()->GetPageType(), R::kPageNAV);

    // Edited, the same ENT asks the airport page to confirm instead.
    gps.setNavigationMode(R::kNoNavigation);
    // The first half ended on the NAV page, so the airport page has to be focused again before it
    // can offer its waypoint.
    gps.setFocusPage(&apt());
    press(R::kButtonDirectTo);
    // The click alone counts as an edit, although the text is still ABC.
    click(direct(), direct().identField);
    press(R::kButtonENT);
    EXPECT_EQ(gps.getFocusPage(), &apt());
    EXPECT_TRUE(apt().IsDirectToPrompt());
    EXPECT_EQ(gps.getNavigationMode(), R::kNoNavigation);
}

TEST_F(GPSDirectToPages, DirectToOnAPageOffersTheActiveWaypoint)
{
    gps.setActiveToWaypoint("XYZ", &kVORXYZ, 0.0, R::kVOR);
    for (const int32_t type : { R::kPageNAV, R::kPageFPL, R::kPageCAL, R::kPageOTH }) {
        SCOPED_TRACE(type);
        // Emptied on each pass, so that XYZ must come from the active waypoint and cannot be left
        // over from the page before.
        direct().ClearIdent();
        gps.setFocusPage(gps.getPage(type));
        press(R::kButtonDirectTo);
        ASSERT_EQ(gps.getFocusPage(), &direct());
        EXPECT_EQ(direct().identField.GetTrimmedText(), "XYZ");
        EXPECT_FALSE(direct().IsIdentEdited());
        EXPECT_EQ(direct().returnPageType, type);
    }
    // Confirmed, the VOR page asks before anything is flown.
    press(R::kButtonENT);
    // The identifier was not edited, yet the prompt still appears: going direct at once belongs to
    // a start from a waypoint page, and here the last start was from the OTH page.
    EXPECT_EQ(gps.getFocusPage()->GetPageType(), R::kPageVOR);
    EXPECT_EQ(gps.getNavigationMode(), R::kNoNavigation);
}

TEST_F(GPSDirectToPages, UnknownIdentifierShowsTheBoxForFourSeconds)
{
    typeIdent("QQQ");
    press(R::kButtonENT);
    EXPECT_EQ(gps.getFocusPage(), &direct());
    EXPECT_TRUE(direct().IsNoSuchShown());
    gps_test::CTextGrid& shown = draw(direct());
    EXPECT_TRUE(shown.has(2, 0, "NoSuch"));
    EXPECT_TRUE(shown.has(3, 0, "Wpt"));
    EXPECT_TRUE(shown.has(0, 9, "DIRECT TO:"));
    // The two steps stand on either side of the limit: 3.9 s keeps the box, and 4.1 s in all
    // removes it.
    direct().Update(3.9);
    EXPECT_TRUE(direct().IsNoSuchShown());
    direct().Update(0.2);
    EXPECT_FALSE(direct().IsNoSuchShown());
}

// CLR works in two stages: with text in the field it empties the field and stays, and with the
// field empty it leaves for the page the pilot came from.
TEST_F(GPSDirectToPages, ClearEmptiesThenReturns)
{
    typeIdent("ABC");
    press(R::kButtonCLR);
    EXPECT_EQ(gps.getFocusPage(), &direct());
    EXPECT_TRUE(direct().identField.IsBlank());
    press(R::kButtonCLR);
    EXPECT_EQ(gps.getFocusPage()->GetPageType(), R::kPageNAV);
}

TEST_F(GPSDirectToPages, EnterOnNothingGoesBackToThePlan)
{
    struct SCase {
        int32_t waypoints;
        int32_t mode;
    };
    const SCase cases[] = { { 2, R::kFlightPlan }, { 0, R::kNoNavigation } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.waypoints);
        std::vector<SFlightPlanWaypoint> points;
        // The points are 600 arc-seconds apart, ten nautical miles northwards, so the plan has a
        // real leg.
        for (int i = 0; i < c.waypoints; ++i) points.push_back(waypoint("WPT", 600.0 * i, 0));
        plan(points);
        // Direct-to is set beforehand so that both expected modes, the plan's and none, are
        // changes that ENT must make.
        gps.setNavigationMode(R::kDirectTo);
        // Sub-page 3 is chosen so that the return to sub-page 1 can be seen.
        page<CGPSPageNAV>(R::kPageNAV).pageNumber = 3;
        typeIdent("");
        press(R::kButtonENT);
        EXPECT_EQ(gps.getNavigationMode(), c.mode);
        EXPECT_EQ(gps.getFocusPage()->GetPageType(), R::kPageNAV);
        EXPECT_EQ(page<CGPSPageNAV>(R::kPageNAV).pageNumber, 1);
    }
}

// ---------------------------------------------------------------- duplicates

TEST_F(GPSDirectToPages, SharedIdentifierListsItsRecordsAndScrolls)
{
    typeIdent("KDUP");
    press(R::kButtonENT);
    ASSERT_EQ(gps.getFocusPage(), &dup());
    // The list is a page object of its own but reports the direct-to type, so code that looks at
    // the type alone cannot tell the two apart.
    EXPECT_EQ(dup().GetPageType(), R::kPageDIRECTTO);
    EXPECT_EQ(dup().GetDataCount(), 5);
    gps_test::CTextGrid& shown = draw(dup());
    EXPECT_TRUE(shown.has(0, 7, "KDUP"));
    EXPECT_TRUE(shown.has(1, 7, " 5"));
    EXPECT_TRUE(shown.has(1, 10, " 1 APT Airpo?"));
    EXPECT_TRUE(shown.has(3, 10, " 3 APT Airpo?"));
    EXPECT_TRUE(shown.has(2, 1, "Dup"));
    // Five records in three rows leave 2 as the highest top index. The knob stops there and does
    // not wrap, so the third and fourth steps change nothing.
    const std::vector<int32_t> tops = { 1, 2, 2, 2 };
    for (size_t i = 0; i < tops.size(); ++i) {
        press(R::kButtonRight);
        EXPECT_EQ(dup().GetTopIndex(), tops[i]) << "step " << i;
    }
    EXPECT_TRUE(draw(dup()).has(3, 10, " 5 APT Airpo?"));
    press(R::kButtonLeft);
    press(R::kButtonLeft);
    // From 2 the first two steps reach 0, and this third one must stay there.
    press(R::kButtonLeft);
    EXPECT_EQ(dup().GetTopIndex(), 0);

    // The fourth record on the airport page, with the prompt.
    press(R::kButtonRight);
    // With the top index at 1, the third row holds index 1 + 2 = 3, the fourth record, whose
    // latitude is three degrees.
    click(dup(), dup().rowFields[2]);
    ASSERT_EQ(gps.getFocusPage(), &apt());
    EXPECT_EQ(apt().GetWaypointPosition().latitude, 3600.0 * 3);
    EXPECT_TRUE(apt().IsDirectToPrompt());
}

TEST_F(GPSDirectToPages, FillsStartAfreshAndBadIndexesDoNothing)
{
    gps.setFocusPage(&direct());
    dup().Fill("KDUP", R::kPageAPT);
    EXPECT_TRUE(draw(dup()).has(3, 10, " 3 APT"));
    dup().Fill("ABC", R::kPageAPT);
    // The tables hold a VOR called ABC as well; it is not counted because Fill takes records of
    // the page type it is given.
    EXPECT_EQ(dup().GetDataCount(), 1);
    // The rows of the first fill are gone.
    gps_test::CTextGrid& second = draw(dup());
    EXPECT_TRUE(second.has(1, 7, " 1"));
    EXPECT_TRUE(second.has(1, 10, " 1 APT"));
    EXPECT_TRUE(second.rowBlank(2, 10));
    EXPECT_TRUE(second.rowBlank(3, 10));
    // No record at all: no row and the knob stays.
    dup().Fill("QQQQ", R::kPageVOR);
    EXPECT_EQ(dup().GetDataCount(), 0);
    int32_t code = R::kButtonRight;
    // Called on the page directly, since the direct-to page has the focus and would receive an
    // ordinary key press.
    dup().HandleButton(&code);
    EXPECT_EQ(dup().GetTopIndex(), 0);
    EXPECT_TRUE(draw(dup()).rowBlank(1, 10));
    // The counter runs on across calls, so its value is taken here and the difference is compared.
    const int before = gps_test::CountedChecks::counted;
    gps.setFocusPage(&dup());
    // The list is empty after the last Fill, so even index 0 is out of range. Both calls must
    // report once and leave the focus where it is.
    dup().SelectDuplicate(0);
    dup().SelectDuplicate(-1);
    EXPECT_EQ(gps.getFocusPage(), &dup());
    EXPECT_EQ(gps_test::CountedChecks::counted - before, 2);
}

TEST_F(GPSDirectToPages, ClearOnTheDuplicatesGoesBackToAnEmptyDirectTo)
{
    typeIdent("KDUP");
    press(R::kButtonENT);
    ASSERT_EQ(gps.getFocusPage(), &dup());
    press(R::kButtonCLR);
    EXPECT_EQ(gps.getFocusPage(), &direct());
    EXPECT_TRUE(direct().identField.IsBlank());
    // Marked as edited, the empty field cannot pass for a waypoint taken over from another page.
    EXPECT_TRUE(direct().IsIdentEdited());
}

// ---------------------------------------------------------------- flight plan clicks

TEST_F(GPSDirectToPages, PlanRowsOpenTheirWaypointPages)
{
    SFlightPlanWaypoint airportPoint;
    airportPoint.kind = STag('sarw');
    // Built with the same values as the table's A1 record, so the plan point and the tables
    // describe the same airport.
    airportPoint.airport =
        nav_tables::airport("A1", "ABC", "ABC", kAirportABC.latitude, kAirportABC.longitude.value(), 100)
            .as<SAirportRecord>();
    SFlightPlanWaypoint vorPoint;
    vorPoint.kind = STag('snav');
    vorPoint.identifier = "XYZ";
    vorPoint.navaid = navaidRecord("N2", "XYZ", 0x01, kVORXYZ).as<SNavaidRecord>();
    // The copy keeps the navaid kind, so the kind cannot tell an NDB from a VOR; the type in the
    // record, 0x08 against 0x01, sets them apart.
    SFlightPlanWaypoint ndbPoint = vorPoint;
    ndbPoint.identifier = "NDB";
    ndbPoint.navaid = navaidRecord("N3", "NDB", 0x08, kVORXYZ).as<SNavaidRecord>();
    plan({ airportPoint, vorPoint, ndbPoint });
    auto& fpl = page<CGPSPageFPL>(R::kPageFPL);
    struct SCase {
        int32_t row;
        int32_t pageType;
        const char* ident;
    };
    const SCase cases[] = { { 0, R::kPageAPT, "ABC" }, { 1, R::kPageVOR, "XYZ" }, { 2, R::kPageNDB, "NDB" } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.ident);
        // The click of the previous pass moved the focus to a waypoint page, so the plan is shown
        // afresh for each row.
        show(fpl);
        CGPSBlinkField& field = fpl.rowIdentFields[c.row];
        ASSERT_TRUE(field.IsVisible());
        click(fpl, field);
        ASSERT_EQ(gps.getFocusPage()->GetPageType(), c.pageType);
        // The cast result is used without a null check, which relies on the page type asserted
        // just above.
        EXPECT_EQ(dynamic_cast<CGPSWaypointPage*>(gps.getFocusPage())->GetWaypointIdent(), c.ident);
    }
}

// ---------------------------------------------------------------- messages

TEST_F(GPSDirectToPages, NoMessageAndBackAgain)
{
    // Starting from the calculator shows that the second MSG returns to the page left behind and
    // not to a fixed one.
    gps.setFocusPage(gps.getPage(R::kPageCAL));
    press(R::kButtonMSG);
    ASSERT_EQ(gps.getFocusPage()->GetPageType(), R::kPageMSG);
    gps_test::CTextGrid& shown = draw(*gps.getFocusPage());
    EXPECT_TRUE(shown.has(1, 7, "No Message"));
    EXPECT_TRUE(shown.rowBlank(3, 0, 6));
    press(R::kButtonMSG);
    EXPECT_EQ(gps.getFocusPage()->GetPageType(), R::kPageCAL);
}

} // namespace

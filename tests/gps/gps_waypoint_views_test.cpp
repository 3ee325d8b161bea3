// The VOR and NDB pages, the active waypoint page with its embedded page,
// the nearest page's searches, and the intersection and user waypoint
// pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gps/waypoint_pages_fixture.h"
#include "gps/pages/gps_set_page.h"
#include "sim/navigation/flight_plan_waypoint.h"

namespace {

using namespace waypoint_test;
using R = CKLN89GPSRadio;

// Measured from kStationHome, the beacon is about 8 nm away, kWest 15, kEast 20 and the two AAA
// stations about 33 and 39. The start-up at home must therefore choose WWW among the VORs, and
// neither AAA can be picked by accident.
const SPosition kStationHome = at(37.0, -122.3);
const SPosition kFirstAAA = at(37.5, -122.0);
const SPosition kSecondAAA = at(37.6, -122.0);
const SPosition kWest = at(37.2, -122.5);
const SPosition kEast = at(37.3, -122.1);
const SPosition kBeacon = at(37.1, -122.2);

// Shared world of the station and active-page tests. The records are added first, then written,
// and the receiver starts last, because the tests rely on the start-up having already chosen the
// nearest VOR and NDB.
class NavaidPageTest : public WaypointPagesTest {
protected:
    void SetUp() override
    {
        WaypointPagesTest::SetUp();
        addAirport({ "A1", "KSMP", "SAMPLE FIELD", kStationHome, { { "36", "18", 4000, 0x2 } }, {}, 1013 });
        addNavaid("V1", "AAA", 0x1, 113.9, kFirstAAA);
        addNavaid("V2", "AAA", 0x1, 114.1, kSecondAAA);
        // The variations have fractions and opposite signs on purpose: a negative one is west, and
        // the page drops the fraction, so -15.6 is drawn as "W 15" (rounding would give 16) and
        // 3.2 as "E  3".
        addNavaid("V3", "WWW", 0x1, 115.25, kWest, -15.6);
        addNavaid("V4", "EEE", 0x1, 116.8, kEast, 3.2);
        addNavaid("N1", "BCN", 0x8, 362.5, kBeacon);
        write({ "A1" });
        startAt(kStationHome);
    }
};

// No lookup is made here: the identifiers are those the start-up at kStationHome left on the
// pages. WWW wins over EEE by about 15 nm to 20.
TEST_F(NavaidPageTest, NearestStationsFirst)
{
    EXPECT_EQ(vor().GetWaypointIdent(), "WWW");
    EXPECT_EQ(ndb().GetWaypointIdent(), "BCN");
    EXPECT_EQ(vor().GetInitials(), "VOR");
    EXPECT_EQ(ndb().GetInitials(), "NDB");
    EXPECT_EQ(vor().groupIndicator, CGPSPage::kGroupVOR);
    EXPECT_EQ(ndb().groupIndicator, CGPSPage::kGroupNDB);
}

// Two stations share the identifier AAA. A lookup without a position takes the first (index 0),
// and the index field steps between the two, wrapping at both ends.
TEST_F(NavaidPageTest, DuplicatesWithoutAPositionStepWithTheRightButton)
{
    CGPSPageNavaid& page = vor();
    page.FindByIdent("AAA", nullptr);
    EXPECT_EQ(page.GetDataCount(), 2);
    EXPECT_EQ(page.GetDataIndex(), 0);
    EXPECT_TRUE(page.IsDataIndexShown());
    // The field is two cells wide and the digit changes its side: " 1" for index 0, "2 " for index
    // 1.
    EXPECT_STREQ(page.dataIndexField.GetText(), " 1");
    EXPECT_EQ(page.GetWaypointPosition(), kFirstAAA);
    // Two right clicks from index 0 go to 1 and back to 0, so the second one checks the wrap at
    // the end of the list. The left click that follows starts at 0 again.
    for (const SPosition* expected : { &kSecondAAA, &kFirstAAA }) {
        SComponentEvent click = clickOn(page.dataIndexField, CGPSComponentBase::kRightMouseButton);
        page.OnMouseEvent(click);
        EXPECT_EQ(page.GetWaypointPosition().latitude, expected->latitude);
    }
    // The left button steps back and wraps.
    SComponentEvent click = clickOn(page.dataIndexField, CGPSComponentBase::kLeftMouseButton);
    page.OnMouseEvent(click);
    EXPECT_EQ(page.GetDataIndex(), 1);
    EXPECT_STREQ(page.dataIndexField.GetText(), "2 ");
    // By position: the one there.
    page.ShowNavaid("AAA", &kSecondAAA, false);
    EXPECT_EQ(page.GetDataIndex(), 1);
}

TEST_F(NavaidPageTest, TextsOfTheSubPages)
{
    // The station buttons are reached as offsets from kButtonAPT: +1 is the VOR page, +2 the NDB
    // page and +5 the active waypoint page.
    gps->pressButton(R::kButtonAPT + 1);
    gps_test::CTextGrid grid(*gps);
    struct SCase {
        int32_t type;
        const char* ident;
        int32_t subPage;
        std::vector<std::tuple<int32_t, int32_t, std::string>> cells;
    };
    // Each expected cell is (row, column, text), and only as many cells as the text is long are
    // compared. QQQ names no station in this world, so its rows give the dashes drawn without
    // data. The 362.5 of BCN is compared up to column 21 only, which leaves the last column of the
    // row unchecked.
    const SCase cases[] = {
        { R::kPageVOR, "WWW", 2, { { 1, 7, "Mag Var  W 15^" } } },
        { R::kPageVOR, "EEE", 2, { { 1, 7, "Mag Var  E  3^" } } },
        { R::kPageVOR, "EEE", 1, { { 0, 16, "116.80" } } },
        { R::kPageVOR, "QQQ", 1, { { 0, 16, "---.--" }, { 2, 10, "- --^--.--'" }, { 3, 10, "----^--.--'" } } },
        { R::kPageVOR, "QQQ", 2, { { 1, 7, "Mag Var  ----^" }, { 3, 7, ">" }, { 3, 15, "----nm" } } },
        { R::kPageNDB, "BCN", 1, { { 0, 17, "  362" } } },
        { R::kPageNDB, "QQQ", 1, { { 0, 16, "----.-" } } },
        { R::kPageNDB, "BCN", 2, { { 1, 7, "              " }, { 3, 7, ">" } } },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.ident) + " " + std::to_string(c.subPage));
        auto& page = dynamic_cast<CGPSPageNavaid&>(*gps->getPage(c.type));
        // The sub-page is set after the lookup, so the case does not depend on what a lookup does
        // to the page number.
        page.FindByIdent(c.ident, nullptr);
        page.pageNumber = c.subPage;
        drawPage(page, grid);
        for (const auto& [row, column, text] : c.cells)
            EXPECT_EQ(grid.text(row, column, static_cast<int32_t>(text.size())), text) << row << "," << column;
    }
}

// Entered from the direct-to page, the station page asks for the
// confirmation until its identifier is edited.
TEST_F(NavaidPageTest, PromptAfterTheDirectToPage)
{
    gps->pressButton(R::kButtonDirectTo);
    gps->pressButton(R::kButtonAPT + 1);
    CGPSPageNavaid& page = vor();
    EXPECT_EQ(page.returnPageType, R::kPageDIRECTTO);
    gps_test::CTextGrid grid(*gps);
    // Pins the blink phase, so that the prompt characters compared below do not depend on the time
    // the test runs at.
    CKLN89GPSRadio::setBlinkTimer(0.0F);
    drawPage(page, grid);
    EXPECT_EQ(grid.text(2, 0, 2), "{|");
    EXPECT_FALSE(page.identField.IsEditing());
    // Coming from the direct-to page already draws the prompt, but the identifier is not being
    // edited yet; that needs the prompt to be set on the page. The click on the name field then
    // ends both the drawn prompt and the editing. Each state is read after a fresh draw.
    page.SetDirectToPrompt(true);
    drawPage(page, grid);
    EXPECT_TRUE(page.identField.IsEditing());
    SComponentEvent click = clickOn(page.nameField, CGPSComponentBase::kLeftMouseButton);
    page.OnMouseEvent(click);
    drawPage(page, grid);
    EXPECT_EQ(grid.text(2, 0, 2), "  ");
    EXPECT_FALSE(page.identField.IsEditing());
}

// The start-up chose BCN, the only NDB of the fixture. An unknown identifier leaves the page
// without a station while it is shown, and moving to another page restores BCN.
TEST_F(NavaidPageTest, LeavingWithAnUnknownIdentifierBringsBackTheLastStation)
{
    gps->pressButton(R::kButtonAPT + 2);
    CGPSPageNavaid& page = ndb();
    page.identField.SetText("QQQ");
    page.FindByIdent("QQQ", nullptr);
    EXPECT_EQ(page.GetNavaid(), nullptr);
    gps->pressButton(R::kButtonAPT);
    EXPECT_EQ(page.GetWaypointIdent(), "BCN");
}

// ENT under the prompt does three things at once: it makes the station the active waypoint,
// switches to direct-to navigation and moves the focus to the NAV page. The active waypoint page
// gets its embedded VOR page although it does not have the focus.
TEST_F(NavaidPageTest, EnterUnderThePromptGoesDirectToTheStation)
{
    gps->pressButton(R::kButtonAPT + 1);
    CGPSPageNavaid& page = vor();
    page.ShowNavaid("WWW", &kWest, false);
    page.SetDirectToPrompt(true);
    gps->pressButton(R::kButtonENT);
    EXPECT_EQ(gps->getActiveTo().ident, "WWW");
    EXPECT_EQ(gps->getActiveToWaypointType(), R::kVOR);
    EXPECT_EQ(gps->getNavigationMode(), R::kDirectTo);
    EXPECT_EQ(gps->getFocusPage()->GetPageType(), R::kPageNAV);
    ASSERT_NE(act().GetEmbeddedPage(), nullptr);
    EXPECT_EQ(act().GetEmbeddedPage()->GetPageType(), R::kPageVOR);
}

// ---------------------------------------------------------------- the active waypoint page

TEST_F(NavaidPageTest, ActivePageEmbedsAFreshPageOnEveryActivation)
{
    CGPSPageACT& page = act();
    gps->pressButton(R::kButtonAPT + 5);
    ASSERT_EQ(gps->getFocusPage(), &page);
    // Without navigation the page forgets what the start-up activated.
    gps_test::CTextGrid grid(*gps);
    render(grid);
    EXPECT_EQ(page.GetEmbeddedPage(), nullptr);
    EXPECT_EQ(page.GetChildCount(), 2);
    ASSERT_EQ(gps->directToAirport("KSMP", &kStationHome), 1);
    // This pointer is good only until the next activation, which replaces the embedded page. After
    // the second directToAirport the test asks for the page again and does not touch this one.
    CGPSWaypointPage* first = page.GetEmbeddedPage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page.GetChildCount(), 3);
    EXPECT_EQ(first->GetWaypointIdent(), "KSMP");
    // The embedded page is an airport page but presents itself as ACT, and its identifier cannot
    // be edited, since the active waypoint is chosen elsewhere.
    EXPECT_EQ(first->groupIndicator, CGPSPage::kGroupACT);
    EXPECT_EQ(first->GetInitials(), "ACT");
    EXPECT_FALSE(first->identField.IsEnabled());
    EXPECT_TRUE(first->toFromField.IsEnabled());
    // The knob steps the embedded page.
    gps->setNavigationMode(R::kDirectTo);
    // Two steps take the page from 1 to 3. The new activation then has to show 1 again, which
    // proves a fresh page better than comparing addresses, as a new object may get the address of
    // the old one.
    gps->pressButton(R::kButtonRight);
    gps->pressButton(R::kButtonRight);
    EXPECT_EQ(first->pageNumber, 3);
    ASSERT_EQ(gps->directToAirport("KSMP", &kStationHome), 1);
    ASSERT_NE(page.GetEmbeddedPage(), nullptr);
    EXPECT_EQ(page.GetEmbeddedPage()->pageNumber, 1);
    EXPECT_EQ(page.GetChildCount(), 3);
}

// Dropping the embedded page keeps the page number and OBS course fields
// every page has: on a new radio, at a frame without navigation, and at a
// new activation.
TEST_F(NavaidPageTest, ActivePageKeepsItsOwnFields)
{
    CGPSPageACT& page = act();
    // The fatal assertion needs a function returning void and leaves only this lambda, not the
    // test. It stands first because the child lookups below rely on the count. Order matters too:
    // page number, then OBS course, then the embedded page if there is one.
    const auto keepsFields = [&page](int32_t children) {
        ASSERT_EQ(page.GetChildCount(), children);
        EXPECT_EQ(page.GetChild(0), static_cast<const CComponent*>(&page.GetPageNumberField()));
        EXPECT_EQ(page.GetChild(1), static_cast<const CComponent*>(&page.GetObsCourseField()));
        if (children == 3) {
            EXPECT_EQ(page.GetChild(2), page.GetEmbeddedPage());
        }
    };
    page.SetRadio(gps.get());
    keepsFields(2);
    ASSERT_EQ(gps->directToAirport("KSMP", &kStationHome), 1);
    keepsFields(3);
    // Set again while an airport page is embedded, so this call has a page to drop; the two fixed
    // fields must stay in their places.
    page.SetRadio(gps.get());
    EXPECT_EQ(page.GetEmbeddedPage(), nullptr);
    keepsFields(2);
    ASSERT_EQ(gps->directToNavaid("BCN", nullptr), 1);
    keepsFields(3);
    gps->setNavigationMode(R::kNoNavigation);
    gps->pressButton(R::kButtonAPT + 5);
    ASSERT_EQ(gps->getFocusPage(), &page);
    gps_test::CTextGrid grid(*gps);
    // The first frame drops the embedded page; the second draws with nothing left to drop and must
    // not remove the fixed fields instead.
    for (int frame = 0; frame < 2; ++frame) {
        render(grid);
        EXPECT_EQ(page.GetEmbeddedPage(), nullptr);
        keepsFields(2);
    }
    EXPECT_EQ(grid.text(1, 10, 9), "No active");
}

TEST_F(NavaidPageTest, ActivePageTexts)
{
    gps->pressButton(R::kButtonAPT + 5);
    CGPSPageACT& page = act();
    gps_test::CTextGrid grid(*gps);
    render(grid);
    EXPECT_EQ(grid.text(1, 10, 9), "No active");
    EXPECT_EQ(grid.text(2, 10, 9), "waypoints");

    // A flight-plan navaid that is neither VOR nor NDB.
    SFlightPlanWaypoint waypoint;
    waypoint.kind = STag('snav');
    waypoint.identifier = "OTH";
    waypoint.navaid = nav_tables::navaid("N9", "OTH", 0x4, 0.0, kWest.latitude, kWest.longitude.value())
                          .f64(kNavaidVariation, 1.0)
                          .as<SNavaidRecord>();
    // The waypoint becomes active although no page type can show it. The page reports that there
    // is no data, and nothing is embedded for the stand-by texts to hide behind.
    gps->activateFlightPlanWaypoint(waypoint);
    EXPECT_EQ(gps->getActiveToWaypointType(), R::kOtherNavaid);
    EXPECT_TRUE(page.IsNoDataForWaypoint());
    // Without navigation the page would draw "No active waypoints" as above; the mode must be set
    // for the "No data for" text to appear.
    gps->setNavigationMode(R::kDirectTo);
    render(grid);
    EXPECT_EQ(grid.text(1, 8, 11), "No data for");
    EXPECT_EQ(grid.text(2, 8, 15), "active waypoint");

    // An NDB, then no navigation: the page forgets it at the next draw.
    ASSERT_EQ(gps->directToNavaid("BCN", nullptr), 1);
    ASSERT_NE(page.GetEmbeddedPage(), nullptr);
    EXPECT_EQ(page.GetEmbeddedPage()->GetPageType(), R::kPageNDB);
    render(grid);
    EXPECT_EQ(grid.text(0, 8, 3), "BCN");
    // The backslash marking the active waypoint takes column 7, just before the identifier in
    // columns 8 to 10.
    EXPECT_EQ(grid.text(0, 7, 1), "\\");
    EXPECT_EQ(grid.text(3, 0, 3), "ACT");
    EXPECT_EQ(grid.text(1, 1, 5), "000kt");
    gps->setNavigationMode(R::kNoNavigation);
    render(grid);
    EXPECT_EQ(page.GetEmbeddedPage(), nullptr);
    EXPECT_EQ(grid.text(1, 10, 9), "No active");
}

// Every button and every mouse event on every field of an embedded page,
// with new activations between them: nothing reaches a page that went.
TEST_F(NavaidPageTest, EventsAroundActivationsReachOnlyLivePages)
{
    gps->setNavigationMode(R::kDirectTo);
    gps->pressButton(R::kButtonAPT + 5);
    CGPSPageACT& page = act();
    // Makes an airport, a VOR or an NDB the active waypoint in turn, so neighbouring values of n
    // embed different page types. Mode and focus are restored afterwards, because the page keeps
    // its embedded page only while there is navigation.
    const auto activate = [&](int n) {
        switch (n % 3) {
        case 0: gps->directToAirport("KSMP", &kStationHome); break;
        case 1: gps->directToNavaid("AAA", &kSecondAAA); break;
        default: gps->directToNavaid("BCN", nullptr); break;
        }
        gps->setNavigationMode(R::kDirectTo);
        if (gps->getFocusPage() != &page) gps->pressButton(R::kButtonAPT + 5);
    };
    const auto mouse = [&](int32_t kind, int32_t x, int32_t y, int32_t buttons) {
        SComponentEvent event;
        event.Set(nullptr, kind, 0.0F, buttons, x, y, 1);
        gps->handleMouse(event);
    };
    // Six rounds pair each of the three waypoint types with both button values: n % 3 gives the
    // type and 1 + n % 2 the button, so an airport gets 1 at n = 0 and 2 at n = 3.
    for (int n = 0; n < 6; ++n) {
        activate(n);
        ASSERT_NE(page.GetEmbeddedPage(), nullptr);
        for (int32_t i = 0; i < CContainer::kMaxChildren; ++i) {
            // The page of this round: the one embedded now.
            const CGPSWaypointPage* embedded = page.GetEmbeddedPage();
            if (!embedded || i >= embedded->GetChildCount()) break;
            int32_t x = 0, y = 0, width = 0, height = 0;
            embedded->GetChild(i)->GetRect(x, y, width, height);
            mouse(kMouseButtonDown, x + 1, y + 1, 1 + n % 2);
            mouse(kMouseDrag, x + 2, y + 1, 1 + n % 2);
            // The activation falls between press and release on purpose: the page that took the
            // press is replaced, and the drag and release that follow must not go to it.
            activate(n + 1);
            mouse(kMouseDrag, x + 2, y + 1, 1 + n % 2);
            mouse(kMouseButtonUp, x + 2, y + 1, 1 + n % 2);
            // The grid registers itself as the receiver's text sink and unregisters when it goes,
            // so it lives for this one draw. Its texts are not compared; the draw itself is the
            // check.
            gps_test::CTextGrid grid(*gps);
            render(grid);
        }
        for (int32_t code = 0; code < 32; ++code) {
            if (code == R::kButtonPower) continue;
            gps->pressButton(code);
            // A button may change the mode or move the focus, so both are put back before the next
            // code; otherwise the later buttons would not reach the active waypoint page.
            gps->setNavigationMode(R::kDirectTo);
            if (gps->getFocusPage() != &page) gps->pressButton(R::kButtonAPT + 5);
        }
    }
    EXPECT_EQ(gps->getFocusPage(), &page);
}

// ---------------------------------------------------------------- the nearest page

// Airports due north of the aircraft: C 3 nm, A 5 nm and B 8 nm.
const SPosition kNearestHome = at(40.0, -100.0);
// Latitudes are in arc seconds, and 60 of them make one nautical mile: north(480) lies 8 nm from
// the aircraft.
SPosition north(double arcSeconds) { return SPosition(kNearestHome.latitude + arcSeconds, kNearestHome.longitude.value(), 0.0); }

// The three airports differ in distance, length and surface, so that each search limit changes the
// answer. With hard surfaces only, the 0x2 runways pass and the 0x4 runway of KAAA does not.
class NearestPageTest : public WaypointPagesTest {
protected:
    void SetUp() override
    {
        WaypointPagesTest::SetUp();
        addAirport({ "C1", "KCCC", "CEE", north(180), { { "01", "19", 4000, 0x2 } }, {} });
        addAirport({ "A1", "KAAA", "AYE", north(300), { { "02", "20", 6000, 0x4 } }, {} });
        addAirport({ "B1", "KBBB", "BEE", north(480), { { "03", "21", 5000, 0x2 } }, {} });
    }
    // Only the airports named here are loaded. Stations and airports must be added before the
    // call, because it writes the world and starts the receiver at once.
    void start(const std::vector<std::string>& loaded)
    {
        write(loaded);
        startAt(kNearestHome);
        gps->pressButton(R::kButtonNRST);
    }
    CGPSPageSET& settings() const { return dynamic_cast<CGPSPageSET&>(*gps->getPage(R::kPageSET)); }
};

TEST_F(NearestPageTest, RunwayLengthAndSurfaceChooseTheAirport)
{
    struct SCase {
        int32_t length;
        int32_t surface;
        const char* ident;
    };
    // The nearest airport that passes both limits wins. For 5000 ft and hard surface, KCCC is too
    // short with 4000 and KAAA has the wrong surface, so KBBB is left; its 5000 equals the limit,
    // which is enough. Allowing any surface brings the nearer KAAA in.
    const SCase cases[] = {
        { 5000, CGPSPageSET::kHardSurface, "KBBB" },
        { 5000, CGPSPageSET::kAnySurface, "KAAA" },
        { 1000, CGPSPageSET::kAnySurface, "KCCC" },
        { 4500, CGPSPageSET::kHardSurface, "KBBB" },
    };
    start({ "A1", "B1", "C1" });
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.surface));
        settings().runwayLengthField.SetValue(c.length);
        settings().surfaceField.SetState(c.surface);
        // A successful search moves the focus to the airport page, so the nearest page has to be
        // called up again for each case.
        gps->pressButton(R::kButtonNRST);
        SComponentEvent click = clickOn(nrst().airportChoice, CGPSComponentBase::kRightMouseButton);
        nrst().OnMouseEvent(click);
        EXPECT_EQ(gps->getFocusPage(), &apt());
        EXPECT_EQ(apt().GetWaypointIdent(), c.ident);
        EXPECT_TRUE(apt().IsNearestView());
        EXPECT_FALSE(nrst().IsNoNearestShown());
    }
    // The airport page in its nearest view.
    apt().pageNumber = 1;
    gps_test::CTextGrid grid(*gps);
    render(grid);
    EXPECT_TRUE(apt().toFromField.IsVisible());
    EXPECT_EQ(grid.text(3, 7, 1), ">");
    // The last case left KBBB on the page, 480 arc seconds or 8 nm away.
    EXPECT_EQ(grid.text(3, 15, 6), " 8.0nm");
}

TEST_F(NearestPageTest, NothingFoundShowsTheBoxForFiveSeconds)
{
    // KBBB, the one airport that would pass these limits, is not loaded: KCCC is too short and
    // KAAA fails on its surface.
    start({ "A1", "C1" });
    settings().runwayLengthField.SetValue(5000);
    settings().surfaceField.SetState(CGPSPageSET::kHardSurface);
    SComponentEvent click = clickOn(nrst().airportChoice, CGPSComponentBase::kLeftMouseButton);
    nrst().OnMouseEvent(click);
    EXPECT_EQ(gps->getFocusPage(), &nrst());
    EXPECT_TRUE(nrst().IsNoNearestShown());
    gps_test::CTextGrid grid(*gps);
    render(grid);
    EXPECT_EQ(grid.text(0, 10, 7), "NEAREST");
    EXPECT_EQ(grid.text(2, 2, 2), "No");
    EXPECT_EQ(grid.text(3, 1, 4), "Nrst");
    // 49 steps of 0.1 s make 4.9 s, with the box still up, and two more make 5.1 s. The test steps
    // over 5.0 s itself, where the rounding of the summed tenths could decide either way.
    for (int i = 0; i < 49; ++i) gps->Update(0.1);
    EXPECT_TRUE(nrst().IsNoNearestShown());
    for (int i = 0; i < 2; ++i) gps->Update(0.1);
    EXPECT_FALSE(nrst().IsNoNearestShown());
    // Leaving the page removes it at once.
    nrst().OnMouseEvent(click);
    EXPECT_TRUE(nrst().IsNoNearestShown());
    gps->pressButton(R::kButtonAPT);
    gps->pressButton(R::kButtonNRST);
    EXPECT_FALSE(nrst().IsNoNearestShown());
}

TEST_F(NearestPageTest, StationsAndTheChoicesOffered)
{
    // Added before start(), which writes the data. VVV lies 10 nm and NNN 1 nm north of the
    // aircraft.
    addNavaid("V1", "VVV", 0x1, 113.0, north(600));
    addNavaid("N1", "NNN", 0x8, 300.0, north(60));
    start({ "A1" });
    EXPECT_EQ(nrst().GetChildCount(), 5);  // the page number, the course and three choices
    // The user and centre choices exist as members of the page but are not among its children, so
    // they are not offered.
    for (int32_t i = 0; i < nrst().GetChildCount(); ++i) {
        EXPECT_NE(nrst().GetChild(i), &nrst().userChoice);
        EXPECT_NE(nrst().GetChild(i), &nrst().centreChoice);
    }
    SComponentEvent vorClick = clickOn(nrst().vorChoice, CGPSComponentBase::kRightMouseButton);
    nrst().OnMouseEvent(vorClick);
    EXPECT_EQ(gps->getFocusPage(), &vor());
    EXPECT_EQ(vor().GetWaypointIdent(), "VVV");
    EXPECT_TRUE(vor().IsNearestView());
    gps->pressButton(R::kButtonNRST);
    SComponentEvent ndbClick = clickOn(nrst().ndbChoice, CGPSComponentBase::kRightMouseButton);
    nrst().OnMouseEvent(ndbClick);
    EXPECT_EQ(gps->getFocusPage(), &ndb());
    EXPECT_EQ(ndb().GetWaypointIdent(), "NNN");
}

// ---------------------------------------------------------------- intersections and user waypoints

TEST_F(NavaidPageTest, IntersectionAndUserPagesHaveNoData)
{
    gps_test::CTextGrid grid(*gps);
    struct SCase {
        int32_t button;
        const char* text;
        const char* name;
    };
    for (const SCase& c : { SCase { 18, "No INT Data", "INT" }, SCase { 19, "No USR Data", "USR" } }) {
        SCOPED_TRACE(c.name);
        gps->pressButton(c.button);
        CGPSPage& page = *gps->getFocusPage();
        // With no data there are no sub-pages to turn to, so the knob must leave the number as it
        // was in both directions.
        const int32_t number = page.pageNumber;
        gps->pressButton(R::kButtonRight);
        EXPECT_EQ(page.pageNumber, number);
        gps->pressButton(R::kButtonLeft);
        EXPECT_EQ(page.pageNumber, number);
        render(grid);
        EXPECT_EQ(grid.text(1, 9, 11), c.text);
        EXPECT_EQ(grid.text(3, 0, 3), c.name);
    }
    auto& user = dynamic_cast<CGPSPageUSR&>(*gps->getPage(R::kPageUSR));
    // The editor's fields stay hidden; only the status column's page number
    // shows.
    for (int32_t i = 0; i < user.GetChildCount(); ++i) {
        const CComponent* child = user.GetChild(i);
        if (child != &user.GetPageNumberField()) {
            EXPECT_FALSE(child->IsVisible()) << i;
        }
    }
    EXPECT_EQ(user.GetChildCount(), 17);
}

// The page is made on its own, without receiver or world. The search fails on an empty list and
// leaves no current waypoint.
TEST(UserWaypointPage, NearestUserWaypoint)
{
    CGPSPageUSR page;
    const SPosition here = at(37.0, -122.0);
    EXPECT_FALSE(page.FindNearestUserWaypoint(&here));
    EXPECT_EQ(page.GetCurrentWaypoint(), nullptr);
    const struct {
        const char* name;
        double latitude;
    } waypoints[] = { { "FAR", 38.0 }, { "NEAR", 37.1 }, { "MID", 37.5 } };
    // The nearest one is added in the middle, so taking simply the first or the last would fail:
    // NEAR is 6 nm away, MID 30 and FAR 60. Coordinates are stored in arc seconds, hence the 3600.
    for (const auto& w : waypoints) {
        auto waypoint = std::make_unique<CGPSUserDefinedWaypoint>();
        waypoint->name = w.name;
        waypoint->latitude = static_cast<float>(w.latitude * 3600.0);
        waypoint->longitude = static_cast<float>(-122.0 * 3600.0);
        waypoint->reference = "SFO";
        // Ownership passes to the page here; the local pointer is empty afterwards.
        page.AddUserWaypoint(std::move(waypoint));
    }
    // A successful search also fills the identifier field, remembers the identifier as the last
    // valid one and shows page 1.
    EXPECT_TRUE(page.FindNearestUserWaypoint(&here));
    ASSERT_NE(page.GetCurrentWaypoint(), nullptr);
    EXPECT_EQ(page.GetCurrentWaypoint()->name, "NEAR");
    EXPECT_EQ(page.identField.GetTrimmedText(), "NEAR");
    EXPECT_EQ(page.GetLastValidIdentifier(), "NEAR");
    EXPECT_EQ(page.pageNumber, 1);
}

} // namespace

// CNavDataManager: the paced loading of half tiles, the neighbour order, the
// window and its unloading, the hand-over to the situation, loading from the
// tables, the quit flag, the full tables, the searches, taxiway graphs and
// the random airports, against a fake globe and a recording situation.
#include "scenery/navigation/nav_data_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/time/frame_time.h"
#include "globe/globe.h"
#include "nav_tables.h"
#include "navigation_fixture.h"
#include "platform/crt_random.h"
#include "scenery/navigation/nav_situation.h"
#include "shell/startup/engine_globals.h"
#include "support/joined_text.h"

namespace {

using Tile = std::pair<int32_t, int32_t>;

// The fake globe and the recording situation.
struct SWorld {
    bool exists = true;
    // Overrides the set below: while it is true, the globe hook reports any half tile as being in
    // memory.
    bool allInMemory = false;
    std::set<Tile> inMemory;
    std::vector<std::string> events;
    // Objects handed over by the hooks belong to the recorder from then on and are deleted with
    // it.
    std::vector<std::unique_ptr<CWorldObject>> airports;
    std::vector<std::unique_ptr<CNavaid>> vors;
};
// The hooks are lambdas without captures, so they can reach the running test's world only through
// this global.
SWorld* gWorld = nullptr;

std::string tileText(const char* what, int32_t column, int32_t row)
{
    return std::string(what) + " " + std::to_string(column) + "," + std::to_string(row);
}

// Puts the fake globe and the recording situation in place of the real hooks for one test and
// restores them afterwards. Tests drive a CNavDataManager of their own and read back what it
// reported from world.events, in the order in which it happened.
class NavDataTest : public nav_test::NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        CGlobe::BuildLatitudeBands();
        gWorld = &world;
        // Installing the new hooks returns the old ones, which TearDown puts back.
        previousGlobe = setNavGlobeHooks({[] { return gWorld->exists; },
                                          [](int32_t c, int32_t r) {
                                              return gWorld->allInMemory || gWorld->inMemory.count({c, r}) > 0;
                                          },
                                          [](SPosition&) {}});
        SNavSituationHooks& hooks = gNavSituationHooks;
        hooks.halfTileLoaded = [](int32_t c, int32_t r) { gWorld->events.push_back(tileText("loaded", c, r)); };
        hooks.halfTileUnloaded = [](int32_t c, int32_t r) { gWorld->events.push_back(tileText("unloaded", c, r)); };
        // Notes the key first and then takes the object over; the cast relies on the manager
        // passing nothing but airports here.
        hooks.addAirport = [](CWorldObject* airport) {
            gWorld->events.push_back(std::string("airport ") + static_cast<CAirport*>(airport)->GetKey().getText());
            gWorld->airports.emplace_back(airport);
        };
        hooks.addVORModel = [](CNavaid* vor) {
            gWorld->events.push_back(std::string("vor ") + vor->GetIdentifier().getText());
            gWorld->vors.emplace_back(vor);
        };
        // Saved because the pacing test overwrites the global frame time.
        previousFrameTime = gFrameTime;
    }
    void TearDown() override
    {
        gFrameTime = previousFrameTime;
        // Cleared here as well, so that a test which leaves with the flag set cannot stop the
        // loads of the next one.
        gQuit = 0;
        gNavSituationHooks = SNavSituationHooks();
        setNavGlobeHooks(previousGlobe);
        // Comes after both sets of hooks are replaced, since the recording ones read gWorld
        // without a null check.
        gWorld = nullptr;
        NavigationTest::TearDown();
    }

    // A position a little inside the south-west corner of a half tile.
    static SPosition inTile(int32_t column, int32_t row, double north = 20.0, double east = 20.0)
    {
        SPosition corner;
        CGlobe::GetHalfTileCorner(corner, column, row);
        // The offsets are in the unit of latitude and longitude, arc seconds, and are added to the
        // corner, so positive values move into the half tile.
        return SPosition(corner.latitude + north, corner.longitude.value() + east, 0.0);
    }
    std::vector<std::string> Events(const char* prefix) const
    {
        std::vector<std::string> out;
        // rfind with position 0 matches at the start of the text only. Asking for "loaded"
        // therefore does not pick up "unloaded" entries, although these contain the same letters.
        for (const std::string& e : world.events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    const SPosition home = SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0);
    // Members are initialised in the order they are declared, so home has to stand above X and Z.
    const int32_t X = navHalfTileColumn(home);
    const int32_t Z = navHalfTileRow(home);
    SWorld world;
    SNavGlobeHooks previousGlobe;
    int32_t previousFrameTime = 0;
    // Rows are collected here first; the manager can find them only once write has put them into
    // the fixture's folder.
    nav_tables::STables tables;
};

// ---- pacing ----

TEST_F(NavDataTest, OneHalfTilePerQuarterSecondOfFrameTime)
{
    struct Case {
        int32_t frameTime;
        std::vector<bool> loads;
    };
    const Case cases[] = {{16384, {true, false, true, false, true}},
                          {10000, {true, false, true, false, true}},
                          {20000, {true, true, true, true, true}},
                          {5000, {true, false, false, false, true}}};
    for (const Case& c : cases) {
        CNavDataManager lists;
        lists.UpdateAround(home);
        // The viewer's own half tile is loaded by UpdateAround itself, outside the pacing. The
        // next line makes sure that enough others are waiting for five frames, or a missing load
        // could come from an empty queue.
        ASSERT_EQ(lists.GetLoadedCount(), 1);
        ASSERT_GT(lists.GetPendingCount(), 10);
        gFrameTime = c.frameTime;
        for (size_t frame = 0; frame < c.loads.size(); ++frame) {
            const int before = lists.GetLoadedCount();
            lists.Update(false);
            EXPECT_EQ(lists.GetLoadedCount() - before, c.loads[frame] ? 1 : 0) << c.frameTime << " frame " << frame;
            if (c.loads[frame]) {
                // The countdown starts again from the full interval; time by which a frame
                // overshot it is not carried into the next wait.
                EXPECT_EQ(lists.GetCountdown(), CNavDataManager::kLoadInterval);
            }
        }
        const int pending = lists.GetPendingCount();
        const int loaded = lists.GetLoadedCount();
        // Loads the rest at once whatever the countdown says, and each waiting half tile ends up
        // as one entry in the loaded table.
        lists.FlushPendingLoads();
        EXPECT_EQ(lists.GetPendingCount(), 0);
        EXPECT_EQ(lists.GetLoadedCount(), loaded + pending);
    }
}

TEST_F(NavDataTest, NeighboursLoadInTheirOrderWhenTheGlobeHoldsThem)
{
    world.allInMemory = true;
    CNavDataManager lists;
    lists.UpdateAround(home);
    // The viewer's half tile comes first. The ring around it starts at the next row, Z + 1, passes
    // through column X + 1 down to row Z - 1 and returns through column X - 1. The comparison is
    // of the recorded order, so a change to the neighbour sequence shows here.
    const std::vector<std::string> expected = {
        tileText("loaded", X, Z),         tileText("loaded", X, Z + 1),     tileText("loaded", X + 1, Z + 1),
        tileText("loaded", X + 1, Z),     tileText("loaded", X + 1, Z - 1), tileText("loaded", X, Z - 1),
        tileText("loaded", X - 1, Z - 1), tileText("loaded", X - 1, Z),     tileText("loaded", X - 1, Z + 1)};
    EXPECT_EQ(Events("loaded"), expected);

    // Without them in memory only the viewer's own half tile loads at once.
    world.allInMemory = false;
    world.events.clear();
    // A new manager is needed, because the first one already has these half tiles in its table.
    CNavDataManager other;
    other.UpdateAround(home);
    EXPECT_EQ(Events("loaded"), std::vector<std::string>{tileText("loaded", X, Z)});
}

TEST_F(NavDataTest, WindowReachesAbout150NauticalMiles)
{
    CNavDataManager lists;
    lists.UpdateAround(home);
    // The window is the union of both tables: the viewer's half tile has already moved from the
    // pending to the loaded one.
    std::set<Tile> window;
    for (int i = 0; i < lists.GetLoadedCount(); ++i) window.insert({lists.GetLoaded(i).column, lists.GetLoaded(i).row});
    for (int i = 0; i < lists.GetPendingCount(); ++i)
        window.insert({lists.GetPending(i).column, lists.GetPending(i).row});
    // The window's corners lie 150 nm north-west and south-east: about
    // 106 nm north, south, east and west, widened to whole half tiles.
    SPosition north, east;
    // The range is in feet, 6076 to the nautical mile, and the bearing in radians with 0 for
    // north. Since 150 x cos 45 degrees is about 106, a point 100 miles out must lie in the
    // window, and one 160 miles out must not, even after widening to whole half tiles.
    north.SetFromRangeBearing(home, 100 * 6076.0, 0.0);
    east.SetFromRangeBearing(home, 100 * 6076.0, M_PI / 2);
    SPosition far;
    far.SetFromRangeBearing(home, 160 * 6076.0, 0.0);
    EXPECT_TRUE(window.count({navHalfTileColumn(north), navHalfTileRow(north)}));
    EXPECT_TRUE(window.count({navHalfTileColumn(east), navHalfTileRow(east)}));
    EXPECT_FALSE(window.count({navHalfTileColumn(far), navHalfTileRow(far)}));

    // Without a globe the window is not rebuilt.
    world.exists = false;
    // Starts with empty tables, so a pending count of 0 shows that nothing was queued.
    CNavDataManager none;
    none.UpdateAround(home);
    EXPECT_EQ(none.GetPendingCount(), 0);
}

// Leaving works in two steps. UpdateAround at the new place takes the objects out of the lists and
// the half tiles out of the loaded table at once, but just remembers the half tiles for the
// situation. The next Update reports them and empties that queue.
TEST_F(NavDataTest, LeavingTheAreaUnloadsInQueueOrder)
{
    CNavDataManager lists;
    lists.UpdateAround(home);
    lists.FlushPendingLoads();
    auto* navaid = new CNavaid;
    navaid->SetPosition(inTile(X, Z));
    lists.GetNavaids().add(navaid);
    // The same object stands in both lists, as it does between a load and its hand-over. It has to
    // leave both, or the list of new ones would keep pointing at an object that is gone.
    lists.GetNewNavaids().add(navaid);
    auto* airport = new CAirport;
    airport->SetPosition(inTile(X + 1, Z));
    lists.GetAirports().add(airport);
    auto* ils = new CILS;
    ils->SetPosition(inTile(X, Z + 1));
    lists.GetILSList().add(ils);
    std::vector<std::string> order;
    // Must be noted before the move, which changes the table. The order runs from the last entry
    // to the first, because the half tiles are expected to be reported backwards.
    for (int i = lists.GetLoadedCount() - 1; i >= 0; --i)
        order.push_back(tileText("unloaded", lists.GetLoaded(i).column, lists.GetLoaded(i).row));

    world.events.clear();
    // Twenty degrees further south, 3600 arc seconds to the degree, so the old and new windows
    // have nothing in common.
    const SPosition away(nav_test::kLatitude - 3600.0 * 20, nav_test::kLongitude, 0.0);
    lists.UpdateAround(away);
    EXPECT_EQ(lists.GetNavaids().count(), 0);
    EXPECT_EQ(lists.GetNewNavaids().count(), 0);
    EXPECT_EQ(lists.GetAirports().count(), 0);
    EXPECT_EQ(lists.GetILSList().count(), 0);
    EXPECT_FALSE(lists.IsHalfTileLoaded(X, Z));
    // The situation has heard nothing so far, although the lists are already empty.
    EXPECT_TRUE(Events("unloaded").empty());
    lists.Update(false);
    EXPECT_EQ(Events("unloaded"), order);
    EXPECT_EQ(lists.GetUnloadedCount(), 0);
}

TEST_F(NavDataTest, PendingHalfTileLeftBehindIsNeverLoaded)
{
    CNavDataManager lists;
    lists.UpdateAround(home);
    // Kept as a copy, since the pending table is rebuilt by the next call.
    const CNavDataManager::SHalfTile queued = lists.GetPending(lists.GetPendingCount() - 1);
    lists.UpdateAround(SPosition(nav_test::kLatitude - 3600.0 * 20, nav_test::kLongitude, 0.0));
    for (int i = 0; i < lists.GetPendingCount(); ++i)
        EXPECT_FALSE(lists.GetPending(i).column == queued.column && lists.GetPending(i).row == queued.row);
    // Written with the word "loaded" so that the waiting half tiles can be compared directly with
    // the events they should cause.
    std::vector<std::string> pending;
    for (int i = 0; i < lists.GetPendingCount(); ++i)
        pending.push_back(tileText("loaded", lists.GetPending(i).column, lists.GetPending(i).row));
    // Without this, two empty lists would compare as equal and the test would prove nothing.
    ASSERT_FALSE(pending.empty());
    // Drops the loads made so far, among them the new place's own half tile, which was loaded at
    // once and is not in pending.
    world.events.clear();
    lists.FlushPendingLoads();
    // Exactly the half tiles around the new place load.
    std::vector<std::string> loaded = Events("loaded");
    // Sorted because this test is about which half tiles load and not about their order.
    std::sort(loaded.begin(), loaded.end());
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(loaded, pending);
    for (const std::string& e : loaded) EXPECT_NE(e, tileText("loaded", queued.column, queued.row));
}

TEST_F(NavDataTest, FullLoadedTableLoadsNothingMore)
{
    CNavDataManager lists;
    // Remainder and quotient give a different half tile for each i: 1234 becomes column 234, row
    // 2.
    for (int i = 0; i < CNavDataManager::kMaxHalfTiles; ++i) lists.LoadHalfTile(i % 500, i / 500);
    EXPECT_EQ(lists.GetLoadedCount(), CNavDataManager::kMaxHalfTiles);
    // With no free entry the call is simply ignored; the half tile does not push out another one.
    lists.LoadHalfTile(10, 300);
    EXPECT_FALSE(lists.IsHalfTileLoaded(10, 300));
}

// ---- loading from the tables ----

class NavTablesTest : public NavDataTest {
protected:
    // Fills the tables for one half tile, with a few rows that must be left out: A3 and N3 lie in
    // the other half of the same globe tile, and C2 has no frequency. A1 has a runway, an ILS and
    // a facility, while A2 has none of these. A test has to call this before it loads anything.
    void WriteTables()
    {
        const SPosition a = inTile(X, Z, 300, 300);
        const SPosition b = inTile(X, Z, 600, 600);
        // Same globe tile, other half tile: searched, but not kept.
        const int32_t otherRow = (Z % 2 == 0) ? Z + 1 : Z - 1;
        const SPosition other = inTile(X, otherRow, 300, 300);
        tables.add(tables.airports, nav_tables::airport("A1", "AAA", "KAAA", a.latitude, a.longitude.value()));
        tables.add(tables.airports, nav_tables::airport("A2", "BBB", "", b.latitude, b.longitude.value()));
        tables.add(tables.airports,
                   nav_tables::airport("A3", "CCC", "", other.latitude, other.longitude.value()));
        tables.add(tables.runways,
                   nav_tables::runway("A1", "R1", 6000, 150, kSurfaceAsphalt,
                                      {"36", a.latitude - 29, a.longitude.value(), 0.0},
                                      {"18", a.latitude + 29, a.longitude.value(), 180.0}));
        tables.add(tables.navaids, nav_tables::navaid("N1", "VOR", 0x01, 113.3, a.latitude, a.longitude.value()));
        tables.add(tables.navaids, nav_tables::navaid("N2", "NDB", 0x08, 0.35, b.latitude, b.longitude.value()));
        tables.add(tables.navaids,
                   nav_tables::navaid("N3", "FAR", 0x01, 114.1, other.latitude, other.longitude.value()));
        tables.add(tables.ils, nav_tables::ils("I1", "A1", "36", kILSLocalizer, 110.3, a.latitude, a.longitude.value()));
        tables.add(tables.comms, nav_tables::comm("C1", "A1", "TOWER", kCommTower, 118.3, a.latitude, a.longitude.value()));
        // A frequency of 0.0 keeps this row out of the lists, which is why the tests count one
        // facility and not two.
        tables.add(tables.comms, nav_tables::comm("C2", "A1", "NONE", kCommTower, 0.0, a.latitude, a.longitude.value()));
        tables.write(folder);
    }
};

TEST_F(NavTablesTest, HalfTileFromTheTablesIsHandedToTheSituation)
{
    WriteTables();
    // Has to be set before the load, which asks the globe hook and notes the answer in the table
    // entry.
    world.inMemory.insert({X, Z});
    CNavDataManager lists;
    lists.LoadHalfTile(X, Z);
    ASSERT_TRUE(lists.IsHalfTileLoaded(X, Z));
    EXPECT_TRUE(lists.GetLoaded(0).inMemory);
    EXPECT_EQ(lists.GetNavaids().count(), 2);
    EXPECT_EQ(lists.GetILSList().count(), 1);
    EXPECT_EQ(lists.GetComms().count(), 1);
    ASSERT_EQ(lists.GetAirports().count(), 2);
    EXPECT_EQ(lists.GetNewAirports().count(), 2);
    // The facilities of the list reach the airport.
    EXPECT_EQ(lists.GetAirports().first()->GetComms().count(), 1);
    // The load itself only puts the objects in the lists of new ones; this call passes them on and
    // empties those lists.
    lists.Update(false);
    // Only the VOR becomes a model object; only the airport with a runway is handed over.
    EXPECT_EQ(Events("vor"), std::vector<std::string>{"vor VOR"});
    EXPECT_EQ(Events("airport"), std::vector<std::string>{"airport A1"});
    EXPECT_EQ(lists.GetNewAirports().count(), 0);
    EXPECT_EQ(lists.GetNewNavaids().count(), 0);

    // Loaded again while marked in memory: nothing; after the table was
    // cleared, everything of the half tile is handed over once more.
    world.events.clear();
    lists.LoadHalfTile(X, Z);
    EXPECT_TRUE(world.events.empty());
    lists.ClearLoadedTable();
    // The objects are still in the lists, so this time they are handed over by LoadHalfTile
    // directly, without an Update. Two airports are recorded instead of one, because this path
    // does not leave out the one without a runway.
    lists.LoadHalfTile(X, Z);
    EXPECT_EQ(Events("vor"), std::vector<std::string>{"vor VOR"});
    EXPECT_EQ(Events("airport").size(), 2u);
    EXPECT_EQ(Events("loaded"), std::vector<std::string>{tileText("loaded", X, Z)});
    // Still two: loading the half tile once more has not added its navaids a second time.
    EXPECT_EQ(lists.GetNavaids().count(), 2);
}

TEST_F(NavTablesTest, RunwayEndsAndAirportsOfAHalfTileGetTheirOwnILSAndFacilities)
{
    // "A1" with end "36" and "A13" with end "6" spell the same letters run
    // together: each end must still get only its own ILS.
    const SPosition a = inTile(X, Z, 300, 300);
    const SPosition b = inTile(X, Z, 600, 600);
    const double aLon = a.longitude.value(), bLon = b.longitude.value();
    // Joined without a separator, "A1" + "36" and "A13" + "6" both read "A136", so a lookup by the
    // joined text would mix up the two ends.
    tables.add(tables.airports, nav_tables::airport("A1", "AAA", "", a.latitude, aLon));
    tables.add(tables.airports, nav_tables::airport("A13", "BBB", "", b.latitude, bLon));
    tables.add(tables.runways, nav_tables::runway("A1", "R1", 6000, 150, kSurfaceAsphalt,
                                                  {"36", a.latitude - 29, aLon, 0.0}, {"18", a.latitude + 29, aLon, 180.0}));
    tables.add(tables.runways, nav_tables::runway("A13", "R2", 5000, 100, kSurfaceAsphalt,
                                                  {"6", b.latitude - 20, bLon - 20, 60.0},
                                                  {"24", b.latitude + 20, bLon + 20, 240.0}));
    tables.add(tables.ils, nav_tables::ils("I1", "A1", "36", kILSLocalizer, 110.3, a.latitude - 40, aLon));
    tables.add(tables.ils, nav_tables::ils("I2", "A13", "6", kILSLocalizer, 111.5, b.latitude - 30, bLon - 30));
    // A second ILS for the same end but of another type. The end keeps localizer and glide slope
    // apart, so I1 and I3 must both arrive.
    tables.add(tables.ils, nav_tables::ils("I3", "A1", "36", kILSGlideSlope, 110.3, a.latitude - 25, aLon + 5));
    tables.add(tables.comms, nav_tables::comm("C1", "A1", "TOWER", kCommTower, 118.3, a.latitude, aLon));
    tables.add(tables.comms, nav_tables::comm("C2", "A13", "TOWER", kCommTower, 121.9, b.latitude, bLon));
    tables.add(tables.comms, nav_tables::comm("C3", "A1", "GROUND", kCommTower, 121.7, a.latitude, aLon));
    tables.write(folder);

    CNavDataManager lists;
    gNavDataManager = &lists;
    lists.LoadHalfTile(X, Z);
    ASSERT_EQ(lists.GetAirports().count(), 2);
    // A set of readable texts makes the result independent of the order in which airports and
    // runways are stored.
    std::set<std::string> got;
    CAirportIter airports(lists.GetAirports());
    while (CAirport* airport = airports.next()) {
        const std::string key = airport->GetKey().getText();
        got.insert(key + " facilities " + std::to_string(airport->GetComms().count()));
        CRunwayIter runways(airport->GetRunways());
        while (CRunway* runway = runways.next()) {
            // Both ends are described, including those without an ILS: 18 and 24 must appear with
            // nothing after their identifier.
            for (const CRunwayEndData* end : {&runway->GetBaseEnd(), &runway->GetReciprocalEnd()}) {
                std::string text = key + " " + end->identifier.getText();
                if (end->localizer) text += " localizer " + std::string(end->localizer->GetKey().getText());
                if (end->glideSlope) text += " glide slope " + std::string(end->glideSlope->GetKey().getText());
                got.insert(text);
            }
        }
    }
    const std::set<std::string> expected = {"A1 facilities 2",  "A13 facilities 1", "A1 36 localizer I1 glide slope I3",
                                            "A1 18",            "A13 6 localizer I2", "A13 24"};
    EXPECT_EQ(got, expected);
    gNavDataManager = nullptr;
}

// A half tile can be loaded while the globe does not hold it. It gets its entry and its objects,
// but the entry is marked as not in memory and Update passes nothing on.
TEST_F(NavTablesTest, HalfTileOutsideTheGlobesMemoryWaitsForIt)
{
    WriteTables();
    CNavDataManager lists;
    lists.LoadHalfTile(X, Z);
    lists.Update(false);
    EXPECT_TRUE(Events("vor").empty());
    EXPECT_TRUE(Events("airport").empty());
    EXPECT_FALSE(lists.GetLoaded(0).inMemory);
    world.inMemory.insert({X, Z});
    // The second call is not ignored as a repeat, because the entry was not marked as in memory.
    // It hands the objects over at once and sets the mark.
    lists.LoadHalfTile(X, Z);
    EXPECT_EQ(Events("vor").size(), 1u);
    EXPECT_TRUE(lists.GetLoaded(0).inMemory);
}

TEST_F(NavTablesTest, QuitStopsTheLoadWithoutAnEntry)
{
    WriteTables();
    CNavDataManager lists;
    // Set before the call, so the load is given up and leaves no entry. An entry would make a
    // later call take the half tile for loaded although its objects are absent.
    gQuit = 1;
    lists.LoadHalfTile(X, Z);
    EXPECT_FALSE(lists.IsHalfTileLoaded(X, Z));
    EXPECT_EQ(lists.GetLoadedCount(), 0);
    EXPECT_EQ(lists.GetAirports().count(), 0);
    gQuit = 0;
}

TEST_F(NavTablesTest, AirportByKeyFromTheListsOrTheTable)
{
    WriteTables();
    CNavDataManager lists;
    lists.LoadHalfTile(X, Z);
    // The result is a copy that the caller owns, hence the unique_ptr; the check below compares it
    // with the object in the list.
    std::unique_ptr<CAirport> listed(lists.FindAirport("A1", false));
    ASSERT_NE(listed, nullptr);
    EXPECT_NE(listed.get(), lists.GetAirports().first());
    // With false only the loaded lists are searched, and A3 lies in a half tile that was not
    // loaded.
    EXPECT_EQ(lists.FindAirport("A3", false), nullptr);
    // With true the search goes on in the table. The airport found there is given to the caller
    // and does not enter the lists, as the count below confirms.
    std::unique_ptr<CAirport> fromTable(lists.FindAirport("A3", true));
    ASSERT_NE(fromTable, nullptr);
    EXPECT_STREQ(fromTable->mFAAIdentifier.getText(), "CCC");
    EXPECT_EQ(lists.GetAirports().count(), 2);
    EXPECT_EQ(lists.FindAirport("A9", true), nullptr);

    // This local hides the fixture's helper of the same name. It receives the manager's own
    // objects and not copies, which the pointer comparison below shows.
    CAirportList inTile(true);
    lists.CollectAirportsInHalfTile(X, Z, inTile);
    EXPECT_EQ(inTile.count(), 2);
    EXPECT_EQ(inTile.first(), lists.GetAirports().first());
}

// ---- searches ----

CILS* ilsAt(const char* airport, double frequency, const SPosition& at)
{
    auto* ils = new CILS;
    ils->SetAirportKey(airport);
    ils->SetFrequency(frequency);
    ils->SetPosition(at);
    return ils;
}

// Several ILS can share a frequency, and the choice depends on their airports. West is 100 from
// the receiver and east 200. If both belong to A1 the farther one is chosen, so east; if east
// belongs to A2 the nearest one is, so west.
TEST_F(NavDataTest, IlsOnAFrequency)
{
    const SPosition west = inTile(X, Z, 300, 100), east = inTile(X, Z, 300, 400);
    const SPosition receiver = inTile(X, Z, 300, 200);
    struct Case {
        const char* airportOfEast;
        bool farther;
    };
    for (const Case& c : {Case {"A1", true}, Case {"A2", false}}) {
        CNavDataManager lists;
        lists.GetILSList().add(ilsAt("A1", 110.3, west));
        lists.GetILSList().add(ilsAt(c.airportOfEast, 110.3, east));
        // Stands exactly at the receiver, so it would win by distance if the frequency were not
        // compared.
        lists.GetILSList().add(ilsAt("A1", 111.1, receiver));
        double distance = 0;
        std::unique_ptr<CILS> found(lists.FindILSOnFrequency(receiver, 110.3, distance));
        ASSERT_NE(found, nullptr);
        const SPosition& expected = c.farther ? east : west;
        EXPECT_EQ(found->GetPosition(), expected) << c.airportOfEast;
        EXPECT_DOUBLE_EQ(distance, receiver.DistanceTo(expected));
        EXPECT_EQ(lists.FindILSOnFrequency(receiver, 109.9, distance), nullptr);
        // A search without a result sets the distance to -1, overwriting the value of the search
        // before.
        EXPECT_EQ(distance, -1.0);
    }
}

TEST_F(NavDataTest, NavaidTypeMaskAndFrequency)
{
    CNavDataManager lists;
    const SPosition receiver = inTile(X, Z, 300, 300);
    auto add = [&](int32_t type, double frequency, double east) {
        auto* n = new CNavaid;
        n->SetType(type);
        n->SetFrequency(frequency);
        n->SetPosition(inTile(X, Z, 300, east));
        lists.GetNavaids().add(n);
        return n;
    };
    // By distance from the receiver at 300: this one is 10 away, the next 300, and the last, on a
    // different frequency, stands at the receiver itself.
    add(0x01, 113.3, 310);
    CNavaid* ndb = add(0x08, 113.3, 600);
    add(0x08, 113.4, 300);
    struct Case {
        int32_t mask;
        double frequency;
        int32_t type;
    };
    // A mask of 0 accepts any type, so the nearer VOR wins. Mask 0x08 skips it and takes the NDB
    // far behind, and 0x02 fits neither. The last case shows that frequencies are compared with a
    // tolerance, as 113.30001 still finds 113.3.
    for (const Case& c : {Case {0x08, 113.3, 0x08}, Case {0, 113.3, 0x01}, Case {0x01, 113.3, 0x01},
                          Case {0x02, 113.3, -1}, Case {0x08, 113.30001, 0x08}}) {
        double distance = 0;
        std::unique_ptr<CNavaid> found(lists.FindNearestNavaidOnFrequency(receiver, c.frequency, distance, c.mask));
        if (c.type < 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr) << c.mask;
        EXPECT_EQ(found->GetType(), c.type) << c.mask;
    }
    double distance = 0;
    // Without a frequency the NDB on 113.4 is the nearest of its type.
    std::unique_ptr<CNavaid> any(lists.FindNearestNavaid(receiver, distance, 0x08));
    ASSERT_NE(any, nullptr);
    EXPECT_DOUBLE_EQ(any->GetFrequency(), 113.4);
    EXPECT_NE(any.get(), ndb);
}

// Goes through a table record, as this is what CComm is built from. The key is the same for all,
// so the searches below must tell facilities apart by airport, frequency and position.
CComm* commAt(const char* airport, const char* name, int32_t type, double frequency, const SPosition& at)
{
    nav_tables::CRecord r = nav_tables::comm("K", airport, name, type, frequency, at.latitude, at.longitude.value());
    return new CComm(r.as<SCommRecord>());
}

TEST_F(NavDataTest, FacilitiesOnAFrequencyMergeTheTypesOfOneAirport)
{
    CNavDataManager lists;
    const SPosition field = inTile(X, Z, 300, 300);
    lists.GetComms().add(commAt("A1", "TOWER", 0x001, 118.3, field));
    lists.GetComms().add(commAt("A1", "GROUND", 0x004, 118.3, field));
    lists.GetComms().add(commAt("A2", "OTHER", 0x010, 118.3, inTile(X, Z, 300, 500)));
    // Centers are kept in a list of their own. The search for facilities or centers finds this
    // one, while the search in centers alone finds nothing on 118.3, which is used by facilities
    // only.
    lists.GetCenters().add(commAt("", "CENTER", 0x040, 125.1, inTile(X, Z, 600, 600)));
    double distance = 0;
    std::unique_ptr<CComm> found(lists.FindNearestCommOnFrequency(field, 118.3, distance));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetName().getText(), "TOWER");
    // 0x001 of TOWER joined with 0x004 of GROUND. OTHER has the same frequency but belongs to A2,
    // so its 0x010 stays out.
    EXPECT_EQ(found->GetType(), 0x005);
    EXPECT_EQ(distance, 0.0);
    std::unique_ptr<CComm> center(lists.FindNearestCommOrCenterOnFrequency(field, 125.1, distance));
    ASSERT_NE(center, nullptr);
    EXPECT_STREQ(center->GetName().getText(), "CENTER");
    std::unique_ptr<CComm> onlyCenter(lists.FindNearestCenterOnFrequency(field, 118.3, distance));
    EXPECT_EQ(onlyCenter, nullptr);
    CCommList ofAirport;
    EXPECT_EQ(lists.CollectCommsOfAirport("A1", ofAirport), 2);
    // Airport keys are compared with regard to case.
    EXPECT_EQ(lists.CollectCommsOfAirport("a1", ofAirport), 0);
}

TEST_F(NavDataTest, NearestAirportByIdentifierLengthAndRunway)
{
    CNavDataManager lists;
    const SPosition here = inTile(X, Z, 300, 300);
    auto add = [&](const char* key, const char* faa, const char* icao, double east, int32_t runwayLength,
                   int32_t surface) {
        auto* airport = new CAirport;
        airport->mKey = key;
        airport->mFAAIdentifier = faa;
        airport->mICAOIdentifier = icao;
        airport->SetPosition(inTile(X, Z, 300, east));
        if (runwayLength) {
            auto* runway = new CRunway(airport);
            runway->length = static_cast<float>(runwayLength);
            runway->surfaceType = surface;
            airport->AddRunway(runway);
        }
        // Called after the runway is added, so that the extents can take it in.
        airport->UpdateExtents();
        lists.GetAirports().add(airport);
    };
    add("A1", "OSU", "", 310, 3000, kSurfaceTurf);
    add("A2", "", "KCMH", 500, 9000, kSurfaceConcrete);
    add("A3", "LCK", "", 400, 9000, kSurfaceTurf);
    struct Case {
        int32_t minimum;
        const char* key;
    };
    // The minimum is the length an identifier must have. A1 is nearest and has three letters,
    // enough for 0 and 3. For 4 the nearer A3 is passed over as well, since LCK is too short, and
    // A2 is found through KCMH. Nobody has five letters.
    for (const Case& c : {Case {0, "A1"}, Case {3, "A1"}, Case {4, "A2"}, Case {5, nullptr}}) {
        double distance = 0;
        std::unique_ptr<CAirport> found(lists.FindNearestAirport(here, distance, c.minimum));
        if (!c.key) {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(distance, -1.0);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->GetKey().getText(), c.key) << c.minimum;
    }
    // A1 has 3000, short of the 5000 asked for, and A3 is long enough but turf, so the farther A2
    // is found. The same search with 1 for the third argument accepts turf and stops at the nearer
    // A3.
    std::unique_ptr<CAirport> paved(lists.FindNearestAirportWithRunway(here, 5000, 0, 0));
    ASSERT_NE(paved, nullptr);
    EXPECT_STREQ(paved->GetKey().getText(), "A2");
    std::unique_ptr<CAirport> anySurface(lists.FindNearestAirportWithRunway(here, 5000, 1, 0));
    ASSERT_NE(anySurface, nullptr);
    EXPECT_STREQ(anySurface->GetKey().getText(), "A3");
    double distance = 0;
    // Just 5 arc seconds from A1's position, yet outside the airport; the distance is reported all
    // the same.
    EXPECT_FALSE(lists.IsInsideNearestAirport(inTile(X, Z, 300, 305), distance));
    EXPECT_GT(distance, 0.0);
}

// ---- taxiway graphs ----

TEST_F(NavDataTest, TaxiwayGraphsByIdentifier)
{
    {
        CTaxiwayGraph graph;
        graph.AddEdge(graph.FindOrAddNode({0, 0, 0}), graph.FindOrAddNode({100, 0, 0}), 50.0f, 0);
        // CON is a reserved device name on Windows and cannot be used for a file, so the graph for
        // the identifier "con" is expected under a name with an underscore.
        graph.Save("CON_.bgr");
        graph.Save("KXYZ.bgr");
    }
    // The fixture's data folder is "DATA".
    folder.write("DATA/BAD.bgr", "not a graph");
    CNavDataManager lists;
    auto add = [&](const char* key, const char* faa, const char* icao) {
        auto* airport = new CAirport;
        airport->mKey = key;
        airport->mFAAIdentifier = faa;
        airport->mICAOIdentifier = icao;
        lists.GetAirports().add(airport);
    };
    add("A1", "con", "");
    // Only KXYZ.bgr was saved, so this airport's graph can be found only through its ICAO
    // identifier.
    add("A2", "XYZ", "KXYZ");
    // An identifier that would lead out of the folder if used as a path; it must give no graph.
    add("A3", "..", "");
    add("A4", "BAD", "");
    CTaxiwayGraph* graph = lists.GetTaxiwayGraph("A1");
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(graph->airportKey.getText(), "A1");
    EXPECT_EQ(graph->GetEdgeCount(), 1);
    // Asking again returns the graph already in memory and does not read a second one.
    EXPECT_EQ(lists.GetTaxiwayGraph("A1"), graph);
    ASSERT_NE(lists.GetTaxiwayGraph("A2"), nullptr);
    EXPECT_EQ(lists.GetTaxiwayGraph("A3"), nullptr);
    EXPECT_EQ(lists.GetTaxiwayGraph("A4"), nullptr);
    EXPECT_EQ(lists.GetTaxiwayGraph("A9"), nullptr);
    // Failed lookups leave nothing behind: of the five keys asked for, A1 and A2 are in the list.
    EXPECT_EQ(lists.GetTaxiwayGraphs().count(), 2);
    lists.DropTaxiwayGraph("A1");
    EXPECT_EQ(lists.GetTaxiwayGraphs().count(), 1);
}

// ---- random airports ----

TEST_F(NavDataTest, SeededRandomPicksRepeat)
{
    CNavDataManager lists;
    for (int i = 0; i < 12; ++i) {
        auto* airport = new CAirport;
        airport->mKey = test_support::numbered("A", i).c_str();
        // Gives two airports to each ownership from 0 to 5; the picks by ownership accept 3 to 5,
        // which are A3 to A5 and A9 to A11.
        airport->mOwnership = i % 6;
        lists.GetAirports().add(airport);
    }
    auto picks = [&](bool byOwnership) {
        // Seeded on each call, so both series start from the same draws and differ only by the
        // ownership test.
        platform::crtSrand(1234);
        std::vector<std::string> keys;
        for (int i = 0; i < 8; ++i) {
            // The flags in turn ask for an ILS, for a long runway, for the accepted ownerships,
            // and for an airport from the built-in list. The result is a copy owned by the caller.
            std::unique_ptr<CAirport> pick(lists.PickRandomAirport(nullptr, false, false, byOwnership, false));
            keys.emplace_back(pick->GetKey().getText());
            if (byOwnership) {
                EXPECT_TRUE(pick->mOwnership >= 3 && pick->mOwnership <= 5);
            }
        }
        return keys;
    };
    // Seed 1234 of the runtime's generator draws 4068, 213, 12761, 8758, 23056,
    // 7717, 15274, 24508, ...: the position is r / 32767 x 11 among the twelve.
    EXPECT_EQ(picks(false), (std::vector<std::string>{"A1", "A0", "A4", "A2", "A7", "A2", "A5", "A8"}));
    // Draws of other ownerships are drawn again.
    EXPECT_EQ(picks(true), (std::vector<std::string>{"A4", "A5", "A4", "A5", "A3", "A4", "A3", "A5"}));

    // Nobody passes the long-runway test: the first airport, as a copy.
    std::unique_ptr<CAirport> fallback(lists.PickRandomAirport(nullptr, false, true, false, false));
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(fallback->GetKey().getText(), "A0");
    EXPECT_NE(fallback.get(), lists.GetAirports().first());
    // Nobody has an ILS either.
    std::unique_ptr<CAirport> noILS(lists.PickRandomAirport(nullptr, true, false, false, false));
    EXPECT_STREQ(noILS->GetKey().getText(), "A0");
}

// With no airports in the lists both ways of picking return null, so there is no fallback to a
// first airport as in the test above. Callers have to check the result.
TEST_F(NavDataTest, ListedMajorAirportGivesUpWhenNoneQualifies)
{
    CNavDataManager lists;
    EXPECT_EQ(lists.PickRandomAirport(nullptr, false, true, false, true), nullptr);
    EXPECT_EQ(lists.PickRandomAirport(nullptr, false, false, false, false), nullptr);
    EXPECT_STREQ(kListedAirports[0], "ORD");
    // EGKK is in the list twice, here and at 92, so a name does not stand for a single position.
    EXPECT_STREQ(kListedAirports[23], "EGKK");
    EXPECT_STREQ(kListedAirports[92], "EGKK");
    EXPECT_STREQ(kListedAirports[99], "RIC");
}

TEST_F(NavDataTest, ListedMajorAirportFromTheTable)
{
    const SPosition a = inTile(X, Z, 300, 300);
    nav_tables::CRecord ord = nav_tables::airport("A1", "ORD", "", a.latitude, a.longitude.value());
    ord.byte(258, 1);
    tables.add(tables.airports, ord);
    tables.add(tables.runways, nav_tables::runway("A1", "R1", 10000, 150, kSurfaceConcrete,
                                                  {"36", a.latitude - 49, a.longitude.value(), 0.0},
                                                  {"18", a.latitude + 49, a.longitude.value(), 180.0}));
    tables.write(folder);
    CNavDataManager lists;
    platform::crtSrand(0);
    std::unique_ptr<CAirport> pick;
    // A single call may draw a listed name that the table does not have and return null. The seed
    // is set once outside the loop, so each try goes on to new draws, and the fixed seed makes the
    // outcome repeat.
    for (int i = 0; i < 50 && !pick; ++i) pick.reset(lists.PickRandomAirport(nullptr, false, true, false, true));
    ASSERT_NE(pick, nullptr);
    EXPECT_STREQ(pick->mFAAIdentifier.getText(), "ORD");
    // The airport was read from the table for the caller alone and is not kept in the lists.
    EXPECT_EQ(lists.GetAirports().count(), 0);
}

// ---- ILS of runways ----

TEST_F(NavDataTest, IlsSourceOfTheRunways)
{
    {
        CNavDataManager lists;
        EXPECT_EQ(getILSSource(), &lists);
        CILS* ils = ilsAt("A1", 110.3, inTile(X, Z));
        ils->SetRunwayIdentifier("36");
        ils->SetType(kILSGlideSlope);
        lists.GetILSList().add(ils);
        CILSList found;
        EXPECT_EQ(lists.CollectILSOfRunway("A1", "36", found), 1);
        EXPECT_EQ(lists.CollectILSOfRunway("A1", "18", found), 0);
        CILS moved(*ils);
        moved.SetPosition(inTile(X, Z, 100, 100));
        // Writes the moved position back into the listed ILS with the same key, runway and type,
        // which the pointer kept above makes visible.
        lists.StoreILS(moved);
        EXPECT_EQ(ils->GetPosition(), moved.GetPosition());
        CILS asked(*found.first());
        asked.SetPosition(SPosition());
        // The opposite direction: the caller's ILS, whose position was just wiped, is filled in
        // again from the listed one.
        lists.ResolveILS(asked);
        EXPECT_EQ(asked.GetPosition(), moved.GetPosition());
        // Set by hand so that the check after the block can see the destructor clear it.
        gNavDataManager = &lists;
    }
    EXPECT_EQ(getILSSource(), nullptr);
    EXPECT_EQ(gNavDataManager, nullptr);
}

}  // namespace

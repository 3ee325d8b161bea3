// The ATC manager: one site an airport, sites that go once they have
// neither subscriptions nor AI references, the sites' print-out and the
// stream of its sites.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "avionics/radio/comm_radio.h"
#include "scenery/airports/airport.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation_fixture.h"
#include "sim/sim_stream.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::northOf;

// Builds comm records in memory and takes CATCManager through the life of its sites: found or
// created, shared, emptied, dropped, and written to and read from a stream. The airport and runway
// tables go to disk before a test body runs, because the sites take their names and runways from
// them by airport key. A site is kept by subscriptions, reached through a comm, or by AI
// references, counted when it is asked for by airport. Letting go of either leaves the site in
// place; the next Update removes it.
CComm* managerComm(const char* airportKey, int32_t type, double frequency)
{
    nav_test::RecordBytes<SCommRecord> r;
    r.text(4, std::string("C") + airportKey).text(14, airportKey).text(24, "TOWER").i32(44, type).f64(48, frequency);
    r.f64(88, kLatitude).f64(96, kLongitude);
    // The caller owns the comm; the tests hold it in a unique_ptr that outlives the subscriptions
    // made with it.
    return new CComm(r.record);
}

class ATCManagerTest : public nav_test::NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", kLatitude, kLongitude));
        // The empty name makes the site fall back on the identifier, so its name is expected to be
        // KOTH.
        tables.add(tables.airports, nav_tables::airport("A00002", "", "KOTH", kLatitude + 600, kLongitude));
        tables.add(tables.runways, nav_tables::runway("A00001", "R1", 4000, 150, kSurfaceAsphalt,
                                                      {"36", northOf(-2000), kLongitude, 0.0},
                                                      {"18", northOf(2000), kLongitude, 180.0}));
        tables.write(folder);
    }
    nav_tables::STables tables;
};

TEST_F(ATCManagerTest, OneSiteAnAirportAndSitesGoAtTheUpdateAfterTheyEmpty)
{
    // Locals are destroyed in reverse order, so declaring the radios before the manager keeps them
    // alive until its sites are gone.
    CCommRadio first;
    CCommRadio second;
    CCommRadio third;
    CATCManager manager;
    std::unique_ptr<CComm> tower(managerComm("A00001", 0x1, 118.3));
    std::unique_ptr<CComm> ground(managerComm("A00001", 0x4, 121.9));
    std::unique_ptr<CComm> other(managerComm("A00002", 0x1, 119.1));

    CATCSite* smp = manager.FindOrCreateSite(*tower);
    CATCSubscription* a = smp->Subscribe(first, *tower, 118.3f);
    // Ground has another type and frequency but names the same airport, so the tower's site comes
    // back and the count stays 1.
    EXPECT_EQ(manager.FindOrCreateSite(*ground), smp);
    EXPECT_EQ(manager.GetSiteCount(), 1);
    EXPECT_EQ(manager.PrintSites(), "0: SMP, 0 ai ref, 1 subs\n");
    CATCSubscription* b = smp->Subscribe(second, *ground, 121.9f);
    CATCSite* oth = manager.FindOrCreateSite(*other);
    EXPECT_NE(oth, smp);
    EXPECT_STREQ(oth->GetName().getText(), "KOTH");
    CATCSubscription* c = oth->Subscribe(third, *other, 119.1f);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetSiteCount(), 2);

    smp->Unsubscribe(a);
    smp->Unsubscribe(b);
    oth->Unsubscribe(c);
    // Unsubscribing the last radio does not delete the site.
    EXPECT_EQ(manager.GetSiteCount(), 2);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetSiteCount(), 0);
}

TEST_F(ATCManagerTest, AnAIReferenceKeepsASiteUntilItIsReleased)
{
    CATCManager manager;
    CAirport airport("A00001", true);
    CATCSite* site = manager.FindOrCreateSiteForAirport(airport);
    // Asking again returns the same site but counts a second reference, hence the 2 below and the
    // two releases needed.
    EXPECT_EQ(manager.FindOrCreateSiteForAirport(airport), site);
    EXPECT_EQ(site->aiPlaneRefCount, 2);
    EXPECT_EQ(manager.PrintSites(), "0: SMP, 2 ai ref, 0 subs\n");
    manager.ReleaseSiteForAirport(site);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetSiteCount(), 1);
    manager.ReleaseSiteForAirport(site);
    // A release too many changes nothing.
    manager.ReleaseSiteForAirport(site);
    // Reading through the pointer is still valid here because an unreferenced site lives until
    // Update.
    EXPECT_EQ(site->aiPlaneRefCount, 0);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetSiteCount(), 0);
}

TEST_F(ATCManagerTest, TheSitesReadBackOnePerKey)
{
    CATCManager manager;
    CAirport airport("A00001", true);
    CATCSite* site = manager.FindOrCreateSiteForAirport(airport);
    // Gives the stream an active end to carry; the last check expects this choice, 36, after the
    // read.
    site->ChooseActiveRunway(180.0f);
    const std::string bytes = sim_test::writeObject(manager, 'levl');
    EXPECT_NE(bytes.find(" ATC Site: SMP "), std::string::npos);
    CATCManager read;
    sim_test::readObject(read, bytes, 'levl');
    // A second read of the same key goes into the same site.
    sim_test::readObject(read, bytes, 'levl');
    // The active runway end is looked at only after Resolve has followed the reads.
    read.Resolve();
    ASSERT_EQ(read.GetSiteCount(), 1);
    ASSERT_NE(read.GetSite(0)->GetActiveRunwayEnd(), nullptr);
    EXPECT_STREQ(read.GetSite(0)->GetActiveRunwayEnd()->identifier.getText(), "36");
}

} // namespace

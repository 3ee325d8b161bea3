// The ATC site: its airport from the navigation tables, the runway choice
// by ILS equipment and wind, the runway axes and distances, the runway
// claim, subscribing and unsubscribing radios, squawk codes in use and its
// stream.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "avionics/radio/comm_radio.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation_fixture.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/sim_stream.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::northOf;

// Drives one CATCSite at a time against a small airport written to navigation tables, which have
// to be on disk before Init or Resolve looks the airport up by its key. The tests create the
// radios and facilities themselves and hand them to Subscribe, which returns the subscription they
// then inspect. The stream tests fill a second site from bytes and call Resolve before they use
// its airport or runway, because reading only restores the saved values.
double siteEastOf(double feet) { return kLongitude + feet / (nav_test::kFeetPerArcSecond * std::cos(40.0 * M_PI / 180.0)); }

// The type number comes back as the subscription's service bits, so facilities with different
// types count as different services. The caller owns the result.
CComm* siteComm(const char* airportKey, int32_t type, double frequency)
{
    nav_test::RecordBytes<SCommRecord> r;
    r.text(4, std::string("C") + airportKey).text(14, airportKey).text(24, "TOWER").i32(44, type).f64(48, frequency);
    r.f64(88, kLatitude).f64(96, kLongitude);
    return new CComm(r.record);
}

class ATCSiteTest : public nav_test::NavigationTest {
protected:
    // A 36/18 runway of the given length centred on the reference point,
    // with localizers at the ends asked for.
    void writeAirport(int32_t length, bool ilsAtBase = false)
    {
        tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", kLatitude, kLongitude));
        // For 6,000 ft the thresholds lie 3,000 ft either side of the reference point. End 36 is
        // listed first, which makes it the end that the wind rule tests.
        tables.add(tables.runways, nav_tables::runway("A00001", "R1", length, 150, kSurfaceAsphalt,
                                                      {"36", northOf(-length / 2.0), kLongitude, 0.0},
                                                      {"18", northOf(length / 2.0), kLongitude, 180.0}));
        if (ilsAtBase)
            tables.add(tables.ils, nav_tables::ils("I1", "A00001", "36", 64, 110.1, northOf(length / 2.0), kLongitude));
        tables.write(folder);
    }
    nav_tables::STables tables;
};

TEST_F(ATCSiteTest, WithoutAnAirportItIsACentreWithoutRunway)
{
    CATCSite site;
    site.Init(VRKStr(""));
    EXPECT_STREQ(site.GetName().getText(), "Center");
    EXPECT_EQ(site.GetActiveRunway(), nullptr);
    // Without a runway the distance is 0, the same answer as at a threshold, so a caller has to
    // check GetActiveRunway to tell the two apart.
    EXPECT_EQ(site.AlongRunwayDistance(SPosition()), 0.0);
    EXPECT_FALSE(site.ClaimActiveRunway(nullptr));
}

TEST_F(ATCSiteTest, TheRunwayEndFacesTheWind)
{
    writeAirport(6000);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    ASSERT_NE(site.GetAirport(), nullptr);
    // The site is named after the airport's FAA identifier, not after KSMP.
    EXPECT_STREQ(site.GetName().getText(), "SMP");
    ASSERT_NE(site.GetActiveRunway(), nullptr);
    struct Case {
        float windTo;
        const char* end;
    };
    // The first end (36) heads 000: it is taken when it differs from where
    // the wind blows to by more than 90 degrees.
    const Case cases[] = {{180.0f, "36"}, {0.0f, "18"}, {90.0f, "18"}, {91.0f, "36"}, {269.0f, "36"}, {270.0f, "18"}};
    // Wind to 90 and to 270 both differ from 000 by exactly 90 and leave end 18. One degree
    // further, 91 and 269, gives 36; for 269 the difference is taken the short way round, 360 -
    // 269 = 91.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windTo);
        site.ChooseActiveRunway(c.windTo);
        EXPECT_STREQ(site.GetActiveRunwayEnd()->identifier.getText(), c.end);
        EXPECT_EQ(site.GetWindHeading(), c.windTo);
    }
}

TEST_F(ATCSiteTest, AxesArePositiveOnTheApproachAndRightOfTheLandingDirection)
{
    writeAirport(6000);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    site.ChooseActiveRunway(180.0f);
    ASSERT_STREQ(site.GetActiveRunwayEnd()->identifier.getText(), "36");
    const double threshold = northOf(-3000.0);
    // The point is worked out from arc seconds and not with the runway's own methods, so an error
    // shared by both directions of the conversion would show. Twelve miles are 72,912 ft.
    SPosition south(threshold - 12 * 6076.0 / nav_test::kFeetPerArcSecond, kLongitude, 0.0);
    EXPECT_NEAR(site.AlongRunwayDistance(south), 12.0, 1e-3);
    SPosition east(threshold, siteEastOf(3 * 6076.0), 0.0);
    EXPECT_NEAR(site.CrossRunwayDistance(east), 3.0, 1e-3);
    // Statute miles out, nautical miles back.
    const SPosition mile = site.PointFromRunway(1.0, 0.0);
    // 5280 / 6076 is 0.8689928: the argument is in statute miles and the answer in nautical miles
    // of 6,076 ft.
    EXPECT_NEAR(site.AlongRunwayDistance(mile), 0.8689928, 1e-6);
    EXPECT_NEAR(site.CrossRunwayDistance(mile), 0.0, 1e-6);
}

TEST_F(ATCSiteTest, OneRadioHasOneSubscriptionThatANewServiceRestarts)
{
    writeAirport(6000);
    // The radios outlive the site, as in an airplane that stays.
    CCommRadio radio;
    CCommRadio other;
    CATCSite site;
    site.Init(VRKStr("A00001"));
    std::unique_ptr<CComm> tower(siteComm("A00001", 0x1, 118.3));
    std::unique_ptr<CComm> ground(siteComm("A00001", 0x4, 121.9));
    CATCSubscription* first = site.Subscribe(radio, *tower, 118.3f);
    ASSERT_NE(first, nullptr);
    const int32_t id = first->GetId();
    CRadioTransmission held;
    held.text = "say again";
    // The message serves as a marker: it stays in the queue as long as the subscription goes on,
    // and is gone once a new service starts it again.
    first->pilotToController.Push(held);
    // The same frequency and service keeps everything.
    EXPECT_EQ(site.Subscribe(radio, *tower, 118.3f), first);
    EXPECT_EQ(first->pilotToController.GetCount(), 1);
    // Another service keeps the id, takes the new facility and empties the queues.
    EXPECT_EQ(site.Subscribe(radio, *ground, 121.9f), first);
    // The object and its id both survive the change of service, so a pointer or id kept elsewhere
    // still leads to this radio's subscription.
    EXPECT_EQ(first->GetId(), id);
    EXPECT_EQ(first->GetServiceBits(), 0x4);
    EXPECT_TRUE(first->pilotToController.IsEmpty());
    EXPECT_EQ(site.GetSubscriptionCount(), 1);

    CATCSubscription* second = site.Subscribe(other, *tower, 118.3f);
    EXPECT_NE(second, first);
    EXPECT_EQ(site.GetSubscriptionCount(), 2);
    // The pointer must not be used after this call. The remaining subscription moves down to index
    // 0, so an index kept from before may now mean another one.
    site.Unsubscribe(first);
    EXPECT_EQ(site.GetSubscriptionCount(), 1);
    EXPECT_EQ(site.GetSubscription(0), second);
}

TEST_F(ATCSiteTest, SquawkCodesInUse)
{
    writeAirport(6000);
    CCommRadio one;
    CCommRadio two;
    CATCSite site;
    site.Init(VRKStr("A00001"));
    std::unique_ptr<CComm> tower(siteComm("A00001", 0x1, 118.3));
    CATCSubscription* a = site.Subscribe(one, *tower, 118.3f);
    CATCSubscription* b = site.Subscribe(two, *tower, 118.3f);
    a->desiredSquawkCode = 6364;
    b->desiredSquawkCode = 1200;
    struct Case {
        int32_t code;
        const CATCSubscription* asking;
        bool inUse;
    };
    // A code counts as used when another subscription wants it: 6364 is taken for b, but not for
    // a, which holds it itself. 1200 is the common VFR code that many airplanes share, so it is
    // free for a although b has it. Nobody has 3466.
    const Case cases[] = {{6364, b, true}, {6364, a, false}, {1200, a, false}, {3466, b, false}};
    for (const Case& c : cases) EXPECT_EQ(site.IsSquawkInUse(c.code, c.asking), c.inUse) << c.code;
}

TEST_F(ATCSiteTest, TheStreamKeepsKeyAndWindAndASiteWithoutAirportWritesNothing)
{
    writeAirport(6000);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    site.ChooseActiveRunway(180.0f);
    const std::string bytes = sim_test::writeObject(site, 'levl');
    EXPECT_NE(bytes.find("---- airportKey ----"), std::string::npos);
    CATCSite read;
    sim_test::readObject(read, bytes, 'levl');
    // The runway end can be asked for only after this, when the airport has been found again from
    // the saved key.
    read.Resolve();
    ASSERT_NE(read.GetActiveRunwayEnd(), nullptr);
    // End 36 is what the saved wind to 180 gives.
    EXPECT_STREQ(read.GetActiveRunwayEnd()->identifier.getText(), "36");
    EXPECT_EQ(read.GetWindHeading(), 180.0f);

    CATCSite centre;
    centre.Init(VRKStr(""));
    // The missing key is how the test sees that a site without an airport leaves nothing to
    // restore.
    EXPECT_EQ(sim_test::writeObject(centre, 'levl').find("airportKey"), std::string::npos);
}

} // namespace

namespace {

TEST_F(ATCSiteTest, ARestoredSubscriptionWithoutItsRadioGoesAtResolve)
{
    writeAirport(6000);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    CATCSubscription saved;
    saved.frequency = 118.3f;
    saved.atcListener = 4;
    // A site stream holding the one subscription.
    CMemoryStream stream(1 << 16, 'levl', true, kTextStream);
    stream.WriteTag('bgno');
    stream.WriteTag('rprt');
    stream.WriteString(VRKStr("A00001"));
    stream.WriteTag('sbsr');
    saved.WriteObject(stream);
    stream.WriteTag('endo');
    // Only the part up to the current position has been written, so the length comes from there
    // and not from the size of the buffer.
    const std::string bytes(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    CATCSite read;
    sim_test::readObject(read, bytes, 'levl');
    ASSERT_EQ(read.GetSubscriptionCount(), 1);
    // The listener is not restored: the saved 4 comes back as -1, while the frequency on the next
    // line keeps its value.
    EXPECT_EQ(read.GetSubscription(0)->atcListener, -1);
    EXPECT_FLOAT_EQ(read.GetSubscription(0)->frequency, 118.3f);
    // The subscription was saved without a radio, so there is nothing to attach it to and it is
    // dropped here, not during reading. The site itself stays and finds its airport.
    read.Resolve();
    EXPECT_EQ(read.GetSubscriptionCount(), 0);
    EXPECT_NE(read.GetAirport(), nullptr);
}

} // namespace

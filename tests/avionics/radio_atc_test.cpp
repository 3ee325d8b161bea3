// A communication radio's ATC side against a recording stand-in of the ATC
// manager with two sites: the comm it chooses (the nearest, the centre
// region's), its subscription across re-tunings, and what it lets go when
// switched off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation_fixture.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::northOf;

// The latitude a great-circle distance north of the aircraft's.
double greatCircleNorth(double feet)
{
    SPosition at;
    // Bearing 0.0 points due north, so only the latitude differs from the aircraft's and comm()
    // can pair the result with kLongitude.
    at.SetFromRangeBearing(SPosition(kLatitude, kLongitude, 0.0), feet, 0.0);
    return at.latitude;
}

// A comm facility of table "comm".
CComm* comm(const char* airport, const char* name, int32_t type, double frequency, double latitude)
{
    nav_test::RecordBytes<SCommRecord> r;
    // The key at offset 4 is the airport with a C in front, so "KFAR" becomes "CKFAR", while
    // offset 14 holds the bare airport that GetAirportKey is later compared with.
    r.text(4, std::string("C") + airport).text(14, airport).text(24, name).i32(44, type).f64(48, frequency);
    r.f64(88, latitude).f64(96, kLongitude);
    return new CComm(r.record);
}

// The stand-in's records: sites by frequency (118.x site A, others B).
struct SFakeSubscription {
    int site = 0;
    int32_t radioId = 0;
    int32_t conversation = 0;
    // A negative key means no listener. removeListener below ignores such keys, so a subscription
    // that was not listened on does not pull the count below its true value.
    int32_t listener = -1;
    float frequency = 0.0f;
};

struct SFakeATC {
    // Held by pointer because the addresses are handed out as subscription handles: a growing
    // vector moves the unique_ptrs but leaves the records where they are.
    std::vector<std::unique_ptr<SFakeSubscription>> subscriptions;
    std::vector<std::string> calls;
    int listeners = 0;
    int nextListener = 0;
    bool centerRegion = false;
};
// The hooks installed below capture nothing and reach the records through this pointer, so it has
// to be set for as long as a radio may call them.
SFakeATC* gFake = nullptr;

// A site is only a small number dressed as a pointer and must not be dereferenced. Numbers start
// at 1 so that no site looks like a null pointer.
CATCSite* siteNumber(int n) { return reinterpret_cast<CATCSite*>(static_cast<intptr_t>(n)); }
int numberOf(const CATCSite* site) { return static_cast<int>(reinterpret_cast<intptr_t>(site)); }
SFakeSubscription* fakeOf(const CATCSubscription* s)
{
    return reinterpret_cast<SFakeSubscription*>(const_cast<CATCSubscription*>(s));
}

void installFake()
{
    SRadioATCHooks& h = gRadioATCHooks;
    h.findCenterRegion = [](double, double, float& frequency, VRKStr& name) {
        if (!gFake->centerRegion) return false;
        // As a float, 120.35 is about 120.3499985, so the radio has to match this frequency with
        // some tolerance and not by exact equality with the double it was tuned to.
        frequency = 120.35f;
        name = "CLEVELAND";
        return true;
    };
    h.findSiteForComm = [](double frequency, const CComm&) {
        // The border at 119.5 puts 118.3 and 119.1 at site 1, and 120.35, 120.4 and 120.5 at site
        // 2.
        return siteNumber(frequency < 119.5 ? 1 : 2);
    };
    h.subscribe = [](CATCSite* site, CRadio& radio, const CComm&, float frequency) {
        // The call is logged before the look-up, so a repeated subscription shows up in calls even
        // though it makes no new record.
        gFake->calls.push_back("subscribe " + std::to_string(numberOf(site)));
        // One radio holds one record per site. Subscribing again at the same site changes the
        // frequency and returns the same address, which is how the tests tell a kept subscription
        // from a new one.
        for (auto& s : gFake->subscriptions)
            if (s->site == numberOf(site) && s->radioId == radio.GetRadioId()) {
                s->frequency = frequency;
                return reinterpret_cast<CATCSubscription*>(s.get());
            }
        auto made = std::make_unique<SFakeSubscription>();
        made->site = numberOf(site);
        made->radioId = radio.GetRadioId();
        made->frequency = frequency;
        gFake->subscriptions.push_back(std::move(made));
        // The move has left made empty, so the address is taken from the vector's last element.
        return reinterpret_cast<CATCSubscription*>(gFake->subscriptions.back().get());
    };
    h.unsubscribe = [](CATCSite* site, CATCSubscription* subscription) {
        gFake->calls.push_back("unsubscribe " + std::to_string(numberOf(site)));
        for (auto it = gFake->subscriptions.begin(); it != gFake->subscriptions.end(); ++it)
            if (it->get() == fakeOf(subscription)) {
                // Erasing destroys the record, and the handle dangles from here on. It also
                // invalidates the iterator, hence the break straight after it.
                gFake->subscriptions.erase(it);
                break;
            }
    };
    h.siteOf = [](const CATCSubscription* s) { return siteNumber(fakeOf(s)->site); };
    h.conversationState = [](const CATCSubscription* s) { return fakeOf(s)->conversation; };
    h.setConversationState = [](CATCSubscription* s, int32_t state) { fakeOf(s)->conversation = state; };
    h.listenerKey = [](const CATCSubscription* s) { return fakeOf(s)->listener; };
    h.setListenerKey = [](CATCSubscription* s, int32_t key) { fakeOf(s)->listener = key; };
    h.addListener = [](const char*, CRadio&, float, bool, const SPosition&, CRadioTransmissionQueue&) {
        ++gFake->listeners;
        // Keys count up from 0 and are not reused after a removal, so 0 is a valid key. The number
        // of live listeners is counted separately.
        return static_cast<int32_t>(gFake->nextListener++);
    };
    h.removeListener = [](int32_t key) {
        if (key >= 0) --gFake->listeners;
    };
}

class RadioATC : public nav_test::NavigationTest {
protected:
    RadioATC()
    {
        gNavDataManager = &navigation;
        gFake = &fake;
        installFake();
        vehicle.SetPosition(SPosition(kLatitude, kLongitude, 3000.0));
    }
    ~RadioATC() override
    {
        // The radio goes first: its destructor hands the subscription back through the hooks,
        // which read gFake, so clearing that pointer earlier would make them follow a null one.
        radio.reset();
        gNavDataManager = previous;
        gFake = nullptr;
    }

    CCommRadio& tunedRadio()
    {
        // On a second call the new radio is built before the assignment destroys the old one, so
        // both exist for a moment. References returned earlier are dangling afterwards.
        radio = std::make_unique<CCommRadio>(&vehicle, STag('comm'));
        radio->SetCircuitState(1);
        return *radio;
    }
    SFakeSubscription* held() const { return fakeOf(radio->GetSubscription()); }

    // Members are initialised before the constructor body runs, so this takes the hooks as they
    // stood before installFake overwrites them. The same holds for the manager kept in previous.
    test_support::RestoredValue<SRadioATCHooks> hooks_ {gRadioATCHooks};
    CNavDataManager* previous = gNavDataManager;
    CNavDataManager navigation;
    SFakeATC fake;
    CVehicle vehicle;
    std::unique_ptr<CCommRadio> radio;
};

TEST_F(RadioATC, FindCommReachesOneHundredNauticalMiles)
{
    struct Case {
        double feetNorth;
        bool found;
    };
    // At 6076 feet to the nautical mile, 100 miles are 607600 feet. A comm at that distance is
    // already out of reach, while one 600 feet nearer is found.
    for (const Case& c : {Case {607000.0, true}, Case {607600.0, false}}) {
        SCOPED_TRACE(c.feetNorth);
        // Each case starts from an empty list, otherwise the nearer comm of the first case would
        // still be found in the second.
        navigation.GetComms().deleteElements();
        navigation.GetComms().add(comm("KFAR", "TOWER", kCommTower, 118.3, greatCircleNorth(c.feetNorth)));
        // Checks the helper itself: the two cases differ by 600 feet, so a misplaced comm could
        // otherwise pass for a wrong limit.
        ASSERT_NEAR(vehicle.GetPosition().DistanceTo(navigation.GetComms().first()->GetPosition()), c.feetNorth, 1e-3);
        CCommRadio& r = tunedRadio();
        // The caller owns what FindComm returns, so the unique_ptr deletes it.
        std::unique_ptr<CComm> found(r.FindComm(118.3));
        EXPECT_EQ(found != nullptr, c.found);
        // Tuning has no distance limit.
        r.TuneATC(118.3, nullptr);
        ASSERT_NE(r.GetComm(), nullptr);
        EXPECT_EQ(std::string(r.GetComm()->GetAirportKey().getText()), "KFAR");
    }
}

TEST_F(RadioATC, TheCentreRegionsFrequencyGivesACentreCommAtTheAircraft)
{
    // This comm has the region's own frequency and lies 1000 feet away, so the assertions below
    // hold only if the centre region goes before the loaded comms.
    navigation.GetComms().add(comm("KNEAR", "APPROACH", 0x8, 120.35, northOf(1000.0)));
    fake.centerRegion = true;
    CCommRadio& r = tunedRadio();
    r.SetFrequency(120.35);
    ASSERT_NE(r.GetComm(), nullptr);
    EXPECT_EQ(r.GetComm()->GetType(), kCommCenter);
    EXPECT_EQ(std::string(r.GetComm()->GetName().getText()), "CLEVELAND");
    EXPECT_EQ(r.GetComm()->GetPosition(), vehicle.GetPosition());
    // The comparison is exact, so the comm must carry the decimal 120.35 and not the region's
    // float widened to a double.
    EXPECT_EQ(r.GetComm()->GetFrequency(0), 120.35);
    // To three decimals only: another frequency finds the loaded comm.
    fake.centerRegion = true;
    navigation.GetComms().add(comm("KNEAR", "TOWER", kCommTower, 120.4, northOf(1000.0)));
    r.SetFrequency(120.4);
    ASSERT_NE(r.GetComm(), nullptr);
    EXPECT_EQ(r.GetComm()->GetType(), kCommTower);
}

TEST_F(RadioATC, ASubscriptionStaysWithinASiteAndItsConversationMovesToAnother)
{
    for (double f : {118.3, 119.1, 120.5}) navigation.GetComms().add(comm("KXYZ", "TOWER", kCommTower, f, kLatitude));
    CCommRadio& r = tunedRadio();
    r.SetFrequency(118.3);
    ASSERT_NE(r.GetSubscription(), nullptr);
    const CATCSubscription* first = r.GetSubscription();
    EXPECT_EQ(held()->site, 1);
    EXPECT_EQ(fake.listeners, 1);
    // A mark planted in the record: it survives the change of site only if the radio carries it
    // over.
    held()->conversation = 7;

    r.SetFrequency(119.1);
    EXPECT_EQ(r.GetSubscription(), first);
    // The subscribe hook takes a float, so the exact comparison needs the float literal; the
    // double 119.1 would differ.
    EXPECT_EQ(held()->frequency, 119.1f);
    EXPECT_EQ(fake.listeners, 1);

    r.SetFrequency(120.5);
    ASSERT_NE(r.GetSubscription(), nullptr);
    EXPECT_EQ(held()->site, 2);
    // The old record is destroyed by unsubscribe before the new one is made, so the 7 must have
    // been read before the old subscription was given up.
    EXPECT_EQ(held()->conversation, 7);
    EXPECT_EQ(fake.subscriptions.size(), 1u);
    EXPECT_EQ(fake.listeners, 1);
    // The second "subscribe 1" is the re-tuning to 119.1 inside the site. The old site is left
    // before the new one is joined, which keeps the radio at one subscription.
    const std::vector<std::string> expected {"subscribe 1", "subscribe 1", "unsubscribe 1", "subscribe 2"};
    EXPECT_EQ(fake.calls, expected);

    // Power off hands the subscription back.
    r.PowerOff();
    EXPECT_EQ(r.GetSubscription(), nullptr);
    EXPECT_TRUE(fake.subscriptions.empty());
    EXPECT_EQ(fake.listeners, 0);
}

TEST_F(RadioATC, SwitchedOffAndOnItListensAgainOnTheSameFrequency)
{
    navigation.GetComms().add(comm("KXYZ", "TOWER", kCommTower, 118.3, kLatitude));
    CCommRadio& r = tunedRadio();
    r.SetFrequency(118.3);
    ASSERT_EQ(fake.listeners, 1);
    r.SetCircuitState(0);
    // The listener count is checked only after an update has run with the circuit dead.
    r.Update(0.1);
    EXPECT_EQ(fake.listeners, 0);
    // The subscription stays held while the radio is off.
    EXPECT_NE(r.GetSubscription(), nullptr);
    EXPECT_EQ(r.GetCommFrequency(0), 118.3);
    r.SetCircuitState(1);
    r.Update(0.1);
    EXPECT_EQ(fake.listeners, 1);
    EXPECT_EQ(fake.subscriptions.size(), 1u);
    // A radio that goes hands its subscription back.
    radio.reset();
    EXPECT_TRUE(fake.subscriptions.empty());
    EXPECT_EQ(fake.listeners, 0);
}

TEST_F(RadioATC, WithoutTheATCManagerTheCommIsChosenAndNothingSubscribes)
{
    navigation.GetComms().add(comm("KXYZ", "TOWER", kCommTower, 118.3, kLatitude));
    gRadioATCHooks = SRadioATCHooks();
    CCommRadio& r = tunedRadio();
    r.SetFrequency(118.3);
    EXPECT_NE(r.GetComm(), nullptr);
    EXPECT_EQ(r.GetSubscription(), nullptr);
}

} // namespace

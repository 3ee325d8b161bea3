// The navigation gauge, the audio panel, the marker panel and the
// emergency locator: what each answers, sets and publishes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cabin_fixtures.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "support/restored_value.h"
#include "systems/cabin/radio_panels.h"

namespace {

using cabin_test::CabinBench;

// The 'chan' messages under the group.
std::vector<cabin_test::ChangeListener::SChange> changesOf(const CabinBench& bench, uint32_t group)
{
    // The listener's order is kept, so a test can take changes[0] as the earliest message of its
    // group.
    std::vector<cabin_test::ChangeListener::SChange> found;
    for (const auto& change : bench.listener.changes) {
        if (change.group == group) found.push_back(change);
    }
    return found;
}

TEST(NavigationGage, TheSelectorWrapsAndPublishesChanges)
{
    // The setting starts at from. 'incr' and 'decr' move it by one degree, round the ends of the
    // circle, while action 0 sets value itself: 725 less two turns of 360 is 5, and -1 becomes
    // 359.
    struct Case {
        int32_t from;
        int32_t action;
        int32_t value;
        int32_t obs;
    } cases[] = {
        {0, 'decr', 0, 359}, {359, 'incr', 0, 0}, {180, 'incr', 0, 181}, {10, 0, 725, 5}, {10, 0, -1, 359},
        {10, 0, 360, 0}, {10, 0, 0, 0}, {90, 0, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.value));
        CabinBench bench;
        // The list of changes is not cleared after the set-up, so taking the start setting from
        // the file must publish nothing either.
        CNavigationGage& gauge = bench.add<CNavigationGage>("<obs_>\n" + std::to_string(c.from) + "\n", 'levl');
        bench.harness.start();
        EventMessage message = bench.message(HW::GAUGE, 'obs_');
        message.SetInt(c.value);
        message.SetAction(c.action);
        EXPECT_EQ(message.Broadcast('setd', 'navg', 0), 1);
        EXPECT_EQ(gauge.GetObs(), c.obs);
        EXPECT_EQ(bench.ask('navg', HW::GAUGE, 'obs_'), c.obs);
        EXPECT_EQ(bench.ask('navg', HW::GAUGE), c.obs);
        const auto changes = changesOf(bench, 'navg');
        // Here only for the case of 90 set to 90: a set that leaves the setting as it was is
        // answered with 1 but not published.
        if (c.obs == c.from) {
            EXPECT_TRUE(changes.empty());
        } else {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].value, c.obs);
            EXPECT_EQ(changes[0].hardware, HW::GAUGE);
        }
    }
}

TEST(NavigationGage, SetObsBringsAnyAngleIntoACircle)
{
    CNavigationGage gauge;
    // The range checks and the remainder together allow one answer only: 1085 must give 5, since 5
    // - 1085 = -1080 is three whole turns, and -721 must give 359.
    for (int32_t degrees : {-721, -1, 0, 359, 360, 361, 1085}) {
        gauge.SetObs(degrees);
        EXPECT_GE(gauge.GetObs(), 0) << degrees;
        EXPECT_LT(gauge.GetObs(), 360) << degrees;
        EXPECT_EQ((gauge.GetObs() - degrees) % 360, 0) << degrees;
    }
}

TEST(AudioPanel, EverySelectionIsAskedAndSetUnderItsOwnTag)
{
    // The cases come from the panel's own table, so a selection added there is tested too. Each
    // gets a fresh bench, so no earlier selection is still on and no earlier change is in the
    // list.
    for (const CAudioPanel::SSelection& selection : CAudioPanel::kSelectionTable) {
        const std::string name = STag(selection.tag).getText();
        CabinBench bench;
        CAudioPanel& panel = bench.add<CAudioPanel>();
        bench.harness.start();
        EXPECT_EQ(bench.ask(selection.tag, HW::SWITCH), 0.0) << name;
        EXPECT_EQ(bench.setInt(selection.tag, HW::SWITCH, 1), 1) << name;
        EXPECT_EQ(panel.GetSelection(selection.tag), 1) << name;
        EXPECT_EQ(bench.ask(selection.tag, HW::OTHER), 1.0) << name;
        // The same again publishes nothing.
        EXPECT_EQ(bench.setInt(selection.tag, HW::SWITCH, 1), 1) << name;
        const auto changes = changesOf(bench, selection.tag);
        ASSERT_EQ(changes.size(), 1u) << name;
        EXPECT_EQ(changes[0].value, 1.0);
        EXPECT_EQ(changes[0].hardware, HW::SWITCH);
        EXPECT_EQ(changes[0].unit, 1);
        // The other selections stay as they were.
        for (const CAudioPanel::SSelection& other : CAudioPanel::kSelectionTable) {
            if (other.tag != selection.tag) {
                EXPECT_EQ(panel.GetSelection(other.tag), 0) << name;
            }
        }
    }
    CAudioPanel panel;
    // A tag outside the table answers -1, which cannot be taken for a selection that is off (0).
    EXPECT_EQ(panel.GetSelection('zzzz'), -1);
}

// A panel at 0 ft ground elevation with beacons placed around it.
struct MarkerBench {
    MarkerBench()
    {
        // The panel finds its beacons through this global, so it is pointed at the bench's own
        // manager before the panel is added and started.
        gNavDataManager = &navigation;
        panel = &bench.add<CMarkerPanel>();
        bench.harness.start();
    }
    // The offsets count from where the vehicle is at the call. Fly the vehicle to its height
    // first; moving it afterwards leaves the beacon behind.
    void beacon(int32_t kind, double east, double north)
    {
        auto* ils = new CILS;
        ils->SetType(kind);
        ils->SetPosition(bench.vehicle().GetPosition().OffsetBy(SVector(east, 0.0, north)));
        navigation.GetILSList().add(ils);
    }
    // The next frame's answer for the outer marker.
    int32_t outerNextFrame()
    {
        // The update opens a new frame. Without it the panel would go on giving the answer it
        // worked out for the frame before.
        panel->Update(0.1);
        return panel->IsOuterMarker();
    }

    // Declared first, so it is built before the constructor body changes the global and destroyed
    // after the members below. The bench in turn goes before the navigation data its panel reads.
    test_support::RestoredValue<CNavDataManager*> restore{gNavDataManager};
    CNavDataManager navigation;
    CabinBench bench;
    CMarkerPanel* panel = nullptr;
};

TEST(MarkerPanel, ABeaconIsHeardInASquareConeAboveIt)
{
    // The reach grows with height up to a limit: at 500 ft it lies between 2000 and 2200, at 1000
    // ft it is at least 4100, yet at 1500 ft and 30000 ft it is still below 4300. It is a square
    // because 2000 east and 2000 north, some 2828 away in a straight line, is heard where 2200
    // along one axis is not. At height 0 even a beacon at no distance is silent.
    struct Case {
        double height;
        double east;
        double north;
        int32_t heard;
    } cases[] = {
        {500.0, 2000.0, 0.0, 1}, {500.0, 2200.0, 0.0, 0}, {500.0, 0.0, -2000.0, 1}, {500.0, 2000.0, 2000.0, 1},
        {500.0, -2000.0, 2200.0, 0}, {1500.0, 2000.0, 0.0, 1}, {1500.0, 2200.0, 0.0, 1}, {1000.0, 4100.0, -4100.0, 1},
        {1500.0, 4300.0, 0.0, 0}, {30000.0, 0.0, 4300.0, 0}, {0.0, 0.0, 0.0, 0}, {10.0, 10.0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.east) + " " + std::to_string(c.north));
        MarkerBench marker;
        marker.bench.vehicle().FlyAt(c.height);
        marker.beacon(CMarkerPanel::kOuterMarker, c.east, c.north);
        EXPECT_EQ(marker.outerNextFrame(), c.heard);
        EXPECT_EQ(marker.panel->IsMiddleMarker(), 0);
        EXPECT_EQ(marker.bench.ask('mark', HW::OTHER, 'outr'), c.heard);
    }
}

TEST(MarkerPanel, EachKindLightsItsOwnLampAndOtherNavaidsNone)
{
    MarkerBench marker;
    marker.bench.vehicle().FlyAt(2000.0);
    marker.beacon(CMarkerPanel::kMiddleMarker, 100.0, 100.0);
    marker.beacon(CMarkerPanel::kInnerMarker, -100.0, 100.0);
    // Placed at no offset, the localizer would be heard if the panel went by distance alone.
    marker.beacon(kILSLocalizer, 0.0, 0.0);
    marker.panel->Update(0.1);
    // No marker answers -1, so a value that GetMarkers left unwritten would fail the checks.
    int32_t outer = -1, middle = -1, inner = -1;
    marker.panel->GetMarkers(&outer, &middle, &inner);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(middle, 1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(marker.bench.ask('mark', HW::OTHER, 'midl'), 1.0);
    EXPECT_EQ(marker.bench.ask('mark', HW::OTHER, 'innr'), 1.0);
}

TEST(MarkerPanel, TheMarkersAreWorkedOutOnceAFrame)
{
    MarkerBench marker;
    marker.bench.vehicle().FlyAt(2000.0);
    marker.beacon(CMarkerPanel::kOuterMarker, 0.0, 0.0);
    EXPECT_EQ(marker.outerNextFrame(), 1);
    // The answer above has already used up this frame's computation, so a second call does nothing
    // and returns 0.
    EXPECT_EQ(marker.panel->ComputeMarkers(), 0);
    // Out of range within the frame: the frame's answer stands.
    marker.bench.vehicle().SetLongitude(marker.bench.vehicle().GetPosition().longitude + 600.0);
    EXPECT_EQ(marker.panel->IsOuterMarker(), 1);
    EXPECT_EQ(marker.outerNextFrame(), 0);
    // The frame counter runs round past its last value.
    for (int32_t i = marker.panel->GetFrameCounter(); i < CMarkerPanel::kFrameWrap; ++i) marker.panel->Update(0.1);
    // The counter takes the value kFrameWrap itself and goes to 0 only on the update after it.
    EXPECT_EQ(marker.panel->GetFrameCounter(), CMarkerPanel::kFrameWrap);
    marker.panel->Update(0.1);
    EXPECT_EQ(marker.panel->GetFrameCounter(), 0);
}

TEST(MarkerPanel, AnnouncedChangesArePublishedUnderMrkr)
{
    MarkerBench marker;
    marker.bench.vehicle().FlyAt(2000.0);
    marker.beacon(CMarkerPanel::kOuterMarker, 0.0, 0.0);
    marker.outerNextFrame();
    EXPECT_TRUE(changesOf(marker.bench, 'mrkr').empty()) << "not announcing";
    // Announcing starts with the outer marker already heard, so the first frame out of range
    // brings the one change, from 1 to 0. The second frame finds the same answer and publishes
    // nothing.
    marker.panel->SetAnnounceChanges(5);
    marker.bench.vehicle().SetLongitude(marker.bench.vehicle().GetPosition().longitude + 600.0);
    marker.outerNextFrame();
    marker.outerNextFrame();
    const auto changes = changesOf(marker.bench, 'mrkr');
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].datum, static_cast<uint32_t>('outr'));
    EXPECT_EQ(changes[0].value, 0.0);
}

TEST(MarkerPanel, WithoutNavigationDataNothingIsHeard)
{
    MarkerBench marker;
    marker.bench.vehicle().FlyAt(2000.0);
    marker.beacon(CMarkerPanel::kOuterMarker, 0.0, 0.0);
    // Cleared only after the beacon is in place: at this height and offset it would otherwise be
    // heard.
    gNavDataManager = nullptr;
    EXPECT_EQ(marker.outerNextFrame(), 0);
}

TEST(MarkerPanel, UnsupportedRequestsAreTakenAndLogged)
{
    MarkerBench marker;
    marker.bench.harness.openLog();
    EXPECT_EQ(marker.bench.ask('mark', HW::OTHER, 'zzzz'), 0.0);
    // The outer marker can be asked for but not set. The set still returns 1, as taken, and only
    // the log tells that it had no effect.
    EXPECT_EQ(marker.bench.setInt('mark', HW::OTHER, 1, 'outr'), 1);
    const std::string log = marker.bench.harness.systems->logText();
    EXPECT_NE(log.find("'getd' of datum 'zzzz'"), std::string::npos) << log;
    EXPECT_NE(log.find("'setd' of datum 'outr'"), std::string::npos) << log;
}

// A locator in flight at 200 ft/s, read from the vehicle items given.
struct LocatorBench {
    explicit LocatorBench(const std::string& items = "")
    {
        bench.vehicle().SetAirspeed(200.0);
        locator = &bench.add<CEmergencyLocator>(items);
        bench.harness.start();
        // This first update gives the locator the 200 ft/s from which the next one measures a
        // loss.
        locator->Update(0.1);
    }
    // The forward airspeed drops by the amount within a 0.1 s update.
    void drop(double feetPerSecond)
    {
        // Body z is the forward axis. The loss is divided by the 0.1 s of the update, so a drop of
        // 20 ft/s is a deceleration of 200 ft/s^2; a negative amount speeds the vehicle up.
        bench.vehicle().SetAirspeed(bench.vehicle().GetBodyAirVelocity().z - feetPerSecond);
        locator->Update(0.1);
    }
    CabinBench bench;
    CEmergencyLocator* locator = nullptr;
};

TEST(EmergencyLocator, AHardDecelerationStartsTheTransmission)
{
    // Over 0.1 s, 20 ft/s makes 200 ft/s^2, above the 5 g limit, and 16 makes 160, just below it.
    // Against 1 g, about 32.2, a loss of 1 makes 10 and a loss of 4 makes 40. Gaining 50 ft/s is
    // no deceleration, however sudden.
    struct Case {
        const char* items;
        double drop;
        int32_t transmitting;
    } cases[] = {
        // units -t '5 gravity' ft/s^2 → 160.87024
        {"<gLim>\n5\n", 20.0, 1},
        {"<gLim>\n5\n", 16.0, 0},
        // Without a limit: 1 g.
        {"", 1.0, 0},
        {"", 4.0, 1},
        {"", -50.0, 0},
    };
    for (const Case& c : cases) {
        LocatorBench elt(c.items);
        elt.drop(c.drop);
        EXPECT_EQ(elt.locator->IsTransmitting(), c.transmitting) << c.items << c.drop;
        EXPECT_EQ(elt.bench.ask('elts', HW::LIGHT), c.transmitting);
    }
    LocatorBench elt("<gLim>\n5\n");
    // The item is in g and the limit is kept in ft/s^2, at 32.174 to the g. The comparison allows
    // only a few units in the last place, so the finer 160.87024 would not pass.
    EXPECT_FLOAT_EQ(elt.locator->GetGLimit(), 160.87f);
}

TEST(EmergencyLocator, OnlyTheArmedPositionListens)
{
    LocatorBench elt;
    EXPECT_EQ(elt.bench.setInt('elts', HW::SWITCH, 0), 1);
    // 1500 ft/s^2, far above the 1 g limit, so only the switch position keeps the locator silent.
    elt.drop(150.0);
    EXPECT_EQ(elt.locator->IsTransmitting(), 0);
    // Armed after the stop, it takes no deceleration from before.
    EXPECT_EQ(elt.bench.setInt('elts', HW::SWITCH, 1), 1);
    // The speed is now 50 ft/s. Had the locator kept the 200 from before it was switched off, this
    // update would show a loss of 150 and start the transmission.
    elt.drop(0.0);
    EXPECT_EQ(elt.locator->IsTransmitting(), 0);
    // An update without time tells no deceleration.
    elt.bench.vehicle().SetAirspeed(0.0);
    // The loss of 50 ft/s comes with a time of zero, by which it cannot be divided.
    elt.locator->Update(0.0);
    EXPECT_EQ(elt.locator->IsTransmitting(), 0);
}

TEST(EmergencyLocator, TheSwitchStartsAndStopsTheTransmissionAndPublishesBoth)
{
    LocatorBench elt;
    // The steps run on one locator, each from where the last left it, starting armed at 1. Moving
    // to 2 changes switch and transmission, two messages; 7 and -1 are refused and leave 2. Going
    // back to 1 moves only the switch, as the transmission goes on until 0 stops it.
    struct Step {
        int32_t position;
        int32_t stored;
        int32_t transmitting;
        size_t changes;
    } steps[] = {
        {2, 2, 1, 2}, {2, 2, 1, 0}, {7, 2, 1, 0}, {-1, 2, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 2}, {0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        // Cleared for each step, so the count below is that of this step alone.
        elt.bench.listener.changes.clear();
        EXPECT_EQ(elt.bench.setInt('elts', HW::SWITCH, s.position), 1);
        EXPECT_EQ(elt.locator->GetSwitch(), s.stored);
        EXPECT_EQ(elt.locator->IsTransmitting(), s.transmitting);
        EXPECT_EQ(elt.bench.ask('elts', HW::SWITCH), s.stored);
        const auto changes = changesOf(elt.bench, 'elts');
        ASSERT_EQ(changes.size(), s.changes);
        for (const auto& change : changes) {
            // Both kinds of change come under 'elts'; the hardware tells the switch position from
            // the transmission.
            EXPECT_EQ(change.value, change.hardware == HW::SWITCH ? s.stored : s.transmitting);
        }
    }
}

} // namespace

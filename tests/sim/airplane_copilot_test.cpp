// The co-pilot: engaging and ending it, what it tells the pilot, the AI pilot
// it sets up and how the airplane keeps it running.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "airplane_fakes.h"
#include "foundation/objects/type_registry.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/airplane_control.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim_stream.h"
#include "support/temp_folder.h"

namespace {

using namespace airplane_test;

// What the event manager was asked to post.
struct SPosted {
    // Filled from the arguments of CreateEvent under other names: kind is its code, key its type
    // and number its display time.
    std::string text;
    int32_t kind;
    uint32_t key;
    int32_t number;
};
class RecordingEvents : public CEventManager {
public:
    // Records the request and then lets the real manager create the event, so the caller gets a
    // genuine event back.
    CEvent* CreateEvent(const char* text, int32_t code, void* target, int32_t type, int32_t displayTime) override
    {
        posted.push_back({text, code, static_cast<uint32_t>(type), displayTime});
        return CEventManager::CreateEvent(text, code, target, type, displayTime);
    }
    std::vector<SPosted> posted;
};

// The AI pilot: keeps the airplane and both airports it is given, with the
// checks of the real one.
class FakePilot : public CStreamableObject {
public:
    // The latest pilot made, which lets a test reach it without going through the airplane, or see
    // that none exists.
    FakePilot() { sLast = this; }
    ~FakePilot() override
    {
        ++sDeleted;
        // Cleared only by the pilot it points to, so deleting an older one does not lose a newer
        // one.
        if (sLast == this) sLast = nullptr;
    }
    CVehicle* airplane = nullptr;
    // The pilot owns both airports and deletes them with itself. The airplane therefore has to
    // hand over two separate objects, even when start and destination are the same place.
    std::unique_ptr<CAirport> start;
    std::unique_ptr<CAirport> end;
    int32_t state = 0;
    int updates = 0;
    int setUps = 0;
    static inline FakePilot* sLast = nullptr;
    static inline int sDeleted = 0;
};
// An unchecked cast, valid because the pilot hooks are called with the item that the pilot's
// create hook made.
FakePilot& pilotOf(CEquipment& item) { return static_cast<FakePilot&>(item); }

// The radio manager's ATC radio and the flight plan's destination.
struct SCopilotWorld {
    // Just its address matters: it serves as the ATC radio, and the test compares it with the
    // pointer given to unsubscribe.
    static inline int radioSlot = 0;
    static inline int unsubscribes = 0;
    static inline void* unsubscribed = nullptr;
    static inline std::string destination;
};

// An empty object for the radio manager and the flight plan; the hooks answer in its place from
// SCopilotWorld.
class FakeCopilotItem : public CStreamableObject { };

// The airplane control that counts its goal runs.
class CountingControl : public CPlaceholderAirplaneControl {
public:
    // Counts without calling the base class, so no goal really flies the airplane. The counters
    // are static because the control is built inside the airplane by the type registry.
    void RunGoals() override { ++sRuns; }
    void BeginAutomaticSequence() override { ++sSequences; }
    static inline int sRuns = 0;
    static inline int sSequences = 0;
};

// Bounding surfaces that touch the ground.
class GroundContact : public CBoundingSurfaceManager {
public:
    int32_t GetContactState() const override { return kContactAll; }
};

// The user's airplane, which flies the full simulation.
class CopilotAirplane : public TestAirplane {
public:
    CopilotAirplane() { SetFullSimulation(); }
    // Replaces the contact surfaces and sets the ground contact flag in one step, so the two
    // cannot disagree. The old surfaces are deleted first, which makes repeated calls in one test
    // possible.
    void PutOnGround(bool onGround)
    {
        delete mBoundingSurfaces;
        mBoundingSurfaces = onGround ? new GroundContact : nullptr;
        SetGroundContact(onGround ? 1 : 0);
    }
};

// Returns a new airport that the caller must hand to an owner; here the navigation list takes it.
// Key and identifier are the same text, and the extents are updated after the position is set so
// that they fit it.
CAirport* airportAt(const char* key, const SPosition& at)
{
    auto* airport = new CAirport;
    airport->mKey = key;
    airport->mFAAIdentifier = key;
    airport->SetPosition(at);
    airport->UpdateExtents();
    return airport;
}

class CopilotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEquipment = gVehicleEquipmentHooks;
        savedNavigation = gNavDataManager;
        savedEvents = gEventManager;
        savedControl = getTypeCreator('cont', CAirplaneControlRole::kType);
        // Airplanes built from now on get the counting control. This has to happen before
        // NewAirplane, and the creator in use before is put back in TearDown.
        setTypeCreator('cont', CAirplaneControlRole::kType, [] { return static_cast<CStreamableObject*>(new CountingControl); });
        // The co-pilot mode is static, so it outlives each airplane and would carry over into the
        // next test.
        savedMode = CAirplane::sCopilotMode;
        CAirplane::sCopilotMode = 0;
        gEventManager = &events;
        FakePilot::sDeleted = 0;
        CountingControl::sRuns = 0;
        CountingControl::sSequences = 0;
        SCopilotWorld::unsubscribes = 0;
        SCopilotWorld::unsubscribed = nullptr;
        SCopilotWorld::destination.clear();

        SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
        // Starts from default hooks, so the equipment here answers through the entries filled in
        // below and through nothing left by other tests.
        hooks = SVehicleEquipmentHooks();
        hooks.pilot.create = [](CVehicle&, STag) -> CEquipment* { return new FakePilot; };
        hooks.pilot.update = [](CEquipment& item) { ++pilotOf(item).updates; };
        hooks.pilot.state = [](CEquipment& item) { return pilotOf(item).state; };
        hooks.pilot.setUp = [](CEquipment& item, CVehicle& airplane, CAirport* start, CAirport* end) {
            FakePilot& pilot = pilotOf(item);
            ++pilot.setUps;
            pilot.start.reset(start);
            // Checked before the second pointer is taken over. If both were the same airport, two
            // owners would delete it, so the fake throws while just one owns it.
            if (end == start) throw std::logic_error("CAIPilot owns its start and end pointers");
            pilot.end.reset(end);
            pilot.airplane = &airplane;
        };
        hooks.radio.create = [](CVehicle&, STag) -> CEquipment* { return new FakeCopilotItem; };
        hooks.radio.get = [](CEquipment&, int32_t kind, int32_t index) -> void* {
            // Answers for one kind and index and gives null for any other, so asking for the wrong
            // radio shows up in the unsubscribe check.
            return kind == 1 && index == 1 ? &SCopilotWorld::radioSlot : nullptr;
        };
        hooks.atc.unsubscribe = [](void* radio) {
            ++SCopilotWorld::unsubscribes;
            SCopilotWorld::unsubscribed = radio;
        };
        hooks.flightPlan.create = [](CVehicle&, STag) -> CEquipment* { return new FakeCopilotItem; };
        hooks.flightPlan.destinationKey = [](CEquipment&, VRKStr& key) {
            if (SCopilotWorld::destination.empty()) return false;
            key = SCopilotWorld::destination.c_str();
            return true;
        };

        // Positions are in arc seconds, 3600 to the degree, so latitude 40 is 144000. Airport A1
        // lies 30 arc seconds north, about half a nautical mile, and B2 600, about ten. A1 is thus
        // the nearest.
        here.latitude = 40.0 * 3600.0;
        here.longitude = SLongitude(277.0 * 3600.0);
        SPosition near = here;
        near.latitude += 30.0;
        SPosition far = here;
        far.latitude += 600.0;
        navigation.GetAirports().add(airportAt("A1", near));
        navigation.GetAirports().add(airportAt("B2", far));
        gNavDataManager = &navigation;

        // Comes last because building the airplane uses the hooks and the control creator set
        // above.
        NewAirplane();
    }
    // A new airplane with new controls, and nothing posted yet.
    void NewAirplane()
    {
        // The old airplane goes first, while the surfaces bound to it still exist; they are
        // replaced right after. The message list is cleared after that, so anything posted on the
        // way out is dropped.
        airplane.reset();
        elevator = std::make_unique<FakeSurface<CElevatorControlRole>>();
        aileron = std::make_unique<FakeSurface<CAileronControlRole>>();
        rudder = std::make_unique<FakeRudder>();
        events.posted.clear();
        CAirplane::sCopilotMode = 0;
        airplane = std::make_unique<CopilotAirplane>();
        airplane->SetPosition(here);
        airplane->Associate(elevator.get());
        airplane->Associate(aileron.get());
        airplane->Associate(rudder.get());
    }
    void TearDown() override
    {
        // Destroyed while the test's hooks, airports and event manager are still in place, as its
        // pilot and equipment came from them. The globals are restored afterwards.
        airplane.reset();
        gVehicleEquipmentHooks = savedEquipment;
        gNavDataManager = savedNavigation;
        gEventManager = savedEvents;
        setTypeCreator('cont', CAirplaneControlRole::kType, savedControl);
        CAirplane::sCopilotMode = savedMode;
    }

    // Gives the airplane its radio manager, and a flight plan when asked.
    void Equip(bool flightPlan)
    {
        // Builds the vehicle stream piece by piece. The block opened here is closed by the end tag
        // added at the read.
        std::string items = "<bgno>\n<rdmn>\n<bgno>\n<endo>\n";
        if (flightPlan) {
            temp.write("plan.fpl", "<bgno>\n<endo>\n");
            items += "<fplf>\nplan.fpl\n";
        }
        // The stream names the plan by a relative path, so the temporary folder has to be the
        // current one while the airplane is read.
        test_support::CurrentFolder inside(temp.path());
        sim_test::readObject(*airplane, items + "<endo>\n", kVehicleStream);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const SPosted& posted : events.posted) texts.push_back(posted.text);
        return texts;
    }

    SVehicleEquipmentHooks savedEquipment;
    CNavDataManager* savedNavigation = nullptr;
    CEventManager* savedEvents = nullptr;
    CreationCallback savedControl = nullptr;
    int32_t savedMode = 0;
    RecordingEvents events;
    CNavDataManager navigation;
    SPosition here;
    test_support::TempFolder temp;
    std::unique_ptr<FakeSurface<CElevatorControlRole>> elevator;
    std::unique_ptr<FakeSurface<CAileronControlRole>> aileron;
    std::unique_ptr<FakeRudder> rudder;
    // The last member, so it is destroyed ahead of the surfaces and the navigation data it refers
    // to.
    std::unique_ptr<CopilotAirplane> airplane;
};

// On the ground the key means take-off: mode 1 and one message of kind 3, shown for 5. Without a
// flight plan both ends are the nearest airport, A1, yet as two objects and neither the list's
// own, because the pilot deletes what it is given.
TEST_F(CopilotTest, EngagingOnTheGroundTakesOffFromTheNearestAirport)
{
    Equip(false);
    airplane->PutOnGround(true);
    airplane->KeyAutoLand();
    EXPECT_EQ(airplane->GetAIPilot(), 1);
    EXPECT_EQ(CAirplane::sCopilotMode, 1);
    ASSERT_EQ(events.posted.size(), 1u);
    EXPECT_EQ(events.posted[0].text, "Auto Takeoff Engaged ...");
    EXPECT_EQ(events.posted[0].kind, 3);
    EXPECT_EQ(events.posted[0].key, uint32_t('aup_'));
    EXPECT_EQ(events.posted[0].number, 5);
    // The controls went to automatic.
    EXPECT_EQ(elevator->automatic, 1);
    EXPECT_EQ(rudder->automatic, 1);
    // Out of air traffic control, by the ATC radio.
    EXPECT_EQ(SCopilotWorld::unsubscribes, 1);
    EXPECT_EQ(SCopilotWorld::unsubscribed, &SCopilotWorld::radioSlot);
    ASSERT_NE(airplane->GetAIPilotObject(), nullptr);
    FakePilot& pilot = pilotOf(*airplane->GetAIPilotObject());
    EXPECT_EQ(pilot.setUps, 1);
    EXPECT_EQ(pilot.airplane, airplane.get());
    ASSERT_TRUE(pilot.start && pilot.end);
    EXPECT_STREQ(pilot.start->GetKey().getText(), "A1");
    EXPECT_STREQ(pilot.end->GetKey().getText(), "A1");
    EXPECT_NE(pilot.start.get(), pilot.end.get());
    // Neither is the navigation list's own airport.
    EXPECT_NE(pilot.start.get(), navigation.GetAirports().first());
}

// The final wording follows the stored mode, not where the airplane is now. StartAIPilot stores no
// take-off, so the third case reads as a landing although the airplane stands on the ground.
TEST_F(CopilotTest, EndingTheCopilotWordsWhatItWasDoing)
{
    struct Case {
        const char* name;
        bool onGround;
        bool started; // StartAIPilot instead of an engaged co-pilot
        const char* text;
    } cases[] = {
        {"after a take-off", true, false, "Auto Takeoff Terminated ..."},
        {"after a landing", false, false, "Auto Land Terminated ..."},
        {"with none engaged since start", true, true, "Auto Land Terminated ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also sets the mode back to 0, without which the third case could inherit the wording of
        // an earlier one.
        NewAirplane();
        Equip(false);
        airplane->PutOnGround(c.onGround);
        if (c.started) airplane->StartAIPilot();
        else airplane->EngageCopilot();
        EXPECT_EQ(airplane->GetAIPilot(), 1);
        // Taken after engaging, so the check below counts just the one release that ending the
        // co-pilot makes.
        const int releases = dynamic_cast<CPlaceholderAirplaneControl&>(*airplane->GetAirplaneControl()).releases;
        events.posted.clear();
        // The same call turns an active co-pilot off. The pilot object is gone straight
        // afterwards, not at the next update.
        airplane->EngageCopilot();
        EXPECT_EQ(airplane->GetAIPilot(), 0);
        EXPECT_EQ(airplane->GetAIPilotObject(), nullptr);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(events.posted[0].key, uint32_t('term'));
        EXPECT_EQ(events.posted[0].kind, 3);
        // The controls are the pilot's again.
        EXPECT_EQ(elevator->automatic, 0);
        EXPECT_EQ(dynamic_cast<CPlaceholderAirplaneControl&>(*airplane->GetAirplaneControl()).releases, releases + 1);
    }
}

// Being in the air decides for landing, with mode -1. The flight plan still picks the destination:
// the start is the nearest airport, A1, and the end is B2.
TEST_F(CopilotTest, EngagingInTheAirLandsWhateverTheFlightPlanSays)
{
    Equip(true);
    SCopilotWorld::destination = "B2";
    airplane->PutOnGround(false);
    airplane->EngageCopilot();
    EXPECT_EQ(CAirplane::sCopilotMode, -1);
    ASSERT_EQ(events.posted.size(), 1u);
    EXPECT_EQ(events.posted[0].text, "Auto Land Engaged ...");
    EXPECT_EQ(events.posted[0].key, uint32_t('adn_'));
    FakePilot& pilot = pilotOf(*airplane->GetAIPilotObject());
    EXPECT_STREQ(pilot.start->GetKey().getText(), "A1");
    EXPECT_STREQ(pilot.end->GetKey().getText(), "B2");
}

// The list has just A1 and B2, so NOWHERE matches neither and the end falls back to the nearest
// airport. Start and end are then the same place and must still be separate objects.
TEST_F(CopilotTest, AFlightPlanWithoutAKnownDestinationPlansToTheNearestAirport)
{
    const char* const destinations[] = {"", "NOWHERE"};
    for (const char* destination : destinations) {
        SCOPED_TRACE(destination);
        NewAirplane();
        Equip(true);
        SCopilotWorld::destination = destination;
        airplane->PutOnGround(false);
        airplane->EngageCopilot();
        ASSERT_NE(airplane->GetAIPilotObject(), nullptr);
        FakePilot& pilot = pilotOf(*airplane->GetAIPilotObject());
        ASSERT_TRUE(pilot.start && pilot.end);
        EXPECT_STREQ(pilot.end->GetKey().getText(), "A1");
        EXPECT_NE(pilot.start.get(), pilot.end.get());
    }
}

TEST_F(CopilotTest, WithoutAnAirportNearbyThePilotKeepsTheControls)
{
    Equip(false);
    deleteAll(navigation.GetAirports());
    // Set to a value other than 0 beforehand, so the check below shows that a failed attempt
    // clears the mode.
    CAirplane::sCopilotMode = 1;
    airplane->PutOnGround(true);
    airplane->EngageCopilot();
    EXPECT_EQ(airplane->GetAIPilot(), 0);
    EXPECT_EQ(CAirplane::sCopilotMode, 0);
    EXPECT_EQ(airplane->GetAIPilotObject(), nullptr);
    ASSERT_EQ(events.posted.size(), 1u);
    // Refusals are posted with kind 2, where engaging and ending use 3. The surfaces stay manual
    // and ATC is not left, so the failed attempt has changed neither.
    EXPECT_EQ(events.posted[0].text, "Unable to engage Copilot ... She's all yours");
    EXPECT_EQ(events.posted[0].kind, 2);
    EXPECT_EQ(events.posted[0].key, uint32_t('unab'));
    EXPECT_EQ(elevator->automatic, 0);
    EXPECT_EQ(SCopilotWorld::unsubscribes, 0);
}

// Unlike engaging, abort does not switch: with no co-pilot it posts a report and creates no pilot.
// With one active it ends it, in the same words as a second engage would.
TEST_F(CopilotTest, AbortEndsAnActiveCopilotAndOtherwiseOnlyReports)
{
    Equip(false);
    airplane->PutOnGround(true);
    airplane->KeyCopilotAbort();
    ASSERT_EQ(events.posted.size(), 1u);
    EXPECT_EQ(events.posted[0].text, "The Copilot is not active");
    EXPECT_EQ(events.posted[0].kind, 2);
    EXPECT_EQ(events.posted[0].key, uint32_t('term'));
    EXPECT_EQ(airplane->GetAIPilot(), 0);
    EXPECT_EQ(FakePilot::sLast, nullptr);

    airplane->EngageCopilot();
    events.posted.clear();
    airplane->KeyCopilotAbort();
    EXPECT_EQ(airplane->GetAIPilot(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Auto Takeoff Terminated ..."});
}

// Automatic control is on without a pilot object and without a message, as the airplane control
// runs the sequence itself. Starting again does not turn it off; it begins the sequence a second
// time.
TEST_F(CopilotTest, PitchTrimStartsTheAutomaticSequenceOnTheGround)
{
    Equip(false);
    airplane->PutOnGround(true);
    airplane->KeyPitchTrim();
    EXPECT_EQ(airplane->GetAIPilot(), 1);
    EXPECT_EQ(CountingControl::sSequences, 1);
    EXPECT_EQ(airplane->GetAIPilotObject(), nullptr);
    EXPECT_TRUE(events.posted.empty());
    // A second start keeps automatic control on.
    airplane->StartAIPilot();
    EXPECT_EQ(airplane->GetAIPilot(), 1);
    EXPECT_EQ(CountingControl::sSequences, 2);
}

// While the pilot object exists an update goes to it and the goals do not run. Once it is gone the
// goals run instead, as long as automatic control stays on.
TEST_F(CopilotTest, AFinishedAIPilotIsDeletedAndTheGoalsFlyOn)
{
    Equip(false);
    airplane->PutOnGround(true);
    airplane->EngageCopilot();
    FakePilot* pilot = FakePilot::sLast;
    ASSERT_NE(pilot, nullptr);
    airplane->UpdateController();
    EXPECT_EQ(pilot->updates, 1);
    EXPECT_EQ(CountingControl::sRuns, 0);
    // State 2 tells the airplane that the pilot is done. One update then both deletes it and runs
    // the goals for the first time, so no frame goes unflown. The local pointer must not be used
    // after that.
    pilot->state = 2;
    airplane->UpdateController();
    EXPECT_EQ(FakePilot::sDeleted, 1);
    EXPECT_EQ(airplane->GetAIPilotObject(), nullptr);
    EXPECT_EQ(airplane->GetAIPilot(), 1);
    EXPECT_EQ(CountingControl::sRuns, 1);
    airplane->UpdateController();
    EXPECT_EQ(CountingControl::sRuns, 2);
    // Off: nothing flies.
    airplane->EngageCopilot();
    airplane->UpdateController();
    EXPECT_EQ(CountingControl::sRuns, 2);
}

} // namespace

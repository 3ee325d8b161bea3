// The services before departure: flight service, ATIS and clearance
// delivery, their menus, the requests they answer and the broadcast.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "atc/atc_window.h"
#include "atc/goals/atc_top.h"
#include "atc/goals/atis.h"
#include "atc/goals/clearance.h"
#include "atc/goals/flight_service.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc_goals_fixture.h"
#include "foundation/streams/memory_stream.h"
#include "platform/crt_random.h"
#include "shell/startup/sample_speech.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"
#include "sky/weather/metar_report.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_observation.h"
#include "support/restored_value.h"
#include "sky/weather/weather_status.h"

namespace {

using atc_goal_test::kATIS;
using atc_goal_test::kClearance;
using atc_goal_test::kFlightService;
using atc_goal_test::kTower;

// Wraps a menu pick as the integer payload the tests hand to ReceiveMessage. Picks count from 1:
// on the four-line flight service menu 1 is "Open IFR flight plan" and 4 is "Close flight plan".
EventMessage serviceChoice(int32_t value)
{
    EventMessage message;
    message.SetInt(value);
    return message;
}

// Shared ground for the service tests: it gives the airplane a plan, sets the clock, and looks at
// the two places a service shows its work, the menu window and the wait-ack subgoal.
class ServiceGoals : public atc_goal_test::ATCGoalTest {
protected:
    // A plan of two user waypoints, 1 degree of latitude apart, the first
    // active, arriving at 14:15.
    void givePlan()
    {
        auto plan = std::make_unique<CFlightPlan>();
        for (int32_t i = 0; i < 2; ++i) {
            std::unique_ptr<CFPWaypoint> way = makeFlightPlanWaypoint(STag(kFPUserWaypoint));
            // Positions count in seconds of arc, so 3600.0 * i puts the second waypoint one
            // degree, or 60 nautical miles, north of the first.
            way->position = SPosition(nav_test::kLatitude + 3600.0 * i, nav_test::kLongitude, 0.0);
            // Both waypoints get the same arrival, so the last one arrives at 14:15 too; the
            // extension test builds on that time.
            way->arrivalTime.hour = 14;
            way->arrivalTime.min = 15;
            plan->Append(std::move(way));
        }
        plan->SetPosition(1);
        // release() gives up the unique_ptr's hold, so from here the plan is reached only through
        // the airplane, and the tests take it off again with SetFlightPlan(nullptr).
        airplane.SetFlightPlan(plan.release());
    }
    void setClock(int32_t hour, int32_t minute)
    {
        // The whole time is read first and written back, so only the hour and minute change and
        // the other fields keep their values.
        CVRKTime now = situation.GetTime();
        now.hour = hour;
        now.min = minute;
        situation.SetTime(now);
    }
    CATCWindow* atcWindow() const
    {
        // Looked up afresh on each call, so the pointer must not be kept across CloseWindowsByTag.
        // It is null when no such window is open, which is why tests assert it before the first
        // read.
        return dynamic_cast<CATCWindow*>(situation.FindWindowByTag(STag(CATCWindow::kWindowTag)));
    }
    // The first phrase of the message the service's wait-ack says.
    int32_t saidPhrase(const CATCGoal& service) const
    {
        const CATCGoal* sub = service.GetSubgoal();
        const auto* ack = dynamic_cast<const CGoalTransmitWaitAck*>(sub);
        // -1 stands for three cases alike: no subgoal, a subgoal of another type, and a wait-ack
        // whose message has no phrases. dynamic_cast passes a null pointer through as null, so the
        // first needs no test of its own.
        return ack && ack->transmission.phraseCount > 0 ? ack->transmission.phrases[0].phraseId : -1;
    }
    void TearDown() override
    {
        // The plan comes off before the base fixture is torn down, so a test that called givePlan
        // needs no cleanup of its own.
        airplane.SetFlightPlan(nullptr);
        atc_goal_test::ATCGoalTest::TearDown();
    }
};

TEST_F(ServiceGoals, FlightServiceOffersThePlanOnlyWithAWaypointAhead)
{
    makeSite({{0x20, kFlightService}});
    CGoalFlightService service(subscription.get());
    EXPECT_EQ(subscription->useAbbreviatedCallsign, 0);
    service.ShowMenu();
    ASSERT_NE(atcWindow(), nullptr);
    EXPECT_EQ(atcWindow()->GetLines(), (std::vector<std::string> {"Flight Service", "(No flight plan)"}));
    EXPECT_TRUE(atcWindow()->GetChoices().empty());
    EventMessage first = serviceChoice(1);
    // With no plan there are no choices, so even pick 1 is turned down with 0.
    EXPECT_EQ(service.ReceiveMessage('none', 'atcw', &first), 0);
    // The old window is closed by hand so that the lookup after the next ShowMenu can only find
    // the new menu.
    situation.CloseWindowsByTag(STag('atcw'));

    givePlan();
    // The same service object now offers choices, so it must look for the plan when the menu is
    // shown and not keep what it found when constructed.
    service.ShowMenu();
    ASSERT_NE(atcWindow(), nullptr);
    EXPECT_EQ(atcWindow()->GetChoices(), (std::vector<std::string> {"Open IFR flight plan", "Open VFR flight plan",
                                              "Extend flight plan 30 minutes", "Close flight plan"}));
    struct Case {
        int32_t vfr;
        const char* closing;
    };
    // The closing phrase follows the subscription's vfr flag as it stands at the moment of the
    // pick: 0 gives 6020, 1 gives 6030.
    for (const Case& c : {Case {0, "[6020]"}, Case {1, "[6030]"}}) {
        SCOPED_TRACE(c.vfr);
        // Time passes before each request so that the frequency is free for it. The pick after the
        // loop runs no updates first, and gets 0 where these get 1.
        for (int32_t update = 0; update < 10; ++update) space.Update(atc_goal_test::kFrame);
        subscription->vfr = c.vfr;
        EventMessage close = serviceChoice(4);
        EXPECT_EQ(service.ReceiveMessage('none', 'atcw', &close), 1);
        // back() on an empty list is undefined, so this has to stop the test and not merely record
        // a failure.
        ASSERT_FALSE(onAir().empty());
        EXPECT_NE(onAir().back().find(c.closing), std::string::npos) << onAir().back();
    }
    // The frequency is taken now: the request waits.
    EventMessage again = serviceChoice(4);
    EXPECT_EQ(service.ReceiveMessage('none', 'atcw', &again), 0);
}

TEST_F(ServiceGoals, FlightServiceOpensAndExtendsThePlan)
{
    makeSite({{0x20, kFlightService}});
    givePlan();
    // Starts as VFR so that the change to 0 below can only come from opening the IFR plan.
    subscription->vfr = 1;
    CGoalFlightService service(subscription.get());
    // Puts the pilot's request in directly, without the menu; the next frame lets the service take
    // it up.
    answer(STag('ifrp'));
    frame(service);
    EXPECT_EQ(subscription->vfr, 0);
    EXPECT_EQ(saidPhrase(service), 6500);
    // The request must be used up in that frame; if it stayed queued, it would stand ahead of the
    // extension request that follows.
    EXPECT_TRUE(subscription->pilotToController.IsEmpty());

    answer(STag('extd'));
    // One frame is enough for the new request to replace the subgoal that was saying 6500.
    frame(service);
    EXPECT_EQ(saidPhrase(service), 6510);
    // The new time, spoken.
    const auto* extension = dynamic_cast<const CGoalTransmitWaitAck*>(service.GetSubgoal());
    ASSERT_NE(extension, nullptr);
    EXPECT_NE(extension->transmission.text.find("[6510] 1445"), std::string::npos) << extension->transmission.text;
    const CFlightPlan* plan = subscription->GetFlightPlan();
    const CFPWaypoint* last = plan->GetLastWaypoint();
    // The arrival is the planned time plus the extension, so both fields have to be added: 14:15
    // and 30 minutes give 14:45, the same time as the spoken 1445.
    const CVRKTime extended = last->arrivalTime + last->arrivalExtension;
    EXPECT_EQ(extended.hour, 14);
    EXPECT_EQ(extended.min, 45);
}

// ---- ATIS

struct SATISCase {
    const char* metar;
    // Decides the end of the broadcast: with a clearance facility it closes with the delivery
    // frequency, with ATIS alone it stops at the altimeter.
    std::vector<atc_goal_test::SFacility> facilities;
    // The whole text, compared exactly; left empty by tests that compare against something else.
    const char* said;
};

// Runs a METAR string through the decoder and the weather status into the ATIS goal, so a test can
// state a report and read back the sentence.
class ATISBroadcast : public ServiceGoals {
protected:
    std::string broadcast(const SATISCase& c, int32_t hour, int32_t minute)
    {
        makeSite(c.facilities);
        // The goal lives only for this call, but the letter, the speaker and the message it sets
        // are on the fixture's subscription, so tests can still check them afterwards.
        CGoalATIS atis(subscription.get());
        SMetarReport report {};
        decodeMetar(c.metar, report);
        CWeatherStatus weather;
        weather.FromDecodedReport(report);
        // Composes directly, with no update and no weather lookup. Hour and minute are the
        // caller's; the time inside the METAR is not what gets said.
        atis.ComposeBroadcast(weather, hour, minute);
        return subscription->msg.text;
    }
};

TEST_F(ATISBroadcast, TheBroadcastSaysTheObservationInOrder)
{
    const std::vector<atc_goal_test::SFacility> full = {{0x80, kATIS}, {0x2, kClearance}, {0x1, kTower}};
    // Temperatures turn from Celsius to Fahrenheit with the fraction dropped: 11 is 51.8 and is
    // said as 51, M02 is 28.4 and is said as 28. The station KSMP is spoken without its K.
    const SATISCase cases[] = {
        {"METAR KSMP 141456Z 27015G25KT 7SM -SN BKN030 OVC080 M02/M05 A2992", full,
            "SMP information Oscar 1430 zulu. Wind 270 at 15 gusts 25. Visibility 7. Weather light snow. Ceiling 2 "
            "thousand feet broken. Ceiling 7 thousand feet overcast. Temperature 28. Dewpoint 23. Altimeter 29.92. "
            "Clearance delivery on 121.65."},
        {"METAR KSMP 141456Z 09010KT 10SM FEW012 SCT025 14/11 A3002", full,
            "SMP information Oscar 1430 zulu. Wind 090 at 10. Visibility 10. Few clouds at 1 thousand feet. Scattered "
            "clouds at 2 thousand feet. Temperature 57. Dewpoint 51. Altimeter 30.02. Clearance delivery on 121.65."},
        {"METAR KSMP 141456Z 00000KT 3SM +RA FG BKN008 OVC015 08/07 A2981", {{0x80, kATIS}},
            "SMP information Oscar 1430 zulu. Wind calm. Visibility 3. Weather heavy rain. Ceiling 7 hundred feet "
            "broken. Ceiling 1 thousand feet overcast. Temperature 46. Dewpoint 44. Altimeter 29.81."},
        // A gust no stronger than the wind is no gust; a clear sky says
        // nothing.
        {"METAR KSMP 141456Z 27015G15KT 10SM SKC A2992", {{0x80, kATIS}},
            "SMP information Oscar 1430 zulu. Wind 270 at 15. Visibility 10. Altimeter 29.92."},
        // A report without wind gives no wind phrase.
        {"METAR KSMP 141456Z 7SM A2992", {{0x80, kATIS}},
            "SMP information Oscar 1430 zulu. Visibility 7. Altimeter 29.92."},
    };
    for (const SATISCase& c : cases) {
        SCOPED_TRACE(c.metar);
        // 14:37 gives "1430", although the reports are stamped 1456.
        EXPECT_EQ(broadcast(c, 14, 37), c.said);
        // The letter follows the hour, with A for hour 0, so hour 14 gives O.
        EXPECT_EQ(subscription->atisCode, 'O');
        EXPECT_EQ(subscription->atcSpeakerNumber, 3);
    }
}

TEST_F(ATISBroadcast, TheWindIsSaidToTheNearestTenDegreesAndADewpointAtTheTemperatureIsSaid)
{
    struct Case {
        const char* metar;
        const char* said;  // a part of the broadcast
    };
    // A direction ending in 5 goes up, 235 to 240, while 234 goes down to 230. 356 becomes 360 and
    // does not wrap to 000.
    const Case cases[] = {
        {"METAR KSMP 141456Z 23810KT A2992", "Wind 240 at 10."},
        {"METAR KSMP 141456Z 23410KT A2992", "Wind 230 at 10."},
        {"METAR KSMP 141456Z 23510KT A2992", "Wind 240 at 10."},
        {"METAR KSMP 141456Z 35612KT A2992", "Wind 360 at 12."},
        // Fog: the dew point has reached the temperature, and is still said.
        {"METAR KSMP 141456Z 00000KT 1SM FG 14/14 A2992", "Temperature 57. Dewpoint 57. Altimeter 29.92."},
        {"METAR KSMP 141456Z 00000KT 10SM 14/13 A2992", "Temperature 57. Dewpoint 55. Altimeter 29.92."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metar);
        // The expected text is left empty here because only a part of the broadcast is searched
        // for.
        const std::string said = broadcast(SATISCase {c.metar, {{0x80, kATIS}}, ""}, 14, 37);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

// The sample folder's ATIS voice says the whole observation in words.
TEST_F(ATISBroadcast, TheSampleATISVoiceSaysTheWholeObservation)
{
    ASSERT_TRUE(writeSampleSpeech());
    // Has to follow writeSampleSpeech, which supplies the speech files, and come before the
    // broadcast, which takes its wording from the loaded phrases.
    phrases.Load("speakers.txt", true);
    const std::vector<atc_goal_test::SFacility> full = {{0x80, kATIS}, {0x2, kClearance}, {0x1, kTower}};
    const SATISCase c {"METAR KSMP 141456Z 23815G25KT 7SM -SN FEW012 SCT025 BKN030 M02/M05 A2992", full, ""};
    EXPECT_EQ(broadcast(c, 14, 37),
        "SMP information O, 1430 zulu. Wind 240 at 15 gusts 25. Visibility 7. Weather light snow. Few clouds at "
        "1,000 feet. Scattered clouds at 2,000 feet. Ceiling 2,000 feet broken. Temperature 28. Dewpoint 23. "
        "Altimeter 29.92. Clearance on 121.65.");
    // The loaded speakers change the choice: the same service gets speaker 2 here and 3 with the
    // phrases the fixture starts with.
    EXPECT_EQ(subscription->atcSpeakerNumber, 2);
    const SATISCase calm {"METAR KSMP 141456Z 00000KT 1SM +RA BR OVC004 14/14 A3002", {{0x80, kATIS}}, ""};
    // Hour 9 gives J, and 9:05 goes down to 0900.
    EXPECT_EQ(broadcast(calm, 9, 5),
        "SMP information J, 0900 zulu. Wind calm. Visibility 1. Weather heavy rain. Ceiling 300 feet overcast. "
        "Temperature 57. Dewpoint 57. Altimeter 30.02.");
}

TEST_F(ATISBroadcast, TheTimeIsRoundedDownToTheHalfHour)
{
    const SATISCase c {"METAR KSMP 141456Z A2992", {{0x80, kATIS}}, ""};
    // 14:12 goes down to 1400 yet keeps the letter of 14:37, so both half hours of an hour share
    // one letter. Parts the report lacks are left out, with no filler.
    EXPECT_EQ(broadcast(c, 14, 12), "SMP information Oscar 1400 zulu. Altimeter 29.92.");
}

TEST_F(ATISBroadcast, AMissingWindReportSaysNoWindAndTheBroadcastRepeats)
{
    makeSite({{0x80, kATIS}});
    CGoalATIS atis(subscription.get());
    CWeatherStatus withoutWind;
    // Only the wind is unset; the visibility, temperature, dew point and altimeter in the expected
    // text are what a newly made status holds.
    withoutWind.windSpeed = kUnsetInteger;
    atis.ComposeBroadcast(withoutWind, 14, 37);
    EXPECT_EQ(subscription->msg.text,
        "SMP information Oscar 1430 zulu. Visibility 10. Temperature 70. Dewpoint 50. Altimeter 29.92.");
    // In the tree: the root puts each broadcast on the air, and a new one
    // follows once the frequency is clear again.
    CGoalATCTop root(subscription.get());
    std::vector<int32_t> starts;
    for (int32_t update = 1; update <= 400; ++update) {
        // Counted before the frame, so a start is credited to the very update that raised the
        // count.
        const int32_t before = space.GetTransmissionCount();
        frame(root);
        if (space.GetTransmissionCount() > before) starts.push_back(update);
        // Emptied after every update so that no update begins with radio entries left over from
        // the one before.
        radio.GetQueue().Clear();
    }
    // Spawned in the first update, said in the second, on the air in the
    // third; each next one in the update after the frequency cleared, so
    // the gaps are equal.
    ASSERT_GE(starts.size(), 3u);
    // Two equal gaps need three starts, hence the assertion above; the first start is checked on
    // its own because it includes the spawning.
    EXPECT_EQ(starts[0], 3);
    EXPECT_EQ(starts[2] - starts[1], starts[1] - starts[0]);
    EXPECT_EQ(subscription->atisCode, 'O');
}

TEST_F(ATISBroadcast, TheBroadcastReadsTheObservationTheSiteGetsFromTheWeather)
{
    const std::vector<atc_goal_test::SFacility> full = {{0x80, kATIS}, {0x2, kClearance}, {0x1, kTower}};
    const SATISCase cases[] = {
        {"METAR KSMP 141456Z 27015G25KT 7SM -SN BKN030 OVC080 M02/M05 A2992", full,
            "SMP information Oscar 1430 zulu. Wind 270 at 15 gusts 25. Visibility 7. Weather light snow. Ceiling 2 "
            "thousand feet broken. Ceiling 7 thousand feet overcast. Temperature 28. Dewpoint 23. Altimeter 29.92. "
            "Clearance delivery on 121.65."},
        {"METAR KSMP 141456Z 09010KT 10SM FEW012 SCT025 14/11 A3002", full,
            "SMP information Oscar 1430 zulu. Wind 090 at 10. Visibility 10. Few clouds at 1 thousand feet. Scattered "
            "clouds at 2 thousand feet. Temperature 57. Dewpoint 51. Altimeter 30.02. Clearance delivery on 121.65."},
        {"METAR KSMP 141456Z 00000KT 3SM +RA FG BKN008 OVC015 08/07 A2981", {{0x80, kATIS}},
            "SMP information Oscar 1430 zulu. Wind calm. Visibility 3. Weather heavy rain. Ceiling 7 hundred feet "
            "broken. Ceiling 1 thousand feet overcast. Temperature 46. Dewpoint 44. Altimeter 29.81."},
    };
    CWeather weather;
    // Declared after the weather object and so destroyed before it: the global pointer is put back
    // while the object it pointed to still exists.
    test_support::RestoredValue<CWeather*> restoreWeather(gWeather);
    gWeather = &weather;
    for (const SATISCase& c : cases) {
        SCOPED_TRACE(c.metar);
        // The observation at the airport, read by the site as it is made.
        weather.ClearObservations();
        SMetarReport report {};
        ASSERT_EQ(decodeMetar(c.metar, report), kMetarDecoded);
        // Filled in completely before it is added, and never deleted here, since the list holds it
        // from then on.
        auto* observation = new CWeatherObservation;
        // Station and position both match the test airport, which ties the observation to the
        // site.
        std::strcpy(observation->status.stationId, "KSMP");
        observation->status.FromDecodedReport(report);
        observation->position = SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0);
        observation->hasPosition = true;
        weather.observations.add(observation);
        makeSite(c.facilities);
        CGoalATIS atis(subscription.get());
        // One update does the work that broadcast() does by hand: it takes the site's weather,
        // composes the text and queues it for the pilot.
        atis.Update(atc_goal_test::kFrame);
        ASSERT_FALSE(subscription->controllerToPilot.IsEmpty());
        EXPECT_EQ(subscription->controllerToPilot.Front()->text, c.said);
        EXPECT_EQ(subscription->atisCode, 'O');
        // The subscription goes before the site it was made for, and both go before the next case
        // builds its own.
        subscription.reset();
        site.reset();
    }
}

// ---- clearance delivery

TEST_F(ServiceGoals, TheClearanceMenuAsksForTheATISFirst)
{
    makeSite({{0x2, kClearance}, {0x80, kATIS}});
    CGoalClearance clearance(subscription.get());
    EXPECT_EQ(subscription->atcSpeakerNumber, 4);
    clearance.ShowMenu();
    ASSERT_NE(atcWindow(), nullptr);
    EXPECT_EQ(atcWindow()->GetLines(),
        (std::vector<std::string> {"SMP Clearance Delivery", "(No flight plan to clear)"}));
    situation.CloseWindowsByTag(STag('atcw'));
    givePlan();
    clearance.ShowMenu();
    EXPECT_EQ(atcWindow()->GetLines(), (std::vector<std::string> {"SMP Clearance Delivery", "(Contact ATIS first)"}));
    EventMessage any = serviceChoice(7);
    // While the menu says to contact ATIS, even a pick of 7 is taken and answered with 1. Once the
    // real menu is up, a number beyond its single choice gets 0.
    EXPECT_EQ(clearance.ReceiveMessage('none', 'atcw', &any), 1);
    situation.CloseWindowsByTag(STag('atcw'));
    subscription->atisCode = 'O';
    clearance.ShowMenu();
    EXPECT_EQ(atcWindow()->GetChoices(), (std::vector<std::string> {"Request clearance"}));
    EventMessage second = serviceChoice(2);
    EXPECT_EQ(clearance.ReceiveMessage('none', 'atcw', &second), 0);
    EventMessage request = serviceChoice(1);
    EXPECT_EQ(clearance.ReceiveMessage('none', 'atcw', &request), 1);
    // Exactly one transmission shows that neither pick 7 nor pick 2 put anything on the air.
    ASSERT_EQ(space.GetTransmissionCount(), 1);
    EXPECT_EQ(space.GetTransmission(0)->phrases[0].tag, STag('cldl'));
}

TEST_F(ServiceGoals, TheClearanceNeedsTheCurrentInformation)
{
    struct Case {
        char atisCode;
        int32_t hour, minute;
        int32_t vfr;
        bool withATIS;
        int32_t phrase;
        int32_t squawk;
    };
    // At 14:05 the current letter is O, so N is out of date and brings 2510 in place of a
    // clearance. A lower-case o counts as current, and with no ATIS at the site no letter is
    // needed. VFR gets 1200, IFR a drawn code.
    const Case cases[] = {
        {'N', 14, 5, 0, true, 2510, -1},
        {'o', 14, 37, 0, true, 4500, 6364},
        {'o', 14, 37, 1, true, 4500, 1200},
        {0, 14, 37, 0, false, 4500, 6364},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.atisCode ? c.atisCode : '-') + std::to_string(c.vfr));
        if (c.withATIS) makeSite({{0x2, kClearance}, {0x80, kATIS}});
        else makeSite({{0x2, kClearance}});
        setClock(c.hour, c.minute);
        givePlan();
        subscription->vfr = c.vfr;
        subscription->atisCode = c.atisCode;
        CGoalATCTop root(subscription.get());
        // The first frame lets the root spawn the clearance service; only then is there a subgoal
        // to take the request.
        frame(root);
        ASSERT_NE(root.GetSubgoal(), nullptr);
        // Seeded right before the frame that draws the squawk, so IFR clearances get 6364. A
        // further draw ahead of it in that frame would change the expected code.
        platform::crtSrand(1);
        answer(STag('cldl'));
        frame(root);
        CATCGoal& service = *root.GetSubgoal();
        EXPECT_EQ(saidPhrase(service), c.phrase);
        const auto* ack = dynamic_cast<const CGoalTransmitWaitAck*>(service.GetSubgoal());
        ASSERT_NE(ack, nullptr);
        if (c.phrase == 2510) {
            EXPECT_EQ(ack->transmission.phrases[0].tag, STag('cctr'));
            EXPECT_EQ(ack->transmission.phrases[0].readbackPhraseId, 2511);
        } else {
            EXPECT_EQ(ack->transmission.phrases[0].tag, STag('clgr'));
            EXPECT_EQ(ack->transmission.phrases[0].readbackPhraseId, 4501);
            // Checked only when a clearance is given; the -1 in the refused case is never
            // compared.
            EXPECT_EQ(subscription->desiredSquawkCode, c.squawk);
        }
        airplane.SetFlightPlan(nullptr);
        subscription.reset();
    }
}

// An airplane whose aircraft file gives its ceiling.
class CCeilingAirplane : public CAirplane {
public:
    void SetCeiling(double feet)
    {
        // Written as a line of text, such as "20000.000000", and read back through ReadTag, so the
        // ceiling is set by the airplane's own reader. The string must outlive the stream that
        // reads from it.
        std::string text = std::to_string(feet) + "\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        ReadTag(STag('CEIL'), stream);
    }
};

TEST_F(ServiceGoals, TheClearanceClimbsAHundredFeetAMileUpToFourFifthsOfTheCeiling)
{
    struct Case {
        double ceiling;
        const char* said;  // after the clearance phrase: squawk, altitude
    };
    // A plan of 1 degree of latitude: 60 nautical miles, 6,000 ft.
    const Case cases[] = {{20000.0, "[4500] 6364 6 thousand feet"}, {5000.0, "[4500] 6364 4 thousand feet"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ceiling);
        CCeilingAirplane flying;
        flying.SetTailNumber("N456CD");
        flying.SetCeiling(c.ceiling);
        flying.SetPosition(SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0));
        // The site is made for this airplane and not the fixture's, so the service sees its
        // ceiling and its plan.
        makeSite({{0x2, kClearance}, {0x80, kATIS}}, -1, &flying);
        // IFR, so the squawk is drawn and not the fixed 1200, and the current letter, so the
        // clearance is not refused.
        subscription->vfr = 0;
        subscription->atisCode = 'o';
        auto plan = std::make_unique<CFlightPlan>();
        for (int32_t i = 0; i < 2; ++i) {
            std::unique_ptr<CFPWaypoint> way = makeFlightPlanWaypoint(STag(kFPUserWaypoint));
            way->position = SPosition(nav_test::kLatitude + 3600.0 * i, nav_test::kLongitude, 0.0);
            plan->Append(std::move(way));
        }
        plan->SetPosition(1);
        flying.SetFlightPlan(plan.release());
        {
            // The inner block ends the goal tree before the subscription it points to is reset.
            CGoalATCTop root(subscription.get());
            frame(root);
            ASSERT_NE(root.GetSubgoal(), nullptr);
            platform::crtSrand(1);
            answer(STag('cldl'));
            frame(root);
            const auto* ack = dynamic_cast<const CGoalTransmitWaitAck*>(root.GetSubgoal()->GetSubgoal());
            ASSERT_NE(ack, nullptr);
            EXPECT_EQ(subscription->desiredSquawkCode, 6364);
            EXPECT_NE(ack->transmission.text.find(c.said), std::string::npos) << ack->transmission.text;
        }
        subscription.reset();
        flying.SetFlightPlan(nullptr);
        // flying is destroyed at the end of each pass, so the radio goes back to the fixture's
        // airplane, which outlives it.
        radio.SetOwner(&airplane);
    }
}

} // namespace

#pragma once
// What the departure and arrival goal tests share: the AI pilot tests'
// world (kinematic airplane, flat ground at 197 ft, magnetic equal to true,
// the sample fields SMP with a tower only and SME with tower, ground,
// approach and departure, an ATC manager, a frequency space and com radio 1)
// with the real departure and arrival goals, 0.5-s frames, the ATC side of
// the radios installed and a flight information record from SMP to SME whose
// sites have a wind from 360 degrees (runway 36 in use).
//
// ATC is scripted: the test says what the controller says (`Say`) and reads
// what the pilot put on the send queue. A frame is the goal's update, then
// the radio's exchange as the airplane does it for an AI pilot (messages
// that need no read-back leave the receive queue after the pilot heard
// them), then the frequency space.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai_pilot_fixture.h"
#include "atc/atc_install.h"
#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/pilot/enroute_goals.h"
#include "atc/pilot/flight_phase_install.h"
#include "atc/pilot/pilot_arrival.h"
#include "atc/pilot/pilot_departure.h"
#include "atc/pilot/pilot_goal.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "shell/startup/settings.h"
#include "sim/sample_airport.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace pilot_phase_test {

inline constexpr float kPhaseFrame = 0.5f;
inline constexpr double kMile = 6076.0;
inline constexpr double kKnot = 1.689;
inline constexpr double kField = 197.0;
inline constexpr double kRunwayLength = 4000.0;
inline constexpr double kRunwayWidth = 150.0;

struct SSaid {
    uint32_t tag;
    int32_t readback;  // -1: none needed
};

class PilotPhaseTest : public ai_pilot_test::AIPilotTest {
protected:
    void SetUp() override
    {
        ai_pilot_test::AIPilotTest::SetUp();
        for (uint32_t tag : kPhaseGoalTags) phaseCreators.push_back(getTypeCreator(STag('plgl'), STag(tag)));
        // The ATC side of the radios, and the real goals over the stand-ins.
        installATC();
        installPilotGoalCreators();
        gSituation->SetFrameSeconds(kPhaseFrame);
        world->airplane->SetTimeStep(kPhaseFrame);
        world->airplane->SetTailNumber("N1AI");

        info.airplane = world->airplane.get();
        info.radio = &radio;
        info.start = std::make_unique<CAirport>("SMP", true);
        info.end = std::make_unique<CAirport>("SME", true);
        ASSERT_FALSE(info.start->GetKey().getLength() == 0);
        ASSERT_FALSE(info.end->GetKey().getLength() == 0);
        info.startSite = manager.FindOrCreateSiteForAirport(*info.start);
        info.endSite = manager.FindOrCreateSiteForAirport(*info.end);
        ASSERT_NE(info.startSite, nullptr);
        ASSERT_NE(info.endSite, nullptr);
        // Wind from 360: the wind blows to 180 and both fields land on 36.
        for (CATCSite* site : {info.startSite, info.endSite}) {
            site->ChooseActiveRunway(180.0f);
            ASSERT_NE(site->GetActiveRunwayEnd(), nullptr);
            ASSERT_STREQ(site->GetActiveRunwayEnd()->identifier.getText(), "36");
        }
        info.site = info.startSite;
        smeCentre = sampleEastAirportPoint();
        smeThreshold36 = info.endSite->GetActiveRunwayEnd()->position;
    }

    void TearDown() override
    {
        // The subscription goes before the airplane it names.
        Untune();
        for (size_t i = 0; i < phaseCreators.size(); ++i)
            setTypeCreator(STag('plgl'), STag(kPhaseGoalTags[i]), phaseCreators[i]);
        ai_pilot_test::AIPilotTest::TearDown();
    }

    // Com 1 leaves its subscription and frequency.
    void Untune() { radio.PowerOff(); }

    // The controller of the radio's subscription says the phrases.
    void Say(std::initializer_list<SSaid> phrases)
    {
        CATCSubscription* atc = radio.GetSubscription();
        ASSERT_NE(atc, nullptr) << "com 1 talks to no one";
        CRadioTransmission message;
        atc->PrepareControllerMessage(message);
        for (const SSaid& said : phrases) atc->AddPhrase(message, 1, STag(said.tag), said.readback);
        message.readbackText = "roger";
        ASSERT_TRUE(radio.GetQueue().Push(message));
    }
    void Say(uint32_t tag, int32_t readback = 1) { Say({SSaid {tag, readback}}); }

    // One frame of the goal and the radio.
    void Frame(CPilotGoal& goal)
    {
        goal.Update();
        CRadioTransmissionQueue& heard = radio.GetQueue();
        if (!heard.IsEmpty() && !heard.Front()->NeedsReadback()) heard.Pop();
        space.Update(kPhaseFrame);
    }
    void Frames(CPilotGoal& goal, int count)
    {
        for (int i = 0; i < count; ++i) Frame(goal);
    }
    // Frames until the goal's phase (or status) is the one asked for; the
    // number of frames, -1 when `limit` frames did not reach it.
    int FramesUntil(CPilotGoal& goal, int32_t phase, int limit = 200)
    {
        for (int i = 1; i <= limit; ++i) {
            Frame(goal);
            if (goal.phase == phase) return i;
        }
        return -1;
    }

    // The requests of what the pilot put on the send queue, oldest
    // first; the queue is emptied.
    std::vector<std::string> TakeSent()
    {
        std::vector<std::string> tags;
        CRadioTransmissionQueue& sent = radio.GetSecondQueue();
        while (!sent.IsEmpty()) {
            const CRadioTransmission& message = *sent.Front();
            // The request follows the call-sign header.
            const int32_t last = message.phraseCount - 1;
            std::string tag = last >= 0 ? std::string(message.phrases[static_cast<size_t>(last)].tag.getText(), 4) : "";
            tags.push_back(tag);
            sent.Pop();
        }
        return tags;
    }

    // SME's field: feet north of threshold 36 and east of the centre line.
    SPosition AtSME(double north, double east, double height) const
    {
        SPosition at = smeThreshold36.OffsetBy(SVector(east, 0.0, north));
        at.altitude = kField + height;
        return at;
    }
    SPosition AtSMP(double north, double east, double height) const
    {
        SPosition at = world->threshold36.OffsetBy(SVector(east, 0.0, north));
        at.altitude = kField + height;
        return at;
    }
    void Place(const SPosition& at, double headingDegrees, double speed)
    {
        world->airplane->Place(at, at.altitude - kField, headingDegrees, speed);
    }

    template <class T> std::unique_ptr<T> Goal() { return makePilotGoal<T>(&info); }

    test_support::RestoredValue<SRadioATCHooks> radioHooks {gRadioATCHooks};
    test_support::RestoredValue<SWindowClassHooks> windowHooks {gWindowClassHooks};
    test_support::RestoredValue<SSituationHooks> situationHooks {gSituationHooks};
    test_support::RestoredValue<SSituationServiceHooks> services {gSituationServiceHooks};
    test_support::RestoredValue<int32_t> atcLog {useATCLog};
    // The creators this fixture sets, put back afterwards.
    static constexpr uint32_t kPhaseGoalTags[] = {
        'seng', 'dprt', 'tkof', 'txtk', 'arrv', 'ifra', 'vfra', 'ifrl', 'vfrl'};
    std::vector<CreationCallback> phaseCreators;
    CFlightInfo info;
    SPosition smeCentre;
    SPosition smeThreshold36;
};

} // namespace pilot_phase_test

// What installATC gives the radios and vehicles: the station a radio
// listens to (its subscription id + 1 while switched on), the facility
// types ATC answers, and the conversation state and listener key of a
// subscription.
#include <gtest/gtest.h>

#include "atc/atc_subscription.h"
#include "atc/atc_windows_fixture.h"
#include "avionics/radio/comm_radio.h"
#include "scenery/navigation/comm.h"

namespace {

using ATCHooks = atc_test::ATCWindowTest;

TEST_F(ATCHooks, AListeningStationIsTheSubscriptionIdPlusOneWhileSwitchedOn)
{
    ASSERT_NE(gVehicleEquipmentHooks.radio.listeningStation, nullptr);
    CCommRadio radio;
    CATCSubscription subscription;
    struct Case {
        bool powered;
        bool subscribed;
        int32_t station;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, subscription.GetId() + 1}};
    CComm tower;
    tower.SetType(kCommTower);
    for (const Case& c : cases) {
        radio.SetCircuitState(c.powered ? 1 : 0);
        radio.AdoptSubscription(c.subscribed ? &subscription : nullptr, &tower);
        EXPECT_EQ(gVehicleEquipmentHooks.radio.listeningStation(&radio), c.station) << c.powered << c.subscribed;
    }
    radio.AdoptSubscription(nullptr, nullptr);
}

TEST_F(ATCHooks, ServicesAndConversationState)
{
    struct Case {
        int32_t type;
        bool handled;
    };
    const Case cases[] = {{0x001, true}, {0x040, true}, {0x200, true}, {0x100, false}, {0x400, false}, {0, false}};
    for (const Case& c : cases) EXPECT_EQ(gRadioATCHooks.handlesCommType(c.type), c.handled) << c.type;

    CATCSubscription subscription;
    gRadioATCHooks.setConversationState(&subscription, 0);
    EXPECT_EQ(subscription.vfr, 0);
    EXPECT_EQ(gRadioATCHooks.conversationState(&subscription), 0);
    gRadioATCHooks.setListenerKey(&subscription, 12);
    EXPECT_EQ(subscription.pilotListener, 12);
    EXPECT_EQ(gRadioATCHooks.listenerKey(&subscription), 12);
}

} // namespace

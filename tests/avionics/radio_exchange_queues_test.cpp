// What the vehicle's radio exchange reads of a radio's queues: whether it
// has something to send, and the kind and station of the oldest message
// heard (its subscription id + 1, station 0 meaning "not listening").
#include <gtest/gtest.h>

#include "avionics/radio/comm_radio.h"
#include "avionics_fixture.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

TEST(RadioExchangeQueues, TheOldestMessageHeardGivesItsKindAndStation)
{
    avionics_test::AvionicsVehicle fixture;
    const SRadioEntry& entry = gVehicleEquipmentHooks.radio;
    CCommRadio radio;
    SRadioTransmission first;
    EXPECT_FALSE(entry.firstIncoming(&radio, first));
    EXPECT_FALSE(entry.firstOutgoing(&radio));

    struct Case {
        int32_t atcID;
        uint32_t tag;
    };
    const Case heard[] = {{0, 'cpy?'}, {4, 'rogr'}};
    for (const Case& c : heard) {
        CRadioTransmission t;
        t.atcID = c.atcID;
        t.phraseCount = 1;
        t.phrases[0].tag = c.tag;
        radio.GetQueue().Push(t);
    }
    for (const Case& c : heard) {
        ASSERT_TRUE(entry.firstIncoming(&radio, first));
        EXPECT_EQ(first.kind, c.tag);
        EXPECT_EQ(first.station, c.atcID + 1);
        entry.dropIncoming(&radio);
    }
    EXPECT_FALSE(entry.firstIncoming(&radio, first));

    radio.GetSecondQueue().Push(CRadioTransmission());
    EXPECT_TRUE(entry.firstOutgoing(&radio));
}

} // namespace

// The subscription record: its defaults, ids from one run-wide counter, its
// stream (the fields that return, the items written only when set, and the
// centre and ATIS conversations that are not kept), and the messages of a
// conversation read back, addressed anew.
#include <gtest/gtest.h>

#include <string>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "avionics/radio/comm_radio.h"
#include "scenery/navigation/comm.h"
#include "sim/airplane/airplane.h"
#include "sim/sim_stream.h"

namespace {

using sim_test::kModes;

// Ids are compared with each other and not with fixed numbers: the counter runs on through the
// whole test program, so the first id here depends on which tests ran before.
TEST(ATCSubscription, IdsCountUpAndTheStreamWritesTheNextOneWithoutTakingIt)
{
    CATCSubscription first;
    CATCSubscription second;
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    const int32_t next = CATCSubscription::PeekNextId();
    EXPECT_EQ(next, second.GetId() + 1);
    // The number looked for is the counter's next value, not the record's own id: if the two
    // records got 5 and 6, the text must hold 7. Peeking again afterwards shows that writing used
    // no id up.
    const std::string written = sim_test::writeObject(second, 'levl');
    EXPECT_NE(written.find("---- count ----"), std::string::npos);
    EXPECT_NE(written.find(std::to_string(next)), std::string::npos);
    EXPECT_EQ(CATCSubscription::PeekNextId(), next);
}

TEST(ATCSubscription, DefaultsAreThoseOfAFreshConversation)
{
    CATCSubscription fresh;
    EXPECT_EQ(fresh.vfr, 1);
    EXPECT_EQ(fresh.desiredSquawkCode, -1);
    // The code of 0 counts as not set, which is why an untouched record writes no atisCode item in
    // the test of optional items below.
    EXPECT_EQ(fresh.atisCode, 0);
    EXPECT_EQ(fresh.atcSpeakerNumber, -1);
    EXPECT_EQ(fresh.pilotSpeakerNumber, -1);
    EXPECT_EQ(fresh.atcListener, -1);
    EXPECT_EQ(fresh.pilotListener, -1);
    EXPECT_EQ(fresh.GetServiceBits(), 0);
}

// The flags, codes, speakers and listeners set here all differ from the defaults checked above, so
// a field that the stream dropped would show up as its default after reading.
TEST(ATCSubscription, WrittenAndReadBackItKeepsTheConversation)
{
    CATCSubscription written;
    written.desiredAltitude = 5500.0f;
    written.desiredMagneticHeading = 270.0f;
    written.useAbbreviatedCallsign = 1;
    written.vfr = 0;
    written.desiredSquawkCode = 4521;
    written.atisCode = 'C';
    // 118.3 has no exact binary form, so its check below allows a small rounding difference, while
    // 5500 and 270 are whole numbers and are compared exactly.
    written.frequency = 118.3f;
    written.returnValue = 3;
    written.atcSpeakerNumber = 2;
    written.pilotSpeakerNumber = 5;
    written.atcListener = 7;
    written.pilotListener = 8;
    CRadioTransmission heard;
    heard.text = "cleared to land";
    written.controllerToPilot.Push(heard);
    for (int32_t mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = sim_test::writeObject(written, 'levl', mode);
        // A new record for each mode, so that values read in one mode cannot hide a field lost in
        // the next.
        CATCSubscription read;
        // The id is taken before reading because the stream must not change it: a record keeps the
        // id it got when it was constructed, whatever was saved.
        const int32_t ownId = read.GetId();
        sim_test::readObject(read, bytes, 'levl', mode);
        EXPECT_EQ(read.GetId(), ownId);
        EXPECT_EQ(read.desiredAltitude, 5500.0f);
        EXPECT_EQ(read.desiredMagneticHeading, 270.0f);
        EXPECT_EQ(read.useAbbreviatedCallsign, 1);
        EXPECT_EQ(read.vfr, 0);
        EXPECT_EQ(read.desiredSquawkCode, 4521);
        EXPECT_EQ(read.atisCode, 'C');
        EXPECT_FLOAT_EQ(read.frequency, 118.3f);
        EXPECT_EQ(read.returnValue, 3);
        EXPECT_EQ(read.atcSpeakerNumber, 2);
        EXPECT_EQ(read.pilotSpeakerNumber, 5);
        EXPECT_EQ(read.atcListener, 7);
        EXPECT_EQ(read.pilotListener, 8);
        // The count must stop the test on failure, since the next line dereferences the front
        // message.
        ASSERT_EQ(read.controllerToPilot.GetCount(), 1);
        EXPECT_EQ(read.controllerToPilot.Front()->text, "cleared to land");
    }
}

TEST(ATCSubscription, OptionalItemsAreWrittenOnlyWhenSet)
{
    CATCSubscription plain;
    const std::string bytes = sim_test::writeObject(plain, 'levl');
    EXPECT_EQ(bytes.find("atisCode"), std::string::npos);
    EXPECT_EQ(bytes.find("taxiway path"), std::string::npos);
    // This item shows that the record did write its contents; without it the two absences above
    // would also hold for an empty stream.
    EXPECT_NE(bytes.find("---- vfr ----"), std::string::npos);
}

TEST(ATCSubscription, CentreAndAtisConversationsWriteNoItems)
{
    struct Case {
        int32_t service;
        bool written;
    };
    // Only 0x40 and 0x80 keep the items out. 0x200 lies above both and still writes, so the rule
    // picks out single types and is not a limit on the value.
    const Case cases[] = {{0x01, true}, {0x04, true}, {0x40, false}, {0x80, false}, {0x200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        // Declared before the subscription that is given its address, so it is destroyed after it.
        CComm facility;
        facility.SetType(c.service);
        CATCSubscription subscription;
        subscription.SetComm(&facility);
        const std::string bytes = sim_test::writeObject(subscription, 'levl');
        EXPECT_EQ(bytes.find("---- frequency ----") != std::string::npos, c.written);
    }
}

// A message read back with its conversation carries the listeners, the
// reply queue and the sender name of the run that saved it (the names and
// listeners are not even saved): addressed anew, a controller's message
// goes from the site to the radio's listener, a pilot's from the airplane
// to the controller's, each with this conversation's id and frequency.
TEST(ATCSubscription, AMessageAddressedAnewTakesThisConversationsParties)
{
    CATCSite site;  // without an airport: "Center"
    CCommRadio radio;
    CAirplane airplane;
    airplane.SetTailNumber("N12345");
    CATCSubscription subscription;
    subscription.Attach(&site, &radio, &airplane, 118.3f);
    // Two different listener numbers, so that a mix-up of sender and receiver cannot pass.
    subscription.atcListener = 4;
    subscription.pilotListener = 7;
    struct Case {
        int32_t pilotWasSender;
        int32_t sender;
        int32_t senderListener;
        int32_t receiverListener;
        const char* senderName;
    };
    // The sender is the identity of a queue: the conversation's own pilotToController for a
    // controller's message, the radio's queue for a pilot's. The listeners 4 and 7 change places
    // with the direction.
    const Case cases[] = {
        {0, subscription.pilotToController.GetIdentity(), 4, 7, "Center"},
        {1, radio.GetQueue().GetIdentity(), 7, 4, "N12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pilotWasSender);
        CRadioTransmission message;
        message.pilotWasSender = c.pilotWasSender;
        message.sender = 99;
        // An id 50 above this conversation's can only match afterwards if it was overwritten; the
        // other frequency serves the same end.
        message.atcID = subscription.GetId() + 50;
        message.frequency = 121.5f;
        message.text = "[970][1070]";
        subscription.ReAddress(message);
        EXPECT_EQ(message.sender, c.sender);
        EXPECT_EQ(message.senderListener, c.senderListener);
        EXPECT_EQ(message.receiverListener, c.receiverListener);
        EXPECT_EQ(message.senderName, c.senderName);
        EXPECT_EQ(message.atcID, subscription.GetId());
        EXPECT_FLOAT_EQ(message.frequency, 118.3f);
        EXPECT_EQ(message.text, "[970][1070]");
    }

    // Queued messages are addressed where they wait, in their order.
    CRadioTransmission first;
    // Neither queued message sets pilotWasSender, and both come out as the controller's, with
    // listener 7 and the name "Center".
    first.text = "first";
    CRadioTransmission second;
    second.text = "second";
    subscription.controllerToPilot.Push(first);
    subscription.controllerToPilot.Push(second);
    subscription.ReAddress();
    ASSERT_EQ(subscription.controllerToPilot.GetCount(), 2);
    EXPECT_EQ(subscription.controllerToPilot.Front()->text, "first");
    EXPECT_EQ(subscription.controllerToPilot.Front()->receiverListener, 7);
    // Removing the first message brings the second to the front, which shows that the call without
    // an argument went through the whole queue and not just its head.
    subscription.controllerToPilot.Pop();
    EXPECT_EQ(subscription.controllerToPilot.Front()->text, "second");
    EXPECT_EQ(subscription.controllerToPilot.Front()->senderName, "Center");
}

} // namespace

// The vehicles' radio exchange through the ATC entries: a radio sends its
// first outgoing message only when the frequency is clear around it, and
// the message leaves the queue before it goes on the air, so a message
// that fails is reported once and not again every frame.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "atc/radio_transmission_list.h"
#include "atc_windows_fixture.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "support/thrown_message.h"

namespace {

const SPosition kAirplane(135000.0, 440000.0, 3000.0);

CRadioTransmission pilotCall(const char* waves)
{
    CRadioTransmission t;
    t.frequency = 118.3f;
    t.sender = 5;
    t.pilotWasSender = 1;
    t.llPos = kAirplane;
    t.text = "READY FOR TAKEOFF";
    t.waves = waves;
    return t;
}

class RadioExchange : public atc_test::ATCWindowTest {
protected:
    RadioExchange()
    {
        std::ifstream wave(std::string(ZAV_TEST_DATA_DIR) + "/avionics/a.wav", std::ios::binary);
        folder_.write("sound/a.wav", std::string(std::istreambuf_iterator<char>(wave), std::istreambuf_iterator<char>()));
        gFrequencySpectrum = &space;
    }

    test_support::RestoredValue<CRadioTransmissionList*> spectrum_ {gFrequencySpectrum};
    CRadioTransmissionList space;
    CCommRadio radio;
};

TEST_F(RadioExchange, TheFirstOutgoingMessageGoesOnTheAirWhenTheFrequencyIsClear)
{
    const SVehicleATCHooks& exchange = gVehicleEquipmentHooks.atc;
    radio.GetSecondQueue().Push(pilotCall("a.wav"));
    radio.GetSecondQueue().Push(pilotCall("a.wav"));
    EXPECT_TRUE(exchange.inRange(&radio, kAirplane));
    exchange.send(&radio);
    EXPECT_EQ(space.GetTransmissionCount(), 1);
    EXPECT_EQ(radio.GetSecondQueue().GetCount(), 1);
    // Its own message now holds the frequency.
    EXPECT_FALSE(exchange.inRange(&radio, kAirplane));
    space.Update(1.5f);
    EXPECT_TRUE(exchange.inRange(&radio, kAirplane));
}

TEST_F(RadioExchange, AMessageThatFailsIsReportedOnce)
{
    const SVehicleATCHooks& exchange = gVehicleEquipmentHooks.atc;
    radio.GetSecondQueue().Push(pilotCall("missing.wav"));
    EXPECT_EQ(test_support::thrownBy([&] { exchange.send(&radio); }),
        "Can't open radio transmission wav file missing.wav");
    EXPECT_TRUE(radio.GetSecondQueue().IsEmpty());
    EXPECT_EQ(test_support::thrownBy([&] { exchange.send(&radio); }), "");
    EXPECT_EQ(space.GetTransmissionCount(), 0);
}

} // namespace

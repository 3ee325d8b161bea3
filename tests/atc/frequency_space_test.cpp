// The radio medium: listener numbers, who hears what at which distance, the
// nearest message on a frequency, when a message is delivered, and the ATC
// log's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "atc/atc_log.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_transmission.h"
#include "foundation/errors/vrk_exception.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/settings.h"
#include "support/font_images.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace {

// Oakland, in arc-seconds.
const SPosition kSpaceTower(135000.0, 440000.0, 0.0);

// Bearing 0 from the tower, so the distance back to kSpaceTower is `feet` itself, and a case's
// number can be read as the range to a call sent from the tower.
SPosition dueNorth(double feet)
{
    SPosition at;
    at.SetFromRangeBearing(kSpaceTower, feet, 0.0);
    return at;
}

// Leaves the duration and timer alone, because Transmit works out the duration itself. The sender
// of 99 only has to differ from 0, since a message whose sender or frequency is 0 is dropped. A
// receiver of -1 addresses nobody, yet such a message still occupies its frequency.
CRadioTransmission towerCall(float frequency, int32_t receiver, const char* text = "CLEARED TO LAND",
    const SPosition& from = kSpaceTower)
{
    CRadioTransmission t;
    t.frequency = frequency;
    t.sender = 99;
    t.senderName = "OAK";
    t.senderListener = 0;
    t.receiverListener = receiver;
    t.llPos = from;
    t.text = text;
    return t;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A scratch data folder (the waves in "sound", the log) with the block
// fonts: "CLEARED TO LAND" is 35 pixels wide, so it lasts 0.5 s.
class FrequencySpace : public ::testing::Test {
protected:
    // The members are built before this body runs, so the scratch folder exists and log_ has been
    // given the setting before it becomes 0. The font images have to be written before
    // loadGlobalFonts is called, and a text without waves takes its duration from the width those
    // fonts give it.
    FrequencySpace()
    {
        folder_.write("sound/a.wav", readFile(std::string(ZAV_TEST_DATA_DIR) + "/avionics/a.wav"));
        test_support::writeGlobalFontImages(folder_.path());
        test_support::loadWithGlyphsApart([] { loadGlobalFonts(); });
        useATCLog = 0;
    }
    ~FrequencySpace() override { freeGlobalFonts(); }

    test_support::TempFolder folder_;
    // Has to stay below folder_, whose path it is built from: members are built in the order of
    // their declaration.
    test_support::CurrentFolder current_ {folder_.path()};
    test_support::RestoredValue<int32_t> log_ {useATCLog};
    CRadioTransmissionList space;
    CRadioTransmissionQueue towerQueue;
};

TEST_F(FrequencySpace, ARadioKeepsItsListenerOnOneFrequencyAndGetsANewOneOnAnother)
{
    CCommRadio radio;
    CRadioTransmissionQueue& queue = radio.GetQueue();
    EXPECT_EQ(space.TuneRadio("N123AB", radio, 118.3f, true, kSpaceTower, queue), 0);
    EXPECT_EQ(space.TuneRadio("N123AB", radio, 118.3f, true, kSpaceTower, queue), 0);
    // Another frequency gives number 1, not 0 again, and listener 0 is gone, so the count below
    // stays at 1: retuning replaces the radio's listener instead of adding one.
    EXPECT_EQ(space.TuneRadio("N123AB", radio, 119.1f, true, kSpaceTower, queue), 1);
    EXPECT_EQ(space.GetListenerCount(), 1);
    EXPECT_EQ(space.FindListener(0), nullptr);
    ASSERT_NE(space.FindListener(1), nullptr);
    EXPECT_EQ(space.FindListener(1)->radioId, radio.GetRadioId());
    // A controller on the same frequency is another listener.
    int owner = 0;
    EXPECT_EQ(space.TuneListener("OAK", &owner, 119.1f, kSpaceTower, towerQueue), 2);
    EXPECT_EQ(space.TuneListener("OAK", &owner, 119.1f, kSpaceTower, towerQueue), 2);
}

TEST_F(FrequencySpace, ARadioThatGoesTakesItsListenersWithIt)
{
    int32_t number = -1;
    {
        CCommRadio radio;
        number = space.TuneRadio("N123AB", radio, 118.3f, false, kSpaceTower, radio.GetQueue());
        // Called while the radio still exists, because the queue the listener was tuned with
        // belongs to the radio and goes out of scope with it.
        space.ForgetRadio(radio.GetRadioId());
    }
    EXPECT_EQ(space.FindListener(number), nullptr);
    EXPECT_EQ(space.GetListenerCount(), 0);
    // A message to it still expires.
    space.Transmit(towerCall(118.3f, number));
    space.Update(1.0f);
    EXPECT_EQ(space.GetTransmissionCount(), 0);
}

TEST_F(FrequencySpace, AUserRadioMustBeInRangeAndAnAIRadioNeedNot)
{
    // The distances bracket the range limit: 844800 / 5280 = 160 statute miles is out of range and
    // 786720 / 5280 = 149 is within it. Only the radio that hears live loses the far message; with
    // hearsLive false both distances deliver.
    struct Case {
        double feet;
        bool hearsLive;
        bool delivered;
    };
    const Case cases[] = {
        {844800.0, true, false},   // 160 statute miles
        {844800.0, false, true},
        {786720.0, true, true},    // 149
        {786720.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.feet) + (c.hearsLive ? " live" : ""));
        CCommRadio radio;
        const int32_t number = space.TuneRadio("N123AB", radio, 118.3f, c.hearsLive, dueNorth(c.feet),
            radio.GetQueue());
        space.Transmit(towerCall(118.3f, number));
        space.Update(1.0f);
        EXPECT_EQ(radio.GetQueue().GetCount(), c.delivered ? 1 : 0);
        // The radio and its queue end with this pass while `space` lives on, so the listener has
        // to leave first.
        space.Untune(number);
    }
}

TEST_F(FrequencySpace, TheNearestMessageOnAFrequencyIsTheOneHeard)
{
    // FAR is 40 nautical miles north of the tower (40 x 6076 = 243040 ft) and NEAR 10. OTHER is
    // sent from the tower itself, so at distance 0 it would win if the search did not go by
    // frequency first.
    space.Transmit(towerCall(121.9f, -1, "FAR", dueNorth(243040.0)));
    space.Transmit(towerCall(121.9f, -1, "NEAR", dueNorth(60760.0)));
    space.Transmit(towerCall(118.3f, -1, "OTHER", kSpaceTower));
    CRadioTransmission* nearest = space.FindNearest(121.9f, kSpaceTower);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->text, "NEAR");
    // FindNearest also writes the distance it measured into the message it returns.
    EXPECT_NEAR(nearest->transmitterDistance, 60760.0, 0.01);
    EXPECT_EQ(space.FindNearest(122.8f, kSpaceTower), nullptr);
    struct Case {
        float frequency;
        double feetNorth;
        bool clear;
    };
    // The second row is 780000 ft (147.7 statute miles) from FAR but 962280 ft (182 miles) from
    // NEAR, so FAR alone keeps the frequency busy. At 800000 ft (151.5 miles) FAR is out of range
    // too and the frequency is clear.
    const Case cases[] = {
        {121.9f, 0.0, false},
        {121.9f, 243040.0 + 780000.0, false},  // within range of the far one only
        {121.9f, 243040.0 + 800000.0, true},
        {122.8f, 0.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(space.IsFrequencyClear(c.frequency, dueNorth(c.feetNorth)), c.clear) << c.feetNorth;
}

TEST_F(FrequencySpace, AMessageIsDeliveredWhenItsTimerPassesItsDuration)
{
    int owner = 0;
    const int32_t number = space.TuneListener("OAK", &owner, 118.3f, kSpaceTower, towerQueue);
    CRadioTransmission call = towerCall(118.3f, number);
    call.waves = "a.wav a.wav";
    // Stream values count for nothing on the air.
    call.timer = 1e30f;
    call.duration = -1.0f;
    space.Transmit(call);
    ASSERT_EQ(space.GetTransmissionCount(), 1);
    EXPECT_EQ(space.GetTransmission(0)->duration, 2.0f);
    // The count is read before each update. After four updates the timer is exactly 2.0, which
    // equals the duration and does not pass it, so the queue is still empty at the fifth check;
    // the fifth update makes it 2.5 and delivers.
    for (int update = 1; update <= 5; ++update) {
        EXPECT_EQ(towerQueue.GetCount(), 0) << update;
        space.Update(0.5f);
    }
    EXPECT_EQ(towerQueue.GetCount(), 1);
    EXPECT_EQ(space.GetTransmissionCount(), 0);
}

TEST_F(FrequencySpace, AMessageThatFailsItsChecksStaysOffTheAir)
{
    CRadioTransmission noFrequency = towerCall(0.0f, -1);
    CRadioTransmission noSender = towerCall(118.3f, -1);
    noSender.sender = 0;
    CRadioTransmission badWave = towerCall(118.3f, -1);
    badWave.waves = "../a.wav";
    space.Transmit(noFrequency);
    space.Transmit(noSender);
    // A missing frequency or sender drops the message silently, but a wave name that leads out of
    // the sound folder throws. None of the three may leave an entry in the list.
    EXPECT_THROW(space.Transmit(badWave), VRK_WinException);
    EXPECT_EQ(space.GetTransmissionCount(), 0);
}

TEST_F(FrequencySpace, AMessageOfAnotherFrequencyThanItsListenersIsNotDelivered)
{
    int owner = 0;
    const int32_t number = space.TuneListener("OAK", &owner, 118.3f, kSpaceTower, towerQueue);
    // Addressed to the right number but sent on 119.1 while the listener is on 118.3. One second
    // is past the text's 0.5 s, so only the frequency keeps it from the queue.
    space.Transmit(towerCall(119.1f, number));
    space.Update(1.0f);
    EXPECT_EQ(towerQueue.GetCount(), 0);
}

TEST_F(FrequencySpace, TheLogHoldsEveryEventAsOneLine)
{
    useATCLog = 1;
    int owner = 0;
    CCommRadio radio;
    EXPECT_EQ(space.TuneListener("OAK", &owner, 118.3f, kSpaceTower, towerQueue), 0);
    EXPECT_EQ(space.TuneRadio("N123AB", radio, 118.3f, true, kSpaceTower, radio.GetQueue()), 1);
    space.Transmit(towerCall(118.3f, 1));
    // Two updates bring the timer to 0.5, just the text's duration; the third brings it to 0.75
    // and delivers. That is why the "gets msg" line comes before the untune lines.
    for (int update = 1; update <= 3; ++update) space.Update(0.25f);
    EXPECT_EQ(radio.GetQueue().GetCount(), 1);
    space.Untune(1);
    space.Untune(9);
    EXPECT_EQ(folder_.read("atclog.txt"),
        "OAK (0) tuned to 118.30 and became listener 0\n"
        "N123AB (1) tuned to 118.30 and became listener 1\n"
        "OAK (0) says 118.30 CLEARED TO LAND\n"
        "N123AB (1) gets msg from (0) (CLEARED TO LAND) on 118.30\n"
        "N123AB (1) untuned from 118.30\n"
        "untune: could not find listener 9\n");
}

TEST_F(FrequencySpace, UntuningTheAddresseeWhileItsMessageIsOnTheAirLeavesItToNobody)
{
    useATCLog = 1;
    int owner = 0;
    const int32_t number = space.TuneListener("OAK", &owner, 118.3f, kSpaceTower, towerQueue);
    space.Transmit(towerCall(118.3f, number, "TAXI %s %d"));
    space.Untune(number);
    // Untuning takes the number out of the message but leaves the message on the air, where it
    // runs out like any other and is logged as removed.
    EXPECT_EQ(space.GetTransmission(0)->receiverListener, -1);
    space.Update(1.0f);
    EXPECT_EQ(towerQueue.GetCount(), 0);
    // Texts are written as they are, never taken for formats.
    EXPECT_NE(folder_.read("atclog.txt").find("msg removed (TAXI %s %d)\n"), std::string::npos);
}

TEST_F(FrequencySpace, EveryEntryIsOneLineWhateverItsFormatOrTextHolds)
{
    useATCLog = 1;
    // The entries of the centre areas and the AI pilots give no line end; a
    // message's text may hold line breaks of its own.
    writeATCLog("Centre areas: %s", "Can't open centerdb.qti");
    writeATCLog("AI pilot stopped: %s", "no airport");
    // The break inside the text becomes a blank, the trailing one is dropped, and the format's own
    // line end is not doubled. The entries above, which bring no line end, are given one.
    writeATCLog("%s (%d) says %3.2f %s\n", "OAK", 0, 118.3, "CLEARED\nTO LAND\r\n");
    writeATCLog("msg removed (%s)\n", "");
    EXPECT_EQ(folder_.read("atclog.txt"),
        "Centre areas: Can't open centerdb.qti\n"
        "AI pilot stopped: no airport\n"
        "OAK (0) says 118.30 CLEARED TO LAND\n"
        "msg removed ()\n");
}

// The constructor has set useATCLog to 0. Both calls write a line when the log is on; here not
// even the file may appear.
TEST_F(FrequencySpace, WithoutTheSettingNoLogIsWritten)
{
    int owner = 0;
    space.TuneListener("OAK", &owner, 118.3f, kSpaceTower, towerQueue);
    space.Untune(9);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "atclog.txt"));
}

} // namespace

// The communication radios' knobs, channels and switches: the VHF
// transceiver, the HF radio, the audio panel's board and the KX 155's
// frequencies, channel modes, OBS digits and timer.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/kx155_radio.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"

namespace {

// Copying into a std::string makes EXPECT_EQ compare characters; two char pointers would be
// compared by address.
std::string text(const VRKStr& value) { return value.getText(); }

TEST(CommRadioKnobs, MHzAndKHzWrapInsideTheBand)
{
    struct Case {
        const char* name;
        double start;
        bool spacing25;
        // The knobs are named as members of the base CRadio, and C++ allows such a pointer to be
        // applied to a CCommRadio, so one table can drive all four knobs.
        void (CRadio::*knob)(int32_t);
        double expected;
    };
    // Each knob turns inside its own digits. The MHz knob keeps the kHz, so 136.50 becomes 118.50,
    // and the kHz knob does not carry, so 118.975 plus 25 kHz gives 118.000 and not 119.000.
    const Case cases[] = {
        {"MHz up wraps 136 to 118", 136.50, true, &CRadio::CommMHzUp, 118.50},
        {"MHz down wraps 118 to 136", 118.25, true, &CRadio::CommMHzDown, 136.25},
        {"MHz up inside", 120.10, true, &CRadio::CommMHzUp, 121.10},
        {"25 kHz up wraps inside the MHz", 118.975, true, &CRadio::CommKHzUp, 118.000},
        {"50 kHz up wraps inside the MHz", 118.950, false, &CRadio::CommKHzUp, 118.000},
        {"25 kHz down wraps inside the MHz", 118.000, true, &CRadio::CommKHzDown, 118.975},
        // 130.2 x 1000 lies a hair below 130200.
        {"whole kHz", 130.200, true, &CRadio::CommKHzUp, 130.225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both frequencies of the radio take a turn, so a knob that ignored its argument would
        // fail on one of them.
        for (int32_t which : {0, 1}) {
            CCommRadio radio;
            // A new radio starts on 25-kHz spacing, so one toggle brings the 50-kHz step: from
            // 118.950 it would reach 119.000 and wraps to 118.000.
            if (!c.spacing25) radio.ToggleSpacing();
            radio.SetCommFrequency(c.start, which);
            (radio.*c.knob)(which);
            // Stepping a binary fraction such as 120.10 can leave a tiny error, hence the
            // tolerance. The other frequency is compared exactly, because it must still hold its
            // starting 118.0.
            EXPECT_NEAR(radio.GetCommFrequency(which), c.expected, 1e-9) << which;
            EXPECT_EQ(radio.GetCommFrequency(1 - which), 118.0);
        }
    }
}

// "MHz.tt" of a channel given in kHz: its MHz and its first two kHz digits,
// as two-decimal radios show 25-kHz channels.
std::string channelText(int32_t khz)
{
    char text[16];
    // Integer division drops the last kHz digit instead of rounding it: 118075 gives 118, then 75
    // / 10 = 7, which %02d prints as "07".
    std::snprintf(text, sizeof text, "%d.%02d", khz / 1000, khz % 1000 / 10);
    return text;
}

// Every 25-kHz channel of the band, set as 118 + n x 0.025 and reached by
// the radio's own 25-kHz steps, reads the same on the VHF transceiver (and
// the tuning unit, which shows its text) and on the KX 155: 118.075 is
// "118.07", never "118.08", and 118.100 (held a hair low) "118.10".
TEST(CommRadioKnobs, EveryChannelShowsItsMHzAndFirstTwoKHzDigits)
{
    CCommRadio radio;
    CBKNavCommKX155Radio kx155;
    // The 40-step walk below expects 25-kHz steps from the KX 155, so on another spacing its
    // results would mean nothing; ASSERT ends the test here.
    ASSERT_EQ(kx155.GetSpacing25(), 1);
    VRKStr out;
    int wrong = 0;
    // The 19 MHz values from 118 to 136 with 40 channels each make 760. The last one, n = 759, is
    // 118000 + 18975 = 136975 kHz.
    for (int32_t n = 0; n < 760; ++n) {
        const int32_t khz = 118000 + 25 * n;
        // The expected text comes from whole kHz, where nothing is rounded, while the radios are
        // given a double that may lie slightly off the channel.
        const std::string expected = channelText(khz);
        radio.SetCommFrequency(118.0 + n * 0.025, 0);
        radio.GetCommFrequencyText(out, 0);
        // Counts the VHF transceiver's misses, so the log ends with one total after the single
        // failures.
        wrong += text(out) != expected;
        EXPECT_EQ(text(out), expected) << khz;
        kx155.SetCommFrequency(118.0 + n * 0.025, 1);
        kx155.GetCommFrequencyText(out, 1);
        EXPECT_EQ(text(out), expected) << khz;
    }
    EXPECT_EQ(wrong, 0);
    // The knobs' own steps: each MHz from .000 through its 40 channels.
    for (int32_t mhz = 118; mhz <= 136; ++mhz) {
        // The two frequencies trade places against the loop above: the transceiver now uses 1 and
        // the KX 155 uses 0, so both indexes of both radios get read.
        radio.SetCommFrequency(mhz, 1);
        kx155.SetCommFrequency(mhz, 0);
        for (int32_t step = 0; step < 40; ++step) {
            // The text is read before the knob turns, so step 0 checks .000. Each turn starts from
            // the value the last one left, so rounding errors that add up would show. The fortieth
            // turn wraps inside the same MHz, which is why the outer loop sets the next MHz
            // itself.
            const std::string expected = channelText(mhz * 1000 + 25 * step);
            radio.GetCommFrequencyText(out, 1);
            EXPECT_EQ(text(out), expected);
            kx155.GetCommFrequencyText(out, 0);
            EXPECT_EQ(text(out), expected);
            radio.CommKHzUp(1);
            kx155.CommKHzUp(0);
        }
    }
    // These texts are typed out and not built by channelText, so a mistake in that helper cannot
    // hide here.
    const struct {
        double mhz;
        const char* text;
    } cases[] = {{118.075, "118.07"}, {118.100, "118.10"}, {121.125, "121.12"}, {136.975, "136.97"}};
    for (const auto& c : cases) {
        radio.SetCommFrequency(c.mhz, 0);
        radio.GetCommFrequencyText(out, 0);
        EXPECT_EQ(text(out), c.text);
    }
}

// The 50-kHz navigation channels read as two rounded decimals, as before.
TEST(CommRadioKnobs, EveryNavigationChannelShowsTwoDecimals)
{
    CNavRadio nav;
    VRKStr out;
    // 200 channels of 50 kHz run from 108.00 to 117.95. Their third kHz digit is 0, so dropping
    // it, as channelText does, and rounding to two decimals give the same text.
    for (int32_t n = 0; n < 200; ++n) {
        nav.SetNavFrequency(108.0 + n * 0.05, 0);
        nav.GetNavFrequencyText(out, 0);
        EXPECT_EQ(text(out), channelText(108000 + 50 * n));
    }
}

TEST(CommRadioKnobs, AFrequencyOutsideTheBandIsRefused)
{
    CCommRadio radio;
    radio.SetFrequency(121.5);
    // SetFrequency returns the frequency in force after the call, so a refusal shows as the old
    // 121.5. The values lie just above the band, just below it and below zero.
    for (double refused : {137.0, 117.99, -1.0}) EXPECT_EQ(radio.SetFrequency(refused), 121.5) << refused;
    // No rounding to the channel step.
    EXPECT_EQ(radio.SetFrequency(121.5123), 121.5123);
    VRKStr out;
    // In test mode the text no longer follows the tuning: the radio still holds 121.5123 here but
    // shows the fixed pattern.
    radio.SetTest(true);
    radio.GetCommFrequencyText(out, 0);
    EXPECT_EQ(text(out), "888.80");
}

TEST(CommRadioKnobs, SwappingAndStandbySteps)
{
    CCommRadio radio;
    radio.SetFrequency(121.5);
    radio.SetStandby(124.35);
    // The swap exchanges the two values, so neither is lost: 124.35 becomes the active frequency
    // and 121.5 waits as the standby.
    radio.SwapComm();
    EXPECT_EQ(radio.GetCommFrequency(0), 124.35);
    EXPECT_EQ(radio.GetStandby(), 121.5);
    radio.SetStandby(136.975);
    // An argument of 0.0 still moves the standby by one 25-kHz channel. Unlike the kHz knob it
    // wraps over the whole band: 136.975 goes to 118.0, and a step down returns to 136.975.
    radio.StandbyStepUp(0.0);
    EXPECT_EQ(radio.GetStandby(), 118.0);
    radio.StandbyStepDown(0.0);
    EXPECT_EQ(radio.GetStandby(), 136.975);
}

TEST(CommRadioKnobs, MessagesReadAndSetSpacingAndStandby)
{
    CCommRadio radio;
    EventMessage set(nullptr);
    // The data tag names the setting, and the value travels separately through SetInt or SetReal.
    // ReceiveMessage returns 1 when the radio has taken the message.
    set.SetUser(EventMessage::DATATAG, '25Kz');
    set.SetInt(0);
    EXPECT_EQ(radio.ReceiveMessage('setd', 'comm', &set), 1);
    // The bit is set on a new radio, so finding it clear proves that the 0 in the message had an
    // effect.
    EXPECT_EQ(radio.GetOptionBits() & CCommRadio::kSpacing25, 0u);
    EventMessage standby(nullptr);
    standby.SetUser(EventMessage::DATATAG, 'stby');
    standby.SetReal(127.25);
    EXPECT_EQ(radio.ReceiveMessage('setd', 'comm', &standby), 1);
    EventMessage get(nullptr);
    get.SetUser(EventMessage::DATATAG, 'stby');
    // 'getd' writes its answer into the same message that asked, where GetReal then finds it.
    EXPECT_EQ(radio.ReceiveMessage('getd', 'comm', &get), 1);
    double value = 0.0;
    EXPECT_TRUE(get.GetReal(value));
    EXPECT_EQ(value, 127.25);
    // Another unit's message is not taken.
    get.SetUser(EventMessage::UNIT, 2);
    // The same message was answered a moment ago and nothing but its unit has changed, so the 0
    // comes from the unit check.
    EXPECT_EQ(radio.ReceiveMessage('getd', 'comm', &get), 0);
}

TEST(HFCommRadio, ChannelsModesAndMemories)
{
    CHFCommRadio radio;
    EXPECT_EQ(radio.GetFlags(), CRadio::kComm | CRadio::kHFComm);
    VRKStr out;
    radio.GetCommFrequencyText(out, 0);
    EXPECT_EQ(text(out), "10000.0");
    // The last argument is the memory's index and 2 is the second argument for reading and writing
    // it. The text pads the whole part to five digits, so 2000.0 reads "02000.0"; with 1 in place
    // of 2 the text is empty.
    radio.SetChannelFrequency(2000.0, 2, 5);
    radio.GetChannelText(out, 2, 5);
    EXPECT_EQ(text(out), "02000.0");
    radio.GetChannelText(out, 1, 5);
    EXPECT_EQ(text(out), "");

    // Memories outside 0..31 change nothing and read 0.
    for (int32_t index : {32, 1000, INT32_MAX}) {
        radio.SetChannelFrequency(5000.0, 2, index);
        EXPECT_EQ(radio.GetChannelFrequency(2, index), 0.0) << index;
    }
    // The last memory still holds its starting value, so the refused 5000.0 was not clamped into
    // it.
    EXPECT_EQ(radio.GetChannelFrequency(2, 31), 10000.0);

    // Channels are numbered from 1, so 18 steps lead from 1 to 19. One more wraps to 1, and a step
    // down wraps back to 19.
    for (int i = 1; i < 19; ++i) radio.ChannelUp();
    EXPECT_EQ(radio.GetSelectedChannel(), 19);
    radio.ChannelUp();
    EXPECT_EQ(radio.GetSelectedChannel(), 1);
    radio.ChannelDown();
    EXPECT_EQ(radio.GetSelectedChannel(), 19);

    // Unlike the channels, the modes stop at their ends. Five steps are more than the range 0 to 3
    // needs, so the extra ones must have no effect.
    for (int i = 0; i < 5; ++i) radio.ModeUp();
    EXPECT_EQ(radio.GetMode(), 3);
    for (int i = 0; i < 5; ++i) radio.ModeDown();
    EXPECT_EQ(radio.GetMode(), 0);

    // The selected channel takes the frequency, without a band check.
    EXPECT_EQ(radio.SetFrequency(45000.0), 45000.0);
    int32_t selected = 0;
    double first = 0.0, second = 0.0;
    // Channel 19 is still selected from the steps above, and SetFrequency has put the same value
    // into both of its frequencies.
    radio.GetChannel(selected, first, second);
    EXPECT_EQ(selected, 19);
    EXPECT_EQ(first, 45000.0);
    EXPECT_EQ(second, 45000.0);
}

TEST(HFCommRadio, ACloneDoesNotCopyTheMemories)
{
    CHFCommRadio radio;
    radio.SetChannelFrequency(2500.0, 2, 3);
    radio.SetStandby(3000.0);
    // The caller owns what Clone returns, so it goes straight into a unique_ptr.
    std::unique_ptr<CSubsystem> copy(radio.Clone());
    // The cast proves that the copy is a full CHFCommRadio and not just its base; ASSERT stops the
    // test before a null pointer is used.
    auto* hf = dynamic_cast<CHFCommRadio*>(copy.get());
    ASSERT_NE(hf, nullptr);
    // 10000.0 is the value a new radio's memory starts with, so the 2500.0 stayed behind, while
    // the standby below was carried over.
    EXPECT_EQ(hf->GetChannelFrequency(2, 3), 10000.0);
    EXPECT_EQ(hf->GetStandby(), 3000.0);
}

class PoweredPanel : public CAudioPanelRadio {
public:
    void SetPowered(bool on) { SetCircuitState(on ? 1 : 0); }
};

TEST(AudioPanelSwitches, SpeakerLevelStopsAtItsEnds)
{
    struct Case {
        int32_t start;
        bool up;
        int32_t expected;
    };
    // The level stays within 1 to 16. One step from 8 lands on 16 and not on 9, so the steps are
    // not plain additions of 1.
    for (const Case& c : {Case {16, true, 16}, Case {8, true, 16}, Case {1, false, 1}, Case {2, false, 1}}) {
        CAudioPanelRadio panel;
        panel.SetSpeakerLevel(c.start);
        if (c.up) panel.SpeakerUp();
        else panel.SpeakerDown();
        EXPECT_EQ(panel.GetSpeakerLevel(), c.expected) << c.start;
    }
}

TEST(AudioPanelSwitches, SettersFlipOnNegativeValues)
{
    CAudioPanelRadio panel;
    // kDme1 is a bit number and has to be shifted into a mask before it is compared with the
    // switch word.
    const uint32_t dme1 = 1u << CAudioPanelRadio::kDme1;
    panel.SetDme1(-1);
    EXPECT_NE(panel.GetSwitchWord() & dme1, 0u);
    panel.SetDme1(-1);
    EXPECT_EQ(panel.GetSwitchWord() & dme1, 0u);
    // For values that are not negative, bit 0 decides: 3 is binary 11 and sets the switch, 2 is
    // binary 10 and clears it, although both are nonzero.
    panel.SetDme1(3);
    EXPECT_NE(panel.GetSwitchWord() & dme1, 0u);
    panel.SetDme1(2);
    EXPECT_EQ(panel.GetSwitchWord() & dme1, 0u);
}

int32_t answer(CAudioPanelRadio& panel, uint32_t tag)
{
    EventMessage message(nullptr);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(tag));
    // EXPECT is needed here because ASSERT works only in functions that return void.
    EXPECT_EQ(panel.ReceiveMessage('getd', 'adio', &message), 1);
    // No caller expects -1, so it cannot pass for a real answer.
    int32_t value = -1;
    message.GetInt(value);
    return value;
}

// Sets a switch by message and not by its setter, so the whole 'setd' path runs, including the
// 'chan' broadcast that the recorder test listens for.
void set(CAudioPanelRadio& panel, uint32_t tag, int32_t value)
{
    EventMessage message(nullptr);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(tag));
    message.SetInt(value);
    EXPECT_EQ(panel.ReceiveMessage('setd', 'adio', &message), 1);
}

TEST(AudioPanelSwitches, MicrophoneSelectorChoosesExactlyOne)
{
    // Four adjacent bits starting at kMic1. The test relies on kMic2, kMic3 and kCabin lying
    // inside this mask.
    const uint32_t microphones = 0xFu << CAudioPanelRadio::kMic1;
    struct Case {
        int32_t position;
        int32_t bit;
    };
    for (const Case& c : {Case {1, CAudioPanelRadio::kMic1}, Case {2, CAudioPanelRadio::kMic2},
             Case {3, CAudioPanelRadio::kMic3}, Case {4, CAudioPanelRadio::kCabin}}) {
        CAudioPanelRadio panel;
        // With all four bits set beforehand, the selector has to clear three of them and not
        // merely set its own.
        panel.SetSwitchWord(panel.GetSwitchWord() | microphones);
        set(panel, 'mssw', c.position);
        EXPECT_EQ(panel.GetSwitchWord() & microphones, 1u << c.bit) << c.position;
        EXPECT_EQ(answer(panel, 'mssw'), c.position);
    }
    // Out of range: nothing changes.
    CAudioPanelRadio panel;
    const uint32_t before = panel.GetSwitchWord();
    set(panel, 'mssw', 5);
    // The whole word is compared, so position 5 may not disturb any other switch either.
    EXPECT_EQ(panel.GetSwitchWord(), before);
}

TEST(AudioPanelSwitches, LampsAnswerOnlyWhilePowered)
{
    PoweredPanel panel;
    // The factory's panel: COM 1, marker 1 and microphone 1.
    struct Case {
        uint32_t tag;
        int32_t lit;
    };
    const Case cases[] = {{'cm1i', 1}, {'atoi', 0}, {'mk1i', 1}, {'mk2i', 0}, {'mkri', 1}, {'sti', 0}, {'dmei', 0}};
    // The panel is left powered by the last pass, and the lamp check after the loop depends on
    // that.
    for (bool powered : {false, true}) {
        panel.SetPowered(powered);
        for (const Case& c : cases)
            EXPECT_EQ(answer(panel, c.tag), powered ? c.lit : 0) << STag(c.tag).getText() << powered;
        // The switch itself answers without power.
        EXPECT_EQ(answer(panel, 'com1'), 1);
        // IsCom1 needs power, unlike the 'com1' tag, so the two disagree on a dark panel.
        EXPECT_EQ(panel.IsCom1(), powered);
    }
    set(panel, 'sti ', 1);
    // 'sti ' with a space and 'sti' without are different integers. Setting through the first
    // turns on both the switch, read as 'st  ', and its lamp, read as 'sti'.
    EXPECT_EQ(answer(panel, 'st  '), 1);
    EXPECT_EQ(answer(panel, 'sti'), 1);
}

TEST(AudioPanelSwitches, ConstructorsDiffer)
{
    CAudioPanelRadio factory;
    CAudioPanelRadio owned(nullptr);
    // These are the switches both constructors turn on. Each check adds its own extra bit and
    // compares the whole word, so no other switch may start on.
    const uint32_t bits = [] {
        return (1u << CAudioPanelRadio::kCom1) | (1u << CAudioPanelRadio::kMkr1);
    }();
    EXPECT_EQ(factory.GetSwitchWord(), bits | (1u << CAudioPanelRadio::kMic1));
    // The owner's form: marker 2 too, and no microphone.
    EXPECT_EQ(owned.GetSwitchWord(), bits | (1u << CAudioPanelRadio::kMkr2));
    EXPECT_EQ(factory.GetVolume(1), 0.5f);
    EXPECT_EQ(owned.GetVolume(1), 1.0f);
    EXPECT_EQ(factory.GetFlags(), CRadio::kAudioPanel);
    EXPECT_FALSE(factory.IsReceiver());
}

TEST(KX155Frequencies, SetFrequencyPicksTheSideByBand)
{
    struct Case {
        double frequency;
        double result;
        double comm;
        double nav;
    };
    // The frequency itself chooses the side: 110.5 tunes navigation and 121.5 tunes communication,
    // leaving the other side at its start. 140.0 fits neither, so nothing changes and the result
    // is 0.0, where CCommRadio returns the frequency it holds.
    for (const Case& c : {Case {110.5, 110.5, 118.0, 110.5}, Case {121.5, 121.5, 121.5, 108.0},
             Case {140.0, 0.0, 118.0, 108.0}}) {
        CBKNavCommKX155Radio radio;
        EXPECT_EQ(radio.SetFrequency(c.frequency), c.result) << c.frequency;
        EXPECT_EQ(radio.GetCommFrequency(0), c.comm);
        EXPECT_EQ(radio.GetNavFrequency(0), c.nav);
    }
}

TEST(KX155Frequencies, KnobsWrapAndMemoriesStayInside)
{
    CBKNavCommKX155Radio radio;
    radio.SetCommFrequency(136.5, 0);
    radio.CommMHzUp(0);
    EXPECT_EQ(radio.GetCommFrequency(0), 118.5);
    radio.SetNavFrequency(117.3, 1);
    radio.NavMHzUp(1);
    // 117.3 plus 1 MHz leaves the navigation band, so the MHz wraps to 108 and the .3 stays, apart
    // from a binary rounding error.
    EXPECT_NEAR(radio.GetNavFrequency(1), 108.3, 1e-9);
    radio.CommKHzUp(1);
    EXPECT_EQ(radio.GetCommFrequency(1), 118.025);

    radio.SetMemoryFrequency(122.8, 2, 31);
    EXPECT_EQ(radio.GetMemoryFrequency(2, 31), 122.8);
    for (int32_t index : {32, 4000}) {
        radio.SetMemoryFrequency(129.0, 2, index);
        EXPECT_EQ(radio.GetMemoryFrequency(2, index), 0.0) << index;
    }
    // PowerOff puts the four frequencies at the band ends and keeps the
    // memories.
    radio.PowerOff();
    EXPECT_EQ(radio.GetCommFrequency(0), 118.0);
    EXPECT_EQ(radio.GetNavFrequency(1), 108.0);
    // This also shows that the refused 129.0 at index 32 did not land in the last memory.
    EXPECT_EQ(radio.GetMemoryFrequency(2, 31), 122.8);
}

TEST(KX155Frequencies, ObsDigits)
{
    struct Case {
        int32_t start;
        void (CBKNavCommKX155Radio::*step)();
        int32_t expected;
    };
    using K = CBKNavCommKX155Radio;
    // Each digit turns alone and skips values beyond 359. Hundreds up from 265 would give 365, so
    // the digit goes to 0 and leaves 65, not the 5 of modular addition. Tens down from 300 would
    // give 390, so it lands on 350. Hundreds down from 70 skips 370 and lands on 270.
    const Case cases[] = {
        {359, &K::ObsUp, 0},
        {0, &K::ObsDown, 359},
        {265, &K::ObsHundredsUp, 65},
        {255, &K::ObsHundredsUp, 355},
        {300, &K::ObsHundredsUp, 0},
        {300, &K::ObsTensDown, 350},
        {210, &K::ObsTensDown, 200},
        {200, &K::ObsTensDown, 290},
        {350, &K::ObsTensUp, 300},
        {290, &K::ObsTensUp, 200},
        {50, &K::ObsHundredsDown, 350},
        {70, &K::ObsHundredsDown, 270},
        {359, &K::ObsUnitsUp, 350},
        {350, &K::ObsUnitsDown, 359},
    };
    for (const Case& c : cases) {
        CBKNavCommKX155Radio radio;
        radio.SetObs(c.start);
        (radio.*c.step)();
        EXPECT_EQ(radio.GetObs(), c.expected) << c.start;
    }
}

TEST(KX155Frequencies, ObsMessagesWrapIntoTheCircle)
{
    struct Case {
        int32_t action;
        int32_t start;
        int32_t data;
        int32_t expected;
    };
    // 'incr' and 'decr' move by one degree and 'set ' takes the data, brought into 0 to 359: 725 -
    // 720 = 5 and -90 + 360 = 270.
    for (const Case& c : {Case {'incr', 359, 0, 0}, Case {'decr', 0, 0, 359}, Case {'set ', 0, 360, 0},
             Case {'set ', 0, -90, 270}, Case {'set ', 0, 725, 5}}) {
        CBKNavCommKX155Radio radio;
        radio.SetObs(c.start);
        EventMessage message(nullptr);
        message.SetUser(EventMessage::DATATAG, 'obs_');
        message.SetUser(EventMessage::HARDWARE, HW::RADIO);
        message.SetAction(c.action);
        message.SetInt(c.data);
        EXPECT_EQ(radio.ReceiveMessage('setd', 'kx15', &message), 1);
        EXPECT_EQ(radio.GetObs(), c.expected) << c.data;
    }
}

TEST(KX155Frequencies, ChannelModeWaitsThreeSecondsWithoutAStep)
{
    CBKNavCommKX155Radio radio;
    radio.ToggleChannelMode();
    ASSERT_EQ(radio.GetChannelMode(), 1);
    radio.Update(2.5);
    EXPECT_EQ(radio.GetChannelMode(), 1);
    // The step restarts the wait: 2.5 + 2.5 = 5 seconds have passed by the next check, yet the
    // mode is still on. Then 2.5 + 0.6 = 3.1 exceeds three seconds and ends it.
    radio.ChannelUp();
    EXPECT_EQ(radio.GetPreviousChannel(), -1);
    radio.Update(2.5);
    EXPECT_EQ(radio.GetChannelMode(), 1);
    radio.Update(0.6);
    EXPECT_EQ(radio.GetChannelMode(), 0);

    // Channel steps wrap 0..31; transfer in channel mode takes the memory.
    radio.ChannelDown();
    // The step up above led from 0 to 1, so two steps down pass 0 and wrap to 31.
    radio.ChannelDown();
    EXPECT_EQ(radio.GetSelectedChannel(), 31);
    // Index -1 stands for the selected channel, here 31, which is why the transfer below finds
    // 125.7.
    radio.SetMemoryFrequency(125.7, 2, -1);
    radio.SetCommFrequency(119.1, 0);
    radio.ToggleChannelMode();
    radio.CommTransfer();
    EXPECT_EQ(radio.GetCommFrequency(0), 125.7);
    // The old active frequency moves to the standby, and the transfer also ends channel mode.
    EXPECT_EQ(radio.GetCommFrequency(1), 119.1);
    EXPECT_EQ(radio.GetChannelMode(), 0);
}

TEST(KX155Frequencies, TimerStepsStopAtTheirEnds)
{
    CBKNavCommKX155Radio radio;
    CVRKTime time;
    struct Case {
        std::function<void()> step;
        int count;
        int32_t minutes;
        int32_t seconds;
    };
    // The cases share one radio and build on each other: the 59 minutes reached in the third are
    // still there in the fourth. Seventy steps are more than the 59 available.
    const Case cases[] = {
        {[&] { radio.TimerMinutesDown(); }, 3, 0, 0},
        {[&] { radio.TimerSecondsDown(); }, 3, 0, 0},
        {[&] { radio.TimerMinutesUp(); }, 70, 59, 0},
        {[&] { radio.TimerSecondsUp(); }, 70, 59, 59},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) c.step();
        radio.GetNavTimer(time);
        EXPECT_EQ(time.min, c.minutes);
        EXPECT_EQ(time.sec, c.seconds);
        EXPECT_NE(radio.GetKXBits() & CBKNavCommKX155Radio::kTimerCountsDown, 0u);
    }
}

} // namespace

namespace {

TEST(KX155Timer, CountsDownToZeroThenUp)
{
    CBKNavCommKX155Radio radio;
    radio.SetCircuitState(1);
    radio.TimerSecondsUp();
    CVRKTime time;
    // One second was set and half of it has run, leaving 500 ms.
    radio.Update(0.5);
    radio.GetNavTimer(time);
    EXPECT_EQ(time.sec, 0);
    EXPECT_EQ(time.msec, 500);
    // Past zero the count-down ends at 0 and the timer counts up again.
    radio.Update(0.6);
    radio.GetNavTimer(time);
    EXPECT_EQ(time.hour, 0);
    EXPECT_EQ(time.sec, 0);
    EXPECT_EQ(time.msec, 0);
    EXPECT_EQ(radio.GetKXBits() & CBKNavCommKX155Radio::kTimerCountsDown, 0u);
    radio.Update(2.25);
    radio.GetNavTimer(time);
    EXPECT_EQ(time.sec, 2);
    EXPECT_EQ(time.msec, 250);
    // Switched off, the timer stops and starts again from 0 when it is on.
    radio.SetCircuitState(0);
    radio.Update(0.5);
    radio.GetNavTimer(time);
    EXPECT_EQ(time.sec, 0);
    EXPECT_EQ(radio.GetKXBits() & CBKNavCommKX155Radio::kWasOn, 0u);
}

} // namespace

namespace {

// Records the 'chan' broadcasts it hears: group, data tag and value.
class CChangeRecorder : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'chan' || !message) return 0;
        int32_t whole = 0;
        double real = 0.0;
        std::string value = message->GetInt(whole) ? std::to_string(whole) : "";
        // A real value replaces the integer's text. std::to_string writes 0.25 as "0.250000", and
        // the first four characters give "0.25".
        if (message->GetReal(real)) value = std::to_string(real).substr(0, 4);
        heard.push_back(std::string(STag(static_cast<uint32_t>(group)).getText()) + " " +
            STag(static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG))).getText() + " " + value +
            " unit " + std::to_string(message->GetUser(EventMessage::UNIT)));
        // The recorder only listens, so it does not claim the message.
        return 0;
    }
    std::vector<std::string> heard;
};

TEST(AudioPanelMessages, EverySetIsAnnouncedAndMarkerTonesFollowTheLamps)
{
    CAudioPanelRadio panel;
    CChangeRecorder recorder;
    panel.AddReceiver(&recorder);
    set(panel, 'com2', 1);
    set(panel, 'auto', 0);
    set(panel, 'sens', 1);
    EventMessage volume(nullptr);
    volume.SetUser(EventMessage::DATATAG, 'mvol');
    volume.SetReal(0.25);
    EXPECT_EQ(panel.ReceiveMessage('setd', 'adio', &volume), 1);
    EXPECT_EQ(panel.GetVolume(1), 0.25f);
    // 'auto' is COM 1.
    EXPECT_EQ(panel.GetSwitchWord() & (1u << CAudioPanelRadio::kCom1), 0u);
    const std::vector<std::string> expected {
        "adio com2 1 unit 1", "adio auto 0 unit 1", "adio sens 1 unit 1", "adio mvol 0.25 unit 1"};
    EXPECT_EQ(recorder.heard, expected);

    // A lit outer lamp sends its tone when the marker audio changes.
    recorder.heard.clear();
    set(panel, 'outr', 1);
    // Drops what setting 'outr' has just broadcast, so the list below holds only the four calls
    // that follow.
    recorder.heard.clear();
    panel.SetMkr1(0);
    panel.SetMkr2(0);
    EventMessage trigger(nullptr);
    trigger.SetUser(EventMessage::DATATAG, 'mrkr');
    EXPECT_EQ(panel.ReceiveMessage('trig', 'adio', &trigger), 1);
    panel.SetMkr2(1);
    // One tone per call, in order: 0 with both marker switches off, sent again although SetMkr2(0)
    // changed nothing, repeated on the trigger, and 1 once marker 2 is on. Direct setters send no
    // 'adio' announcement.
    const std::vector<std::string> tones {"mrkr outr 0 unit 0", "mrkr outr 0 unit 0", "mrkr outr 0 unit 0",
        "mrkr outr 1 unit 0"};
    EXPECT_EQ(recorder.heard, tones);
    // The recorder was declared after the panel and is destroyed first, so it must leave the
    // panel's receivers before that.
    panel.RemoveReceiver(&recorder);
}

} // namespace

namespace {

TEST(KX155Messages, ReadsAnswerUnderTheirUnitIdAndTheNavigationGroup)
{
    CBKNavCommKX155Radio radio;
    radio.SetNavFrequency(113.9, 1);
    struct Case {
        int32_t group;
        int32_t hardware;
        bool answered;
    };
    // The tag is the same each time; the answer depends on the group, 'kx15' or 'navi', together
    // with the RADIO hardware.
    for (const Case& c : {Case {'kx15', HW::RADIO, true}, Case {'navi', HW::RADIO, true},
             Case {'kx15', HW::UNKNOWN, false}, Case {'comm', HW::RADIO, false}}) {
        EventMessage message(nullptr);
        message.SetUser(EventMessage::DATATAG, 'navS');
        message.SetUser(EventMessage::HARDWARE, c.hardware);
        radio.ReceiveMessage('getd', c.group, &message);
        double value = 0.0;
        EXPECT_EQ(message.GetReal(value) && value == 113.9, c.answered) << STag(static_cast<uint32_t>(c.group)).getText();
    }
    // 'setd' is taken only for the OBS: the action names what changes.
    EventMessage set(nullptr);
    set.SetUser(EventMessage::DATATAG, 'obs_');
    set.SetUser(EventMessage::HARDWARE, HW::RADIO);
    set.SetAction('comS');
    set.SetReal(127.5);
    EXPECT_EQ(radio.ReceiveMessage('setd', 'kx15', &set), 1);
    EXPECT_EQ(radio.GetCommFrequency(1), 127.5);
    // The message still carries the real 127.5, but this action ignores it and moves the
    // navigation MHz up by one, from 108.0 to 109.0.
    set.SetAction('naw+');
    EXPECT_EQ(radio.ReceiveMessage('setd', 'kx15', &set), 1);
    EXPECT_EQ(radio.GetNavFrequency(0), 109.0);
}

} // namespace

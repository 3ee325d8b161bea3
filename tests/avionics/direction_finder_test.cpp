// The direction finder's panel: band, lamps, buttons, mode knob, texts,
// timers and what a loss of power does.
#include <gtest/gtest.h>

#include <string>

#include "avionics/radio/auto_direction_finder.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"
#include "sim/vehicle/vehicle.h"

namespace {

// A set whose aircraft flies or stands as the test says, powered by an
// electrical state the test sets.
class PanelADF : public CAutoDirectionFinder {
public:
    explicit PanelADF(CVehicle* vehicle) : CAutoDirectionFinder(vehicle) { }
    // Replaces the vehicle's own state, so a test can lift off or land by changing one flag.
    bool OwnerInFlight() const override { return flying; }
    void SetPowered(bool on) { circuitState = on ? 1 : 0; }
    bool flying = true;
};

struct Panel {
    Panel()
    {
        // Power comes on before Initialize, so each test starts with a working set.
        adf.SetPowered(true);
        adf.Initialize();
    }
    std::string active() const
    {
        VRKStr text;
        adf.GetActiveText(text);
        return text.getText();
    }
    std::string right() const
    {
        VRKStr text;
        adf.GetRightText(text);
        return text.getText();
    }
    // Joins the lit lamps in a fixed order, each followed by a space, so one comparison also
    // proves that the unnamed lamps are dark.
    std::string lamps() const
    {
        std::string on;
        if (adf.IsADFLamp()) on += "ADF ";
        if (adf.IsBFOLamp()) on += "BFO ";
        if (adf.IsFRQLamp()) on += "FRQ ";
        if (adf.IsFLTLamp()) on += "FLT ";
        if (adf.IsETLamp()) on += "ET ";
        if (adf.IsAntLamp()) on += "ANT ";
        return on;
    }
    CVehicle vehicle;
    // Declared after the vehicle because it takes its address; members are built in this order and
    // destroyed in reverse, so the vehicle outlives the set.
    PanelADF adf {&vehicle};
};

TEST(DirectionFinderTimers, TimersShowMinutesAndSecondsThenHoursAndMinutes)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Below one hour the text is minutes and seconds, from 3600 on hours and minutes: 3725 s is 1
    // h 2 min 5 s, shown as "01:02". Fractions are cut off, 60 hours or more stay at "59:59" and
    // negative times read zero. 1e300 fits no integer type, so it has to be limited before any
    // conversion.
    const Case cases[] = {{3725.0, "01:02"}, {59.0, "00:59"}, {59.99, "00:59"}, {3599.0, "59:59"},
        {3600.0, "01:00"}, {215999.0, "59:59"}, {216000.0, "59:59"}, {1e300, "59:59"}, {-5.0, "00:00"}};
    for (const Case& c : cases) {
        VRKStr text;
        CAutoDirectionFinder::FormatTimer(text, c.seconds);
        EXPECT_STREQ(text.getText(), c.text) << c.seconds;
    }
}

TEST(DirectionFinderPanel, TheModeKnobSwitchesTheSetAndItsLamps)
{
    Panel panel;
    EXPECT_EQ(panel.lamps(), "ADF FLT ");
    // The frequency is padded to four characters, hence the leading space.
    EXPECT_EQ(panel.active(), " 200");
    EXPECT_EQ(panel.right(), "00:00");
    struct Step {
        bool up;
        int32_t mode;
        bool tone;
        const char* lamps;
        const char* active;
    };
    const Step steps[] = {
        {true, 3, true, "FLT ", " 200"},    // TONE: the ADF lamp goes out, the tone on
        {true, 3, true, "FLT ", " 200"},    // the knob stops at TONE
        {false, 2, false, "ADF FLT ", " 200"},
        {false, 1, false, "FLT ", " 200"},  // ANT
        {false, 0, false, "", ""},          // OFF: every lamp dark, no text
        {false, 0, false, "", ""},
    };
    // The steps share one panel, so each starts from the mode the last one left; the first goes
    // from ADF, which is 2, to 3. The knob returns the mode it has reached.
    for (const Step& s : steps) {
        EXPECT_EQ(s.up ? panel.adf.ModeUp() : panel.adf.ModeDown(), s.mode);
        EXPECT_EQ((panel.adf.GetADFFlags() & CAutoDirectionFinder::kTone) != 0, s.tone) << s.mode;
        EXPECT_EQ(panel.lamps(), s.lamps) << s.mode;
        EXPECT_EQ(panel.active(), s.active) << s.mode;
    }
    // Switched off, the buttons do nothing.
    panel.adf.PressBFO();
    panel.adf.PressFRQ();
    EXPECT_EQ(panel.adf.GetADFFlags() & (CAutoDirectionFinder::kBFO | CAutoDirectionFinder::kFRQ), 0u);
}

TEST(DirectionFinderPanel, FrqShowsTheStandbyAndFltEtBringsTheTimerBack)
{
    Panel panel;
    panel.adf.SetFrequency(350.0);
    panel.adf.SetStandby(1020.0);
    // The first press changes only what the right window shows, from the timer to the standby; the
    // frequencies stay where they are.
    panel.adf.PressFRQ();
    EXPECT_EQ(panel.lamps(), "ADF FRQ ");
    EXPECT_EQ(panel.right(), "1020");
    // A second FRQ swaps the frequencies.
    panel.adf.PressFRQ();
    EXPECT_EQ(panel.active(), "1020");
    EXPECT_EQ(panel.right(), " 350");
    // FLT/ET with FRQ shown returns to the timer without switching timers.
    panel.adf.PressFLTET();
    EXPECT_EQ(panel.lamps(), "ADF FLT ");
    // With a timer already on show, the same button now changes between the flight and the elapsed
    // timer.
    panel.adf.PressFLTET();
    EXPECT_EQ(panel.lamps(), "ADF ET ");
    panel.adf.PressFLTET();
    EXPECT_EQ(panel.lamps(), "ADF FLT ");
    panel.adf.PressBFO();
    EXPECT_EQ(panel.lamps(), "ADF BFO FLT ");
    panel.adf.PressADF();
    EXPECT_EQ(panel.lamps(), "BFO FLT ");
}

TEST(DirectionFinderPanel, TheTestPatternLightsEveryLamp)
{
    Panel panel;
    panel.adf.SetTest(true);
    EXPECT_EQ(panel.lamps(), "ADF BFO FRQ FLT ET ");
    EXPECT_EQ(panel.active(), "8888");
    VRKStr text;
    // The test pattern replaces the frequency text as well as the active window.
    panel.adf.GetNavFrequencyText(text, 1);
    EXPECT_STREQ(text.getText(), "8888");
    EventMessage message;
    message.SetUser(EventMessage::DATATAG, 'test');
    message.SetInt(0);
    EXPECT_EQ(panel.adf.ReceiveMessage('setd', 'adfr', &message), 1);
    EXPECT_EQ(panel.lamps(), "ADF FLT ");
}

TEST(DirectionFinderTimers, TheTimersRunWhileTheSetIsOn)
{
    Panel panel;
    panel.adf.Update(1.0);
    panel.adf.Update(1.0);
    // The panel's aircraft starts in flight, so the flight timer runs along with the elapsed one.
    EXPECT_EQ(panel.adf.GetFlightTimer(), 2.0);
    EXPECT_EQ(panel.adf.GetElapsedTimer(), 2.0);
    // SET/RST clears the timer on show.
    panel.adf.PressSetReset();
    EXPECT_EQ(panel.adf.GetFlightTimer(), 0.0);
    EXPECT_EQ(panel.adf.GetElapsedTimer(), 2.0);
    // Brings the elapsed timer on show, so the next reset reaches it and not the flight timer.
    panel.adf.PressFLTET();
    panel.adf.PressSetReset();
    EXPECT_EQ(panel.adf.GetElapsedTimer(), 0.0);
    // Off at the knob, nothing runs.
    panel.adf.ModeDown();
    panel.adf.ModeDown();
    panel.adf.Update(5.0);
    EXPECT_EQ(panel.adf.GetFlightTimer(), 0.0);
    EXPECT_EQ(panel.adf.GetElapsedTimer(), 0.0);
}

TEST(DirectionFinderPower, ALossOfPowerResetsTheSet)
{
    Panel panel;
    panel.adf.SetFrequency(350.0);
    panel.adf.PressFRQ();
    panel.adf.PressBFO();
    panel.adf.ModeUp();
    panel.adf.Update(30.0);
    EXPECT_EQ(panel.adf.GetFlightTimer(), 30.0);

    panel.adf.SetPowered(false);
    // The update without power comes before power returns, so the set gets to notice the loss.
    panel.adf.Update(1.0);
    EXPECT_EQ(panel.lamps(), "");
    EXPECT_EQ(panel.active(), "");
    // Power back on the ground: the reset values, and the flight timer
    // waits for lift-off.
    panel.adf.flying = false;
    panel.adf.SetPowered(true);
    panel.adf.Update(1.0);
    // The 350.0 tuned before the loss is gone, and so are the TONE mode, the BFO and the FRQ
    // display.
    EXPECT_EQ(panel.adf.GetFrequency(0), 200.0);
    EXPECT_EQ(panel.adf.GetMode(), CAutoDirectionFinder::kModeADF);
    EXPECT_EQ(panel.lamps(), "ADF FLT ");
    panel.adf.Update(1.0);
    EXPECT_EQ(panel.adf.GetFlightTimer(), 0.0);
    panel.adf.flying = true;
    // Once airborne, each update counts in full: 1.0 + 1.0 = 2.0.
    panel.adf.Update(1.0);
    panel.adf.Update(1.0);
    EXPECT_EQ(panel.adf.GetFlightTimer(), 2.0);
    // Back on the ground it keeps running.
    panel.adf.flying = false;
    panel.adf.Update(1.0);
    EXPECT_EQ(panel.adf.GetFlightTimer(), 3.0);
}

TEST(DirectionFinderMessages, LampsAndButtonsAnswerTheirTags)
{
    Panel panel;
    auto ask = [&panel](uint32_t datum) {
        EventMessage message;
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        // The message starts with -1, so a 0 or 1 read back must have been written by the set.
        message.SetInt(-1);
        EXPECT_EQ(panel.adf.ReceiveMessage('getd', 'adfr', &message), 1);
        int32_t value = -1;
        message.GetInt(value);
        return value;
    };
    auto set = [&panel](uint32_t datum, int32_t value) {
        EventMessage message;
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        message.SetInt(value);
        EXPECT_EQ(panel.adf.ReceiveMessage('setd', 'adfr', &message), 1);
    };
    EXPECT_EQ(ask('adf '), 1);
    EXPECT_EQ(ask('iADF'), 1);
    EXPECT_EQ(ask('alt '), 0);
    EXPECT_EQ(ask('bfo '), 0);
    set('bfo ', 3);
    // 3 is binary 11, so its bit 0 switches the BFO on.
    EXPECT_EQ(ask('iBFO'), 1);
    set('bfo ', 2);  // bit 0 of the data decides
    EXPECT_EQ(ask('iBFO'), 0);
    set('frq_', 0);
    // The data is 0 and the lamp still lights, so this tag acts as a button press and does not
    // store a value.
    EXPECT_EQ(ask('iFRQ'), 1);
    set('flt_', 0);
    EXPECT_EQ(ask('iFRQ'), 0);
    EXPECT_EQ(ask('iFLT'), 1);
    set('flt_', 0);
    EXPECT_EQ(ask('iET_'), 1);
    set('mod+', 0);
    EXPECT_EQ(panel.adf.GetMode(), CAutoDirectionFinder::kModeTone);
    set('mod-', 0);
    set('mod-', 0);
    // From TONE the two steps down pass ADF and end at ANT.
    EXPECT_EQ(panel.adf.GetMode(), CAutoDirectionFinder::kModeAnt);
    EventMessage volume;
    volume.SetUser(EventMessage::DATATAG, 'volu');
    volume.SetReal(0.25);
    EXPECT_EQ(panel.adf.ReceiveMessage('setd', 'adfr', &volume), 1);
    EXPECT_FLOAT_EQ(panel.adf.GetVolume(), 0.25f);
    // Another unit: no answer.
    EventMessage other;
    other.SetUser(EventMessage::UNIT, 2);
    other.SetUser(EventMessage::DATATAG, 'iADF');
    // The same tag was answered above in a message that named no unit, so the unit alone causes
    // the refusal.
    EXPECT_EQ(panel.adf.ReceiveMessage('getd', 'adfr', &other), 0);
}

} // namespace

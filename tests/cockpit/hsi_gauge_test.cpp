// The horizontal situation indicator and the radar altimeter: the parts'
// frames in degrees from the heading, the OBS and a real radio's indication,
// frames beyond the art left out, the deviation bar and glide-slope pointer
// positions, the knobs' steps and ends, the FCS hand-over; the radar
// altimeter's selector knob, lamp and help.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/navigation/hsi_gauge.h"
#include "gps/radio/gps_install.h"
#include "gps/radio/kln89_radio.h"
#include "nav_gauge_fixture.h"
#include "foundation/containers/lookup_table.h"
#include "scenery/navigation/ils.h"

namespace {

using namespace nav_gauge_test;

// Answers 'getd' of its group with a real value and becomes the receiver;
// counts the 'setd' it takes and keeps their values.
class RealAnswer : public CEventHandler {
public:
    // The value is what 'getd' reports until a 'setd' replaces it, so a gauge that sets and then
    // asks again gets its own number back. Tests also write it directly, to change what the next
    // request finds.
    RealAnswer(int32_t group, double value) : group(group), value(value) { }
    int ReceiveMessage(int32_t id, int32_t messageGroup, EventMessage* message) override
    {
        // Returning 0 leaves a message of another group to the other receivers. Within its own
        // group any id returns 1, even one that changes nothing.
        if (!message || messageGroup != group) return 0;
        if (id == 'getd') message->SetReal(value, this);
        if (id == 'setd') {
            sets.push_back(messageNumber(*message));
            value = sets.back();
            message->SetReceiver(this);
        }
        return 1;
    }
    // The group and the current value are open to the tests; sets keeps the values in the order
    // they came, so its size is the number of 'setd' messages taken.
    int32_t group;
    double value;
    std::vector<double> sets;
};

// Every part a 360-frame set of 2 x 2 frames at its own place, the bar of
// 360 frames at (100, 100), the selector 37 frames; the heading from group
// 'head', the OBS from 'obsg', the selector from 'bugg'.
std::string hsiItems(const std::string& more = "")
{
    // The tests press inside the two rectangles: (155, 155) is the course knob and (175, 155) the
    // selector knob. Text passed in more lands after the standard parts, which is how a test adds
    // a radio, an FCS group or help.
    return "<size>\n0\n0\n200\n200\n<conn>\nhead\n"
           "<comp>\ncard.pbg\n0\n0\n<cour>\ncourse.pbg\n10\n0\n<apbg>\nbug.pbg\n20\n0\n<devi>\nbar.pbg\n100\n100\n"
           "<devb>\nring.pbg\n30\n0\n<to__>\nto.pbg\n40\n0\n<from>\nfrom.pbg\n50\n0\n<glid>\nglide.pbm\n0\n140\n"
           "<knob>\n<bgno>\n<rect>\n150\n150\n160\n160\n<endo>\n<apkb>\n<bgno>\n<rect>\n170\n150\n180\n160\n<endo>\n"
           "<obsm>\n<bgno>\n<grou>\nobsg\n<endo>\n<bugm>\n<bgno>\n<grou>\nbugg\n<endo>\n" + more;
}

// Prepares the art and the VOR; a test then loads the aircraft and makes its gauge. The three
// answers stand in for the rest of the cockpit: a test changes their values and lets the gauge
// update to see the result.
class HSITest : public NavGaugeTest {
protected:
    void SetUp() override
    {
        NavGaugeTest::SetUp();
        for (const char* name : {"card.pbg", "course.pbg", "bar.pbg", "ring.pbg", "to.pbg", "from.pbg"})
            writeSet(name, 360, 2, 2);
        writeSet("bug.pbg", 37, 2, 2);
        writeFlag("glide.pbm", 7, 3, 9);
        addVOR();
    }
    // The aircraft: nav radio 1 tuned to the VOR 10 nm north, on.
    void loadNav()
    {
        load(subsystem("navi", "<uNum>\n1\n"), radioEntry("rdio", "navi", 1));
        unit<CNavRadio>(1)->SetCircuitState(1);
        unit<CNavRadio>(1)->SetFrequency(kVORFrequency);
    }
    // An HSI of the items whose heading, OBS and selector the answers give.
    std::unique_ptr<CHorizontalSituationGauge> hsi(const std::string& more = "", bool withObs = true)
    {
        // The answers belong to the fixture, not to the gauge, so a test takes them out again with
        // detach before the gauge goes.
        auto made = gauge<CHorizontalSituationGauge>(hsiItems(more));
        made->AddReceiver(&heading);
        if (withObs) made->AddReceiver(&obs);
        made->AddReceiver(&selector);
        return made;
    }
    void detach(CHorizontalSituationGauge& shown)
    {
        shown.RemoveReceiver(&heading);
        // In a gauge made without the OBS this receiver was not added, so removing it must do no
        // harm there.
        shown.RemoveReceiver(&obs);
        shown.RemoveReceiver(&selector);
    }

    RealAnswer heading{'head', 0.0};
    IntAnswer obs{'obsg', 0};
    IntAnswer selector{'bugg', 0};
};

TEST(HSIPlaces, TheBarMovesAlongTheCourseAndThePointerWithTheGlideSlope)
{
    // The bar shifts by 23 x deviation pixels at right angles to the course: x = 100 - shift x
    // cos(relative), y = 100 - shift x sin(relative), cut to whole pixels. For 20 degrees and 0.5
    // the shift is 11.5, giving 89.19 and 96.07, so (89, 96).
    struct Bar {
        int32_t relative;
        double deviation;
        int32_t x, y;
    } bars[] = {
        {20, 0.5, 89, 96}, {0, 0.5, 88, 100}, {0, -0.5, 111, 100}, {60, 1.0, 88, 80}, {20, 0.0, 100, 100},
    };
    for (const Bar& c : bars) {
        SCOPED_TRACE(std::to_string(c.relative) + " " + std::to_string(c.deviation));
        int32_t x = 0, y = 0;
        CHorizontalSituationGauge::BarPosition(100, 100, c.relative, 23.0f, c.deviation, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // The pointer is placed at 140 + height / 2 - 23 x deviation, with the half height a whole
    // number. For 0.5 and height 9 that is 140 + 4 - 11.5 = 132.5, drawn at 132; a negative
    // deviation moves it down.
    struct Glide {
        double deviation;
        int32_t height;
        int32_t y;
    } glides[] = {{0.5, 9, 132}, {0.0, 9, 144}, {-1.0, 10, 168}, {1.0, 1, 117}};
    for (const Glide& c : glides) {
        SCOPED_TRACE(c.deviation);
        EXPECT_EQ(CHorizontalSituationGauge::GlidePointerY(140, 23.0f, c.deviation, c.height), c.y);
    }
}

TEST_F(HSITest, TheCardShowsTheHeadingAndThePartsTheRelativeCourse)
{
    loadNav();
    auto shown = hsi();
    // The heading is cut to whole degrees and brought into 0 to 359, then subtracted from the OBS
    // and wrapped again: 10 - 350 = -340 becomes 20, and 725.5 becomes 5. A heading that is not a
    // finite number counts as 0.
    struct Case {
        double heading;
        int32_t obs;
        int32_t card, relative;
    } cases[] = {
        {350.0, 10, 350, 20},
        {10.0, 350, 10, 340},
        // Headings the request may give beyond the card's frames.
        {360.0, 10, 0, 10},
        {-5.0, 10, 355, 15},
        // The course pointer turns with the card as drawn, at whole degrees.
        {725.5, 5, 5, 0},
        {350.9, 10, 350, 20},
        {std::numeric_limits<double>::quiet_NaN(), 20, 0, 20},
        {std::numeric_limits<double>::infinity(), 20, 0, 20},
        // An OBS of 360 is shown as 359.
        {0.0, 360, 0, 359},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heading) + " " + std::to_string(c.obs));
        heading.value = c.heading;
        obs.value = c.obs;
        updateAndDraw(*shown);
        EXPECT_EQ(shown->GetShown().card, c.card);
        // The relative course is the computed angle, while GetShown tells which frames were drawn.
        // They agree here because each of these parts has all 360 frames.
        EXPECT_EQ(shown->GetRelativeCourse(), c.relative);
        EXPECT_EQ(shown->GetShown().course, c.relative);
        EXPECT_EQ(shown->GetShown().ring, c.relative);
        EXPECT_EQ(shown->GetShown().bar, c.relative);
        // The card's frame k is palette index 10 + k.
        EXPECT_EQ(pixel(1, 1), static_cast<uint8_t>(10 + c.card));
    }
    detach(*shown);
}

TEST_F(HSITest, WithoutAnObsTheCourseIsTheHeading)
{
    loadNav();
    auto shown = hsi("", false);
    // No one answers for 'obsg', so the course falls back to the heading cut to 123. The relative
    // course is then 0 and the parts stand upright.
    heading.value = 123.7;
    updateAndDraw(*shown);
    EXPECT_EQ(shown->GetCourse(), 123);
    EXPECT_EQ(shown->GetRelativeCourse(), 0);
    detach(*shown);
}

TEST_F(HSITest, ARealRadioMovesTheBarAndSetsTheFlags)
{
    loadNav();
    // Names nav radio 1 as the source, so the deviation and the flags come from a tuned receiver
    // instead of from the answers.
    auto shown = hsi("<radi>\nnavi\n1\n");
    struct Case {
        double heading;
        int32_t obs;
        // A flag turns with the course and its number is the frame drawn, with -1 for a hidden
        // one. OBS 180 at heading 0 leads away from the VOR, so the from flag shows frame 180.
        // Course 90 is far off the scale, and the bar stops at the full 23 pixels: 100 - 23 = 77.
        int32_t to, from;
        int32_t barX, barY;
    } cases[] = {
        // The VOR lies north: course 5 is half a scale right of it.
        {345.0, 5, 20, -1, 89, 96},
        {0.0, 0, 0, -1, 100, 100},
        {0.0, 180, -1, 180, 100, 100},
        // Abeam: neither flag.
        {0.0, 90, -1, -1, 100, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obs);
        heading.value = c.heading;
        obs.value = c.obs;
        updateAndDraw(*shown);
        // Checked in each case, so that a centred bar cannot come from a gauge that found no
        // radio.
        EXPECT_EQ(shown->GetSource(), unit<CNavRadio>(1));
        EXPECT_EQ(shown->GetShown().to, c.to);
        EXPECT_EQ(shown->GetShown().from, c.from);
        EXPECT_EQ(shown->GetShown().barX, c.barX);
        EXPECT_EQ(shown->GetShown().barY, c.barY);
        // A VOR has no glide slope: the pointer stays hidden.
        EXPECT_FALSE(shown->GetShown().glide);
    }
    detach(*shown);
}

TEST_F(HSITest, ALocalizerShowsNeitherFlag)
{
    // Made with new and handed to the navigation list below; the test does not delete it.
    auto* ils = new CILS;
    ils->SetKey(VRKStr("IXYZ"));
    ils->SetAirportKey(VRKStr("KXYZ"));
    ils->SetRunwayIdentifier(VRKStr("36"));
    ils->SetType(kILSLocalizer);
    ils->SetFrequency(110.3);
    ils->SetPosition(SPosition(kLatitude, kLongitude, 0.0));
    ils->SetRange(18.0f);
    ils->SetCourse(0.0);
    navigation.GetILSList().add(ils);
    load(subsystem("navi", "<uNum>\n1\n"), radioEntry("rdio", "navi", 1), northOfVOR(-5.0));
    unit<CNavRadio>(1)->SetCircuitState(1);
    unit<CNavRadio>(1)->SetFrequency(110.3);
    // With no station received both flags would be hidden as well, so the test first makes sure
    // that the localizer is really tuned in.
    ASSERT_NE(unit<CNavRadio>(1)->GetStationILS(), nullptr);
    auto shown = hsi("<radi>\nnavi\n1\n");
    // The OBS matches the localizer's course. A VOR in the same position would show the to flag at
    // frame 0, as the second case of the test above does.
    obs.value = 0;
    updateAndDraw(*shown);
    EXPECT_EQ(shown->GetShown().to, -1);
    EXPECT_EQ(shown->GetShown().from, -1);
    EXPECT_EQ(shown->GetShown().course, 0);
    detach(*shown);
}

TEST_F(HSITest, PartsWithFewerFramesDrawOnlyTheFramesTheyHave)
{
    // Replaces the fixture's card before the gauge is made. Frames 0 to 178 and the last one, 179,
    // are there; 180 is the first without art.
    writeSet("card.pbg", 180, 2, 2);
    loadNav();
    auto shown = hsi();
    for (const auto& [value, drawn] : {std::pair{179.0, 179}, std::pair{180.0, -1}, std::pair{359.0, -1}}) {
        SCOPED_TRACE(value);
        heading.value = value;
        // The OBS follows the heading to keep the relative course at 0, so the other parts stay on
        // a frame they have and the card alone runs out.
        obs.value = static_cast<int32_t>(value);
        updateAndDraw(*shown);
        EXPECT_EQ(shown->GetShown().card, drawn);
    }
    detach(*shown);
}

TEST_F(HSITest, TheSelectorKnobWrapsAndTheCourseKnobStepsTheObs)
{
    loadNav();
    auto shown = hsi();
    // A long frame: the first step is 1, the second 3.
    gFrameTime = 98304;
    // Button 2 turns the value up and button 1 down. Passing an end lands on the other end without
    // carrying the rest over: 358 + 3 = 361 gives 0, not 1, and 1 - 3 = -2 gives 359, not 358.
    struct Case {
        int32_t x;
        int32_t button;
        int32_t from;
        std::vector<int32_t> sets;
    } cases[] = {
        {175, 2, 357, {358, 0}},
        {175, 1, 2, {1, 359}},
        {175, 2, 100, {101, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        selector.value = c.from;
        // The gauge takes up the new selector value here; without it the knob would step from the
        // value of the case before.
        shown->Update();
        CEventHandler* capture = nullptr;
        ASSERT_EQ(shown->OnMouseDown(c.x, 155, c.button, capture), 1);
        std::vector<int32_t> sets;
        for (int poll = 0; poll < 2; ++poll) {
            shown->MouseHeld(c.x, 155, c.button);
            // Read from the answer, not from the gauge, so this shows that the 'setd' arrived.
            sets.push_back(selector.value);
        }
        EXPECT_EQ(sets, c.sets);
    }
    // The course knob on a radio's OBS: one 'setd' with the action a degree.
    obs.value = 10;
    shown->Update();
    CEventHandler* capture = nullptr;
    ASSERT_EQ(shown->OnMouseDown(155, 155, 1, capture), 1);
    shown->MouseHeld(155, 155, 1);
    shown->MouseHeld(155, 155, 1);
    // The message keeps its last action, and button 1 asks the OBS to go down. The radio's own OBS
    // does the counting, unlike the selector, where the gauge sends the new value.
    EXPECT_EQ(shown->GetObsMessage().GetAction(), static_cast<int32_t>('decr'));
    EXPECT_EQ(shown->GetCourseKnob().GetFrame(), 0);
    // Outside both knobs nothing is taken.
    EXPECT_EQ(shown->OnMouseDown(100, 10, 1, capture), 0);
    detach(*shown);
}

TEST_F(HSITest, AGpsSourceTakesTheCourseKnobWithinTheDial)
{
    craft = std::make_unique<avionics_test::AvionicsVehicle>();
    // The GPS is installed before the vehicle's text is read, since that text asks for a 'gpsr'
    // unit; Initialize follows once the units and their radio entries are in.
    installGps();
    craft->read("<elec>\nelec\n<bgno>\n" + subsystem("gpsr", "<uNum>\n1\n") + "<endo>\n" +
        managerOf(radioEntry("rdio", "gpsr", 1)));
    craft->systems()->Initialize();
    auto* gps = unit<CKLN89GPSRadio>(1);
    ASSERT_NE(gps, nullptr);
    gps->SetCircuitState(1);
    auto shown = hsi("<fcs_>\n<bgno>\n<grou>\nfcs_\n<endo>\n");
    // The FCS answer picks the source: -1 takes the GPS, 1 the nav radio.
    IntAnswer fcs('fcs_', -1);
    shown->AddReceiver(&fcs);
    gFrameTime = 98304;
    // The same steps of 1 and 3 as above, applied to the receiver's own course: 358 + 3 passes the
    // end and gives 0, 1 - 3 gives 359. From 4 the steps land exactly on 0, which is still on the
    // dial and does not wrap.
    struct Case {
        int32_t button;
        int32_t from;
        int32_t after;
    } cases[] = {{2, 357, 0}, {1, 2, 359}, {1, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The course is set in the receiver and then picked up by Update, so each case starts from
        // its own value and not from the end of the last.
        gps->setObsCourse(c.from);
        shown->Update();
        ASSERT_EQ(shown->GetSource(), gps);
        CEventHandler* capture = nullptr;
        shown->OnMouseDown(155, 155, c.button, capture);
        shown->MouseHeld(155, 155, c.button);
        shown->MouseHeld(155, 155, c.button);
        EXPECT_EQ(gps->getObsCourse(), c.after);
    }
    // The drawn course is the receiver's.
    gps->setObsCourse(77);
    // The 'obsg' answer is still attached and holds 0, so a course of 77 can come from the
    // receiver alone.
    updateAndDraw(*shown);
    EXPECT_EQ(shown->GetCourse(), 77);
    shown->RemoveReceiver(&fcs);
    detach(*shown);
}

TEST_F(HSITest, AnFcsChangeHandsTheCourseOverAndEveryMessageIsCountedAndAnswered0)
{
    craft = std::make_unique<avionics_test::AvionicsVehicle>();
    installGps();
    craft->read("<elec>\nelec\n<bgno>\n" + subsystem("navi", "<uNum>\n1\n") + subsystem("gpsr", "<uNum>\n1\n") +
        "<endo>\n" + managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "gpsr", 1)));
    craft->systems()->Initialize();
    // The GPS is the second radio entry, hence unit 2; nav radio 1 is the first.
    auto* gps = unit<CKLN89GPSRadio>(2);
    auto shown = hsi("<fcs_>\n<bgno>\n<grou>\nfcs_\n<endo>\n");
    IntAnswer fcs('fcs_', 1);
    shown->AddReceiver(&fcs);
    // The two courses start far apart, so a hand-over in either direction changes a number the
    // test can see.
    obs.value = 30;
    gps->setObsCourse(250);
    shown->Update();
    ASSERT_EQ(shown->GetSource(), unit<CNavRadio>(1));
    // Asks for the OBS first, so that its message holds 30 when the change arrives.
    shown->GetObsMessage().Send('getd');
    // NAV to GPS: the receiver takes the OBS.
    fcs.value = -1;
    // The answer already gives the new mode when 'chan' is delivered. The source changes during
    // that call, with no Update in between, and the gauge still returns 0 so that other receivers
    // can have the message too.
    EventMessage change(&fcs);
    EXPECT_EQ(shown->ReceiveMessage('chan', 'fcs_', &change), 0);
    EXPECT_EQ(change.GetReceiptCount(), 1);
    EXPECT_EQ(shown->GetSource(), gps);
    EXPECT_EQ(gps->getObsCourse(), 30);
    // GPS to NAV: the OBS takes the receiver's course.
    gps->setObsCourse(200);
    // The same message is sent again. This time the course goes out to the 'obsg' answer,
    // replacing its 30 with the 200 of the receiver.
    fcs.value = 1;
    EXPECT_EQ(shown->ReceiveMessage('chan', 'fcs_', &change), 0);
    EXPECT_EQ(obs.value, 200);
    // Any other message is only counted.
    EventMessage other(&heading);
    EXPECT_EQ(shown->ReceiveMessage('getd', 'head', &other), 0);
    EXPECT_EQ(other.GetReceiptCount(), 1);
    shown->RemoveReceiver(&fcs);
    detach(*shown);
}

TEST_F(HSITest, TheHelpNamesTheKnobsValues)
{
    loadNav();
    // The probe keeps the help lines for comparison. It is set up by hand, because the usual
    // helper makes the plain gauge: the owner first, then the text, then the receivers.
    HelpProbe<CHorizontalSituationGauge> shown;
    shown.SetOwner(&vehicle(), &panel);
    cockpit_test::readGauge(shown, cockpit_test::gaugeText(hsiItems("<help>\nHSI\n")));
    shown.AddReceiver(&heading);
    shown.AddReceiver(&obs);
    shown.AddReceiver(&selector);
    obs.value = 45;
    selector.value = 270;
    // The help shows the values the gauge holds, so they have to be fetched before it is asked.
    shown.Update();
    shown.ShowHelp(155, 155);
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"HSI", degreesLine(45, "OBS"), "", ""}));
    shown.ShowHelp(175, 155);
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"HSI", degreesLine(270, "AP Course"), "", ""}));
    shown.RemoveReceiver(&heading);
    shown.RemoveReceiver(&obs);
    shown.RemoveReceiver(&selector);
}

// ---------------------------------------------------------------- radar altimeter

// A needle of 0 to 1000 ft over 0 to 300 degrees; the knob at (10, 10)-(20,
// 20); the lamp and the selector sets at the corner.
std::string altimeterItems(const std::string& more = "")
{
    // The needle turns 0.3 degrees a foot. The text names no group for the decision height, so the
    // 'dh__' that the fixture answers is the gauge's own choice; the lamp's group is set to 'lamp'
    // here.
    return "<size>\n0\n0\n100\n100\n<conn>\nrAlt\n<gmin>\n0\n<gmax>\n1000\n<rang>\n0\n300\n"
           "<knob>\n<bgno>\n<rect>\n10\n10\n20\n20\n<endo>\n<plit>\nlamp.pbg\n50\n50\n<bug >\nsel.pbg\n0\n0\n"
           "<dhms>\n<bgno>\n<grou>\nlamp\n<endo>\n" + more;
}

// Each test makes its gauge with altimeter and ends with detach. The selector art has 200 frames
// while the needle reaches 300 degrees, so the upper part of the range has no picture.
class RadarAltimeterTest : public NavGaugeTest {
protected:
    void SetUp() override
    {
        NavGaugeTest::SetUp();
        writeSet("lamp.pbg", 2, 2, 2);
        writeSet("sel.pbg", 200, 2, 2);
    }
    std::unique_ptr<CNavajoRadarAltimeterGauge> altimeter(const std::string& more = "")
    {
        // Extra items are read along with the standard ones, before the two answers are attached.
        auto made = gauge<CNavajoRadarAltimeterGauge>(altimeterItems(more));
        made->AddReceiver(&decision);
        made->AddReceiver(&lamp);
        return made;
    }
    void detach(CNavajoRadarAltimeterGauge& shown)
    {
        shown.RemoveReceiver(&decision);
        shown.RemoveReceiver(&lamp);
    }

    // 200 ft is 60 degrees on the needle's scale; a test that needs another height writes the
    // value directly.
    RealAnswer decision{'dh__', 200.0};
    IntAnswer lamp{'lamp', 1};
};

TEST_F(RadarAltimeterTest, TheHeldKnobSpeedsUpAndStopsAtTheNeedlesLimit)
{
    auto shown = altimeter();
    shown->Update();
    shown->SetSelectorAngle(100.0);
    // Holding is played here by repeated presses. The first two leave the angle at 100, then each
    // takes off 0.1 more than the one before: 0.1, 0.2 and 0.3 lead to 99.9, 99.7 and 99.4. Three
    // moves make the three heights sent.
    std::vector<double> angles;
    for (int call = 1; call <= 5; ++call) {
        CEventHandler* capture = nullptr;
        EXPECT_EQ(shown->OnMouseDown(15, 15, 1, capture), 1);
        EXPECT_EQ(capture, shown.get());
        angles.push_back(shown->GetSelectorAngle());
    }
    ASSERT_EQ(angles.size(), 5u);
    EXPECT_DOUBLE_EQ(angles[1], 100.0);
    EXPECT_NEAR(angles[2], 99.9, 1e-9);
    EXPECT_NEAR(angles[3], 99.7, 1e-9);
    EXPECT_NEAR(angles[4], 99.4, 1e-9);
    // Each step set and asked for the decision height.
    EXPECT_EQ(decision.sets.size(), 3u);
    // Released, the step starts again.
    shown->MouseReleased(15, 15, 1);
    EXPECT_EQ(shown->GetKnobStep(), 0.0);
    // At the lower limit nothing more is sent.
    shown->SetSelectorAngle(0.0);
    decision.sets.clear();
    // Six presses go well past the two that do not move the knob, so an empty list means that the
    // limit held and not that the knob was still waiting.
    for (int call = 0; call < 6; ++call) {
        CEventHandler* capture = nullptr;
        shown->OnMouseDown(15, 15, 1, capture);
    }
    EXPECT_EQ(shown->GetSelectorAngle(), 0.0);
    EXPECT_TRUE(decision.sets.empty());
    // At the upper one neither.
    shown->MouseReleased(15, 15, 1);
    shown->SetSelectorAngle(300.0);
    for (int call = 0; call < 6; ++call) {
        CEventHandler* capture = nullptr;
        shown->OnMouseDown(15, 15, 2, capture);
    }
    EXPECT_EQ(shown->GetSelectorAngle(), 300.0);
    EXPECT_TRUE(decision.sets.empty());
    // Outside the knob the press is not taken.
    CEventHandler* capture = nullptr;
    // The knob covers 10 to 20 both ways, and (50, 50) lies outside.
    EXPECT_EQ(shown->OnMouseDown(50, 50, 1, capture), 0);
    detach(*shown);
}

TEST_F(RadarAltimeterTest, ASelectorTableTurnsTheAngleIntoTheDecisionHeight)
{
    auto shown = altimeter("<dhbt>\n<bgno>\n<data>\n<bgno>\n<xxyy>\n0\n0\n<endo>\n<data>\n<bgno>\n<xxyy>\n300\n1000\n"
                           "<endo>\n<endo>\n");
    ASSERT_NE(shown->GetSelectorTable(), nullptr);
    // The table must be ready for lookups as soon as the gauge has been read, before the first
    // Update.
    EXPECT_TRUE(shown->GetSelectorTable()->IsPrepared());
    shown->Update();
    shown->SetSelectorAngle(150.0);
    // The first two presses do not move the knob and the third adds 0.1, so one height is sent:
    // 150.1 degrees of 300 is 500.33 ft in the table's straight line.
    for (int call = 0; call < 3; ++call) {
        CEventHandler* capture = nullptr;
        shown->OnMouseDown(15, 15, 2, capture);
    }
    ASSERT_EQ(decision.sets.size(), 1u);
    EXPECT_NEAR(decision.sets[0], (150.1 / 300.0) * 1000.0, 1e-6);
    detach(*shown);
}

TEST_F(RadarAltimeterTest, WithoutASelectorTableTheGaugeStillWorks)
{
    auto shown = altimeter();
    EXPECT_EQ(shown->GetSelectorTable(), nullptr);
    shown->Update();
    // Changed after the Update and then drawn without another: the old 200 ft would give frame 60,
    // so 150 shows that drawing asks for the height itself.
    decision.value = 500.0;
    drawOnly(*shown);
    // 500 ft is half the needle's 300 degrees.
    EXPECT_EQ(shown->GetShownSelector(), 150);
    // Two presses without movement and two with it give two heights, sent without any table to
    // look them up in.
    for (int call = 0; call < 4; ++call) {
        CEventHandler* capture = nullptr;
        shown->OnMouseDown(15, 15, 2, capture);
    }
    EXPECT_EQ(decision.sets.size(), 2u);
    detach(*shown);
}

TEST_F(RadarAltimeterTest, LampAndSelectorFramesBeyondTheArtAreLeftOut)
{
    auto shown = altimeter();
    // The lamp has frames 0 and 1, so 2 and -1 are both left out. Each part is judged on its own:
    // a missing lamp frame does not hide the selector at 100 ft x 0.3 = 30 degrees, nor the other
    // way round.
    struct Case {
        int32_t lamp;
        double decision;
        int32_t shownLamp, shownSelector;
    } cases[] = {
        {1, 100.0, 1, 30}, {0, 0.0, 0, 0}, {2, 100.0, -1, 30}, {-1, 100.0, -1, 30},
        // 700 ft is 210 degrees, past the selector's 200 frames.
        {1, 700.0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lamp) + " " + std::to_string(c.decision));
        lamp.value = c.lamp;
        decision.value = c.decision;
        updateAndDraw(*shown);
        EXPECT_EQ(shown->GetShownLamp(), c.shownLamp);
        EXPECT_EQ(shown->GetShownSelector(), c.shownSelector);
    }
    detach(*shown);
}

TEST_F(RadarAltimeterTest, TheHelpGivesTheValueAndInTheKnobTheDecisionHeight)
{
    // The decision height appears when the point is in the knob, x = 15 but not 50. A unit without
    // a format prints six decimals. A format without a unit leaves a space after the decision
    // height but none after the value, and with neither both lines are empty.
    struct Case {
        const char* items;
        int32_t x;
        const char* value;
        const char* decision;
    } cases[] = {
        {"<unit>\nFEET\n<dfmt>\n%.0f\n", 15, "250 ft", "200 ft"},
        {"<unit>\nFEET\n<dfmt>\n%.0f\n", 50, "250 ft", ""},
        {"<unit>\nFEET\n", 15, "250.000000 ft", "200.000000 ft"},
        {"<dfmt>\n%.1f\n", 15, "250.0", "200.0 "},
        {"", 15, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto shown = altimeter(c.items);
        // Done first, so that the decision height is fetched from its answer and the 250 set next
        // is not replaced before the help is read.
        updateAndDraw(*shown);
        // The radar altitude the needle last showed.
        shown->SetValue(250.0);
        std::string value, decisionLine;
        shown->HelpLines(c.x, 15, value, decisionLine);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(decisionLine, c.decision);
        detach(*shown);
    }
}

} // namespace

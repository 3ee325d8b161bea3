// The course deviation indicator: its frames and flags from the indication
// the vehicle computes for a real nav radio, the OBS knob's repeat against a
// real navigation gage, a GPS source's course, the course hand-over when the
// selector changes the source, and the OBS group's keys on a panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cockpit/navigation/nav_common.h"
#include "cockpit/navigation/navigation_gauge.h"
#include "cockpit/navigation/navigation_install.h"
#include "cockpit/panels/cockpit.h"
#include "gps/radio/gps_install.h"
#include "gps/radio/kln89_radio.h"
#include "nav_gauge_fixture.h"
#include "panel_fixture.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key.h"

namespace {

using namespace nav_gauge_test;

// A 31-frame localizer set at the gauge's corner, the flags at 'ntpl'
// (60, 60): TO index 1, FROM 2, warning 3; the knob at (80, 80)-(90, 90) on
// the OBS group 'navg'; the source by the items.
std::string cdiItems(const std::string& source)
{
    // The source items come last, so a test can name a radio, a selector group or, with an empty
    // text, no source at all.
    return "<size>\n0\n0\n100\n100\n<lndl>\nloc.pbg\n0\n0\n<wtab>\nwarn.pbm\n<ttab>\nto.pbm\n<ftab>\nfrom.pbm\n"
           "<ntpl>\n60\n60\n<obs_>\nknob.pbg\n80\n80\n90\n90\nnavg\n" + source;
}

class NavigationGaugeTest : public NavGaugeTest {
protected:
    void SetUp() override
    {
        NavGaugeTest::SetUp();
        // With 31 frames the centre is frame 15 and full deflection is 15 frames to either side.
        // Each frame has its own palette index, 10 + frame, which lets a pixel confirm the frame
        // number.
        writeSet("loc.pbg", 31, 8, 8);
        writeSet("knob.pbg", 4, 4, 4);
        writeFlag("to.pbm", 1);
        writeFlag("from.pbm", 2);
        writeFlag("warn.pbm", 3);
        // The station has to be in the navigation data before an aircraft is loaded and its radio
        // tuned.
        addVOR();
    }
    // An aircraft with nav radio 1 (tuned to the VOR and on), the
    // navigation gage 'navg' and, when asked, a KLN 89 receiver.
    void loadNavAircraft(bool withGps = false)
    {
        craft.reset();
        craft = std::make_unique<avionics_test::AvionicsVehicle>();
        installGps();
        // The order of the subsystems fixes their positions: the radios are 1 and 2, the gage 3
        // and the receiver 4. nav(), obs() and gps() rely on it, so a new subsystem belongs at the
        // end.
        craft->read("<elec>\nelec\n<bgno>\n" + subsystem("navi", "<uNum>\n1\n") + subsystem("navi", "<uNum>\n2\n") +
            subsystem("navg") + (withGps ? subsystem("gpsr", "<uNum>\n1\n") : "") + "<endo>\n" +
            managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2) +
                (withGps ? radioEntry("rdio", "gpsr", 1) : "")));
        // Ten miles south of the VOR on the same longitude, so the course to the station is 0 when
        // there is no variation.
        vehicle().SetPosition(SPosition(northOfVOR(-10.0), kLongitude, 1000.0));
        craft->systems()->Initialize();
        // Only radio 1 is switched on and tuned. Radio 2 is left alone and serves as the radio
        // without a station.
        nav()->SetCircuitState(1);
        nav()->SetFrequency(kVORFrequency);
    }
    CNavRadio* nav() const { return unit<CNavRadio>(1); }
    CNavigationGage* obs() const { return unit<CNavigationGage>(3); }
    CKLN89GPSRadio* gps() const { return unit<CKLN89GPSRadio>(4); }
    // The flag drawn at 'ntpl': its palette index, 0 for none.
    uint8_t flagShown() const { return pixel(61, 61); }
};

TEST(NavigationGaugeFrames, TheDeviationPicksAFrameAroundTheCentre)
{
    // The deviation is scaled to half the set, added to the centre and then cut to a whole frame:
    // for 31 frames 0.1 gives 15 + 1.5 = 16.5, so 16, and -0.3 gives 15 - 4.5 = 10.5, so 10.
    // Cutting before adding would give 11 for the latter. Deviations beyond 1 stay on the end
    // frames, and an empty set gives -1.
    struct Case {
        int32_t frames;
        double deviation;
        int32_t frame;
    } cases[] = {
        {21, -1.0, 0}, {21, 0.0, 10}, {21, 1.0, 20}, {21, 1.5, 20}, {21, -1.5, 0}, {31, 0.1, 16}, {31, -0.3, 10},
        {1, 1.0, 0}, {2, 1.0, 0}, {0, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " " + std::to_string(c.deviation));
        EXPECT_EQ(CNavigationGauge::DeviationFrame(c.frames, c.deviation), c.frame);
    }
}

TEST_F(NavigationGaugeTest, ARealRadioGivesTheNeedleFrameAndTheToFromFlag)
{
    loadNavAircraft();
    // Without a station the cases below would show the warning flag instead of testing the needle.
    ASSERT_NE(nav()->GetStation(), nullptr);
    auto cdi = gauge<CNavigationGauge>(cdiItems("<radi>\nnavi\n1\n"));
    // Ten degrees off the course is full deflection, 1.5 frames a degree. Course 5 gives 15 + 7.5,
    // frame 22; 357 is 3 degrees to the other side and gives 10.5, frame 10; 15 stops at the last
    // frame, 30. Abeam at 90 neither flag shows, and at 100 the flag has turned to FROM.
    struct Case {
        int32_t course;
        int32_t frame;
        uint8_t flag;
    } cases[] = {
        {1, 16, 1}, {5, 22, 1}, {357, 10, 1}, {15, 30, 1}, {90, 30, 0}, {100, 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        obs()->SetObs(c.course);
        // The update has to come before the drawing, for it fetches the course just set on the
        // gage.
        updateAndDraw(*cdi);
        EXPECT_EQ(cdi->GetSource(), nav());
        EXPECT_EQ(cdi->GetCourse(), c.course);
        EXPECT_EQ(cdi->GetShownLocalizerFrame(), c.frame);
        EXPECT_EQ(pixel(2, 2), 10 + c.frame);
        EXPECT_EQ(flagShown(), c.flag);
    }
}

// The VOR lies due north (true) of the aircraft; its variation (east
// positive) turns the course the needle centres on to 350 for 10° east and
// to 10 for 10° west. Courses a degree or more off the centre keep the frame
// clear of the truncation at the middle.
TEST_F(NavigationGaugeTest, TheStationsVariationTurnsTheCourseThatCentresTheNeedle)
{
    // Course 171 is one degree past 170, the reciprocal of 350. On the FROM side the needle moves
    // the other way, so one degree gives 15 - 1.5 = 13.5, frame 13, where the TO side gives 16.
    // Course 191 does the same against 190.
    struct Case {
        float variation;
        int32_t course;
        int32_t frame;
        uint8_t flag;
    } cases[] = {
        {10.0f, 351, 16, 1}, {10.0f, 355, 22, 1}, {10.0f, 347, 10, 1}, {10.0f, 171, 13, 2},
        {-10.0f, 11, 16, 1}, {-10.0f, 15, 22, 1}, {-10.0f, 7, 10, 1}, {-10.0f, 191, 13, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variation) + " " + std::to_string(c.course));
        // The only navaid is the VOR from SetUp(). It is changed before the aircraft loads, so
        // each case's radio is tuned to a station that already has the variation.
        navigation.GetNavaids().first()->SetMagneticVariation(c.variation);
        loadNavAircraft();
        ASSERT_NE(nav()->GetStation(), nullptr);
        auto cdi = gauge<CNavigationGauge>(cdiItems("<radi>\nnavi\n1\n"));
        obs()->SetObs(c.course);
        updateAndDraw(*cdi);
        EXPECT_EQ(cdi->GetShownLocalizerFrame(), c.frame);
        EXPECT_EQ(flagShown(), c.flag);
    }
}

TEST_F(NavigationGaugeTest, WithoutASignalTheWarningShowsAndTheNeedleCentres)
{
    loadNavAircraft();
    // Four ways to have no indication, with one result: the centre frame 15 and the warning flag,
    // index 3.
    struct Case {
        const char* name;
        const char* source;
        bool powered;
    } cases[] = {
        {"radio switched off", "<radi>\nnavi\n1\n", false},
        {"radio on, no station", "<radi>\nnavi\n2\n", true},
        {"no such radio", "<radi>\nnavi\n3\n", true},
        {"no source named", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each pass, because the first case switches the radio off and the aircraft is
        // shared by them all.
        nav()->SetCircuitState(c.powered ? 1 : 0);
        unit<CNavRadio>(2)->SetCircuitState(1);
        auto cdi = gauge<CNavigationGauge>(cdiItems(c.source));
        // With a signal, course 5 would give frame 22, so a frame of 15 cannot come from the
        // course.
        obs()->SetObs(5);
        updateAndDraw(*cdi);
        EXPECT_EQ(cdi->GetShownLocalizerFrame(), 15);
        EXPECT_EQ(flagShown(), 3);
    }
}

TEST_F(NavigationGaugeTest, TheHeldKnobStepsTheGageAtAQuickeningRate)
{
    loadNavAircraft();
    for (int32_t button : {2, 1}) {
        SCOPED_TRACE(button);
        // A new gauge for each button, so that the knob starts at frame 0 and the repeat from its
        // beginning.
        auto cdi = gauge<CNavigationGauge>(cdiItems("<radi>\nnavi\n1\n"));
        // The 18 degrees turned in either direction stay between 162 and 198, so no difference
        // below is spoilt by the dial's wrap.
        obs()->SetObs(180);
        cdi->Update();
        CEventHandler* capture = nullptr;
        ASSERT_EQ(cdi->OnMouseDown(85, 85, button, capture), 1);
        EXPECT_EQ(capture, cdi.get());
        std::vector<std::pair<int32_t, int32_t>> steps;
        // Each poll stands for one call while the button is held; the list keeps the polls at
        // which the gage moved and by how much.
        for (int32_t poll = 1; poll <= 56; ++poll) {
            const int32_t before = obs()->GetObs();
            cdi->MouseHeld(85, 85, button);
            if (obs()->GetObs() != before) steps.push_back({poll, obs()->GetObs() - before});
        }
        const int32_t sign = button == 2 ? 1 : -1;
        std::vector<std::pair<int32_t, int32_t>> expected;
        // The first step comes at the second poll. The gaps then shrink from 8 to 2 polls (2, 10,
        // 17, 23, 28, 32, 35, 37) and stay at 2. After sixteen single steps the one at poll 55 is
        // of two degrees.
        for (int32_t poll : {2, 10, 17, 23, 28, 32, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53}) expected.push_back({poll, sign});
        expected.push_back({55, 2 * sign});
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(cdi->GetObsMessage().GetAction(), button == 2 ? static_cast<int32_t>('incr') : 'decr');
        // The knob turned a frame for each step.
        EXPECT_EQ(cdi->GetKnobFrame(), button == 2 ? 17 % 4 : (4 - 17 % 4) % 4);
    }
}

TEST_F(NavigationGaugeTest, OutsideTheKnobNothingIsTaken)
{
    loadNavAircraft();
    auto cdi = gauge<CNavigationGauge>(cdiItems("<radi>\nnavi\n1\n"));
    obs()->SetObs(10);
    cdi->Update();
    CEventHandler* capture = nullptr;
    // One pixel left of the knob's edge at 80; the polls below are one pixel right of its edge at
    // 90.
    EXPECT_EQ(cdi->OnMouseDown(79, 85, 2, capture), 0);
    EXPECT_EQ(capture, nullptr);
    // Inside the knob, 20 polls would have made three steps, at 2, 10 and 17.
    for (int32_t poll = 0; poll < 20; ++poll) cdi->MouseHeld(91, 85, 2);
    EXPECT_EQ(obs()->GetObs(), 10);
}

TEST(NavigationGaugeCourse, AGpsCourseWrapsAtTheEndsOfTheDial)
{
    // A step past either end lands on the opposite end and loses the remainder: 358 + 3 gives 0,
    // not 1, and both 1 - 3 and 2 - 3 give 359. A step that just reaches the end, such as 356 + 3
    // or 3 - 3, is kept as it is.
    struct Case {
        int32_t course;
        int32_t step;
        int32_t next;
    } cases[] = {
        {358, 3, 0}, {1, -3, 359}, {2, -3, 359}, {359, 1, 0}, {0, -1, 359}, {356, 3, 359}, {3, -3, 0}, {100, 12, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.course) + " " + std::to_string(c.step));
        EXPECT_EQ(nav_gauges::steppedGpsCourse(c.course, c.step), c.next);
    }
}

TEST_F(NavigationGaugeTest, AGpsSourceTurnsTheReceiversCourseNotTheGage)
{
    loadNavAircraft(true);
    ASSERT_NE(gps(), nullptr);
    gps()->SetCircuitState(1);
    auto cdi = gauge<CNavigationGauge>(cdiItems("<fcs_>\n<bgno>\n<grou>\nfcs_\n<endo>\n"));
    // The value -1 makes the gauge take the GPS as its source.
    IntAnswer selector('fcs_', -1);
    cdi->AddReceiver(&selector);
    // The gage starts at a value of its own, so any turn that reached it would show.
    obs()->SetObs(40);
    struct Case {
        int32_t button;
        int32_t from;
        int32_t to;
    } cases[] = {{2, 359, 0}, {1, 0, 359}, {2, 40, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        gps()->setObsCourse(c.from);
        cdi->Update();
        ASSERT_EQ(cdi->GetSource(), gps());
        CEventHandler* capture = nullptr;
        cdi->OnMouseDown(85, 85, c.button, capture);
        // The repeat makes its first step at the second poll, so two polls turn the course by one
        // degree. Each press starts the count again; otherwise the later cases would not step
        // here.
        cdi->MouseHeld(85, 85, c.button);
        cdi->MouseHeld(85, 85, c.button);
        EXPECT_EQ(gps()->getObsCourse(), c.to);
        EXPECT_EQ(obs()->GetObs(), 40);
    }
    // The keys turn the gage only.
    cdi->IncreaseCourse();
    // The receiver keeps the 41 of the last case, while a key press moves the gage three degrees,
    // from 40 to 43.
    EXPECT_EQ(gps()->getObsCourse(), 41);
    EXPECT_EQ(obs()->GetObs(), 43);
    // The selector is declared after the gauge and so is destroyed first. Detaching it here keeps
    // the gauge from holding a receiver that is gone.
    cdi->RemoveReceiver(&selector);
}

TEST_F(NavigationGaugeTest, ASelectorChangeHandsTheCourseOverOnlyToOrFromTheGps)
{
    loadNavAircraft(true);
    gps()->SetCircuitState(1);
    // The two courses start apart, at 30 and 250, so the values afterwards show whether a copy was
    // made and in which direction.
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        int32_t obsAfter;
        int32_t gpsAfter;
    } cases[] = {
        {"GPS to NAV: the OBS takes the GPS course", -1, 1, 250, 250},
        {"NAV to GPS: the GPS takes the OBS", 1, -1, 30, 30},
        {"NAV to NAV: nothing is copied", 1, 2, 30, 250},
        {"the same source: nothing is copied", -1, -1, 30, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cdi = gauge<CNavigationGauge>(cdiItems("<fcs_>\n<bgno>\n<grou>\nfcs_\n<endo>\n"));
        IntAnswer selector('fcs_', c.from);
        cdi->AddReceiver(&selector);
        obs()->SetObs(30);
        gps()->setObsCourse(250);
        // Lets the gauge settle on the old source first; the message below can only count as a
        // change against that.
        cdi->Update();
        // Changing the value tells the gauge nothing. It learns of the new source from the 'chan'
        // message sent next.
        selector.value = c.to;
        EventMessage change(&selector);
        cdi->ReceiveMessage('chan', 'fcs_', &change);
        EXPECT_EQ(cdi->GetSource(), static_cast<CRadio*>(vehicle().GetNavRadio(c.to)));
        EXPECT_EQ(obs()->GetObs(), c.obsAfter);
        EXPECT_EQ(gps()->getObsCourse(), c.gpsAfter);
        cdi->RemoveReceiver(&selector);
    }
}

TEST_F(NavigationGaugeTest, TheHelpShowsTheSelectedCourse)
{
    loadNavAircraft();
    HelpProbe<CNavigationGauge> cdi;
    // Owner first, then the text, in the same order as gauge() does it.
    cdi.SetOwner(&vehicle(), &panel);
    cockpit_test::readGauge(cdi, cockpit_test::gaugeText(cdiItems("<radi>\nnavi\n1\n<help>\nNAV 1\n")));
    obs()->SetObs(123);
    cdi.Update();
    cdi.ShowHelp(10, 10);
    // The probe records a missing line as an empty string, so the last two entries mean that no
    // further text was given.
    EXPECT_EQ(cdi.lines, (std::vector<std::string>{"NAV 1", degreesLine(123, "OBS"), "", ""}));
}

// ---------------------------------------------------------------- the OBS group on a panel

class NavGaugeGroupTest : public cockpit_test::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        *bindingCell(STag('ival')) = 0x0D;
        *bindingCell(STag('aobs')) = 0x18;
        writeSet("knob.pbg", 4, 4, 4);
        // The creators are saved before installNavigationGauges() sets its own, so that TearDown()
        // can put the earlier ones back and other tests are not affected.
        for (uint32_t tag : {'navg', 'ogrp'}) mSaved.push_back({tag, getTypeCreator('gage', tag)});
        installNavigationGauges();
        // The unit ids match the OBS groups named in the panel text, which is how each gauge finds
        // its own gage among the owner's systems.
        cockpit_test::readObject(mFirst, "<unId>\nnav1\n");
        cockpit_test::readObject(mSecond, "<unId>\nnav2\n");
        mOwner.systems = {&mFirst, &mSecond};
    }
    void TearDown() override
    {
        for (const auto& [tag, creator] : mSaved) setTypeCreator('gage', tag, creator);
        PanelTest::TearDown();
    }
    // Two navigation gauges 'nav1' and 'nav2', each on the OBS group of its
    // unit id, and a group; read, owned and updated.
    std::unique_ptr<CCockpit> loadPanel()
    {
        std::string text;
        for (const char* id : {"nav1", "nav2"})
            text += std::string("<gage>\nnavg\n<bgno>\n<unid>\n") + id + "\n<size>\n10\n10\n50\n50\n<obs_>\nknob.pbg\n0\n0\n"
                "5\n5\n" + id + "\n<endo>\n";
        // The group's text names no gauges; it has to find the two on the panel by itself.
        text += "<gage>\nogrp\n<bgno>\n<unid>\ngrp1\n<endo>\n";
        screen(640, 480);
        writePanel("navs.PNL", text);
        auto panel = std::make_unique<CCockpit>();
        panel->Init("navs.pnl", STag('main'));
        panel->Activate();
        panel->SetOwner(&mOwner);
        // Comes after SetOwner(), since the gauges reach the gages through the owner.
        panel->UpdateGauges();
        return panel;
    }
    // Builds the two-key sequence that SelectGauge() reads: the command's own key, then the key
    // that chooses. Key 2 chooses the first gauge and 3 the second.
    static void sequence(CKeySequence& keys, int32_t key)
    {
        const int32_t codes[2] = {*bindingCell(STag('aobs')), key};
        keys.SetSequence(2, codes);
    }
    // The focused gauge's "Increase Value", as its focus manager binds it.
    static void pressIncrease(CGauge& gauge)
    {
        CControlEvent* binding = gauge.GetFocusManager()->FindBinding(bindingCell(STag('ival')));
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next
        // check of the course.
        ASSERT_NE(binding, nullptr);
        gauge.InvokeBinding(*binding);
    }

    CNavigationGage mFirst, mSecond;
    cockpit_test::PanelOwner mOwner;
    std::vector<std::pair<uint32_t, CreationCallback>> mSaved;
    // Keys for the commands, as a key file binds them (set in SetUp).
    test_support::RestoredValue<int32_t> mIncreaseKey{*bindingCell(STag('ival'))};
    // These two are initialised when the fixture is constructed, before SetUp() changes the cells,
    // and they restore the old keys when it is destroyed, after TearDown().
    test_support::RestoredValue<int32_t> mSelectKey{*bindingCell(STag('aobs'))};
};

TEST_F(NavGaugeGroupTest, SelectObsThenTwoGivesTheSecondGaugeTheIncreaseKey)
{
    auto panel = loadPanel();
    auto& group = dynamic_cast<CNavGaugeGroup&>(*panel->FindGauge(STag('grp1')));
    CGauge* first = panel->FindGauge(STag('nav1'));
    CGauge* second = panel->FindGauge(STag('nav2'));
    ASSERT_EQ(group.GetFirstGauge(), first);
    ASSERT_EQ(group.GetSecondGauge(), second);
    // Different courses, so that a step on the wrong gage cannot go unnoticed.
    mFirst.SetObs(100);
    mSecond.SetObs(200);
    CKeySequence two;
    sequence(two, 3);
    group.SelectGauge(two);
    EXPECT_FALSE(first->HasFocus());
    ASSERT_TRUE(second->HasFocus());
    pressIncrease(*second);
    // The key adds three degrees to the focused gauge's gage and leaves the other as it was.
    EXPECT_EQ(mSecond.GetObs(), 203);
    EXPECT_EQ(mFirst.GetObs(), 100);
    CKeySequence one;
    sequence(one, 2);
    group.SelectGauge(one);
    EXPECT_TRUE(first->HasFocus());
    EXPECT_FALSE(second->HasFocus());
    pressIncrease(*first);
    EXPECT_EQ(mFirst.GetObs(), 103);
    // Another key chooses nobody.
    CKeySequence other;
    // Key 4 matches neither gauge. The focus stays where the last valid choice put it instead of
    // being cleared.
    sequence(other, 4);
    group.SelectGauge(other);
    EXPECT_TRUE(first->HasFocus());
}

} // namespace

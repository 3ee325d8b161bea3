// The multifunction navigation display's knobs, page steps, source labels
// and distance texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "avionics/glass/collins_mnd.h"
#include "foundation/time/frame_time.h"
#include "glass_fixture.h"
#include "support/restored_value.h"
#include "sim/vehicle_fakes.h"

namespace {

using glass_test::TestMND;
using test_support::RestoredValue;

// Stations are placed by multiplying nautical miles by this factor, and distances read back in
// feet are divided by it, so the expected values stay in miles.
constexpr double kFeetPerMile = 6076.0;
constexpr double kMndDegree = 3.1415926535898 / 180.0;

// The smaller turn from one angle to another, radians.
double turnBetween(double a, double b)
{
    // The remainder lies between minus and plus half a turn, so angles either side of north
    // compare as close: 350 and 10 degrees differ by 340, which becomes -20 and then 20. A plain
    // difference would fail for a bearing just under a full turn.
    const double turn = std::remainder(a - b, 2.0 * 3.1415926535898);
    return std::fabs(turn);
}

// A panel whose heading bug the knobs turn.
using HeadingBugPanel = glass_test::SelectionPanel;

// A new display starts on the DME page. Stepping forward from it wraps to page 0, and stepping
// back from 0 wraps to 3, so both ends of the range are crossed.
TEST(CollinsMND, PagesStepRoundFromTheDmePage)
{
    TestMND mnd;
    EXPECT_EQ(mnd.GetMode(), CCollinsMND::MODE_DME);
    mnd.NextMode();
    EXPECT_EQ(mnd.GetMode(), 0);
    mnd.PreviousMode();
    EXPECT_EQ(mnd.GetMode(), 3);
    mnd.PreviousMode();
    EXPECT_EQ(mnd.GetMode(), 2);
}

TEST(CollinsMND, CourseAndHeadingKnobsWrapAndRepeatOnTheHsiPages)
{
    // Both knobs keep their value within 0 to 359. 355 + 10 = 365 becomes 5, 3 - 5 = -2 becomes
    // 358, and 359 + 1 becomes 0 rather than 360. Pages 0 and 1 are the two HSI pages, where the
    // knobs turn values instead of toggling sources.
    const struct {
        int mode;
        int from;
        int step;
        bool up;
        int expected;
    } cases[] = {
        {0, 355, 10, true, 5}, {0, 3, 5, false, 358}, {1, 0, 1, false, 359}, {1, 359, 1, true, 0}, {0, 180, 10, true, 190},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " + " : " - ") << c.step);
        TestMND mnd;
        HeadingBugPanel panel;
        mnd.SetPanel(&panel);
        mnd.SetMode(c.mode);
        mnd.SetCourse(c.from);
        // The bug starts at the same angle as the course, so one expected value serves both knobs.
        panel.bug = c.from;
        // The return value tells the caller whether the knob repeats: 1 here, where it turns an
        // angle, and 0 on the RMI and DME pages, where it toggles a source.
        EXPECT_EQ(c.up ? mnd.CourseKnobUp(c.step) : mnd.CourseKnobDown(c.step), 1);
        EXPECT_EQ(mnd.GetCourse(), c.expected);
        EXPECT_EQ(c.up ? mnd.HeadingKnobUp(c.step) : mnd.HeadingKnobDown(c.step), 1);
        EXPECT_EQ(panel.bug, c.expected);
    }
    // Without a panel the heading knob turns nothing but still repeats.
    TestMND alone;
    alone.SetMode(0);
    EXPECT_EQ(alone.HeadingKnobUp(5), 1);
}

TEST(CollinsMND, KnobsToggleSourcesOnceOnTheRmiAndDmePages)
{
    TestMND mnd;
    mnd.SetMode(CCollinsMND::MODE_RMI);
    // The first turn already gives ADF1, so source A starts on VOR1. The third turn shows that
    // there are just two choices and that the toggle comes back round.
    const std::vector<std::string> rmiA = {"ADF1", "VOR1", "ADF1"};
    for (const std::string& name : rmiA) {
        EXPECT_EQ(mnd.HeadingKnobUp(1), 0);
        EXPECT_EQ(mnd.GetRmiSourceAName(), name);
    }
    // Source B is toggled with the down knob where A used the up knob: with two choices the
    // direction makes no difference.
    const std::vector<std::string> rmiB = {"ADF2", "VOR2"};
    for (const std::string& name : rmiB) {
        EXPECT_EQ(mnd.CourseKnobDown(1), 0);
        EXPECT_EQ(mnd.GetRmiSourceBName(), name);
    }
    // The DME page keeps its own sources. RMI source A was left on ADF1, so a shared setting would
    // turn to VOR1 here, but the first turn on this page gives ADF1.
    mnd.SetMode(CCollinsMND::MODE_DME);
    EXPECT_EQ(mnd.HeadingKnobDown(1), 0);
    EXPECT_STREQ(mnd.GetDmeSourceAName(), "ADF1");
    EXPECT_EQ(mnd.CourseKnobUp(1), 0);
    EXPECT_STREQ(mnd.GetDmeSourceBName(), "ADF2");
    EXPECT_EQ(mnd.CourseKnobUp(1), 0);
    EXPECT_STREQ(mnd.GetDmeSourceBName(), "VOR2");
    // The course is untouched by the toggles.
    EXPECT_EQ(mnd.GetCourse(), 0);
}

TEST(CollinsMND, HsiSourceOutsideTheTableIsReportedAndLabelsNothing)
{
    // Nothing reads this object by name. It has to be alive while the setters run so that a failed
    // check lands in the list that failed() returns.
    vehicle_test::RecordingChecks checks;
    TestMND mnd;
    const struct {
        int source;
        const char* label;
    } cases[] = {{0, "VOR1"}, {1, "VOR2"}, {2, "LOC1"}, {3, ""}, {-1, ""}};
    // An index outside the table has to give an empty string and not a null pointer, because
    // EXPECT_STREQ treats the two as different.
    for (const auto& c : cases) {
        mnd.SetHsiSource(c.source);
        EXPECT_STREQ(mnd.GetHsiSourceName(), c.label) << c.source;
    }
    // Both 3 and -1 lie outside the table, yet the list holds a single entry, the one for the
    // upper bound.
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"enumMode < MODE_HSI_COUNT"});
}

TEST(CollinsMND, DistancesAreHeldAndPrintedPerPage)
{
    // The HSI text rounds to a tenth and is held at 800.0, so 9.97 prints as 10.0. The DME text
    // always fills three characters: it is held at 799, cuts 42.7 to 42 and pads it on the left.
    // Small distances keep a tenth there, but 9.97 already prints as a whole 9, so the change
    // comes somewhere above 5.4 and below 10.
    const struct {
        float miles;
        const char* hsi;
        const char* dme;
    } cases[] = {
        {1000.0f, "800.0 NM", "799"}, {42.7f, "42.7 NM", " 42"}, {5.4f, "5.4 NM", "5.4"},
        {9.97f, "10.0 NM", "  9"},    {150.0f, "150.0 NM", "150"}, {0.0f, "0.0 NM", "0.0"},
    };
    for (const auto& c : cases) {
        char hsi[32], dme[32];
        // Both formatters take feet and are given the size of the buffer they write to.
        CCollinsMND::FormatHsiDistance(c.miles * 6076.0f, hsi, sizeof hsi);
        CCollinsMND::FormatDmeDistance(c.miles * 6076.0f, dme, sizeof dme);
        EXPECT_STREQ(hsi, c.hsi) << c.miles;
        EXPECT_STREQ(dme, c.dme) << c.miles;
    }
}

TEST(CollinsMND, WithoutRadiosTheHsiKeepsItsCourseArrowAndTheOtherPagesHidePointers)
{
    // Pages 0 and 1 are the HSI pages and show pointer 1 even with no radio linked; pages 2 and 3
    // hide it. The HSI label follows the page only on the first two, and on the others it stays at
    // VOR1.
    const struct {
        int mode;
        int pointer1;
        int pointer2;
        const char* hsiLabel;
    } cases[] = {{0, 1, 0, "VOR1"}, {1, 1, 0, "VOR2"}, {2, 0, 0, "VOR1"}, {3, 0, 0, "VOR1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TestMND mnd;
        mnd.SetMode(c.mode);
        mnd.SetCourse(90);
        // Pointer 2 is cleared first, so a 1 afterwards could only come from the frame itself.
        mnd.ShowPointer2(0);
        mnd.AdvanceClock();
        EXPECT_EQ(mnd.IsPointer1Shown(), c.pointer1);
        EXPECT_EQ(mnd.IsPointer2Shown(), c.pointer2);
        EXPECT_STREQ(mnd.GetHsiSourceName(), c.hsiLabel);
        EXPECT_EQ(mnd.GetIdentA(), "");
        EXPECT_EQ(mnd.HasDmeA(), 0);
        if (c.mode <= 1) {
            // No radio: a valid FROM indication, the course arrow at the course.
            EXPECT_EQ(mnd.IsToFromValid(), 1);
            EXPECT_EQ(mnd.IsToFlag(), 0);
            // The course of 90 degrees is expected in radians, a quarter turn.
            EXPECT_NEAR(mnd.GetPointer1Bearing(), 1.5707963f, 1e-6f);
        }
    }
}

// A vehicle heading north whose radios the test tunes: NAV1 to a VOR-DME
// 42.7 nm north, NAV2 to a VOR without DME 10 nm east, ADF1 to a beacon
// south; ADF2 holds nothing.
class MNDRadioTest : public ::testing::Test {
protected:
    MNDRadioTest()
    {
        // The clock is set to zero only after savedFrameTime_ has been initialised, so the earlier
        // value is already kept for restoring.
        gFrameTime = 0;
        CVehicle& vehicle = *rig.vehicle;
        vehicle.SetPosition(kHere);
        rig.nav[0].station = north.get();
        rig.nav[1].station = east.get();
        rig.adf[0].station = south.get();
        // The localizer stands 3 nm north with a course of 0, which puts the vehicle on its
        // centreline and in front of it.
        localizer->SetPosition(kHere.OffsetBy(SVector(0.0, 0.0, 3.0 * kFeetPerMile)));
        localizer->SetCourse(0.0);
        display = std::make_unique<TestMND>();
        // The owner has to be set before Connect, which looks for the radios in the owning
        // vehicle.
        display->SetOwner(&vehicle);
        display->Connect();
        display->SetWarmUpClock(15.0f);
    }
    // The destructor body runs before any member is destroyed, so the display lets go of the
    // vehicle while both still exist.
    ~MNDRadioTest() override { display->SetOwner(nullptr); }

    static inline const SPosition kHere{144000.0, -266400.0, 3000.0};
    // This must stay a member with an initialiser: a copy taken in the constructor body after the
    // assignment would save zero.
    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    glass_test::RadioVehicle rig;
    // The last two arguments are the offsets east and north in feet, so a negative last value lies
    // south. These initialisers run before the constructor body, which hands the raw pointers to
    // the radios; the fixture remains the owner.
    std::unique_ptr<CNavaid> north = glass_test::station("ABC", 0x11, kHere, 0.0, 42.7 * kFeetPerMile);
    std::unique_ptr<CNavaid> east = glass_test::station("XYZ", 0x01, kHere, 10.0 * kFeetPerMile, 0.0);
    std::unique_ptr<CNavaid> south = glass_test::station("NB", 0x01, kHere, 0.0, -5.0 * kFeetPerMile);
    std::unique_ptr<CILS> localizer = std::make_unique<CILS>();
    std::unique_ptr<TestMND> display;
};

TEST_F(MNDRadioTest, ConnectFindsTheVehiclesRadios)
{
    // The display numbers its radios from 1 while the rig's arrays start at 0. ADF2 is linked
    // although it receives no station.
    EXPECT_EQ(display->GetNav(1), &rig.nav[0]);
    EXPECT_EQ(display->GetNav(2), &rig.nav[1]);
    EXPECT_EQ(display->GetAdf(1), &rig.adf[0]);
    EXPECT_EQ(display->GetAdf(2), &rig.adf[1]);
}

TEST_F(MNDRadioTest, EachPageReadsItsStations)
{
    // The DME and RMI pages take station A from NAV1 and B from NAV2. An HSI page reads only its
    // own radio, shows the selected course of 20 instead of a bearing, and leaves pointer 2 off.
    // NAV2's station has no DME, yet its 10 miles are still available as a distance.
    const struct {
        int mode;
        const char* identA;
        int dmeA;
        double milesA;
        double bearingA;  // degrees; the HSI's is its course
        int pointer2;
        const char* identB;
        double bearingB;
    } cases[] = {
        {CCollinsMND::MODE_DME, "ABC", 1, 42.7, 0.0, 1, "XYZ", 90.0},
        {CCollinsMND::MODE_RMI, "ABC", 1, 42.7, 0.0, 1, "XYZ", 90.0},
        {CCollinsMND::MODE_HSI_NAV1, "ABC", 1, 42.7, 20.0, 0, "", 0.0},
        {CCollinsMND::MODE_HSI_NAV2, "XYZ", 0, 10.0, 20.0, 0, "", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        display->SetMode(c.mode);
        display->SetCourse(20);
        // With pointer 2 switched off beforehand, the DME and RMI pages have to turn it on again
        // themselves.
        display->ShowPointer2(0);
        display->AdvanceClock();
        EXPECT_EQ(display->GetIdentA(), c.identA);
        EXPECT_EQ(display->HasDmeA(), c.dmeA);
        EXPECT_NEAR(display->GetDistanceA() / kFeetPerMile, c.milesA, 0.05);
        // The vehicle heads north, so a bearing from the nose and one from north are equal, and
        // this table cannot tell them apart.
        EXPECT_NEAR(turnBetween(display->GetPointer1Bearing(), c.bearingA * kMndDegree), 0.0, 0.01);
        EXPECT_EQ(display->IsPointer1Shown(), 1);
        EXPECT_EQ(display->IsPointer2Shown(), c.pointer2);
        if (c.mode == CCollinsMND::MODE_DME) {
            char text[32];
            CCollinsMND::FormatDmeDistance(display->GetDistanceA(), text, sizeof text);
            EXPECT_STREQ(text, " 42");
        }
        // The HSI rows carry only placeholders for station B, so they stop here.
        if (!c.pointer2) continue;
        EXPECT_EQ(display->GetIdentB(), c.identB);
        EXPECT_EQ(display->HasDmeB(), 0);
        EXPECT_NEAR(turnBetween(display->GetPointer2Bearing(), c.bearingB * kMndDegree), 0.0, 0.01);
    }
    // The second knob of the DME page turns station B to the empty ADF2.
    display->SetMode(CCollinsMND::MODE_DME);
    display->CourseKnobUp(1);
    display->AdvanceClock();
    EXPECT_EQ(display->IsPointer2Shown(), 0);
    EXPECT_EQ(display->GetIdentB(), "");
}

TEST_F(MNDRadioTest, ALocalizerOnTheFirstRadioTurnsTheHsiIntoLoc1)
{
    // Only a localizer on the first radio, seen on the first HSI page, changes the label. On the
    // second radio it leaves VOR2 as it is, and the last row shows that the first page returns to
    // VOR1 once its radio holds a VOR again.
    const struct {
        int mode;
        int radio;
        const char* label;
    } cases[] = {
        {CCollinsMND::MODE_HSI_NAV1, 0, "LOC1"},
        {CCollinsMND::MODE_HSI_NAV2, 1, "VOR2"},
        {CCollinsMND::MODE_HSI_NAV1, 1, "VOR1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        rig.nav[c.radio].station = localizer.get();
        // A tuned localizer is set in both fields, as the radio's station and as its localizer,
        // and both are put back after each case.
        rig.nav[c.radio].localizer = localizer.get();
        display->SetMode(c.mode);
        display->AdvanceClock();
        EXPECT_STREQ(display->GetHsiSourceName(), c.label);
        if (c.radio == 0 && c.mode == CCollinsMND::MODE_HSI_NAV1) {
            // On the localizer's course 3 nm before it: solved, not flagged.
            EXPECT_EQ(display->IsToFromValid(), 1);
            EXPECT_EQ(display->IsToFlag(), 1);
        }
        rig.nav[c.radio].station = c.radio == 0 ? north.get() : east.get();
        rig.nav[c.radio].localizer = nullptr;
    }
}

TEST_F(MNDRadioTest, TheHeadingBugFollowsThePanelTheShortWayRound)
{
    // The offset is the bug less the heading, brought within half a turn and cut to whole degrees.
    // 10 - 350 = -340 becomes 20, 200 - 10 = 190 becomes -170, while exactly 180 stays positive.
    // 45 - 30.5 gives 14; cutting the heading to 30 first would give 15. 2000000000 leaves 200
    // after whole turns, which becomes -160.
    const struct {
        int bug;
        double heading;
        double offset;
    } cases[] = {{40, 30.0, 10.0}, {10, 350.0, 20.0}, {350, 10.0, -20.0}, {0, 0.0, 0.0}, {200, 10.0, -170.0},
                 {190, 10.0, 180.0}, {45, 30.5, 14.0}, {2000000000, 0.0, -160.0}};
    HeadingBugPanel panel;
    display->SetMode(CCollinsMND::MODE_HSI_NAV1);
    display->AdvanceClock();
    EXPECT_EQ(display->IsHeadingBugShown(), 0);
    display->SetPanel(&panel);
    for (const auto& c : cases) {
        panel.bug = c.bug;
        rig.vehicle->SetAngles(SVector(0.0, c.heading * kMndDegree, 0.0));
        display->AdvanceClock();
        EXPECT_EQ(display->IsHeadingBugShown(), 1);
        EXPECT_NEAR(display->GetHeadingBugOffset(), c.offset * kMndDegree, 1e-5) << c.bug << " " << c.heading;
    }
    // Without the panel the bug keeps its last state.
    display->SetPanel(nullptr);
    display->AdvanceClock();
    EXPECT_EQ(display->IsHeadingBugShown(), 1);
}

// The same display drawn into a 160-pixel frame.
class MNDDrawTest : public MNDRadioTest {
protected:
    MNDDrawTest()
    {
        // A display made while the fonts exist copies them.
        display = std::make_unique<TestMND>();
        // The new display starts without the base fixture's set-up, so owner, links and warm-up
        // clock are all given again.
        display->SetOwner(rig.vehicle.get());
        display->Connect();
        display->setRect(0, 0, 160, 160);
        display->SetWarmUpClock(15.0f);
    }
    // The first frame sets the rose's size, the second draws with it.
    void draw()
    {
        display->AdvanceClock();
        display->Draw();
        // Clearing between the two draws means the pixels counted belong to the second frame
        // alone.
        frame.clear();
        display->Draw();
    }

    RestoredValue<SGlassBlinkClock> savedBlink_{gGlassBlinkClock};
    // These members are built after the base constructor has made its display, which is why the
    // constructor body makes another. They are also destroyed before the base destructor runs, so
    // the display outlives them.
    glass_test::GlassFonts fonts_;
    glass_test::GlassFrame frame{160, 160, 32};
};

TEST_F(MNDDrawTest, TheGlideSlopeScaleShowsOnTheLocalizerPageOnly)
{
    // The localizer is tuned in every row, so the page and the radio decide. The middle row is 79
    // and the height 160, so the dots lie 16 and 32 rows away: 63 and 47 above, 95 and 111 below.
    const struct {
        int mode;
        int radio;
        bool scale;
    } cases[] = {
        {CCollinsMND::MODE_HSI_NAV1, 0, true},
        {CCollinsMND::MODE_HSI_NAV2, 1, false},
        {CCollinsMND::MODE_RMI, 0, false},
        {CCollinsMND::MODE_DME, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        rig.nav[c.radio].station = localizer.get();
        rig.nav[c.radio].localizer = localizer.get();
        display->SetMode(c.mode);
        draw();
        EXPECT_EQ(display->IsGlideslopeShown(), c.scale);
        // The dots at height / 10 and / 5 above and below the middle.
        for (int y : {63, 47, 95, 111}) EXPECT_EQ(frame.lit(155, y), c.scale) << y;
        rig.nav[c.radio].station = c.radio == 0 ? north.get() : east.get();
        rig.nav[c.radio].localizer = nullptr;
    }
}

TEST_F(MNDDrawTest, TheToFromTriangleTurnsWithTheHeadingUpRose)
{
    // Heading east on course east: the course points up. Its triangle lies
    // just above the centre for a station ahead (TO) and just below for one
    // behind (FROM), beside the aircraft symbol's wings.
    auto west = glass_test::station("WST", 0x01, kHere, -10.0 * kFeetPerMile, 0.0);
    rig.vehicle->SetAngles(SVector(0.0, 90.0 * kMndDegree, 0.0));
    display->SetMode(CCollinsMND::MODE_HSI_NAV1);
    display->SetCourse(90);
    const struct {
        CNavaid* station;
        int to;
    } cases[] = {{east.get(), 1}, {west.get(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        rig.nav[0].station = c.station;
        draw();
        ASSERT_EQ(display->IsToFlag(), c.to);
        // Each sum takes two small boxes left and right of the centre column, over rows 75 to 78
        // for TO and 82 to 85 for FROM. The gap between the boxes keeps the middle columns out of
        // the count.
        const int above = frame.litIn(69, 75, 73, 78) + frame.litIn(87, 75, 91, 78);
        const int below = frame.litIn(69, 82, 73, 85) + frame.litIn(87, 82, 91, 85);
        EXPECT_EQ(above > 0, c.to == 1);
        EXPECT_EQ(below > 0, c.to == 0);
    }
    // The west station is local to this test, so the radio must stop pointing at it before it is
    // destroyed.
    rig.nav[0].station = north.get();
}

TEST_F(MNDDrawTest, TheHeadingBugIsDrawnWhileAPanelIsLinked)
{
    display->SetMode(CCollinsMND::MODE_HSI_NAV1);
    // The count without a bug is the baseline, since other markings may light pixels in this box.
    // Its middle, near (144, 44), lies 64 right of and 36 above the centre, about 61 degrees from
    // straight up.
    draw();
    // Sixty degrees right of the heading, just outside the rose.
    const int without = frame.litIn(136, 36, 152, 52);
    HeadingBugPanel panel;
    panel.bug = 60;
    display->SetPanel(&panel);
    draw();
    EXPECT_GT(frame.litIn(136, 36, 152, 52), without + 10);
}

TEST_F(MNDDrawTest, NothingIsDrawnBeforeSetUpOrWithoutPower)
{
    vehicle_test::RecordingChecks checks;
    // This display has a rectangle and a finished warm-up like the fixture's; what it lacks is an
    // owner and Connect. Two draws leave a single entry in the list of failed checks.
    TestMND fresh;
    fresh.setRect(0, 0, 160, 160);
    fresh.SetWarmUpClock(15.0f);
    fresh.Draw();
    fresh.Draw();
    EXPECT_EQ(frame.litIn(0, 0, 159, 159), 0);
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"initializeFlag"});

    display->SetCircuitState(0);
    display->Update(0.1);
    // The warm-up clock is set after Update in both halves, so the circuit state alone accounts
    // for the dark frame and the lit one.
    display->SetWarmUpClock(15.0f);
    draw();
    EXPECT_EQ(frame.litIn(0, 0, 159, 159), 0);
    display->SetCircuitState(1);
    display->Update(0.1);
    display->SetWarmUpClock(15.0f);
    draw();
    EXPECT_GT(frame.litIn(0, 0, 159, 159), 300);
}

}  // namespace

// The Collins navigation display's data: the bounded formats, the checked
// mode setters, the heading bug, the course pointer on a navigation radio
// (TO/FROM, a localizer turning the course selector) and on a GPS leg, and
// the source labels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "avionics/glass/collins_nd.h"
#include "avionics/radar/weather_radar.h"
#include "avionics_fixture.h"
#include "avionics/radio/gps_navigation_source.h"
#include "collins_fakes.h"
#include "foundation/objects/type_registry.h"
#include "sim/navigation/segment.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle_fakes.h"
#include "systems/cabin/radio_panels.h"

namespace {

using namespace collins_test;

class CollinsNDTest : public ::testing::Test {
protected:
    CollinsNDTest()
    {
        nd.SetOwner(vehicle.get());
        nd.LinkGage(&gage);
        // Positions are given as north, east and height. At zero latitude the tests can use one
        // seconds-per-mile factor for offsets in both directions.
        vehicle->SetPosition(SPosition(0.0, 0.0, 3000.0));
    }
    // The display is detached in the destructor body, while the vehicle member still exists.
    ~CollinsNDTest() override { nd.SetOwner(nullptr); }
    // The heading is the second component of the angles and is stored in radians.
    void heading(double degrees) { vehicle->SetAngles(SVector(0.0, degrees * kCollinsRadiansPerDegree, 0.0)); }

    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
    CNavigationGage gage;
    LinkedND nd;
};

TEST(CollinsND, FormatsStopAtBothEnds)
{
    LinkedND nd;
    // The format stays within 0 to 2 and does not wrap: a step back at 0 and a step on at 2 both
    // change nothing.
    const struct {
        bool next;
        int format;
    } steps[] = {{false, 0}, {true, 1}, {true, 2}, {true, 2}, {false, 1}, {false, 0}, {false, 0}};
    for (const auto& s : steps) {
        if (s.next) nd.NextFormat();
        else nd.PreviousFormat();
        EXPECT_EQ(nd.GetFormat(), s.format);
    }
}

TEST(CollinsND, ModeSettersReportTheirBoundsAndTheBearingModeShowsItsPointer)
{
    vehicle_test::RecordingChecks checks;
    LinkedND nd;
    // Setting the bearing mode also switches pointer 2, on for a source and off for
    // MODE_COURSE_OFF.
    nd.SetBearingMode(CCollinsND::MODE_COURSE_ADF);
    EXPECT_EQ(nd.IsPointer2Shown(), 1);
    nd.SetBearingMode(CCollinsND::MODE_COURSE_OFF);
    EXPECT_EQ(nd.IsPointer2Shown(), 0);
    nd.SetCourseMode(CCollinsND::MODE_COURSE_MLS);
    // Out-of-range modes are reported and dropped: the course mode stays on MLS and the bearing
    // mode on OFF.
    nd.SetCourseMode(6);
    nd.SetCourseMode(-1);
    nd.SetBearingMode(6);
    EXPECT_EQ(nd.GetCourseMode(), CCollinsND::MODE_COURSE_MLS);
    EXPECT_EQ(nd.GetBearingMode(), CCollinsND::MODE_COURSE_OFF);
    nd.SetCourseSource(3);
    nd.SetDeviationMode(3);
    nd.SetDeviationMode(-1);
    // Six bad calls leave four entries, each text once and in the order in which it first failed.
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(),
              (std::vector<std::string>{"enumMode < MODE_COURSE_COUNT", "enumMode >= 0",
                                        "enumSource < MODE_COURSE_SOURCE_COUNT", "enumMode < MODE_DEV_COUNT"}));
}

TEST_F(CollinsNDTest, TheHeadingBugIsTheBugLessTheHeadingTruncated)
{
    heading(100.7);
    nd.AdvanceClock();
    // Without a panel the bug is hidden and reads 0, while the heading readout still works and
    // drops the fraction.
    EXPECT_EQ(nd.IsHeadingBugShown(), 0);
    EXPECT_EQ(nd.GetHeadingBug(), 0);
    EXPECT_EQ(nd.GetHeadingReadout(), 100);
    ModePanel panel;
    // The difference is cut toward zero and not brought within half a turn: 90 - 100.7 = -10.7
    // gives -10, 110 - 100.7 = 9.3 gives 9, and 0 - 359.5 stays at -359 instead of becoming a
    // small turn right.
    const struct {
        int32_t bug;
        double heading;
        int32_t offset;
    } cases[] = {{90, 100.7, -10}, {110, 100.7, 9}, {0, 359.5, -359}, {180, 0.0, 180}};
    nd.LinkPanel(&panel);
    for (const auto& c : cases) {
        panel.bug = c.bug;
        heading(c.heading);
        nd.AdvanceClock();
        EXPECT_EQ(nd.IsHeadingBugShown(), 1);
        EXPECT_EQ(nd.GetHeadingBugOffset(), c.offset) << c.bug << " at " << c.heading;
    }
    // The display passes the new bug on to the linked panel, which holds the value.
    nd.SetHeadingBug(45);
    EXPECT_EQ(panel.bug, 45);
}

TEST_F(CollinsNDTest, ToAndFromFollowTheSelectedCourseOnARadio)
{
    HoldingNavRadio radio;
    auto navaid = collins_test::navaidOfType(0x11);
    navaid->SetPosition(SPosition(10.0 * kCollinsSecondsPerMile, 0.0, 0.0));
    radio.Hold(std::move(navaid));
    nd.LinkNavs(&radio, nullptr);
    nd.SetCourseMode(CCollinsND::MODE_COURSE_VOR1);
    // The station is due north, and 1 means TO, 2 FROM. A course of 20 is 20 degrees off the
    // bearing to the station and gives TO; 200 is 160 degrees off and gives FROM.
    const struct {
        int32_t course;
        int32_t toFrom;
    } cases[] = {{0, 1}, {180, 2}, {20, 1}, {200, 2}};
    for (const auto& c : cases) {
        gage.SetObs(c.course);
        nd.AdvanceClock();
        EXPECT_EQ(nd.GetToFrom(), c.toFrom) << c.course;
        EXPECT_EQ(nd.GetDeviationMode(), CCollinsND::MODE_DEV_ANG);
        // The 3000 feet of height would add only about 0.01 mile to a slant distance, well within
        // the tolerance.
        EXPECT_NEAR(nd.GetDistance() / 6076.0f, 10.0f, 0.1f);
    }
    // Course mode VOR2 runs no update: what the last frame found stays.
    nd.LinkNavs(nullptr, &radio);
    nd.SetCourseMode(CCollinsND::MODE_COURSE_VOR2);
    nd.AdvanceClock();
    // The last radio frame gave TO, but here the flag is 0 and the ident is empty; the distance is
    // what stays.
    EXPECT_EQ(nd.GetToFrom(), 0);
    EXPECT_EQ(nd.GetCourseIdent(), "");
    EXPECT_NEAR(nd.GetDistance() / 6076.0f, 10.0f, 0.1f);
}

TEST_F(CollinsNDTest, ALocalizerTurnsTheCourseSelectorEveryFrame)
{
    HoldingNavRadio radio;
    nd.LinkNavs(&radio, nullptr);
    nd.SetCourseMode(CCollinsND::MODE_COURSE_VOR1);
    nd.SetBearingMode(CCollinsND::MODE_COURSE_VOR1);
    // The selected course is the localizer's course less the variation, wrapped and then cut to
    // whole degrees. 95 + 3 = 98, and 359.5 + 1 = 360.5 becomes 0. 10 - 12.5 = -2.5 becomes 357.5
    // and then 357; cutting before wrapping would give 358.
    const struct {
        double course;
        float variation;
        int32_t selected;
    } cases[] = {{95.0, -3.0f, 98}, {359.5, -1.0f, 0}, {10.0, 12.5f, 357}, {271.9, 0.0f, 271}};
    for (const auto& c : cases) {
        radio.HoldLocalizer(c.course, c.variation);
        // The selector is moved away before each frame, so every case shows that the frame itself
        // sets it.
        gage.SetObs(123);
        nd.AdvanceClock();
        EXPECT_EQ(gage.GetObs(), c.selected) << c.course;
        EXPECT_EQ(nd.CourseSourceLabel(), "LOC1");
        EXPECT_EQ(nd.BearingSourceLabel(), "LOC1");
    }
}

TEST_F(CollinsNDTest, AGpsLegDeviatesOverFiveMilesAndAlertsAtFullScale)
{
    LegGps gps;
    // A leg due north along the meridian; the aircraft east of it.
    gps.leg = std::make_unique<CSegment>(SPosition(0.0, 0.0, 0.0), SPosition(30.0 * kCollinsSecondsPerMile, 0.0, 0.0));
    nd.LinkGps(&gps);
    nd.SetCourseMode(CCollinsND::MODE_COURSE_WPT);
    // Full scale is 5 miles, or 30380 feet. 30319 feet gives 0.998 and no alert, while 6 miles is
    // held at exactly 1 and raises it, hence the zero tolerance in those rows.
    const struct {
        double milesEast;
        float deviation;
        float tolerance;
        int alert;
    } cases[] = {{6.0, 1.0f, 0.0f, 1}, {30319.0 / 6076.0, 0.998f, 0.002f, 0}, {-6.0, -1.0f, 0.0f, 1}, {0.0, 0.0f, 0.001f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.milesEast);
        vehicle->SetPosition(SPosition(0.0, c.milesEast * kCollinsSecondsPerMile, 3000.0));
        nd.AdvanceClock();
        // Only the size is compared here; the sign is covered below, where 2 miles to either side
        // gives 2 / 5 = 0.4 in opposite directions.
        EXPECT_NEAR(std::fabs(nd.GetDeviation()), std::fabs(c.deviation), c.tolerance);
        EXPECT_EQ(nd.IsDeviationAlert(), c.alert);
        EXPECT_EQ(nd.GetDeviationMode(), CCollinsND::MODE_DEV_XTK);
        EXPECT_EQ(nd.GetCourseSource(), CCollinsND::MODE_COURSE_SOURCE_WPT);
        EXPECT_EQ(nd.GetCourseIdent(), "KAPA");
        EXPECT_EQ(gage.GetObs(), 0);
    }
    // Opposite sides deviate opposite ways.
    vehicle->SetPosition(SPosition(0.0, 2.0 * kCollinsSecondsPerMile, 3000.0));
    nd.AdvanceClock();
    const float east = nd.GetDeviation();
    vehicle->SetPosition(SPosition(0.0, -2.0 * kCollinsSecondsPerMile, 3000.0));
    nd.AdvanceClock();
    EXPECT_NEAR(nd.GetDeviation(), -east, 0.01f);
    EXPECT_NEAR(std::fabs(east), 0.4f, 0.01f);
    // An unpowered receiver or one without a leg changes nothing more.
    gps.leg.reset();
    nd.AdvanceClock();
    EXPECT_EQ(nd.GetCourseIdent(), "");
    EXPECT_NEAR(nd.GetDeviation(), -east, 0.01f);
}

TEST(CollinsND, SourceLabelsNameTheRadioAndTheDisplaysUnit)
{
    // VOR labels carry the radio's number whatever the unit, so VOR1 stays VOR1 on unit 2. The
    // other labels follow the display's unit, but unit 3 still reads MLS2, so the number is not
    // simply printed. A waypoint source reads FMS as a course and WPT as a bearing.
    const struct {
        int mode;
        int32_t unit;
        const char* course;
        const char* bearing;
    } cases[] = {
        {CCollinsND::MODE_COURSE_VOR1, 2, "VOR1", "VOR1"}, {CCollinsND::MODE_COURSE_VOR2, 1, "VOR2", "VOR2"},
        {CCollinsND::MODE_COURSE_WPT, 1, "FMS1", "WPT1"},  {CCollinsND::MODE_COURSE_WPT, 2, "FMS2", "WPT2"},
        {CCollinsND::MODE_COURSE_ADF, 2, "ADF2", "ADF2"},  {CCollinsND::MODE_COURSE_MLS, 3, "MLS2", "MLS2"},
        {CCollinsND::MODE_COURSE_OFF, 1, "", ""},
    };
    for (const auto& c : cases) {
        LinkedND nd;
        nd.SetUnit(c.unit);
        nd.SetCourseMode(c.mode);
        nd.SetBearingMode(c.mode);
        EXPECT_EQ(nd.CourseSourceLabel(), c.course) << c.mode << " unit " << c.unit;
        EXPECT_EQ(nd.BearingSourceLabel(), c.bearing) << c.mode << " unit " << c.unit;
    }
}

}  // namespace

namespace {

TEST(CollinsNDLinks, TheFourAddressesAndTheRadiosAreLinkedFromTheVehicleFile)
{
    using namespace avionics_test;
    AvionicsVehicle aircraft;
    // The creator has to be registered before the vehicle file is read, so that its appl entry
    // becomes a ModePanel and the cast further down succeeds.
    setTypeCreator('subs', 'appl', &createModePanel);
    // Each address names the unit identifier that one of the subsystems below declares, such as
    // APP1 for the panel.
    const std::string links = linkAddress("ap__", "APP1", "OTHER") + linkAddress("obs_", "OBS1", "GAUGE") +
        linkAddress("gyro", "DG01", "GAUGE") + linkAddress("wrdr", "WXR1", "OTHER");
    // The order here fixes the indexes used below: elec is 0, the radios 1 to 3, the panel 4, the
    // course gauge 5, the gyro 6, the radar 7 and the display 8. An entry added in between shifts
    // those after it.
    aircraft.read("<elec>\nelec\n<bgno>\n" + subsystem("navi", "<uNum>\n1\n") + subsystem("navi", "<uNum>\n2\n") +
        subsystem("adfr", "<uNum>\n2\n") + subsystem("appl", "<unId>\nAPP1\n") +
        subsystem("navg", "<unId>\nOBS1\n") + subsystem("gyro", "<unId>\nDG01\n") +
        subsystem("wrdr", "<unId>\nWXR1\n") + subsystem("cnvd", "<uNum>\n2\n" + links) + "<endo>\n" +
        managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2) + radioEntry("rdio", "adfr", 2)));
    aircraft.systems()->Initialize();
    auto* nd = aircraft.subsystem<CCollinsND>(8);
    ASSERT_NE(nd, nullptr);
    // The linked radar paints its picture without texts of its own.
    ASSERT_NE(nd->GetWeatherRadar(), nullptr);
    EXPECT_EQ(nd->GetWeatherRadar(), aircraft.subsystem<CWeatherRadar>(7));
    EXPECT_EQ(nd->GetWeatherRadar()->noText, 1);
    EXPECT_EQ(nd->GetHeadingBug(), 0);
    // The bug is changed on the panel after linking, which shows that the display reads it from
    // there on each call.
    dynamic_cast<ModePanel*>(aircraft.subsystem<CSubsystem>(4))->bug = 77;
    EXPECT_EQ(nd->GetHeadingBug(), 77);
    // 400 wraps to 40, and the value is found in the linked gauge as well as through the display.
    nd->SetSelectedCourse(400);
    EXPECT_EQ(aircraft.subsystem<CNavigationGage>(5)->GetObs(), 40);
    EXPECT_EQ(nd->GetSelectedCourse(), 40);
    // The bearing pointer on ADF reads the direction finder of the
    // display's own unit.
    nd->SetBearingMode(CCollinsND::MODE_COURSE_ADF);
    EXPECT_EQ(nd->BearingSourceLabel(), "ADF2");
}

}  // namespace

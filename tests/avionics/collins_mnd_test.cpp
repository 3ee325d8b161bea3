// The multifunction navigation display's knobs, page steps, source labels
// and distance texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avionics/glass/collins_mnd.h"
#include "sim/vehicle_fakes.h"

namespace {

// The display with the autopilot panel the test gives it.
class TestMND : public CCollinsMND {
public:
    void SetPanel(CAutopilotPanelRole* p) { panel = p; }
    void SetMode(int m) { mode = m; }
    void SetCourse(int c) { course = c; }
};

class HeadingBugPanel : public CAutopilotPanelRole {
public:
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return bug; }
    void SetHeadingBug(int32_t degrees) override { bug = degrees; }
    double GetSelectedAltitude() override { return 0.0; }
    void SetSelectedAltitude(double) override { }
    double GetSelectedVerticalSpeed() override { return 0.0; }
    void SetSelectedVerticalSpeed(double) override { }
    int32_t bug = 0;
};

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
        panel.bug = c.from;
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
    const std::vector<std::string> rmiA = {"ADF1", "VOR1", "ADF1"};
    for (const std::string& name : rmiA) {
        EXPECT_EQ(mnd.HeadingKnobUp(1), 0);
        EXPECT_EQ(mnd.GetRmiSourceAName(), name);
    }
    const std::vector<std::string> rmiB = {"ADF2", "VOR2"};
    for (const std::string& name : rmiB) {
        EXPECT_EQ(mnd.CourseKnobDown(1), 0);
        EXPECT_EQ(mnd.GetRmiSourceBName(), name);
    }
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
    vehicle_test::RecordingChecks checks;
    TestMND mnd;
    const struct {
        int source;
        const char* label;
    } cases[] = {{0, "VOR1"}, {1, "VOR2"}, {2, "LOC1"}, {3, ""}, {-1, ""}};
    for (const auto& c : cases) {
        mnd.SetHsiSource(c.source);
        EXPECT_STREQ(mnd.GetHsiSourceName(), c.label) << c.source;
    }
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"enumMode < MODE_HSI_COUNT"});
}

TEST(CollinsMND, DistancesAreHeldAndPrintedPerPage)
{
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
        CCollinsMND::FormatHsiDistance(c.miles * 6076.0f, hsi, sizeof hsi);
        CCollinsMND::FormatDmeDistance(c.miles * 6076.0f, dme, sizeof dme);
        EXPECT_STREQ(hsi, c.hsi) << c.miles;
        EXPECT_STREQ(dme, c.dme) << c.miles;
    }
}

TEST(CollinsMND, WithoutRadiosTheHsiKeepsItsCourseArrowAndTheOtherPagesHidePointers)
{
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
            EXPECT_NEAR(mnd.GetPointer1Bearing(), 1.5707963f, 1e-6f);
        }
    }
}

}  // namespace

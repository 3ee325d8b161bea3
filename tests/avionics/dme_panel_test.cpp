// The DME heads in an aircraft with two navigation receivers: the slant
// range, closure speed and time measured every 2 s, the read-outs, the hold
// modes, the switch, the messages and the streams.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "avionics/radio/dme_panel.h"
#include "avionics/radio/nav_radio.h"
#include "avionics_fixture.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation_fixture.h"

namespace {

using namespace avionics_test;
using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::navaidRecord;

// SPosition takes arc-seconds, with longitude counted eastward from 0 to 360 degrees. So 82.85 W
// is written (360 - 82.85) x 3600 = 997740.
constexpr double kArcSecondsPerDegree = 3600.0;

// Owner is deduced apart from Panel because a pointer to an inherited method has the base class in
// its type. With one parameter, a read-out declared in a base would not match the derived panel.
template <class Panel, class Owner> std::string text(Panel& panel, void (Owner::*readOut)(VRKStr&))
{
    // The starting text tells a read-out that leaves its argument alone ("unchanged") from one
    // that writes an empty string.
    VRKStr out("unchanged");
    (panel.*readOut)(out);
    return out.getText();
}

// An aircraft with navigation receivers 1 and 2 and a DME head (subsystem 3),
// over the navigation data of the test.
class DMEPanelTest : public nav_test::NavigationTest {
protected:
    // The initializer of `previous` has saved the old global before this body replaces it, and the
    // destructor puts it back.
    DMEPanelTest() { gNavDataManager = &navigation; }
    ~DMEPanelTest() override { gNavDataManager = previous; }

    // The returned panel belongs to `craft`, so the next load() leaves it dangling, as it does the
    // pointers from nav().
    template <class Panel> Panel* load(const char* type, const std::string& items = "")
    {
        // A fresh aircraft; the last one puts its hooks back first.
        craft.reset();
        // Assignment alone would build the new aircraft before destroying the old one, which is
        // why the reset above comes first.
        craft = std::make_unique<AvionicsVehicle>();
        // The order of the entries fixes the indexes used below: receivers at 1 and 2, the panel
        // under test at 3.
        craft->read("<elec>\nelec\n<bgno>\n" + subsystem("navi", "<uNum>\n1\n") + subsystem("navi", "<uNum>\n2\n") +
            subsystem(type, items) + "<endo>\n" +
            managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2)));
        craft->vehicle->SetPosition(position);
        craft->systems()->Initialize();
        return craft->subsystem<Panel>(3);
    }
    CNavRadio* nav(int32_t position) { return craft->subsystem<CNavRadio>(position); }
    // Where the aircraft is, now and after the next load.
    void place(double latitude, double longitude, double altitude)
    {
        position = SPosition(latitude, longitude, altitude);
        if (craft) craft->vehicle->SetPosition(position);
    }
    // The worked station: 40 N 83 W at 0 ft on 113.3 MHz.
    void addStation(const char* identifier = "XYZ", double frequency = 113.3, int32_t type = 0x11)
    {
        navigation.GetNavaids().add(navaidRecord(identifier, frequency, kLatitude, kLongitude, type));
    }
    // Updates in steps up to the time; returns the time reached.
    template <class Panel> double run(Panel& panel, double from, double to, double step)
    {
        // The small tolerance keeps rounding in the summed time from dropping the last step. From
        // 0 to 2.5 by 0.5 gives five updates, and the returned time is where the next run() can
        // start.
        double t = from;
        while (t + step <= to + 1e-9) {
            panel.Update(step);
            t += step;
        }
        return t;
    }

    CNavDataManager* previous = gNavDataManager;
    CNavDataManager navigation;
    // Declared after `navigation`, so it is destroyed first, while the navigation data still
    // exist.
    std::unique_ptr<AvionicsVehicle> craft;
    SPosition position {kLatitude, kLongitude, 0.0};
};

// The first case shows that height counts. 16919.204 m is 55509.2 ft over the ground, or 9.14 nm,
// which would read 09.1. With 8000 ft of height the slant range is about 56083 ft, or 9.23 nm,
// hence 09.2.
TEST_F(DMEPanelTest, TheSlantRangeCountsTheHeightAboveTheStation)
{
    struct Case {
        const char* name;
        double latitude, longitude, altitude;
        const char* distance;
    };
    // The distance over the ground of the first case, 16919.204 m, is what
    // PROJ's geod gives on a sphere of 6076 x 60 x 180 / pi ft.
    const Case cases[] = {
        {"north-east at 8000 ft", 40.1 * kArcSecondsPerDegree, (360.0 - 82.85) * kArcSecondsPerDegree, 8000.0,
            "09.2"},
        {"overhead at 6076 ft", kLatitude, kLongitude, 6076.0, "01.0"},
        {"ten miles north at 0 ft", nav_test::northOf(60760.0), kLongitude, 0.0, "10.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The navigation data outlive the aircraft, so without this the stations of earlier cases
        // would pile up.
        navigation.GetNavaids().deleteElements();
        addStation();
        auto* panel = load<CDMEPanel>("dmep");
        ASSERT_NE(panel, nullptr);
        place(c.latitude, c.longitude, c.altitude);
        ASSERT_EQ(nav(1)->SetFrequency(113.3), 113.3);
        run(*panel, 0.0, 2.5, 0.5);
        EXPECT_EQ(text(*panel, &CDMEPanel::GetDistanceText), c.distance);
    }
    // Checks the program's own ground distance against the outside figure, turned from metres into
    // feet, to within 0.1 ft.
    EXPECT_NEAR(SPosition(kLatitude, kLongitude, 0.0)
                    .DistanceTo(SPosition(40.1 * kArcSecondsPerDegree, (360.0 - 82.85) * kArcSecondsPerDegree, 0.0)),
        16919.204 / 0.3048, 0.1);
}

// Closure speed is the change of slant range between two measurements, so the first one can give a
// distance but neither speed nor time. Distance is slant here too: 60760 ft north and 6000 ft up
// make 61055.53 ft.
TEST_F(DMEPanelTest, SpeedAndTimeComeFromTheSecondMeasurement)
{
    addStation();
    auto* panel = load<CDMEPanel>("dmep");
    ASSERT_NE(panel, nullptr);
    place(nav_test::northOf(60760.0), kLongitude, 6000.0);
    ASSERT_EQ(nav(1)->SetFrequency(113.3), 113.3);
    // Not above 2 s: nothing measured.
    double t = run(*panel, 0.0, 2.0, 0.5);
    EXPECT_EQ(text(*panel, &CDMEPanel::GetDistanceText), "---");
    t = run(*panel, t, 2.5, 0.5);
    EXPECT_NEAR(panel->GetMeasurement().distance, 61055.53, 0.05);
    EXPECT_EQ(text(*panel, &CDMEPanel::GetDistanceText), "10.0");
    EXPECT_EQ(text(*panel, &CDMEPanel::GetSpeedText), "---");
    EXPECT_EQ(text(*panel, &CDMEPanel::GetTimeText), "--");
    // 400 ft farther south by 4.5 s.
    place(nav_test::northOf(60360.0), kLongitude, 6000.0);
    t = run(*panel, t, 4.5, 0.5);
    EXPECT_NEAR(panel->GetMeasurement().distance, 60657.48, 0.05);
    // (61055.53 - 60657.48) / 2 s = 199.03 ft/s. That is 117.9 knots, cut to 117, and 60657.48 /
    // 199.03 is about 305 s, shown as 5 whole minutes.
    EXPECT_NEAR(panel->GetMeasurement().groundSpeed, 199.03, 0.01);
    EXPECT_EQ(text(*panel, &CDMEPanel::GetSpeedText), "117");
    EXPECT_EQ(text(*panel, &CDMEPanel::GetTimeText), "05");
    // Standing still: no closure, no time.
    run(*panel, t, 6.5, 0.5);
    EXPECT_EQ(text(*panel, &CDMEPanel::GetSpeedText), "000");
    EXPECT_EQ(text(*panel, &CDMEPanel::GetTimeText), "--");
    // One measurement per update, however long.
    panel->Update(60.0);
    // A measurement takes 2 s off the timer and keeps the rest. The earlier runs each ended with
    // 0.5 s left over, so 0.5 + 60 - 2 = 58.5. A loop that caught up on the backlog would leave
    // far less.
    EXPECT_NEAR(panel->GetMeasurement().timer, 58.5f, 1e-4);
}

// The receiver is tuned while the aircraft is 1 nm from the station, and the aircraft is moved
// before the first update. The out-of-range case therefore starts from a station that was already
// tuned.
TEST_F(DMEPanelTest, NoDMEOrNoRangeLosesTheReading)
{
    struct Case {
        const char* name;
        int32_t type;
        double feetNorth;
    };
    const Case cases[] = {
        {"a VOR without DME", 0x01, 60760.0},
        {"out of range", 0x11, 101.0 * 6076.0},
        {"a TACAN (0x04) in range", 0x04, 60760.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        navigation.GetNavaids().deleteElements();
        addStation("XYZ", 113.3, c.type);
        auto* panel = load<CDMEPanel>("dmep");
        // Measured from near, then from where the case puts it.
        place(nav_test::northOf(6076.0), kLongitude, 3000.0);
        ASSERT_EQ(nav(1)->SetFrequency(113.3), 113.3);
        place(nav_test::northOf(c.feetNorth), kLongitude, 3000.0);
        run(*panel, 0.0, 2.5, 0.5);
        // Of the three rows, the TACAN alone is expected to give a distance.
        const bool measured = c.type == 0x04;
        EXPECT_EQ(text(*panel, &CDMEPanel::GetDistanceText) != "---", measured);
        // This holds for the TACAN row as well: 2.5 s allows a single measurement, and -1 marks a
        // speed not yet known.
        EXPECT_EQ(panel->GetMeasurement().groundSpeed, -1.0f);
    }
}

// Formats bare measurements, so no aircraft or navigation data are needed.
TEST(DMEReadOuts, TheTableOfTexts)
{
    struct Case {
        float distance, groundSpeed, timeToStation;
        const char* distanceText;
        const char* speedText;
        const char* timeText;
    };
    const float nm = 6076.0f;
    // The rows sit on both sides of the limits. Distance has one rounded decimal below 100 nm and
    // whole miles, cut off, from there up to 1000. The form is chosen before rounding, so 99.96
    // reads 100.0 while 100 reads 100. Speed is blanked from 1000 ft/s and time from 6000 s;
    // 999.99 ft/s is 592.5 knots, cut to 592. Negative values, NaN and infinity give dashes.
    const Case cases[] = {
        {100.0f * nm, 999.99f, 5999.9f, "100", "592", "99"},
        {99.96f * nm, 1000.0f, 6000.0f, "100.0", "---", "--"},
        {99.94f * nm, 0.0f, 59.0f, "99.9", "000", "00"},
        {1000.0f * nm, 100.0f, 60.0f, "---", "059", "01"},
        {999.9f * nm, -1.0f, -1.0f, "999", "---", "--"},
        {0.0f, NAN, NAN, "00.0", "---", "--"},
        {-1.0f, INFINITY, INFINITY, "---", "---", "--"},
        {NAN, 12.0f, 0.0f, "---", "007", "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distanceText);
        CDMEMeasurement m;
        m.distance = c.distance;
        m.groundSpeed = c.groundSpeed;
        m.timeToStation = c.timeToStation;
        VRKStr out;
        m.FormatDistance(out);
        EXPECT_STREQ(out.getText(), c.distanceText);
        m.FormatSpeed(out);
        EXPECT_STREQ(out.getText(), c.speedText);
        m.FormatTime(out);
        EXPECT_STREQ(out.getText(), c.timeText);
    }
}

// HOLD lies between NAV 1 and NAV 2 on the knob, but a step stops there only if the panel has the
// hold item and the caller allows it. Otherwise the knob goes straight across.
TEST_F(DMEPanelTest, TheKnobEntersHoldOnlyWhereThePanelHasIt)
{
    struct Case {
        const char* items;
        int32_t holdAllowed;
        int32_t afterRight;
    };
    const Case cases[] = {{"", 1, CDMEPanel::kModeNav2}, {"<hold>\n", 0, CDMEPanel::kModeNav2},
        {"<hold>\n", 1, CDMEPanel::kModeHold}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.items) + std::to_string(c.holdAllowed));
        auto* panel = load<CDMEPanel>("dmep", c.items);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->GetRadio(), nav(1));
        panel->StepTowardNav2(c.holdAllowed);
        EXPECT_EQ(panel->GetMode(), c.afterRight);
        // From HOLD this moves on to NAV 2; in the other two cases the knob is already at that end
        // and stays there.
        panel->StepTowardNav2(c.holdAllowed);
        EXPECT_EQ(panel->GetMode(), CDMEPanel::kModeNav2);
        EXPECT_EQ(panel->GetRadio(), nav(2));
        panel->StepTowardNav1(c.holdAllowed);
        EXPECT_EQ(panel->GetMode(), c.afterRight == CDMEPanel::kModeHold ? CDMEPanel::kModeHold : CDMEPanel::kModeNav1);
    }
    // A message still sets HOLD on a panel without it.
    addStation();
    place(nav_test::northOf(60760.0), kLongitude, 6000.0);
    auto* panel = load<CDMEPanel>("dmep");
    ASSERT_EQ(nav(1)->SetFrequency(113.3), 113.3);
    // The panel takes a message that names its hardware type and a data tag, and returns 1 when it
    // has handled it. This path does not ask for the hold item that the knob needs.
    EventMessage message;
    message.SetUser(EventMessage::HARDWARE, HW::OTHER);
    message.SetUser(EventMessage::DATATAG, 'mode');
    message.SetInt(CDMEPanel::kModeHold);
    EXPECT_EQ(panel->ReceiveMessage('setd', 'dmep', &message), 1);
    EXPECT_EQ(panel->GetMode(), CDMEPanel::kModeHold);
    // In HOLD the head follows no receiver; the held station takes its place as the source of
    // measurements.
    EXPECT_EQ(panel->GetRadio(), nullptr);
    ASSERT_NE(panel->GetHeldStation(), nullptr);
    // HOLD set again keeps its station.
    EXPECT_EQ(panel->ReceiveMessage('setd', 'dmep', &message), 1);
    ASSERT_NE(panel->GetHeldStation(), nullptr);
    // The held station is measured after the radio lost it.
    nav(1)->SetFrequency(110.0);
    // The test data have no station on 110.0, so a distance here can come only from the held one.
    run(*panel, 0.0, 2.5, 0.5);
    EXPECT_EQ(text(*panel, &CDMEPanel::GetDistanceText), "10.0");
    EventMessage ask;
    ask.SetUser(EventMessage::HARDWARE, HW::OTHER);
    ask.SetUser(EventMessage::DATATAG, 'mode');
    EXPECT_EQ(panel->ReceiveMessage('getd', 'dmep', &ask), 1);
    int32_t mode = 0;
    EXPECT_TRUE(ask.GetInt(mode));
    EXPECT_EQ(mode, CDMEPanel::kModeHold);
    // Not its hardware type, not its unit: refused.
    ask.SetUser(EventMessage::HARDWARE, HW::RADIO);
    EXPECT_EQ(panel->ReceiveMessage('getd', 'dmep', &ask), 0);
    // The hardware type is put right again first, so that the unit number alone is the cause of
    // the second refusal.
    ask.SetUser(EventMessage::HARDWARE, HW::OTHER);
    ask.SetUser(EventMessage::UNIT, 2);
    EXPECT_EQ(panel->ReceiveMessage('getd', 'dmep', &ask), 0);
}

// Two stations tell the sources apart. XYZ is 10 nm from the aircraft and ABC about 5 nm, so the
// distance shows whether the head is still on the held station or on what NAV 1 is tuned to now.
TEST_F(DMEPanelTest, TheSecondHeadHoldsTheStationOfNav1WhileNav1IsRetuned)
{
    addStation("XYZ", 113.3);
    navigation.GetNavaids().add(navaidRecord("ABC", 110.2, nav_test::northOf(30380.0), kLongitude));
    place(nav_test::northOf(60760.0), kLongitude, 6000.0);
    auto* panel = load<CDME2Panel>("dme2", "<hold>\n<sel_>\n3\n");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetNav1(), nav(1));
    ASSERT_EQ(panel->GetNav2(), nav(2));
    ASSERT_EQ(nav(1)->SetFrequency(113.3), 113.3);
    // One step from NAV 1 enters the first hold and captures XYZ, so this has to come before the
    // receiver is retuned.
    panel->StepMode(1);
    ASSERT_EQ(panel->GetMode(), CDME2Panel::kModeHold1);
    ASSERT_EQ(panel->GetRadio(), nullptr);
    // No measurement yet: the identifier is not shown.
    EXPECT_EQ(text(*panel, &CDME2Panel::GetSelectText), "unchanged");
    ASSERT_EQ(nav(1)->SetFrequency(110.2), 110.2);
    run(*panel, 0.0, 2.5, 0.5);
    EXPECT_EQ(text(*panel, &CDME2Panel::GetDistanceText), "10.0");
    EXPECT_EQ(text(*panel, &CDME2Panel::GetSelectText), "XYZ");
    EXPECT_EQ(text(*panel, &CDME2Panel::GetIdentText), "XYZ");
    // Back to NAV 1: its station now, and no identifier.
    panel->StepMode(1);
    panel->StepMode(1);
    panel->StepMode(1);
    ASSERT_EQ(panel->GetMode(), CDME2Panel::kModeNav1);
    // The receiver has been on 110.2 all along. ABC is 30380 ft away and 6000 ft below, a slant
    // range of about 30967 ft or 5.10 nm.
    run(*panel, 2.5, 5.0, 0.5);
    EXPECT_EQ(text(*panel, &CDME2Panel::GetDistanceText), "05.1");
    // Outside the hold modes the identifier read-out writes nothing, so the starting text remains.
    EXPECT_EQ(text(*panel, &CDME2Panel::GetSelectText), "unchanged");
}

// With hold allowed the knob cycles 1, 2, 3, 4 and wraps; without it, it skips the holds at 2 and
// 4. These panels are loaded without the hold item, yet they still enter hold: unlike on the first
// head, the argument alone decides.
TEST_F(DMEPanelTest, TheSecondHeadsKnobWithAndWithoutHold)
{
    struct Case {
        int32_t holdAllowed;
        int32_t sequence[4];
    };
    const Case cases[] = {{1, {2, 3, 4, 1}}, {0, {3, 1, 3, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdAllowed);
        auto* panel = load<CDME2Panel>("dme2");
        for (int32_t expected : c.sequence) {
            panel->StepMode(c.holdAllowed);
            EXPECT_EQ(panel->GetMode(), expected);
            EXPECT_EQ(panel->GetRadio(), expected == 1 ? nav(1) : expected == 3 ? nav(2) : nullptr);
        }
    }
    auto* panel = load<CDME2Panel>("dme2");
    // The selector starts at 1, so three steps bring it round to its start.
    const int32_t selects[] = {2, 3, 1};
    for (int32_t expected : selects) {
        panel->StepSelect();
        EXPECT_EQ(panel->GetSelect(), expected);
    }
}

// Switching off freezes the head without resetting it: mode, selection and the running timer are
// kept, while knobs and updates have no effect.
TEST_F(DMEPanelTest, SwitchedOffTheSecondHeadIsDarkAndStill)
{
    addStation();
    place(nav_test::northOf(60760.0), kLongitude, 6000.0);
    auto* panel = load<CDME2Panel>("dme2");
    ASSERT_EQ(nav(1)->SetFrequency(113.3), 113.3);
    // Stops short of the 2 s mark, leaving 1.5 s in the timer to be found again after the switch
    // is back on.
    run(*panel, 0.0, 1.5, 0.5);
    panel->TogglePower();
    ASSERT_FALSE(panel->IsActive());
    using CReadOut = void (CDME2Panel::*)(VRKStr&);
    const CReadOut readOuts[] = {&CDME2Panel::GetDistanceText, &CDME2Panel::GetSelectText, &CDME2Panel::GetSpeedText,
        &CDME2Panel::GetTimeText, &CDME2Panel::GetIdentText};
    // A dark read-out must overwrite its argument with an empty string; one that merely returned
    // would give "unchanged".
    for (CReadOut readOut : readOuts)
        EXPECT_EQ(text(*panel, readOut), "");
    panel->StepMode(1);
    panel->StepSelect();
    EXPECT_EQ(panel->GetMode(), CDME2Panel::kModeNav1);
    EXPECT_EQ(panel->GetSelect(), CDME2Panel::kSelectSpeed);
    run(*panel, 0.0, 10.0, 0.5);
    EXPECT_EQ(panel->GetMeasurement().timer, 1.5f);
    EXPECT_LT(panel->GetMeasurement().distance, 0.0f);
    panel->TogglePower();
    EXPECT_TRUE(panel->IsActive());
    // The kept 1.5 s and this 1 s make 2.5 s, enough for a measurement at once. A timer cleared by
    // the switch would still show dashes.
    panel->Update(1.0);
    EXPECT_EQ(text(*panel, &CDME2Panel::GetDistanceText), "10.0");
    // Without power from its circuit the head is dark whatever its switch.
    panel->SetCircuitState(0);
    EXPECT_EQ(text(*panel, &CDME2Panel::GetDistanceText), "");
}

TEST_F(DMEPanelTest, ACloneKeepsTheReadOutAndItsOwnHeldStation)
{
    addStation();
    place(nav_test::northOf(60760.0), kLongitude, 6000.0);
    auto* panel = load<CDME2Panel>("dme2", "<hold>\n<sel_>\n2\n");
    ASSERT_EQ(nav(1)->SetFrequency(113.3), 113.3);
    // The station is captured from NAV 1 here, so the receiver must already be tuned.
    panel->SetMode(CDME2Panel::kModeHold1);
    // Clone() hands over a raw pointer that the caller owns.
    std::unique_ptr<CSubsystem> copy(panel->Clone());
    auto* clone = dynamic_cast<CDME2Panel*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSelect(), CDME2Panel::kSelectTime);
    EXPECT_EQ(clone->GetMode(), CDME2Panel::kModeHold1);
    EXPECT_TRUE(clone->HasHold());
    ASSERT_NE(clone->GetHeldStation(), nullptr);
    // A different object with the same identifier shows that the station was copied, not shared,
    // so neither head depends on how long the other lives.
    EXPECT_NE(clone->GetHeldStation(), panel->GetHeldStation());
    EXPECT_STREQ(clone->GetHeldStation()->GetIdentifier().getText(), "XYZ");
    // The copy borrows no radio of the original's aircraft.
    EXPECT_EQ(clone->GetRadioManager(), nullptr);
    EXPECT_EQ(clone->GetNav1(), nullptr);
}

} // namespace

// The primary flight display's data: the mode names, the decision height
// from the knobs and the messages, the V-speed selection, the autopilot
// annunciations, the beacon lamps, the navigation deviation symbol, the
// unit-2 links and the digit font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "avionics_fixture.h"
#include "collins_fakes.h"
#include "foundation/objects/event_message.h"
#include "foundation/objects/type_registry.h"
#include "shell/startup/sample_data.h"
#include "sim/vehicle_fakes.h"
#include "support/temp_folder.h"

namespace {

using namespace collins_test;

// A message to the display's address with a data tag and a value.
int32_t sendToPfd(CCollinsPFD& pfd, int32_t id, uint32_t datum, int32_t value, int* handled = nullptr)
{
    // Each call builds a fresh message stamped with unit 0, hardware OTHER and the data tag. The
    // display must already carry the id 'PFD1', so tests that send messages call SetUnitId first.
    EventMessage message(nullptr);
    message.SetUser(EventMessage::UNIT, 0);
    message.SetUser(EventMessage::HARDWARE, HW::OTHER);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
    message.SetInt(value);
    // The return value tells whether the display took the message. It leaves through the optional
    // pointer, because the function's own result is the integer carried by the message.
    const int result = pfd.ReceiveMessage(id, 'PFD1', &message);
    if (handled) *handled = result;
    // GetInt's own result is not looked at. The 'getd' callers send 0, so an expected answer other
    // than 0 has to come from the display.
    int32_t answer = 0;
    message.GetInt(answer);
    return answer;
}

// The names are compared with their padding, so "OFF " and " GS " must keep their blanks. The
// entry "COUNT" still answers at lateral 10 and vertical 14. One index further, and at negative
// ones, the answer is an empty string and not a null pointer.
TEST(CollinsPFD, ModeNamesKeepTheirBlanksAndAnswerNothingOutsideTheTables)
{
    const struct {
        bool lateral;
        int index;
        const char* name;
    } cases[] = {
        {true, 0, "OFF "}, {true, 2, "HDG "}, {true, 9, "FWPT"}, {true, 10, "COUNT"}, {true, 11, ""}, {true, -1, ""},
        {false, 0, "OFF "}, {false, 1, " GS "}, {false, 2, "PITCH"}, {false, 8, "ALTS CAP"}, {false, 13, "MACH"},
        {false, 14, "COUNT"}, {false, 15, ""}, {false, -3, ""}, {false, std::numeric_limits<int>::max(), ""},
    };
    for (const auto& c : cases) {
        const char* name = c.lateral ? CCollinsPFD::GetLateralModeName(c.index) : CCollinsPFD::GetVerticalModeName(c.index);
        EXPECT_STREQ(name, c.name) << (c.lateral ? "lateral " : "vertical ") << c.index;
    }
}

// A height outside 0 to 2500 is pulled to the nearer end by each route. The routes differ in one
// point: the setter and the knobs pass the held value to the altimeter, while the 'dh+_' and
// 'dh-_' messages change only the display.
TEST(CollinsPFD, DecisionHeightIsHeldInRangeWhateverTurnsIt)
{
    struct Case {
        const char* name;
        int32_t start;
        int how;  // 0 SetDecisionHeight, 1 'dh+_', 2 'dh-_', 3 knob up, 4 knob down
        int32_t value;
        int32_t stored;
        double told;  // -1: the altimeter is not told
    };
    // The two int limit rows have sums that do not fit in 32 bits: 2400 plus the largest int, and
    // 2400 minus the smallest. Both must end at 2500 and not wrap round to a negative height. One
    // knob step is 10, so 200 becomes 210.
    const Case cases[] = {
        {"below zero", 200, 0, -50, 0, 0.0},
        {"above the top", 200, 0, 3000, 2500, 2500.0},
        {"inside", 200, 0, 1234, 1234, 1234.0},
        {"message down past zero", 200, 2, 300, 0, -1.0},
        {"message up past the top", 2400, 1, 500, 2500, -1.0},
        {"message up near the int limit", 2400, 1, std::numeric_limits<int32_t>::max(), 2500, -1.0},
        {"message down near the int limit", 2400, 2, std::numeric_limits<int32_t>::min(), 2500, -1.0},
        {"a negative raise lowers", 2400, 1, -5000, 0, -1.0},
        {"knob up at the top", 2500, 3, 0, 2500, 2500.0},
        {"knob down at zero", 0, 4, 0, 0, 0.0},
        {"knob up", 200, 3, 0, 210, 210.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedPFD pfd;
        pfd.SetUnitId('PFD1');
        DecisionAltimeter altimeter;
        // The start height is set before the altimeter is linked, so the altimeter's call count
        // covers only the action under test.
        pfd.SetDecisionHeight(c.start);
        pfd.LinkAltimeter(&altimeter);
        int handled = 0;
        switch (c.how) {
        case 0: pfd.SetDecisionHeight(c.value); break;
        case 1: sendToPfd(pfd, 'setd', 'dh+_', c.value, &handled); break;
        case 2: sendToPfd(pfd, 'setd', 'dh-_', c.value, &handled); break;
        case 3: pfd.IncreaseDecisionHeight(); break;
        default: pfd.DecreaseDecisionHeight(); break;
        }
        EXPECT_EQ(pfd.GetDecisionHeight(), c.stored);
        // The message answer must agree with the getter, so both paths read the same held value.
        EXPECT_EQ(sendToPfd(pfd, 'getd', 'dh__', 0), c.stored);
        // A negative told value marks the message rows: the message must be taken and the
        // altimeter must see no call at all.
        if (c.told < 0.0) {
            EXPECT_EQ(handled, 1);
            EXPECT_EQ(altimeter.calls, 0);
        } else {
            // The altimeter is told even when the knob cannot move the height: at the top it hears
            // 2500 again, at the bottom 0.
            EXPECT_DOUBLE_EQ(altimeter.told, c.told);
        }
    }
}

// The switches read back as 0 or 1, so the 7 sent to 'fbar' is never answered as 7. The display
// starts with 'fbar' at 1 and a decision height of 200.
TEST(CollinsPFD, MessagesAnswerAndSetTheirValuesOnlyAtTheDisplaysAddress)
{
    LinkedPFD pfd;
    pfd.SetUnitId('PFD1');
    EXPECT_EQ(sendToPfd(pfd, 'getd', 'fbar', 0), 1);
    sendToPfd(pfd, 'setd', 'fbar', 7);
    EXPECT_EQ(sendToPfd(pfd, 'getd', 'fbar', 0), 1);
    sendToPfd(pfd, 'setd', 'fbar', 0);
    EXPECT_EQ(sendToPfd(pfd, 'getd', 'fbar', 0), 0);
    sendToPfd(pfd, 'setd', 'aoai', 1);
    EXPECT_EQ(sendToPfd(pfd, 'getd', 'aoai', 0), 1);
    // Another unit's message is not taken.
    EventMessage other(nullptr);
    // Apart from the unit number this is a valid raise by 100. Had it been taken, the height would
    // read 300 and not 200.
    other.SetUser(EventMessage::UNIT, 2);
    other.SetUser(EventMessage::HARDWARE, HW::OTHER);
    other.SetUser(EventMessage::DATATAG, static_cast<int32_t>('dh+_'));
    other.SetInt(100);
    EXPECT_EQ(pfd.ReceiveMessage('setd', 'PFD1', &other), 0);
    EXPECT_EQ(pfd.GetDecisionHeight(), 200);
}

// The selection is -1 when no speed is chosen, and the knob steps it through 0, 1, 2, 3 and back
// to 0. Update counts the ten seconds down. When they are over only the selection goes; the speeds
// set before are kept.
TEST(CollinsPFD, VSpeedSelectionStepsRoundAndEndsTenSecondsAfterTheLastKnob)
{
    LinkedPFD pfd;
    EXPECT_EQ(pfd.GetSelectedVSpeed(), -1);
    const int expected[] = {0, 1, 2, 3, 0};
    for (int bug : expected) {
        pfd.SelectNextVSpeed();
        EXPECT_EQ(pfd.GetSelectedVSpeed(), bug);
    }
    // 19 half seconds keep it, then a knob action restarts the ten seconds.
    for (int i = 0; i < 19; ++i) pfd.Update(0.5);
    EXPECT_EQ(pfd.GetSelectedVSpeed(), 0);
    // After 9.5 seconds only half a second is left. 501 is refused and the value stays 0, yet the
    // knob action still puts the timer back to 10.
    pfd.SetVSpeedValue(501.0f);
    EXPECT_FLOAT_EQ(pfd.GetVSpeedValue(), 0.0f);
    EXPECT_FLOAT_EQ(pfd.GetSelectionTimer(), 10.0f);
    pfd.SetVSpeedValue(-1.0f);
    EXPECT_FLOAT_EQ(pfd.GetVSpeedValue(), 0.0f);
    pfd.SetVSpeedValue(135.0f);
    EXPECT_FLOAT_EQ(pfd.GetVSpeedValue(), 135.0f);
    // Counted from the last knob action, 19 steps make 9.5 seconds and the selection holds. The
    // twentieth step lands on 10 and ends it.
    for (int i = 0; i < 19; ++i) pfd.Update(0.5);
    EXPECT_EQ(pfd.GetSelectedVSpeed(), 0);
    pfd.Update(0.5);
    EXPECT_EQ(pfd.GetSelectedVSpeed(), -1);
    EXPECT_FLOAT_EQ(pfd.GetSelectionTimer(), 0.0f);
    // Without a selection the bug knobs change nothing.
    pfd.SetVSpeedEnabled(0);
    // With no selection the getters answer 0, whatever the separate speeds hold.
    EXPECT_EQ(pfd.IsVSpeedEnabled(), 0);
    EXPECT_FLOAT_EQ(pfd.GetVSpeedValue(), 0.0f);
    // From -1 the next selection is speed 0 again. It is still enabled and still 135, so the
    // SetVSpeedEnabled(0) sent without a selection did not reach it.
    pfd.SelectNextVSpeed();
    EXPECT_EQ(pfd.IsVSpeedEnabled(), 1);
    EXPECT_FLOAT_EQ(pfd.GetVSpeedValue(), 135.0f);
}

// Setting a target starts the shared selection timer and passes the speed to the linked panel.
// Beginning an edit looks at that timer: while it runs the target is kept, and once it has run out
// the airspeed is copied in.
TEST(CollinsPFD, TargetSpeedEditCopiesTheAirspeedOnlyWhenNoTimerRuns)
{
    LinkedPFD pfd;
    ModePanel panel;
    pfd.Link(&panel, nullptr, &panel);
    pfd.SetTargetSpeed(180.0f);
    EXPECT_DOUBLE_EQ(panel.target, 180.0);
    // The timer runs: the edit keeps the target.
    pfd.BeginTargetSpeedEdit();
    EXPECT_FLOAT_EQ(pfd.GetTargetSpeed(), 180.0f);
    // Twenty half seconds use up the ten seconds, so the next edit begins with no timer running.
    for (int i = 0; i < 20; ++i) pfd.Update(0.5);
    // No owner: the airspeed reads 0.
    pfd.BeginTargetSpeedEdit();
    EXPECT_FLOAT_EQ(pfd.GetTargetSpeed(), 0.0f);
    // 600 is refused: the display keeps 0 and the panel keeps the 180 it was told earlier.
    // Beginning the edit did not change the panel's target either.
    pfd.SetTargetSpeed(600.0f);
    EXPECT_FLOAT_EQ(pfd.GetTargetSpeed(), 0.0f);
    EXPECT_DOUBLE_EQ(panel.target, 180.0);
    EXPECT_FLOAT_EQ(pfd.GetSelectionTimer(), 10.0f);
}

// Each row sets up a fake panel, lets the display read it once through AdvanceClock and compares
// the armed and active names of both axes. Names are compared rather than numbers, so a failure
// shows the annunciation itself.
TEST(CollinsPFD, AnnunciationsFollowThePanelsModes)
{
    struct Case {
        const char* name;
        // Mode tags and the values the panel gives for them. The value matters as well as the
        // presence: '_IAS' 1 gives "IAS " and 2 gives "MACH", and a negative '_FCS' selects the
        // FMS names.
        std::map<uint32_t, int32_t> modes;
        bool active;
        // With '_ARM' set and no '_FCS', 13 gives "LOC1" and 4 gives "VOR1".
        int32_t hold;
        // These flags decide between names when the tags leave a choice. With '_Dsc' set, pitch
        // gives "PITCH" and its absence "DES ". Capture gives "ALTS CAP" even though 'VS_S' is set
        // too.
        bool roll, pitch, capture, glide;
        const char* lateralArmed;
        const char* lateralActive;
        const char* verticalArmed;
        const char* verticalActive;
        // 1 in the rows for IAS, Mach and medium climb, where the panel's target speed is shown; 0
        // in the others.
        int32_t targetShown;
    };
    // The approach rows show a mode passing from armed to active. With '_Apr' and 'CPLD' set and a
    // glide receiver present, " GS " is armed; adding '__GS' turns the armed name to "OFF " and
    // makes " GS " the active one. An inactive panel gives "OFF " throughout, even with '_Hdg'
    // set.
    const Case cases[] = {
        {"inactive panel", {{'_Hdg', 1}, {'apOn', 1}, {'__YD', 1}, {'alrt', 1}}, false, 0, false, false, false, false,
         "OFF ", "OFF ", "OFF ", "OFF ", 0},
        {"heading", {{'_Hdg', 1}}, true, 0, false, false, false, false, "OFF ", "HDG ", "OFF ", "OFF ", 0},
        {"roll", {}, true, 0, true, false, false, false, "OFF ", "ROLL", "OFF ", "OFF ", 0},
        {"Mach hold", {{'_IAS', 2}}, true, 0, false, false, false, false, "OFF ", "OFF ", "OFF ", "MACH", 1},
        {"IAS hold", {{'_IAS', 1}}, true, 0, false, false, false, false, "OFF ", "OFF ", "OFF ", "IAS ", 1},
        {"medium climb", {{'clmb', 2}}, true, 0, false, false, false, false, "OFF ", "OFF ", "OFF ", "MCLM", 1},
        {"localizer armed", {{'_ARM', 1}}, true, 13, false, false, false, false, "LOC1", "OFF ", "OFF ", "OFF ", 0},
        {"VOR armed", {{'_ARM', 1}}, true, 4, false, false, false, false, "VOR1", "OFF ", "OFF ", "OFF ", 0},
        {"FMS armed", {{'_ARM', 1}, {'_FCS', -2}}, true, 13, false, false, false, false, "FHDG", "OFF ", "OFF ", "OFF ",
         0},
        {"FMS navigation", {{'_Nav', 1}, {'_FCS', -1}}, true, 4, false, false, false, false, "OFF ", "FWPT", "OFF ",
         "OFF ", 0},
        {"FMS navigation armed", {{'_Nav', 1}, {'_FCS', -1}, {'_ARM', 1}}, true, 0, false, false, false, false, "FHDG",
         "HDG ", "OFF ", "OFF ", 0},
        {"approach on a localizer", {{'_Apr', 1}, {'CPLD', 1}}, true, 13, false, false, false, true, "OFF ", "LOC1",
         " GS ", "OFF ", 0},
        {"glide slope captured", {{'_Apr', 1}, {'CPLD', 1}, {'__GS', 1}}, true, 13, false, false, false, true, "OFF ",
         "LOC1", "OFF ", " GS ", 0},
        {"capture before VS", {{'VS_S', 1}, {'AltS', 1}}, true, 0, false, false, true, false, "OFF ", "OFF ", "ALTS",
         "ALTS CAP", 0},
        {"VNAV", {{'Vnav', 1}}, true, 0, false, false, false, false, "OFF ", "OFF ", "VNAV", "VNAV", 0},
        {"pitch", {{'_Dsc', 1}}, true, 0, false, true, false, false, "OFF ", "OFF ", "OFF ", "PITCH", 0},
        {"descent", {{'_Dsc', 1}}, true, 0, false, false, false, false, "OFF ", "OFF ", "OFF ", "DES ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedPFD pfd;
        ModePanel panel;
        panel.modes = c.modes;
        panel.active = c.active;
        panel.hold = c.hold;
        panel.roll = c.roll;
        panel.pitch = c.pitch;
        panel.capture = c.capture;
        panel.glideReceiver = c.glide;
        // The target is 250 in each row, so a display that reads 0 has not copied it.
        panel.target = 250.0;
        pfd.Link(nullptr, &panel, &panel);
        pfd.AdvanceClock();
        EXPECT_STREQ(CCollinsPFD::GetLateralModeName(pfd.GetLateralArmed()), c.lateralArmed);
        EXPECT_STREQ(CCollinsPFD::GetLateralModeName(pfd.GetLateralActive()), c.lateralActive);
        EXPECT_STREQ(CCollinsPFD::GetVerticalModeName(pfd.GetVerticalArmed()), c.verticalArmed);
        EXPECT_STREQ(CCollinsPFD::GetVerticalModeName(pfd.GetVerticalActive()), c.verticalActive);
        EXPECT_EQ(pfd.IsTargetSpeedShown(), c.targetShown);
        EXPECT_FLOAT_EQ(pfd.GetTargetSpeed(), c.targetShown ? 250.0f : 0.0f);
    }
}

// An inactive panel takes away the autopilot and the modes, but the yaw damper and the altitude
// alert are still read from it.
TEST(CollinsPFD, AnInactivePanelStillReportsYawDamperAndAltitudeAlert)
{
    LinkedPFD pfd;
    ModePanel panel;
    panel.modes = {{'apOn', 1}, {'__YD', 1}, {'alrt', 1}, {'_Hdg', 1}};
    panel.fdPitch = 4.0;
    panel.fdRoll = -12.0;
    pfd.Link(&panel, nullptr, &panel);
    pfd.AdvanceClock();
    EXPECT_EQ(pfd.IsAutopilotEngaged(), 1);
    EXPECT_EQ(pfd.GetAutopilotSide(), 0);
    // The pitch command changes sign on its way to the display, 4 becoming -4, while the roll
    // command keeps its sign.
    EXPECT_FLOAT_EQ(pfd.GetFlightDirectorPitch(), -4.0f);
    EXPECT_FLOAT_EQ(pfd.GetFlightDirectorRoll(), -12.0f);
    // The tags 'apOn' and '_Hdg' stay at 1, so the zeros that follow come from the panel being
    // inactive and not from its modes.
    panel.active = false;
    pfd.AdvanceClock();
    EXPECT_EQ(pfd.IsAutopilotEngaged(), 0);
    EXPECT_EQ(pfd.GetLateralActive(), 0);
    EXPECT_EQ(pfd.IsYawDamper(), 1);
    EXPECT_EQ(pfd.IsAltitudeAlert(), 1);
    // Clearing the tags while the panel is inactive must put both annunciations out, so they
    // follow the panel and are not merely held from the last active frame.
    panel.modes['__YD'] = 0;
    panel.modes['alrt'] = 0;
    pfd.AdvanceClock();
    EXPECT_EQ(pfd.IsYawDamper(), 0);
    EXPECT_EQ(pfd.IsAltitudeAlert(), 0);
}

TEST(CollinsPFD, TheOuterMarkerWinsOverTheInnerAndTheInnerOverTheMiddle)
{
    const struct {
        bool outer, middle, inner;
        int32_t lit;
        const char* kind;
    } cases[] = {
        {true, false, true, 1, "OM"}, {false, true, true, 1, "IM"}, {false, true, false, 1, "MM"},
        {true, true, true, 1, "OM"},  {false, false, false, 0, ""},
    };
    // Indexed by the number GetBeaconKind returns, so the order here must match it: 0 outer, 1
    // middle, 2 inner.
    const char* const kinds[] = {"OM", "MM", "IM"};
    for (const auto& c : cases) {
        LinkedPFD pfd;
        MarkerAudioPanel audio;
        audio.outer = c.outer;
        audio.middle = c.middle;
        audio.inner = c.inner;
        pfd.LinkAudio(&audio);
        pfd.AdvanceClock();
        EXPECT_EQ(pfd.IsBeaconLit(), c.lit);
        // With no lamp lit the kind has no meaning and is not compared.
        if (c.lit) {
            EXPECT_STREQ(kinds[pfd.GetBeaconKind()], c.kind);
        }
    }
}

// The heights are compared with the display's starting decision height of 200. Exactly 200 alerts,
// and 200.5 does not, so the radio altitude must not be cut to a whole number before the
// comparison.
TEST(CollinsPFD, DecisionHeightAlertAtOrBelowTheHeight)
{
    const struct {
        double height;
        int32_t alert;
    } cases[] = {{199.0, 1}, {200.0, 1}, {200.5, 0}, {5000.0, 0}};
    for (const auto& c : cases) {
        LinkedPFD pfd;
        DecisionAltimeter altimeter;
        altimeter.radioAltitude = c.height;
        pfd.LinkAltimeter(&altimeter);
        pfd.AdvanceClock();
        EXPECT_EQ(pfd.IsDecisionHeightAlert(), c.alert) << c.height;
    }
}

// The type is a set of bits and the order of the tests on it matters. 8 | 1 | 64 gives symbol 2,
// so bit 8 decides before the others. 1 | 64 gives 1, and 64 alone gives 0.
TEST(CollinsPFD, TheNavaidsTypeBitsChooseTheDeviationSymbol)
{
    const struct {
        int32_t type;
        int32_t symbol;
    } cases[] = {{8 | 1 | 64, 2}, {1 | 64, 1}, {64, 0}, {2, 1}, {0x11, 1}};
    for (const auto& c : cases) {
        LinkedPFD pfd;
        HoldingNavRadio radio;
        radio.Hold(collins_test::navaidOfType(c.type));
        pfd.LinkNav(&radio);
        pfd.AdvanceClock();
        EXPECT_EQ(pfd.LateralSymbol(), c.symbol) << c.type;
    }
    // An unpowered radio gives no station: the symbol stays.
    LinkedPFD pfd;
    HoldingNavRadio radio;
    // Bit 8 gave symbol 2 above. Here the symbol must keep its starting value 1, and the deviation
    // must be marked as not valid.
    radio.Hold(collins_test::navaidOfType(8));
    radio.SetPowered(false);
    pfd.LinkNav(&radio);
    pfd.AdvanceClock();
    EXPECT_EQ(pfd.LateralSymbol(), 1);
    EXPECT_EQ(pfd.IsLateralDeviationValid(), 0);
}

// ---- the unit-2 side, linked from a vehicle file

TEST(CollinsPFDLinks, AUnitTwoDisplayUsesTheSecondUnitsAndNsysSwitchesItsRadio)
{
    using namespace avionics_test;
    AvionicsVehicle aircraft;
    // The creator must be registered before the vehicle file is read, so that the "appl" entries
    // are built as fake mode panels.
    setTypeCreator('subs', 'appl', &createModePanel);
    // The display is given links to both altimeters and both panels. Its <uNum> of 2 is what makes
    // it use the second of each pair.
    const std::string links = linkAddress("alt1", "ALT1", "GAUGE") + linkAddress("alt2", "ALT2", "GAUGE") +
        linkAddress("ap1_", "APP1", "OTHER") + linkAddress("ap2_", "APP2", "OTHER");
    // The order of the entries fixes the indexes used below. The electrical system is 0, the
    // navigation radios 1 and 2, the audio panels 3 and 4, the altimeters 5 and 6, the mode panels
    // 7 and 8, and the display 9.
    aircraft.read("<elec>\nelec\n<bgno>\n" + subsystem("navi", "<uNum>\n1\n") + subsystem("navi", "<uNum>\n2\n") +
        subsystem("adio", "<uNum>\n1\n") + subsystem("adio", "<uNum>\n2\n") + subsystem("alti", "<unId>\nALT1\n") +
        subsystem("alti", "<unId>\nALT2\n") + subsystem("appl", "<unId>\nAPP1\n") + subsystem("appl", "<unId>\nAPP2\n") +
        subsystem("cpfd", "<unId>\nPFD1\n<uNum>\n2\n" + links) + "<endo>\n" +
        managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2) + radioEntry("rdio", "adio", 1) +
            radioEntry("rdio", "adio", 2)));
    aircraft.systems()->Initialize();
    auto* pfd = aircraft.subsystem<CCollinsPFD>(9);
    ASSERT_NE(pfd, nullptr);
    EXPECT_EQ(pfd->GetCurrentNavRadio(), aircraft.subsystem<CNavRadio>(2));
    EXPECT_EQ(pfd->GetCurrentAudioPanel(), aircraft.subsystem<CAudioPanelRadio>(4));
    EXPECT_EQ(pfd->GetCurrentAltimeter(), aircraft.subsystem<CAltimeter>(6));
    // The panel is reached through its role interface, so the subsystem is cast across to it. A
    // failed cast would give null and could match a missing link, which the next check rules out.
    EXPECT_EQ(pfd->GetCurrentPanel(), dynamic_cast<CAutopilotPanelRole*>(aircraft.subsystem<CSubsystem>(8)));
    EXPECT_NE(pfd->GetCurrentPanel(), nullptr);
    EXPECT_EQ(sendToPfd(*pfd, 'getd', 'nsys', 0), 1);
    // 'nsys' reads 1 on the unit-2 display. Writing 0 moves it to the first navigation radio at
    // once, without another Initialize.
    sendToPfd(*pfd, 'setd', 'nsys', 0);
    EXPECT_EQ(pfd->GetCurrentNavRadio(), aircraft.subsystem<CNavRadio>(1));
    EXPECT_EQ(sendToPfd(*pfd, 'getd', 'nsys', 0), 0);
    // The knob tells the second altimeter.
    pfd->SetDecisionHeight(350);
    // The altimeter link has not followed 'nsys': the height still goes to the second altimeter.
    EXPECT_DOUBLE_EQ(aircraft.subsystem<CAltimeter>(6)->GetDecisionHeight(), 350.0);
}

// ---- the digit font

class DigitFontTest : public ::testing::Test {
protected:
    // A display initialised over art\pfdfont.raw of the given bytes (none:
    // no file).
    void load(const std::string* bytes)
    {
        // The file has to be there before Initialize, which is the call that loads the font.
        if (bytes) folder_.write("art/pfdfont.raw", *bytes);
        pfd_.Initialize();
    }
    // Whether every glyph is a solid block.
    bool allSolid()
    {
        for (int digit = 0; digit < 10; ++digit)
            for (int row = 0; row < CCollinsPFD::kGlyphHeight; ++row) {
                const uint8_t* glyph = pfd_.GlyphRow(digit, row);
                // A missing glyph row counts as not solid, so allSolid is true only when all ten
                // digits can be read.
                if (!glyph) return false;
                for (int c = 0; c < CCollinsPFD::kGlyphWidth; ++c)
                    if (glyph[c] != 255) return false;
            }
        return true;
    }

    // The member order matters. current_ is built from folder_'s path, and as members are
    // destroyed in reverse it is gone before the folder is.
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_{folder_.path()};
    LinkedPFD pfd_;
};

std::string fixtureFont()
{
    std::string path = ZAV_TEST_DATA_DIR;
    path += "/avionics/pfdfont.raw";
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // which the size check in the glyph test catches.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The pixels of a PGM that rawtopgm makes of the file.
std::vector<uint8_t> rawtopgm(const std::string& file)
{
    // The width of 80 is ten digits of 8 columns, and 14 is the glyph height. If the tool cannot
    // be run there is no output, the header search below fails, and the empty result fails the
    // caller's size check.
    FILE* pipe = popen(("rawtopgm 80 14 '" + file + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    // "P5", width, height, maximum, each followed by white space.
    size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        // Each turn skips the white space before a field and then runs to the white space after
        // it. After four turns the position is on the single separator behind the maximum value.
        at = out.find_first_not_of(" \t\r\n", at);
        at = out.find_first_of(" \t\r\n", at);
        if (at == std::string::npos) return {};
    }
    // Exactly one byte is stepped over. Skipping all white space could swallow pixels, since a
    // pixel may have the same value as a blank or a line end.
    ++at;
    return std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
}

// The picture is stored row by row across all ten digits, so a glyph is a block of columns and not
// a run of bytes. An independent tool reads the same file for comparison.
TEST_F(DigitFontTest, GlyphsAreTheFilesColumnBlocksAsRawtopgmReadsIt)
{
    const std::string bytes = fixtureFont();
    ASSERT_EQ(bytes.size(), 1120u);
    const std::vector<uint8_t> pgm = rawtopgm(std::string(ZAV_TEST_DATA_DIR) + "/avionics/pfdfont.raw");
    ASSERT_EQ(pgm.size(), 1120u);
    load(&bytes);
    int ink = 0;
    for (int digit = 0; digit < 10; ++digit)
        for (int row = 0; row < 14; ++row) {
            const uint8_t* glyph = pfd_.GlyphRow(digit, row);
            ASSERT_NE(glyph, nullptr);
            for (int c = 0; c < 8; ++c) {
                // For digit 3, row 2, column 5 the pixel is at 2 * 80 + 3 * 8 + 5 = 189.
                EXPECT_EQ(glyph[c], pgm[static_cast<size_t>(row * 80 + digit * 8 + c)])
                    << "digit " << digit << " row " << row << " column " << c;
                ink += glyph[c] == 255;
            }
        }
    // This rules out a blank font, and the next check rules out the solid blocks used when no font
    // is loaded; either could otherwise hide a bad fixture.
    EXPECT_GT(ink, 100);
    EXPECT_FALSE(allSolid());
}

TEST_F(DigitFontTest, AMissingFileGivesSolidBlocksSilently)
{
    testing::internal::CaptureStderr();
    load(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(allSolid());
}

TEST_F(DigitFontTest, AShortFileIsAMissingOneWithOneErrorLine)
{
    // One byte less than the 1120 needed, the smallest possible shortage.
    const std::string bytes = fixtureFont().substr(0, 1119);
    testing::internal::CaptureStderr();
    load(&bytes);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(allSolid());
    EXPECT_NE(error.find("pfdfont.raw"), std::string::npos) << error;
    // Exactly one line end means one report for the whole file, not one for each digit or row.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

TEST_F(DigitFontTest, ExtraBytesAreIgnoredAndTheFontLoadsOnce)
{
    const std::string bytes = fixtureFont() + std::string(50, '\xff');
    load(&bytes);
    EXPECT_FALSE(allSolid());
    // A second set-up keeps the glyphs even when the file went.
    std::filesystem::remove(folder_.file("art/pfdfont.raw"));
    // Reading again would find no file and turn every glyph into a solid block, so the result
    // below proves that the first load was kept.
    pfd_.Initialize();
    EXPECT_FALSE(allSolid());
}

// The units digit stands at row 15 plus the whole part of 14 times the fraction of a knot. For
// 123.4 that is 15 + 5 = 20 for the 3. Its neighbours are 14 rows apart, higher digits above and
// lower ones below. At 0.5 knots nothing is drawn below the 0, whereas at 9.99 the 9 is followed
// upwards by 0 and 1.
TEST(CollinsPFDDigits, TheRollingDigitMovesDownAsTheSpeedGrowsAndStopsAtZero)
{
    struct Case {
        float knots;
        const char* tens;
        std::vector<std::pair<int, int>> digits;  // digit, row
    };
    // The tens text is empty below 10 knots and holds at most two characters here: 1234 gives
    // "12".
    const Case cases[] = {
        {123.4f, "12", {{5, -8}, {4, 6}, {3, 20}, {2, 34}, {1, 48}}},
        {0.5f, "", {{2, -6}, {1, 8}, {0, 22}}},
        {57.0f, "5", {{9, -13}, {8, 1}, {7, 15}, {6, 29}, {5, 43}}},
        {9.99f, "", {{1, 0}, {0, 14}, {9, 28}, {8, 42}, {7, 56}}},
        {1.0f, "", {{3, -13}, {2, 1}, {1, 15}, {0, 29}}},
        {1234.0f, "12", {{6, -13}, {5, 1}, {4, 15}, {3, 29}, {2, 43}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knots);
        EXPECT_EQ(CCollinsPFD::TensDigits(c.knots), c.tens);
        // The rows in the table run from -13 to 56, and at a spacing of 14 at most five digits fit
        // in that span.
        CCollinsPFD::SRollingDigit digits[5];
        const int count = CCollinsPFD::RollingDigits(c.knots, digits);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < count; ++i) got.emplace_back(digits[i].digit, digits[i].row);
        EXPECT_EQ(got, c.digits);
    }
}

}  // namespace

namespace {

// The generated sample folder must hold a usable font. The display finds it by a path relative to
// the current folder, so the test moves into the data folder before Initialize.
TEST(CollinsPFDSample, TheSampleFolderHoldsTenDistinctDigits)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    test_support::CurrentFolder inside(temp.path() / "data");
    LinkedPFD pfd;
    testing::internal::CaptureStderr();
    pfd.Initialize();
    // Silence alone is not enough, because a missing font is silent too. The upper bound on the
    // inked pixels below tells the two apart.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::vector<std::string> glyphs;
    for (int digit = 0; digit < 10; ++digit) {
        std::string glyph;
        for (int row = 0; row < CCollinsPFD::kGlyphHeight; ++row) {
            const uint8_t* bytes = pfd.GlyphRow(digit, row);
            ASSERT_NE(bytes, nullptr);
            glyph.append(reinterpret_cast<const char*>(bytes), CCollinsPFD::kGlyphWidth);
        }
        const auto inked = std::count(glyph.begin(), glyph.end(), '\xff');
        EXPECT_GT(inked, 5) << digit;
        EXPECT_LT(inked, CCollinsPFD::kGlyphWidth * CCollinsPFD::kGlyphHeight) << digit << " is a solid block";
        // Each glyph is compared with those collected before it, so by the last digit every pair
        // has been checked.
        for (const std::string& other : glyphs) EXPECT_NE(glyph, other) << digit;
        glyphs.push_back(glyph);
    }
}

}  // namespace

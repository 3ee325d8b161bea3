// The KLN 89 and KMA 26 faces: which codes and selections presses, holds and
// releases give, the double click that opens the receiver's window, and what
// the lamps show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/audio_panel.h"
#include "cockpit/avionics/kln89_gauge.h"
#include "cockpit/avionics/kma26_gauge.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "gps/kln89_receiver_fakes.h"
#include "shell/windows/floating_window.h"
#include "sim/situation.h"
#include "sim/windows/window_classes.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::gaugeText;
using cockpit_test::readGauge;
using cockpit_test::SituationTest;

// Gives one area block as gauge text. numberedArea(3, 40, 0, 50, 10) gives the tag ca03 and a rect
// of 40, 0, 50, 10, one number to a line.
std::string numberedArea(int32_t number, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Quotient and remainder give the two digits, so 9 becomes ca09. The casts append characters;
    // a number of 100 or more would no longer give a digit in the first place.
    const std::string tag = std::string("ca") + char('0' + number / 10) + char('0' + number % 10);
    return "<" + tag + ">\n<bgno>\n<rect>\n" + std::to_string(left) + "\n" + std::to_string(top) + "\n" +
        std::to_string(right) + "\n" + std::to_string(bottom) + "\n<endo>\n";
}

// Areas 1 .. 20 in a row of 10-pixel squares 20 apart at y 0 .. 10, the
// screen (21) at y 100 .. 150, the power knob (22) at y 200 .. 210; the knob
// (9) is wide: x 0 .. 200 at y 300 .. 320, centre line 100. The face is at
// (0, 0) and 400 x 400.
std::string klnAreas()
{
    std::string text = "<size>\n0\n0\n400\n400\n";
    // Area 9 is left out of the row, so x 160 .. 170 at y 0 .. 10 belongs to no area; the wide
    // knob is added below instead.
    for (int32_t n = 1; n <= 20; ++n)
        if (n != 9) text += numberedArea(n, (n - 1) * 20, 0, (n - 1) * 20 + 10, 10);
    return text + numberedArea(9, 0, 300, 200, 320) + numberedArea(21, 0, 100, 50, 150) +
        numberedArea(22, 0, 200, 10, 210);
}

// The middle of area n.
int32_t klnX(int32_t n) { return (n - 1) * 20 + 5; }

// A face that records the codes it sends and uses the given receiver.
class RecordingKLN89 : public CBKGPSKLN89Gauge {
public:
    // Not owned. The tests call Update() after they set it, and null stands for an aircraft
    // without a receiver.
    CKLN89GPSRadio* receiver = nullptr;
    // While false, codes are recorded but do not reach the base, so a press can't change the
    // receiver. A test that looks at the receiver's own state has to set it.
    bool forward = false;
    std::vector<int32_t> codes;
    // The tag text of each double click's area, or an empty string when the area is null.
    std::vector<std::string> doubleClicks;
    // Records first and then runs the base, so the window that a double click opens is still
    // opened.
    void OnDoubleClick(CClickArea* area) override
    {
        doubleClicks.push_back(area ? std::string(STag(area->GetTag()).getText()) : "");
        CBKGPSKLN89Gauge::OnDoubleClick(area);
    }

protected:
    CKLN89GPSRadio* LookUpReceiver() override { return receiver; }
    // Hides the base's sending unless forward is set; the code is recorded in both cases.
    void SendCode(int32_t code) override
    {
        codes.push_back(code);
        if (forward) CBKGPSKLN89Gauge::SendCode(code);
    }
};

// Holds a face and a recording receiver over a situation whose clock the tests move by hand. The
// two objects sit in holders so that TearDown() can destroy them before the situation goes.
class KLN89FaceTest : public SituationTest {
protected:
    void SetUp() override
    {
        SituationTest::SetUp();
        readGauge(face, gaugeText(klnAreas()));
        face.receiver = &radio;
        face.Update();
        // 65536 units are a second, so a frame is 1/16 s. The frame counts in the held knob test
        // depend on this.
        gFrameTime = 4096;
        // A start well above 0 leaves room for the case that turns the clock back.
        gSituation->SetSituationClock(10000);
    }
    // Presses at a face point and returns the face's answer. It also checks the rule that the
    // capture is set exactly when the answer is 1.
    int press(int32_t x, int32_t y, int32_t buttons = 1)
    {
        CEventHandler* capture = nullptr;
        const int result = face.OnMouseDown(x, y, buttons, capture);
        EXPECT_EQ(capture != nullptr, result == 1);
        return result;
    }
    // Moves the clock relative to where it stands; a negative value turns it back.
    void advanceClock(int32_t ms) { gSituation->SetSituationClock(gSituation->GetSituationClock() + ms); }

    void TearDown() override
    {
        // The receiver's key bindings go before the situation's key sets.
        faceHolder_.reset();
        // The face was reset first because it holds a plain pointer to this receiver. From here on
        // the references radio and face are dangling.
        radioHolder_.reset();
        SituationTest::TearDown();
    }

    test_support::RestoredValue<int32_t> frameTime_{ gFrameTime };
    std::unique_ptr<gps_test::CRecordingReceiver> radioHolder_ = std::make_unique<gps_test::CRecordingReceiver>();
    std::unique_ptr<RecordingKLN89> faceHolder_ = std::make_unique<RecordingKLN89>();
    // Members are made in the order of declaration, so the references must stay below the holders
    // they are bound to.
    gps_test::CRecordingReceiver& radio = *radioHolder_;
    RecordingKLN89& face = *faceHolder_;
};

// Areas 1, 3 and 8 capture the mouse and send their number plus 1 on release. Areas 10 and 20 send
// their number plus 5 at the press and don't capture; the power knob sends 10 in the same way, and
// a single press on the screen sends nothing.
TEST_F(KLN89FaceTest, ButtonsSendTheirCodes)
{
    struct SCase {
        int32_t area;
        int32_t buttons;
        int capture;
        std::vector<int32_t> onPress, onRelease;
    };
    const SCase cases[] = {
        { 1, 1, 1, {}, { 2 } },
        { 3, 1, 1, {}, { 4 } },
        { 8, 2, 1, {}, { 9 } },
        { 10, 1, 0, { 15 }, {} },
        { 20, 1, 0, { 25 }, {} },
        { 22, 1, 0, { 10 }, {} },
        { 21, 1, 0, {}, {} },
    };
    for (const SCase& c : cases) {
        // The screen and the power knob lie outside the row and need points of their own: (25,
        // 120) and (5, 205).
        const int32_t x = c.area == 21 ? 25 : c.area == 22 ? 5 : klnX(c.area);
        const int32_t y = c.area == 21 ? 120 : c.area == 22 ? 205 : 5;
        face.codes.clear();
        EXPECT_EQ(press(x, y), c.capture) << c.area;
        EXPECT_EQ(face.codes, c.onPress) << c.area;
        // Emptied between press and release, so a code sent at the wrong one of the two shows up.
        face.codes.clear();
        face.MouseReleased(x, y, 1);
        EXPECT_EQ(face.codes, c.onRelease) << c.area;
        // A second between the cases keeps two presses from counting as a double click.
        advanceClock(1000);
    }
}

TEST_F(KLN89FaceTest, ReleaseOutsideThePressedButtonSendsNothing)
{
    press(klnX(3), 5);
    // x is 65 here, inside area 4. Neither the pressed button's code 4 nor its neighbour's 5 may
    // be sent.
    face.MouseReleased(klnX(4), 5, 1);
    EXPECT_TRUE(face.codes.empty());
}

// The knob sends at the press: 1 for button bit 1, 0 for bit 2. With both bits set, bit 1 wins.
// The middle button (4) sends nothing but still captures, which the held knob test relies on.
TEST_F(KLN89FaceTest, KnobPressSendsByButton)
{
    const std::pair<int32_t, std::vector<int32_t>> cases[] = { { 1, { 1 } }, { 2, { 0 } }, { 3, { 1 } },
        { 4, {} } };
    for (const auto& [buttons, codes] : cases) {
        face.codes.clear();
        EXPECT_EQ(press(100, 310, buttons), 1);
        EXPECT_EQ(face.codes, codes) << buttons;
        face.MouseReleased(100, 310, buttons);
    }
}

TEST_F(KLN89FaceTest, HeldKnobRepeatsByDistanceFromItsCentre)
{
    struct SCase {
        int32_t x;
        std::vector<int32_t> repeat;
    };
    const SCase cases[] = {
        { 90, { 1 } }, { 100, { 1 } }, { 60, { 1, 1 } }, { 20, { 1, 1, 1 } }, { 110, { 0 } }, { 180, { 0, 0, 0 } },
    };
    for (const SCase& c : cases) {
        press(c.x, 310, 4);  // the middle button sends nothing itself
        face.codes.clear();
        // The first repeat comes with the 14th held frame, 14/16 s after the press, so 13 frames
        // must stay quiet.
        for (int frame = 1; frame <= 13; ++frame) EXPECT_EQ(face.MouseHeld(c.x, 310, 4), 1);
        EXPECT_TRUE(face.codes.empty()) << c.x;
        face.MouseHeld(c.x, 310, 4);
        EXPECT_EQ(face.codes, c.repeat) << c.x;
        // Then every fourth frame.
        face.codes.clear();
        // After the first repeat the wait is shorter: three quiet frames, then the same codes on
        // the fourth, a quarter of a second apart.
        for (int frame = 1; frame <= 3; ++frame) face.MouseHeld(c.x, 310, 4);
        EXPECT_TRUE(face.codes.empty()) << c.x;
        face.MouseHeld(c.x, 310, 4);
        EXPECT_EQ(face.codes, c.repeat) << c.x;
        face.MouseReleased(c.x, 310, 4);
    }
}

TEST_F(KLN89FaceTest, TimerStandsStillOffTheKnob)
{
    press(100, 310, 4);
    // y 250 is above the knob's 300 .. 320 and in no other area. 50 frames are far more than the
    // 14 that would bring a repeat on the knob.
    for (int frame = 0; frame < 50; ++frame) face.MouseHeld(100, 250, 4);
    EXPECT_EQ(face.GetRepeatTimer(), CBKGPSKLN89Gauge::kRepeatStart);
    EXPECT_TRUE(face.codes.empty());
}

// Makes the window for the registered class. Its tag has to be 'gpwn' too, as the test finds and
// counts the window by that tag.
CFloatingWindow* makeReceiverWindow(CWorldObject*) { return new CFloatingWindow(0, 0, 100, 100, STag('gpwn')); }

TEST_F(KLN89FaceTest, DoubleClickOnTheScreenOpensThenActivatesTheWindow)
{
    // The registration below changes a global table, which must not stay changed for other tests.
    test_support::RestoredValue<SWindowClassHooks> classes(gWindowClassHooks);
    registerWindowClass('gpwn', &makeReceiverWindow);
    press(25, 120);
    advanceClock(300);
    press(25, 120);
    CFloatingWindow* window = gSituation->FindWindowByTag(STag('gpwn'));
    // Asserted, not expected: the last check compares the active window with this pointer, and two
    // nulls would match.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gSituation->CountWindowsByTag(STag('gpwn')), 1);
    advanceClock(100);
    press(25, 120);  // a third press within the time: activates only
    EXPECT_EQ(gSituation->CountWindowsByTag(STag('gpwn')), 1);
    EXPECT_EQ(gSituation->GetActiveWindow(), window);
}

// Two presses make a double click when they fall on the same area close enough in time: 400 ms
// apart counts, 600 ms does not. A press on another area in between doesn't break the pair.
TEST_F(KLN89FaceTest, DoubleClicksFollowTheClock)
{
    struct SCase {
        std::vector<std::pair<int32_t, int32_t>> presses;  // point, then ms to the next
        std::vector<std::string> doubleClicks;
    };
    // The point (390, 390) is in no area. Two quick presses there are given to the screen, ca21,
    // yet one after a press on ca05 does not pair with it.
    const int32_t ca05 = klnX(5), ca12 = klnX(12), free = 390;
    const SCase cases[] = {
        { { { ca05, 200 }, { ca12, 200 }, { ca05, 0 } }, { "ca05" } },  // 'ca12' is not recorded
        { { { ca05, 600 }, { ca05, 0 } }, {} },
        { { { free, 300 }, { free, 0 } }, { "ca21" } },
        { { { ca05, 100 }, { free, 0 } }, {} },
        { { { ca05, -100 }, { ca05, 0 } }, {} },  // the clock went back
    };
    for (const SCase& c : cases) {
        // A new face for each case, so the last press of one case can't pair with the first of the
        // next.
        RecordingKLN89 fresh;
        readGauge(fresh, gaugeText(klnAreas()));
        fresh.receiver = &radio;
        fresh.Update();
        advanceClock(5000);
        for (const auto& [x, pause] : c.presses) {
            CEventHandler* capture = nullptr;
            fresh.OnMouseDown(x, x == free ? 390 : 5, 1, capture);
            fresh.MouseReleased(x, x == free ? 390 : 5, 1);
            // The pause comes after the release, so it is the time between this press and the next
            // one.
            advanceClock(pause);
        }
        EXPECT_EQ(fresh.doubleClicks, c.doubleClicks);
    }
}

TEST_F(KLN89FaceTest, UpdatesLeaveThePowerAlone)
{
    radio.start();
    const int32_t power = radio.getPowerOn();
    ASSERT_EQ(power, 1);
    // Without forwarding no code could reach the receiver, and the power would stay the same
    // whatever the face sent.
    face.forward = true;
    for (int i = 0; i < 30; ++i) face.Update();
    EXPECT_TRUE(face.codes.empty());
    EXPECT_EQ(radio.getPowerOn(), power);
    // The power knob flips it.
    press(5, 205);
    EXPECT_EQ(face.codes, std::vector<int32_t>{ 10 });
    EXPECT_EQ(radio.getPowerOn(), 0);
}

// Button 1 would normally capture, so its 0 shows the refusal. The power knob answers 0 even with
// a receiver; for it the empty code list is what counts.
TEST_F(KLN89FaceTest, NoReceiverTakesNoPress)
{
    face.receiver = nullptr;
    face.Update();
    EXPECT_EQ(press(klnX(1), 5), 0);
    EXPECT_EQ(press(5, 205), 0);
    EXPECT_TRUE(face.codes.empty());
}

// ---------------------------------------------------------------- KMA 26

class RecordingKMA26 : public CBKAudioKMA26Gauge {
public:
    // Not owned; the tests set it before they call Update().
    CAudioPanelRadio* radio = nullptr;

protected:
    CAudioPanelRadio* LookUpRadio() override { return radio; }
};

// Areas 1 .. 17 in a row of 10-pixel squares 20 apart.
std::string kmaAreas()
{
    std::string text = "<size>\n0\n0\n400\n40\n";
    // The last area, 17, covers x 320 .. 330 and so lies inside the 400 wide face.
    for (int32_t n = 1; n <= 17; ++n) text += numberedArea(n, (n - 1) * 20, 0, (n - 1) * 20 + 10, 10);
    return text;
}

// No situation: the panel radio binds its keys in the key sets of the one
// that exists when it is made, and the face needs none.
class KMA26FaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSituation = nullptr;
        readGauge(face, gaugeText(kmaAreas()));
        // The lamps need the circuit: with state 0 they all show frame 0, as the switched off case
        // below checks.
        radio.SetCircuitState(1);
        face.radio = &radio;
        face.Update();
        gFrameTime = 4096;
    }
    // Press on area n, release at (x, y).
    void click(int32_t n, int32_t buttons, int32_t x = -1, int32_t y = 5)
    {
        // The capture is ignored here. A negative x means a release at the point of the press.
        CEventHandler* capture = nullptr;
        face.OnMouseDown((n - 1) * 20 + 5, 5, buttons, capture);
        face.MouseReleased(x < 0 ? (n - 1) * 20 + 5 : x, y, buttons);
    }

    // Declared before the radio and the face, so it is destroyed after both of them.
    test_support::RestoredValue<CSituation*> situation_{ gSituation };
    test_support::RestoredValue<int32_t> frameTime_{ gFrameTime };
    CAudioPanelRadio radio;
    RecordingKMA26 face;
};

// Unlike the KLN 89's buttons, these act on release wherever the pointer is by then.
TEST_F(KMA26FaceTest, ButtonsToggleTheirBitsOnReleaseAnywhere)
{
    // Entry n - 1 is the bit of button n. The row is not regular: button 6 has bit 7 and button 8
    // has bit 16.
    const int32_t bits[] = { 1, 2, 3, 4, 5, 7, 9, 16, 11, 12 };
    for (int32_t n = 1; n <= 10; ++n) {
        const uint32_t mask = 1u << bits[n - 1];
        const uint32_t before = radio.GetSwitchWord();
        click(n, 1, 1000, 1000);  // dragged off the face
        // The exclusive or also shows that no other bit of the word has moved.
        EXPECT_EQ(radio.GetSwitchWord(), before ^ mask) << n;
        click(n, 1);
        EXPECT_EQ(radio.GetSwitchWord(), before) << n;
    }
}

// The level is a power of two from 1 to 16. Button 1 halves it, button 2 doubles it, and the fifth
// click each way shows that it stops at the end instead of wrapping.
TEST_F(KMA26FaceTest, ModeKnobStepsWithinItsRange)
{
    radio.SetSpeakerLevel(16);
    std::vector<int32_t> modes;
    for (int i = 0; i < 5; ++i) {
        click(15, 1);
        modes.push_back(radio.GetSpeakerLevel());
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{ 8, 4, 2, 1, 1 }));
    modes.clear();
    for (int i = 0; i < 5; ++i) {
        click(15, 2);
        modes.push_back(radio.GetSpeakerLevel());
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{ 2, 4, 8, 16, 16 }));
}

// Areas 11 to 13 refuse the press and leave the capture null, while 14, 16 and 17 take it.
TEST_F(KMA26FaceTest, LampsTakeNoPress)
{
    for (int32_t n : { 11, 12, 13 }) {
        CEventHandler* capture = nullptr;
        EXPECT_EQ(face.OnMouseDown((n - 1) * 20 + 5, 5, 1, capture), 0) << n;
        EXPECT_EQ(capture, nullptr);
    }
    for (int32_t n : { 14, 16, 17 }) {
        CEventHandler* capture = nullptr;
        EXPECT_EQ(face.OnMouseDown((n - 1) * 20 + 5, 5, 1, capture), 1) << n;
        face.MouseReleased(0, 0, 1);
    }
}

TEST_F(KMA26FaceTest, LampsBlinkAtTheirOwnRates)
{
    // Phase changes every 8, 6 and 3 frames of 4096 units.
    const int32_t periods[] = { 8, 6, 3 };
    // The phases start at 0, so the first change is found at the end of a full period and not at
    // frame 1.
    std::vector<int32_t> previous = { 0, 0, 0 };
    std::vector<std::vector<int32_t>> changes(3);
    for (int frame = 1; frame <= 24; ++frame) {
        face.DrawNeedles();
        for (int lamp = 0; lamp < 3; ++lamp) {
            if (face.GetBlinkPhase(lamp) != previous[lamp]) changes[lamp].push_back(frame);
            previous[lamp] = face.GetBlinkPhase(lamp);
        }
    }
    for (int lamp = 0; lamp < 3; ++lamp) {
        std::vector<int32_t> expected;
        // For the first lamp this gives 8, 16, 24; for the second 6, 12, 18, 24.
        for (int frame = periods[lamp]; frame <= 24; frame += periods[lamp]) expected.push_back(frame);
        EXPECT_EQ(changes[lamp], expected) << lamp;
    }
}

TEST_F(KMA26FaceTest, SwitchedOffRadioShowsNoLampAndKeepsItsBits)
{
    // Bit 1 lights area 1 and bit 12 area 10. After 8 frames area 11 shows 1, one phase change at
    // frame 8; area 13 is back at 0 after two, at frames 3 and 6.
    radio.SetSwitchWord((1u << 1) | (1u << 12) | (1u << CAudioPanelRadio::kOuterLamp) |
        (1u << CAudioPanelRadio::kInnerLamp));
    const uint32_t word = radio.GetSwitchWord();
    struct SCase {
        int32_t circuit;
        std::vector<int32_t> frames;  // areas 1 .. 14 after 8 frames
    };
    const SCase cases[] = {
        { 1, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, -1 } },
        { 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1 } },
    };
    for (const SCase& c : cases) {
        // A new face starts its blink phases at 0, so both cases are read at the same point of the
        // blinking.
        RecordingKMA26 fresh;
        readGauge(fresh, gaugeText(kmaAreas()));
        fresh.radio = &radio;
        fresh.Update();
        radio.SetCircuitState(c.circuit);
        for (int frame = 0; frame < 8; ++frame) fresh.DrawNeedles();
        std::vector<int32_t> frames;
        // Index i is area i + 1. Area 14 gives -1 with the circuit on and off.
        for (int32_t i = 0; i < 14; ++i) frames.push_back(fresh.GetDrawnFrame(i));
        EXPECT_EQ(frames, c.frames) << c.circuit;
        EXPECT_EQ(radio.GetSwitchWord(), word);
    }
}

// 1, 2, 4, 8 and 16 give their power of two, so 8 gives 3. Whatever is not one of these five, such
// as 0, 3 or 32, falls back to frame 0.
TEST(KMA26ModeFrameTest, ModesMapToFrames)
{
    const std::pair<int32_t, int32_t> cases[] = { { 1, 0 }, { 2, 1 }, { 4, 2 }, { 8, 3 }, { 16, 4 }, { 0, 0 },
        { 3, 0 }, { 32, 0 } };
    for (const auto& [mode, frame] : cases) EXPECT_EQ(CBKAudioKMA26Gauge::ModeFrame(mode), frame) << mode;
}

} // namespace

#pragma once
// What the autopilot face tests share: an autopilot panel and a master panel
// that answer a gauge's request with themselves, record every command and
// call they get and answer their reads from a table; a vehicle that hands
// requests to its units; fonts whose glyphs tell their character by their
// width (the arrows 128 and 129 of the digit font 41 and 42 wide); a 32-bit
// frame read back as glyphs and as the frames of sets (frame k is grey
// 10 + k); and a frame time of 4096.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/gauges/gauge.h"
#include "cockpit_art_fixture.h"
#include "foundation/objects/event_message.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "radio_gauge_fixture.h"
#include "render/draw2d/font_interface.h"
#include "sim/airplane/aircraft_systems.h"
#include "support/restored_value.h"
#include "systems/network/dependent.h"

namespace autopilot_test {

using radio_gauge_test::GlyphFrame;
using radio_gauge_test::kLeft;
using radio_gauge_test::kRight;

inline std::string tagText(uint32_t code)
{
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
        static_cast<char>(code)};
}

// A subsystem that answers 'getd' of its group with itself and records the
// 'setd's it takes as "DATATAG value" (or "group value" without one).
class AnsweringUnit : public CDependent {
public:
    explicit AnsweringUnit(uint32_t group) : group(static_cast<int32_t>(group)) { SetCircuitState(1); }
    int ReceiveMessage(int32_t id, int32_t messageGroup, EventMessage* message) override
    {
        if (!message || messageGroup != group) return 0;
        if (id == 'getd') {
            message->SetInt(answer, this);
            return 1;
        }
        if (id != 'setd') return 0;
        int32_t value = 0;
        message->GetInt(value);
        const int32_t tag = message->GetUser(EventMessage::DATATAG);
        commands.push_back(tagText(static_cast<uint32_t>(tag ? tag : group)) + " " + std::to_string(value));
        message->SetReceiver(this);
        return 1;
    }
    int32_t group;
    int32_t answer = 0;
    std::vector<std::string> commands;
};

// The autopilot panel: its modes are the table's, under the data tags the
// panel answers (and 'ROL_', 'trim', 'aux1', 'aux2', 'step', 'blnk', 'knob',
// 'arma', 'vsmd', 'capt' for the reads without one).
class FakeAutopilotPanel : public AnsweringUnit, public CAutopilotPanelRole {
public:
    explicit FakeAutopilotPanel(uint32_t group = 'appl') : AnsweringUnit(group) { }

    int32_t Mode(uint32_t tag) const
    {
        const auto found = modes.find(tag);
        return found == modes.end() ? 0 : found->second;
    }
    int32_t GetModeState(STag tag) override { return Mode(tag.getCode()); }
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    bool IsFlightDirectorEngaged() override { return Mode('__FD') != 0; }
    int32_t GetNavSource() override { return 1; }
    void SetFCSSource(int32_t) override { }
    bool IsYdOn() override { return Mode('__YD') != 0; }
    void SetYawDamper(bool) override { }
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return 0; }
    void SetHeadingBug(int32_t) override { }
    double GetSelectedAltitude() override { return altitude; }
    void SetSelectedAltitude(double feet) override { altitude = feet; }
    double GetSelectedVerticalSpeed() override { return verticalSpeed; }
    void SetSelectedVerticalSpeed(double feetPerMinute) override { verticalSpeed = feetPerMinute; }
    bool IsRollMode() override { return Mode('ROL_') != 0; }
    bool IsAltitudeCapture() override { return Mode('capt') != 0; }
    bool IsAuxLamp1Lit() override { return Mode('aux1') != 0; }
    bool IsAuxLamp2Lit() override { return Mode('aux2') != 0; }
    bool IsTrimLit() override { return Mode('trim') != 0; }
    int32_t GetTestStep() override { return Mode('step'); }
    bool IsBlinkOff() override { return Mode('blnk') != 0; }
    int32_t GetKnobMode() override { return Mode('knob'); }
    void SetKnobMode(int32_t mode) override { modes['knob'] = mode; }
    void SetAltitudeArm(bool on) override { modes['arma'] = on ? 1 : 0; }
    bool IsAltitudeArmed() override { return Mode('arma') != 0; }
    void SetVerticalSpeedMode(bool on) override { modes['vsmd'] = on ? 1 : 0; }
    bool IsVerticalSpeedMode() override { return Mode('vsmd') != 0; }

    std::map<uint32_t, int32_t> modes;
    double altitude = 0.0;
    double verticalSpeed = 0.0;
};

// The master panel: every call recorded ("TurnLeft 1"); its states are the
// table's ("left", "right", "up", "down", "ap", "yd", "turb", "side").
class FakeMasterPanel : public AnsweringUnit, public CAutopilotMasterPanelRole {
public:
    explicit FakeMasterPanel(uint32_t group = 'MrAp') : AnsweringUnit(group) { }

    bool State(const char* name) const
    {
        const auto found = states.find(name);
        return found != states.end() && found->second;
    }
    void Transfer() override { calls.push_back("Transfer"); }
    bool IsSecondSideSelected() override { return State("side"); }
    void PitchUp(bool on) override { Call("PitchUp", on); }
    void PitchDown(bool on) override { Call("PitchDown", on); }
    void TurnLeft(bool on) override { Call("TurnLeft", on); }
    void TurnRight(bool on) override { Call("TurnRight", on); }
    void SetAutopilot(bool on) override { Call("SetAutopilot", on); }
    void SetYawDamper(bool on) override { Call("SetYawDamper", on); }
    void SetTurbulenceMode(bool on) override { Call("SetTurbulenceMode", on); }
    bool IsPitchUpHeld() override { return State("up"); }
    bool IsPitchDownHeld() override { return State("down"); }
    bool IsTurnLeftHeld() override { return State("left"); }
    bool IsTurnRightHeld() override { return State("right"); }
    bool IsAutopilotEngaged() override { return State("ap"); }
    bool IsYawDamperOn() override { return State("yd"); }
    bool IsTurbulenceMode() override { return State("turb"); }

    std::map<std::string, bool> states;
    std::vector<std::string> calls;

private:
    void Call(const char* name, bool on) { calls.push_back(std::string(name) + " " + (on ? "1" : "0")); }
};

// The owner of the gauges: hands their requests to the units in turn until
// one takes it.
class AutopilotVehicle : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        for (CEventHandler* unit : units) {
            if (unit->ReceiveMessage(id, group, message) == 1) return 1;
        }
        return 0;
    }
    std::vector<CEventHandler*> units;
};

// A glyph's width names its character: the digits 1 to 10 pixels, the
// capitals 13 to 38, '/' 39, the arrows 41 and 42; others 40.
inline int32_t autopilotGlyphWidth(int code)
{
    if (code == 128) return 41;
    if (code == 129) return 42;
    if (code == '/') return 39;
    return radio_gauge_test::glyphWidthOf(code);
}

inline constexpr int32_t kDigitRows = 3;
inline constexpr int32_t kTinyRows = 2;

// A text as drawn: the font ('d' digits, 't' tiny), the text and its
// top-left corner.
struct SDrawnText {
    char font;
    std::string text;
    int32_t x, y;
    bool operator==(const SDrawnText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SDrawnText& t)
{
    return out << "{" << t.font << " \"" << t.text << "\" " << t.x << "," << t.y << "}";
}

// Records each text a font draws and lets the font draw it and measure it.
class TextRecorder : public CFontInterface {
public:
    TextRecorder(char font, std::vector<SDrawnText>& texts) : font_(font), texts_(texts) { }
    int drawText(const char* text, int x, int y, int, int) override
    {
        texts_.push_back({font_, text, x, y});
        return -1;
    }
    int getTextWidth(const char*) override { return 0; }
    int getTextHeight(const char*) override { return 0; }
    bool canDraw() override { return false; }

private:
    char font_;
    std::vector<SDrawnText>& texts_;
};

class AutopilotFonts {
public:
    AutopilotFonts(const test_support::TempFolder& folder, std::vector<SDrawnText>& texts)
    {
        test_support::loadWithGlyphsApart([&] {
            load(folder, mDigital, "apdigi.raw", 33, 133, kDigitRows);
            load(folder, mTiny, "aptiny.raw", 32, 126, kTinyRows);
        });
        mDigital.setDelegate(std::make_unique<TextRecorder>('d', texts));
        mTiny.setDelegate(std::make_unique<TextRecorder>('t', texts));
        gDigitalFont = &mDigital;
        gTinyFont = &mTiny;
    }

private:
    static void load(const test_support::TempFolder& folder, CBitFont& font, const char* name, int32_t first,
        int32_t last, int32_t rows)
    {
        int32_t width = 0, height = 0;
        folder.write(std::string("art/") + name,
            radio_gauge_test::widthFontImage(first, last, rows, width, height, autopilotGlyphWidth));
        font.open(name, width, height, first, last, 255);
    }

    test_support::RestoredValue<CBitFont*> mSavedDigital{gDigitalFont};
    test_support::RestoredValue<CBitFont*> mSavedTiny{gTinyFont};
    CBitFont mDigital, mTiny;
};

// The tests' art folder, fonts, frame time and vehicle.
class AutopilotTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        fonts_ = std::make_unique<AutopilotFonts>(temp_, texts);
        gFrameTime = 4096;
    }
    void TearDown() override
    {
        fonts_.reset();
        CockpitArtTest::TearDown();
    }
    // A gauge of the class read from the tags, owned by the vehicle, with its
    // request made.
    template <class Gauge> std::unique_ptr<Gauge> make(const std::string& tags)
    {
        auto gauge = std::make_unique<Gauge>();
        gauge->SetOwner(&vehicle, &panel);
        cockpit_test::readGauge(*gauge, cockpit_test::gaugeText(tags));
        gauge->RequestData();
        return gauge;
    }
    static int press(CGauge& gauge, int32_t x, int32_t y, int32_t buttons = kLeft)
    {
        CEventHandler* capture = nullptr;
        const int taken = gauge.OnMouseDown(x, y, buttons, capture);
        return taken && capture == &gauge ? 1 : taken;
    }

    AutopilotVehicle vehicle;
    cockpit_test::FakePanel panel;
    // Every text the fonts drew.
    std::vector<SDrawnText> texts;

private:
    std::unique_ptr<AutopilotFonts> fonts_;
    test_support::RestoredValue<int32_t> savedFrameTime_{gFrameTime};
};

// A click-area object of a panel file.
inline std::string apArea(const std::string& tag, int left, int top, int right, int bottom,
    const std::string& items = "")
{
    return radio_gauge_test::area(tag.c_str(), left, top, right, bottom, items);
}

// The grey of frame k of a test set.
inline constexpr uint32_t frameGrey(int k)
{
    const uint32_t g = static_cast<uint32_t>(10 + k);
    return g << 16 | g << 8 | g;
}

// The frame a set shows at a point, -1 for none.
inline int frameAt(const GlyphFrame& frame, int x, int y)
{
    const uint32_t c = frame.rgb(x, y);
    if (c == 0) return -1;
    const int k = static_cast<int>(c & 0xFF) - 10;
    return frameGrey(k) == c ? k : -2;
}

} // namespace autopilot_test

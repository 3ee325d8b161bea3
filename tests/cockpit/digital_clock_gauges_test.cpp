// The digital panel clocks: the exchanges with the clock unit that their
// buttons make (against the program's clock unit and a recording stand-in),
// the labels, underlines and ticks of the unit's mode, the colon gap, the
// Malibu clock's mode rules and its voice recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cockpit/clocks/clock_recorder_sound.h"
#include "cockpit/clocks/digital_clock_gauges.h"
#include "cockpit_art_fixture.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "radio_gauge_fixture.h"
#include "render/images/color_tables.h"
#include "support/restored_value.h"
#include "systems/cabin/clock_oat.h"

namespace {

using radio_gauge_test::GlyphFrame;
using radio_gauge_test::area;

std::string clockTagText(int32_t code)
{
    const auto c = static_cast<uint32_t>(code);
    return {static_cast<char>(c >> 24), static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
}

// A clock unit that answers what the test scripts and writes down every
// command it gets ("setd cont 1") and every 'test' and 'flsh' query.
class RecordingClock : public CDigitalClockOATSystem {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != 'doat') return 0;
        const int32_t tag = message->GetUser(EventMessage::DATATAG);
        if (id == 'setd') {
            int32_t value = 0;
            const std::string datum = message->GetInt(value) ? std::to_string(value) : "?";
            trace.push_back("setd " + clockTagText(tag) + " " + datum);
            message->SetReceiver(this);
            return 1;
        }
        if (id != 'getd') return 0;
        switch (tag) {
        case 'uppr': message->SetString(upperAnswer ? &upper : nullptr, this); break;
        case 'lowr': message->SetString(lowerAnswer ? &lower : nullptr, this); break;
        case 'lmod':
            if (realMode) message->SetReal(*realMode, this);
            else message->SetInt(mode, this);
            break;
        case 'test':
            trace.push_back("getd test");
            message->SetInt(test, this);
            break;
        case 'flsh': message->SetInt(flash, this); break;
        default: message->SetInt(0, this); break;
        }
        return 1;
    }
    std::vector<std::string> trace;
    VRKStr upper{"12.5"};
    VRKStr lower{"12:34"};
    bool upperAnswer = true;
    bool lowerAnswer = true;
    int32_t mode = 1;
    std::optional<double> realMode;
    int32_t test = 0;
    int32_t flash = 0;
};

// The vehicle: hands a gauge's requests to its one clock unit.
class ClockVehicle : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        return unit ? unit->ReceiveMessage(id, group, message) : 0;
    }
    CEventHandler* unit = nullptr;
};

// What the recorder hears, as lines, and a microphone that hands out the
// pieces the test queues (sample i of the whole stream is i & 0xFF).
class ClockRecordingSound : public CClockRecorderSound {
public:
    int FreeSound(const char* name, int32_t stop) override
    {
        calls.push_back(std::string("free ") + name + " " + std::to_string(stop));
        return 1;
    }
    int CreateSoundFromSamples(const char* name, uint8_t* samples, int32_t count, int32_t bits, int32_t rate) override
    {
        calls.push_back(std::string("create ") + name + " " + std::to_string(count) + " " + std::to_string(bits) +
            " " + std::to_string(rate));
        registered.assign(samples, samples + count);
        return 1;
    }
    int StartSound(const char* name) override
    {
        calls.push_back(std::string("start ") + name);
        return 1;
    }
    int SetCaptureFormat(int32_t size, int32_t rate, int32_t bits, int32_t channels) override
    {
        calls.push_back("format " + std::to_string(size) + " " + std::to_string(rate) + " " + std::to_string(bits) +
            " " + std::to_string(channels));
        return 1;
    }
    int StartCapture() override
    {
        calls.push_back("capture on");
        capturing = true;
        return 1;
    }
    int StopCapture() override
    {
        calls.push_back("capture off");
        capturing = false;
        return 1;
    }
    int IsCapturing() override { return capturing ? 1 : 0; }
    int ReadCapture(void** first, int32_t* firstCount, void** second, int32_t* secondCount) override
    {
        if (!capturing || pieces.empty()) return 0;
        const auto [a, b] = pieces.front();
        pieces.erase(pieces.begin());
        pieceA = nextSamples(a);
        pieceB = nextSamples(b);
        *first = pieceA.data();
        *firstCount = a;
        *second = pieceB.data();
        *secondCount = b;
        return 1;
    }
    int EndCaptureRead() override
    {
        ++endReads;
        return 1;
    }
    std::vector<uint8_t> nextSamples(int32_t count)
    {
        std::vector<uint8_t> samples(static_cast<size_t>(count));
        for (uint8_t& s : samples) s = static_cast<uint8_t>(delivered++ & 0xFF);
        return samples;
    }
    // Only the sound's own lines, without the capture's.
    std::vector<std::string> playing() const
    {
        std::vector<std::string> lines;
        for (const std::string& call : calls)
            if (call.rfind("free", 0) == 0 || call.rfind("create", 0) == 0 || call.rfind("start", 0) == 0)
                lines.push_back(call);
        return lines;
    }

    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> pieces;
    std::vector<uint8_t> pieceA, pieceB, registered;
    int64_t delivered = 0;
    bool capturing = false;
    int endReads = 0;
};

// Palette colours 0 and 1 (the labels, underlines and ticks) as they show
// in the 32-bit frame.
constexpr uint32_t kClockColourZero = 0x00FF00;
constexpr uint32_t kClockColourOne = 0x0000FF;
constexpr uint32_t kClockTextColour = radio_gauge_test::rgbOf(215, 90, 0);

// The message of a clock gauge: the clock unit 'doat', a gauge's hardware.
const char* const kClockMessage = "<mesg>\n<bgno>\n<grou>\ndoat\n<user>\nHARDWARE,GAUGE\n<user>\nDATATAG,lowr\n<endo>\n";

// The Cessna and basic clocks at (20, 10), 100 by 60; their buttons side by
// side in the gauge's top row, each 10 wide: UPPER, SEL, CTL, BOTH.
std::string cessnaClockTags(const std::string& more = "")
{
    return std::string("<size>\n20\n10\n100\n60\n") + kClockMessage + "<frgb>\n215\n90\n0\n" +
        "<oatd>\n10\n5\n60\n15\n<clkd>\n10\n20\n190\n40\n" + area("bupp", 0, 0, 9, 4, "<help>\nUpper\n") +
        area("bsel", 10, 0, 19, 4) + area("bcon", 20, 0, 29, 4) + area("bbot", 30, 0, 39, 4) + more;
}
// Panel points of the buttons.
constexpr int32_t kClockUpperX = 25, kClockSelectX = 35, kClockControlX = 45, kClockBothX = 55, kClockButtonY = 12;

// The Malibu clock at (20, 10), its display at (10, 20) .. (70, ...); MODE,
// PWR, PLAY, REC, SET side by side in its top row.
std::string malibuClockTags()
{
    return std::string("<size>\n20\n10\n100\n60\n") + kClockMessage + "<clkd>\n10\n20\n190\n40\n" +
        area("mode", 0, 0, 9, 4) + area("powr", 10, 0, 19, 4, "<help>\nPower\n") + area("play", 20, 0, 29, 4) +
        area("rec_", 30, 0, 39, 4) + area("set_", 40, 0, 49, 4);
}
constexpr int32_t kClockModeX = 25, kClockPowerX = 35, kClockPlayX = 45, kClockRecordX = 55, kClockSetX = 65;

class DigitalClockTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        fonts = std::make_unique<radio_gauge_test::WidthFonts>(temp_);
        // Without shadow offsets a shadow hides under its glyph.
        for (CBitFont* font : {gDigitalFont, gDigital13Font, gTinyFont}) font->shadowX = font->shadowY = 0;
        gFrameTime = 4096;
        gClockRecorderSound = &sound;
        frame = std::make_unique<GlyphFrame>(320, 120);
        gPixel32[0] = kClockColourZero;
        gPixel32[1] = kClockColourOne;
        vehicle.unit = &fake;
    }
    void TearDown() override
    {
        frame.reset();
        gPixel32[0] = savedPixels[0];
        gPixel32[1] = savedPixels[1];
        fonts.reset();
        CockpitArtTest::TearDown();
    }

    template <class Gauge> std::unique_ptr<Gauge> clock(const std::string& tags)
    {
        auto gauge = std::make_unique<Gauge>();
        cockpit_test::readGauge(*gauge, cockpit_test::gaugeText(tags));
        gauge->SetOwner(&vehicle, &panel);
        gauge->Update();
        return gauge;
    }
    // A press, polls while held and the release of the button at x.
    static int press(CGauge& gauge, int32_t x)
    {
        CEventHandler* capture = nullptr;
        return gauge.OnMouseDown(x, kClockButtonY, 1, capture);
    }
    static void click(CGauge& gauge, int32_t x, int polls = 1)
    {
        if (press(gauge, x) != 1) return;
        for (int i = 0; i < polls; ++i) gauge.MouseHeld(x, kClockButtonY, 1);
        gauge.MouseReleased(x, kClockButtonY, 1);
    }
    void draw(CGauge& gauge)
    {
        frame->clear();
        gauge.DrawNeedles();
    }
    bool lit(int32_t x, int32_t y, uint32_t colour) const { return frame->rgb(x, y) == colour; }

    test_support::RestoredValue<int32_t> savedFrameTime{gFrameTime};
    test_support::RestoredValue<CClockRecorderSound*> savedSound{gClockRecorderSound};
    uint32_t savedPixels[2] = {gPixel32[0], gPixel32[1]};
    std::unique_ptr<radio_gauge_test::WidthFonts> fonts;
    std::unique_ptr<GlyphFrame> frame;
    cockpit_test::FakePanel panel;
    ClockRecordingSound sound;
    RecordingClock fake;
    ClockVehicle vehicle;
};

// ------------------------------------------------------------ buttons

TEST_F(DigitalClockTest, CessnaButtonsSendTheirCommandsAtPressAndRelease)
{
    const struct {
        const char* name;
        int32_t x;
        int32_t test;  // the unit's answer to 'test'
        std::vector<std::string> atPress, atRelease;
    } cases[] = {
        {"CTL", kClockControlX, 0, {"setd cont 1"}, {"setd cont 1", "setd cont 0"}},
        {"UPPER", kClockUpperX, 0, {}, {"setd uppr 0"}},
        {"BOTH", kClockBothX, 0, {}, {"setd both 0"}},
        {"SEL", kClockSelectX, 0, {}, {"getd test", "setd sele 0"}},
        {"SEL in the display test", kClockSelectX, 1, {}, {"getd test", "setd test 0"}},
    };
    for (const auto& c : cases) {
        for (bool basic : {false, true}) {
            auto gauge = basic ? std::unique_ptr<CCessnaDigitalClockGauge>(clock<CBasicDigitalClockGauge>(cessnaClockTags()))
                               : clock<CCessnaDigitalClockGauge>(cessnaClockTags());
            fake.trace.clear();
            fake.test = c.test;
            ASSERT_EQ(press(*gauge, c.x), 1) << c.name;
            EXPECT_EQ(fake.trace, c.atPress) << c.name;
            gauge->MouseHeld(c.x, kClockButtonY, 1);
            EXPECT_EQ(gauge->MouseReleased(c.x, kClockButtonY, 1), 0) << c.name;
            EXPECT_EQ(fake.trace, c.atRelease) << c.name << (basic ? " (basic)" : "");
            EXPECT_EQ(gauge->GetPressed(), nullptr);
            EXPECT_EQ(gauge->GetHoldTime(), 0);
        }
    }
    // Beside the buttons: no capture and nothing sent.
    auto gauge = clock<CCessnaDigitalClockGauge>(cessnaClockTags());
    fake.trace.clear();
    EXPECT_EQ(press(*gauge, 65), 0);
    gauge->MouseReleased(65, kClockButtonY, 1);
    EXPECT_TRUE(fake.trace.empty());
}

TEST_F(DigitalClockTest, SelectHeldOverThreeSecondsAsksForTheTestOnEveryPoll)
{
    auto gauge = clock<CCessnaDigitalClockGauge>(cessnaClockTags());
    fake.trace.clear();
    ASSERT_EQ(press(*gauge, kClockSelectX), 1);
    std::vector<int> polls;
    for (int poll = 1; poll <= 52; ++poll) {
        fake.trace.clear();
        gauge->MouseHeld(kClockSelectX, kClockButtonY, 1);
        if (fake.trace == std::vector<std::string>{"setd test 1"}) polls.push_back(poll);
        else EXPECT_TRUE(fake.trace.empty()) << poll;
    }
    // 48 polls of 4096 are exactly three seconds, which is not yet more.
    EXPECT_EQ(polls, (std::vector<int>{49, 50, 51, 52}));
    fake.test = 1;
    fake.trace.clear();
    gauge->MouseReleased(kClockSelectX, kClockButtonY, 1);
    EXPECT_EQ(fake.trace, (std::vector<std::string>{"getd test", "setd test 0"}));
    // The other buttons never ask for the test however long they are held.
    fake.trace.clear();
    ASSERT_EQ(press(*gauge, kClockUpperX), 1);
    for (int poll = 1; poll <= 60; ++poll) gauge->MouseHeld(kClockUpperX, kClockButtonY, 1);
    gauge->MouseReleased(kClockUpperX, kClockButtonY, 1);
    EXPECT_EQ(fake.trace, (std::vector<std::string>{"setd uppr 0"}));
}

TEST_F(DigitalClockTest, CessnaButtonsWorkTheProgramsClockUnit)
{
    CDigitalClockOATSystem unit;
    cockpit_test::readObject(unit, "<unId>\ndoat\n");
    vehicle.unit = &unit;
    auto gauge = clock<CCessnaDigitalClockGauge>(cessnaClockTags());
    ASSERT_EQ(gauge->GetRequest().GetReceiver(), &unit);
    ASSERT_EQ(unit.GetLowerMode(), CDigitalClockOATSystem::kUniversalTime);
    // A short SEL steps the lower mode.
    click(*gauge, kClockSelectX);
    EXPECT_EQ(unit.GetLowerMode(), CDigitalClockOATSystem::kLocalTime);
    // SEL held for the test, and its release leaves it without a step.
    click(*gauge, kClockSelectX, 49);
    EXPECT_EQ(unit.GetLowerMode(), CDigitalClockOATSystem::kLocalTime);
    EXPECT_EQ(unit.IsTest(), 0);
    ASSERT_EQ(press(*gauge, kClockSelectX), 1);
    for (int i = 0; i < 49; ++i) gauge->MouseHeld(kClockSelectX, kClockButtonY, 1);
    EXPECT_EQ(unit.IsTest(), 1);
    // UPPER steps the upper mode; CTL starts the elapsed timer.
    gauge->MouseReleased(kClockSelectX, kClockButtonY, 1);
    click(*gauge, kClockUpperX);
    EXPECT_EQ(unit.GetUpperMode(), CDigitalClockOATSystem::kFahrenheit);
    click(*gauge, kClockSelectX);
    click(*gauge, kClockSelectX);
    ASSERT_EQ(unit.GetLowerMode(), CDigitalClockOATSystem::kElapsedTime);
    click(*gauge, kClockControlX);
    EXPECT_EQ(unit.GetElapsedDirection(), CDigitalClockOATSystem::kCountingUp);
    // BOTH enters the countdown setting from there.
    click(*gauge, kClockBothX);
    EXPECT_EQ(unit.GetLowerMode(), CDigitalClockOATSystem::kSetCountdown);
}

TEST_F(DigitalClockTest, MalibuButtonsFollowTheUnitsMode)
{
    const struct {
        const char* name;
        int32_t x;
        int32_t mode;
        int pressResult;
        std::vector<std::string> sent;
    } cases[] = {
        {"MODE in 2", kClockModeX, 2, 1, {"setd UT__ 2"}},
        {"MODE in 1", kClockModeX, 1, 1, {"setd LT__ 1"}},
        {"MODE in 5", kClockModeX, 5, 1, {"setd LT__ 5"}},
        {"MODE in 6", kClockModeX, 6, 1, {"setd LT__ 6"}},
        {"SET in 1", kClockSetX, 1, 1, {"setd LTST 1"}},
        {"SET in 0", kClockSetX, 0, 1, {"setd LTST 0"}},
        {"SET in 6", kClockSetX, 6, 1, {"setd LT__ 6"}},
        {"PLAY in 6", kClockPlayX, 6, 1, {"setd sele 6"}},
        {"PLAY in 1", kClockPlayX, 1, 0, {}},
        {"REC in 6", kClockRecordX, 6, 1, {"setd cont 6"}},
        {"REC in 2", kClockRecordX, 2, 1, {}},
        {"PWR", kClockPowerX, 2, 1, {}},
    };
    for (const auto& c : cases) {
        auto gauge = clock<CMalibuDigitalClockGauge>(malibuClockTags());
        fake.mode = c.mode;
        fake.trace.clear();
        sound.calls.clear();
        ASSERT_EQ(press(*gauge, c.x), c.pressResult) << c.name;
        if (c.pressResult == 1) {
            gauge->MouseHeld(c.x, kClockButtonY, 1);
            EXPECT_EQ(gauge->MouseReleased(c.x, kClockButtonY, 1), 0) << c.name;
        }
        EXPECT_EQ(fake.trace, c.sent) << c.name;
        // The recorder runs only outside mode 6.
        const bool recorded = !sound.calls.empty() && sound.calls.front().rfind("format", 0) == 0;
        EXPECT_EQ(recorded, c.x == kClockRecordX && c.mode != 6) << c.name;
    }
}

TEST_F(DigitalClockTest, MalibuButtonsWorkTheProgramsClockUnit)
{
    CDigitalClockOATSystem unit;
    cockpit_test::readObject(unit, "<unId>\ndoat\n");
    vehicle.unit = &unit;
    auto gauge = clock<CMalibuDigitalClockGauge>(malibuClockTags());
    ASSERT_EQ(gauge->GetRequest().GetReceiver(), &unit);
    const struct {
        int32_t x;
        int32_t after;
    } steps[] = {
        {kClockModeX, CDigitalClockOATSystem::kLocalTime},       // 1 -> 'LT__'
        {kClockModeX, CDigitalClockOATSystem::kUniversalTime},   // 2 -> 'UT__'
        {kClockSetX, CDigitalClockOATSystem::kSetLocalTime},     // 'LTST'
        {kClockSetX, CDigitalClockOATSystem::kLocalTime},        // in 6: 'LT__'
        {kClockSetX, CDigitalClockOATSystem::kSetLocalTime},
        {kClockPlayX, CDigitalClockOATSystem::kSetLocalTime},    // select: the next digit
        {kClockPlayX, CDigitalClockOATSystem::kLocalTime},       // past the last digit
    };
    for (const auto& s : steps) {
        click(*gauge, s.x);
        EXPECT_EQ(unit.GetLowerMode(), s.after);
    }
}

// ------------------------------------------------------------ drawing

// The characters of the glyphs of one font height and colour whose top row
// is y, and their left columns.
struct SClockGlyphRow {
    std::string text;
    std::vector<int32_t> xs;
    std::vector<int32_t> rights;
};
SClockGlyphRow clockRow(const GlyphFrame& frame, int32_t y, int32_t height, uint32_t colour)
{
    SClockGlyphRow row;
    for (const auto& glyph : frame.glyphsAt(y)) {
        if (glyph.height != height || glyph.rgb != colour) continue;
        row.text += glyph.character;
        row.xs.push_back(glyph.x);
        row.rights.push_back(glyph.x + radio_gauge_test::glyphWidthOf(glyph.character) - 1);
    }
    return row;
}
constexpr int32_t kClockDigitHeight = radio_gauge_test::kDigitHeight;

TEST_F(DigitalClockTest, CessnaTextsEndAtTheirRectanglesRightEdges)
{
    auto gauge = clock<CCessnaDigitalClockGauge>(cessnaClockTags());
    gauge->SetDrawOffset(3, 4);
    draw(*gauge);
    // Upper "12.5" ends at 20 + 60 + 3 with its top at 10 + 5 + 4; lower
    // "12:34" ends one column short of 20 + 190 + 3, two rows below 10 + 20 + 4.
    const SClockGlyphRow upper = clockRow(*frame, 19, kClockDigitHeight, kClockTextColour);
    EXPECT_EQ(upper.text, "12.5");
    ASSERT_FALSE(upper.rights.empty());
    EXPECT_EQ(upper.rights.back(), 83);
    const SClockGlyphRow lower = clockRow(*frame, 36, kClockDigitHeight, kClockTextColour);
    EXPECT_EQ(lower.text, "12?34");
    ASSERT_FALSE(lower.rights.empty());
    EXPECT_EQ(lower.rights.back(), 212);
    // 'ft13' draws both in the 13-pixel font.
    auto tall = clock<CCessnaDigitalClockGauge>(cessnaClockTags("<ft13>\n"));
    draw(*tall);
    EXPECT_EQ(clockRow(*frame, 15, radio_gauge_test::kDigit13Height, kClockTextColour).text, "12.5");
    EXPECT_EQ(clockRow(*frame, 32, radio_gauge_test::kDigit13Height, kClockTextColour).text, "12?34");
    // No answer, no text; no unit, nothing at all.
    fake.upperAnswer = false;
    fake.lowerAnswer = false;
    draw(*gauge);
    EXPECT_FALSE(frame->hasColour(0, 0, 319, 119, kClockTextColour));
    auto alone = std::make_unique<CCessnaDigitalClockGauge>();
    cockpit_test::readGauge(*alone, cockpit_test::gaugeText(cessnaClockTags()));
    draw(*alone);
    EXPECT_EQ(frame->litCount(), 0);
}

TEST_F(DigitalClockTest, CessnaUnderlinesTheLabelsOfTheMode)
{
    auto gauge = clock<CCessnaDigitalClockGauge>(cessnaClockTags());
    // Labels at L = 30 and L + 10 in rows 30 and (30 + 50) / 2 + 1 = 41; an
    // underline lies two rows below (the tiny font's height) and is as wide
    // as its widest glyph (40), so UT's alone covers x 30 and LT's alone x 80.
    const int32_t underline1 = 32, underline2 = 43;
    auto underlined = [&] {
        std::string marks;
        marks += lit(30, underline1, kClockColourZero) ? "U" : "-";
        marks += lit(80, underline1, kClockColourZero) ? "L" : "-";
        marks += lit(30, underline2, kClockColourZero) ? "F" : "-";
        marks += lit(80, underline2, kClockColourZero) ? "E" : "-";
        return marks;
    };
    const struct {
        int32_t mode;
        const char* marks;
    } cases[] = {
        {0, "ULFE"}, {1, "U---"}, {2, "-L--"}, {3, "--F-"}, {4, "---E"}, {5, "U---"}, {6, "-L--"},
        {7, "--F-"}, {8, "---E"}, {9, "----"}, {-1, "----"}, {1000, "----"},
    };
    for (const auto& c : cases) {
        fake.mode = c.mode;
        draw(*gauge);
        EXPECT_EQ(underlined(), c.marks) << c.mode;
        // The labels themselves always show, in colour 0.
        for (auto [x, y] : {std::pair{30, 30}, std::pair{40, 30}, std::pair{30, 41}, std::pair{40, 41}})
            EXPECT_TRUE(lit(x, y, kClockColourZero)) << c.mode << " " << x << "," << y;
        EXPECT_FALSE(lit(30, 29, kClockColourZero)) << c.mode;
    }
    // A mode answered as a number that is no whole number, or none at all.
    const struct {
        double answer;
        const char* marks;
    } reals[] = {{2.9, "-L--"}, {std::nan(""), "ULFE"}, {1e300, "----"}, {-0.5, "ULFE"}};
    for (const auto& r : reals) {
        fake.realMode = r.answer;
        draw(*gauge);
        EXPECT_EQ(underlined(), r.marks) << r.answer;
    }
}

TEST_F(DigitalClockTest, BasicClockLeavesAGapForTheColonWithNoco)
{
    const struct {
        const char* name;
        std::string tags;
        const char* text;
        std::vector<int32_t> xs;  // left columns of the glyphs
    } cases[] = {
        // "1" 2 wide, "2" 3 wide, one pixel of spacing, then a gap of 7.
        {"noco", "<noco>\n<cgap>\n7\n", "12:34", {30, 33, 44, 49}},
        // The gap defaults to the digital font's widest glyph (40).
        {"noco without cgap", "<noco>\n", "12:34", {30, 33, 77, 82}},
        {"whole", "<cgap>\n7\n", "12:34", {30, 33, 37, 78, 83}},
        {"noco, no colon", "<noco>\n<cgap>\n7\n", "1234", {30, 33, 37, 42}},
        {"noco, colon first", "<noco>\n<cgap>\n7\n", ":12", {37, 40}},
    };
    for (const auto& c : cases) {
        fake.lower = c.text;
        auto gauge = clock<CBasicDigitalClockGauge>(cessnaClockTags(c.tags));
        draw(*gauge);
        EXPECT_EQ(clockRow(*frame, 30, kClockDigitHeight, kClockTextColour).xs, c.xs) << c.name;
    }
}

TEST_F(DigitalClockTest, BasicClockTicksTheModesPositions)
{
    const std::string ticks = "<tkut>\n5\n<tklt>\n15\n<tkft>\n25\n<tket>\n35\n<tick>\n50\n4\n";
    auto gauge = clock<CBasicDigitalClockGauge>(cessnaClockTags(ticks));
    // Gauge at (20, 10): ticks at x 25, 35, 45, 55 from row 60 to row 64.
    auto ticked = [&] {
        std::string marks;
        for (int32_t x : {25, 35, 45, 55}) marks += lit(x, 60, kClockColourOne) && lit(x, 64, kClockColourOne) ? "|" : ".";
        return marks;
    };
    const struct {
        int32_t mode;
        const char* marks;
    } cases[] = {{0, "||||"}, {1, "|..."}, {2, ".|.."}, {3, "..|."}, {4, "...|"}, {5, "|..."}, {8, "...|"},
        {9, "...."}, {-3, "...."}};
    for (const auto& c : cases) {
        fake.mode = c.mode;
        draw(*gauge);
        EXPECT_EQ(ticked(), c.marks) << c.mode;
        EXPECT_FALSE(lit(25, 65, kClockColourOne)) << c.mode;
        EXPECT_FALSE(lit(25, 59, kClockColourOne)) << c.mode;
    }
    // The basic clock draws no labels and no upper text.
    fake.mode = 0;
    draw(*gauge);
    EXPECT_FALSE(frame->hasColour(0, 0, 319, 29, kClockTextColour));
    EXPECT_FALSE(frame->hasColour(0, 0, 319, 119, kClockColourZero));
    // Without tick items the fields are 0: a tick is a point at the gauge's
    // corner, not a line to wherever.
    auto bare = clock<CBasicDigitalClockGauge>(cessnaClockTags());
    fake.mode = 1;
    fake.lowerAnswer = false;
    draw(*bare);
    EXPECT_EQ(frame->litCount(), 1);
    EXPECT_TRUE(lit(20, 10, kClockColourOne));
}

TEST_F(DigitalClockTest, MalibuShowsItsTextAndTheLabelOfUniversalOrLocalTime)
{
    auto gauge = clock<CMalibuDigitalClockGauge>(malibuClockTags());
    const struct {
        int32_t mode;
        const char* label;
    } cases[] = {{1, "UT"}, {5, "UT"}, {2, "LT"}, {6, "LT"}, {0, ""}, {3, ""}, {4, ""}, {7, ""}, {-2, ""}};
    for (const auto& c : cases) {
        fake.mode = c.mode;
        draw(*gauge);
        // The text ends at 20 + 190 - 1 with its top at 10 + 20; the label
        // starts at (20 + 10 + 2, 10 + 20 + 1).
        const SClockGlyphRow text = clockRow(*frame, 30, kClockDigitHeight, kClockColourZero);
        EXPECT_EQ(text.text, "12?34") << c.mode;
        ASSERT_FALSE(text.rights.empty());
        EXPECT_EQ(text.rights.back(), 209) << c.mode;
        const SClockGlyphRow label = clockRow(*frame, 31, radio_gauge_test::kTinyHeight, kClockColourZero);
        EXPECT_EQ(label.text, c.label) << c.mode;
        if (*c.label && !label.xs.empty()) {
            EXPECT_EQ(label.xs.front(), 32) << c.mode;
        }
    }
    fake.lower = "";
    fake.mode = 3;
    draw(*gauge);
    EXPECT_EQ(frame->litCount(), 0);
}

TEST_F(DigitalClockTest, CessnaDrawsTheProgramsClockUnitsTexts)
{
    CDigitalClockOATSystem unit;
    cockpit_test::readObject(unit, "<unId>\ndoat\n");
    vehicle.unit = &unit;
    auto gauge = clock<CCessnaDigitalClockGauge>(cessnaClockTags());
    draw(*gauge);
    // What the width fonts show of a text (blanks draw nothing).
    auto shown = [](const VRKStr& text) {
        std::string characters;
        for (const char* c = text.getText(); *c; ++c)
            if (*c != ' ')
                characters += radio_gauge_test::characterOfWidth(
                    radio_gauge_test::glyphWidthOf(static_cast<unsigned char>(*c)));
        return characters;
    };
    const std::string lower = shown(unit.BuildLowerText());
    const std::string upper = shown(unit.BuildUpperText());
    ASSERT_FALSE(lower.empty());
    EXPECT_EQ(clockRow(*frame, 32, kClockDigitHeight, kClockTextColour).text, lower);
    EXPECT_EQ(clockRow(*frame, 15, kClockDigitHeight, kClockTextColour).text, upper);
    // Mode 1 (universal time): UT underlined.
    EXPECT_TRUE(lit(30, 32, kClockColourZero));
    EXPECT_FALSE(lit(80, 32, kClockColourZero));
}

// ------------------------------------------------------------ recorder

TEST_F(DigitalClockTest, RecordingKeepsTheFirst98303SamplesAndPlaysExactlyThose)
{
    auto gauge = clock<CMalibuDigitalClockGauge>(malibuClockTags());
    fake.mode = 2;
    // 120,000 samples in pieces of 6,000 and 2,000, the last piece at the
    // release.
    for (int i = 0; i < 15; ++i) sound.pieces.push_back({6000, 2000});
    ASSERT_EQ(press(*gauge, kClockRecordX), 1);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"format 11025 11025 8 1", "capture on"}));
    for (int poll = 0; poll < 14; ++poll) gauge->MouseHeld(kClockRecordX, kClockButtonY, 1);
    EXPECT_EQ(gauge->GetRecordedLength(), 98303);
    gauge->MouseReleased(kClockRecordX, kClockButtonY, 1);
    EXPECT_EQ(sound.delivered, 120000);
    EXPECT_FALSE(sound.capturing);
    EXPECT_EQ(gauge->GetRecordedLength(), 98303);
    EXPECT_NEAR(gauge->GetRecordedLength() / 11025.0, 8.92, 0.005);
    // Every read was released.
    EXPECT_EQ(sound.endReads, 15);
    sound.calls.clear();
    ASSERT_EQ(press(*gauge, kClockPlayX), 0);
    EXPECT_EQ(sound.playing(), (std::vector<std::string>{"free mali-rec.wav 1", "create mali-rec.wav 98303 8 11025",
                                   "start mali-rec.wav"}));
    ASSERT_EQ(sound.registered.size(), 98303u);
    for (size_t i : {size_t{0}, size_t{5999}, size_t{6000}, size_t{7999}, size_t{8000}, size_t{98302}})
        EXPECT_EQ(sound.registered[i], static_cast<uint8_t>(i & 0xFF)) << i;
    // A new REC starts over from nothing.
    sound.pieces = {{100, 0}};
    ASSERT_EQ(press(*gauge, kClockRecordX), 1);
    EXPECT_EQ(gauge->GetRecordedLength(), 0);
    gauge->MouseReleased(kClockRecordX, kClockButtonY, 1);
    EXPECT_EQ(gauge->GetRecordedLength(), 100);
}

TEST_F(DigitalClockTest, TheMicrophoneStopsWhateverHappensWhileRecIsHeld)
{
    const struct {
        const char* name;
        int32_t modeAtRelease;  // -1: the gauge goes while REC is held
        std::vector<std::string> sent;
    } cases[] = {
        {"released in mode 2", 2, {}},
        {"the unit went into mode 6", 6, {"setd cont 6"}},
        {"the gauge goes", -1, {}},
    };
    for (const auto& c : cases) {
        auto gauge = clock<CMalibuDigitalClockGauge>(malibuClockTags());
        fake.mode = 2;
        fake.trace.clear();
        sound.pieces = {{10, 0}, {20, 0}};
        ASSERT_EQ(press(*gauge, kClockRecordX), 1) << c.name;
        gauge->MouseHeld(kClockRecordX, kClockButtonY, 1);
        ASSERT_TRUE(sound.capturing) << c.name;
        if (c.modeAtRelease < 0) {
            gauge.reset();
        } else {
            fake.mode = c.modeAtRelease;
            gauge->MouseReleased(kClockRecordX, kClockButtonY, 1);
            // The samples up to the release are kept.
            EXPECT_EQ(gauge->GetRecordedLength(), 30) << c.name;
        }
        EXPECT_FALSE(sound.capturing) << c.name;
        EXPECT_EQ(fake.trace, c.sent) << c.name;
    }
}

TEST_F(DigitalClockTest, AnEmptyRecordingOnlyFreesThePreviousSound)
{
    auto gauge = clock<CMalibuDigitalClockGauge>(malibuClockTags());
    fake.mode = 1;
    ASSERT_EQ(press(*gauge, kClockPlayX), 0);
    EXPECT_EQ(sound.playing(), (std::vector<std::string>{"free mali-rec.wav 1"}));
    // A REC whose microphone gives nothing leaves it empty.
    click(*gauge, kClockRecordX, 5);
    sound.calls.clear();
    ASSERT_EQ(press(*gauge, kClockPlayX), 0);
    EXPECT_EQ(sound.playing(), (std::vector<std::string>{"free mali-rec.wav 1"}));
    // The gauge frees its sound when it goes.
    sound.calls.clear();
    gauge.reset();
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"free mali-rec.wav 1"}));
}

TEST_F(DigitalClockTest, TheAlarmPlaysTheRecordingOncePerRisingEdge)
{
    auto gauge = clock<CMalibuDigitalClockGauge>(malibuClockTags());
    fake.mode = 1;
    sound.pieces = {{500, 0}};
    click(*gauge, kClockRecordX);
    ASSERT_EQ(gauge->GetRecordedLength(), 500);
    const int32_t flags[] = {0, 1, 1, 0, 1, 2, 2, 0, 0, 3};
    std::vector<int> played;
    for (int frameIndex = 0; frameIndex < 10; ++frameIndex) {
        fake.flash = flags[frameIndex];
        sound.calls.clear();
        draw(*gauge);
        if (!sound.playing().empty()) {
            EXPECT_EQ(sound.playing().back(), "start mali-rec.wav");
            played.push_back(frameIndex);
        }
    }
    EXPECT_EQ(played, (std::vector<int>{1, 4, 9}));
    // Without a unit the alarm is never asked for.
    auto alone = std::make_unique<CMalibuDigitalClockGauge>();
    cockpit_test::readGauge(*alone, cockpit_test::gaugeText(malibuClockTags()));
    sound.calls.clear();
    alone->DrawNeedles();
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(alone->GetAlarmLatch(), 0);
}


// ------------------------------------------------------------ help

// A clock that writes down the first line of each help box it would show.
template <class Clock> class ClockWithHelpLines : public Clock {
public:
    int DrawHelpText(const char* line1, const char*, const char*, const char*, int32_t) override
    {
        lines.push_back(line1 ? line1 : "");
        return 1;
    }
    std::vector<std::string> lines;
};

TEST_F(DigitalClockTest, AButtonsHelpComesBeforeTheGaugesOwn)
{
    // UPPER (Cessna) and PWR (Malibu) have a help text of their own; SEL
    // and MODE do not, so the gauge's own help shows there.
    const std::string own = "<help>\nClock\n";
    auto cessna = std::make_unique<ClockWithHelpLines<CCessnaDigitalClockGauge>>();
    cockpit_test::readGauge(*cessna, cockpit_test::gaugeText(cessnaClockTags(own)));
    auto malibu = std::make_unique<ClockWithHelpLines<CMalibuDigitalClockGauge>>();
    cockpit_test::readGauge(*malibu, cockpit_test::gaugeText(malibuClockTags() + own));
    const struct {
        CGauge* gauge;
        std::vector<std::string>* lines;
        int32_t x;
        const char* shown;
    } cases[] = {
        {cessna.get(), &cessna->lines, kClockUpperX, "Upper"},
        {cessna.get(), &cessna->lines, kClockSelectX, "Clock"},
        {malibu.get(), &malibu->lines, kClockPowerX, "Power"},
        {malibu.get(), &malibu->lines, kClockModeX, "Clock"},
    };
    for (const auto& c : cases) {
        c.lines->clear();
        c.gauge->ShowHelp(c.x, kClockButtonY);
        ASSERT_FALSE(c.lines->empty()) << c.x;
        EXPECT_EQ(c.lines->front(), c.shown) << c.x;
    }
}

} // namespace

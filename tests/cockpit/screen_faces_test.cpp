// The digits readout and the FMS face: the readout's text and where its
// digit frames go, and the FMS face's picture sizing and key presses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "avionics/fms/fms_unit.h"
#include "cockpit/screens/fms_gauge.h"
#include "cockpit/screens/screen_gauges.h"
#include "cockpit_art_fixture.h"
#include "gauge_fixtures.h"
#include "shell/startup/global_fonts.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::area;
using cockpit_test::CockpitArtTest;
using cockpit_test::FakePanel;
using cockpit_test::gaugeText;
using cockpit_test::readGauge;

// A readout that records what it draws instead of drawing it.
class RecordingReadout : public CDigitsReadoutGauge {
public:
    // EXPECT_EQ on whole vectors of frames compares element by element, so the struct needs its
    // own equality over frame, x and y.
    struct SFrame {
        int32_t frame, x, y;
        bool operator==(const SFrame& other) const
        {
            return frame == other.frame && x == other.x && y == other.y;
        }
    };
    // Two lists, one for each way of drawing: a readout with digit art fills frames, one without
    // fills texts. An empty list therefore shows which way DrawNeedles did not take.
    std::vector<SFrame> frames;
    std::vector<std::string> texts;

protected:
    void DrawDigitFrame(int32_t frame, int32_t x, int32_t y) override { frames.push_back({ frame, x, y }); }
    void DrawFontText(const std::string& text, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        texts.push_back(text);
    }
};

// A subsystem that is no CDependent and answers nothing.
class PlainReceiver : public CEventHandler { };

// A format passes only when it consumes exactly one int. "%%" prints a percent sign and consumes
// nothing, so "100%% %o" passes. "%ld" wants a long, "%*d" takes a second int for its width, and
// "%n" writes through a pointer, so each would mismatch the single int argument.
TEST(IntFormatTest, AcceptsOneIntConversion)
{
    struct SCase {
        const char* format;
        bool accepted;
    };
    const SCase cases[] = {
        { "%d", true }, { "%05i", true }, { "%x kHz", true }, { "%-3X", true }, { "100%% %o", true },
        { "%u", true }, { "%f", false }, { "%s", false }, { "%d %d", false }, { "plain", false },
        { "%ld", false }, { "%", false }, { "%n", false }, { "%*d", false },
    };
    for (const SCase& c : cases) EXPECT_EQ(isIntFormat(c.format), c.accepted) << c.format;
}

TEST(DigitsReadoutTest, FormatsTheScaledValue)
{
    struct SCase {
        const char* tags;
        bool isInt;
        double value;
        const char* expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // The value is multiplied first, then formatted. As INT, 7 * 1.5 = 10.5 gives 10 and -10.5
    // gives -10, so a half never moves away from zero; 2000000000 * 10 stops at the int32 maximum.
    // A real shows one decimal by default: 2.25 is exact in binary, and the tie goes to the even
    // digit, 2.2. A result that is not finite, given so or overflowing as 1e308 * 1e308 does,
    // yields an empty text. A format that does not fit the data type is replaced by the default,
    // so "%5.1f" on an INT gives "12" without padding.
    const SCase cases[] = {
        { "<mult>\n10\n", false, 12.34, "123.4" },
        { "<dtyp>\nINT\n<mult>\n1.5\n", true, 7, "10" },
        { "<dtyp>\nINT\n<mult>\n-1.5\n", true, 7, "-10" },
        { "", false, 2.25, "2.2" },
        { "<dfmt>\n%06.2f\n", false, 2.25, "002.25" },
        { "<dtyp>\nINT\n<dfmt>\n%04x\n", true, 255, "00ff" },
        { "<dtyp>\nINT\n<dfmt>\n%5.1f\n", true, 12, "12" },       // not an int format
        { "<dfmt>\n%s\n", false, 1.0, "1.0" },                      // not a value format
        { "<dtyp>\nINT\n<mult>\n10\n", true, 2000000000, "2147483647" },
        { "", false, infinity, "" },
        { "<mult>\n1e308\n", false, 1e308, "" },
    };
    for (const SCase& c : cases) {
        CDigitsReadoutGauge gauge;
        readGauge(gauge, gaugeText(c.tags));
        // The request is filled with the same kind of value that <dtyp> names. The cast is exact
        // here, since the INT cases hold whole numbers within int32, 2000000000 included.
        if (c.isInt) gauge.GetRequest().SetInt(static_cast<int32_t>(c.value));
        else gauge.GetRequest().SetReal(c.value);
        EXPECT_EQ(gauge.FormatValue(), c.expected) << c.tags << c.value;
    }
}

TEST(DigitsReadoutTest, LightControlledColourFollowsTheLight)
{
    FakePanel panel;
    CDigitsReadoutGauge lit, plain;
    readGauge(lit, gaugeText("<lite>\ngage\n"));
    readGauge(plain, gaugeText(""));
    for (CDigitsReadoutGauge* gauge : { &lit, &plain }) {
        gauge->SetOwner(nullptr, &panel);
        gauge->Update();
    }
    // The two readouts differ only in <lite>, so the colour difference comes from the light alone.
    // The lit one shows half of 215, 90, 0 with the fraction dropped: 107.5 becomes 107.
    int32_t red = 0, green = 0, blue = 0;
    lit.GetTextColour(red, green, blue);
    EXPECT_EQ(red, 107);
    EXPECT_EQ(green, 45);
    EXPECT_EQ(blue, 0);
    plain.GetTextColour(red, green, blue);
    EXPECT_EQ(red, 215);
    EXPECT_EQ(green, 90);
    EXPECT_EQ(blue, 0);
}

TEST(DigitsReadoutTest, SwitchedOffDependentBlanksIt)
{
    struct SCase {
        bool dependent, on;
        size_t drawn;
    };
    // Only a receiver that is a CDependent can be off. The third case has its circuit state set to
    // 0 on an object the gauge never sees, and the plain receiver still gets its text drawn.
    const SCase cases[] = { { true, false, 0 }, { true, true, 1 }, { false, false, 1 } };
    for (const SCase& c : cases) {
        CDependent dependent;
        dependent.SetCircuitState(c.on ? 1 : 0);
        PlainReceiver plain;
        RecordingReadout gauge;
        readGauge(gauge, gaugeText(""));
        gauge.GetRequest().SetReal(3.0);
        // The cast gives both branches a common type: CDependent and PlainReceiver pointers do not
        // convert to each other, but both convert to CEventHandler.
        gauge.GetRequest().SetReceiver(c.dependent ? static_cast<CEventHandler*>(&dependent) : &plain);
        gauge.DrawNeedles();
        EXPECT_EQ(gauge.texts.size(), c.drawn) << c.dependent << c.on;
    }
}

class DigitsReadoutArtTest : public CockpitArtTest { };

TEST_F(DigitsReadoutArtTest, DigitFramesAdvanceByWidthAndSpacing)
{
    writeSet("digits.pbg", 11, 8, 12);
    struct SCase {
        const char* tags;
        double value;
        int32_t advance;
        std::vector<int32_t> frames;  // -1: a blank place
    };
    // Frames 0 to 9 are the digits and frame 10 is the decimal point. A minus sign or a padding
    // space has no frame but still takes up its place.
    const SCase cases[] = {
        { "<spac>\n3\n<dfmt>\n%.1f\n", 12.5, 3, { 1, 2, 10, 5 } },
        { "<spac>\n3\n", -3.5, 3, { -1, 3, 10, 5 } },
        { "<spac>\n0\n<dfmt>\n%5.1f\n", 2.0, 0, { -1, -1, 2, 10, 0 } },
    };
    for (const SCase& c : cases) {
        RecordingReadout gauge;
        readGauge(gauge, gaugeText(std::string("<size>\n20\n30\n100\n20\n<bmap>\ndigits.pbg\n") + c.tags));
        ASSERT_EQ(gauge.GetDigits().numBitmaps(), 11);
        gauge.GetRequest().SetReal(c.value);
        gauge.DrawNeedles();
        std::vector<RecordingReadout::SFrame> expected;
        // The index counts blank places too, so later digits keep their column. With width 8 and
        // spacing 3, "-3.5" draws nothing at x 20, then 3 at 31, the point at 42 and 5 at 53.
        for (size_t i = 0; i < c.frames.size(); ++i)
            if (c.frames[i] >= 0) expected.push_back({ c.frames[i], 20 + int32_t(i) * (8 + c.advance), 30 });
        EXPECT_EQ(gauge.frames, expected) << c.value;
        EXPECT_TRUE(gauge.texts.empty());
    }
}

TEST(DigitsReadoutTest, AdvanceIsTheFontsWidestGlyphWithoutSpacing)
{
    // Holds the global font before the next line clears it; the order matters, because afterwards
    // the pointer would already be null.
    test_support::RestoredValue<CBitFont*> font(gDigitalFont);
    gDigitalFont = nullptr;
    CDigitsReadoutGauge none;
    readGauge(none, gaugeText(""));
    // With neither font nor digit art there is no glyph width to add: the advance is 0, or the
    // bare <spac> value when one is given.
    EXPECT_EQ(none.GetAdvance(), 0);
    CDigitsReadoutGauge given;
    readGauge(given, gaugeText("<spac>\n6\n"));
    EXPECT_EQ(given.GetAdvance(), 6);
}

// Digit art that cannot be read must not end the panel's reading: the
// gauges after it in the file would be lost.
TEST(DigitsReadoutTest, UnreadableDigitArtLeavesTheReadoutBlank)
{
    CDigitsReadoutGauge gauge;
    EXPECT_NO_THROW(readGauge(gauge, gaugeText("<bmap>\nno_such_digits.pbg\n")));
}

// ---------------------------------------------------------------- the FMS face

// A unit that records the keys it is sent.
class RecordingFMS : public CFMSys {
public:
    // One list for all four kinds of key, so a test can check the order between kinds as well as
    // within one.
    std::vector<std::string> keys;
    void EnterLetter(int32_t index) override { keys.push_back("letter " + std::to_string(index)); }
    void EnterDigit(int32_t index) override { keys.push_back("digit " + std::to_string(index)); }
    void PressFunctionKey(int32_t key) override { keys.push_back("function " + std::to_string(key)); }
    void PressLineSelectKey(int32_t key) override { keys.push_back("line " + std::to_string(key)); }
};

// A face at (100, 50) bound to the unit, with the areas of the text.
void bindFace(CUniversalFMSGauge& gauge, CFMSys& unit, const std::string& areas)
{
    // Areas are relative to the face's corner while presses use panel coordinates, so (115, 65) is
    // (15, 15) in the areas. The receiver must be set before Update, which is where the face takes
    // its unit. Callers declare the unit before the gauge, so the gauge is destroyed first.
    readGauge(gauge, gaugeText("<size>\n100\n50\n300\n200\n" + areas));
    gauge.GetRequest().SetReceiver(&unit);
    gauge.Update();
}

TEST(FMSFaceTest, ScreenSizesTheUnitsPicture)
{
    struct SCase {
        int32_t width, height;
        int32_t cellWidth, cellHeight, marginX, marginY, characterHeight;
    };
    // The screen is split into 24 columns and 11 rows of whole pixels, and half the remainder
    // becomes the margin. Width 250 gives cells of 10 with 10 left over, so 5 a side; width 20 is
    // too narrow for 24 columns, so the cell width is 0 and the margin 10.
    const SCase cases[] = {
        { 240, 110, 10, 10, 0, 0, 8 },
        { 250, 120, 10, 10, 5, 5, 8 },
        { 20, 110, 0, 10, 10, 0, 8 },
    };
    for (const SCase& c : cases) {
        CFMSys unit;
        CUniversalFMSGauge gauge;
        bindFace(gauge, unit, area("scrn", 10, 10, 10 + c.width, 10 + c.height));
        EXPECT_EQ(gauge.GetUnit(), &unit);
        EXPECT_EQ(unit.GetDisplayWidth(), c.width);
        EXPECT_EQ(unit.GetDisplayHeight(), c.height);
        EXPECT_EQ(unit.cellWidth, c.cellWidth) << c.width;
        EXPECT_EQ(unit.cellHeight, c.cellHeight) << c.height;
        EXPECT_EQ(unit.originX, c.marginX) << c.width;
        EXPECT_EQ(unit.originY, c.marginY) << c.height;
        EXPECT_EQ(unit.baseline, c.characterHeight) << c.height;
    }
}

TEST(FMSFaceTest, DrawnPageSurvivesUpdates)
{
    CFMSys unit;
    CUniversalFMSGauge gauge;
    bindFace(gauge, unit, area("scrn", 0, 0, 48, 22));
    // A marked pixel shows whether repeated updates leave the picture alone while its size already
    // matches the screen.
    unit.pixels[5] = 0x00ABCDEF;
    for (int i = 0; i < 10; ++i) gauge.Update();
    EXPECT_EQ(unit.pixels[5], 0x00ABCDEFu);
    // A unit sized elsewhere is sized back to the screen.
    unit.SetDisplaySize(10, 10);
    gauge.Update();
    EXPECT_EQ(unit.GetDisplayWidth(), 48);
    EXPECT_EQ(unit.GetDisplayHeight(), 22);
}

TEST(FMSFaceTest, PressSendsEveryMatchingKeyInOrder)
{
    struct SCase {
        std::string areas;
        int32_t x, y;
        std::vector<std::string> keys;
    };
    // The sending order is fixed by kind, not by the file: line select, function, digit, then
    // letter. Overlapping areas all fire. Edges count as inside: (120, 70) is (20, 20) and hits,
    // while x 121 is 21 and misses. The screen area sends nothing.
    const SCase cases[] = {
        { area("data", 0, 0, 20, 20) + area("r1__", 10, 10, 30, 30), 115, 65, { "line 5", "function 0" } },
        { area("A___", 0, 0, 20, 20) + area("7___", 0, 0, 20, 20) + area("entr", 0, 0, 20, 20) +
                area("next", 0, 0, 20, 20),
            100, 50, { "function 11", "function 16", "digit 7", "letter 0" } },
        { area("0___", 0, 0, 20, 20) + area("Z___", 0, 0, 20, 20), 120, 70, { "digit 0", "letter 25" } },
        { area("scrn", 0, 0, 40, 40), 110, 60, {} },
        { area("l1__", 0, 0, 20, 20), 121, 50, {} },
        { area("l1__", 5, 5, 20, 20), 100, 50, {} },  // keys the file leaves out are not at the corner
    };
    for (const SCase& c : cases) {
        RecordingFMS unit;
        CUniversalFMSGauge gauge;
        bindFace(gauge, unit, c.areas);
        CEventHandler* capture = nullptr;
        // The answer is 0 and no capture is taken even when keys were sent, so the face gets no
        // hold or release from a press.
        EXPECT_EQ(gauge.OnMouseDown(c.x, c.y, 1, capture), 0);
        EXPECT_EQ(capture, nullptr);
        EXPECT_EQ(unit.keys, c.keys) << c.areas;
    }
}

TEST(FMSFaceTest, OffUnitStillHearsKeysAndNoUnitTakesNoPress)
{
    RecordingFMS unit;
    EXPECT_FALSE(unit.IsActive());
    CUniversalFMSGauge gauge;
    bindFace(gauge, unit, area("Q___", 0, 0, 5, 5));
    CEventHandler* capture = nullptr;
    // The face passes keys on without asking whether the unit is active, and button 2 works like
    // button 1. Letters count from A as 0, so Q is 16.
    gauge.OnMouseDown(102, 52, 2, capture);
    EXPECT_EQ(unit.keys, std::vector<std::string>{ "letter 16" });

    CUniversalFMSGauge unbound;
    readGauge(unbound, gaugeText(area("Q___", 0, 0, 5, 5)));
    // With no receiver set, Update leaves the unit null, and a press must then return without
    // sending a key.
    unbound.Update();
    EXPECT_EQ(unbound.GetUnit(), nullptr);
    EXPECT_EQ(unbound.OnMouseDown(2, 2, 1, capture), 0);
}

// A face that records the help it shows.
class HelpRecordingFace : public CUniversalFMSGauge {
public:
    std::vector<std::string> shown;
    int DrawHelpText(const char* line1, const char*, const char*, const char*, int32_t) override
    {
        // A null line is stored as an empty text, because building a std::string from a null
        // pointer is undefined.
        shown.push_back(line1 ? line1 : "");
        return 1;
    }
};

TEST(FMSFaceTest, ScreenShowsItsHelpButTakesNoPress)
{
    RecordingFMS unit;
    HelpRecordingFace gauge;
    bindFace(gauge, unit,
        area("scrn", 0, 0, 40, 40, "<help>\nDisplay\n") + area("A___", 30, 30, 50, 50, "<help>\nLetter A\n"));
    // The points are (10, 10), (35, 35) and (45, 45) on the face. The second lies in both areas,
    // and there the screen's help wins over the key's.
    gauge.ShowHelp(110, 60);
    gauge.ShowHelp(135, 85);
    gauge.ShowHelp(145, 95);
    EXPECT_EQ(gauge.shown, (std::vector<std::string>{ "Display", "Display", "Letter A" }));
    CEventHandler* capture = nullptr;
    gauge.OnMouseDown(110, 60, 1, capture);
    EXPECT_TRUE(unit.keys.empty());
}

} // namespace

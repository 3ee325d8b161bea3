// The gauge base: its panel-file tags, value request, help lines and box,
// lighting, mouse protocol, keys and focus.
#include "cockpit/gauges/gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cockpit/gauges/help_box.h"
#include "cockpit/panel_report.h"
#include "gauge_fixtures.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/pipeline.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key.h"
#include "sim/situation.h"
#include "sim/situation_services.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::FakePanel;
using cockpit_test::gaugeText;
using cockpit_test::readGauge;
using cockpit_test::RecordingReceiver;

// A gauge that records its help lines and its presses instead of drawing.
class ProbeGauge : public CGauge {
public:
    // Notes the first two lines and then lets the base do its work, so the result is still the
    // base's. A null second line is kept as "(none)", which tells it apart from a line that is
    // given but empty.
    int DrawHelpText(const char* line1, const char* line2, const char* line3, const char* line4,
        int32_t centreX) override
    {
        helpLines.push_back({ line1 ? line1 : "", line2 ? line2 : "(none)" });
        return CGauge::DrawHelpText(line1, line2, line3, line4, centreX);
    }
    // Answers 1 without calling the base, so a test sees just which presses arrived and with which
    // coordinates.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*&) override
    {
        presses.push_back({ x, y, buttons });
        return 1;
    }
    void OnKey(int32_t data, int32_t value) override { keys.push_back({ data, value }); }

    struct SPair {
        std::string first, second;
    };
    struct SPress {
        int32_t x, y, buttons;
    };
    std::vector<SPair> helpLines;
    std::vector<SPress> presses;
    std::vector<std::pair<int32_t, int32_t>> keys;
};


// Without a centre the gauge takes half its size, rounded down: 41 by 30 gives 20, 15. A centre of
// 0, 0 counts as not given, but one non-zero part is enough to keep both, as 5, 0 shows. A centre
// that comes before the size is not overwritten by it.
TEST(GaugeTags, CentreDefaultsToTheMiddleUnlessGivenAndNonZero)
{
    struct Case {
        const char* tags;
        int32_t centreX, centreY;
    } cases[] = {
        { "<size>\n10\n20\n41\n30\n", 20, 15 },
        { "<size>\n10\n20\n41\n30\n<cntr>\n0\n0\n", 20, 15 },
        { "<size>\n10\n20\n41\n30\n<cntr>\n5\n0\n", 5, 0 },
        { "<cntr>\n0\n7\n<size>\n10\n20\n41\n30\n", 0, 7 },
    };
    for (const Case& c : cases) {
        CGauge gauge;
        readGauge(gauge, gaugeText(c.tags));
        EXPECT_EQ(gauge.GetCentreX(), c.centreX) << c.tags;
        EXPECT_EQ(gauge.GetCentreY(), c.centreY) << c.tags;
    }
}

// A word that does not match leaves the type as it was, so CHAR followed by STRING stays CHAR,
// while REAL after INT does replace it. Case counts, and INTPTR is not taken for INT. Without any
// word the type is real.
TEST(GaugeTags, DataTypeTakesOnlyTheThreeExactWords)
{
    struct Case {
        const char* words;
        int32_t type;
    } cases[] = {
        { "", EventMessage::kTypeReal },
        { "<dtyp>\nINTPTR\n", EventMessage::kTypeReal },
        { "<dtyp>\nreal\n", EventMessage::kTypeReal },
        { "<dtyp>\nint\n", EventMessage::kTypeReal },
        { "<dtyp>\nINT\n", EventMessage::kTypeInt },
        { "<dtyp>\nCHAR\n", EventMessage::kTypeChar },
        { "<dtyp>\nCHAR\n<dtyp>\nSTRING\n", EventMessage::kTypeChar },
        { "<dtyp>\nINT\n<dtyp>\nREAL\n", EventMessage::kTypeReal },
    };
    for (const Case& c : cases) {
        CGauge gauge;
        readGauge(gauge, gaugeText(c.words));
        EXPECT_EQ(gauge.GetDataType(), c.type) << c.words;
    }
}

// The words are matched by exact spelling and case: CELCIUS gives 8, while CELSIUS and lower-case
// feet give 0, the same as an unknown word. An empty word is not unknown; it gives 24.
TEST(GaugeTags, UnitTakesTheLastMatchingNameAndAnEmptyWordIs24)
{
    struct Case {
        const char* word;
        int32_t unit;
    } cases[] = {
        { "FEET", 1 }, { "CELCIUS", 8 }, { "ANGULARDEGREES", 25 }, { "PERCENTAGE", 26 },
        { "", 24 }, { "feet", 0 }, { "CELSIUS", 0 }, { "UNKNOWN", 0 },
    };
    for (const Case& c : cases) {
        CGauge gauge;
        readGauge(gauge, gaugeText(std::string("<unit>\n") + c.word + "\n"));
        EXPECT_EQ(gauge.GetUnit(), c.unit) << '"' << c.word << '"';
    }
}

// The group of a message description fills the connection only if none has been read yet, while a
// connection tag replaces whatever is there. With both present the tag therefore wins in either
// order. The request counts as coming from a description in all three cases.
TEST(GaugeTags, MessageSetsTheConnectionOnlyWhileItIsNone)
{
    struct Case {
        const char* tags;
        uint32_t connection;
    } cases[] = {
        { "<mesg>\n<bgno>\n<grou>\nelec\n<endo>\n", 'elec' },
        { "<conn>\nfuel\n<mesg>\n<bgno>\n<grou>\nelec\n<endo>\n", 'fuel' },
        { "<mesg>\n<bgno>\n<grou>\nelec\n<endo>\n<conn>\nfuel\n", 'fuel' },
    };
    for (const Case& c : cases) {
        CGauge gauge;
        readGauge(gauge, gaugeText(c.tags));
        EXPECT_EQ(gauge.GetConnection(), STag(c.connection)) << c.tags;
        EXPECT_TRUE(gauge.GetRequest().IsFromDescription());
    }
}

TEST(GaugeTags, FlagsAndNamesFromThePanelFile)
{
    CGauge gauge;
    // Capture starts before the read, because the refused file names are reported while the tags
    // are being read.
    testing::internal::CaptureStderr();
    readGauge(gauge,
        gaugeText("<nomc>\n<lite>\ninst\n<igno>\n<fore>\n0\n<mask>\n..\\escape.raw\n<curs>\n/etc/x.csr\n"
                  "<help>\nOil pressure\n<user>\nDATATAG,'levl'\n<user>\nno comma\n"));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gauge.AcceptsClicks());
    EXPECT_TRUE(gauge.IsLightControlled());
    EXPECT_EQ(gauge.GetLightTag(), STag('inst'));
    EXPECT_EQ(gauge.GetIgnore(), 1);
    EXPECT_EQ(gauge.GetLayer(), 0);
    // A mask name that climbs out of its folder and a cursor name with an absolute path are both
    // dropped, leaving empty names. The report must still quote each name, so that a panel's maker
    // can find it.
    EXPECT_STREQ(gauge.GetMaskName().getText(), "");
    EXPECT_STREQ(gauge.GetCursorName().getText(), "");
    EXPECT_NE(told.find("..\\escape.raw"), std::string::npos) << told;
    EXPECT_NE(told.find("/etc/x.csr"), std::string::npos) << told;
    EXPECT_STREQ(gauge.GetHelpText().getText(), "Oil pressure");
    // The quoted four characters after the comma are stored as a tag value. The later user line
    // without a comma does not disturb it.
    EXPECT_EQ(gauge.GetRequest().GetUser(EventMessage::DATATAG), static_cast<int32_t>('levl'));
    // Gauges write nothing of their own.
    CMemoryStream out(4096, STag('pnel'), false, kTextStream);
    gauge.WriteObject(out);
    EXPECT_EQ(std::string(out.GetBuffer(), static_cast<size_t>(out.GetPosition())), "<bgno>\n<endo>\n");
}

// Positions and sizes are held to 1048576 either way. The limits themselves pass without a report;
// 2000000000 is cut to 1048576 and -2147483648 to -1048576, and the cut is told.
TEST(GaugeTags, PositionsBeyondAnyPanelAreCut)
{
    struct Case {
        const char* tags;
        int32_t x, width;
        bool told;
    } cases[] = {
        { "<size>\n-1048576\n0\n1048576\n10\n", -1048576, 1048576, false },
        { "<size>\n2000000000\n0\n-2147483648\n10\n", 1048576, -1048576, true },
    };
    for (const Case& c : cases) {
        std::vector<std::string> told;
        // The sink holds a reference to this round's list, so the previous one is put back before
        // the list goes out of scope.
        PanelReportSink previous = setPanelReportSink([&](const std::string& line) { told.push_back(line); });
        CGauge gauge;
        readGauge(gauge, gaugeText(c.tags));
        setPanelReportSink(previous);
        EXPECT_EQ(gauge.GetX(), c.x) << c.tags;
        EXPECT_EQ(gauge.GetWidth(), c.width) << c.tags;
        EXPECT_EQ(!told.empty(), c.told) << c.tags;
    }
}

// ---------------------------------------------------------------- requests

TEST(GaugeRequest, BroadcastsToTheOwnerWithTheUserFieldsOnlyWhenSet)
{
    // The first user field travels as the hardware number and the second as the engine number.
    // Giving either one writes both: HARDWARE,5 alone arrives as 5, but with a second field of 1
    // the request carries hardware 0 and engine 1. Without a connection no request is sent at all.
    struct Case {
        const char* tags;
        size_t calls;
        int32_t hardware, engine;
    } cases[] = {
        { "<conn>\nconn\n<usr1>\n3\n<usr2>\n2\n", 1, 3, 2 },
        { "<conn>\nconn\n<user>\nHARDWARE,5\n", 1, 5, 0 },
        { "<conn>\nconn\n<user>\nHARDWARE,5\n<usr2>\n1\n", 1, 0, 1 },
        { "<usr1>\n3\n", 0, 0, 0 },
    };
    for (const Case& c : cases) {
        RecordingReceiver vehicle;
        vehicle.value = 42.0;
        FakePanel panel;
        CGauge gauge;
        gauge.SetOwner(&vehicle, &panel);
        readGauge(gauge, gaugeText(c.tags));
        gauge.Update();
        ASSERT_EQ(vehicle.calls.size(), c.calls) << c.tags;
        // The checks below read the first call, which does not exist for the case without a
        // connection.
        if (!c.calls) continue;
        EXPECT_EQ(vehicle.calls[0].id, static_cast<int32_t>('getd'));
        EXPECT_EQ(vehicle.calls[0].system, 0);
        EXPECT_EQ(vehicle.calls[0].hardware, c.hardware) << c.tags;
        EXPECT_EQ(vehicle.calls[0].engine, c.engine) << c.tags;
        double answer = 0.0;
        // The answer stays in the request object. Taking it over as the gauge's value is left to
        // derived gauges, hence the 0 expected below.
        EXPECT_TRUE(gauge.GetRequest().GetReal(answer));
        EXPECT_EQ(answer, 42.0);
        // The base keeps its own value.
        EXPECT_EQ(gauge.GetValue(), 0.0);
    }
}

// No owner is set, so nobody answers: the type found in the request afterwards can only come from
// the gauge's own preparation of it.
TEST(GaugeRequest, DataTypeSetsTheZeroBeforeTheRequest)
{
    struct Case {
        const char* word;
        int32_t type;
    } cases[] = { { "CHAR", EventMessage::kTypeChar }, { "INT", EventMessage::kTypeInt }, { "REAL", EventMessage::kTypeReal } };
    for (const Case& c : cases) {
        CGauge gauge;
        readGauge(gauge, gaugeText(std::string("<dtyp>\n") + c.word + "\n"));
        gauge.RequestData();
        EXPECT_EQ(gauge.GetRequest().GetDataType(), c.type) << c.word;
    }
}

// The light is looked up again on each Update, not remembered from the first: once the panel stops
// offering it, the next Update must clear the pointer.
TEST(GaugeRequest, UpdateFindsThePanelLightByTag)
{
    FakePanel panel;
    panel.lightTag = 'inst';
    CGauge gauge;
    gauge.SetOwner(nullptr, &panel);
    readGauge(gauge, gaugeText("<lite>\ninst\n"));
    gauge.Update();
    EXPECT_EQ(gauge.GetLight(), cockpit_test::fakeLight());
    panel.hasLight = false;
    gauge.Update();
    EXPECT_EQ(gauge.GetLight(), nullptr);
}

TEST(GaugeRequest, OwnerChangeMovesTheLinks)
{
    // Both receivers are declared before the gauge and so outlive it, which matters because the
    // gauge is still linked to the second when the test ends.
    RecordingReceiver first, second;
    first.value = 1.0;
    second.value = 2.0;
    CGauge gauge;
    readGauge(gauge, gaugeText("<conn>\nconn\n"));
    gauge.SetOwner(&first, nullptr);
    gauge.SetOwner(&second, nullptr);
    // One request after two owner changes: the first owner must hear nothing and the second must
    // hear it exactly once, so the old link has to go when the new one is made.
    gauge.RequestData();
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls.size(), 1u);
}

// ---------------------------------------------------------------- help

TEST(GaugeHelp, FormatsTakeOneNumberConversion)
{
    // The format is handed one double, so it may hold at most one floating-point conversion. A
    // star would take a further argument, %s and %n would read the double as a pointer, and %Lf
    // expects a long double. A doubled percent sign takes no argument, which is why "%% %g" still
    // passes. A format that ends inside a conversion is refused.
    struct Case {
        const char* format;
        bool usable;
    } cases[] = {
        { "%5.1f", true }, { "%lf", true }, { "%-+ #08.3e", true }, { "%G kts", true }, { "%a", true },
        { "100%%", true }, { "no number", true }, { "%% %g", true },
        { "%s", false }, { "%n", false }, { "%*f", false }, { "%.*f", false }, { "%f %f", false },
        { "%Lf", false }, { "%d", false }, { "%", false }, { "%5", false }, { "%llf", false },
    };
    for (const Case& c : cases) EXPECT_EQ(isValueFormat(c.format), c.usable) << c.format;
}

// Unit 26 shows a fraction as a whole percentage, cut and not rounded: 0.755 becomes 75%. Unit 25
// also cuts towards zero, so -12.9 shows -12 and -0.5 shows 0 without a sign. Unit 12 adds only a
// space. With unit 0 the line comes from the format, and without a format it is empty. "%5.1f"
// turns 2.25, an exact tie, into 2.2, padded to five characters.
TEST(GaugeHelp, ValueLinesByUnitAndFormat)
{
    struct Case {
        int unit;
        double value;
        const char* format;
        std::string line;
    } cases[] = {
        { 1, 1234.5, nullptr, "1234.500000 ft" },
        { 26, 0.755, nullptr, "75%" },
        { 25, -12.9, nullptr, "-12\xAA" },
        { 25, -0.5, nullptr, "0\xAA" },
        { 7, 98.5, nullptr, "98.500000\xAF F" },
        { 12, 1.0, nullptr, "1.000000 " },
        { 0, 2.25, "%5.1f", "  2.2" },
        { 0, 2.25, "%lf", "2.250000" },
        { 2, 3.0, "%.0f", "3 m" },
        { 0, 2.25, nullptr, "" },
        { 25, 1e300, nullptr, std::string(1, '1') + std::string(300, '0') },
    };
    for (const Case& c : cases) {
        std::string expected = c.line;
        // A value line is at most 255 characters.
        if (expected.size() > 255) expected.resize(255);
        else if (c.unit == 25 && c.value > 1e10) expected += "\xAA";
        const std::string line = formatHelpValue(c.value, c.unit, c.format);
        // 1e300 has no exact double, so its printed digits are not a 1 followed by zeros all the
        // way. Only the length limit and the first ten digits are compared for it.
        if (c.value > 1e10) {
            EXPECT_LE(line.size(), 255u);
            EXPECT_EQ(line.substr(0, 10), "1000000000");
            continue;
        }
        EXPECT_EQ(line, expected) << c.unit << " " << c.value;
    }
}

// A format that fails the check is treated as absent: the value line is then null, or comes from
// the unit if one is given, as with FEET.
TEST(GaugeHelp, ShowHelpIgnoresFormatsThatTakeNoNumber)
{
    struct Case {
        const char* tags;
        const char* valueLine;
    } cases[] = {
        { "<dfmt>\n%5.1f\n", "  2.2" },
        { "<dfmt>\n%s\n", "(none)" },
        { "<dfmt>\n%*f\n", "(none)" },
        { "<dfmt>\n%s\n<unit>\nFEET\n", "2.250000 ft" },
        { "", "(none)" },
    };
    for (const Case& c : cases) {
        std::vector<std::string> told;
        PanelReportSink previous = setPanelReportSink([&](const std::string& line) { told.push_back(line); });
        ProbeGauge gauge;
        readGauge(gauge, gaugeText(std::string("<help>\nFuel\n") + c.tags));
        gauge.SetValue(2.25);
        // Shown twice on purpose: both calls must reach the drawing, but a bad format may be
        // reported only by one of them.
        gauge.ShowHelp(0, 0);
        gauge.ShowHelp(0, 0);
        setPanelReportSink(previous);
        ASSERT_EQ(gauge.helpLines.size(), 2u);
        EXPECT_EQ(gauge.helpLines[0].first, "Fuel");
        EXPECT_EQ(gauge.helpLines[0].second, c.valueLine) << c.tags;
        // A bad format is told once, not every frame.
        EXPECT_EQ(told.size(), std::string(c.tags).find("%s") != std::string::npos ||
                        std::string(c.tags).find("%*") != std::string::npos ? 1u : 0u)
            << c.tags;
    }
}

// The box is the text width plus 6, so 56 wide, and starts 10 below the gauge: 100 + 40 + 10 =
// 150. Its top is at most 100 below the pointer, so a pointer at 20 pulls it up to 120. For the
// gauge at 440 the bottom would be 502, past the clip's 479, so the box goes 10 above the gauge:
// 440 - 10 - 12 = 418. A pointer at 145 is still above the box, yet close enough for its picture
// to cover it.
TEST(GaugeHelp, BoxPlacement)
{
    // A 40 x 40 gauge at (100, 100), one line 50 pixels wide, rows 12 high:
    // the box is 56 x 12 around x 120.
    struct Case {
        const char* what;
        int32_t gaugeY, mouseX, mouseY;
        int32_t left, top, right, bottom;
    } cases[] = {
        { "below the gauge", 100, 120, 120, 92, 150, 148, 162 },
        { "far pointer pulls it up to 100 below", 100, 120, 20, 92, 120, 148, 132 },
        { "off the bottom: above the gauge", 440, 120, 450, 92, 418, 148, 430 },
        { "over the cursor's body: above", 100, 120, 145, 92, 78, 148, 90 },
        { "over the pointer: above", 100, 100, 155, 92, 78, 148, 90 },
    };
    for (const Case& c : cases) {
        SHelpBoxInput in;
        in.lineWidths[0] = 50;
        in.lineHeight = 10;
        in.x = 100;
        in.y = c.gaugeY;
        in.width = 40;
        in.height = 40;
        in.mouseX = c.mouseX;
        in.mouseY = c.mouseY;
        in.clip = { 0, 0, 639, 479 };
        const SHelpBox box = placeHelpBox(in);
        EXPECT_EQ(box.left, c.left) << c.what;
        EXPECT_EQ(box.top, c.top) << c.what;
        EXPECT_EQ(box.right, c.right) << c.what;
        EXPECT_EQ(box.bottom, c.bottom) << c.what;
    }
}

// The widest line sets the width, 80 + 6 = 86, and the two lines with text give two rows of 12, so
// 24 high; the empty second line takes no row. Centred on x 5 the box would start at -38, so it is
// moved to 0 with its width kept.
TEST(GaugeHelp, BoxStaysInsideTheClipWindowSideways)
{
    SHelpBoxInput in;
    in.lineWidths[0] = 50;
    in.lineWidths[2] = 80;  // line 3 widens the box and adds a row; line 2 is empty
    in.lineHeight = 10;
    in.x = 0;
    in.y = 100;
    in.width = 10;
    in.height = 10;
    // Far to the right of the box, so the pointer has no part in where it goes.
    in.mouseX = 300;
    in.mouseY = 120;
    in.clip = { 0, 0, 639, 479 };
    SHelpBox box = placeHelpBox(in);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 86);
    EXPECT_EQ(box.bottom - box.top, 24);
    // The gauge's centre is now 635 and the box would end at 678; it is shifted left to end on the
    // clip's last column, 639.
    in.x = 630;
    box = placeHelpBox(in);
    EXPECT_EQ(box.right, 639);
    EXPECT_EQ(box.left, 639 - 86);
}

// The first line decides whether there is a box: empty or null, the call answers 0 and leaves the
// frame untouched, whatever the other lines hold.
TEST(GaugeHelp, AnEmptyFirstLineDrawsNoBox)
{
    test_support::MappedFrame frame(64, 64, 8);
    setViewport(0, 0, 63, 63);
    CGauge gauge;
    readGauge(gauge, gaugeText("<size>\n10\n10\n20\n10\n"));
    EXPECT_EQ(gauge.DrawHelpText("", "1.0 ft", "x", "y", -1), 0);
    EXPECT_EQ(gauge.DrawHelpText(nullptr, "1.0 ft", nullptr, nullptr, -1), 0);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(gFrameBuffer.rows[y][x], 0) << x << "," << y;
    // With a first line the box is filled in colour 7.
    EXPECT_EQ(gauge.DrawHelpText("Oil", nullptr, nullptr, nullptr, -1), 1);
    // Only the presence of the fill colour is checked, not its area, so the test does not depend
    // on the font's measurements.
    int filled = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) filled += gFrameBuffer.rows[y][x] == 7;
    EXPECT_GT(filled, 0);
}

// ---------------------------------------------------------------- lighting

class GaugeLightingTest : public cockpit_test::SituationTest {};

// The level must be strictly below 0.9 as a float. The float 0.9f is slightly less than the double
// 0.9, so a comparison made in double would wrongly count it as lit. The first case is the largest
// float below the limit.
TEST_F(GaugeLightingTest, LitOnlyBelowTheFloatLevel)
{
    struct Case {
        float level;
        bool lit;
    } cases[] = {
        { std::nextafter(0.9f, 0.0f), true }, { 0.0f, true }, { 0.9f, false }, { 1.0f, false },
    };
    FakePanel panel;
    CGauge parent;  // lit would make a fall-back visible
    readGauge(parent, gaugeText(""));
    CGauge gauge;
    gauge.SetOwner(nullptr, &panel);
    readGauge(gauge, gaugeText("<lite>\ngage\n"));
    gauge.AttachToParent(&parent);
    // Update is what finds the panel's light, so it has to run before the gauge is asked whether
    // it is lit.
    gauge.Update();
    for (const Case& c : cases) {
        mSituation->SetAmbientLevel(c.level);
        EXPECT_EQ(gauge.IsLit(), c.lit) << c.level;
    }
    // Light off: dark, and still no asking the parent.
    panel.lightOn = false;
    // At level 0 the gauge was lit a moment ago, so the answer now depends on the switched-off
    // light alone. The parent has no light of its own to ask for.
    mSituation->SetAmbientLevel(0.0f);
    EXPECT_FALSE(gauge.IsLit());
}

// Brightness comes from the panel's light for a light-controlled gauge, from the parent for an
// attached one, and otherwise from the gauge itself. Ambient light comes from the panel where
// there is one and from the running situation where there is none. Each source holds a different
// value, so a mix-up shows.
TEST_F(GaugeLightingTest, BrightnessAndAmbientByLightParentAndPanel)
{
    FakePanel panel;
    panel.lightLevel = 0.5f;
    panel.ambient = 0.25f;
    CGauge parent;
    parent.SetBrightness(0.75f);
    CGauge lit, child, alone;
    lit.SetOwner(nullptr, &panel);
    readGauge(lit, gaugeText("<lite>\ngage\n"));
    lit.Update();
    child.AttachToParent(&parent);
    alone.SetBrightness(0.125f);
    EXPECT_EQ(lit.GetBrightness(), 0.5f);
    EXPECT_EQ(child.GetBrightness(), 0.75f);
    EXPECT_EQ(alone.GetBrightness(), 0.125f);
    EXPECT_EQ(lit.GetAmbientLight(), 0.25f);
    mSituation->SetAmbientLevel(0.625f);
    EXPECT_EQ(alone.GetAmbientLight(), 0.625f);
}

// The draw offset moves only the place on the screen: 10 - 5 = 5 and 20 + 7 = 27. The part of the
// panel picture that is copied stays at the gauge's own position, so x is still 10.
TEST_F(GaugeLightingTest, ApplyLightingRedrawsThePanelUnderTheGauge)
{
    FakePanel panel;
    CGauge gauge;
    gauge.SetOwner(nullptr, &panel);
    readGauge(gauge, gaugeText("<size>\n10\n20\n30\n40\n<lite>\ngage\n"));
    gauge.Update();
    gauge.SetDrawOffset(-5, 7);
    // Full ambient light keeps the gauge unlit although its light is on, which is the case in
    // which the panel is redrawn at the panel's ambient level.
    mSituation->SetAmbientLevel(1.0f);
    gauge.ApplyLightingHere();
    ASSERT_EQ(panel.regions.size(), 1u);
    const cockpit_test::SRegionCall& dark = panel.regions[0];
    EXPECT_EQ(dark.screenX, 5);
    EXPECT_EQ(dark.screenY, 27);
    EXPECT_EQ(dark.x, 10);
    EXPECT_EQ(dark.height, 40);
    EXPECT_EQ(dark.brightness, panel.ambient);
    EXPECT_FALSE(dark.masked);
    // Lit without a mask: nothing is redrawn.
    mSituation->SetAmbientLevel(0.5f);
    gauge.ApplyLightingHere();
    EXPECT_EQ(panel.regions.size(), 1u);
}

// ---------------------------------------------------------------- mouse

TEST(GaugeMouse, HeldRepeatsThePressWithTheScrollAdded)
{
    // Each poll of a held button is passed on as a new press. The horizontal scroll is added, 100
    // + 30 = 130, while the vertical one is taken away, 50 - 4 = 46. Releasing the button adds no
    // press and answers 0.
    FakePanel panel;
    panel.scrollX = 30;
    panel.scrollY = 4;
    ProbeGauge gauge;
    gauge.SetOwner(nullptr, &panel);
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(gauge.OnMouseDrag(100, 50, 1), 1);
    ASSERT_EQ(gauge.presses.size(), 3u);
    EXPECT_EQ(gauge.presses[2].x, 130);
    EXPECT_EQ(gauge.presses[2].y, 46);
    EXPECT_EQ(gauge.presses[2].buttons, 1);
    EXPECT_EQ(gauge.OnMouseUp(100, 50, 1), 0);
}

TEST(GaugeMouse, NoClicksStillHovers)
{
    ProbeGauge gauge;
    readGauge(gauge, gaugeText("<size>\n0\n0\n10\n10\n<nomc>\n"));
    EXPECT_FALSE(gauge.AcceptsClicks());
    // No cursor: hover answers 0 but reaches the gauge.
    EXPECT_EQ(gauge.OnMouseMove(5, 5), 0);
}

// Both far edges belong to the gauge: x runs from 10 to 10 + 30 = 40 and y from 20 to 20 + 40 =
// 60. The draw offset of 100 must not shift the area.
TEST(GaugeMouse, InsideIsInclusiveInPanelCoordinates)
{
    CGauge gauge;
    readGauge(gauge, gaugeText("<size>\n10\n20\n30\n40\n"));
    gauge.SetDrawOffset(100, 100);
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = { { 10, 20, true }, { 40, 60, true }, { 41, 60, false }, { 40, 61, false }, { 9, 20, false } };
    for (const Case& c : cases) EXPECT_EQ(gauge.IsInside(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// ---------------------------------------------------------------- keys

TEST(GaugeKeys, BindingsCarryModifiersInTheHighWordAndReachOnKey)
{
    // A binding is known by its key code and modifiers together. 0x12345 is cut to 0x2345, and
    // that is the code by which it is removed below.
    ProbeGauge gauge;
    gauge.BindKey(0x1C, 2, 77);
    gauge.BindKey(0x12345, 1, 5);  // only the key's low 16 bits count
    struct Expected {
        int32_t code, modifiers, data;
    } expected[] = { { 0x1C, 2, 77 }, { 0x2345, 1, 5 } };
    const CControlEventList& bindings = gauge.GetKeyManager()->GetBindings();
    ASSERT_EQ(bindings.count(), 2);
    for (int i = 0; i < 2; ++i) {
        // The list counts from 1, so the loop's index is raised by one.
        CControlEvent* binding = bindings.at(static_cast<uint16_t>(i + 1));
        ASSERT_NE(binding->key, nullptr);
        EXPECT_EQ(binding->key->GetCode(), expected[i].code);
        EXPECT_EQ(binding->key->GetModifiers(), expected[i].modifiers);
        EXPECT_EQ(binding->owner, static_cast<CEventHandler*>(&gauge));
        // A key press gives the binding's data; a control's value comes with it.
        gauge.InvokeBindingValue(*binding, 9);
        ASSERT_EQ(gauge.keys.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(gauge.keys.back(), std::make_pair(expected[i].data, 9));
    }
    // Removal needs the code and the modifiers to match. The attempt with modifiers 3 leaves the
    // binding made with 1 in place.
    gauge.UnbindKey(0x1C, 2);
    EXPECT_EQ(bindings.count(), 1);
    gauge.UnbindKey(0x2345, 3);  // other modifiers: another key
    EXPECT_EQ(bindings.count(), 1);
    gauge.UnbindKey(0x2345, 1);
    EXPECT_EQ(bindings.count(), 0);
}

TEST(GaugeFocus, ReleaseGivesTheKeyboardBackToTheUserVehicle)
{
    // Both globals are pointed at objects local to this test, so their former values must come
    // back when it ends.
    test_support::RestoredValue<CControlEventManager*> global(gControlEventManager);
    test_support::RestoredValue<CWorldObject*> user(gUserObject);
    CControlEventManager events;
    gControlEventManager = &events;
    CWorldObject vehicle;
    gUserObject = &vehicle;
    // Declared last and therefore destroyed first, while the event manager it dealt with still
    // exists.
    CGauge gauge;
    gauge.TakeFocus();
    EXPECT_TRUE(gauge.HasFocus());
    EXPECT_TRUE(gauge.GetFocusManager()->IsActive());
    EXPECT_EQ(events.GetFocusOwner(), static_cast<CEventHandler*>(&gauge));
    // The focus goes to the user's object, not to whoever held it before: nothing had the focus
    // when the gauge took it, yet the vehicle owns it afterwards.
    gauge.ReleaseFocus();
    EXPECT_FALSE(gauge.HasFocus());
    EXPECT_FALSE(gauge.GetFocusManager()->IsActive());
    EXPECT_EQ(events.GetFocusOwner(), static_cast<CEventHandler*>(&vehicle));
}

} // namespace

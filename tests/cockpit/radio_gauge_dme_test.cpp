// The DME indicators: the unit found as the answer to the gauge's own
// request, the read-outs and labels where they are drawn, the knob and the
// buttons, and the worked distance with the real DME panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/dme_panel.h"
#include "avionics/radio/nav_radio.h"
#include "cockpit/radios/dme_indicator_gauge.h"
#include "radio_gauge_fixture.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation_fixture.h"

namespace {

using namespace radio_gauge_test;

// A head that answers the gauges' requests of 'fdme' itself, with the
// read-outs and state the test gives.
template <class Head> class ScriptedHead : public Head {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'getd' || group != 'fdme' || !message) return 0;
        message->SetInt(0, this);
        return 1;
    }
    bool IsActive() const override { return active; }
    void GetDistanceText(VRKStr& out) override { out = active ? distance.c_str() : ""; }
    void GetSpeedText(VRKStr& out) override { out = active ? speed.c_str() : ""; }
    void GetTimeText(VRKStr& out) override { out = active ? time.c_str() : ""; }

    bool active = true;
    std::string distance = "12.5", speed = "140", time = "05";
};

class ScriptedDME2 : public ScriptedHead<CDME2Panel> {
public:
    void GetSelectText(VRKStr& out) override { out = active ? right.c_str() : ""; }
    std::string right = "120";
};

// The indicator at (10, 20).
std::string indicatorTags(const std::string& more)
{
    return "<size>\n10\n20\n200\n40\n<conn>\nfdme\n" + more;
}

// The glyphs of one font (by height) at a row.
std::vector<SGlyph> glyphsOfHeight(const GlyphFrame& frame, int y, int32_t height)
{
    std::vector<SGlyph> out;
    for (const SGlyph& g : frame.glyphsAt(y))
        if (g.height == height) out.push_back(g);
    return out;
}

std::string textOf(const std::vector<SGlyph>& glyphs)
{
    std::string text;
    for (const SGlyph& g : glyphs) text += g.character;
    return text;
}

class DMEIndicatorTest : public RadioGaugeTest {
protected:
    template <class Gauge, class Head> std::unique_ptr<Gauge> indicator(Head& head, const std::string& more)
    {
        auto gauge = std::make_unique<Gauge>();
        cockpit_test::readGauge(*gauge, cockpit_test::gaugeText(indicatorTags(more)));
        gauge->SetOwner(&head, &panel);
        gauge->Update();
        return gauge;
    }
};

TEST_F(DMEIndicatorTest, ReadOutsAndLabelsAtTheirOffsets)
{
    GlyphFrame frame(400, 80);
    ScriptedHead<CDMEPanel> head;
    auto gauge = indicator<CDMEIndicatorGauge>(head, "<dist>\n5\n3\n<sped>\n80\n3\n<time>\n5\n30\n");
    ASSERT_EQ(gauge->GetUnit(), &head);
    gauge->Draw(gauge->GetLayer());
    // w, the widest glyph of the value font, is 40 wide here.
    const int32_t w = gDigitalFont->widestGlyph();
    ASSERT_EQ(w, 40);
    struct Case {
        const char* name;
        int y;
        int32_t height;
        std::vector<std::pair<int32_t, std::string>> runs;  // first x and text
    };
    const Case cases[] = {
        // "12.5" with a point: at x + dx; "140" at x + sx.
        {"values", 23, kDigitHeight, {{15, "12.5"}, {90, "140"}}},
        {"NM and KT at 3 w + 1, 7 lower", 30, kTinyHeight, {{15 + 3 * w + 1, "NM"}, {90 + 3 * w + 1, "KT"}}},
        {"time", 50, kDigitHeight, {{15, "05"}}},
        {"MIN at 2 w + 1", 57, kTinyHeight, {{15 + 2 * w + 1, "MIN"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SGlyph> glyphs = glyphsOfHeight(frame, c.y, c.height);
        std::string all;
        for (const auto& run : c.runs) all += run.second;
        EXPECT_EQ(textOf(glyphs), all);
        size_t at = 0;
        for (const auto& run : c.runs) {
            ASSERT_LT(at, glyphs.size());
            EXPECT_EQ(glyphs[at].x, run.first) << run.second;
            at += run.second.size();
        }
        for (const SGlyph& g : glyphs) EXPECT_EQ(g.rgb, kNormal);
    }
}

TEST_F(DMEIndicatorTest, AWholeDistanceIsShiftedTwoPixelsRight)
{
    GlyphFrame frame(400, 80);
    ScriptedHead<CDMEPanel> head;
    auto gauge = indicator<CDMEIndicatorGauge>(head, "<dist>\n5\n3\n");
    struct Case {
        const char* text;
        int32_t x;
    };
    for (const Case& c : {Case{"12.5", 15}, Case{"125", 17}, Case{"---", 17}, Case{"09.2", 15}}) {
        frame.clear();
        head.distance = c.text;
        gauge->Draw(gauge->GetLayer());
        const std::vector<SGlyph> glyphs = glyphsOfHeight(frame, 23, kDigitHeight);
        ASSERT_FALSE(glyphs.empty()) << c.text;
        EXPECT_EQ(glyphs[0].x, c.x) << c.text;
        EXPECT_EQ(textOf(glyphs), c.text);
    }
}

TEST_F(DMEIndicatorTest, TinyFontsHiddenReadOutsAndAnInactiveUnit)
{
    GlyphFrame frame(400, 80);
    writeSet("dmeknob.pbg", 3, 3, 3);
    ScriptedHead<CDMEPanel> head;
    const std::string knob = "<knob>\n<bgno>\n<rect>\n150\n0\n160\n10\n<bmap>\ndmeknob.pbg\n<endo>\n";
    // 'tiny' after the other tags still changes both fonts.
    auto tiny = indicator<CDMEIndicatorGauge>(head, "<dist>\n5\n3\n" + knob + "<tiny>\n");
    tiny->Draw(tiny->GetLayer());
    EXPECT_EQ(textOf(glyphsOfHeight(frame, 23, kTinyHeight)), "12.5");
    EXPECT_EQ(textOf(glyphsOfHeight(frame, 30, kMicroHeight)), "NM");
    // Without read-outs: the knob alone.
    frame.clear();
    auto bare = indicator<CDMEIndicatorGauge>(head, knob);
    bare->Draw(bare->GetLayer());
    EXPECT_EQ(frame.rgb(160, 20), 0x0A0A0Au);
    EXPECT_EQ(frame.litCount(), 9);
    // Inactive: the knob alone too.
    frame.clear();
    head.active = false;
    tiny->Draw(tiny->GetLayer());
    EXPECT_EQ(frame.litCount(), 9);
}

TEST_F(DMEIndicatorTest, TheKnobStepsTheSourceAndFollowsIt)
{
    writeSet("dmeknob.pbg", 3, 3, 3);
    const std::string knob = "<knob>\n<bgno>\n<rect>\n150\n0\n160\n10\n<bmap>\ndmeknob.pbg\n<endo>\n";
    struct Case {
        const char* name;
        bool hold;
        int32_t from;
        int32_t buttons;
        int32_t mode, frame;
    };
    const Case cases[] = {
        {"left from NAV2 with hold", true, CDMEPanel::kModeNav2, kLeft, CDMEPanel::kModeHold, 1},
        {"left from NAV2 without", false, CDMEPanel::kModeNav2, kLeft, CDMEPanel::kModeNav1, 0},
        {"right from NAV1 without", false, CDMEPanel::kModeNav1, kRight, CDMEPanel::kModeNav2, 1},
        {"right from hold", true, CDMEPanel::kModeHold, kRight, CDMEPanel::kModeNav2, 2},
        {"a middle press only re-syncs", true, CDMEPanel::kModeNav2, kMiddle, CDMEPanel::kModeNav2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHead<CDMEPanel> head;
        std::string items = knob;
        if (c.hold) {
            items += "<hold>\n";
            std::string text = "<bgno>\n<hold>\n<endo>\n";
            CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
            head.ReadObject(stream, true);
        }
        auto gauge = indicator<CDMEIndicatorGauge>(head, items);
        head.SetMode(c.from);
        CEventHandler* capture = nullptr;
        EXPECT_EQ(gauge->OnMouseDown(165, 25, c.buttons, capture), 0);
        EXPECT_EQ(capture, nullptr);
        EXPECT_EQ(head.GetMode(), c.mode);
        EXPECT_EQ(gauge->GetKnob().GetFrame(), c.frame);
    }
}

TEST_F(DMEIndicatorTest, TheUnitStaysWhileNothingAnswersAndGoesForAnotherClass)
{
    // The heads outlive the gauges they own.
    ScriptedHead<CDMEPanel> head;
    ScriptedDME2 other;
    auto gauge = indicator<CDMEIndicatorGauge>(head, "");
    ASSERT_EQ(gauge->GetUnit(), &head);
    gauge->SetOwner(nullptr, &panel);
    gauge->Update();
    EXPECT_EQ(gauge->GetUnit(), &head);
    gauge->SetOwner(&other, &panel);
    gauge->Update();
    EXPECT_EQ(gauge->GetUnit(), nullptr);
    auto dme2 = indicator<CDME2IndicatorGauge>(other, "");
    EXPECT_EQ(dme2->GetUnit(), &other);
}

TEST_F(DMEIndicatorTest, TheSecondIndicatorsReadOutsLabelsAndButtons)
{
    GlyphFrame frame(400, 80);
    writeSet("dmebutton.pbg", 2, 3, 3);
    ScriptedDME2 head;
    // 'sel_' and 'pwr_' overlap in their lower halves.
    const std::string art = "<bmap>\ndmebutton.pbg\n";
    const std::string items = "<left>\n5\n3\n<rght>\n100\n3\n<hold>\n" + area("ch__", 200, 0, 210, 10, art) +
        area("sel_", 220, 0, 230, 30, art) + area("pwr_", 220, 20, 230, 30, art);
    auto gauge = indicator<CDME2IndicatorGauge>(head, items);
    // Channel 3 ("2"): the labels of the test fonts are too wide for "1H"
    // to keep clear of "NM".
    head.SetMode(CDME2Panel::kModeNav2);
    head.SetSelect(CDME2Panel::kSelectTime);
    gauge->Draw(gauge->GetLayer());
    const int32_t h = kDigitHeight + 1;
    EXPECT_EQ(textOf(glyphsOfHeight(frame, 23, kDigitHeight)), "12.5120");
    EXPECT_EQ(glyphsOfHeight(frame, 23, kDigitHeight)[4].x, 10 + 100 + 2);
    const std::vector<SGlyph> labels = glyphsOfHeight(frame, 23 + h, kTinyHeight);
    EXPECT_EQ(textOf(labels), "2NMMIN");
    EXPECT_EQ(labels[0].x, 15);
    EXPECT_EQ(labels[1].x, 15 + 12);
    EXPECT_EQ(labels[3].x, 110 + 12);
    EXPECT_EQ(frame.rgb(210, 20), 0x0B0B0Bu);
    // Inactive: the buttons in frame 0, nothing else.
    frame.clear();
    head.active = false;
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.rgb(210, 20), 0x0A0A0Au);
    EXPECT_TRUE(glyphsOfHeight(frame, 23, kDigitHeight).empty());
    // A press where 'sel_' and 'pwr_' overlap runs both, whatever the
    // button; the press is never captured.
    const int32_t power = head.GetPowerSwitch();
    CEventHandler* capture = nullptr;
    EXPECT_EQ(gauge->OnMouseDown(235, 45, kMiddle, capture), 0);
    EXPECT_EQ(head.GetPowerSwitch(), 1 - power);
    EXPECT_EQ(capture, nullptr);
    // Active, the same press also steps the read-out.
    head.active = true;
    head.SetCircuitState(1);
    const int32_t select = head.GetSelect();
    gauge->OnMouseDown(235, 45, kLeft, capture);
    EXPECT_EQ(head.GetPowerSwitch(), power);
    EXPECT_NE(head.GetSelect(), select);
}

// ---------------------------------------------------------------- the worked case

class DMEWorkedTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        gNavDataManager = &navigation;
    }
    void TearDown() override
    {
        gNavDataManager = previous;
        RadioGaugeTest::TearDown();
    }
    CNavDataManager* previous = gNavDataManager;
    CNavDataManager navigation;
};

TEST_F(DMEWorkedTest, TheIndicatorBindsTheRealPanelAndDrawsItsDistance)
{
    // A VOR-DME at 40 N 83 W on 113.3 MHz; the aircraft at 40.1 N 82.85 W
    // and 8000 ft with NAV 1 tuned to it.
    navigation.GetNavaids().add(nav_test::navaidRecord("XYZ", 113.3, nav_test::kLatitude, nav_test::kLongitude));
    makeAircraft(radioSubsystem("navi", "<uNum>\n1\n") + radioSubsystem("navi", "<uNum>\n2\n") + radioSubsystem("dmep"),
        avionics_test::radioEntry("rdio", "navi", 1) + avionics_test::radioEntry("rdio", "navi", 2));
    craft->vehicle->SetPosition(SPosition(40.1 * 3600.0, (360.0 - 82.85) * 3600.0, 8000.0));
    ASSERT_EQ(unit<CNavRadio>(1)->SetFrequency(113.3), 113.3);
    auto* head = unit<CDMEPanel>(3);
    ASSERT_NE(head, nullptr);
    auto gauge = face<CDMEIndicatorGauge>("<size>\n10\n20\n200\n40\n<conn>\ndmep\n<usr1>\n7\n<dist>\n5\n3\n");
    // The aircraft's systems answer the request (the vehicle itself does
    // not pass a gauge's requests on to them).
    gauge->SetOwner(craft->systems(), &panel);
    gauge->Update();
    EXPECT_EQ(gauge->GetUnit(), head);
    for (int i = 0; i < 5; ++i) head->Update(0.5);
    GlyphFrame frame(400, 80);
    gauge->Draw(gauge->GetLayer());
    const std::vector<SGlyph> glyphs = glyphsOfHeight(frame, 23, kDigitHeight);
    EXPECT_EQ(textOf(glyphs), "09.2");
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs[0].x, 15);
}

} // namespace

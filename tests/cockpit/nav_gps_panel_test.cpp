// The nav/GPS annunciator strips with a fake autopilot panel and a real KLN 89
// receiver: the lamps of the navigation source, the GPS and the yaw damper,
// what an unpowered panel shows, and the source and yaw buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cockpit/navigation/nav_gps_panels.h"
#include "gps/radio/gps_install.h"
#include "gps/radio/kln89_radio.h"
#include "nav_gauge_fixture.h"
#include "sim/airplane/aircraft_systems.h"

namespace {

using namespace nav_gauge_test;
using SShownLamp = CNavGpsStrip::SShownLamp;

// An autopilot panel that answers the strips' request ('appl') and keeps
// what they set.
class FakeAutopilot : public CEventHandler, public CAutopilotPanelRole {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // Only a 'getd' request for 'appl' that carries a message is answered; 0 marks the rest as
        // not handled.
        if (!message || id != 'getd' || group != 'appl') return 0;
        // The strip needs the receiver passed here rather than the number 0: it is how GetPanel()
        // comes to return this object.
        message->SetInt(0, this);
        return 1;
    }
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    bool IsFlightDirectorEngaged() override { return false; }
    int32_t GetNavSource() override { return source; }
    void SetFCSSource(int32_t value) override { source = value; }
    bool IsYdOn() override { return yawDamper; }
    // An inactive panel drops a request to switch on, so a test that wants the damper on has to
    // set it while active is still true.
    void SetYawDamper(bool on) override { yawDamper = on && active; }
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return 0; }
    void SetHeadingBug(int32_t) override { }
    double GetSelectedAltitude() override { return 0.0; }
    void SetSelectedAltitude(double) override { }
    double GetSelectedVerticalSpeed() override { return 0.0; }
    void SetSelectedVerticalSpeed(double) override { }
    bool IsPanelActive() override { return active; }

    int32_t source = 0;
    bool yawDamper = false;
    bool active = true;
};

// The buttons: source at (0, 0)-(9, 9), approach (10, 0)-(19, 9), yaw
// (40, 0)-(49, 9); the lamps at their own places.
const char kButtons[] = "<nav >\n<bgno>\n<rect>\n0\n0\n9\n9\n<endo>\n<apr >\n<bgno>\n<rect>\n10\n0\n19\n9\n<endo>\n"
                        "<yaw >\n<bgno>\n<rect>\n40\n0\n49\n9\n<endo>\n";

class NavGpsStripTest : public NavGaugeTest {
protected:
    void SetUp() override
    {
        NavGaugeTest::SetUp();
        for (const char* name : {"pmngpnav.pbm", "pmngpgps.pbm", "pmngparm.pbm", "pmngpact.pbm", "pmngpobs.pbm",
                 "pmngpleg.pbm", "pmngpmsg.pbm", "pmngpwpt.pbm", "csngpnav.pbm", "csngpgps.pbm", "csngparm.pbm",
                 "csngpmsg.pbm", "csngpwpt.pbm"})
            writeFlag(name, 5);
        // Two frames each, so that both frame 0 and frame 1 of a set lamp can be shown. The yaw
        // lamp uses frame 1 while the damper is on.
        for (const char* name : {"pmngpapr.pbg", "pmngpcrs.pbg", "pmngpyaw.pbg"}) writeSet(name, 2, 2, 2);
    }
    // The aircraft with a KLN 89 (unit 1) or without a GPS.
    void loadAircraft(bool withGps)
    {
        // Without this reset the old aircraft would still be alive while the new one is built,
        // since the assignment destroys it only afterwards.
        craft.reset();
        craft = std::make_unique<avionics_test::AvionicsVehicle>();
        installGps();
        if (withGps)
            craft->read("<elec>\nelec\n<bgno>\n" + subsystem("gpsr", "<uNum>\n1\n") + "<endo>\n" +
                managerOf(radioEntry("rdio", "gpsr", 1)));
        else
            craft->read("<elec>\nelec\n<bgno>\n" + subsystem("navi", "<uNum>\n1\n") + "<endo>\n" +
                managerOf(radioEntry("rdio", "navi", 1)));
        craft->systems()->Initialize();
    }
    // Reads a strip with the three buttons and the 'appl' connection. The autopilot is attached
    // before Update(), because that is when the strip asks for its panel; withPanel false leaves
    // GetPanel() null.
    template <class Strip> std::unique_ptr<Strip> strip(bool withPanel = true)
    {
        auto made = gauge<Strip>(std::string("<size>\n0\n0\n100\n50\n<conn>\nappl\n") + kButtons);
        if (withPanel) made->AddReceiver(&autopilot);
        made->Update();
        return made;
    }
    // Undoes the AddReceiver() of strip(). A test that attached the autopilot calls this before
    // the strip goes out of scope.
    template <class Strip> void release(Strip& shown) { shown.RemoveReceiver(&autopilot); }
    // Clicks at y = 5, inside the height of all three buttons, so x alone chooses: 5 is the
    // source, 15 the approach and 45 the yaw button. The click acts at once; it returns 0 and
    // takes no mouse capture.
    static void press(CNavGpsStrip& shown, int32_t x)
    {
        CEventHandler* capture = nullptr;
        EXPECT_EQ(shown.OnMouseDown(x, 5, 1, capture), 0);
        EXPECT_EQ(capture, nullptr);
    }

    FakeAutopilot autopilot;
};

TEST_F(NavGpsStripTest, TheSourceButtonAlternatesNavAndGps)
{
    loadAircraft(true);
    auto malibu = strip<CMalibuNavGpsPanelGauge>();
    auto skyhawk = strip<CSkyhawkNavGpsPanelGauge>();
    ASSERT_EQ(malibu->GetPanel(), static_cast<CAutopilotPanelRole*>(&autopilot));
    // Only source 1 leads to -1. Any other value tried goes to 1, even those that are neither NAV
    // nor GPS here, such as 5 and -2.
    struct Case {
        int32_t from;
        int32_t to;
    } cases[] = {{0, 1}, {1, -1}, {-1, 1}, {5, 1}, {-2, 1}};
    // Both strips act on the one autopilot, so the source is set anew before each press and
    // nothing carries over from the strip before.
    for (CNavGpsStrip* shown : {static_cast<CNavGpsStrip*>(malibu.get()), static_cast<CNavGpsStrip*>(skyhawk.get())}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.from);
            autopilot.source = c.from;
            press(*shown, 5);
            EXPECT_EQ(autopilot.source, c.to);
        }
        // The approach button does nothing.
        autopilot.source = 1;
        press(*shown, 15);
        EXPECT_EQ(autopilot.source, 1);
    }
    release(*malibu);
    release(*skyhawk);
}

TEST_F(NavGpsStripTest, TheYawButtonTogglesTheDamperOnTheLargerStripOnly)
{
    loadAircraft(true);
    auto malibu = strip<CMalibuNavGpsPanelGauge>();
    press(*malibu, 45);
    EXPECT_TRUE(autopilot.yawDamper);
    press(*malibu, 45);
    EXPECT_FALSE(autopilot.yawDamper);
    auto skyhawk = strip<CSkyhawkNavGpsPanelGauge>();
    // The damper is off at this point, so a strip that did react to x = 45 would turn it on.
    press(*skyhawk, 45);
    EXPECT_FALSE(autopilot.yawDamper);
    // Without a panel the buttons do nothing.
    auto alone = strip<CMalibuNavGpsPanelGauge>(false);
    EXPECT_EQ(alone->GetPanel(), nullptr);
    // With a panel, a press from source 1 would give -1; a source still at 1 shows that the press
    // reached nothing.
    autopilot.source = 1;
    press(*alone, 5);
    EXPECT_EQ(autopilot.source, 1);
    release(*malibu);
    release(*skyhawk);
}

TEST_F(NavGpsStripTest, TheLampsFollowTheSourceTheGpsAndTheDamper)
{
    // The expected lamps are pairs of tag and frame, in the order GetShown() lists them. 'xobs'
    // appears only with a powered GPS and an active panel, while 'xyaw' is in every row of the
    // larger strip and changes its frame instead: 0 for off, 1 for on.
    struct Case {
        const char* name;
        bool gps;
        bool active;
        int32_t source;
        bool yawDamper;
        std::vector<SShownLamp> malibu;
        std::vector<SShownLamp> skyhawk;
    } cases[] = {
        {"NAV with a GPS", true, true, 1, false, {{'xnav', 0}, {'xobs', 0}, {'xyaw', 0}}, {{'xnav', 0}}},
        {"GPS, damper on", true, true, -1, true, {{'xgps', 0}, {'xobs', 0}, {'xyaw', 1}}, {{'xgps', 0}}},
        {"neither source", true, true, 0, false, {{'xobs', 0}, {'xyaw', 0}}, {}},
        {"NAV without a GPS", false, true, 2, false, {{'xnav', 0}, {'xyaw', 0}}, {{'xnav', 0}}},
        {"panel off", true, false, 1, false, {{'xapr', 0}, {'xcrs', 0}, {'xyaw', 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadAircraft(c.gps);
        if (c.gps) unit<CKLN89GPSRadio>(1)->SetCircuitState(1);
        // The panel is made active first because the fake ignores a damper switched on while
        // inactive. The state the case wants is set after that.
        autopilot.active = true;
        autopilot.yawDamper = false;
        autopilot.SetYawDamper(c.yawDamper);
        autopilot.active = c.active;
        autopilot.source = c.source;
        // New strips for each case: they are owned by the aircraft that loadAircraft() replaces,
        // and they go at the end of the pass, before the next aircraft is loaded.
        auto malibu = strip<CMalibuNavGpsPanelGauge>();
        auto skyhawk = strip<CSkyhawkNavGpsPanelGauge>();
        EXPECT_EQ(malibu->GetGps() != nullptr, c.gps);
        // strip() has already updated the gauge, so drawing is enough.
        drawOnly(*malibu);
        EXPECT_EQ(malibu->GetShown(), c.malibu);
        drawOnly(*skyhawk);
        EXPECT_EQ(skyhawk->GetShown(), c.skyhawk);
        release(*malibu);
        release(*skyhawk);
    }
}

TEST_F(NavGpsStripTest, WithoutAPanelTheMalibuStripShowsItsUnlitFramesAndTheSkyhawkNothing)
{
    loadAircraft(true);
    auto malibu = strip<CMalibuNavGpsPanelGauge>(false);
    auto skyhawk = strip<CSkyhawkNavGpsPanelGauge>(false);
    drawOnly(*malibu);
    // The same lamps as in the "panel off" case above: a missing panel looks like an inactive one.
    EXPECT_EQ(malibu->GetShown(), (std::vector<SShownLamp>{{'xapr', 0}, {'xcrs', 0}, {'xyaw', 0}}));
    drawOnly(*skyhawk);
    EXPECT_TRUE(skyhawk->GetShown().empty());
}

TEST_F(NavGpsStripTest, ASetLampWithFewerFramesShowsNoFrameBeyondThem)
{
    // Replaces the two-frame set from SetUp() and must come before the strip is read. With the
    // damper on the lamp wants frame 1, but the set now has frame 0 only, so 'xyaw' is left out
    // altogether.
    writeSet("pmngpyaw.pbg", 1, 2, 2);
    loadAircraft(false);
    autopilot.SetYawDamper(true);
    auto malibu = strip<CMalibuNavGpsPanelGauge>();
    drawOnly(*malibu);
    EXPECT_EQ(malibu->GetShown(), (std::vector<SShownLamp>{}));
    // No Update() follows, yet 'xnav' appears in the next drawing: the source is asked of the
    // panel at each draw.
    autopilot.source = 1;
    drawOnly(*malibu);
    EXPECT_EQ(malibu->GetShown(), (std::vector<SShownLamp>{{'xnav', 0}}));
    release(*malibu);
}

TEST_F(NavGpsStripTest, TheSkyhawkStripTakesLampNamesFromThePanel)
{
    // Index 9 differs from the 5 of the standard lamps, so the pixel tells which picture was
    // drawn.
    writeFlag("mynav.pbm", 9);
    loadAircraft(false);
    autopilot.source = 1;
    // Built by hand because strip() takes no further items. <bnav> names the picture and <xnav>
    // places it for the one lamp 'xnav'.
    auto skyhawk = gauge<CSkyhawkNavGpsPanelGauge>(
        std::string("<size>\n0\n0\n100\n50\n<conn>\nappl\n<bnav>\nmynav.pbm\n<xnav>\n60\n20\n") + kButtons);
    skyhawk->AddReceiver(&autopilot);
    skyhawk->Update();
    drawOnly(*skyhawk);
    EXPECT_EQ(skyhawk->FindLamp('xnav')->name.getText(), std::string("mynav.pbm"));
    // The picture is 4 by 4 with its corner at (60, 20), so (61, 21) lies inside it.
    EXPECT_EQ(pixel(61, 21), 9);
    skyhawk->RemoveReceiver(&autopilot);
}

} // namespace

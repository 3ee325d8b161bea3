// The switches on a panel of a vehicle with the program's own systems: the
// master switch powers the bus, the magneto key follows START back to BOTH,
// and the light dimmer raises the panel light of its group.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/gauges/gauge_sound.h"
#include "cockpit/knobs/dual_knob.h"
#include "cockpit/knobs/knobs.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_light.h"
#include "cockpit/switches/electrical_switches.h"
#include "cockpit/switches/switch_install.h"
#include "panel_fixture.h"
#include "systems/container_fixture.h"
#include "systems/engine/engine_controls.h"
#include "systems/engine/engine_ignition.h"
#include "support/restored_value.h"
#include "systems/lights/lights.h"

namespace {

using container_test::entry;

// The test vehicle hands what the gauges ask to its systems, and the
// systems' change notices to its gauges.
class RoutingVehicle : public CVehicle {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // The base class gets the first chance, and its 1 ends the matter. A null message also
        // counts as handled, so the code below can rely on having one.
        if (CVehicle::ReceiveMessage(id, group, message) == 1 || !message) return 1;
        // A change notice goes out to the gauges and returns here, so it is not handed back to the
        // systems that sent it.
        if (id == 'chan') return Broadcast(id, group, message);
        auto* systems = dynamic_cast<CSystems*>(GetSystems());
        // Without systems the answer is 0, the same as for a request nobody took.
        return systems ? systems->ReceiveMessage(id, group, message) : 0;
    }
};

// A battery behind the master switch's battery half, the bus behind it, an
// alternator with its switch on the bus, a magneto, the panel lights'
// setting and the primer.
std::string electricalSystem()
{
    // The order of the entries is part of the tests: bench.at<>() finds a system by its place,
    // counted from 1 for the battery. That makes MSTR 2, BUS1 3, ALTS 4, MAG1 6, the dome setting
    // 7 and the primer 8. A new entry belongs at the end, or those numbers must move with it.
    return entry("batt", "<unId>\nBAT1\n<volt>\n28\n")
        + entry("dpnd", "<unId>\nMSTR\n<hwId>\nSWITCH\n<st8t>\n0\n<batt>\nBAT1\n")
        + entry("dpnd", "<unId>\nBUS1\n<hwId>\nBUS\n<swch>\nMSTR\n")
        + entry("dpnd", "<unId>\nALTS\n<hwId>\nSWITCH\n<st8t>\n0\n<eBus>\nBUS1\n")
        + entry("natr", "<unId>\nALT1\n<swch>\nALTS\n") + entry("neto", "<unId>\nMAG1\n<st8t>\n3\n")
        + entry("lsst", "<unId>\ndome\n<eBus>\nBUS1\n<stat>\n<levl>\n0.5\n") + entry("prim", "<unId>\nPRM1\n");
}

std::string panelFile()
{
    // Each <size> is x, y, width, height, and the tests click at panel coordinates worked out from
    // it. The master switch covers x 10..40 and y 10..30, so (35, 12) is its upper right and (12,
    // 12) its upper left. The light knob starts at (80, 10), so (85, 15) falls in its <inca>
    // rectangle.
    return "<gage>\nbatt\n<bgno>\n<unid>\nmstr\n<size>\n10\n10\n30\n20\n<altt>\nALTS\n<batt>\nMSTR\n<endo>\n"
           "<gage>\nmagn\n<bgno>\n<unid>\nmagn\n<size>\n50\n10\n20\n20\n<conn>\nMAG1\n<usr1>\n2\n<sfxr>\nup.wav\n<endo>\n"
           "<gage>\nshlk\n<bgno>\n<unid>\nshlk\n<size>\n80\n10\n20\n10\n<igrp>\ndome\n"
           "<usri>\nHARDWARE,STATE\n<usri>\nDATATAG,levl\n"
           "<inca>\n<bgno>\n<rect>\n0\n0\n9\n9\n<endo>\n<ouca>\n<bgno>\n<rect>\n10\n0\n19\n9\n<endo>\n<endo>\n"
           "<gage>\nprim\n<bgno>\n<unid>\nprim\n<size>\n110\n10\n20\n40\n<endo>\n"
           "<lite>\n<bgno>\n<id__>\ndome\n<msg_>\n<bgno>\n<grou>\ndome\n<user>\nHARDWARE,STATE\n<endo>\n<endo>\n";
}

class SwitchSystemsTest : public cockpit_test::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        screen(640, 480);
        // The gauge types must be installed before Init reads the panel, which creates its gauges
        // by type.
        installSwitchGauges();
        bench.vehicle = std::make_unique<RoutingVehicle>();
        bench.vehicle->SetFullSimulation();
        systems = &bench.read(electricalSystem());
        systems->Initialize();
        bench.frames(1);
        writePanel("main.PNL", panelFile());
        panel = std::make_unique<CCockpit>();
        // The panel keeps the routing vehicle as its owner, so the vehicle has to be in place,
        // with its systems read, before the panel is activated.
        panel->SetOwner(bench.vehicle.get());
        panel->Init("main.pnl", STag('main'));
        panel->Activate();
    }
    void TearDown() override
    {
        // The panel goes first, while its owner still lives: bench is a member and outlasts
        // TearDown.
        panel.reset();
        PanelTest::TearDown();
    }
    // Finds a gauge by its <unid>, not by its type: the master switch is a 'batt' gauge found as
    // 'mstr'. A gauge of another class than T fails the expectation just as a missing one does.
    template <class T> T& gauge(uint32_t id)
    {
        T* found = dynamic_cast<T*>(panel->FindGauge(STag(id)));
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Declared first, so it is built before SetUp installs the switch gauges and destroyed after
    // the panel and the vehicle.
    container_test::CreatorsRestored gaugeTypes{ 'gage' };
    container_test::VehicleWithSystems bench;
    container_test::TimedSystems* systems = nullptr;
    std::unique_ptr<CCockpit> panel;
};

TEST_F(SwitchSystemsTest, TheMasterSwitchPowersTheBus)
{
    CBasicBatterySwitch& master = gauge<CBasicBatterySwitch>('mstr');
    auto& bus = bench.at<CDependent>(3);
    EXPECT_EQ(bus.IsOn(), 0);
    // The index is made of both halves: 2 for the battery plus 1 for the alternator. The test
    // passes through 0, 2, 3 and, with the battery off again, 1.
    EXPECT_EQ(master.GetIndex(), 0);
    CEventHandler* capture = nullptr;
    EXPECT_EQ(master.OnMouseDown(35, 12, 1, capture), 0);
    bench.frames(2);
    EXPECT_EQ(bench.at<CDependent>(2).GetState(), 1);
    EXPECT_EQ(bus.IsOn(), 1);
    EXPECT_EQ(master.GetBatteryState(), 1);
    EXPECT_EQ(master.GetIndex(), 2);
    master.OnMouseDown(12, 12, 1, capture);
    bench.frames(1);
    EXPECT_EQ(bench.at<CDependent>(4).GetState(), 1);
    EXPECT_EQ(master.GetIndex(), 3);
    // The lower right switches only the battery half off. The alternator switch stays on, which
    // leaves index 1 although the bus is dead.
    master.OnMouseDown(35, 28, 1, capture);
    bench.frames(2);
    EXPECT_EQ(bus.IsOn(), 0);
    master.RequestData();
    EXPECT_EQ(master.GetIndex(), 1);
}

TEST_F(SwitchSystemsTest, TheMagnetoFollowsStartBackToBoth)
{
    CBasicMagnetoSwitch& key = gauge<CBasicMagnetoSwitch>('magn');
    auto& magneto = bench.at<CMagnetoControl>(6);
    // No frame runs in this test, so the key has to show the magneto's state at once, here and
    // after the click.
    magneto.SetState(3);
    EXPECT_EQ(key.GetPosition(), 3);
    CEventHandler* capture = nullptr;
    // The click is the vehicle's sound, named as its other sounds name it.
    test_support::RestoredValue<GaugeSoundPlayer> player{ gGaugeSoundPlayer };
    // Static, because the player below is a lambda without captures and could not reach an
    // ordinary local. It is cleared since it would keep its entries if the test were repeated in
    // one process.
    static std::vector<const void*> owners;
    owners.clear();
    gGaugeSoundPlayer = [](const char*, const void* owner) { owners.push_back(owner); };
    EXPECT_EQ(key.OnMouseDown(55, 15, 2, capture), 1);
    EXPECT_EQ(magneto.GetState(), 4);
    EXPECT_EQ(key.GetPosition(), 4);
    // Compared before the release, so exactly one sound belongs to the press. The cast to
    // CVehicle* comes before the conversion to const void*, as the addresses of a base and its
    // derived object may differ.
    EXPECT_EQ(owners, (std::vector<const void*>{ static_cast<CVehicle*>(bench.vehicle.get()) }));
    key.OnMouseUp(55, 15, 0);
    EXPECT_EQ(magneto.GetState(), 3);
    EXPECT_EQ(key.GetPosition(), 3);
}

TEST_F(SwitchSystemsTest, TheLightKnobRaisesThePanelLightOfItsGroup)
{
    CSkyhawkLightKnob& dimmer = gauge<CSkyhawkLightKnob>('shlk');
    CCockpitLight* light = panel->FindLight(STag('dome'));
    ASSERT_NE(light, nullptr);
    auto& setting = bench.at<CLightSettingState>(7);
    // The panel lights' circuit powered through the master switch.
    bench.at<CDependent>(2).SetState(1);
    bench.frames(2);
    panel->UpdateLights(true);
    // Asserted, because the level checks below mean nothing unless the light is tied to this very
    // setting.
    ASSERT_EQ(light->GetState(), &setting);
    EXPECT_FLOAT_EQ(light->GetLevel(), 0.5f);
    ASSERT_NE(dimmer.GetInnerMessage().GetReceiver(), nullptr);
    EXPECT_FLOAT_EQ(setting.GetLevel(), 0.5f);
    // Turned up for two steps of 1/8 s.
    CEventHandler* capture = nullptr;
    dimmer.OnMouseDown(85, 15, 2, capture);
    // 0x2000 is 8192 of the 65536 time units in a second, so 1/8 s. Each drag adds 0.05: 0.5,
    // 0.55, 0.6.
    gFrameTime = 0x2000;
    dimmer.OnMouseDrag(85, 15, 2);
    dimmer.OnMouseDrag(85, 15, 2);
    dimmer.OnMouseUp(85, 15, 0);
    EXPECT_FLOAT_EQ(setting.GetLevel(), 0.6f);
    // The knob has changed the setting, not the light, so the light is refreshed before its level
    // is compared.
    light->Refresh();
    EXPECT_FLOAT_EQ(light->GetLevel(), 0.6f);
    EXPECT_FLOAT_EQ(panel->GetLightLevel(STag('dome')), 0.6f);
}

TEST_F(SwitchSystemsTest, TheLightKnobTakesALevelByTheNoticesType)
{
    CSkyhawkLightKnob& dimmer = gauge<CSkyhawkLightKnob>('shlk');
    auto& setting = bench.at<CLightSettingState>(7);
    bench.at<CDependent>(2).SetState(1);
    bench.frames(2);
    panel->UpdateLights(true);
    struct Case {
        const char* name;
        void (*fill)(EventMessage&);
        int32_t group;
        float level;
    } cases[] = {
        { "int", [](EventMessage& m) { m.SetInt(1); }, 'dome', 1.0f },
        { "real", [](EventMessage& m) { m.SetReal(0.25); }, 'dome', 0.25f },
        { "char", [](EventMessage& m) { m.SetChar(3); }, 'dome', 0.25f },
        { "not a number", [](EventMessage& m) { m.SetReal(std::nan("")); }, 'dome', 0.25f },
        { "another group", [](EventMessage& m) { m.SetReal(0.75); }, 'flod', 0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventMessage notice(&setting);
        c.fill(notice);
        // Taken after the notice is filled and compared as a difference, so the test does not
        // depend on where the count starts. Ignored notices are receipted too.
        const int32_t receipts = notice.GetReceiptCount();
        EXPECT_EQ(dimmer.ReceiveMessage('chan', c.group, &notice), 0) << "the notice goes on to others";
        EXPECT_EQ(notice.GetReceiptCount(), receipts + 1);
        EXPECT_FLOAT_EQ(setting.GetLevel(), c.level);
    }
}

TEST_F(SwitchSystemsTest, ThePrimerKnobGivesTheEnginesPrimerAStrokeAPress)
{
    CPrimerKnobGauge& knob = gauge<CPrimerKnobGauge>('prim');
    auto& primer = bench.at<CPrimeControl>(8);
    CEventHandler* capture = nullptr;
    EXPECT_EQ(knob.OnMouseDown(115, 20, 1, capture), 0);
    EXPECT_EQ(primer.GetPendingStrokes(), 1);
    EXPECT_EQ(knob.MouseHeld(115, 20, 1), 0);
    knob.OnMouseDown(115, 20, 2, capture);
    // Still 1 after both the hold and the right button, so neither has added a stroke. No frame
    // runs here, and the strokes simply add up.
    EXPECT_EQ(primer.GetPendingStrokes(), 1) << "the right button does not prime";
    knob.OnMouseDown(115, 20, 1, capture);
    EXPECT_EQ(primer.GetPendingStrokes(), 2);
}

} // namespace

// Panel controls on a vehicle with the program's own systems: each repeat
// of a held DOWN is one of the elevator trim's own steps; the Skyhawk fuel
// selector decides which tanks feed the engine; a tank run dry lights its
// low-fuel lamp through the fuel gauge's announcement.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/panel_controls/annunciators.h"
#include "cockpit/panel_controls/fuel_selectors.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "cockpit/panel_controls/trims.h"
#include "cockpit/panels/cockpit.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/time/frame_time.h"
#include "panel_fixture.h"
#include "support/restored_value.h"
#include "systems/container_fixture.h"
#include "systems/controls/trim_control.h"
#include "systems/electrical/annunciator.h"
#include "systems/fuel/fuel_manager.h"
#include "systems/fuel/fuel_subsystem.h"

namespace {

using container_test::entry;

// Hands what the gauges ask to the systems.
class PanelControlsVehicle : public CVehicle {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (CVehicle::ReceiveMessage(id, group, message) == 1 || !message) return 1;
        auto* systems = dynamic_cast<CSystems*>(GetSystems());
        return systems ? systems->ReceiveMessage(id, group, message) : 0;
    }
};

class PanelControlSystemsTest : public cockpit_test::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // On a screen of 32 bits the pictures load with their own indices,
        // which the lamps' drawing then shows on a frame of indices.
        screen(640, 480, 32);
        installPanelControlGauges();
        bench.vehicle = std::make_unique<PanelControlsVehicle>();
        bench.vehicle->SetFullSimulation();
        // One engine fed from two tanks of 20 gallons, each with its pump on.
        std::string tank = "<cell>\n<bgno>\n<fqty>\n20\n<fcap>\n26.5\n<valv>\n<pmp1>\n<bgno>\n<pres>\n5\n<st8t>\n<endo>\n<endo>\n";
        std::string bytes = "<bgno>\n<engn>\n<bgno>\n<ctof>\n" + tank + tank + "<endo>\n<endo>\n";
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), 'sveh', false, kTextStream);
        bench.vehicle->ReadTag('fman', stream);
        fuel = dynamic_cast<CFuelManager*>(bench.vehicle->GetFuelManager());
        if (fuel) fuel->Initialize();
        // The engine the fuel parts offer themselves to, and the battery the
        // electrical pass starts from. The situation installed the program's
        // engine entry, which drops the scripted engines' empty block.
        gVehicleEquipmentHooks.engine.create = [](CVehicle& vehicle, STag) -> CEquipment* {
            return new container_test::ScriptedEngines(&vehicle);
        };
        gVehicleEquipmentHooks.engine.holdsNothing = nullptr;
        bench.engines({ kEngineRunning });
        systems = &bench.read(entry("etrm", "<unId>\netrm\n") + entry("ftnk", "<unId>\nftnk\n<eNum>\n1\n<tNum>\n1\n") +
            entry("ftnk", "<unId>\nftnk\n<eNum>\n1\n<tNum>\n2\n") + entry("fsrc", "<unId>\nFSR1\n<eNum>\n1\n") +
            fuelGauge("FQL", 1) + fuelGauge("FQR", 2) + lowFuelLamp("LQty", "FQL", 1) + lowFuelLamp("RQty", "FQR", 2) +
            entry("batt"));
        systems->Initialize();
        bench.frames(1);
        writePicture("ll.pbm", 4, 4, [](int32_t, int32_t) { return uint8_t{ 31 }; });
        writePicture("lr.pbm", 4, 4, [](int32_t, int32_t) { return uint8_t{ 32 }; });
        writePicture("lf.pbm", 4, 4, [](int32_t, int32_t) { return uint8_t{ 33 }; });
        writePanel("main.PNL", "<gage>\ntwhl\n<bgno>\n<unid>\ntrim\n<size>\n10\n10\n20\n40\n<conn>\netrm\n"
                               "<up  >\n<bgno>\n<rect>\n0\n0\n19\n19\n<endo>\n<down>\n<bgno>\n<rect>\n0\n20\n19\n39\n<endo>\n<endo>\n"
                               "<gage>\nshfs\n<bgno>\n<unid>\nfuel\n<size>\n40\n10\n30\n10\n"
                               "<left>\n<bgno>\n<rect>\n0\n0\n9\n9\n<endo>\n<both>\n<bgno>\n<rect>\n10\n0\n19\n9\n<endo>\n"
                               "<righ>\n<bgno>\n<rect>\n20\n0\n29\n9\n<endo>\n<endo>\n"
                               "<gage>\nshan\n<bgno>\n<unid>\nwarn\n<size>\n100\n100\n80\n30\n"
                               "<lowl>\nll.pbm\n<lowr>\nlr.pbm\n<lowf>\nlf.pbm\n<endo>\n");
        panel = std::make_unique<CCockpit>();
        panel->SetOwner(bench.vehicle.get());
        panel->Init("main.pnl", STag('main'));
        panel->Activate();
    }
    void TearDown() override
    {
        panel.reset();
        PanelTest::TearDown();
    }
    // A quantity gauge of tank n of the engine's group, low under 5 gallons.
    static std::string fuelGauge(const char* id, int32_t n)
    {
        return entry("fgag", std::string("<unId>\n") + id + "\n<eNum>\n1\n<tNum>\n" + std::to_string(n) + "\n<lowF>\n5\n");
    }
    // An annunciator named as the panel's lamp asks for it, following the
    // gauge's low-quantity announcement.
    static std::string lowFuelLamp(const char* id, const char* gauge, int32_t n)
    {
        return entry("annr", std::string("<unId>\n") + id + "\n<hwId>\nLIGHT\n<info>\n<bgno>\n<anId>\nlowQ\n<bgno>\n<grou>\n" +
                gauge + "\n<user>\nHARDWARE,GAUGE\n<user>\nUNIT,1\n<user>\nENGINE,1\n<user>\nTANK," + std::to_string(n) +
                "\n<endo>\n<endo>\n");
    }
    // The engine draws the flow through its fuel source for the seconds, the
    // vehicle stepping its fuel and the systems every half second.
    void burn(double poundsPerSecond, double seconds)
    {
        auto& source = bench.at<CFuelSource>(4);
        for (double t = 0.0; t < seconds; t += 0.5) {
            source.SetDemand(poundsPerSecond);
            fuel->Update(0.5);
            bench.frames(1);
        }
    }
    // Presses the Skyhawk selector at x of the panel.
    void select(int32_t x)
    {
        auto* selector = dynamic_cast<CSkyhawkFuelSelector*>(panel->FindGauge(STag('fuel')));
        ASSERT_NE(selector, nullptr);
        selector->RequestData();
        CEventHandler* capture = nullptr;
        selector->OnMouseDown(x, 12, 1, capture);
    }
    // The annunciator panel's left lamp, right lamp and legend as drawn.
    std::vector<int32_t> lamps()
    {
        CGauge* warn = panel->FindGauge(STag('warn'));
        if (!warn) return {};
        warn->RequestData();
        unmapScreen();
        cockpit_test::IndexFrame frame(200, 200);
        warn->Draw(warn->GetLayer());
        return { frame.at(107, 106), frame.at(143, 106), frame.at(112, 106) };
    }

    container_test::CreatorsRestored gaugeTypes{ 'gage' };
    container_test::VehicleWithSystems bench;
    container_test::TimedSystems* systems = nullptr;
    std::unique_ptr<CCockpit> panel;
    CFuelManager* fuel = nullptr;
    test_support::RestoredValue<int32_t> frameTime{ gFrameTime };
};

TEST_F(PanelControlSystemsTest, TenRepeatsOfDownAreTenTrimSteps)
{
    auto* wheel = dynamic_cast<CTrimWheelGauge*>(panel->FindGauge(STag('trim')));
    ASSERT_NE(wheel, nullptr);
    auto& trim = bench.at<CElevatorTrimControl>(1);
    const double start = trim.GetPosition();
    wheel->RequestData();
    CEventHandler* capture = nullptr;
    EXPECT_EQ(wheel->OnMouseDown(15, 40, 1, capture), 1);
    // A poll a sixteenth of a second and one unit apart repeats each time.
    gFrameTime = 4097;
    for (int i = 0; i < 10; ++i) wheel->MouseHeld(15, 40, 1);
    EXPECT_NEAR(trim.GetPosition() - start, 10 * trim.GetStep(), 1e-9);
    wheel->MouseReleased(15, 40, 0);
    wheel->MouseHeld(15, 40, 1);
    EXPECT_NEAR(trim.GetPosition() - start, 10 * trim.GetStep(), 1e-9);
}

TEST_F(PanelControlSystemsTest, LeftClosesTheSecondTank)
{
    auto& second = bench.at<CFuelTank>(3);
    ASSERT_EQ(second.IsValveOn(), 1);
    select(42);
    EXPECT_EQ(bench.at<CFuelTank>(2).IsValveOn(), 1);
    EXPECT_EQ(second.IsValveOn(), 0);
}

TEST_F(PanelControlSystemsTest, TheSelectorDecidesWhichTanksFeedTheEngine)
{
    ASSERT_NE(fuel, nullptr);
    CEngineFuel* group = fuel->GetEngineFuel(1);
    ASSERT_NE(group, nullptr);
    auto& source = bench.at<CFuelSource>(4);
    ASSERT_EQ(source.GetEngineFuel(), group);
    // 6 pounds a second for two seconds: 12 pounds from the feeding tanks.
    struct Case {
        const char* name;
        int32_t x; // 0: no press
        int32_t feeding;
        double drawn[2];
    } cases[] = {
        { "both at start", 0, 2, { 6.0, 6.0 } },
        { "left", 42, 1, { 12.0, 0.0 } },
        { "both", 52, 2, { 6.0, 6.0 } },
        { "right", 62, 1, { 0.0, 12.0 } },
    };
    for (const Case& c : cases) {
        if (c.x) select(c.x);
        const double before[2] = { group->GetTank(1)->GetQuantity(), group->GetTank(2)->GetQuantity() };
        burn(6.0, 2.0);
        EXPECT_EQ(source.IsFuelAvailable(), 1) << c.name;
        EXPECT_EQ(group->GetFeedingCount(), c.feeding) << c.name;
        EXPECT_NEAR(before[0] - group->GetTank(1)->GetQuantity(), c.drawn[0], 1e-9) << c.name;
        EXPECT_NEAR(before[1] - group->GetTank(2)->GetQuantity(), c.drawn[1], 1e-9) << c.name;
    }
}

TEST_F(PanelControlSystemsTest, TheLeftTankRunDryLightsItsLowFuelLamp)
{
    ASSERT_NE(fuel, nullptr);
    CEngineFuel* group = fuel->GetEngineFuel(1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(lamps(), (std::vector<int32_t>{ 0, 0, 0 }));
    select(42);
    // 120 pounds at 10 a second: the engine empties the left tank and then
    // finds no fuel, the right tank's valve being closed.
    burn(10.0, 13.0);
    EXPECT_EQ(group->GetTank(1)->GetQuantity(), 0.0);
    EXPECT_DOUBLE_EQ(group->GetTank(2)->GetQuantity(), 120.0);
    EXPECT_EQ(bench.at<CFuelSource>(4).IsFuelAvailable(), 0);
    EXPECT_EQ(bench.at<CAnnunciator>(7).GetState(), 1);
    EXPECT_EQ(lamps(), (std::vector<int32_t>{ 31, 0, 33 }));
}

} // namespace

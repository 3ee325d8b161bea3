// The trim wheel on a panel of a vehicle with the program's own elevator
// trim: each repeat of a held DOWN is one of the trim's own steps.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cockpit/panel_controls/fuel_selectors.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "cockpit/panel_controls/trims.h"
#include "cockpit/panels/cockpit.h"
#include "foundation/time/frame_time.h"
#include "panel_fixture.h"
#include "support/restored_value.h"
#include "systems/container_fixture.h"
#include "systems/controls/trim_control.h"
#include "systems/fuel/fuel_manager.h"
#include "systems/fuel/fuel_subsystem.h"

namespace {

using container_test::entry;

// Hands what the gauges ask to the systems.
class TrimVehicle : public CVehicle {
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
        screen(640, 480);
        installPanelControlGauges();
        bench.vehicle = std::make_unique<TrimVehicle>();
        bench.vehicle->SetFullSimulation();
        std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/systems/fuel_manager.input.txt", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::string bytes = text.str();
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), 'sveh', false, kTextStream);
        bench.vehicle->ReadTag('fman', stream);
        fuel = dynamic_cast<CFuelManager*>(bench.vehicle->GetFuelManager());
        if (fuel) fuel->Initialize();
        systems = &bench.read(entry("etrm", "<unId>\netrm\n") + entry("ftnk", "<unId>\nftnk\n<eNum>\n1\n<tNum>\n1\n") +
            entry("ftnk", "<unId>\nftnk\n<eNum>\n1\n<tNum>\n2\n"));
        systems->Initialize();
        bench.frames(1);
        writePanel("main.PNL", "<gage>\ntwhl\n<bgno>\n<unid>\ntrim\n<size>\n10\n10\n20\n40\n<conn>\netrm\n"
                               "<up  >\n<bgno>\n<rect>\n0\n0\n19\n19\n<endo>\n<down>\n<bgno>\n<rect>\n0\n20\n19\n39\n<endo>\n<endo>\n"
                               "<gage>\nshfs\n<bgno>\n<unid>\nfuel\n<size>\n40\n10\n30\n10\n"
                               "<left>\n<bgno>\n<rect>\n0\n0\n9\n9\n<endo>\n<endo>\n");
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
    ASSERT_NE(fuel, nullptr);
    auto* selector = dynamic_cast<CSkyhawkFuelSelector*>(panel->FindGauge(STag('fuel')));
    ASSERT_NE(selector, nullptr);
    auto& second = bench.at<CFuelTank>(3);
    selector->RequestData();
    ASSERT_EQ(second.IsValveOn(), 1);
    CEventHandler* capture = nullptr;
    selector->OnMouseDown(42, 12, 1, capture);
    EXPECT_EQ(bench.at<CFuelTank>(2).IsValveOn(), 1);
    EXPECT_EQ(second.IsValveOn(), 0);
}

} // namespace

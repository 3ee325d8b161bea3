// The waypoint pages in a receiver as the program makes it ('gpsr' from
// zavedit's start-up), on the sample world's airport: the receiver started
// and stepped through its start-up pages with ENT, the airport page looked
// up by identifier, and the nearest page's search over the navigation data
// loaded around the aircraft.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <filesystem>
#include <fstream>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/sample_data.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "gps/gps_text_grid.h"
#include "gps/pages/gps_page_act.h"
#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_int_usr.h"
#include "gps/pages/gps_page_navaid.h"
#include "gps/pages/gps_page_nrst.h"
#include "gps/pages/gps_set_page.h"
#include "gps/radio/kln89_radio.h"
#include "render/video/frame_buffer.h"
#include "scenery/navigation/nav_data_manager.h"
#include "sim/sample_airport.h"
#include "sim/vehicle/vehicle.h"
#include "support/mapped_frame.h"
#include "support/temp_folder.h"
#include "systems/network/subsystem.h"

namespace {

using R = CKLN89GPSRadio;

class QuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

// The step that failed, as the child's exit code; 0 when all held.
int sampleAirportSteps()
{
    // The engine headless on the sample world, as zavedit starts it.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    test_support::TempFolder folder;
    const std::filesystem::path data = folder.path() / "data";
    std::string error;
    if (!writeSampleData(data.string(), &error) || !writeSampleWorld(data.string(), &error)) return 10;
    // The magnetic model the receiver takes the airport's variation from.
    std::ifstream model(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
    std::ofstream(platform::resolvePath("data", data.string()) + "/MAGVAR.DAT", std::ios::binary) << model.rdbuf();
    std::filesystem::current_path(data);
    platform::InstanceLock::setFolder(folder.path().string());
    platform::headlessMessageBoxes().setEcho(false);
    installZaveditServices();
    gEditorMode = 1;
    QuitAtOnce app;
    if (!app.InitInstance() || !gSituation || !gNavDataManager) return 11;
    gSituation->Start("startup");
    for (int i = 0; i < 3; ++i) {
        if (gGlobe && gCameraObject) gGlobe->SetViewerPosition(gCameraObject->GetPosition());
        gSituation->RunFrame();
    }
    test_support::MappedFrame frame(400, 120, 32);
    gFrameBuffer.xMin = 0;
    gFrameBuffer.yMin = 0;
    gFrameBuffer.xMax = 399;
    gFrameBuffer.yMax = 119;

    CVehicle aircraft;
    aircraft.SetPosition(sampleAirportPoint());
    std::unique_ptr<CSubsystem> made(CreateSubsystem('gpsr'));
    auto* gps = dynamic_cast<R*>(made.get());
    if (!gps) return 1;
    gps->SetOwner(&aircraft);
    gps->Initialize();
    gps->SetCircuitState(1);
    gps->StartUp();
    if (!dynamic_cast<CGPSPageAPT*>(gps->getPage(R::kPageAPT)) || !dynamic_cast<CGPSPageVOR*>(gps->getPage(R::kPageVOR)) ||
        !dynamic_cast<CGPSPageNDB*>(gps->getPage(R::kPageNDB)) || !dynamic_cast<CGPSPageINT*>(gps->getPage(R::kPageINT)) ||
        !dynamic_cast<CGPSPageUSR*>(gps->getPage(R::kPageUSR)) || !dynamic_cast<CGPSPageACT*>(gps->getPage(R::kPageACT)) ||
        !dynamic_cast<CGPSPageNRST*>(gps->getPage(R::kPageNRST)))
        return 2;

    // The start-up pages, each left with ENT once it takes it.
    for (int step = 0; step < 400 && gps->getFocusPage()->GetPageType() != R::kPageAPT; ++step) {
        gps->Update(0.25);
        gps->pressButton(R::kButtonENT);
    }
    if (gps->getFocusPage()->GetPageType() != R::kPageAPT || gps->getState() != R::kStateNAV) return 3;

    auto& airport = dynamic_cast<CGPSPageAPT&>(*gps->getPage(R::kPageAPT));
    airport.FindByIdent("KSMP", nullptr);
    if (airport.nameField.GetTrimmedText() != "SAMPLE FIELD") return 4;
    // One step back from APT 1.
    gps->pressButton(R::kButtonLeft);
    if (airport.pageNumber != 5) return 9;
    gps_test::CTextGrid grid(*gps);
    gps->drawReceiver(0, 0);
    if (grid.text(1, 7, 13) != "TWR    118.30") {
        for (int32_t row = 0; row < R::kRows; ++row) std::fprintf(stderr, "[%s]\n", grid.row(row).c_str());
        return 5;
    }

    gNavDataManager->UpdateAround(sampleAirportPoint());
    gNavDataManager->FlushPendingLoads();
    gps->pressButton(R::kButtonNRST);
    auto& nearest = dynamic_cast<CGPSPageNRST&>(*gps->getPage(R::kPageNRST));
    // The default 5000 ft: the sample runway of 4000 ft is too short.
    if (!nearest.ShowNearestAirport() && nearest.IsNoNearestShown()) {
        auto& settings = dynamic_cast<CGPSPageSET&>(*gps->getPage(R::kPageSET));
        settings.runwayLengthField.SetValue(4000);
        if (!nearest.ShowNearestAirport()) return 7;
    } else {
        return 6;
    }
    if (gps->getFocusPage() != &airport || airport.GetWaypointIdent() != "KSMP" || !airport.IsNearestView()) return 8;
    return 0;
}

// In a child, so that none of the program's hooks stays set for the other
// tests.
TEST(GpsWaypointProgram, SampleAirportOnTheReceiverOfTheProgram)
{
    EXPECT_EXIT(
        {
            int failed = 0;
            try {
                failed = sampleAirportSteps();
            } catch (const VRK_BasicException& exception) {
                std::fprintf(stderr, "%s\n", exception.getMessage());
                failed = 12;
            }
            std::_Exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// The waypoint pages of the receiver as the program makes it: the GPS
// window's program world (the sample world with an aircraft whose vehicle
// file holds a KLN 89), the aircraft placed at the sample airport and made
// ready, the receiver stepped through its start-up pages with ENT; then the
// airport page looked up by identifier and the nearest page's search over
// the navigation data loaded around the aircraft.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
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
#include "scenery/objects/world_globals.h"
#include "sim/sample_airport.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "support/mapped_frame.h"
#include "systems/program_world.h"

namespace {

using R = CKLN89GPSRadio;
constexpr int32_t kButtonACT = 20;

class GpsWaypointProgram : public test_support::HeadlessAppTest {};

// In the child: the step that failed as the exit code, 0 when all held.
int sampleAirportSteps()
{
    systems_test::QuitAtOnce app;
    installZaveditServices();
    if (!app.InitInstance()) return 10;
    gSituation->LoadSituationFile("planes", 1);
    auto* aircraft = dynamic_cast<CVehicle*>(gUserObject);
    if (!aircraft || !gNavDataManager) return 11;
    aircraft->SetPosition(sampleAirportPoint());
    aircraft->SetReady();
    auto* gps = dynamic_cast<R*>(static_cast<CRadio*>(aircraft->GetRadio(CRadio::kGPS, 1)));
    if (!gps || !gps->getFocusPage()) return 1;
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
    if (airport.pageNumber != 5) return 5;
    test_support::MappedFrame frame(400, 120, 32);
    gFrameBuffer.xMin = 0;
    gFrameBuffer.yMin = 0;
    gFrameBuffer.xMax = 399;
    gFrameBuffer.yMax = 119;
    gps_test::CTextGrid grid(*gps);
    gps->drawReceiver(0, 0);
    // The field's first frequency on the page: its ATIS, ahead of the tower.
    if (grid.text(1, 7, 13) != "ATIS   127.25") {
        for (int32_t row = 0; row < R::kRows; ++row) std::fprintf(stderr, "[%s]\n", grid.row(row).c_str());
        return 6;
    }

    gNavDataManager->UpdateAround(sampleAirportPoint());
    gNavDataManager->FlushPendingLoads();
    gps->pressButton(R::kButtonNRST);
    auto& nearest = dynamic_cast<CGPSPageNRST&>(*gps->getPage(R::kPageNRST));
    // The default 5000 ft: the sample runway of 4000 ft is too short.
    if (nearest.ShowNearestAirport() || !nearest.IsNoNearestShown()) return 7;
    auto& settings = dynamic_cast<CGPSPageSET&>(*gps->getPage(R::kPageSET));
    settings.runwayLengthField.SetValue(4000);
    if (!nearest.ShowNearestAirport()) return 8;
    if (gps->getFocusPage() != &airport || airport.GetWaypointIdent() != "KSMP" || !airport.IsNearestView()) return 9;

    // Direct to it through the page, then the active waypoint page: the
    // airport with the backslash of the active waypoint (its copy stands on
    // the sample ground, the active waypoint at the table's elevation) and
    // the aircraft's ground speed in the status column.
    airport.SetDirectToPrompt(true);
    gps->pressButton(R::kButtonENT);
    if (gps->getNavigationMode() != R::kDirectTo || gps->getActiveTo().ident != "KSMP") return 13;
    gps->pressButton(kButtonACT);
    grid.clear();
    gps->drawReceiver(0, 0);
    if (grid.text(0, 7, 5) != "\\KSMP" || grid.text(1, 1, 5) != "000kt" || grid.text(3, 0, 3) != "ACT") {
        for (int32_t row = 0; row < R::kRows; ++row) std::fprintf(stderr, "[%s]\n", grid.row(row).c_str());
        return 14;
    }
    return 0;
}

TEST_F(GpsWaypointProgram, SampleAirportOnTheUsersReceiver)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/gps/kln89_aircraft.sveh.txt", std::ios::binary);
    std::stringstream aircraftFile;
    aircraftFile << file.rdbuf();
    ASSERT_FALSE(aircraftFile.str().empty());
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data", aircraftFile.str().c_str(),
                                                 systems_test::airplaneSituation(true), &error))
        << error;
    EXPECT_EXIT(
        {
            int failed = 0;
            try {
                failed = sampleAirportSteps();
            } catch (const VRK_BasicException& exception) {
                std::fprintf(stderr, "raised: %s\n", exception.getMessage());
                failed = 12;
            }
            std::_Exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

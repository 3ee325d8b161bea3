// The navigation page as the program shows it: an aircraft with a KLN 89,
// made the user's on the sample world started with zavedit's services, is
// made ready; its receiver, once navigating, shows NAV 1 without a leg, in
// its window too, and NAV 4 draws its map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "avionics/radio/radio.h"
#include "gps/gps_text_grid.h"
#include "gps/pages/gps_page_nav.h"
#include "gps/radio/kln89_radio.h"
#include "gps/window/gps_window.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/world_globals.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "support/mapped_frame.h"
#include "systems/program_world.h"

namespace {

class GpsNavProgram : public test_support::HeadlessAppTest {};

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no receiver, 6 not on NAV 1,
// 7 no window, 8 the window drew another text, 9 an engine error, 10 no
// map on NAV 4.
TEST_F(GpsNavProgram, TheUsersReceiverShowsNavOne)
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
            try {
                systems_test::QuitAtOnce app;
                installZaveditServices();
                if (!app.InitInstance()) std::_Exit(4);
                try {
                    gSituation->LoadSituationFile("planes", 1);
                } catch (const VRK_BasicException& e) {
                    std::fprintf(stderr, "load: %s\n", e.getMessage());
                    std::_Exit(2);
                }
                auto* aircraft = dynamic_cast<CVehicle*>(gUserObject);
                if (!aircraft) std::_Exit(3);
                aircraft->SetReady();
                auto* gps = dynamic_cast<CKLN89GPSRadio*>(static_cast<CRadio*>(aircraft->GetRadio(CRadio::kGPS, 1)));
                if (!gps) std::_Exit(5);
                gps->setState(CKLN89GPSRadio::kStateNAV);
                gps->pressButton(21);
                gps->Update(CKLN89GPSRadio::kUpdatePeriod);
                gps_test::CTextGrid grid(*gps);
                gps->drawFocusPage();
                if (!grid.has(2, 7, "DTK ---^") || !grid.has(2, 16, "TK ---^")) {
                    for (int row = 0; row < 4; ++row) std::fprintf(stderr, "[%s]\n", grid.row(row).c_str());
                    std::_Exit(6);
                }
                // NAV 4: the map of the program's fonts and palette in its
                // own picture.
                auto* nav = dynamic_cast<CGPSPageNAV*>(gps->getPage(CKLN89GPSRadio::kPageNAV));
                if (!nav) std::_Exit(5);
                for (int step = 0; step < 3; ++step) gps->pressButton(CKLN89GPSRadio::kButtonRight);
                gps->Update(CKLN89GPSRadio::kUpdatePeriod);
                if (nav->pageNumber != 4) std::_Exit(6);
                gps->drawFocusPage();
                if (gFrameBufferSave.savedXSize == 0 && nav->CountMapPixels() == 0) std::_Exit(10);
                gps->pressButton(CKLN89GPSRadio::kButtonRight);
                gSituation->ToggleGPSWindow();
                auto* window = dynamic_cast<CGPSWindow*>(gSituation->FindWindowByTag(STag('gpwn')));
                if (!window) std::_Exit(7);
                test_support::MappedFrame frame(800, 600, 32);
                grid.clear();
                window->PlaceAt(20, 30);
                window->DrawWindow();
                if (!grid.has(2, 7, "DTK ---^") || !grid.has(3, 0, "NAV")) std::_Exit(8);
                std::_Exit(0);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

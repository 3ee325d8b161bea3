// The GPS window as the program shows it: on the sample world started with
// zavedit's services the GPS key opens nothing; a situation makes an aircraft
// of a vehicle file with a KLN 89 the user's, and the key opens its window,
// which draws the lit face and the receiver's power-on bar, and closes it
// again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "gps/window/gps_window.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/world_globals.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "support/mapped_frame.h"
#include "systems/program_world.h"

namespace {

class GpsWindowProgram : public test_support::HeadlessAppTest {};

// The child ends with the first check that fails: 4 no start, 5 a window
// without an aircraft, 2 the situation not loaded, 3 no user aircraft, 6 no
// window, 7 the face not lit, 8 the bar missing, 10 not closed, 11 the
// face's pictures not among the situation's files, 9 an engine error.
TEST_F(GpsWindowProgram, TheGpsKeyShowsTheUsersReceiver)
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
                // The face's pictures are among the situation's files.
                StringList files;
                gSituation->CollectFiles(files);
                int pictures = 0;
                for (int i = 1; i <= files.count(); ++i) {
                    const VRKStr* name = files.at(i);
                    if (!name) continue;
                    for (const char* picture : { "gps_on.pbm", "gps_off.pbm" })
                        pictures += strcasestr(name->getText(), picture) ? 1 : 0;
                }
                if (pictures != 2) std::_Exit(11);
                // The sample world's viewer is no aircraft: the key opens nothing.
                gSituation->ToggleGPSWindow();
                if (gSituation->CountWindowsByTag(STag('gpwn')) != 0) std::_Exit(5);
                try {
                    gSituation->LoadSituationFile("planes", 1);
                } catch (const VRK_BasicException& e) {
                    std::fprintf(stderr, "load: %s\n", e.getMessage());
                    std::_Exit(2);
                }
                auto* aircraft = dynamic_cast<CVehicle*>(gUserObject);
                if (!aircraft) std::_Exit(3);
                aircraft->SetReady();
                gSituation->ToggleGPSWindow();
                auto* window = dynamic_cast<CGPSWindow*>(gSituation->FindWindowByTag(STag('gpwn')));
                if (gSituation->CountWindowsByTag(STag('gpwn')) != 1 || !window) std::_Exit(6);

                test_support::MappedFrame frame(800, 600, 32);
                for (int y = 0; y < 600; ++y) std::fill_n(reinterpret_cast<uint32_t*>(gFrameBuffer.rows[y]), 800, 0u);
                constexpr int kX = 20;
                constexpr int kY = 30;
                window->PlaceAt(kX, kY);
                window->DrawWindow();
                const auto pixel = [](int x, int y) {
                    return reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y])[x] & 0xFFFFFFu;
                };
                // The frame around the display is lit in the lit face only.
                const uint32_t frameLeft = pixel(kX + 101, kY + 60);
                const uint32_t frameTop = pixel(kX + 200, kY + 22);
                if (frameLeft == 0 || frameLeft != frameTop) {
                    std::fprintf(stderr, "frame %06x %06x\n", frameLeft, frameTop);
                    std::_Exit(7);
                }
                // The power-on bar of display column 11, every second pixel.
                int lit = 0;
                int dark = 0;
                for (int i = 0; i < 7; ++i) {
                    for (int j = 0; j < 37; ++j) {
                        const int x = kX + 102 + 154 + 2 * i;
                        const int y = kY + 24 + 2 * j;
                        lit += pixel(x, y) != 0 ? 1 : 0;
                        dark += pixel(x + 1, y + 1) == 0 ? 1 : 0;
                    }
                }
                if (lit != 7 * 37 || dark != 7 * 37) {
                    std::fprintf(stderr, "bar: %d lit, %d dark\n", lit, dark);
                    std::_Exit(8);
                }
                gSituation->ToggleGPSWindow();
                if (gSituation->CountWindowsByTag(STag('gpwn')) != 0) std::_Exit(10);
                std::_Exit(0);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// The radio medium in the program: the user's com radio 1 on the sample
// world listens on 118.30 as a tuned radio does; a controller 10 nm away
// says a message of two waves. The radio plays it, its text scrolls in a
// radio window at row 0, the message reaches the radio's incoming queue
// once its 2 s have passed, and the window closes after its last line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "atc/radio_transmission_list.h"
#include "atc/radio_window.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "platform/path.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/world_globals.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "support/mapped_frame.h"
#include "systems/program_world.h"

namespace {

class ATCMediumProgram : public test_support::HeadlessAppTest {};

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no com radio, 6 no listener,
// 7 no voice, 8 no radio window at row 0, 9 an engine error, 10 not
// delivered at 2 s, 11 the text did not scroll, 12 the window stayed.
TEST_F(ATCMediumProgram, AControllersMessageIsHeardShownAndDelivered)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/atc/comm_aircraft.sveh.txt", std::ios::binary);
    std::stringstream aircraftFile;
    aircraftFile << file.rdbuf();
    ASSERT_FALSE(aircraftFile.str().empty());
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data", aircraftFile.str().c_str(),
                                                 systems_test::airplaneSituation(true), &error))
        << error;
    const std::string sound = platform::resolvePath("sound", (mRoot / "data").string());
    std::filesystem::create_directories(sound);
    std::filesystem::copy_file(std::string(ZAV_TEST_DATA_DIR) + "/avionics/a.wav", sound + "/a.wav");
    EXPECT_EXIT(
        {
            try {
                systems_test::QuitAtOnce app;
                CVehicle* aircraft = systems_test::startWithUserVehicle(app);
                auto* radio = static_cast<CRadio*>(aircraft->GetRadio(CRadio::kComm, 1));
                if (!radio || !gFrequencySpectrum) std::_Exit(5);
                // The editor does not simulate, which keeps radio voices
                // silent: the switch is taken as on.
                gRadioSoundHooks.isRadioSoundOn = [] { return true; };
                // As a radio tuned to ATC registers itself.
                const int32_t listener = gRadioATCHooks.addListener(aircraft->GetName().getText(), *radio, 118.3f,
                    true, aircraft->GetPosition(), radio->GetQueue());
                if (listener < 0) std::_Exit(6);
                CRadioTransmissionQueue controllerQueue;
                int controller = 0;
                CRadioTransmission call;
                call.frequency = 118.3f;
                call.sender = controllerQueue.GetIdentity();
                call.senderName = "OAK";
                call.senderListener = gFrequencySpectrum->TuneListener("OAK", &controller, 118.3f,
                    aircraft->GetPosition(), controllerQueue);
                call.receiverListener = listener;
                call.llPos.SetFromRangeBearing(aircraft->GetPosition(), 10.0 * 6076.0, 1.0);
                call.text = "CLEARED TO LAND";
                call.waves = "a.wav a.wav";
                gFrequencySpectrum->Transmit(call);
                if (radio->GetVoiceName()[0] == '\0') std::_Exit(7);
                auto* window = dynamic_cast<CRadioWindow*>(gSituation->FindWindowByTag(STag('radw')));
                if (!window || window->GetRow() != 0 || window->GetY() != 0) std::_Exit(8);

                test_support::MappedFrame frame(640, 480, 8);
                gFrameTime = 4096;
                int32_t firstX = 0;
                // The timer must pass the 2 s: the fifth update of 0.5 s.
                for (int step = 1; step <= 5; ++step) {
                    gSituation->DrawFloatingWindows();
                    if (step == 1 && window->GetLineCount() == 1) firstX = window->GetLine(0)->x;
                    gFrequencySpectrum->Update(0.5f);
                    if (radio->GetQueue().IsEmpty() != (step < 5)) std::_Exit(10);
                }
                if (!gSituation->HasWindow(window) || window->GetLineCount() != 1 ||
                    window->GetLine(0)->x != firstX - 16)
                    std::_Exit(11);
                for (int draw = 0; draw < 400 && gSituation->HasWindow(window); ++draw)
                    gSituation->DrawFloatingWindows();
                if (gSituation->FindWindowByTag(STag('radw'))) std::_Exit(12);
                std::_Exit(0);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

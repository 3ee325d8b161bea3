// The ATC subsystem as the program starts it: zavedit's start-up installs
// the frequency space, the radios' listener and window hooks, the radio
// windows' questions, the radio exchange of the vehicles and the speech
// manager.
#include <gtest/gtest.h>

#include <cstdlib>

#include "atc/goals/atc_top.h"
#include "atc/speech_recognition.h"
#include "avionics/radio/radio_hooks.h"
#include "editor/app/zavedit_main.h"
#include "foundation/objects/type_registry.h"
#include "render/files/file_system_manager.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(ATCProgramWiring, StartUpInstallsTheRadioMediumAndItsWindows)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const SSituationService& spectrum = gSituationServiceHooks[ESituationService::kFrequencySpectrum];
            const SRadioATCHooks& radios = gRadioATCHooks;
            const SVehicleEquipmentHooks& vehicles = gVehicleEquipmentHooks;
            const bool all = spectrum.create && spectrum.destroy && gSituationHooks.advanceSpectrum &&
                radios.addListener && radios.removeListener && radios.forgetRadio && radios.createWindow &&
                radios.windowFrequency && radios.showTransmission && radios.voiceStopped &&
                gWindowClassHooks.isRadioWindow && gWindowClassHooks.setRadioWindowIndex &&
                vehicles.atc.updateStation && vehicles.atc.inRange && vehicles.atc.send &&
                vehicles.radio.firstOutgoing && vehicles.radio.firstIncoming && vehicles.radio.dropIncoming &&
                CSpeechRecognitionManager::GetCurrent() != nullptr;
            const SSituationService& phrases = gSituationServiceHooks[ESituationService::kPhrases];
            const bool speech = phrases.create && phrases.destroy && gSituationHooks.loadPhrases &&
                gFileSystemManagerHooks.collectPhraseFiles;
            std::exit(all && speech ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The nine ATC goal rows of the factory get their creators, and the root
// its clearance, flight service and ATIS.
TEST(ATCProgramWiring, StartUpGivesTheATCGoalsTheirCreators)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            bool all = true;
            for (uint32_t sub : {'atop', 'tack', 'traf', 'flfl', 'fllw', 'snag', 'fss_', 'cler', 'atis'})
                all = all && getTypeCreator(STag('goal'), STag(sub)) != nullptr;
            for (int32_t bit : {kCommClearance, kCommFlightService, kCommATIS})
                all = all && getATCServiceMaker(bit) != nullptr;
            std::exit(all ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// The avionics as the program starts them: zavedit's start-up gives the
// radio types their classes and the vehicles their radio manager item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/kx155_radio.h"
#include "avionics/radio/nav_radio.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "foundation/text/string_list.h"
#include "editor/app/zavedit_main.h"
#include "foundation/objects/event_message.h"
#include "sim/airplane/airplane.h"
#include "sim/sim_stream.h"
#include "sound/vehicle/vehicle_sfx.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "systems/container/systems.h"
#include "systems/network/subsystem.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(AvionicsProgramWiring, StartUpInstallsTheRadiosAndTheirManager)
{
    // Everything is gathered into flags and turned into the exit code, because the parent sees
    // only how the child ended: 0 if all hold, 1 otherwise, without saying which failed. The
    // paired casts matter since the RNAV and HF classes also pass as their plain kinds; 'navi' and
    // 'comm' must not produce the special ones. Pointers are tested before use in the same
    // expression, so a missing object gives exit code 1 and not a crash. std::_Exit ends the child
    // without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            installZaveditServices();
            std::unique_ptr<CSubsystem> nav(CreateSubsystem('navi'));
            std::unique_ptr<CSubsystem> rnav(CreateSubsystem('rnav'));
            std::unique_ptr<CSubsystem> adf(CreateSubsystem('adfr'));
            const bool radios = dynamic_cast<CNavRadio*>(nav.get()) && !dynamic_cast<CRNavRadio*>(nav.get()) &&
                dynamic_cast<CRNavRadio*>(rnav.get()) && dynamic_cast<CAutoDirectionFinder*>(adf.get());
            std::unique_ptr<CSubsystem> comm(CreateSubsystem('comm'));
            std::unique_ptr<CSubsystem> hf(CreateSubsystem('hifr'));
            std::unique_ptr<CSubsystem> panel(CreateSubsystem('adio'));
            std::unique_ptr<CSubsystem> kx155(CreateSubsystem('kx15'));
            const bool communication = dynamic_cast<CCommRadio*>(comm.get()) &&
                !dynamic_cast<CHFCommRadio*>(comm.get()) && dynamic_cast<CHFCommRadio*>(hf.get()) &&
                dynamic_cast<CAudioPanelRadio*>(panel.get()) && dynamic_cast<CBKNavCommKX155Radio*>(kx155.get());
            // The GPS receiver comes from the GPS library's installer.
            std::unique_ptr<CSubsystem> gps(CreateSubsystem('gpsr'));
            const auto* gpsRadio = dynamic_cast<CRadio*>(gps.get());
            const bool gpsReceiver = gpsRadio && gpsRadio->HasFlags(CRadio::kGPS);
            const SRadioEntry& entry = gVehicleEquipmentHooks.radio;
            const bool manager = entry.create && entry.clone && entry.initialize && entry.count && entry.radioAt &&
                entry.get && entry.find && entry.set && entry.takeMessage && entry.registerRadio &&
                gRadioSoundHooks.startLiveMicTransmit && gRadioSoundHooks.stopLiveMicTransmit;
            // The vehicles' sounds and the radios hear each other.
            const SVehicleRadioSoundHooks& heard = gVehicleRadioSoundHooks;
            const bool sounds = heard.isTransmissionPlaying && heard.isSwitchOn && heard.markerVolume &&
                heard.activeFrequency && heard.stationIdent && gRadioSoundHooks.isRadioSoundOn &&
                gRadioSoundHooks.startTone && gRadioSoundHooks.stopTone && gAirplaneSoundHooks.create &&
                gVehicleEquipmentHooks.sound.create && gVehicleEquipmentHooks.sound.clone;
            // A vehicle file naming its radio: the vehicle answers with it,
            // and its systems answer 'RADO' with the manager.
            CVehicle vehicle;
            sim_test::readObject(vehicle,
                "<bgno>\n<elec>\nelec\n<bgno>\n<subs>\nnavi\n<bgno>\n<endo>\n<endo>\n"
                "<rdmn>\n<bgno>\n<rdio>\nnavi\n1\n<bgno>\n<endo>\n<endo>\n<endo>\n",
                'sveh');
            auto* systems = dynamic_cast<CSystems*>(vehicle.GetSystems());
            void* found = vehicle.GetNavRadio(1);
            const bool answered = systems && found && found == static_cast<void*>(systems->GetSubsystem(1));
            EventMessage message(nullptr);
            void* address = nullptr;
            const bool rado = systems && systems->ReceiveMessage('refr', 'RADO', &message) == 1 &&
                message.GetVoid(address) && address && address == static_cast<void*>(vehicle.GetRadioManager());
            std::_Exit(radios && communication && gpsReceiver && manager && sounds && answered && rado ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The information windows tune through the radio entry, and the checklist
// window reads through the systems entry.
TEST(AvionicsProgramWiring, StartUpLetsTheWindowsTuneRadiosAndReadChecklists)
{
    // The vehicle needs both blocks: the systems block creates the two receivers, and the manager
    // block lists them by type and unit so that GetRadio can find them. Kind 2 asks for the
    // navigation receiver and 64 for the direction finder. GetRadio's result has no type of its
    // own, so the casts to CRadio rely on the entry handing out that class. As in the test above,
    // the outcome travels only through the exit code, and the radio checks are skipped when a hook
    // or a receiver is missing, since they would go through null pointers.
    EXPECT_EXIT(
        {
            installZaveditServices();
            const SRadioEntry& radio = gVehicleEquipmentHooks.radio;
            const SSystemsEntry& systems = gVehicleEquipmentHooks.systems;
            CVehicle vehicle;
            sim_test::readObject(vehicle,
                "<bgno>\n<elec>\nelec\n<bgno>\n<subs>\nnavi\n<bgno>\n<endo>\n<subs>\nadfr\n<bgno>\n<endo>\n<endo>\n"
                "<rdmn>\n<bgno>\n<rdio>\nnavi\n1\n<bgno>\n<endo>\n<rdio>\nadfr\n1\n<bgno>\n<endo>\n<endo>\n<endo>\n",
                'sveh');
            auto* nav = static_cast<CRadio*>(vehicle.GetRadio(2, 1));
            auto* adf = static_cast<CRadio*>(vehicle.GetRadio(64, 1));
            bool ok = radio.accepts && radio.tune && nav && adf;
            if (ok) {
                // The lower limit itself, which must count as inside the band. Taking it from the
                // radio keeps the test free of band figures.
                const double inBand = nav->GetLowLimit();
                // A whole unit below the limit, clear of any question about rounding at the edge.
                const double belowBand = nav->GetLowLimit() - 1.0;
                // A null radio must be refused even for a frequency that a real one accepts, so a
                // window may ask before it knows that the receiver exists.
                ok = radio.accepts(nav, inBand) && !radio.accepts(nav, belowBand) && !radio.accepts(nullptr, inBand);
                // The last argument is the same kind number used to find the radio, and it decides
                // which frequency is set. The result is read from index 0 of the navigation side.
                radio.tune(nav, inBand, 2);
                // An exact comparison works here because the limit is stored and read back without
                // any arithmetic. The earlier result is kept in ok, so a later success cannot hide
                // a failure.
                ok = ok && nav->GetNavFrequency(0) == inBand;
                // The direction finder has a band of its own, so its limit is asked for again and
                // not borrowed from the navigation receiver.
                const double beacon = adf->GetLowLimit();
                radio.tune(adf, beacon, 64);
                // The direction finder is read through GetFrequency, not the navigation getter
                // used for the other radio.
                ok = ok && adf->GetFrequency(0) == beacon;
                // A kind the windows never ask for tunes nothing.
                radio.tune(nav, inBand + 1.0, 8);
                // Still the value set through kind 2, which shows that the unknown kind left the
                // receiver alone.
                ok = ok && nav->GetNavFrequency(0) == inBand;
            }
            // No checklist provider yet: the reads answer with none.
            VRKStr name;
            StringList items;
            const bool checklists = systems.checklistCount && systems.checklistAt &&
                systems.checklistCount(*vehicle.GetSystems()) == 0 &&
                !systems.checklistAt(*vehicle.GetSystems(), 0, name, items);
            std::_Exit(ok && checklists ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

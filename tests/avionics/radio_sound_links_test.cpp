// What the vehicles' sounds read of the radios, as the avionics' installer
// links them: the audio panel's switches and lamps, the marker volume, a
// receiver's frequency and station, and the radio-sound switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "avionics/radio/radio_sound_links.h"
#include "sim/airplane/airplane.h"
#include "sim/sim_stream.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sound/recording_sound_system.h"
#include "sound/vehicle/plane_sfx.h"
#include "sound/vehicle/vehicle_sound_install.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/vehicle/vehicle_sfx.h"
#include "support/restored_value.h"

namespace {

using Hooks = SVehicleRadioSoundHooks;

// Turns the circuit state on and off from a plain bool, so a test can power a panel that sits in
// no vehicle.
class LinkedPanel : public CAudioPanelRadio {
public:
    void SetPowered(bool on) { SetCircuitState(on ? 1 : 0); }
};

// Writes tunedFrequency directly, so the frequency hook can be checked without a search for a
// station.
class TunedComm : public CCommRadio {
public:
    void Tune(double frequency) { tunedFrequency = frequency; }
};

class SimulatingSituation : public CSituation {
public:
    bool IsSimulating() const override { return true; }
};

// The two guards are members, so they are constructed before the constructor body runs
// installRadioSoundLinks() and take hold of the hook tables as they stood before linking.
// Installing from a member initializer placed ahead of them would make them keep the linked tables
// instead.
class RadioSoundLinks : public ::testing::Test {
protected:
    RadioSoundLinks() { installRadioSoundLinks(); }
    test_support::RestoredValue<SVehicleRadioSoundHooks> vehicleHooks_{gVehicleRadioSoundHooks};
    test_support::RestoredValue<SRadioSoundHooks> radioHooks_{gRadioSoundHooks};
};

TEST_F(RadioSoundLinks, ThePanelsSwitchesAndLampsWhilePowered)
{
    using Panel = CAudioPanelRadio;
    // Each row sets the given bits of the switch word and asks the hook for one sound switch. The
    // false rows ask for a neighbour of the bit that is set, which catches a mapping that is off
    // by one or swapped. The last row sets every bit and asks for 99, which is no switch, so an
    // unknown number reads as off.
    const struct {
        uint32_t bits;
        int32_t which;
        bool on;
    } cases[] = {
        {1u << Panel::kNav1, Hooks::kNav1Audio, true},
        {1u << Panel::kNav1, Hooks::kNav2Audio, false},
        {1u << Panel::kNav2, Hooks::kNav2Audio, true},
        {1u << Panel::kCom1, Hooks::kCom1Audio, true},
        {1u << Panel::kCom2, Hooks::kCom2Audio, true},
        {1u << Panel::kCom2, Hooks::kCom1Audio, false},
        // Either selector of the pair.
        {1u << Panel::kAdf2, Hooks::kAdfAudio, true},
        {1u << Panel::kAdf1, Hooks::kAdfAudio, true},
        {1u << Panel::kMkr2, Hooks::kMarkerAudio, true},
        {1u << Panel::kMkr1, Hooks::kMarkerAudio, true},
        {1u << Panel::kOuterLamp, Hooks::kOuterLamp, true},
        {1u << Panel::kMiddleLamp, Hooks::kMiddleLamp, true},
        {1u << Panel::kInnerLamp, Hooks::kInnerLamp, true},
        {1u << Panel::kInnerLamp, Hooks::kOuterLamp, false},
        {~0u, 99, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " " + std::to_string(c.which));
        LinkedPanel panel;
        panel.SetSwitchWord(c.bits);
        panel.SetPowered(true);
        EXPECT_EQ(gVehicleRadioSoundHooks.isSwitchOn(&panel, c.which), c.on);
        // Unpowered, the panel passes nothing on.
        panel.SetPowered(false);
        EXPECT_FALSE(gVehicleRadioSoundHooks.isSwitchOn(&panel, c.which));
    }
    // A radio that is no audio panel has no switches.
    TunedComm comm;
    EXPECT_FALSE(gVehicleRadioSoundHooks.isSwitchOn(&comm, Hooks::kCom1Audio));
    LinkedPanel panel;
    // The marker hook reads the panel's volume number 1; a link to another index would not give
    // 0.3 back.
    panel.SetVolume(1, 0.3f);
    EXPECT_FLOAT_EQ(gVehicleRadioSoundHooks.markerVolume(&panel), 0.3f);
}

TEST_F(RadioSoundLinks, AReceiversFrequencyAndStation)
{
    TunedComm comm;
    comm.Tune(121.5);
    EXPECT_EQ(gVehicleRadioSoundHooks.activeFrequency(&comm), 121.5);
    // The text starts with a marker word, so a hook that clears or overwrites it without finding a
    // station is noticed.
    VRKStr ident("kept");
    // No station tuned: no identifier, and the text is left alone.
    EXPECT_FALSE(gVehicleRadioSoundHooks.stationIdent(&comm, ident));
    EXPECT_STREQ(ident.getText(), "kept");
    // A vehicle without radios hears no transmission.
    CVehicle vehicle;
    EXPECT_FALSE(gVehicleRadioSoundHooks.isTransmissionPlaying(vehicle));
    // Without a sound object the tones go nowhere.
    gRadioSoundHooks.startTone(vehicle, "outr");
    gRadioSoundHooks.stopTone(vehicle, "outr");
}

TEST_F(RadioSoundLinks, RadioVoicesFollowTheRadioSoundSwitch)
{
    // Declared before the guard, so on leaving the test gSituation is put back first and the local
    // situation is destroyed after it.
    SimulatingSituation situation;
    test_support::RestoredValue<CSituation*> saved{gSituation};
    gSituation = &situation;
    gSfxManager->reset();
    EXPECT_TRUE(gRadioSoundHooks.isRadioSoundOn());
    gSfxManager->SetSoundCategory(CEngineSfxManager::kRadioSound, false);
    EXPECT_FALSE(gRadioSoundHooks.isRadioSoundOn());
    // The manager is shared with other tests and has no guard here, so the category switched off
    // above is put back by hand.
    gSfxManager->reset();
}

// The audio panel's marker tones reach the airplane's sound object.
TEST_F(RadioSoundLinks, MarkerTonesStartAndStopOnTheAirplanesSound)
{
    // Declared ahead of the guards and the airplane: the airplane and its sounds go first, then
    // the old manager pointer returns, and only then does the recorder end.
    sound_test::RecordingSoundSystem system;
    test_support::RestoredValue<MURO::CSfxManager*> current{MURO::gCurrentSfxManager};
    test_support::RestoredValue<SVehicleEquipmentHooks> equipment{gVehicleEquipmentHooks};
    test_support::RestoredValue<SAirplaneSoundHooks> airplaneSound{gAirplaneSoundHooks};
    MURO::gCurrentSfxManager = &system;
    gSfxManager->reset();
    installVehicleSound();
    CAirplane airplane;
    sim_test::readObject(airplane, "<bgno>\n<sfxd>\npsen\nnone.sfx\n<endo>\n", kVehicleStream);
    auto* sound = dynamic_cast<CPlaneSfx*>(airplane.GetSoundEffects());
    ASSERT_NE(sound, nullptr);
    sim_test::readObject(*sound, "<bgno>\n<outr>\nouter.wav\n<innr>\ninner.wav\n<endo>\n", kVehicleStream);
    // Drops whatever loading the airplane and its sounds recorded, so that the next take holds the
    // tone's calls alone.
    system.take();
    gRadioSoundHooks.startTone(airplane, "innr");
    // The tone's name selects the wave read under the same tag: "innr" plays inner.wav, not
    // outer.wav. The stop below must name the voice started here, #1.
    EXPECT_EQ(system.take(), (std::vector<std::string>{"play inner.wav #1", "flags #1 31", "velocity #1 0.00 0.00 0.00"}));
    gRadioSoundHooks.stopTone(airplane, "innr");
    EXPECT_EQ(system.take(), std::vector<std::string>{"stop #1"});
    // A name that is no tone's plays nothing.
    gRadioSoundHooks.startTone(airplane, "in");
    EXPECT_EQ(system.take(), std::vector<std::string>{});
    gSfxManager->reset();
}

} // namespace

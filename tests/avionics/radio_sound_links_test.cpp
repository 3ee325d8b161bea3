// What the vehicles' sounds read of the radios, as the avionics' installer
// links them: the audio panel's switches and lamps, the marker volume, a
// receiver's frequency and station, and the radio-sound switch.
#include <gtest/gtest.h>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "avionics/radio/radio_sound_links.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/vehicle/vehicle_sfx.h"
#include "support/restored_value.h"

namespace {

using Hooks = SVehicleRadioSoundHooks;

class LinkedPanel : public CAudioPanelRadio {
public:
    void SetPowered(bool on) { SetCircuitState(on ? 1 : 0); }
};

class TunedComm : public CCommRadio {
public:
    void Tune(double frequency) { tunedFrequency = frequency; }
};

class SimulatingSituation : public CSituation {
public:
    bool IsSimulating() const override { return true; }
};

class RadioSoundLinks : public ::testing::Test {
protected:
    RadioSoundLinks() { installRadioSoundLinks(); }
    test_support::RestoredValue<SVehicleRadioSoundHooks> vehicleHooks_{gVehicleRadioSoundHooks};
    test_support::RestoredValue<SRadioSoundHooks> radioHooks_{gRadioSoundHooks};
};

TEST_F(RadioSoundLinks, ThePanelsSwitchesAndLampsWhilePowered)
{
    using Panel = CAudioPanelRadio;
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
    panel.SetVolume(1, 0.3f);
    EXPECT_FLOAT_EQ(gVehicleRadioSoundHooks.markerVolume(&panel), 0.3f);
}

TEST_F(RadioSoundLinks, AReceiversFrequencyAndStation)
{
    TunedComm comm;
    comm.Tune(121.5);
    EXPECT_EQ(gVehicleRadioSoundHooks.activeFrequency(&comm), 121.5);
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
    SimulatingSituation situation;
    test_support::RestoredValue<CSituation*> saved{gSituation};
    gSituation = &situation;
    gSfxManager->reset();
    EXPECT_TRUE(gRadioSoundHooks.isRadioSoundOn());
    gSfxManager->SetSoundCategory(CEngineSfxManager::kRadioSound, false);
    EXPECT_FALSE(gRadioSoundHooks.isRadioSoundOn());
    gSfxManager->reset();
}

} // namespace

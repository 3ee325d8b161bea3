// The application object's sound operations and its sound command reach the
// sound system through its hook table; without one they do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app/app_sound.h"
#include "shell/app/document.h"
#include "shell/app/vrk_app.h"
#include "support/restored_value.h"

namespace {

// The hook functions capture nothing, so what they record and answer lives in one global object.
struct SFakeSound {
    bool muted = false;
    bool available = true;
    std::vector<std::string> calls;
};
SFakeSound gFakeSound;

void installFakeSound()
{
    gAppSoundHooks.pause = [] { gFakeSound.calls.push_back("pause"); };
    gAppSoundHooks.resume = [] { gFakeSound.calls.push_back("resume"); };
    gAppSoundHooks.isMuted = [] { return gFakeSound.muted; };
    // Keeps the new state as well as recording the call, so that a later isMuted query sees the
    // change.
    gAppSoundHooks.setMute = [](bool on) {
        gFakeSound.muted = on;
        gFakeSound.calls.push_back(on ? "mute" : "unmute");
    };
    gAppSoundHooks.isDeviceAvailable = [] { return gFakeSound.available; };
}

TEST(AppSound, WithoutASoundSystemTheCommandIsDisabledAndNothingHappens)
{
    test_support::RestoredValue<SAppSoundHooks> hooks(gAppSoundHooks);
    // An empty table stands for no sound system. The command state is still returned, disabled and
    // unticked, rather than missing.
    gAppSoundHooks = SAppSoundHooks();
    CVRKApp app;
    app.PauseSound();
    app.ResumeSound();
    app.ToggleSound();
    EXPECT_FALSE(app.IsSoundAvailable());
    const std::optional<SCommandState> state = app.GetCommandState(kCommandToggleSound);
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE(state->enabled);
    EXPECT_FALSE(state->checked);
}

TEST(AppSound, TheCommandTogglesTheSwitchAndIsTickedWhileSoundIsOn)
{
    test_support::RestoredValue<SAppSoundHooks> hooks(gAppSoundHooks);
    // Both globals are saved before the fake is installed and go back when the test ends.
    test_support::RestoredValue<SFakeSound> fake(gFakeSound);
    installFakeSound();
    CVRKApp app;
    struct Case {
        bool available;
        bool muted;
        bool enabled;
        bool checked;
        bool mutedAfter;
    };
    // The tick is the opposite of muted and does not depend on the device: the last row stays
    // ticked though disabled. The command reports itself handled there too, while the mute state
    // stays false.
    const Case cases[] = {
        {true, false, true, true, true},
        {true, true, true, false, false},
        // No device: disabled, and the command changes nothing.
        {false, false, false, true, false},
    };
    for (const Case& c : cases) {
        gFakeSound.available = c.available;
        gFakeSound.muted = c.muted;
        const std::optional<SCommandState> state = app.GetCommandState(kCommandToggleSound);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->enabled, c.enabled);
        EXPECT_EQ(state->checked, c.checked);
        EXPECT_TRUE(app.OnCommand(kCommandToggleSound));
        EXPECT_EQ(gFakeSound.muted, c.mutedAfter);
    }
    // The toggles above recorded their own calls. The device is still marked unavailable from the
    // last row, yet losing and regaining activity reaches pause and resume.
    gFakeSound.calls.clear();
    app.SetActive(false);
    app.SetActive(true);
    EXPECT_EQ(gFakeSound.calls, (std::vector<std::string>{"pause", "resume"}));
}

} // namespace

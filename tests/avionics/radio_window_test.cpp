// The scrolling ATC text window as a radio uses it: opened for the
// transmission's frequency when the setting asks for it, given the unspoken
// text, replaced for another frequency, told when the voice stops, and
// closed when the user's first communication radio stops listening.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/settings.h"
#include "shell/windows/floating_window.h"
#include "sim/sim_stream.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

struct SWindowRecord {
    std::map<const CFloatingWindow*, float> frequencies;
    std::vector<std::string> shown;
    int created = 0;
    int stopped = 0;
};
// The hook lambdas below capture nothing, so they reach the running test's record through this
// pointer. It is set only while a fixture lives.
SWindowRecord* gWindows = nullptr;

class RadioWindow : public ::testing::Test {
protected:
    // The RestoredValue members are initialised before this body runs, so they hold the old
    // globals by the time these are overwritten.
    RadioWindow()
    {
        gSituation = &situation;
        gWindows = &record;
        showATCScrollingText = 1;
        gRadioATCHooks.createWindow = [](float frequency) {
            // The tag is what the tests later use to count and close these windows.
            auto* window = new CFloatingWindow(0, 0, 200, 60, STag('atcw'));
            gWindows->frequencies[window] = frequency;
            ++gWindows->created;
            return window;
        };
        gRadioATCHooks.windowFrequency = [](const CFloatingWindow* window) {
            return gWindows->frequencies[window];
        };
        gRadioATCHooks.showTransmission = [](CFloatingWindow*, const CRadioTransmission& t) {
            gWindows->shown.push_back(t.text);
        };
        gRadioATCHooks.voiceStopped = [](CFloatingWindow*) { ++gWindows->stopped; };
        vehicle->SetGestalt(kGestaltUserVehicle);
        situation.AddWorldObject(vehicle);
    }
    ~RadioWindow() override
    {
        // The vehicle is handed back while gSituation still points at this situation; the old
        // pointer returns only when the members are destroyed. The fixture has no delete of its
        // own for the vehicle.
        situation.RemoveWorldObject(vehicle, true);
        gWindows = nullptr;
    }

    static CRadioTransmission transmission(float frequency, float elapsed)
    {
        CRadioTransmission t;
        t.frequency = frequency;
        t.text = "CESSNA ONE TWO THREE, CLEARED TO LAND";
        t.duration = 4.0f;
        t.timer = elapsed;
        return t;
    }

    // Members are destroyed in reverse order, so with the saved globals declared first, the
    // situation is destroyed before the old hooks and pointer come back.
    test_support::RestoredValue<CSituation*> situation_ {gSituation};
    test_support::RestoredValue<SRadioATCHooks> hooks_ {gRadioATCHooks};
    test_support::RestoredValue<int32_t> setting_ {showATCScrollingText};
    SWindowRecord record;
    CSituation situation;
    CVehicle* vehicle = new CVehicle;
};

TEST_F(RadioWindow, TheTextGoesToAWindowOfItsFrequency)
{
    CCommRadio radio(vehicle, STag('comm'));
    CRadioTransmission first = transmission(118.3f, 2.0f);
    radio.ShowTransmissionText(&first);
    CFloatingWindow* window = radio.GetTransmissionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(situation.HasWindow(window));
    ASSERT_EQ(record.shown.size(), 1u);
    // Half of the 4 s has passed, so half of the 37 characters is cut: 37 / 2 gives 18, and the
    // window gets "EE, CLEARED TO LAND".
    EXPECT_EQ(record.shown[0], first.text.substr(first.text.size() / 2));

    // The same frequency keeps the window; another replaces it.
    radio.ShowTransmissionText(&first);
    EXPECT_EQ(radio.GetTransmissionWindow(), window);
    CRadioTransmission second = transmission(121.9f, 0.0f);
    radio.ShowTransmissionText(&second);
    EXPECT_NE(radio.GetTransmissionWindow(), nullptr);
    // Three calls made two windows, one for each frequency. The count by tag below shows that the
    // first was closed and not just forgotten.
    EXPECT_EQ(record.created, 2);
    EXPECT_EQ(situation.CountWindowsByTag(STag('atcw')), 1);
    EXPECT_EQ(record.shown.back(), second.text);

    // No voice was ever played here, yet the window is told of the stop. The count of one also
    // shows that replacing the window did not call this hook.
    radio.StopVoice();
    EXPECT_EQ(record.stopped, 1);
}

TEST_F(RadioWindow, WithoutTheSettingNoWindowOpens)
{
    showATCScrollingText = 0;
    CCommRadio radio(vehicle, STag('comm'));
    CRadioTransmission t = transmission(118.3f, 0.0f);
    radio.ShowTransmissionText(&t);
    EXPECT_EQ(radio.GetTransmissionWindow(), nullptr);
    EXPECT_TRUE(record.shown.empty());
}

TEST_F(RadioWindow, TheUsersFirstCommClosesTheWindowWhenItStopsListening)
{
    struct Case {
        int32_t unit;
        bool user;
        bool closes;
    };
    // Each of the first two cases lacks one condition, the unit number or the user's vehicle; only
    // the last meets both.
    for (const Case& c : {Case {2, true, false}, Case {1, false, false}, Case {1, true, true}}) {
        SCOPED_TRACE(std::to_string(c.unit) + (c.user ? " user" : ""));
        // The vehicle is shared by the cases, so the flag has to be set again after a case that
        // cleared it.
        if (c.user) vehicle->SetGestalt(kGestaltUserVehicle);
        else vehicle->ClearGestalt(kGestaltUserVehicle);
        CCommRadio radio(vehicle, STag('comm'));
        // The unit number comes in through the stream, and the check after it makes sure that it
        // was read.
        sim_test::readObject(radio, "<bgno>\n<uNum>\n" + std::to_string(c.unit) + "\n<endo>\n", 'sveh');
        ASSERT_EQ(radio.GetUnitNumber(), c.unit);
        // A case that closes nothing leaves its window behind, which would spoil the next count.
        situation.CloseWindowsByTag(STag('atcw'));
        // The test adds this window itself, so the radio has to close a window that it did not
        // open.
        situation.AddWindow(new CFloatingWindow(0, 0, 200, 60, STag('atcw')), true, false);
        radio.Unsubscribe();
        EXPECT_EQ(situation.CountWindowsByTag(STag('atcw')), c.closes ? 0 : 1);
    }
}

} // namespace

// Cockpit lights: a light finds its light setting through the vehicle and
// takes its on state and level; the panel's brightness follows its base
// and its default light, never below the base; 'ambi' stands for the
// daylight; the light key flips the panel's own switch or asks the
// subsystem that owns it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_light.h"
#include "panel_fixture.h"
#include "support/restored_value.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "systems/lights/lights.h"

namespace {

using cockpit_test::PanelOwner;
using cockpit_test::PanelTest;

struct SMessageCall {
    int32_t id;
    int32_t dataTag;
    double value;
};

// A light setting whose power, switch and level the test sets; it answers
// every request of its group and records itself as the receiver.
class FakeLightSetting : public CLightSettingState {
public:
    int32_t IsOn() const override { return powered; }
    int32_t GetOnFlag() const override { return switched; }
    float GetLevel() const override { return level; }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // Requests of another group are turned down with 0 and not recorded, so calls holds
        // nothing but what this setting answered.
        if (!message || group != 'dome') return 0;
        // The record is made before the level changes and holds the number that came with the
        // request, not the reply.
        calls.push_back({ id, message->GetUser(EventMessage::DATATAG), messageNumber(*message) });
        if (id == 'setd' && message->GetUser(EventMessage::DATATAG) == 'levl')
            level = static_cast<float>(messageNumber(*message));
        // The reply is written after any change, so a set request already answers with the new
        // level.
        message->SetReal(level, this);
        return 1;
    }

    int32_t powered = 1;
    int32_t switched = 1;
    float level = 0.7f;
    std::vector<SMessageCall> calls;
};

// Something else that answers the same group (not a light setting).
class OtherSystem : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != 'dome') return 0;
        calls.push_back({ id, 0, 0.0 });
        // 0.9 is a level the light must not take over: the sender of this reply is no
        // CLightSettingState.
        message->SetReal(0.9, this);
        return 1;
    }
    std::vector<SMessageCall> calls;
};

// The subsystem that owns the panel's light switch: 'getd' gives its bit,
// 'setd' sets it.
class SwitchSystem : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != 'plsw') return 0;
        calls.push_back({ id, 0, messageNumber(*message) });
        // The bit is updated before the reply is built, so 'setd' and 'getd' both answer with the
        // current state.
        if (id == 'setd') on = static_cast<int32_t>(messageNumber(*message));
        message->SetInt(on, this);
        return 1;
    }
    int32_t on = 0;
    std::vector<SMessageCall> calls;
};

// <id__> is the tag that FindLight searches for, while <grou> is the group its message is sent to.
// Both read dome here, but they serve different lookups.
const std::string kDomeLight = "<lite>\n<bgno>\n<id__>\ndome\n<msg_>\n<bgno>\n<grou>\ndome\n<endo>\n<endo>\n";
// The same light with <ambi> added, which keeps its level from falling below the daylight.
const std::string kAmbientDome = "<lite>\n<bgno>\n<id__>\ndome\n<ambi>\n<msg_>\n<bgno>\n<grou>\ndome\n<endo>\n<endo>\n";
// <mlsw> gives the panel a switch message, here to the group that SwitchSystem answers. Without
// this item the light key works on the panel's own flag.
const std::string kSwitch = "<mlsw>\n<bgno>\n<grou>\nplsw\n<endo>\n";

class CockpitLights : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        screen(640, 480);
    }
    void TearDown() override
    {
        // The panel is destroyed while the base fixture is still set up, in the reverse order of
        // their creation.
        panel.reset();
        PanelTest::TearDown();
    }
    // A panel of the items, owned by the vehicle stand-in, loaded.
    CCockpit& load(const std::string& items)
    {
        writePanel("main.PNL", items);
        panel = std::make_unique<CCockpit>();
        // The owner has to be set before Init and Activate, because lights and the switch message
        // reach their subsystems through it. Tests count on the receivers being known when load
        // returns.
        panel->SetOwner(&owner);
        panel->Init("main.pnl", STag('main'));
        panel->Activate();
        // The reference is good until the next load or panel.reset(), since both destroy this
        // panel.
        return *panel;
    }

    // Declared before the panel so that it is destroyed after it; the panel was given its address.
    PanelOwner owner;
    std::unique_ptr<CCockpit> panel;
};

TEST_F(CockpitLights, TheDefaultLightLiftsTheBaseButNeverLowersIt)
{
    const struct {
        const char* what;
        bool switchedOn; // the panel's lights
        int32_t powered;
        float level;
        float expected;
    } cases[] = {
        { "light on", true, 1, 0.7f, 0.7f },
        { "panel lights off", false, 1, 0.7f, 0.4f },
        { "no power", true, 0, 0.7f, 0.4f },
        { "dimmer than the base", true, 1, 0.1f, 0.4f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLightSetting setting;
        setting.powered = c.powered;
        setting.level = c.level;
        owner.systems = { &setting };
        // <dlid> names the default light. The panel takes the larger of base and light level while
        // the light is on, so 0.7 beats the base of 0.4, but 0.1 leaves it at 0.4.
        CCockpit& cockpit = load("<dlid>\ndome\n" + kDomeLight + gauge("gage", 0, 0, 10, 10));
        cockpit.SetBaseBrightness(0.4f);
        // A panel without <clao> starts with its lights off, so a single toggle turns them on.
        if (c.switchedOn) cockpit.ToggleLightSwitch();
        cockpit.UpdateLights(true);
        EXPECT_FLOAT_EQ(cockpit.GetBrightness(), c.expected);
        EXPECT_FLOAT_EQ(cockpit.GetGauges()[0]->GetBrightness(), c.expected);
        // The setting dies at the end of this pass, so the panel goes first and the owner's list
        // is emptied; otherwise the owner would be left with a pointer to a dead object.
        panel.reset();
        owner.systems.clear();
    }
}

TEST_F(CockpitLights, ALightAnsweredByAnythingButALightSettingStaysOff)
{
    OtherSystem other;
    owner.systems = { &other };
    CCockpit& cockpit = load(kDomeLight);
    CCockpitLight* light = cockpit.FindLight(STag('dome'));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->IsOn(), 0);
    EXPECT_EQ(light->GetState(), nullptr);
    // The count is taken after loading, so requests sent by load itself don't matter. Both ways of
    // setting the level must then send nothing, as the light has no state to set.
    const size_t asked = other.calls.size();
    light->SetLevel(0.3f);
    cockpit.SetLightLevel(STag('dome'), 0.3f);
    EXPECT_EQ(other.calls.size(), asked);
    EXPECT_FLOAT_EQ(light->GetLevel(), 0.0f);
}

TEST_F(CockpitLights, SetLevelSetsTheStatesLevelThenReadsItBack)
{
    FakeLightSetting setting;
    owner.systems = { &setting };
    CCockpit& cockpit = load(kDomeLight);
    CCockpitLight* light = cockpit.FindLight(STag('dome'));
    ASSERT_EQ(light->GetState(), &setting);
    // Drops the requests made while loading, so that entries 0 and 1 below belong to SetLevel.
    setting.calls.clear();
    light->SetLevel(0.25f);
    // One call sends two messages: 'setd' with the data tag 'levl' and the new value, then a plain
    // 'getd' that reads the level back.
    ASSERT_EQ(setting.calls.size(), 2u);
    EXPECT_EQ(setting.calls[0].id, static_cast<int32_t>('setd'));
    EXPECT_EQ(setting.calls[0].dataTag, static_cast<int32_t>('levl'));
    EXPECT_DOUBLE_EQ(setting.calls[0].value, 0.25);
    EXPECT_EQ(setting.calls[1].id, static_cast<int32_t>('getd'));
    EXPECT_EQ(setting.calls[1].dataTag, 0);
    // The light takes the new level when it refreshes.
    EXPECT_EQ(light->Refresh(), 1);
    EXPECT_FLOAT_EQ(light->GetLevel(), 0.25f);
    // Refresh reports whether something changed: 1 when it took over 0.25, and 0 now that the
    // level is the same.
    EXPECT_EQ(light->Refresh(), 0);
}

TEST_F(CockpitLights, ALightOutlivingItsStateLetsGoOfIt)
{
    auto setting = std::make_unique<FakeLightSetting>();
    owner.systems = { setting.get() };
    CCockpit& cockpit = load(kDomeLight);
    CCockpitLight* light = cockpit.FindLight(STag('dome'));
    ASSERT_EQ(light->GetState(), setting.get());
    // The vehicle's systems read again: the old state goes before the
    // panel's gauges are updated.
    owner.systems.clear();
    setting.reset();
    // The light must notice by itself that its state is gone; nothing told the panel about the
    // deletion.
    EXPECT_EQ(light->Refresh(), 0);
    EXPECT_EQ(light->GetState(), nullptr);
    // This call and the next have no expectation of their own: they have to return without
    // touching the deleted setting.
    light->SetLevel(0.5f);
    cockpit.UpdateLights(false);

    FakeLightSetting again;
    again.level = 0.4f;
    owner.systems = { &again };
    // UpdateGauges asks the owner's present systems again, which is how the light gets its new
    // state.
    cockpit.UpdateGauges();
    EXPECT_EQ(light->GetState(), &again);
    EXPECT_EQ(light->Refresh(), 1);
    EXPECT_FLOAT_EQ(light->GetLevel(), 0.4f);
    // The panel is a fixture member and would outlive the local setting, so it is destroyed here
    // while the setting still exists.
    panel.reset();
    owner.systems.clear();
}

TEST_F(CockpitLights, AmbiIsTheDaylightAlwaysOnAtTheBase)
{
    CCockpit& cockpit = load(gauge("gage", 0, 0, 10, 10));
    cockpit.SetBaseBrightness(0.6f);
    // The panel text holds no light of this name; the tag is answered from the base brightness.
    EXPECT_TRUE(cockpit.IsLightOn(STag('ambi')));
    EXPECT_FLOAT_EQ(cockpit.GetLightLevel(STag('ambi')), 0.6f);
    EXPECT_FLOAT_EQ(cockpit.GetLightLevelByTag(STag('ambi')), 0.6f);
    // An unknown tag counts as a light that is off at level 0, not as an error.
    EXPECT_FALSE(cockpit.IsLightOn(STag('none')));
    EXPECT_FLOAT_EQ(cockpit.GetLightLevelByTag(STag('none')), 0.0f);

    // Darkening the daylight darkens the picture's level and every gauge.
    cockpit.SetLightLevel(STag('ambi'), 0.5f);
    // Setting the level of 'ambi' replaces the base itself, 0.6 by 0.5. With no light above it,
    // the panel, the ambient value and the gauge all follow.
    EXPECT_FLOAT_EQ(cockpit.GetBaseBrightness(), 0.5f);
    EXPECT_FLOAT_EQ(cockpit.GetBrightness(), 0.5f);
    EXPECT_FLOAT_EQ(cockpit.GetAmbient(), 0.5f);
    EXPECT_FLOAT_EQ(cockpit.GetGauges()[0]->GetBrightness(), 0.5f);
}

TEST_F(CockpitLights, AnAmbientLightIsAtLeastAsBrightAsTheDaylight)
{
    FakeLightSetting setting;
    setting.level = 0.3f;
    owner.systems = { &setting };
    CCockpit& cockpit = load(kAmbientDome);
    CCockpitLight* light = cockpit.FindLight(STag('dome'));
    // Brings the setting's 0.3 into the light; the loop then changes nothing but the daylight.
    light->Refresh();
    const struct {
        float ambient;
        float level;
    } cases[] = { { 0.8f, 0.8f }, { 0.1f, 0.3f } };
    for (const auto& c : cases) {
        mSituation->SetAmbientLevel(c.ambient);
        // GetLevel follows the daylight without another Refresh and gives the larger value: 0.8
        // over 0.3 in the first case, 0.3 over 0.1 in the second.
        EXPECT_FLOAT_EQ(light->GetLevel(), c.level) << c.ambient;
    }
}

TEST_F(CockpitLights, AlwaysOnLightsIgnoreTheKey)
{
    FakeLightSetting setting;
    owner.systems = { &setting };
    CCockpit& cockpit = load("<clao>\n<dlid>\ndome\n" + kDomeLight);
    cockpit.SetBaseBrightness(0.2f);
    // <clao> sets both bits at load, so the lights are on without a toggle and the key must clear
    // neither.
    const int32_t both = CCockpit::kLightsOn | CCockpit::kLightsAlwaysOn;
    EXPECT_EQ(cockpit.GetLightFlags(), both);
    cockpit.OnLightKey(nullptr, 0);
    EXPECT_EQ(cockpit.GetLightFlags(), both);
    EXPECT_TRUE(cockpit.IsLightOn(STag('dome')));
    // The default light still lifts the panel from its base of 0.2 to 0.7 after the key press.
    EXPECT_FLOAT_EQ(cockpit.GetBrightness(), 0.7f);
}

TEST_F(CockpitLights, TheKeyFlipsThePanelsOwnSwitchWithoutASwitchMessage)
{
    CCockpit& cockpit = load("");
    EXPECT_EQ(cockpit.GetLightFlags(), 0);
    cockpit.OnLightKey(nullptr, 0);
    EXPECT_EQ(cockpit.GetLightFlags(), CCockpit::kLightsOn);
    cockpit.OnLightKey(nullptr, 0);
    EXPECT_EQ(cockpit.GetLightFlags(), 0);
}

// The key reaches the panel as the dispatch pass calls it: through the
// binding the active panel made, on the panel as an event handler (which is
// not the panel's first base).
TEST_F(CockpitLights, TheLightKeyBindingFlipsThePanelsSwitch)
{
    int32_t* cell = bindingCell(STag(CCockpit::kLightKeyCommand));
    ASSERT_NE(cell, nullptr);
    // The cell belongs to a key table that outlasts this test, so its value is saved before it is
    // overwritten and put back at the end.
    test_support::RestoredValue<int32_t> savedCell(*cell);
    *cell = 0x26; // L
    CCockpit& cockpit = load("");
    // load has already activated the panel; a second Activate must leave the key bound.
    cockpit.Activate();
    // The binding is looked up by the address of the cell, not by the key code stored in it.
    CControlEvent* binding = cockpit.GetKeyManager()->FindBinding(cell);
    ASSERT_NE(binding, nullptr);
    ASSERT_NE(binding->owner, nullptr);
    // The first call takes the flags from 0 to kLightsOn and the second back to 0, so the same
    // binding works more than once.
    for (int32_t expected : { CCockpit::kLightsOn, 0 }) {
        EXPECT_EQ(binding->owner->InvokeBinding(*binding), 1);
        EXPECT_EQ(cockpit.GetLightFlags(), expected);
    }
    cockpit.Deactivate();
}

TEST_F(CockpitLights, WithASwitchMessageTheKeyAsksTheSubsystemAndTheNextPollBringsItBack)
{
    SwitchSystem lightSwitch;
    owner.systems = { &lightSwitch };
    CCockpit& cockpit = load(kSwitch);
    ASSERT_EQ(cockpit.GetLightSwitchMessage().GetReceiver(), &lightSwitch);
    lightSwitch.calls.clear();
    cockpit.OnLightKey(nullptr, 0);
    // The key sends the opposite of the present bit, 0 to 1, and then asks for the state. The
    // panel's flag has to match the subsystem's answer.
    ASSERT_EQ(lightSwitch.calls.size(), 2u);
    EXPECT_EQ(lightSwitch.calls[0].id, static_cast<int32_t>('setd'));
    EXPECT_DOUBLE_EQ(lightSwitch.calls[0].value, 1.0);
    EXPECT_EQ(lightSwitch.calls[1].id, static_cast<int32_t>('getd'));
    EXPECT_EQ(cockpit.GetLightFlags(), CCockpit::kLightsOn);

    // The subsystem switching by itself shows at the next poll.
    lightSwitch.on = 0;
    // No key is pressed here: the poll alone copies the subsystem's 0 over the panel's kLightsOn.
    cockpit.UpdateLights(false);
    EXPECT_EQ(cockpit.GetLightFlags(), 0);
}

TEST_F(CockpitLights, ASwitchSubsystemDeletedAfterItAnsweredIsNoLongerAsked)
{
    auto lightSwitch = std::make_unique<SwitchSystem>();
    lightSwitch->on = 1;
    owner.systems = { lightSwitch.get() };
    CCockpit& cockpit = load(kSwitch);
    // The poll brings the subsystem's 1 into the panel, so there is a known state to keep once the
    // subsystem is gone.
    cockpit.UpdateLights(false);
    ASSERT_EQ(cockpit.GetLightFlags(), CCockpit::kLightsOn);
    owner.systems.clear();
    lightSwitch.reset();
    cockpit.UpdateLights(false);
    // The message drops its receiver after the deletion, but the panel keeps the last state it was
    // told and does not fall back to off.
    EXPECT_EQ(cockpit.GetLightSwitchMessage().GetReceiver(), nullptr);
    EXPECT_EQ(cockpit.GetLightFlags(), CCockpit::kLightsOn);
    // Without a subsystem the key is the panel's own switch again.
    cockpit.OnLightKey(nullptr, 0);
    // The flip starts from the kept kLightsOn, so one press gives 0.
    EXPECT_EQ(cockpit.GetLightFlags(), 0);
}

TEST_F(CockpitLights, TheLightKeyIsBoundOnlyWhileThePanelIsActive)
{
    CCockpit& cockpit = load("");
    // The command needs a cell in the key table, or there would be nothing to bind and the counts
    // below would mean nothing.
    ASSERT_NE(bindingCell(STag(CCockpit::kLightKeyCommand)), nullptr);
    // The reference is used across Deactivate and Activate, so the panel must keep the same
    // manager and change only its bindings.
    const CControlManager& keys = *cockpit.GetKeyManager();
    EXPECT_TRUE(keys.IsActive());
    EXPECT_EQ(keys.GetBindings().count(), 1);
    cockpit.Deactivate();
    EXPECT_FALSE(keys.IsActive());
    EXPECT_EQ(keys.GetBindings().count(), 0);
    cockpit.Activate();
    // One binding again, not two: Deactivate removed the first, so repeated activation doesn't
    // pile them up.
    EXPECT_EQ(keys.GetBindings().count(), 1);
}

} // namespace

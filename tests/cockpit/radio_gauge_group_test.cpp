// The radio groups on a real panel: the members found by unit id, the key
// sequences bound, and the focus handed to the picked face.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cockpit/panels/cockpit.h"
#include "cockpit/radios/radio_gauges_install.h"
#include "cockpit/radios/radio_groups.h"
#include "foundation/objects/type_registry.h"
#include "panel_fixture.h"

namespace {

// A face that notes the select commands it hears.
class SelectProbe : public CGauge {
public:
    void OnSelectCommand(STag command) override { commands.push_back(command.getText()); }
    std::vector<std::string> commands;
};

class RadioGroupTest : public cockpit_test::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        for (uint32_t tag : {'ngrp', 'cgrp', 'agrp', 'tgrp'}) mSaved.push_back({tag, getTypeCreator('gage', tag)});
        installRadioGauges();
        // The panel fixture puts 'push' back.
        setTypeCreator(STag('gage'), STag('push'), [] { return static_cast<CStreamableObject*>(new SelectProbe); });
    }
    void TearDown() override
    {
        for (const auto& [tag, creator] : mSaved) setTypeCreator('gage', tag, creator);
        PanelTest::TearDown();
    }

    // A panel of the probes with the unit ids and one group of the type
    // and items, read and updated.
    std::unique_ptr<CCockpit> panelOf(const std::vector<std::string>& probes, const char* group,
        const std::string& items = "")
    {
        std::string text;
        for (size_t i = 0; i < probes.size(); ++i) text += gauge(probes[i], static_cast<int32_t>(10 + 30 * i), 10, 20, 20);
        text += std::string("<gage>\n") + group + "\n<bgno>\n<unid>\ngrp1\n" + items + "<endo>\n";
        screen(640, 480);
        writePanel("radios.PNL", text);
        auto panel = std::make_unique<CCockpit>();
        panel->Init("radios.pnl", STag('main'));
        panel->Activate();
        panel->UpdateGauges();
        return panel;
    }
    static CRadioGroup& groupOf(CCockpit& panel) { return dynamic_cast<CRadioGroup&>(*panel.FindGauge('grp1')); }
    static SelectProbe* probe(CCockpit& panel, uint32_t id) { return dynamic_cast<SelectProbe*>(panel.FindGauge(id)); }
    // The sequence of the select command (its key as bound: none here)
    // followed by the key code.
    static void sequence(CKeySequence& keys, int32_t key)
    {
        const int32_t codes[2] = {0, key};
        keys.SetSequence(2, codes);
    }

    std::vector<std::pair<uint32_t, CreationCallback>> mSaved;
};

TEST_F(RadioGroupTest, TheKeyPicksTheFirstOrSecondFaceFound)
{
    struct Case {
        const char* name;
        std::vector<std::string> probes;
        int32_t key;
        const char* focused;  // the probe with the focus afterwards, "" none
    };
    const Case cases[] = {
        {"only com1: key 1 gives it the focus", {"com1"}, CRadioGroup::kFirstKey, "com1"},
        {"only com1: key 2 does nothing", {"com1"}, CRadioGroup::kSecondKey, ""},
        {"only com2: key 1 picks it, the first entry", {"com2"}, CRadioGroup::kFirstKey, "com2"},
        {"both: key 2 picks com2", {"com2", "com1"}, CRadioGroup::kSecondKey, "com2"},
        {"both: key 1 picks com1 whatever the file order", {"com2", "com1"}, CRadioGroup::kFirstKey, "com1"},
        {"another key picks nothing", {"com1", "com2"}, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = panelOf(c.probes, "cgrp");
        CRadioGroup& group = groupOf(*panel);
        EXPECT_EQ(group.GetMembers().size(), c.probes.size());
        CKeySequence keys;
        sequence(keys, c.key);
        group.SelectGauge(keys);
        for (const std::string& id : c.probes) {
            SelectProbe* face = probe(*panel, STag::fromChars(id.c_str()).getCode());
            ASSERT_NE(face, nullptr);
            const bool picked = id == c.focused;
            EXPECT_EQ(face->HasFocus(), picked) << id;
            EXPECT_EQ(face->commands, picked ? std::vector<std::string>{"acom"} : std::vector<std::string>{}) << id;
        }
    }
}

TEST_F(RadioGroupTest, TheFocusMovesFromOneFaceToTheOther)
{
    auto panel = panelOf({"com1", "com2"}, "cgrp");
    CRadioGroup& group = groupOf(*panel);
    CKeySequence first, second;
    sequence(first, CRadioGroup::kFirstKey);
    sequence(second, CRadioGroup::kSecondKey);
    group.SelectGauge(first);
    EXPECT_TRUE(probe(*panel, 'com1')->HasFocus());
    group.SelectGauge(second);
    EXPECT_FALSE(probe(*panel, 'com1')->HasFocus());
    EXPECT_TRUE(probe(*panel, 'com2')->HasFocus());
}

TEST_F(RadioGroupTest, EachGroupReadsItsMemberTagsAndBindsItsSelectCommand)
{
    struct Case {
        const char* type;
        std::string items;
        std::vector<std::string> probes;
        const char* command;
        size_t members;
    };
    const Case cases[] = {
        {"ngrp", "", {"nav1", "nav2"}, "anav", 2},
        {"cgrp", "<com1>\nrad1\n<com2>\nrad2\n", {"rad2", "rad1", "com1"}, "acom", 2},
        {"agrp", "<adf1>\nadfa\n<adf2>\nadfb\n", {"adfb", "adfa"}, "aadf", 2},
        {"agrp", "", {"adf1", "adf2"}, "aadf", 0},
        {"tgrp", "<xpd1>\nxp_1\n<xpd2>\nxp_1\n", {"xp_1"}, "atns", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + std::string(" ") + c.items);
        auto panel = panelOf(c.probes, c.type, c.items);
        CRadioGroup& group = groupOf(*panel);
        // Each gauge once, the first member tag's first.
        ASSERT_EQ(group.GetMembers().size(), c.members);
        if (c.members > 0) {
            EXPECT_EQ(group.GetMembers()[0]->GetUnitId(), group.GetFirstMember());
        }
        EXPECT_EQ(group.GetSelectCommand(), STag::fromChars(c.command));
        // Two sequence bindings on the group's key manager: the command,
        // then key code 2, and then key code 3.
        EXPECT_EQ(group.GetKeyManager()->GetBindings().count(), 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(group.GetSequence(i).GetCount(), 2);
            EXPECT_EQ(group.GetSequence(i).GetCodes()[1], CRadioGroup::kFirstKey + i);
        }
        // Refilled on every update: a second one finds the same.
        panel->UpdateGauges();
        EXPECT_EQ(group.GetMembers().size(), c.members);
    }
}

} // namespace

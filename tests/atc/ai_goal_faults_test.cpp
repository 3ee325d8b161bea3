// A goal step that fails is told once for its goal type, through the AI
// fault report and never through the application's error report (the modal
// dialog), and its goal is dropped; the next list of goals tells its faults
// again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atc/ai_goals/ai_fault_report.h"
#include "atc/ai_world_fixture.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/objects/type_registry.h"

namespace {

// A control whose nav radio always takes the ILS frequency.
class FaultsTunedControl : public CAirplaneControl {
public:
    bool TuneRadioForILS(STag, double) override { return true; }
};

class AIGoalFaultsTest : public ::testing::Test {
protected:
    AIGoalFaultsTest()
    {
        setTypeCreator('cont', CAirplaneControlRole::kType, createOfType<FaultsTunedControl>);
        plane = world.MakeAirplane();
        registerAIAirplaneControl();
        control = dynamic_cast<FaultsTunedControl*>(plane->GetAirplaneControl());
        control->SetAirport(*world.airport);
        setOtherExceptionReportHook([this](const char* text) { dialogs.emplace_back(text ? text : ""); });
        setAIFaultSink([this](const std::string& line) { told.push_back(line); });
    }
    ~AIGoalFaultsTest() override
    {
        setOtherExceptionReportHook(nullptr);
        setAIFaultSink(nullptr);
    }

    ai_world::AIWorld world;
    std::unique_ptr<ai_world::AIAirplane> plane;
    FaultsTunedControl* control = nullptr;
    std::vector<std::string> dialogs;
    std::vector<std::string> told;
};

TEST_F(AIGoalFaultsTest, AStepFailingEveryFrameIsToldOnceAndNeverAsADialog)
{
    struct Case {
        const char* name;
        uint32_t type;
        int32_t mode;
        const char* fault;
    };
    const Case cases[] = {
        // An ILS approach begun above the glide slope, 3000 ft up 2 nm out.
        {"ILS above the path", 'apro', 2, "YAINPTSF"},
        {"dead reckoning without a mode", 'drkn', 1, "Invalid Dead Reckoning Mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        control->ResetManagers();
        ASSERT_TRUE(control->ChooseRunwayEnd("36"));
        plane->Place(world.threshold36.OffsetBy(SVector(0.0, 0.0, -12152.0)), 3000.0, 0.0, ai_world::kApproach);
        for (int frame = 0; frame < 100; ++frame) {
            CGoal* goal = control->GetGoalManager()->AddGoal(c.type, 0, 0);
            goal->mode = c.mode;
            goal->speed = ai_world::kApproach;
            control->RunGoals();
            EXPECT_TRUE(control->HasNoGoals());
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.fault), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(std::string("'") + STag(c.type).getText() + "'"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("the goal is dropped"), std::string::npos) << told[0];
    }
    EXPECT_TRUE(dialogs.empty());
}

} // namespace

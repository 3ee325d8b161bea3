/*
 * Registers the goal creators and sets the hook through which vehicle controls get goal managers
 * from newGoalManager.
 */
#include "atc/ai_goals/ai_goals_install.h"

#include "atc/ai_goals/goal_classes.h"
#include "atc/ai_goals/goal_manager.h"
#include "atc/control/airplane_control.h"
#include "shell/controls/vehicle_control.h"

void installAIGoals()
{
    registerAIGoalClasses();
    registerAIAirplaneControl();
    gVehicleControlHooks.newGoals = newGoalManager;
}

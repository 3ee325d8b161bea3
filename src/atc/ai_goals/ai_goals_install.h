#pragma once

// The AI goals' creators (the 27 goal classes under 'goal'), the vehicle
// controls' goal-manager hook and the AI airplane control ('cont', 'airc').
void installAIGoals();

#pragma once
// The pilot goals' creators in the object factory ('plgl') and the AI pilot
// as the vehicles' pilot equipment.
void installPilotGoals();

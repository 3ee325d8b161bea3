#pragma once
// What the pilot asks of the airplane beyond its control: gear, brakes,
// engines and whether it has landed.
class CAirplane;

void setAirplaneGear(CAirplane& airplane, bool down);
void setAirplaneBrakes(CAirplane& airplane, float value);
bool startAirplaneEngines(CAirplane& airplane);
bool hasAirplaneLanded(CAirplane& airplane);

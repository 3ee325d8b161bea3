#include "atc/pilot/pilot_airplane.h"

#include "sim/airplane/airplane.h"

// The airplane's own gear, brake and engine commands take these over.
void setAirplaneGear(CAirplane&, bool) { }
void setAirplaneBrakes(CAirplane&, float) { }
bool startAirplaneEngines(CAirplane&) { return true; }
bool hasAirplaneLanded(const CAirplane& airplane) { return airplane.IsOnGround() != 0; }

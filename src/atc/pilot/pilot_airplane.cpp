/*
 * Forwards the pilot's requests straight to CAirplane, so that callers need no more than its
 * forward declaration; startAirplaneEngines returns true unconditionally.
 */
#include "atc/pilot/pilot_airplane.h"

#include "sim/airplane/airplane.h"

void setAirplaneGear(CAirplane& airplane, bool down) { airplane.SetGear(down); }
void setAirplaneBrakes(CAirplane& airplane, float value) { airplane.SetBrakes(value); }
bool startAirplaneEngines(CAirplane& airplane)
{
    airplane.StartEngines();
    return true;
}
bool hasAirplaneLanded(CAirplane& airplane) { return airplane.HasLanded(); }

/*
 * Registers, under the parent tag 'plgl', one creator for each departure and arrival goal, so that
 * a goal can be made again from its four-letter tag alone. A goal class added later needs its own
 * entry here, under the tag its saved data carries.
 */
#include "atc/pilot/flight_phase_install.h"

#include "atc/pilot/pilot_arrival.h"
#include "atc/pilot/pilot_departure.h"
#include "foundation/objects/type_registry.h"

void installPilotGoalCreators()
{
    const STag goal('plgl');
    setTypeCreator(goal, STag('seng'), &createOfType<CPilotStartEngines>);
    setTypeCreator(goal, STag('dprt'), &createOfType<CPilotDepart>);
    setTypeCreator(goal, STag('tkof'), &createOfType<CPilotTakeoff>);
    setTypeCreator(goal, STag('txtk'), &createOfType<CPilotTaxiToTakeoff>);
    setTypeCreator(goal, STag('arrv'), &createOfType<CPilotArrive>);
    setTypeCreator(goal, STag('ifra'), &createOfType<CPilotIFRApproach>);
    setTypeCreator(goal, STag('vfra'), &createOfType<CPilotVFRApproach>);
    setTypeCreator(goal, STag('ifrl'), &createOfType<CPilotIFRLand>);
    setTypeCreator(goal, STag('vfrl'), &createOfType<CPilotVFRLand>);
}

/*
 * Registers a creator for each concrete panel part under the group 'subs' and the class's own
 * signature, so that a part can be made from its signature alone. It has to run before the first
 * such part is created.
 */
#include "systems/electrical/electrical_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/electrical/annunciator.h"
#include "systems/electrical/circuit_monitor.h"
#include "systems/electrical/contactor.h"
#include "systems/electrical/subsystem_set.h"

void installElectricalSubsystems()
{
    setTypeCreator('subs', CContactor::kSignature, &createOfType<CContactor>);
    setTypeCreator('subs', CFlasher::kSignature, &createOfType<CFlasher>);
    // The meters' base class has no entry, since its constructor is protected.
    setTypeCreator('subs', CAmmeter::kSignature, &createOfType<CAmmeter>);
    setTypeCreator('subs', CVoltmeter::kSignature, &createOfType<CVoltmeter>);
    setTypeCreator('subs', CFrequencyMeter::kSignature, &createOfType<CFrequencyMeter>);
    setTypeCreator('subs', CAnnunciator::kSignature, &createOfType<CAnnunciator>);
    setTypeCreator('subs', CAnnunciatorLight::kSignature, &createOfType<CAnnunciatorLight>);
    setTypeCreator('subs', CSwitchSet::kSignature, &createOfType<CSwitchSet>);
    setTypeCreator('subs', CIndicatorSet::kSignature, &createOfType<CIndicatorSet>);
}

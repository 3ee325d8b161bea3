#include "systems/electrical/electrical_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/electrical/annunciator.h"
#include "systems/electrical/circuit_monitor.h"
#include "systems/electrical/contactor.h"
#include "systems/electrical/subsystem_set.h"

namespace {

template <class T> CStreamableObject* createElectrical() { return new (std::nothrow) T; }

} // namespace

void installElectricalSubsystems()
{
    setTypeCreator('subs', CContactor::kSignature, &createElectrical<CContactor>);
    setTypeCreator('subs', CFlasher::kSignature, &createElectrical<CFlasher>);
    setTypeCreator('subs', CAmmeter::kSignature, &createElectrical<CAmmeter>);
    setTypeCreator('subs', CVoltmeter::kSignature, &createElectrical<CVoltmeter>);
    setTypeCreator('subs', CFrequencyMeter::kSignature, &createElectrical<CFrequencyMeter>);
    setTypeCreator('subs', CAnnunciator::kSignature, &createElectrical<CAnnunciator>);
    setTypeCreator('subs', CAnnunciatorLight::kSignature, &createElectrical<CAnnunciatorLight>);
    setTypeCreator('subs', CSwitchSet::kSignature, &createElectrical<CSwitchSet>);
    setTypeCreator('subs', CIndicatorSet::kSignature, &createElectrical<CIndicatorSet>);
}

#include "systems/engine/engine_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/electrical/battery.h"
#include "systems/electrical/power_sources.h"
#include "systems/engine/engine_controls.h"
#include "systems/engine/engine_ignition.h"
#include "systems/engine/engine_instruments.h"

namespace {

template <class T> CStreamableObject* createEngineSubsystem() { return new (std::nothrow) T; }

} // namespace

void installEngineSystems()
{
    // Instruments.
    setTypeCreator('subs', 'tach', &createEngineSubsystem<CTachometer>);
    setTypeCreator('subs', '_N1_', &createEngineSubsystem<CN1Tachometer>);
    setTypeCreator('subs', '_N2_', &createEngineSubsystem<CN2Tachometer>);
    setTypeCreator('subs', 'torq', &createEngineSubsystem<CTorqueMeter>);
    setTypeCreator('subs', 'oilP', &createEngineSubsystem<COilPressureGage>);
    setTypeCreator('subs', 'egag', &createEngineSubsystem<CEngineGage>);
    setTypeCreator('subs', 'hobs', &createEngineSubsystem<CHobbsMeter>);
    setTypeCreator('subs', 'takt', &createEngineSubsystem<CTachTimer>);
    // Electrical sources.
    setTypeCreator('subs', 'batt', &createEngineSubsystem<CBattery>);
    setTypeCreator('subs', 'natr', &createEngineSubsystem<CAlternator>);
    setTypeCreator('subs', 'genr', &createEngineSubsystem<CGenerator>);
    setTypeCreator('subs', 'nvrt', &createEngineSubsystem<CInverter>);
    // Levers.
    setTypeCreator('subs', 'thro', &createEngineSubsystem<CThrottleControl>);
    setTypeCreator('subs', 'mixt', &createEngineSubsystem<CMixtureControl>);
    setTypeCreator('subs', 'idle', &createEngineSubsystem<CIdleControl>);
    setTypeCreator('subs', 'blad', &createEngineSubsystem<CPropellerControl>);
    setTypeCreator('subs', 'prim', &createEngineSubsystem<CPrimeControl>);
    // Ignition and starting.
    setTypeCreator('subs', 'rign', &createEngineSubsystem<CRotoryIgnitionSwitch>);
    setTypeCreator('subs', 'strt', &createEngineSubsystem<CStarterControl>);
    setTypeCreator('subs', 'ignc', &createEngineSubsystem<CIgniterControl>);
    setTypeCreator('subs', 'StIg', &createEngineSubsystem<CStarterIgniter>);
    setTypeCreator('subs', 'neto', &createEngineSubsystem<CMagnetoControl>);
}

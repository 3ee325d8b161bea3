/*
 * Registers a creator for each engine instrument, electrical source, lever and ignition switch
 * under the 'subs' category, so that a subsystem can be made from its four-character type code.
 * The registrations do not depend on one another's order.
 */
#include "systems/engine/engine_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/electrical/battery.h"
#include "systems/electrical/power_sources.h"
#include "systems/engine/engine_controls.h"
#include "systems/engine/engine_ignition.h"
#include "systems/engine/engine_instruments.h"

// For the instruments and ignition switches, the code here is the one the class passes to its base
// constructor; change both together. Codes are case-sensitive, as in 'StIg'. Shared bases such as
// CEngineSwitch and CHourMeter have no entry, since only the concrete types are created.
void installEngineSystems()
{
    // Instruments.
    setTypeCreator('subs', 'tach', &createOfType<CTachometer>);
    setTypeCreator('subs', '_N1_', &createOfType<CN1Tachometer>);
    setTypeCreator('subs', '_N2_', &createOfType<CN2Tachometer>);
    setTypeCreator('subs', 'torq', &createOfType<CTorqueMeter>);
    setTypeCreator('subs', 'oilP', &createOfType<COilPressureGage>);
    // One type serves several readings: the tag of the entry, not this code, selects the
    // temperature or pressure shown.
    setTypeCreator('subs', 'egag', &createOfType<CEngineGage>);
    setTypeCreator('subs', 'hobs', &createOfType<CHobbsMeter>);
    setTypeCreator('subs', 'takt', &createOfType<CTachTimer>);
    // Electrical sources.
    setTypeCreator('subs', 'batt', &createOfType<CBattery>);
    setTypeCreator('subs', 'natr', &createOfType<CAlternator>);
    setTypeCreator('subs', 'genr', &createOfType<CGenerator>);
    setTypeCreator('subs', 'nvrt', &createOfType<CInverter>);
    // Levers.
    setTypeCreator('subs', 'thro', &createOfType<CThrottleControl>);
    setTypeCreator('subs', 'mixt', &createOfType<CMixtureControl>);
    setTypeCreator('subs', 'idle', &createOfType<CIdleControl>);
    setTypeCreator('subs', 'blad', &createOfType<CPropellerControl>);
    setTypeCreator('subs', 'prim', &createOfType<CPrimeControl>);
    // Ignition and starting.
    setTypeCreator('subs', 'rign', &createOfType<CRotoryIgnitionSwitch>);
    setTypeCreator('subs', 'strt', &createOfType<CStarterControl>);
    setTypeCreator('subs', 'ignc', &createOfType<CIgniterControl>);
    setTypeCreator('subs', 'StIg', &createOfType<CStarterIgniter>);
    setTypeCreator('subs', 'neto', &createOfType<CMagnetoControl>);
}

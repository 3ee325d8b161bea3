/*
 * Binds ten four-letter codes under 'subs' to creator functions, so that the registry can make a
 * cabin system from its code.
 */
#include "systems/cabin/cabin_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/cabin/cabin_environment.h"
#include "systems/cabin/clock_oat.h"
#include "systems/cabin/pressurization.h"
#include "systems/cabin/radio_panels.h"

void installCabinSystems()
{
    setTypeCreator('subs', 'pzat', &createOfType<CPressurization>);
    // This code and the next three repeat the kSignature of their classes, so a change must be
    // made in both places.
    setTypeCreator('subs', 'temp', &createOfType<CTempControl>);
    setTypeCreator('subs', 'oxyg', &createOfType<COxygen>);
    setTypeCreator('subs', 'cowl', &createOfType<CCowlFlap>);
    setTypeCreator('subs', 'wipe', &createOfType<CWiperControl>);
    setTypeCreator('subs', 'doat', &createOfType<CDigitalClockOATSystem>);
    setTypeCreator('subs', 'navg', &createOfType<CNavigationGage>);
    setTypeCreator('subs', 'audp', &createOfType<CAudioPanel>);
    setTypeCreator('subs', 'mark', &createOfType<CMarkerPanel>);
    setTypeCreator('subs', 'elts', &createOfType<CEmergencyLocator>);
}

#include "systems/cabin/cabin_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/cabin/cabin_environment.h"
#include "systems/cabin/clock_oat.h"
#include "systems/cabin/pressurization.h"
#include "systems/cabin/radio_panels.h"

namespace {

template <class T> CStreamableObject* createCabinSubsystem() { return new (std::nothrow) T; }

} // namespace

void installCabinSystems()
{
    setTypeCreator('subs', 'pzat', &createCabinSubsystem<CPressurization>);
    setTypeCreator('subs', 'temp', &createCabinSubsystem<CTempControl>);
    setTypeCreator('subs', 'oxyg', &createCabinSubsystem<COxygen>);
    setTypeCreator('subs', 'cowl', &createCabinSubsystem<CCowlFlap>);
    setTypeCreator('subs', 'wipe', &createCabinSubsystem<CWiperControl>);
    setTypeCreator('subs', 'doat', &createCabinSubsystem<CDigitalClockOATSystem>);
    setTypeCreator('subs', 'navg', &createCabinSubsystem<CNavigationGage>);
    setTypeCreator('subs', 'audp', &createCabinSubsystem<CAudioPanel>);
    setTypeCreator('subs', 'mark', &createCabinSubsystem<CMarkerPanel>);
    setTypeCreator('subs', 'elts', &createCabinSubsystem<CEmergencyLocator>);
}

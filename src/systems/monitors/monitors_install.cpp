/*
 * Registers creators for nine monitor classes in the 'subs' group, each keyed by its own
 * kSignature, so that the registry can create one from its signature.
 */
#include "systems/monitors/monitors_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/monitors/engine_monitor.h"
#include "systems/monitors/fire_history.h"
#include "systems/monitors/flight_displays.h"
#include "systems/monitors/twin_monitors.h"

namespace {


// A new class needs a kSignature that no other class under 'subs' uses.
template <class T> void installMonitor() { setTypeCreator('subs', T::kSignature, &createOfType<T>); }

} // namespace

void installMonitorSystems()
{
    installMonitor<CTemperatureAirSpeedDisplay>();
    installMonitor<CFastSlowMeter>();
    installMonitor<CEngineMonitor>();
    installMonitor<CRudderBias>();
    installMonitor<CSynchrophaser>();
    installMonitor<CPerformanceReserve>();
    installMonitor<CEngineStatus>();
    installMonitor<CFireSystem>();
    installMonitor<CHistory>();
}

/*
 * Ties five 'gage' type codes to creator functions, one for each gauge class named in the calls.
 */
#include "cockpit/engine/engine_monitor_install.h"

#include <new>

#include "cockpit/engine/cabin_pressure_gauges.h"
#include "cockpit/engine/engine_monitor_gauges.h"
#include "foundation/objects/type_registry.h"

namespace {

// The nothrow new gives null when memory runs out, so whoever calls a creator has to allow for a
// null result.
template <class T> CStreamableObject* createEngineMonitorGauge() { return new (std::nothrow) T; }

} // namespace

void installEngineMonitorGauges()
{
    setTypeCreator('gage', 'pmem', &createEngineMonitorGauge<CMalibuEngineMonitorGauge>);
    setTypeCreator('gage', 'mcht', &createEngineMonitorGauge<CMalibuCHTIndicatorGauge>);
    setTypeCreator('gage', 'mchb', &createEngineMonitorGauge<CMalibuCHTButtonGauge>);
    setTypeCreator('gage', 'cprk', &createEngineMonitorGauge<CCabinPressureRateKnobGauge>);
    setTypeCreator('gage', 'cprs', &createEngineMonitorGauge<CCabinPressureGauge>);
}

/*
 * Fills the type registry so that engine, clock and cabin gauges can be created from
 * four-character codes. No gauge is built here; each code is only paired with a creator function.
 */
#include "cockpit/engine/engine_install.h"

#include <new>

#include "cockpit/engine/cabin_pressure_gauges.h"
#include "cockpit/engine/engine_gauges.h"
#include "cockpit/engine/engine_monitor_gauges.h"
#include "cockpit/engine/hobbs_meter_gauge.h"
#include "cockpit/engine/multi_needle_gauges.h"
#include "cockpit/engine/simple_needle_gauges.h"
#include "foundation/objects/type_registry.h"

// Must run before anything asks the registry for one of these codes. A new gauge needs its header
// included above and a line here with a code not yet used under 'gage'.
void installEngineGauges()
{
    setTypeCreator('gage', '2ned', &createOfType<CTwoNeedleGauge>);
    setTypeCreator('gage', '3ned', &createOfType<CThreeNeedleGauge>);
    setTypeCreator('gage', 'dtch', &createOfType<CDualTachometerGauge>);
    setTypeCreator('gage', 'aclk', &createOfType<CAnalogClockGauge>);
    setTypeCreator('gage', 'fuel', &createOfType<CFuelGauge>);
    setTypeCreator('gage', 'oilt', &createOfType<COilTemperatureGauge>);
    setTypeCreator('gage', 'oilp', &createOfType<COilPressureGauge>);
    setTypeCreator('gage', 'amms', &createOfType<CAmmeterGauge>);
    setTypeCreator('gage', 'vacu', &createOfType<CVacuumGauge>);
    setTypeCreator('gage', 'fflw', &createOfType<CFuelFlowGauge>);
    setTypeCreator('gage', 'suct', &createOfType<CSuctionGauge>);
    setTypeCreator('gage', 'tach', &createOfType<CTachometerGauge>);
    setTypeCreator('gage', 'egtg', &createOfType<CExhaustGasTempGauge>);
    // Registers the hour meter as a gauge in its own right. The meter inside a tachometer is a
    // member of that gauge and is read through its 'hobb' tag, without this entry.
    setTypeCreator('gage', 'hobb', &createOfType<CHobbsMeterGauge>);
    setTypeCreator('gage', 'pmem', &createOfType<CMalibuEngineMonitorGauge>);
    setTypeCreator('gage', 'mcht', &createOfType<CMalibuCHTIndicatorGauge>);
    setTypeCreator('gage', 'mchb', &createOfType<CMalibuCHTButtonGauge>);
    setTypeCreator('gage', 'cprk', &createOfType<CCabinPressureRateKnobGauge>);
    setTypeCreator('gage', 'cprs', &createOfType<CCabinPressureGauge>);
}

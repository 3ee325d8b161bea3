#include "cockpit/engine/engine_install.h"

#include <new>

#include "cockpit/engine/engine_gauges.h"
#include "cockpit/engine/hobbs_meter_gauge.h"
#include "cockpit/engine/multi_needle_gauges.h"
#include "cockpit/engine/simple_needle_gauges.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createEngineGauge() { return new (std::nothrow) T; }

} // namespace

void installEngineGauges()
{
    setTypeCreator('gage', '2ned', &createEngineGauge<CTwoNeedleGauge>);
    setTypeCreator('gage', '3ned', &createEngineGauge<CThreeNeedleGauge>);
    setTypeCreator('gage', 'dtch', &createEngineGauge<CDualTachometerGauge>);
    setTypeCreator('gage', 'aclk', &createEngineGauge<CAnalogClockGauge>);
    setTypeCreator('gage', 'fuel', &createEngineGauge<CFuelGauge>);
    setTypeCreator('gage', 'oilt', &createEngineGauge<COilTemperatureGauge>);
    setTypeCreator('gage', 'oilp', &createEngineGauge<COilPressureGauge>);
    setTypeCreator('gage', 'amms', &createEngineGauge<CAmmeterGauge>);
    setTypeCreator('gage', 'vacu', &createEngineGauge<CVacuumGauge>);
    setTypeCreator('gage', 'fflw', &createEngineGauge<CFuelFlowGauge>);
    setTypeCreator('gage', 'suct', &createEngineGauge<CSuctionGauge>);
    setTypeCreator('gage', 'tach', &createEngineGauge<CTachometerGauge>);
    setTypeCreator('gage', 'egtg', &createEngineGauge<CExhaustGasTempGauge>);
    setTypeCreator('gage', 'hobb', &createEngineGauge<CHobbsMeterGauge>);
}

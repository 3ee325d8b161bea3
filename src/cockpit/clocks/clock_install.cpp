/*
 * Ties three 'gage' codes to their clock classes, so that the factory can create each clock by its
 * code.
 */
#include "cockpit/clocks/clock_install.h"

#include <new>

#include "cockpit/clocks/digital_clock_gauges.h"
#include "foundation/objects/type_registry.h"

void installClockGauges()
{
    setTypeCreator('gage', 'cdcg', &createOfType<CCessnaDigitalClockGauge>);
    setTypeCreator('gage', 'bdcg', &createOfType<CBasicDigitalClockGauge>);
    setTypeCreator('gage', 'mdcg', &createOfType<CMalibuDigitalClockGauge>);
}

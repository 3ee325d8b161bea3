#include "cockpit/clocks/clock_install.h"

#include <new>

#include "cockpit/clocks/digital_clock_gauges.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createClockGauge() { return new (std::nothrow) T; }

} // namespace

void installClockGauges()
{
    setTypeCreator('gage', 'cdcg', &createClockGauge<CCessnaDigitalClockGauge>);
    setTypeCreator('gage', 'bdcg', &createClockGauge<CBasicDigitalClockGauge>);
    setTypeCreator('gage', 'mdcg', &createClockGauge<CMalibuDigitalClockGauge>);
}

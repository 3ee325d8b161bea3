/*
 * Ties five subtypes of 'gage' to functions that create the matching gauge object, so the registry
 * can make one from its two tags.
 */
#include "cockpit/airframe/airframe_indicator_install.h"

#include <new>

#include "cockpit/airframe/airframe_indicator_needles.h"
#include "cockpit/airframe/airframe_indicators.h"
#include "foundation/objects/type_registry.h"

namespace {

// A failed allocation comes back as null instead of an exception, so the result has to be tested
// before use.
template <class T> CStreamableObject* createAirframeIndicator() { return new (std::nothrow) T; }

} // namespace

void installAirframeIndicatorGauges()
{
    setTypeCreator('gage', 'sync', &createAirframeIndicator<CPropSyncFanGauge>);
    setTypeCreator('gage', 'n1ng', &createAirframeIndicator<CN1NeedleGauge>);
    setTypeCreator('gage', 'aoan', &createAirframeIndicator<CAOANeedleGauge>);
    setTypeCreator('gage', 'brpg', &createAirframeIndicator<CBrakePressureGauge>);
    setTypeCreator('gage', 'apre', &createAirframeIndicator<CAnalogAltPreselectGauge>);
}

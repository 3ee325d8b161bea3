/*
 * Ties eight gauge codes under 'gage' to one creator template, the same codes and classes that
 * installAirframeGauges lists from 'hsat' on.
 */
#include "cockpit/airframe/airframe_switch_install.h"

#include <new>

#include "cockpit/airframe/gear_throttle_levers.h"
#include "cockpit/airframe/hawker_panels.h"
#include "cockpit/airframe/warning_switches.h"
#include "foundation/objects/type_registry.h"

namespace {

// With nothrow, a failed allocation gives a null pointer instead of an exception, so whoever calls
// the creator has to test the result. T needs a default constructor.
template <class T> CStreamableObject* createAirframeSwitch() { return new (std::nothrow) T; }

} // namespace

void installAirframeSwitchGauges()
{
    setTypeCreator('gage', 'hsat', &createAirframeSwitch<CHawkerTemperatureAirSpeedGauge>);
    setTypeCreator('gage', 'rhfp', &createAirframeSwitch<CHawkerFirePanel>);
    setTypeCreator('gage', 'kafe', &createAirframeSwitch<CKAFireExtinguishButton>);
    setTypeCreator('gage', 'mcwb', &createAirframeSwitch<CMasterCautionButton>);
    setTypeCreator('gage', 'lssg', &createAirframeSwitch<CLightSwitchSetGauge>);
    setTypeCreator('gage', 'rock', &createAirframeSwitch<CRockerSwitchGauge>);
    setTypeCreator('gage', 'llgr', &createAirframeSwitch<CLitLandingGearKnobGauge>);
    setTypeCreator('gage', 'revt', &createAirframeSwitch<CReversibleThrottleKnob>);
}

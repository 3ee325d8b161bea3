/*
 * Ties the four-letter codes of the engine and airframe gauges to functions that create them, all
 * under the class code 'gage'. Each line pairs one code with one class through createOfType. The
 * eight codes from 'hsat' to 'revt' are also registered by installAirframeSwitchGauges with the
 * same classes, so a code or class changed here has to be changed there too.
 */
#include "cockpit/airframe/airframe_install.h"

#include "cockpit/airframe/airframe_indicator_needles.h"
#include "cockpit/airframe/airframe_indicators.h"
#include "cockpit/airframe/gear_throttle_levers.h"
#include "cockpit/airframe/hawker_panels.h"
#include "cockpit/airframe/warning_switches.h"
#include "foundation/objects/type_registry.h"

void installAirframeGauges()
{
    setTypeCreator('gage', 'sync', &createOfType<CPropSyncFanGauge>);
    setTypeCreator('gage', 'n1ng', &createOfType<CN1NeedleGauge>);
    setTypeCreator('gage', 'aoan', &createOfType<CAOANeedleGauge>);
    setTypeCreator('gage', 'brpg', &createOfType<CBrakePressureGauge>);
    setTypeCreator('gage', 'apre', &createOfType<CAnalogAltPreselectGauge>);
    setTypeCreator('gage', 'hsat', &createOfType<CHawkerTemperatureAirSpeedGauge>);
    setTypeCreator('gage', 'rhfp', &createOfType<CHawkerFirePanel>);
    setTypeCreator('gage', 'kafe', &createOfType<CKAFireExtinguishButton>);
    setTypeCreator('gage', 'mcwb', &createOfType<CMasterCautionButton>);
    setTypeCreator('gage', 'lssg', &createOfType<CLightSwitchSetGauge>);
    setTypeCreator('gage', 'rock', &createOfType<CRockerSwitchGauge>);
    setTypeCreator('gage', 'llgr', &createOfType<CLitLandingGearKnobGauge>);
    setTypeCreator('gage', 'revt', &createOfType<CReversibleThrottleKnob>);
}

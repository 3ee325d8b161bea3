/*
 * Ties the four-character code of each switch, button and knob gauge to a function that makes the
 * matching class, so a gauge can be built from its code alone. A further gauge class needs its
 * header here and a line of its own below.
 */
#include "cockpit/switches/switch_install.h"

#include <new>

#include "cockpit/knobs/dual_knob.h"
#include "cockpit/knobs/knobs.h"
#include "cockpit/switches/buttons.h"
#include "cockpit/switches/electrical_switches.h"
#include "cockpit/switches/switch_gauges.h"
#include "foundation/objects/type_registry.h"

void installSwitchGauges()
{
    // Only the address of the creator is handed over; no gauge is constructed here.
    setTypeCreator('gage', 'swit', &createOfType<CSimpleSwitchGauge>);
    // Derives from the class above but needs its own code, since it reads and sends its positions
    // as reals.
    setTypeCreator('gage', 'fswi', &createOfType<CSimpleFloatSwitchGauge>);
    setTypeCreator('gage', 'tswi', &createOfType<CTurnSwitchGauge>);
    setTypeCreator('gage', 'dswi', &createOfType<CDualSwitchGauge>);
    setTypeCreator('gage', 'push', &createOfType<CPushButtonGauge>);
    setTypeCreator('gage', 'lbut', &createOfType<CLightButtonGauge>);
    setTypeCreator('gage', 'tknb', &createOfType<CTurnKnobGauge>);
    setTypeCreator('gage', 'knob', &createOfType<CPushPullKnobGauge>);
    setTypeCreator('gage', 'mixt', &createOfType<CMixtureKnobGauge>);
    setTypeCreator('gage', 'prim', &createOfType<CPrimerKnobGauge>);
    setTypeCreator('gage', 'flap', &createOfType<CFlapsSwitchGauge>);
    setTypeCreator('gage', 'vsld', &createOfType<CVerticalSliderGauge>);
    setTypeCreator('gage', 'magn', &createOfType<CBasicMagnetoSwitch>);
    setTypeCreator('gage', 'batt', &createOfType<CBasicBatterySwitch>);
    setTypeCreator('gage', 'pair', &createOfType<CSwitchPairGauge>);
    setTypeCreator('gage', 'sios', &createOfType<CSimpleInOutStateSwitch>);
    setTypeCreator('gage', 'lios', &createOfType<CLitInOutStateSwitch>);
    // Not to be confused with 'dswi', the three-position switch over two messages.
    setTypeCreator('gage', 'dual', &createOfType<CDualKnob>);
    setTypeCreator('gage', 'shlk', &createOfType<CSkyhawkLightKnob>);
}

#include "cockpit/switches/switch_install.h"

#include <new>

#include "cockpit/knobs/dual_knob.h"
#include "cockpit/knobs/knobs.h"
#include "cockpit/switches/buttons.h"
#include "cockpit/switches/electrical_switches.h"
#include "cockpit/switches/switch_gauges.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createSwitchGauge() { return new (std::nothrow) T; }

} // namespace

void installSwitchGauges()
{
    setTypeCreator('gage', 'swit', &createSwitchGauge<CSimpleSwitchGauge>);
    setTypeCreator('gage', 'fswi', &createSwitchGauge<CSimpleFloatSwitchGauge>);
    setTypeCreator('gage', 'tswi', &createSwitchGauge<CTurnSwitchGauge>);
    setTypeCreator('gage', 'dswi', &createSwitchGauge<CDualSwitchGauge>);
    setTypeCreator('gage', 'push', &createSwitchGauge<CPushButtonGauge>);
    setTypeCreator('gage', 'lbut', &createSwitchGauge<CLightButtonGauge>);
    setTypeCreator('gage', 'tknb', &createSwitchGauge<CTurnKnobGauge>);
    setTypeCreator('gage', 'knob', &createSwitchGauge<CPushPullKnobGauge>);
    setTypeCreator('gage', 'mixt', &createSwitchGauge<CMixtureKnobGauge>);
    setTypeCreator('gage', 'prim', &createSwitchGauge<CPrimerKnobGauge>);
    setTypeCreator('gage', 'flap', &createSwitchGauge<CFlapsSwitchGauge>);
    setTypeCreator('gage', 'vsld', &createSwitchGauge<CVerticalSliderGauge>);
    setTypeCreator('gage', 'magn', &createSwitchGauge<CBasicMagnetoSwitch>);
    setTypeCreator('gage', 'batt', &createSwitchGauge<CBasicBatterySwitch>);
    setTypeCreator('gage', 'pair', &createSwitchGauge<CSwitchPairGauge>);
    setTypeCreator('gage', 'sios', &createSwitchGauge<CSimpleInOutStateSwitch>);
    setTypeCreator('gage', 'lios', &createSwitchGauge<CLitInOutStateSwitch>);
    setTypeCreator('gage', 'dual', &createSwitchGauge<CDualKnob>);
    setTypeCreator('gage', 'shlk', &createSwitchGauge<CSkyhawkLightKnob>);
}

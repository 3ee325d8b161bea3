/*
 * Registers the creators of the cockpit's gauge types at start-up, so that a gauge can later be
 * made from its type tags. Two general gauges are registered directly; the other families each
 * bring an installer that is called here once. A new family therefore needs its include above and
 * its call in the one function below.
 */
#include "cockpit/cockpit_install.h"

#include <new>

#include "cockpit/airframe/airframe_install.h"
#include "cockpit/art/art_services.h"
#include "cockpit/clocks/clock_install.h"
#include "cockpit/autopilot/autopilot_install.h"
#include "cockpit/collins/collins_radio_heads.h"
#include "cockpit/avionics/kln89_gauge.h"
#include "cockpit/avionics/kma26_gauge.h"
#include "cockpit/collins/collins_display_gauges.h"
#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/dll_gauge.h"
#include "cockpit/gauges/needle_gauge.h"
#include "cockpit/engine/engine_install.h"
#include "cockpit/instruments/flight_instruments_install.h"
#include "cockpit/navigation/navigation_install.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "cockpit/king/king_gauges_install.h"
#include "cockpit/panels/cockpit_hooks.h"
#include "cockpit/radios/radio_gauges_install.h"
#include "cockpit/switches/switch_install.h"
#include "cockpit/screens/fms_gauge.h"
#include "cockpit/screens/screen_gauges.h"
#include "foundation/objects/type_registry.h"

void installCockpit()
{
    installArtCaches();
    // Both creators are filed under 'gage', and the second tag picks the class.
    setTypeCreator('gage', 'bgge', &createOfType<CBitmapGauge>);
    setTypeCreator('gage', 'need', &createOfType<CNeedleGauge>);
    installDLLGauges();
    installScreenGauges();
    installFMSGauge();
    installKLN89Gauge();
    installKMA26Gauge();
    // Covers more than its name says: the Collins displays, their EFIS selection and V-speed
    // panels and the weather radar gauge.
    installAvionicsGauges();
    installCockpitHooks();
    installRadioGauges();
    installFlightInstrumentGauges();
    installSwitchGauges();
    installCollinsRadioHeads();
    installNavigationGauges();
    installPanelControlGauges();
    installKingGauges();
    installClockGauges();
    installAutopilotGauges();
    installEngineGauges();
    installAirframeGauges();
}

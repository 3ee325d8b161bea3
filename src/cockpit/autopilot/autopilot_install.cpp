/*
 * Registers a creator under the kind 'gage' for each autopilot gauge code, so that the object
 * factory can build the matching class. It has to run before a panel naming these codes is read.
 */
#include "cockpit/autopilot/autopilot_install.h"

#include <new>

#include "cockpit/autopilot/autopilot_faces.h"
#include "cockpit/autopilot/hawker_ap_panel.h"
#include "cockpit/autopilot/king_autopilot_gauge.h"
#include "cockpit/autopilot/vertical_rate_gauge.h"
#include "foundation/objects/type_registry.h"

void installAutopilotGauges()
{
    setTypeCreator('gage', 'kf15', &createOfType<CBKKFC150Gauge>);
    setTypeCreator('gage', 'ka14', &createOfType<CBKKAP140Gauge>);
    setTypeCreator('gage', 'kf20', &createOfType<CBKFC200Gauge>);
    setTypeCreator('gage', 'atop', &createOfType<CBasicKingAutopilotGauge>);
    setTypeCreator('gage', 'vert', &createOfType<CVerticalRateAltGauge>);
    setTypeCreator('gage', 'happ', &createOfType<CHawkerAPPanel>);
}

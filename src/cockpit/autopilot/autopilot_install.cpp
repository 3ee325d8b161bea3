#include "cockpit/autopilot/autopilot_install.h"

#include <new>

#include "cockpit/autopilot/autopilot_faces.h"
#include "cockpit/autopilot/hawker_ap_panel.h"
#include "cockpit/autopilot/king_autopilot_gauge.h"
#include "cockpit/autopilot/vertical_rate_gauge.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createAutopilotGauge() { return new (std::nothrow) T; }

} // namespace

void installAutopilotGauges()
{
    setTypeCreator('gage', 'kf15', &createAutopilotGauge<CBKKFC150Gauge>);
    setTypeCreator('gage', 'ka14', &createAutopilotGauge<CBKKAP140Gauge>);
    setTypeCreator('gage', 'kf20', &createAutopilotGauge<CBKFC200Gauge>);
    setTypeCreator('gage', 'atop', &createAutopilotGauge<CBasicKingAutopilotGauge>);
    setTypeCreator('gage', 'vert', &createAutopilotGauge<CVerticalRateAltGauge>);
    setTypeCreator('gage', 'happ', &createAutopilotGauge<CHawkerAPPanel>);
}

#include "cockpit/cockpit_install.h"

#include <new>

#include "cockpit/art/art_services.h"
#include "cockpit/collins/collins_display_gauges.h"
#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/dll_gauge.h"
#include "cockpit/gauges/needle_gauge.h"
#include "cockpit/panels/cockpit_hooks.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createGauge() { return new (std::nothrow) T; }

} // namespace

void installCockpit()
{
    installArtCaches();
    setTypeCreator('gage', 'bgge', &createGauge<CBitmapGauge>);
    setTypeCreator('gage', 'need', &createGauge<CNeedleGauge>);
    installDLLGauges();
    installAvionicsGauges();
    installCockpitHooks();
}

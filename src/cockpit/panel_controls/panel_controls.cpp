#include "cockpit/panel_controls/panel_controls.h"

#include <new>

#include "cockpit/panel_controls/annunciators.h"
#include "cockpit/panel_controls/covered_switches.h"
#include "cockpit/panel_controls/fuel_selectors.h"
#include "cockpit/panel_controls/readouts.h"
#include "cockpit/panel_controls/trims.h"
#include "foundation/objects/event_message.h"
#include "foundation/objects/type_registry.h"
#include "render/images/packed_bitmap_set.h"

namespace {

template <class T> CStreamableObject* createControl() { return new (std::nothrow) T; }

} // namespace

void drawSetFrame(CPackedBitmapSet& set, int32_t index, int32_t x, int32_t y)
{
    if (!isIndexIn(index, set.numBitmaps())) return;
    const CPackedBitmap* frame = set.getBitmap(index);
    if (!frame || frame->isEmpty() || frame->width() <= 0 || frame->height() <= 0) return;
    frame->drawRegion(x, y, 0, 0, frame->width() - 1, frame->height() - 1);
}

void prepareTankMessage(EventMessage& message, int32_t datum, int32_t tank)
{
    message.SetInt(datum);
    message.SetUser(EventMessage::HARDWARE, 7);
    message.SetUser(EventMessage::ENGINE, 1);
    message.SetUser(EventMessage::TANK, tank);
}

void installPanelControlGauges()
{
    setTypeCreator('gage', 'shfs', &createControl<CSkyhawkFuelSelector>);
    setTypeCreator('gage', 'njfs', &createControl<CNavajoFuelSelector>);
    setTypeCreator('gage', 'mfss', &createControl<CMalibuFuelSelectSlider>);
    setTypeCreator('gage', 'shet', &createControl<CSkyhawkElevatorTrim>);
    setTypeCreator('gage', 'twhl', &createControl<CTrimWheelGauge>);
    setTypeCreator('gage', 'twhi', &createControl<CTrimWheelIndicatorGauge>);
    setTypeCreator('gage', 'indi', &createControl<CIndicatorGauge>);
    setTypeCreator('gage', 'find', &createControl<CFlapsIndicatorGauge>);
    setTypeCreator('gage', 'shan', &createControl<CSkyhawkAnnunciatorPanel>);
    setTypeCreator('gage', 'shts', &createControl<CSkyhawkAnnunciatorTestSwitch>);
    setTypeCreator('gage', 'annc', &createControl<CAnnunciatorLightGauge>);
    setTypeCreator('gage', 'namp', &createControl<CNavajoAmpsGauge>);
    setTypeCreator('gage', 'elt_', &createControl<CTwoStateELTSwitch>);
    setTypeCreator('gage', 'selt', &createControl<CSkyhawkELTSwitch>);
    setTypeCreator('gage', 'cswi', &createControl<CCoveredSwitchGauge>);
    setTypeCreator('gage', 'cbtn', &createControl<CCoveredLightButtonGauge>);
    setTypeCreator('gage', 'dgrg', &createControl<CDigitalReadoutGauge>);
    setTypeCreator('gage', 'hspt', &createControl<CMomentaryHotSpotGauge>);
}

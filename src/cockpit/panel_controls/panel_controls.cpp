/*
 * Holds what the panel control gauges share. Gauges pass drawSetFrame a frame index worked out
 * from the answers to their messages, and the fuel selectors start their tank messages through
 * prepareTankMessage in their constructors. installPanelControlGauges ties each gauge class to its
 * code in the type registry, so it has to run before such a gauge is created by code.
 */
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

void drawSetFrame(CPackedBitmapSet& set, int32_t index, int32_t x, int32_t y)
{
    // Callers rely on this check: the Skyhawk selector passes -1 for no frame, and in a set
    // without frames no index passes.
    if (!isIndexIn(index, set.numBitmaps())) return;
    const CPackedBitmap* frame = set.getBitmap(index);
    if (!frame || frame->isEmpty() || frame->width() <= 0 || frame->height() <= 0) return;
    // The last column and row are inclusive, so a frame 32 wide is drawn from 0 to 31.
    frame->drawRegion(x, y, 0, 0, frame->width() - 1, frame->height() - 1);
}

// The group is not touched here; prepareTanks sets it where one is wanted.
void prepareTankMessage(EventMessage& message, int32_t datum, int32_t tank)
{
    message.SetInt(datum);
    message.SetUser(EventMessage::HARDWARE, 7);
    message.SetUser(EventMessage::ENGINE, 1);
    message.SetUser(EventMessage::TANK, tank);
}

void installPanelControlGauges()
{
    setTypeCreator('gage', 'shfs', &createOfType<CSkyhawkFuelSelector>);
    setTypeCreator('gage', 'njfs', &createOfType<CNavajoFuelSelector>);
    setTypeCreator('gage', 'mfss', &createOfType<CMalibuFuelSelectSlider>);
    setTypeCreator('gage', 'shet', &createOfType<CSkyhawkElevatorTrim>);
    setTypeCreator('gage', 'twhl', &createOfType<CTrimWheelGauge>);
    setTypeCreator('gage', 'twhi', &createOfType<CTrimWheelIndicatorGauge>);
    setTypeCreator('gage', 'indi', &createOfType<CIndicatorGauge>);
    setTypeCreator('gage', 'find', &createOfType<CFlapsIndicatorGauge>);
    setTypeCreator('gage', 'shan', &createOfType<CSkyhawkAnnunciatorPanel>);
    setTypeCreator('gage', 'shts', &createOfType<CSkyhawkAnnunciatorTestSwitch>);
    setTypeCreator('gage', 'annc', &createOfType<CAnnunciatorLightGauge>);
    setTypeCreator('gage', 'namp', &createOfType<CNavajoAmpsGauge>);
    setTypeCreator('gage', 'elt_', &createOfType<CTwoStateELTSwitch>);
    setTypeCreator('gage', 'selt', &createOfType<CSkyhawkELTSwitch>);
    setTypeCreator('gage', 'cswi', &createOfType<CCoveredSwitchGauge>);
    setTypeCreator('gage', 'cbtn', &createOfType<CCoveredLightButtonGauge>);
    setTypeCreator('gage', 'dgrg', &createOfType<CDigitalReadoutGauge>);
    setTypeCreator('gage', 'hspt', &createOfType<CMomentaryHotSpotGauge>);
}

/*
 * Registers a creator for each radio face, DME indicator and radio group under 'gage', keyed by a
 * four-character type tag. These tags are what panel files write after their gage entry, so
 * changing one here breaks the panels that use it.
 */
#include "cockpit/radios/radio_gauges_install.h"

#include <new>

#include "cockpit/radios/dme_indicator_gauge.h"
#include "cockpit/radios/generic_adf_gauge.h"
#include "cockpit/radios/generic_comm_nav_gauge.h"
#include "cockpit/radios/generic_transponder_gauge.h"
#include "cockpit/radios/radio_gauge.h"
#include "cockpit/radios/radio_groups.h"
#include "foundation/objects/type_registry.h"

void installRadioGauges()
{
    // 'nrdg' and 'comm' create the knob-and-swap faces, while 'navr' and 'comr' create the generic
    // ones; the pairs are separate classes and not interchangeable.
    setTypeCreator('gage', 'nrdg', &createOfType<CNavRadioGauge>);
    setTypeCreator('gage', 'comm', &createOfType<CCommRadioGauge>);
    setTypeCreator('gage', 'comr', &createOfType<CGenericCommRadioGauge>);
    setTypeCreator('gage', 'navr', &createOfType<CGenericNavRadioGauge>);
    setTypeCreator('gage', 'xpdr', &createOfType<CGenericTransponderGauge>);
    setTypeCreator('gage', 'adf_', &createOfType<CGenericADFRadioGauge>);
    setTypeCreator('gage', 'dmei', &createOfType<CDMEIndicatorGauge>);
    setTypeCreator('gage', 'dme2', &createOfType<CDME2IndicatorGauge>);
    setTypeCreator('gage', 'ngrp', &createOfType<CNavRadioGroup>);
    setTypeCreator('gage', 'cgrp', &createOfType<CCommRadioGroup>);
    setTypeCreator('gage', 'agrp', &createOfType<CADFRadioGroup>);
    setTypeCreator('gage', 'tgrp', &createOfType<CTransponderRadioGroup>);
}

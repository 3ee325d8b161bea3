#include "cockpit/radios/radio_gauges_install.h"

#include <new>

#include "cockpit/radios/dme_indicator_gauge.h"
#include "cockpit/radios/generic_adf_gauge.h"
#include "cockpit/radios/generic_comm_nav_gauge.h"
#include "cockpit/radios/generic_transponder_gauge.h"
#include "cockpit/radios/radio_gauge.h"
#include "cockpit/radios/radio_groups.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createRadioGauge() { return new (std::nothrow) T; }

} // namespace

void installRadioGauges()
{
    setTypeCreator('gage', 'nrdg', &createRadioGauge<CNavRadioGauge>);
    setTypeCreator('gage', 'comm', &createRadioGauge<CCommRadioGauge>);
    setTypeCreator('gage', 'comr', &createRadioGauge<CGenericCommRadioGauge>);
    setTypeCreator('gage', 'navr', &createRadioGauge<CGenericNavRadioGauge>);
    setTypeCreator('gage', 'xpdr', &createRadioGauge<CGenericTransponderGauge>);
    setTypeCreator('gage', 'adf_', &createRadioGauge<CGenericADFRadioGauge>);
    setTypeCreator('gage', 'dmei', &createRadioGauge<CDMEIndicatorGauge>);
    setTypeCreator('gage', 'dme2', &createRadioGauge<CDME2IndicatorGauge>);
    setTypeCreator('gage', 'ngrp', &createRadioGauge<CNavRadioGroup>);
    setTypeCreator('gage', 'cgrp', &createRadioGauge<CCommRadioGroup>);
    setTypeCreator('gage', 'agrp', &createRadioGauge<CADFRadioGroup>);
    setTypeCreator('gage', 'tgrp', &createRadioGauge<CTransponderRadioGroup>);
}

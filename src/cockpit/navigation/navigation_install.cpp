#include "cockpit/navigation/navigation_install.h"

#include <new>

#include "cockpit/navigation/hsi_gauge.h"
#include "cockpit/navigation/nav_gps_panels.h"
#include "cockpit/navigation/navigation_gauge.h"
#include "cockpit/navigation/rmi_gauges.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createNavigationGauge() { return new (std::nothrow) T; }

} // namespace

void installNavigationGauges()
{
    setTypeCreator('gage', 'navg', &createNavigationGauge<CNavigationGauge>);
    setTypeCreator('gage', 'ogrp', &createNavigationGauge<CNavGaugeGroup>);
    setTypeCreator('gage', 'hsi_', &createNavigationGauge<CHorizontalSituationGauge>);
    setTypeCreator('gage', 'nral', &createNavigationGauge<CNavajoRadarAltimeterGauge>);
    setTypeCreator('gage', 'rmig', &createNavigationGauge<CRMINeedleGauge>);
    setTypeCreator('gage', 'gslv', &createNavigationGauge<CGyroSlavingGauge>);
    setTypeCreator('gage', 'mngp', &createNavigationGauge<CMalibuNavGpsPanelGauge>);
    setTypeCreator('gage', 'sngp', &createNavigationGauge<CSkyhawkNavGpsPanelGauge>);
}

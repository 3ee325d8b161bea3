/*
 * Ties eight four-character codes to the classes that implement them, all under the 'gage' kind,
 * so that looking up a code yields an object of the matching class.
 */
#include "cockpit/navigation/navigation_install.h"

#include <new>

#include "cockpit/navigation/hsi_gauge.h"
#include "cockpit/navigation/nav_gps_panels.h"
#include "cockpit/navigation/navigation_gauge.h"
#include "cockpit/navigation/rmi_gauges.h"
#include "foundation/objects/type_registry.h"

void installNavigationGauges()
{
    // The code is the whole link between panel data and class: changing one here leaves data that
    // uses the old code without this creator.
    setTypeCreator('gage', 'navg', &createOfType<CNavigationGauge>);
    setTypeCreator('gage', 'ogrp', &createOfType<CNavGaugeGroup>);
    setTypeCreator('gage', 'hsi_', &createOfType<CHorizontalSituationGauge>);
    setTypeCreator('gage', 'nral', &createOfType<CNavajoRadarAltimeterGauge>);
    setTypeCreator('gage', 'rmig', &createOfType<CRMINeedleGauge>);
    setTypeCreator('gage', 'gslv', &createOfType<CGyroSlavingGauge>);
    setTypeCreator('gage', 'mngp', &createOfType<CMalibuNavGpsPanelGauge>);
    setTypeCreator('gage', 'sngp', &createOfType<CSkyhawkNavGpsPanelGauge>);
}

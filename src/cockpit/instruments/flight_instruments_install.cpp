/*
 * Registers the flight instrument gauges with the type registry, pairing each four-letter code
 * under 'gage' with a function that creates the matching class.
 */
#include "cockpit/instruments/flight_instruments_install.h"

#include <new>

#include "cockpit/instruments/air_data_gauges.h"
#include "cockpit/instruments/heading_gauges.h"
#include "cockpit/instruments/horizon_gauges.h"
#include "cockpit/instruments/turn_gauges.h"
#include "foundation/objects/type_registry.h"

// Each code must stay distinct, since it alone selects the class within 'gage': 'alti' gives the
// three-needle altimeter and 'altr' the drum one. A new gauge needs a line here and its header
// above, because createOfType is instantiated with the class.
void installFlightInstrumentGauges()
{
    setTypeCreator('gage', 'hori', &createOfType<CHorizonGauge>);
    setTypeCreator('gage', 'fdhz', &createOfType<CFDHorizonGauge>);
    setTypeCreator('gage', 'atti', &createOfType<CAttitudeGauge>);
    setTypeCreator('gage', 'ghst', &createOfType<CGhostGauge>);
    setTypeCreator('gage', 'aspd', &createOfType<CAirspeedGauge>);
    setTypeCreator('gage', 'vspd', &createOfType<CVerticalSpeedGauge>);
    setTypeCreator('gage', 'alti', &createOfType<CAltimeterGauge>);
    setTypeCreator('gage', 'altr', &createOfType<CRollingAltimeterGauge>);
    setTypeCreator('gage', 'turn', &createOfType<CTurnCoordinatorGauge>);
    setTypeCreator('gage', 'slip', &createOfType<CSlipIndicatorGauge>);
    setTypeCreator('gage', 'gyro', &createOfType<CDirectionalGyroGauge>);
    setTypeCreator('gage', 'adfg', &createOfType<CBasicADFGauge>);
    setTypeCreator('gage', 'comp', &createOfType<CBasicCompassGauge>);
}

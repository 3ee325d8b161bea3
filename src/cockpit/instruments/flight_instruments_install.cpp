#include "cockpit/instruments/flight_instruments_install.h"

#include <new>

#include "cockpit/instruments/air_data_gauges.h"
#include "cockpit/instruments/heading_gauges.h"
#include "cockpit/instruments/horizon_gauges.h"
#include "cockpit/instruments/turn_gauges.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createInstrument() { return new (std::nothrow) T; }

} // namespace

void installFlightInstrumentGauges()
{
    setTypeCreator('gage', 'hori', &createInstrument<CHorizonGauge>);
    setTypeCreator('gage', 'fdhz', &createInstrument<CFDHorizonGauge>);
    setTypeCreator('gage', 'atti', &createInstrument<CAttitudeGauge>);
    setTypeCreator('gage', 'ghst', &createInstrument<CGhostGauge>);
    setTypeCreator('gage', 'aspd', &createInstrument<CAirspeedGauge>);
    setTypeCreator('gage', 'vspd', &createInstrument<CVerticalSpeedGauge>);
    setTypeCreator('gage', 'alti', &createInstrument<CAltimeterGauge>);
    setTypeCreator('gage', 'altr', &createInstrument<CRollingAltimeterGauge>);
    setTypeCreator('gage', 'turn', &createInstrument<CTurnCoordinatorGauge>);
    setTypeCreator('gage', 'slip', &createInstrument<CSlipIndicatorGauge>);
    setTypeCreator('gage', 'gyro', &createInstrument<CDirectionalGyroGauge>);
    setTypeCreator('gage', 'adfg', &createInstrument<CBasicADFGauge>);
    setTypeCreator('gage', 'comp', &createInstrument<CBasicCompassGauge>);
}

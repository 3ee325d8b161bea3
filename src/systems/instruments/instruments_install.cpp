#include "systems/instruments/instruments_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/instruments/deice.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/pitot_static.h"
#include "systems/instruments/vacuum.h"

namespace {

template <class T> CStreamableObject* createInstrument() { return new (std::nothrow) T; }

} // namespace

void installInstrumentSystems()
{
    // Pitot-static.
    setTypeCreator('subs', 'alti', &createInstrument<CAltimeter>);
    setTypeCreator('subs', 'vsi_', &createInstrument<CVerticalSpeedIndicator>);
    setTypeCreator('subs', 'sped', &createInstrument<CAirspeedIndicator>);
    setTypeCreator('subs', 'phsw', &createInstrument<CPitotHeatControl>);
    setTypeCreator('subs', 'sssw', &createInstrument<CStaticSourceControl>);
    // Vacuum; the pumps come with the gauge.
    setTypeCreator('subs', 'suct', &createInstrument<CSuctionGage>);
    // Gyros and compass.
    setTypeCreator('subs', 'atti', &createInstrument<CAttitudeIndicator>);
    setTypeCreator('subs', 'gyro', &createInstrument<CDirectionalGyro>);
    setTypeCreator('subs', 'turn', &createInstrument<CTurnCoordinater>);
    setTypeCreator('subs', 'mcmp', &createInstrument<CMagneticCompass>);
    // De-ice and anti-ice.
    setTypeCreator('subs', 'sdic', &createInstrument<CSurfaceDeice>);
    setTypeCreator('subs', 'pdic', &createInstrument<CPropellerDeice>);
    setTypeCreator('subs', 'carb', &createInstrument<CEngineAntiIce>);
}

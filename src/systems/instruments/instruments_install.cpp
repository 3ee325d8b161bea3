/*
 * Fills the type registry with a creator for every instrument, vacuum and de-ice subsystem, so
 * that one can be built from its four-letter code alone. All are entered under the kind 'subs',
 * and the second code picks the class.
 */
#include "systems/instruments/instruments_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/instruments/deice.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/pitot_static.h"
#include "systems/instruments/vacuum.h"

// The pitot-static constructors pass these same codes to their base as signatures, 'alti' for
// CAltimeter for example, so a code changed here must change there too.
void installInstrumentSystems()
{
    // Pitot-static.
    setTypeCreator('subs', 'alti', &createOfType<CAltimeter>);
    setTypeCreator('subs', 'vsi_', &createOfType<CVerticalSpeedIndicator>);
    setTypeCreator('subs', 'sped', &createOfType<CAirspeedIndicator>);
    setTypeCreator('subs', 'phsw', &createOfType<CPitotHeatControl>);
    setTypeCreator('subs', 'sssw', &createOfType<CStaticSourceControl>);
    // Vacuum; the pumps come with the gauge.
    setTypeCreator('subs', 'suct', &createOfType<CSuctionGage>);
    // Gyros and compass.
    setTypeCreator('subs', 'atti', &createOfType<CAttitudeIndicator>);
    setTypeCreator('subs', 'gyro', &createOfType<CDirectionalGyro>);
    setTypeCreator('subs', 'turn', &createOfType<CTurnCoordinater>);
    setTypeCreator('subs', 'mcmp', &createOfType<CMagneticCompass>);
    // De-ice and anti-ice.
    setTypeCreator('subs', 'sdic', &createOfType<CSurfaceDeice>);
    setTypeCreator('subs', 'pdic', &createOfType<CPropellerDeice>);
    setTypeCreator('subs', 'carb', &createOfType<CEngineAntiIce>);
}

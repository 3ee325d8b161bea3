/*
 * Registers a creator for each flight control and monitor type, keyed by 'subs' and the signature
 * of the class.
 */
#include "systems/controls/controls_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "systems/controls/aero_control.h"
#include "systems/controls/air_brake.h"
#include "systems/controls/flap_control.h"
#include "systems/controls/flight_monitors.h"
#include "systems/controls/thrust_reverse.h"
#include "systems/controls/trim_control.h"

namespace {


// A type derived from another one here must declare its own kSignature: an inherited one would
// compile, but register the type under the key of its base. A new type also needs a line in the
// list below.
template <class T> void installControl() { setTypeCreator('subs', T::kSignature, &createOfType<T>); }

} // namespace

void installFlightControls()
{
    installControl<CFlapControl>();
    installControl<CHighLiftControl>();
    installControl<CFlapGage>();
    installControl<CStallWarning>();
    installControl<CElevatorControl>();
    installControl<CAileronControl>();
    installControl<CRudderControl>();
    installControl<CElevatorTrimControl>();
    installControl<CAileronTrimControl>();
    installControl<CRudderTrimControl>();
    installControl<CAirBrakeControl>();
    installControl<CThrustReverseControl>();
    installControl<CStallIdent>();
    installControl<COnGroundMonitor>();
    installControl<CAltitudeMonitor>();
    installControl<CSpeedMonitor>();
}

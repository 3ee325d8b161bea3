#include "gps/radio/gps_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "gps/radio/gps_radio.h"

namespace {

CStreamableObject* createVirtualGPS() { return new (std::nothrow) CVirtualGPS; }

} // namespace

void installGps()
{
    // The KLN 89 ('gpsr') keeps the systems' stand-in until its receiver
    // is built.
    setTypeCreator('subs', 'vgps', &createVirtualGPS);
}

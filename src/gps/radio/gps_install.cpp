#include "gps/radio/gps_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "gps/radio/gps_radio.h"
#include "gps/radio/kln89_radio.h"

namespace {

CStreamableObject* createVirtualGPS() { return new (std::nothrow) CVirtualGPS; }
CStreamableObject* createKLN89() { return new (std::nothrow) CKLN89GPSRadio; }

} // namespace

void installGps()
{
    setTypeCreator('subs', 'vgps', &createVirtualGPS);
    setTypeCreator('subs', 'gpsr', &createKLN89);
}

#include "gps/radio/gps_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "gps/radio/gps_radio.h"
#include "gps/radio/kln89_radio.h"
#include "gps/window/gps_window.h"
#include "sim/windows/window_classes.h"

namespace {

CStreamableObject* createVirtualGPS() { return new (std::nothrow) CVirtualGPS; }
CStreamableObject* createKLN89() { return new (std::nothrow) CKLN89GPSRadio; }

} // namespace

void installGps()
{
    setTypeCreator('subs', 'vgps', &createVirtualGPS);
    setTypeCreator('subs', 'gpsr', &createKLN89);
    // The window of the situation's GPS key.
    registerWindowClass(CGPSWindow::kWindowTag, &createGPSWindow);
}

#include "gps/radio/gps_install.h"

#include <new>

#include "foundation/objects/type_registry.h"
#include "gps/radio/gps_radio.h"
#include "gps/radio/kln89_radio.h"
#include "gps/window/gps_window.h"
#include "sim/situation_hooks.h"
#include "sim/windows/window_classes.h"

namespace {

CStreamableObject* createVirtualGPS() { return new (std::nothrow) CVirtualGPS; }
CStreamableObject* createKLN89() { return new (std::nothrow) CKLN89GPSRadio; }

// The windows' art files as the situation lists them before, then the GPS
// window's pictures.
void (*gOtherWindowArtFiles)(StringList& files) = nullptr;

void addWindowArtFiles(StringList& files)
{
    if (gOtherWindowArtFiles) gOtherWindowArtFiles(files);
    CGPSWindow::AddArtFiles(files);
}

} // namespace

void installGps()
{
    setTypeCreator('subs', 'vgps', &createVirtualGPS);
    setTypeCreator('subs', 'gpsr', &createKLN89);
    // The window of the situation's GPS key.
    registerWindowClass(CGPSWindow::kWindowTag, &createGPSWindow);
    // Its pictures join the situation's files (once, however often the
    // installer runs).
    if (gSituationHooks.addWindowArtFiles != &addWindowArtFiles) {
        gOtherWindowArtFiles = gSituationHooks.addWindowArtFiles;
        gSituationHooks.addWindowArtFiles = &addWindowArtFiles;
    }
}

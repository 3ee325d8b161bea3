#include "cockpit/cockpit_install.h"

#include "cockpit/art/art_services.h"

void installCockpit()
{
    installArtCaches();
}

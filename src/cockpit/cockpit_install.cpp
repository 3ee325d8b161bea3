#include "cockpit/cockpit_install.h"

void installCockpit()
{
}

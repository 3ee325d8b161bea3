#pragma once
// The gear manager as the vehicles' 'germ' item, and the creators of the
// gear and light subsystem types.
void installGearAndLights();

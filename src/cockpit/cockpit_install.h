#pragma once
// The cockpit's part of the program's start-up: the gauge creators, the
// situation's art caches and the add-on gauge services. Runs after the
// avionics' and the GPS receivers' installers.
void installCockpit();

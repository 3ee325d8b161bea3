#pragma once
// The cockpit's part of the program's start-up: the gauge creators, the
// situation's art caches, the add-on gauge services, the vehicles' cockpit
// managers with what the cockpit camera and the situation ask of them, and
// the cockpit window. Runs after the
// avionics' and the GPS receivers' installers.
void installCockpit();

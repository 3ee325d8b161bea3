#pragma once
// Installs the vehicle's 'elec' entry (the system container) and the
// airplane's whole-systems hooks.
void installSystemsContainer();

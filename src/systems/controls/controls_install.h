#pragma once

// The creators of the flight control, flap, air brake, stall warning and
// flight monitor subsystem types.
void installFlightControls();

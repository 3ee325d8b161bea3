#pragma once
// The creators of the flight instruments, the vacuum system and the de-ice
// and anti-ice subsystems.
void installInstrumentSystems();

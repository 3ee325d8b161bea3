#pragma once
// The creators of the electrical panel parts: relays, flashers, meters,
// annunciators and subsystem sets.
void installElectricalSubsystems();

#pragma once
// The creators of the engine subsystem types and the electrical sources.
void installEngineSystems();

#pragma once
// The engine start-up and shut-down steps of the subsystems above the shell:
// the flight-event manager, the saved user cameras ("camera.sav") and the
// situation, the renderer's eye placement behind the geographic origin,
// and the cameras' timed notices and the shown flight events
// through the status overlay, and the situation's windows, mouse, overlay,
// keys and settings. The programs that run the whole engine install
// them before start-up.
void installEngineSubsystems();

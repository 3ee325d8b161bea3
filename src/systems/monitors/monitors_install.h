#pragma once
// The engine and flight monitors' creators under 'subs'.
void installMonitorSystems();

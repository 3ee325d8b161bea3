#pragma once
// The aircraft systems' part of the program's start-up: the creators of the
// 'subs' types the systems build and the hooks the systems fill. Every
// subsystem family adds its creators and hooks here; the radios, the GPS
// receivers and the autopilot panels get theirs from their own libraries'
// installers.
void installSystems();

#pragma once
// The GPS receivers' part of the program's start-up: the creators of their
// subsystem types. Runs after the avionics' installer.
void installGps();

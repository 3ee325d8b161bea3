#pragma once
// The GPS receivers' part of the program's start-up: the creators of their
// subsystem types and the class of the GPS window. Runs after the
// avionics' installer.
void installGps();

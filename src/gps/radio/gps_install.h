#pragma once
// The GPS receivers' part of the program's start-up: the creators of their
// subsystem types, the class of the GPS window and its pictures among the
// situation's files. Runs after the avionics' and the situation's
// installers.
void installGps();

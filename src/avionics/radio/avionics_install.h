#pragma once
// The avionics' part of the program's start-up: the creators of the radio
// subsystem types and the vehicles' radio manager item ('rdmn'). Runs after
// the systems' installer.
void installAvionics();

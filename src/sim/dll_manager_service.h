#pragma once
// The situation's add-ons: fills the kDLLManager entry of the service table
// (the situation makes the add-on manager, which scans the modules folders
// at once; a reset is passed on to every add-on; the end unloads them all)
// and the situation's frame and load notices to the add-ons. The windows and
// world objects that wrap add-on instances are made by their own subsystems.
void installDLLManagerService();

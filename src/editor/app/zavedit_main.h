#pragma once
// zavedit's start: the message boxes, the engine's subsystems and the
// situation's services linked in, the editor's hooks, the UI controller and
// the editor application in the current folder (the data folder); runs the
// frame loop and gives the program's exit code.
int zaveditMain(int argc, char** argv);
// Installs the hooks of every subsystem zavedit links in, as its start
// does before the application starts.
void installZaveditHooks();

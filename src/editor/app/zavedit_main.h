#pragma once
// zavedit's start: the message boxes, the engine's subsystems and the
// situation's services linked in, the editor's hooks, the UI controller and
// the editor application in the current folder (the data folder); runs the
// frame loop and gives the program's exit code.
// --help and --version are answered first, without a window; a start that
// fails outside a data folder adds a line saying how to make one.
int zaveditMain(int argc, char** argv);

// Every service, hook and type creator of the subsystems linked in that the
// program installs before it starts: the one list zaveditMain and its tests
// share.
void installZaveditServices();

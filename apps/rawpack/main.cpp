/*
 * Enters the program through rawpackMain, declared in the global namespace, and returns its
 * result.
 */
#include "tools/rawpack.h"

int main(int argc, char** argv) { return rawpackMain(argc, argv); }

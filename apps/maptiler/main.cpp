/*
 * Delegates the whole run to maptilerMain and returns its status to the shell.
 */
#include "tools/map_tiler.h"

int main(int argc, char** argv) { return tools::maptilerMain(argc, argv); }

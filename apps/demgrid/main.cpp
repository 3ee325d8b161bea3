/*
 * Runs demgridMain on the unchanged arguments and exits with its result.
 */
#include "tools/demgrid.h"

int main(int argc, char** argv) { return tools::demgridMain(argc, argv); }

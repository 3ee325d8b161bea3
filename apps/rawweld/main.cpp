/*
 * Turns the result of rawweldMain, run on the full command line, into the exit status.
 */
#include "tools/raw_weld.h"

int main(int argc, char** argv) { return tools::rawweldMain(argc, argv); }

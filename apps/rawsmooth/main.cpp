/*
 * Gives rawsmoothMain the untouched command line; its result is the exit status.
 */
#include "tools/rawsmooth.h"

int main(int argc, char** argv) { return rawsmoothMain(argc, argv); }

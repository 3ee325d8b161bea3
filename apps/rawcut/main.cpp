/*
 * Leaves argument handling to rawcutMain, whose return value is the exit status.
 */
#include "tools/raw_cut.h"

int main(int argc, char** argv) { return tools::rawcutMain(argc, argv); }

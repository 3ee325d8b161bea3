/*
 * Starts rawunpackMain with the process arguments and passes its status back.
 */
#include "tools/rawunpack.h"

int main(int argc, char** argv) { return rawunpackMain(argc, argv); }

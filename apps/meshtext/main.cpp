/*
 * Calls meshtextMain with the raw arguments and exits with what it returns.
 */
#include "tools/meshtext.h"

int main(int argc, char** argv) { return tools::meshtextMain(argc, argv); }

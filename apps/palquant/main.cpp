/*
 * Forwards the arguments, program name included, to palquantMain and returns its status.
 */
#include "modeller/palquant/palquant.h"

int main(int argc, char** argv) { return modeller::palquantMain(argc, argv); }

/*
 * Lets tgamergeMain do the work on the given arguments and exits with its result.
 */
#include "tools/tga_merge.h"

int main(int argc, char** argv) { return tools::tgamergeMain(argc, argv); }

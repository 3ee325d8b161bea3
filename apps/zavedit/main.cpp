/*
 * Starts the editor through zaveditMain and exits with the status it returns.
 */
#include "editor/app/zavedit_main.h"

int main(int argc, char** argv) { return zaveditMain(argc, argv); }

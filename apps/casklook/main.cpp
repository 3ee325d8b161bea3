/*
 * Passes the command line to casklookMain, whose result becomes the exit status.
 */
#include "casklook/keg_viewer_app.h"

int main(int argc, char** argv) { return casklook::casklookMain(argc, argv); }

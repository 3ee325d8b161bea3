#include "casklook/viewer_app.h"

int main(int argc, char** argv) { return casklook::casklookMain(argc, argv); }

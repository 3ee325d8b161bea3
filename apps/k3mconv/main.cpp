/*
 * Hands argc and argv straight to k3mconvMain; its return value ends the process.
 */
#include "modeller/frontend/k3mconv.h"

int main(int argc, char** argv) { return modeller::k3mconvMain(argc, argv); }

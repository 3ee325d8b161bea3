#pragma once
// k3mconv: the project's own model file (.MDL) to a K3M file, through the
// modeller exporter over an in-memory scene built from the file's parts; a
// K3M, LC or POS file through the importer to K3M or .MDL; a RAW texture to
// a TGA.

namespace modeller {

int k3mconvMain(int argc, char** argv);

}  // namespace modeller

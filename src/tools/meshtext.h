#pragma once
// meshtext: converts an ASCII scene export (.asc or .ase) into .MDL model
// source, all objects as parts of one model centred on its mean and scaled.
namespace tools {

int meshtextMain(int argc, char** argv);

}  // namespace tools

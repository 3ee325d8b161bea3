#pragma once
// The shape editor's file commands: loading a model by its extension, the
// load and save prompts, and the check of a loaded model's textures.
#include <cstdint>
#include <string>

// Chooses the reader by the extension after the last dot: .BIN binary
// display lists, .K3M modeller files, anything else .MDL text.
bool loadModelFile(const std::string& name);
// Asks for a model name (".MDL" completed) and loads it; false when the
// answer is empty or the load fails.
bool promptLoadModel();
// Asks for a name (".MDL" completed) and saves the model as .MDL text.
void promptSaveModel();

// Lists the polygons whose texture is missing or unusable and clears their
// texture names. Mode 0 checks the sizes of .RAW textures in the folder,
// mode 1 only that a .TGA of the same base name exists; any other mode
// gives -1. The result is the number of lines listed.
int checkTextures(const char* folder, int mode);
// True for the byte size of a square 8-bit texture of 16 to 256 pixels a side.
bool isValidTextureSize(int32_t size);

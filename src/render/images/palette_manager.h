#pragma once
// One shared palette for a set of 8-bit textures: every visible texel colour
// of the textures (each seen through its own .ACT palette) is collected,
// reduced with the histogram quantizer and written as an .ACT file.
//
// Names: a name holding a '\' is taken relative to the working folder, any
// other from the folder "art"; files are read through the archive file
// system. A texel whose colour is pure black counts as empty.
#include <string>
#include <vector>

class paletteManager {
 public:
  // Room for `capacity` texture names and `maxTexels` collected colours.
  paletteManager(int capacity, int maxTexels);
  ~paletteManager();
  paletteManager(const paletteManager&) = delete;
  paletteManager& operator=(const paletteManager&) = delete;

  // Appends a name not yet in the list (names compare exactly).
  void addTexture(const char* name);
  // Collects the textures' colours, quantizes them to paletteSize entries
  // (with the progress text) and writes the 768-byte palette to outputName.
  // 1 on success; 0 when the colour array cannot be had.
  int createOutputPalette(const char* outputName, int paletteSize);

  int textureCount() const { return static_cast<int>(names_.size()); }
  const char* textureName(int index) const { return names_[static_cast<size_t>(index)].c_str(); }

 private:
  std::vector<std::string> names_;
  int maxTexels_ = 0;
  int capacity_ = 0;
};

#include "globe/tile_files.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/errors/vrk_exception.h"

STileFiles gTileFiles;

namespace {

[[noreturn]] void readFailure(const std::string& path, const char* what) {
  VRK_RAISE_F(gMsgUnexpectedError, "Error while reading %s from %s", what, path.c_str());
}

}  // namespace

int addTexture(const std::string& name) {
  if (name.empty() || name == "null") return -1;
  int index = -1;
  if (findTexture(name, index)) return index;
  if (static_cast<int>(gTileFiles.textures.size()) + 1 >= STileFiles::kMaxTextures)
    VRK_RAISE("max textures exceeded during save", gMsgUnexpectedError);
  gTileFiles.textures.push_back(name);
  return static_cast<int>(gTileFiles.textures.size()) - 1;
}

bool findTexture(const std::string& name, int& index) {
  for (size_t i = 0; i < gTileFiles.textures.size(); ++i) {
    if (gTileFiles.textures[i] == name) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void readTileBytes(FILE* file, const std::string& path, void* out, size_t n, const char* what) {
  if (!file || std::fread(out, 1, n, file) != n) readFailure(path, what);
}

int32_t readTileInt32(FILE* file, const std::string& path, const char* what) {
  uint8_t b[4];
  readTileBytes(file, path, b, 4, what);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int16_t readTileInt16(FILE* file, const std::string& path, const char* what) {
  uint8_t b[2];
  readTileBytes(file, path, b, 2, what);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

float readTileFloat(FILE* file, const std::string& path, const char* what) {
  const int32_t bits = readTileInt32(file, path, what);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

std::string readTileLine(FILE* file, const std::string& path, const char* what) {
  if (!file) readFailure(path, what);
  std::string line;
  int c = std::fgetc(file);
  if (c == EOF) readFailure(path, what);
  while (c != EOF && c != '\n') {
    if (line.size() >= static_cast<size_t>(STileFiles::kLongestLine))
      VRK_RAISE_F(gMsgUnexpectedError, "Line longer than %d characters while reading %s from %s",
                  STileFiles::kLongestLine, what, path.c_str());
    line.push_back(static_cast<char>(c));
    c = std::fgetc(file);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::vector<long> parseTileIntegers(const std::string& line, size_t count, const std::string& path,
                                    const char* what) {
  std::vector<long> values;
  const char* p = line.c_str();
  while (values.size() < count) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) readFailure(path, what);
    values.push_back(value);
    p = end;
  }
  return values;
}

std::vector<double> parseTileReals(const std::string& line, size_t count, const std::string& path,
                                   const char* what) {
  std::vector<double> values;
  const char* p = line.c_str();
  while (values.size() < count) {
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p) readFailure(path, what);
    values.push_back(value);
    p = end;
  }
  return values;
}

void writeTileBytes(FILE* file, const std::string& path, const void* bytes, size_t n) {
  if (!file || std::fwrite(bytes, 1, n, file) != n)
    VRK_RAISE_F(gMsgUnexpectedError, "Error while writing %s", path.c_str());
}

void writeTileInt32(FILE* file, const std::string& path, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                        static_cast<uint8_t>(u >> 24)};
  writeTileBytes(file, path, b, 4);
}

void writeTileInt16(FILE* file, const std::string& path, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
  writeTileBytes(file, path, b, 2);
}

void writeTileFloat(FILE* file, const std::string& path, float value) {
  int32_t bits;
  std::memcpy(&bits, &value, 4);
  writeTileInt32(file, path, bits);
}

void writeTileText(FILE* file, const std::string& path, const std::string& text) {
  writeTileBytes(file, path, text.data(), text.size());
}

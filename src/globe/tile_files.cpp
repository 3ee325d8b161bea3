#include "globe/tile_files.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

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

void readTileLine(FILE* file, const std::string& path, const char* what, STileLine& line) {
  if (!file) readFailure(path, what);
  line.length = 0;
  flockfile(file);
  int c = getc_unlocked(file);
  while (c != EOF && c != '\n') {
    if (line.length >= static_cast<size_t>(STileFiles::kLongestLine)) {
      funlockfile(file);
      VRK_RAISE_F(gMsgUnexpectedError, "Line longer than %d characters while reading %s from %s",
                  STileFiles::kLongestLine, what, path.c_str());
    }
    line.text[line.length++] = static_cast<char>(c);
    c = getc_unlocked(file);
  }
  const bool empty = c == EOF && line.length == 0;
  funlockfile(file);
  if (empty) readFailure(path, what);
  if (line.length > 0 && line.text[line.length - 1] == '\r') --line.length;
  line.text[line.length] = '\0';
}

std::string readTileLine(FILE* file, const std::string& path, const char* what) {
  STileLine line;
  readTileLine(file, path, what, line);
  return std::string(line.text, line.length);
}

namespace {

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One number as strtol (base 10) or strtod reads it from p, the end of the
// text at `end`: from_chars where it reads the same, else the C reader
// itself (a plus sign, a hexadecimal or named number, a range error).
template <typename T>
bool readNumber(const char*& p, const char* end, T& value) {
  const char* s = p;
  while (s < end && isCSpace(*s)) ++s;
  const char* digits = s < end && *s == '-' ? s + 1 : s;
  const bool plain = digits < end && (isDigit(*digits) || (*digits == '.' && !std::is_integral_v<T>));
  if (plain) {
    const auto [next, error] = std::from_chars(s, end, value);
    if (error == std::errc() && (std::is_integral_v<T> || next == end || (*next != 'x' && *next != 'X'))) {
      p = next;
      return true;
    }
  }
  char* stop = nullptr;
  errno = 0;
  if constexpr (std::is_integral_v<T>)
    value = std::strtol(p, &stop, 10);
  else
    value = std::strtod(p, &stop);
  if (stop == p || (std::is_integral_v<T> && errno == ERANGE)) return false;
  p = stop;
  return true;
}

}  // namespace

void parseTileIntegers(const char* line, long* out, size_t count, const std::string& path, const char* what) {
  const char* p = line;
  const char* end = line + std::strlen(line);
  for (size_t i = 0; i < count; ++i)
    if (!readNumber(p, end, out[i])) readFailure(path, what);
}

void parseTileReals(const char* line, double* out, size_t count, const std::string& path, const char* what) {
  const char* p = line;
  const char* end = line + std::strlen(line);
  for (size_t i = 0; i < count; ++i)
    if (!readNumber(p, end, out[i])) readFailure(path, what);
}

bool parseTileTypeLine(const char* line, int& kind, int& cellsX, int& cellsZ) {
  // The common form, read by hand: numbers of at most nine digits cannot
  // overflow an int, so they read as sscanf reads them.
  const char* p = line;
  auto number = [&p](int& out) {
    while (isCSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int digits = 0, value = 0;
    for (; isDigit(*p) && digits < 10; ++p, ++digits)
      if (digits < 9) value = value * 10 + (*p - '0');
    if (digits == 0 || digits > 9) return false;
    out = negative ? -value : value;
    return true;
  };
  int k = 0, x = 0, z = 0;
  if (std::strncmp(p, "type:", 5) == 0) {
    p += 5;
    if (number(k) && *p++ == ':' && number(x) && *p++ == ',' && number(z)) {
      kind = k;
      cellsX = x;
      cellsZ = z;
      return true;
    }
  }
  return std::sscanf(line, "type:%d: %d,%d", &kind, &cellsX, &cellsZ) == 3;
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

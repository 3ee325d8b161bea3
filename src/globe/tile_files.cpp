#include "globe/tile_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/path.h"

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

void holdTileDescriptor(int fd, const std::string& path, STileBytes& bytes) {
  bytes.position = 0;
  bytes.held = false;
  struct stat status;
  if (::fstat(fd, &status) != 0) readFailure(path, "the file");
  // Room for one byte more than a plain file holds: a read that stops short
  // of the room at the file's size has met its end, and needs no empty read
  // after it to tell.
  const bool plain = S_ISREG(status.st_mode) && status.st_size >= 0;
  const size_t size = plain ? static_cast<size_t>(status.st_size) : 0;
  std::string& data = bytes.data;
  data.resize(plain ? size + 1 : std::max<size_t>(data.capacity(), 16384));
  size_t total = 0;
  for (;;) {
    if (total == data.size()) data.resize(2 * data.size());
    const ssize_t got = ::read(fd, data.data() + total, data.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readFailure(path, "the file");
    if (got == 0) break;
    total += static_cast<size_t>(got);
    if (plain && total >= size && total < data.size()) break;
  }
  data.resize(total);
  bytes.held = true;
}

CHalfTileFiles::CHalfTileFiles(std::string folder, std::string stem)
    : folder_(std::move(folder)), stem_(std::move(stem)), host_(platform::resolvePath(folder_)) {}

std::string CHalfTileFiles::DataName(const char* extension) const {
  std::string name;
  name.reserve(folder_.size() + stem_.size() + std::strlen(extension) + 1);
  return name.append(folder_).append(1, '\\').append(stem_).append(extension);
}

bool CHalfTileFiles::Hold(const char* extension, STileBytes& bytes) const {
  const std::string name = DataName(extension);
  if (gKegManager && gKegManager->contains(name.c_str())) {
    bytes.position = 0;
    bytes.held = false;
    if (!kegReadWholeFile("", name.c_str(), bytes.data)) return false;
    bytes.held = true;
    return true;
  }
  // The spelling given wins wherever it exists, so a file opened under it in
  // the folder found is the one the full look-up would find.
  // A folder that is not there fails the first open, and the full look-up
  // finds nothing either.
  std::string exact;
  exact.reserve(host_.size() + stem_.size() + std::strlen(extension) + 1);
  exact.append(host_).append(1, '/').append(stem_).append(extension);
  int fd = ::open(exact.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = ::open(platform::resolvePath(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct SCloser {
    int fd;
    ~SCloser() { ::close(fd); }
  } closer{fd};
  holdTileDescriptor(fd, name, bytes);
  return true;
}

void readTileBytes(STileSource source, const std::string& path, void* out, size_t n, const char* what) {
  if (STileBytes* held = source.held) {
    if (held->data.size() - held->position < n) readFailure(path, what);
    std::memcpy(out, held->data.data() + held->position, n);
    held->position += n;
    return;
  }
  if (!source.file || std::fread(out, 1, n, source.file) != n) readFailure(path, what);
}

int32_t readTileInt32(STileSource source, const std::string& path, const char* what) {
  uint8_t b[4];
  readTileBytes(source, path, b, 4, what);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int16_t readTileInt16(STileSource source, const std::string& path, const char* what) {
  uint8_t b[2];
  readTileBytes(source, path, b, 2, what);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

float readTileFloat(STileSource source, const std::string& path, const char* what) {
  const int32_t bits = readTileInt32(source, path, what);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

namespace {

[[noreturn]] void overlongLine(const std::string& path, const char* what) {
  VRK_RAISE_F(gMsgUnexpectedError, "Line longer than %d characters while reading %s from %s",
              STileFiles::kLongestLine, what, path.c_str());
}

// The next line of held bytes; false at their end.
bool heldLine(STileBytes& held, const std::string& path, const char* what, STileLine& line) {
  const size_t left = held.data.size() - held.position;
  if (left == 0) return false;
  const char* start = held.data.data() + held.position;
  const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
  const size_t length = newline ? static_cast<size_t>(newline - start) : left;
  if (length > static_cast<size_t>(STileFiles::kLongestLine)) overlongLine(path, what);
  std::memcpy(line.text, start, length);
  line.length = length;
  held.position += newline ? length + 1 : length;
  return true;
}

// The next line of an open file; false at its end.
bool fileLine(FILE* file, const std::string& path, const char* what, STileLine& line) {
  line.length = 0;
  flockfile(file);
  int c = getc_unlocked(file);
  while (c != EOF && c != '\n') {
    if (line.length >= static_cast<size_t>(STileFiles::kLongestLine)) {
      funlockfile(file);
      overlongLine(path, what);
    }
    line.text[line.length++] = static_cast<char>(c);
    c = getc_unlocked(file);
  }
  funlockfile(file);
  return c != EOF || line.length > 0;
}

}  // namespace

void readTileLine(STileSource source, const std::string& path, const char* what, STileLine& line) {
  if (!source) readFailure(path, what);
  const bool read = source.held ? heldLine(*source.held, path, what, line) : fileLine(source.file, path, what, line);
  if (!read) readFailure(path, what);
  if (line.length > 0 && line.text[line.length - 1] == '\r') --line.length;
  line.text[line.length] = '\0';
}

std::string readTileLine(STileSource source, const std::string& path, const char* what) {
  STileLine line;
  readTileLine(source, path, what, line);
  return std::string(line.text, line.length);
}

namespace {

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Appends a run of digits of zero-terminated text to `mantissa` (modulo
// 2^64), two at a time: a digit is never the text's last byte.
const char* readDigits(const char* s, uint64_t& mantissa) {
  while (isDigit(s[0]) && isDigit(s[1])) {
    mantissa = mantissa * 100 + static_cast<uint64_t>((s[0] - '0') * 10 + (s[1] - '0'));
    s += 2;
  }
  if (isDigit(*s)) mantissa = mantissa * 10 + static_cast<uint64_t>(*s++ - '0');
  return s;
}

// A plain decimal "-ddd.ddd" (no exponent) of at most 19 digits that make an
// integer of at most 2^53: both that integer and the power of ten (up to
// 10^19; powers up to 10^22 are exact) are exact doubles, so one division
// gives the correctly rounded value strtod gives. False, reading nothing,
// otherwise. The text ends in a zero byte, which stops every loop.
bool readShortDecimal(const char*& p, double& value) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                            1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const char* s = p;
  const bool negative = *s == '-';
  if (negative) ++s;
  // Up to 19 digits cannot overflow; beyond 15 the integer is checked.
  uint64_t mantissa = 0;
  const char* first = s;
  s = readDigits(s, mantissa);
  ptrdiff_t digits = s - first, fraction = 0;
  if (*s == '.') {
    const char* point = ++s;
    s = readDigits(s, mantissa);
    fraction = s - point;
    digits += fraction;
  }
  if (digits == 0 || digits > 19 || (digits > 15 && mantissa > (uint64_t{1} << 53))) return false;
  // An exponent or a hexadecimal form goes on beyond what was read here.
  if ((*s == 'e' || *s == 'E' || *s == 'x' || *s == 'X')) return false;
  const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  p = s;
  return true;
}

// One number as strtol (base 10) or strtod reads it from p, the end of the
// zero-terminated text at `end`: a short decimal or from_chars where they read the same,
// else the C reader itself (a plus sign, a hexadecimal or named number, a
// range error).
template <typename T>
bool readNumber(const char*& p, const char* end, T& value) {
  const char* s = p;
  while (s < end && isCSpace(*s)) ++s;
  if constexpr (!std::is_integral_v<T>) {
    if (readShortDecimal(s, value)) {
      p = s;
      return true;
    }
  }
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

namespace {

// The numbers of zero-terminated text ending at `end`. A zero byte before
// `end` ends the text as well: no number reads past one, nor does the space
// before a number.
template <typename T>
void parseNumbers(const char* line, const char* end, T* out, size_t count, const std::string& path, const char* what) {
  const char* p = line;
  for (size_t i = 0; i < count; ++i)
    if (!readNumber(p, end, out[i])) readFailure(path, what);
}

}  // namespace

void parseTileIntegers(const char* line, long* out, size_t count, const std::string& path, const char* what) {
  parseNumbers(line, line + std::strlen(line), out, count, path, what);
}

void parseTileReals(const char* line, double* out, size_t count, const std::string& path, const char* what) {
  parseNumbers(line, line + std::strlen(line), out, count, path, what);
}

void parseTileIntegers(const STileLine& line, long* out, size_t count, const std::string& path, const char* what) {
  parseNumbers(line.text, line.text + line.length, out, count, path, what);
}

void parseTileReals(const STileLine& line, double* out, size_t count, const std::string& path, const char* what) {
  parseNumbers(line.text, line.text + line.length, out, count, path, what);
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
  if (p[0] == 't' && p[1] == 'y' && p[2] == 'p' && p[3] == 'e' && p[4] == ':') {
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

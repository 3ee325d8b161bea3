#pragma once
// The state shared by the ground tiles while one half tile is read or written:
// the open altitude (.al2) and texture reference (.ref) files with their
// paths, the file form (1 text, 2 binary) and the half tile's texture list.
// The globe's half-tile reader and writer open and close the files; each tile
// reads and writes its own records through the helpers below. The reader
// takes each file whole into memory at once and the tiles parse their
// records from there; without held bytes they read the open file itself.
//
// Record layouts (all binary numbers little-endian):
// - .al2, altitude detail tiles: for x = 0..cellsX, cellsZ + 1 floats
//   (binary), or one line of cellsZ + 1 values "%f " (text);
// - .ref, every tile: its texture index, int32 (binary) or a line "%d"
//   (text); texture detail tiles then for x = 0..cellsX - 1, cellsZ int16
//   cell indices (binary) or one line of cellsZ values "%d " (text).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A whole file in memory and how far it has been read. The bytes keep their
// room from one half tile to the next.
struct STileBytes {
  std::string data;
  size_t position = 0;
  bool held = false;  // data holds the file being read
};

// Where records are read from: a file's held bytes, else the open file.
struct STileSource {
  STileSource(FILE* open) : file(open) {}
  STileSource(STileBytes& bytes) : held(&bytes) {}
  explicit operator bool() const { return held || file; }

  FILE* file = nullptr;
  STileBytes* held = nullptr;
};

struct STileFiles {
  static constexpr int kMaxTextures = 4096;
  static constexpr int kLongestLine = 511;

  FILE* altitudeFile = nullptr;
  std::string altitudePath;
  FILE* referenceFile = nullptr;
  std::string referencePath;
  int32_t format = 2;  // 1 text, 2 binary
  std::vector<std::string> textures;
  STileBytes altitudeBytes;
  STileBytes referenceBytes;
  STileBytes fileBytes;  // .typ, then .alt, each read by the globe itself

  bool Binary() const { return format == 2; }
  STileSource AltitudeSource() { return altitudeBytes.held ? STileSource(altitudeBytes) : STileSource(altitudeFile); }
  STileSource ReferenceSource() {
    return referenceBytes.held ? STileSource(referenceBytes) : STileSource(referenceFile);
  }
};
extern STileFiles gTileFiles;

// The half tile's texture list. addTexture gives -1 for "null" or an empty
// name, the index of a name already listed (case counts), else appends the
// name; when the list would reach 4096 names it throws
// "max textures exceeded during save".
int addTexture(const std::string& name);
// Reads the list from a .tex file, open or held: a count line, then one name
// a line. A count outside 0..4096, or a name that is empty, longer than 23
// characters or not confined to its folder refuses the whole list.
void loadTextureList(STileSource source, const std::string& path);
// Writes the list as a .tex file.
void saveTextureList(const std::string& path);
// True with its index when the name is listed.
bool findTexture(const std::string& name, int& index);

// Takes the rest of a file, open for reading as the descriptor `fd` (not
// closed here), into `bytes` (their room reused) and marks them held, to be
// read from the start; a failing read is an error naming the file.
void holdTileDescriptor(int fd, const std::string& path, STileBytes& bytes);

// The files of one half tile: a folder ("DATA\d150085") and the name they
// share ("g00"), each file with its own extension. The folder is found once,
// whatever its letter case, for all of them; each file is then opened under
// the name given in the folder found, and only a name not there in that
// spelling is looked up in full, so the file read is the one the whole data
// name leads to.
class CHalfTileFiles {
 public:
  CHalfTileFiles(std::string folder, std::string stem);
  // "DATA\d150085\g00.typ" for ".typ".
  std::string DataName(const char* extension) const;
  // Takes the file whole into `bytes` (their room reused) from the first
  // mounted archive that holds it, else from the disk; false when it cannot
  // be opened, an error naming it when it cannot be read.
  bool Hold(const char* extension, STileBytes& bytes) const;

 private:
  std::string folder_;
  std::string stem_;
  std::string host_;  // the folder's host path as the path layer finds it
};

// Lets go of held bytes when a scope ends, however it ends, keeping their room.
struct STileBytesRelease {
  STileBytes& bytes;
  ~STileBytesRelease() {
    bytes.held = false;
    bytes.position = 0;
  }
};

// Readers of the records; every short or malformed read throws an error
// naming the file.
// Reads exactly n bytes.
void readTileBytes(STileSource source, const std::string& path, void* out, size_t n, const char* what);
int32_t readTileInt32(STileSource source, const std::string& path, const char* what);
int16_t readTileInt16(STileSource source, const std::string& path, const char* what);
float readTileFloat(STileSource source, const std::string& path, const char* what);
// One text line without its end, in a buffer of its own (no allocation per
// line); longer than 511 characters, or no line at all, is an error. The text
// is zero-terminated; a zero byte inside the line ends it for the parsers.
struct STileLine {
  char text[STileFiles::kLongestLine + 1];
  size_t length = 0;
};
void readTileLine(STileSource source, const std::string& path, const char* what, STileLine& line);
std::string readTileLine(STileSource source, const std::string& path, const char* what);
// The first `count` numbers of a text line (more are ignored), read as strtol
// (base 10) and strtod read them; fewer numbers, or an integer beyond long,
// is an error.
void parseTileIntegers(const char* line, long* out, size_t count, const std::string& path, const char* what);
void parseTileReals(const char* line, double* out, size_t count, const std::string& path, const char* what);
// The same for a line as readTileLine gives it, without measuring it again.
void parseTileIntegers(const STileLine& line, long* out, size_t count, const std::string& path, const char* what);
void parseTileReals(const STileLine& line, double* out, size_t count, const std::string& path, const char* what);
// A tile type line "type:%d: %d,%d" as sscanf reads it; false when it does
// not hold all three numbers.
bool parseTileTypeLine(const char* line, int& kind, int& cellsX, int& cellsZ);

void writeTileBytes(FILE* file, const std::string& path, const void* bytes, size_t n);
void writeTileInt32(FILE* file, const std::string& path, int32_t value);
void writeTileInt16(FILE* file, const std::string& path, int16_t value);
void writeTileFloat(FILE* file, const std::string& path, float value);
void writeTileText(FILE* file, const std::string& path, const std::string& text);

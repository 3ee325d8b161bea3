/*
 * Opens, measures and reads plain data files, passing paths through platform::resolvePath first; a
 * null name or handle gives an empty result instead of a failure.
 */
#include "render/data_files.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/path.h"

namespace {

// A name that already holds a backslash keeps its own path: "art" and "a.raw" give "art\a.raw",
// but "maps\a.raw" stays as it is.
std::string joinPath(const char* folder, const char* name) {
  if (folder && *folder && !std::strchr(name, '\\')) return std::string(folder) + "\\" + name;
  return name;
}

}  // namespace

FILE* openDataFile(const char* folder, const char* name, const char* mode) {
  if (!name) return nullptr;
  return std::fopen(platform::resolvePath(joinPath(folder, name)).c_str(), mode);
}

void closeDataFile(FILE* file) {
  if (file) std::fclose(file);
}

int32_t dataFileSize(const char* path) {
  if (!path) return -1;
  struct stat info {};
  if (stat(platform::resolvePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  // Larger sizes are capped, so -1 stays the one negative answer.
  return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
}

bool archiveHasMember(const char*) { return false; }

bool archivesPreferred() { return false; }

size_t readDataBytes(FILE* file, void* out, size_t count) {
  if (!file || count == 0) return 0;
  return std::fread(out, 1, count, file);
}

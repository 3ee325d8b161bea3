#include "render/data_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// The data names use backslashes and any letter case; the disk does not.
// Each component is matched without regard to case against the folder's
// entries; a component that matches nothing is kept as written (so a new
// file is created with the case given).
std::string resolveOnDisk(const std::string& name) {
  std::string path;
  size_t start = 0;
  bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
  if (absolute) {
    path = "/";
    start = 1;
  }
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    std::string folder = path.empty() ? "." : path;
    std::string chosen = part;
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0) {
          chosen = entry->d_name;
          if (chosen == part) break;
        }
      }
      closedir(dir);
    }
    if (!path.empty() && path.back() != '/') path += '/';
    path += chosen;
  }
  return path;
}

std::string joinPath(const char* folder, const char* name) {
  if (folder && *folder && !std::strchr(name, '\\')) return std::string(folder) + "\\" + name;
  return name;
}

}  // namespace

FILE* openDataFile(const char* folder, const char* name, const char* mode) {
  if (!name) return nullptr;
  return std::fopen(resolveOnDisk(joinPath(folder, name)).c_str(), mode);
}

void closeDataFile(FILE* file) {
  if (file) std::fclose(file);
}

int32_t dataFileSize(const char* path) {
  if (!path) return -1;
  struct stat info {};
  if (stat(resolveOnDisk(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
}

bool archiveHasMember(const char*) { return false; }

bool archivesPreferred() { return false; }

size_t readDataBytes(FILE* file, void* out, size_t count) {
  if (!file || count == 0) return 0;
  return std::fread(out, 1, count, file);
}

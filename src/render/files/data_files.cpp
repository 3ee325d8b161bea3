/*
 * Thin wrappers over the archive file system that settle null names, paths and handles before
 * calling it.
 */
#include "render/files/data_files.h"

#include "foundation/archives/keg_manager.h"

#include <cstdint>

bool gArchivePreference = false;

FILE* openDataFile(const char* folder, const char* name, const char* mode) {
  if (!name) return nullptr;
  return kegOpen(folder, name, mode);
}

void closeDataFile(FILE* file) {
  if (file) kegClose(file);
}

int32_t dataFileSize(const char* path) {
  if (!path) return -1;
  return kegGetFileSize(nullptr, path);
}

// Answers false as well while no archive manager exists.
bool archiveHasMember(const char* path) { return path && gKegManager && gKegManager->contains(path); }

bool archivesPreferred() { return gArchivePreference; }

size_t readDataBytes(FILE* file, void* out, size_t count) {
  // A zero count returns before out is touched.
  if (!file || count == 0) return 0;
  return std::fread(out, 1, count, file);
}

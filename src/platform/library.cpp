#include "platform/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace platform {

std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".")
                                                  : path.substr(0, slash);
}

std::string libraryPath(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.empty() && path[0] == '/') return path;
  std::string folder = programFolder();
  if (folder.back() != '/') folder += '/';
  return folder + path;
}

LibraryHandle loadLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  return dlopen(libraryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* libraryEntry(LibraryHandle library, const char* entryName) {
  if (!library || !entryName) return nullptr;
  return dlsym(library, entryName);
}

void freeLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

}  // namespace platform

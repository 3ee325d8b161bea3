/*
 * Wraps the dynamic loader: libraryPath turns a name into a path, loadLibrary opens it, and
 * libraryEntry looks up symbols in the handle until freeLibrary drops it.
 */
#include "platform/library.h"

#include "platform/path.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace platform {

std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return ".";
  // readlink adds no terminator, so the length bounds the string.
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".")
                                                  : path.substr(0, slash);
}

std::string libraryPath(const std::string& name) {
  // Names are matched without letter case, as every other data name is.
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return resolvePath(name);
  return resolvePath(name, programFolder());
}

LibraryHandle loadLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL keeps
  // the library's symbols out of later libraries' lookups.
  return dlopen(libraryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string libraryError() {
  // Reading the error clears it, so a second call gives "".
  const char* text = dlerror();
  return text ? text : "";
}

void* libraryEntry(LibraryHandle library, const char* entryName) {
  if (!library || !entryName) return nullptr;
  return dlsym(library, entryName);
}

void freeLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

}  // namespace platform

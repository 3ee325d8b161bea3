/*
 * Puts a main file name on a list without testing it, then probes for companions by opening and
 * closing each candidate; addArtFiles supplies the folder and extensions.
 */
#include "render/files/art_files.h"

#include <string>

#include "foundation/archives/keg_manager.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"

namespace {

// name with its extension replaced (or added when it has none).
std::string withReplacedExtension(const char* name, const char* extension) {
  std::string text(name);
  const size_t dot = text.find_last_of('.');
  const size_t slash = text.find_last_of("\\/");
  // A dot before the last slash belongs to a folder: "a.b\road" with ACT becomes "a.b\road.ACT",
  // while "road.raw" becomes "road.ACT".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) text.resize(dot);
  return text + "." + extension;
}

}  // namespace

void addFileWithCompanions(const char* folder, const char* name, const char* const* extensions, int count,
                           StringList& files) {
  const std::string prefix = std::string(folder) + "\\";
  files.add(new VRKStr((prefix + name).c_str()));
  for (int i = 0; i < count; ++i) {
    const std::string companion = withReplacedExtension(name, extensions[i]);
    FILE* file = kegOpen(folder, companion.c_str(), "rt");
    if (!file) continue;
    // Opening served only as the existence test, so the handle goes back before the name is added.
    kegClose(file);
    files.add(new VRKStr((prefix + companion).c_str()));
  }
}

void addArtFiles(const char* name, StringList& files) {
  static const char* const kExtensions[] = {"ACT", "AAI", "OPA"};
  addFileWithCompanions("art", name, kExtensions, 3, files);
}

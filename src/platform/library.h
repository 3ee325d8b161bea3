#pragma once
// Run-time loading of shared libraries (the renderer library, add-ons).
// A library is always loaded by an absolute path: a relative name is taken
// from the program's own folder, never looked up through the loader's
// search path, so a library of the same name elsewhere is never picked up.
#include <string>

namespace platform {

using LibraryHandle = void*;

// The folder of the running program, without a trailing separator.
std::string programFolder();

// The absolute path a library name stands for: absolute names unchanged,
// others joined to programFolder() (backslashes read as separators).
std::string libraryPath(const std::string& name);

// Null when the library cannot be loaded.
LibraryHandle loadLibrary(const std::string& name);
// Why the last loadLibrary failed, as the loader tells it ("" when it gave
// no reason).
std::string libraryError();
// Null when the library has no such entry.
void* libraryEntry(LibraryHandle library, const char* entryName);
void freeLibrary(LibraryHandle library);

}  // namespace platform

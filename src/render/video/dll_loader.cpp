/*
 * Forwards to the platform's library calls; loadDLL alone checks its argument and answers a null
 * name with null.
 */
#include "render/video/dll_loader.h"

#include "platform/library.h"

void* loadDLL(const char* fileName) { return fileName ? platform::loadLibrary(fileName) : nullptr; }

void* getDLLProcAddress(void* module, const char* entryName) {
  return platform::libraryEntry(module, entryName);
}

void freeDLL(void* module) { platform::freeLibrary(module); }

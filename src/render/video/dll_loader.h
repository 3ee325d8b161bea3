#pragma once
// The one place through which the engine loads, resolves and frees
// libraries. A name is resolved against the program's folder, never through
// the system's library search path.

void* loadDLL(const char* fileName);
void* getDLLProcAddress(void* module, const char* entryName);
void freeDLL(void* module);

#pragma once
// Whole files in memory for the polygon readers and writers: readers check
// every size against the bytes really there, and writers replace the target
// only when all was written.
#include <string>

// The bytes of "folder\name" through the archive file system (the name alone
// for an empty folder); false when nothing has the name.
bool readWholeFile(const char* folder, const char* name, std::string& bytes);
// Writes "folder\name" on disk through a temporary file; false on failure.
bool writeWholeFile(const char* folder, const char* name, const std::string& bytes);
// Text in the runtime's text mode: every line feed written as CR LF.
std::string withCrLf(const std::string& text);

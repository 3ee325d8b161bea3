#pragma once
// Whole files written by the polygon writers: the target is replaced only
// when all was written (the readers take files whole with kegReadWholeFile).
#include <string>

// Writes "folder\name" on disk through a temporary file; false on failure.
bool writeWholeFile(const char* folder, const char* name, const std::string& bytes);
// Text in the runtime's text mode: every line feed written as CR LF.
std::string withCrLf(const std::string& text);

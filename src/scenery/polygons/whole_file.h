#pragma once
// Whole files written by the polygon writers: the target is replaced only
// when all was written (the readers take files whole with kegReadWholeFile).
#include <cstdint>
#include <string>

#include "foundation/streams/tag.h"

class CStreamableObject;

// Writes "folder\name" on disk through a temporary file; false on failure.
bool writeWholeFile(const char* folder, const char* name, const std::string& bytes);
// Text in the runtime's text mode: every line feed written as CR LF.
std::string withCrLf(const std::string& text);
// The object written as a tagged stream (with its comments, in the given
// form) and the file "folder\\name" replaced by it; false on failure.
// The bytes writeObjectFile would put in the file; false when they could not
// all be kept.
bool writeObjectBytes(CStreamableObject& object, STag streamTag, bool comments, int32_t mode, std::string& bytes);
bool writeObjectFile(const char* folder, const char* name, CStreamableObject& object, STag streamTag,
                     bool comments, int32_t mode);

// Names the file being read, for the errors of its content, while it is read.
class CSourceNameScope {
public:
    CSourceNameScope(std::string& slot, std::string name) : mSlot(slot) { mSlot = std::move(name); }
    ~CSourceNameScope() { mSlot.clear(); }
    CSourceNameScope(const CSourceNameScope&) = delete;
    CSourceNameScope& operator=(const CSourceNameScope&) = delete;

private:
    std::string& mSlot;
};

#pragma once
// Errors of sound files go to the error stream, one line for each file name
// ("name: text"): a sound or a piece of music asked for every frame would
// otherwise flood it.
#include <string>

namespace MURO {

// Writes the line unless one was written for the name before (name may be
// null or empty: the text alone, once).
void reportSoundErrorOnce(const char* name, const std::string& text);

} // namespace MURO

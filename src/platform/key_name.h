#pragma once
// The name the system gives a key, by its set-1 scan code (the stand-in for
// the Windows key-name text): SDL's name of the key at that position, without
// telling left and right keys apart ("Shift", not "Left Shift").
#include <string>

namespace platform {

// Empty for a scan code no key has.
std::string keyNameText(int scanCode, bool extended);

}  // namespace platform

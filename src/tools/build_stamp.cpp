/*
 * Gives the compile date and time of this source file.
 */
#include "tools/build_stamp.h"

namespace tools {

const char* toolBuildDate() { return __DATE__; }
const char* toolBuildTime() { return __TIME__; }

}  // namespace tools

// Feeds arbitrary text to the texture-combining response file parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "models/shape/shape_operations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    STextureResponse response;
    if (parseTextureResponse(std::string(reinterpret_cast<const char*>(data), size), response)) {
        // A parsed file always has a combined size that can divide.
        if (response.width == 0.0f || response.height == 0.0f) __builtin_trap();
    }
    return 0;
}

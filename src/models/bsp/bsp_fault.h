#pragma once
// What a BSP file reader found wrong, before the model that reads the file
// names the file in the error it raises.
#include <cstdint>

struct SBSPFault {
    const char* fault;
};

class CStream;

// Reads `count` little-endian int32 words; a short read is the fault given.
void readBSPWords(CStream& stream, int32_t* out, int32_t count, const char* fault);

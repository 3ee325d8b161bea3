#pragma once
// The reader of RIFF WAVE files with uncompressed PCM data. Files may be
// archive members: both functions work from the member's start offset in an
// already open file.
#include <cstdint>
#include <cstdio>

namespace MURO {

inline constexpr int kWaveOk = 0;
inline constexpr int kWaveFormatError = 1;
inline constexpr int kWaveReadError = -1;

struct SWaveHeader {
    int32_t bits = 0;      // 8 or 16
    int32_t isSigned = 0;  // 0 for 8-bit data, 1 for 16-bit data
    int32_t frames = 0;
    int32_t bytes = 0;       // the data chunk's size
    int32_t dataOffset = 0;  // from the member start to the first sample
    int32_t rate = 0;        // Hz, all 32 bits of the file's value
};

// Validates the header and finds the data: kWaveOk, kWaveFormatError or
// kWaveReadError (a seek or read failed). On an error the file is closed and
// the caller must not close it again. The format errors that have a text are
// written to the error stream, once for each file name (name may be null).
int readWaveHeader(FILE* file, int32_t memberStart, SWaveHeader& header, const char* name = nullptr);

// Reads the frames (one byte each for 8 bits, two for 16) into destination and
// makes them signed: 128 is taken from every 8-bit sample, 0x8000 from every
// 16-bit one that is not signed yet. False when the seek or the read fails.
bool readWaveData(FILE* file, int32_t memberStart, int32_t dataOffset, int32_t bits, int32_t isSigned,
    int32_t frames, void* destination);

} // namespace MURO

#pragma once
// The archive checksum: CRC-32 with the polynomial 0x04C11DB7, the register
// starting at 0xFFFFFFFF, bits taken most significant first, no reflection
// and no final XOR (the parameter set known as CRC-32/MPEG-2; "123456789"
// gives 0x0376E6E7). Files are read in blocks of 64 KiB.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace casklook {

inline constexpr uint32_t kCrcInitial = 0xFFFFFFFFu;
inline constexpr size_t kCrcBlockSize = 65536;

// Runs the register over `length` bytes, starting from `crc`.
uint32_t updateCRC(const void* buffer, size_t length, uint32_t crc);

// The CRC of `length` bytes read from the file's current position, from
// kCrcInitial. A read that comes up short ends the run: `complete`, when
// given, tells whether every byte was read.
uint32_t crcOfOpenFile(FILE* file, int64_t length, bool* complete = nullptr);

// The CRC of a file (a host path) from byte `start` to its end; `complete`
// is false when the file cannot be opened or read through.
uint32_t crcOfFileFrom(const std::string& path, int64_t start, bool* complete = nullptr);

}  // namespace casklook

#pragma once
// Byte order of file and packet fields: swaps for the big-endian ones, loads
// and stores for the little-endian ones (the first byte the least
// significant), whatever the host's own order.
#include <bit>
#include <cstdint>

// Reverses the four bytes of *value in place (the first becomes the last).
void swapBytes32(uint32_t* value);
void swapBytes32(int32_t* value);

// Exchanges the two bytes of *value in place.
void swapBytes16(uint16_t* value);
void swapBytes16(int16_t* value);

inline uint16_t loadLE16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t loadLE32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline uint64_t loadLE64(const uint8_t* bytes)
{
    return static_cast<uint64_t>(loadLE32(bytes)) | (static_cast<uint64_t>(loadLE32(bytes + 4)) << 32);
}

// An IEEE double stored as 8 little-endian bytes.
inline double loadLEDouble(const uint8_t* bytes)
{
    return std::bit_cast<double>(loadLE64(bytes));
}

inline void storeLE16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

inline void storeBE16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

inline void storeLE32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void storeLE64(uint8_t* out, uint64_t value)
{
    storeLE32(out, static_cast<uint32_t>(value));
    storeLE32(out + 4, static_cast<uint32_t>(value >> 32));
}

inline void storeLEDouble(uint8_t* out, double value)
{
    storeLE64(out, std::bit_cast<uint64_t>(value));
}

#pragma once
// Hand-made UI bitmaps for the shell's tests.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

inline void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A BMP with a 40-byte info header, the masks and colour table (0x00RRGGBB
// words) as given, and the rows (already padded) at the file header's offset.
inline std::vector<uint8_t> makeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                    const std::vector<uint32_t>& masks, const std::vector<uint32_t>& table,
                                    const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> bytes(54 + masks.size() * 4 + table.size() * 4);
    bytes[0] = 'B', bytes[1] = 'M';
    put32(bytes, 10, static_cast<uint32_t>(bytes.size()));
    put32(bytes, 14, 40);
    put32(bytes, 18, static_cast<uint32_t>(width));
    put32(bytes, 22, static_cast<uint32_t>(height));
    put16(bytes, 26, 1);
    put16(bytes, 28, bits);
    put32(bytes, 30, compression);
    put32(bytes, 46, static_cast<uint32_t>(table.size()));
    size_t at = 54;
    for (uint32_t m : masks) put32(bytes, at, m), at += 4;
    for (uint32_t c : table) put32(bytes, at, c), at += 4;
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The bytes of a file; none when it cannot be read.
inline std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Whether a shell command (a netpbm converter, say) ran and succeeded.
inline bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace test_support

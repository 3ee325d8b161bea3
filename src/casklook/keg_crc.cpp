/*
 * Computes the archive checksum over memory, an open file or the tail of a file. The lookup tables
 * are built at compile time, updateCRC carries the register through them, and the file functions
 * feed it block by block. Since the register is passed in and returned, data split into pieces
 * gives the same result as one run.
 */
#include "casklook/keg_crc.h"

#include "casklook/file_info.h"

#include "foundation/archives/keg_support.h"

#include <array>
#include <vector>

namespace casklook {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// kTables[0][b] is the register after eight shifts from the top byte b: XORing
// a byte into the top of the register and shifting eight times equals one
// lookup. kTables[k][b] carries the same byte k bytes further, so that eight
// bytes take eight independent lookups instead of eight dependent ones.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables makeTables()
{
    CrcTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ kPolynomial : crc << 1;
        tables[0][byte] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint32_t previous = tables[k - 1][byte];
            // Appends one zero byte to the previous table's entry: its top byte goes through table
            // 0, the rest moves up. For byte 1, table 0 holds 0x04C11DB7, so table 1 gets
            // 0xC11DB700 XOR tables[0][4], which is 0xD219C1DC.
            tables[k][byte] = (previous << 8) ^ tables[0][previous >> 24];
        }
    return tables;
}

constexpr CrcTables kTables = makeTables();

}  // namespace

uint32_t updateCRC(const void* buffer, size_t length, uint32_t crc)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const auto& t = kTables;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const uint8_t* b = bytes + i;
        crc ^= (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
        // b[0] has seven bytes behind it in this round and so uses table 7; b[7] has none and uses
        // table 0.
        crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF] ^
              t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
    }
    // Takes the up to seven bytes left over: 13 bytes are one round of eight and five steps here.
    for (; i < length; ++i) crc = (crc << 8) ^ t[0][((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

uint32_t crcOfOpenFile(FILE* file, int64_t length, bool* complete)
{
    uint32_t crc = kCrcInitial;
    bool whole = true;
    std::vector<uint8_t> block(kCrcBlockSize);
    while (length > 0) {
        size_t want = length < static_cast<int64_t>(kCrcBlockSize) ? static_cast<size_t>(length) : kCrcBlockSize;
        size_t got = std::fread(block.data(), 1, want, file);
        crc = updateCRC(block.data(), got, crc);
        if (got != want) {
            whole = false;
            break;
        }
        length -= static_cast<int64_t>(got);
    }
    if (complete != nullptr) *complete = whole;
    return crc;
}

uint32_t crcOfFileFrom(const std::string& path, int64_t start, bool* complete)
{
    // Set first so that each early return reports failure; only crcOfOpenFile can turn it true. A
    // start equal to the size is valid: once the file opens, no byte is read and the result is
    // kCrcInitial with complete true.
    if (complete != nullptr) *complete = false;
    int64_t size = fileLength("", path);
    if (size < 0 || start < 0 || start > size) return kCrcInitial;
    FILE* file = kegOpenDisk(path.c_str(), "rb");
    if (file == nullptr) return kCrcInitial;
    uint32_t crc = kCrcInitial;
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) == 0) crc = crcOfOpenFile(file, size - start, complete);
    std::fclose(file);
    return crc;
}

}  // namespace casklook

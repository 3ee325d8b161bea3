#include "casklook/keg_crc.h"

#include "casklook/file_info.h"

#include "foundation/keg_support.h"

#include <array>
#include <vector>

namespace casklook {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// The register after eight shifts from each possible top byte: XORing a byte
// into the top of the register and shifting eight times equals one lookup.
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ kPolynomial : crc << 1;
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t updateCRC(const void* buffer, size_t length, uint32_t crc)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ kTable[((crc >> 24) ^ bytes[i]) & 0xFF];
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

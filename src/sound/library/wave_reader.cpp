/*
 * Reads a RIFF/WAVE sound that may lie inside a larger file, starting at a given member offset.
 * readWaveHeader walks the chunks to the format and then the data chunk, checks them and fills in
 * the header; readWaveData then takes those values, loads the samples and turns them into signed
 * ones. Offsets in the header count from the member start, so both calls need the same
 * memberStart.
 */
#include "sound/library/wave_reader.h"

#include <cstring>
#include <string>

#include "sound/library/error_report.h"

namespace MURO {

namespace {

uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void reportOnce(const char* name, const std::string& text) { reportSoundErrorOnce(name, text); }

// The format may use up to two unsigned values; text beyond 159 characters is cut off.
std::string formatText(const char* format, unsigned a, unsigned b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Reads at offsets relative to the member start. It does not own the file and never closes it.
class CWaveWalk {
public:
    CWaveWalk(FILE* file, int64_t start) : mFile(file), mStart(start) {}

    bool seek(int64_t offset) { return std::fseek(mFile, static_cast<long>(mStart + offset), SEEK_SET) == 0; }
    bool read(void* to, size_t count) { return std::fread(to, 1, count, mFile) == count; }
    // Bytes of the file from the member start; -1 when unknown.
    int64_t fileBytes()
    {
        // Leaves the file position at the end, so a seek must come before the next read.
        if (std::fseek(mFile, 0, SEEK_END) != 0) return -1;
        const long end = std::ftell(mFile);
        return end < 0 ? -1 : static_cast<int64_t>(end) - mStart;
    }

private:
    FILE* mFile;
    int64_t mStart;
};

// The next chunk's offset: its header, its bytes and the pad byte that keeps
// chunks on even offsets.
int64_t nextChunk(int64_t offset, uint32_t size) { return offset + 8 + size + (size & 1u); }

} // namespace

int readWaveHeader(FILE* file, int32_t memberStart, SWaveHeader& header, const char* name)
{
    // Each failure after the null test closes the file, so the caller must not use it again. On
    // success it stays open for readWaveData.
    const auto fail = [file](int code) {
        std::fclose(file);
        return code;
    };
    if (!file) return kWaveReadError;
    if (memberStart < 0) return fail(kWaveReadError);
    CWaveWalk walk(file, memberStart);
    const int64_t fileBytes = walk.fileBytes();
    if (fileBytes < 0) return fail(kWaveReadError);

    unsigned char riff[12];
    if (!walk.seek(0) || !walk.read(riff, 8)) return fail(kWaveReadError);
    if (std::memcmp(riff, "RIFF", 4) != 0) return fail(kWaveFormatError);
    // The RIFF size leaves out its own 8-byte chunk header, hence the 8. Both chunk walks stop
    // here, even if the file goes on with other data.
    const int64_t endLimit = static_cast<int64_t>(le32(riff + 4)) + 8;
    if (!walk.read(riff + 8, 4)) return fail(kWaveReadError);
    if (std::memcmp(riff + 8, "WAVE", 4) != 0) return fail(kWaveFormatError);

    // Walk to the format chunk.
    int64_t offset = 12;
    unsigned char chunk[8];
    for (;;) {
        if (offset + 8 > endLimit) return fail(kWaveFormatError);
        if (!walk.seek(offset) || !walk.read(chunk, 8)) return fail(kWaveReadError);
        // The format must come first, since the data cannot be interpreted without it.
        if (std::memcmp(chunk, "data", 4) == 0) return fail(kWaveFormatError);
        // Three letters are compared, so the fourth byte of the name may be anything.
        if (std::memcmp(chunk, "fmt", 3) == 0) break;
        offset = nextChunk(offset, le32(chunk + 4));
    }
    const uint32_t formatSize = le32(chunk + 4);
    if (formatSize < 10) return fail(kWaveFormatError);
    unsigned char format[10];
    if (!walk.read(format, sizeof format)) return fail(kWaveReadError);
    const uint16_t tag = le16(format);
    const uint16_t channels = le16(format + 2);
    const uint32_t rate = le32(format + 4);
    // Ten bytes hold only the low half of the byte rate.
    const uint32_t bytesPerSecond = le16(format + 8);
    if (tag != 1) {
        reportOnce(name, formatText("Invalid \"fmt\" chunk tag: %04X  (Must be 0001h = Pulse Code Modulation)", tag));
        return fail(kWaveFormatError);
    }
    if (channels != 1 && channels != 2) {
        reportOnce(name, formatText("Invalid number of channels: %u  (must be 1 or 2)", channels));
        return fail(kWaveFormatError);
    }
    // A rate of 0 would make every duration infinite.
    if (rate == 0) return fail(kWaveFormatError);
    // The sample size is not read: the byte rate's low 16 bits tell 8-bit
    // from 16-bit data.
    const uint32_t low = bytesPerSecond;
    // At 44100 Hz mono, 16-bit data has 88200 bytes a second, whose low half is 22664. That
    // differs from the 8-bit value 44100 and matches the second test. Other sizes, such as 24
    // bits, match neither.
    int32_t bits = 0;
    if (low == ((rate * channels) & 0xFFFFu))
        bits = 8;
    else if (low == ((rate * channels * 2u) & 0xFFFFu))
        bits = 16;
    else {
        reportOnce(name, formatText("Invalid bytes/sec value: %u (%04Xh)", bytesPerSecond, bytesPerSecond));
        return fail(kWaveFormatError);
    }

    // Walk on to the data chunk.
    offset = nextChunk(offset, formatSize);
    for (;;) {
        if (offset + 8 > endLimit) return fail(kWaveFormatError);
        if (!walk.seek(offset) || !walk.read(chunk, 8)) return fail(kWaveReadError);
        if (std::memcmp(chunk, "data", 4) == 0) break;
        offset = nextChunk(offset, le32(chunk + 4));
    }
    // Only mono samples are played.
    if (channels != 1) return fail(kWaveFormatError);
    const uint32_t dataBytes = le32(chunk + 4);
    // A size beyond the file's end is found before anything is allocated.
    if (static_cast<int64_t>(dataBytes) > fileBytes - (offset + 8) || dataBytes > INT32_MAX)
        return fail(kWaveFormatError);
    // The header holds signed 32-bit numbers; this and the size test above keep the casts below in
    // range.
    if (rate > INT32_MAX) return fail(kWaveFormatError);

    // Filled in after the last check, so a failed call leaves the header as it was.
    header.bits = bits;
    header.isSigned = bits == 16 ? 1 : 0;
    // An odd last byte of 16-bit data is not counted: 7 bytes give 3 frames, while bytes stays 7.
    header.frames = static_cast<int32_t>(dataBytes / (bits == 16 ? 2u : 1u));
    header.bytes = static_cast<int32_t>(dataBytes);
    header.dataOffset = static_cast<int32_t>(offset + 8);
    header.rate = static_cast<int32_t>(rate);
    return kWaveOk;
}

bool readWaveData(FILE* file, int32_t memberStart, int32_t dataOffset, int32_t bits, int32_t isSigned,
    int32_t frames, void* destination)
{
    if (!file || !destination || frames < 0 || (bits != 8 && bits != 16)) return false;
    if (std::fseek(file, static_cast<long>(static_cast<int64_t>(memberStart) + dataOffset), SEEK_SET) != 0)
        return false;
    // The destination must have room for this many bytes. A short read returns false with the
    // buffer partly filled and unconverted, and the file is left open.
    const size_t count = static_cast<size_t>(frames) * (bits == 16 ? 2u : 1u);
    if (std::fread(destination, 1, count, file) != count) return false;
    if (bits == 8) {
        auto* bytes = static_cast<unsigned char*>(destination);
        // Moves the midpoint from 128 to 0: byte 0 becomes -128, 128 becomes 0 and 255 becomes
        // 127.
        for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(bytes[i] - 128u);
    } else if (!isSigned) {
        auto* bytes = static_cast<unsigned char*>(destination);
        // Little-endian words: taking 0x8000 flips the high byte's top bit.
        for (size_t i = 1; i < count; i += 2) bytes[i] = static_cast<unsigned char>(bytes[i] ^ 0x80u);
    }
    return true;
}

} // namespace MURO

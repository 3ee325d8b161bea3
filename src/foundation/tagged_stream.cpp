/*
 * Converts basic values (strings, tags, characters and numbers) to and from a text or binary
 * stream, on top of line and byte primitives it calls but does not define. Each writer checks
 * IsText and passes on either a text line or little-endian bytes; the reader of the same name
 * makes the same choice, so both sides must agree on mode, type and order. ReadNextTag drives
 * loading by passing each tag line to the object's ReadTag, which reads the value from this same
 * stream. Text readers, the tag search and WriteTag all reuse mLine, so each overwrites what the
 * one before left there.
 */
#include "foundation/tagged_stream.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "foundation/message_lookup.h"
#include "foundation/sender.h"
#include "foundation/stream_number.h"
#include "foundation/streamable_object.h"
#include "foundation/vrk_exception.h"
#include "foundation/vrk_str.h"

namespace {

constexpr const char* kSourceFile = "core/STREAMIO";

// ReadNextTag sends the idle notification on every 101st call, counted over
// all streams, so that the windows stay alive during long loads.
int gReadNextTagCalls = 0;
// The count is raised before the comparison, so 100 calls pass quietly and the next one sends and
// starts again from 0.
constexpr int kIdleEveryCalls = 101;

// Shifting makes the result independent of the machine's byte order: 0x12345678 with size 4 is
// stored as 78 56 34 12. The size must not exceed 8, the width of the value.
void storeLittleEndian(unsigned char* out, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The tag whose four characters stand at `chars` (a NUL among them stays).
STag tagFromChars(const char* chars)
{
    // The first character lands in the highest byte, so "abcd" becomes 0x61626364. Going through
    // uint8_t keeps a character above 127 from being sign-extended and spilling ones into the
    // other bytes.
    return STag((static_cast<uint32_t>(static_cast<uint8_t>(chars[0])) << 24)
        | (static_cast<uint32_t>(static_cast<uint8_t>(chars[1])) << 16)
        | (static_cast<uint32_t>(static_cast<uint8_t>(chars[2])) << 8)
        | static_cast<uint32_t>(static_cast<uint8_t>(chars[3])));
}

// The inverse of storeLittleEndian: 78 56 34 12 gives 0x12345678. Each byte is widened to 64 bits
// before the shift, since the shift can reach 56 places.
uint64_t loadLittleEndian(const unsigned char* in, int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

} // namespace

CStream::CStream(STag streamTag, bool writeComments, int32_t mode)
    : mStreamTag(streamTag)
    , mWriteComments(writeComments)
    , mMode(mode)
{
}

CStream::~CStream() = default;

int32_t CStream::GetPosition()
{
    return mPosition;
}

// Holds the position between 0 and mLength; the upper end goes through SeekToEnd and a negative
// position becomes 0.
void CStream::Seek(int32_t position)
{
    if (position > mLength) {
        SeekToEnd();
        return;
    }
    mPosition = position < 0 ? 0 : position;
}

void CStream::Rewind()
{
    mPosition = 0;
}

void CStream::SeekToEnd()
{
    mPosition = mLength;
}

int32_t CStream::GetLength()
{
    return mLength;
}

void CStream::Reset()
{
    Rewind();
}

bool CStream::AtEnd()
{
    return mPosition >= mLength;
}

// Only text streams written with comments are indented. The cap applies to the result and not to
// mIndent, so Indent and Unindent still pair up at greater depths.
int CStream::IndentTabs() const
{
    if (!IsText() || !mWriteComments) {
        return 0;
    }
    return mIndent > kMaxIndentTabs ? kMaxIndentTabs : mIndent;
}

// ---------------------------------------------------------------- writers

int CStream::WriteString(const VRKStr& value)
{
    // The text as one line, or the text and its NUL.
    return WriteLine(value.getText());
}

int CStream::WriteTagValue(STag value)
{
    const char* text = value.getText();
    if (IsText()) {
        return WriteLine(text);
    }
    // Always the four bytes the reader takes, so that a tag value shorter
    // than four characters keeps the stream in step.
    return WriteBytes(text, 4);
}

// In text the character becomes a line of its own, which for NUL is an empty line; in binary it is
// a single byte.
int CStream::WriteChar(char value)
{
    if (IsText()) {
        char line[2] = { value, '\0' };
        return WriteLine(line);
    }
    return WriteBytes(&value, 1);
}

int CStream::WriteDouble(double value)
{
    if (IsText()) {
        char text[kStreamDoubleTextSize];
        formatStreamDouble(value, text);
        return WriteLine(text);
    }
    // memcpy gives the bit pattern without breaking the aliasing rules, and ReadDouble rebuilds
    // the same bits, so the binary form loses no precision.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    storeLittleEndian(bytes, bits, 8);
    return WriteBytes(bytes, 8);
}

// As text a float is widened and formatted by WriteDouble; in binary it keeps its own 4 bytes and
// must be read back with ReadFloat.
int CStream::WriteFloat(float value)
{
    if (IsText()) {
        return WriteDouble(static_cast<double>(value));
    }
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[4];
    storeLittleEndian(bytes, bits, 4);
    return WriteBytes(bytes, 4);
}

int CStream::WriteLong(int32_t value)
{
    return WriteInt(value);
}

int CStream::WriteInt(int32_t value)
{
    if (IsText()) {
        // Eleven characters suffice for "-2147483648". One place is held back from to_chars
        // because it does not terminate what it writes.
        char text[16];
        auto result = std::to_chars(text, text + sizeof text - 1, value);
        *result.ptr = '\0';
        return WriteLine(text);
    }
    unsigned char bytes[4];
    storeLittleEndian(bytes, static_cast<uint32_t>(value), 4);
    return WriteBytes(bytes, 4);
}

int CStream::WriteTo(CStream&)
{
    return 0;
}

// The line is built in mLine, so the last line read is gone afterwards. The limit passed to
// snprintf includes the NUL, which leaves at most kMaxWrittenLine characters; a longer comment is
// cut there.
int CStream::WriteTag(STag tag, const char* comment)
{
    const char* text = tag.getText();
    if (mWriteComments && comment) {
        std::snprintf(mLine, kMaxWrittenLine + 1, "<%s> %s", text, comment);
    } else {
        std::snprintf(mLine, kMaxWrittenLine + 1, "<%s>", text);
    }
    return WriteLine(mLine);
}

// ---------------------------------------------------------------- readers

int CStream::ReadString(VRKStr& value)
{
    if (!ReadLine(mLine, kLineCapacity)) {
        return 0;
    }
    // Both forms replace the string: the binary line is the bytes before the
    // NUL (or before the end of the stream).
    value.assign(mLine);
    return 1;
}

int CStream::ReadTagValue(STag& value)
{
    // Five zeroed bytes for at most four characters: a short tag is padded with NULs, and
    // tagFromChars always finds four characters to read.
    char text[5] = {};
    if (IsText()) {
        if (ReadLine(mLine, kLineCapacity)) {
            std::strncpy(text, mLine, 4);
        }
    } else {
        int32_t count = 4;
        ReadBytes(text, count);
    }
    value = tagFromChars(text);
    return 1;
}

int CStream::ReadChar(char& value)
{
    if (IsText()) {
        value = ReadLine(mLine, kLineCapacity) ? mLine[0] : '\0';
        return 1;
    }
    // With nothing left to read, the byte keeps its starting value NUL, matching the text form
    // without a line.
    int32_t count = 1;
    char byte = '\0';
    ReadBytes(&byte, count);
    value = byte;
    return 1;
}

int CStream::ReadDouble(double& value)
{
    if (IsText()) {
        value = ReadLine(mLine, kLineCapacity) ? streamToDouble(mLine) : 0.0;
        return 1;
    }
    // A stream cut inside the number leaves the missing bytes 0.
    unsigned char bytes[8] = {};
    // ReadBytes lowers the count when fewer bytes remain, but the count is not looked at here, so
    // the result is 1 in either case.
    int32_t count = 8;
    ReadBytes(bytes, count);
    uint64_t bits = loadLittleEndian(bytes, 8);
    std::memcpy(&value, &bits, sizeof value);
    return 1;
}

int CStream::ReadFloat(float& value)
{
    if (IsText()) {
        value = ReadLine(mLine, kLineCapacity) ? static_cast<float>(streamToDouble(mLine)) : 0.0f;
        return 1;
    }
    unsigned char bytes[4] = {};
    int32_t count = 4;
    ReadBytes(bytes, count);
    uint32_t bits = static_cast<uint32_t>(loadLittleEndian(bytes, 4));
    std::memcpy(&value, &bits, sizeof value);
    return 1;
}

int CStream::ReadLong(int32_t& value)
{
    return ReadInt(value);
}

int CStream::ReadInt(int32_t& value)
{
    // A missing line gives 0, so callers cannot tell it from a stored 0.
    if (IsText()) {
        value = ReadLine(mLine, kLineCapacity) ? streamToInt(mLine) : 0;
        return 1;
    }
    unsigned char bytes[4] = {};
    int32_t count = 4;
    ReadBytes(bytes, count);
    value = static_cast<int32_t>(static_cast<uint32_t>(loadLittleEndian(bytes, 4)));
    return 1;
}

int CStream::ReadNextLine()
{
    return ReadLine(mLine, kLineCapacity);
}

bool CStream::IsTagLine(const char* line)
{
    // Each test runs only if the one before found a character, so the check stays within a short
    // line. Text after the closing bracket is allowed, which is how commented tag lines pass.
    return line[0] == '<' && line[1] && line[2] && line[3] && line[4] && line[5] == '>';
}

// Processes a single item and returns the object's answer when that is not 0. The idle
// notification goes out before the line is read, so its handler runs between items.
int CStream::ReadNextTag(CStreamableObject& object)
{
    if (++gReadNextTagCalls >= kIdleEveryCalls) {
        gReadNextTagCalls = 0;
        gEngineSender.send('idle', 'engn', 0);
    }
    if (!ReadNextLine()) {
        raiseExceptionF(gMsgInternalError, kSourceFile, __LINE__,
            "Stream corrupt. Cannot process next tag line [%s].", GetTypeName());
    }
    if (IsTagLine(mLine)) {
        int result = object.ReadTag(tagFromChars(mLine + 1), *this);
        if (result != 0) {
            return result;
        }
    }
    // Reached both for a tag the object declined and for a line that is no tag; the value is
    // passed over so that the next call starts on a new item.
    SkipValue();
    return 0;
}

// Returns once as many end lines as begin lines have been read, so nested objects are passed along
// with the outer one. It also returns when the lines run out.
void CStream::SkipObject()
{
    int depth = 0;
    do {
        if (!ReadNextLine()) {
            return;
        }
        if (std::strncmp(mLine, "<bgno>", 6) == 0) {
            ++depth;
        } else if (std::strncmp(mLine, "<endo>", 6) == 0) {
            --depth;
        }
    } while (depth > 0);
}

// Looks only forward, and stops just behind the matching line, so the tag's value is what is read
// next. Comparing just the bracketed tag lets a comment follow it.
bool CStream::FindTag(STag tag)
{
    const char* text = tag.getText();
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "<%s>", text);
    size_t length = std::strlen(wanted);
    while (!AtEnd()) {
        if (!ReadNextLine()) {
            return false;
        }
        if (std::strncmp(mLine, wanted, length) == 0) {
            return true;
        }
    }
    return false;
}

const char* CStream::GetTypeName()
{
    return lookupMessage("Generic");
}

void CStream::Indent()
{
    ++mIndent;
}

// The depth does not fall below 0, even when called more often than Indent.
void CStream::Unindent()
{
    if (mIndent > 0) {
        --mIndent;
    }
}

// Takes over the position, settings and line buffer of the other stream, replacing this stream's
// own.
void CStream::Assign(const CStream& other)
{
    mPosition = other.mPosition;
    mLength = other.mLength;
    mStreamTag = other.mStreamTag;
    mWriteComments = other.mWriteComments;
    mMode = other.mMode;
    mIndent = other.mIndent;
    std::memcpy(mLine, other.mLine, sizeof mLine);
}

/*
 * Reads and writes a tagged stream directly in a char buffer of fixed length. The constructors
 * allocate the buffer or take the caller's; after that mPosition moves through it and Remaining()
 * bounds the reads and writes, which are cut short at mLength because the buffer does not grow.
 * Writers put the indentation first, and text lines lose it again when read. A null buffer has to
 * go with a length of 0, since the bound is taken from mLength alone.
 */
#include "foundation/streams/memory_stream.h"

#include <climits>
#include <cstring>
#include <new>

#include "foundation/text/message_lookup.h"
#include "foundation/streams/stream_line.h"

namespace {

// Longest line the memory stream takes at once (text and binary).
constexpr int32_t kMemoryLineLimit = 511;

char* allocateZeroed(int32_t size)
{
    if (size <= 0) return nullptr;
    char* buffer = new (std::nothrow) char[static_cast<size_t>(size)];
    if (buffer) std::memset(buffer, 0, static_cast<size_t>(size));
    return buffer;
}

} // namespace

CMemoryStream::CMemoryStream(int32_t size, STag streamTag, bool writeComments, int32_t mode)
    : CStream(streamTag, writeComments, mode)
{
    mBuffer = allocateZeroed(size);
    mOwnsBuffer = true;
    mLength = mBuffer ? size : 0;
}

CMemoryStream::CMemoryStream(CStream& other)
    : CStream(other.GetStreamTag(), other.GetWriteComments(), other.GetMode())
{
    int32_t length = other.GetLength();
    if (length < 0) length = 0;
    // A file stream reports INT32_MAX for a larger file: the copy and its NUL
    // would not fit the 32-bit length, so such a stream is not copied.
    if (length >= INT32_MAX) return;
    mBuffer = allocateZeroed(length + 1);
    mOwnsBuffer = true;
    if (!mBuffer) return;
    int32_t saved = other.GetPosition();
    other.Rewind();
    int32_t count = length;
    // count comes back as the number of bytes really read, so the loop below does not look at the
    // unread tail.
    other.ReadBytes(mBuffer, count);
    // Drop the carriage returns: memory streams hold text with bare line feeds.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (mBuffer[i] != '\r') mBuffer[kept++] = mBuffer[i];
    }
    // Clears what the compaction left behind as well as the NUL: "a\r\nb" has length 4 and kept 3,
    // so the last two of the five bytes are zeroed and mLength becomes 4.
    std::memset(mBuffer + kept, 0, static_cast<size_t>(length + 1 - kept));
    mLength = kept + 1; // the terminating NUL
    other.Seek(saved);
}

CMemoryStream::CMemoryStream(char* buffer, int32_t size, STag streamTag, bool writeComments, int32_t mode)
    : CStream(streamTag, writeComments, mode)
{
    mBuffer = buffer;
    mOwnsBuffer = false;
    mLength = buffer && size > 0 ? size : 0;
}

CMemoryStream::~CMemoryStream()
{
    ReleaseBuffer();
}

void CMemoryStream::ReleaseBuffer()
{
    // A caller's buffer is only forgotten. mLength stays as it was, so a new buffer or a zero
    // length must follow before the stream is used again.
    if (mOwnsBuffer) delete[] mBuffer;
    mBuffer = nullptr;
}

void CMemoryStream::Assign(const CMemoryStream& other)
{
    // Without this test a self-assignment would free the buffer it is about to copy from.
    if (&other == this) return;
    CStream::Assign(other);
    ReleaseBuffer();
    mOwnsBuffer = true;
    mBuffer = allocateZeroed(other.mLength);
    if (mBuffer && other.mBuffer) std::memcpy(mBuffer, other.mBuffer, static_cast<size_t>(other.mLength));
    // With both at 0, Remaining() is 0 and later reads and writes leave the null buffer alone.
    if (!mBuffer) mLength = mPosition = 0;
}

void CMemoryStream::Reset()
{
    Rewind();
    if (mBuffer) std::memset(mBuffer, 0, static_cast<size_t>(mLength));
}

void CMemoryStream::WriteIndent()
{
    int tabs = IndentTabs();
    if (tabs > Remaining()) tabs = Remaining();
    if (tabs <= 0) return;
    std::memset(mBuffer + mPosition, '\t', static_cast<size_t>(tabs));
    mPosition += tabs;
}

// Bytes that do not fit are dropped and the answer is still 1; only mPosition shows how much was
// stored.
int CMemoryStream::WriteBytes(const void* bytes, int32_t count)
{
    WriteIndent();
    if (count < 0) count = 0;
    if (count > Remaining()) count = Remaining();
    if (count > 0) std::memcpy(mBuffer + mPosition, bytes, static_cast<size_t>(count));
    mPosition += count;
    return 1;
}

int CMemoryStream::WriteLine(const char* line)
{
    WriteIndent();
    int32_t length = static_cast<int32_t>(strnlen(line, kMaxWrittenLine));
    int32_t count = length < Remaining() ? length : Remaining();
    if (count > 0) std::memcpy(mBuffer + mPosition, line, static_cast<size_t>(count));
    mPosition += count;
    // A line that fills the buffer exactly gets no terminator.
    if (Remaining() > 0) mBuffer[mPosition++] = IsText() ? '\n' : '\0';
    return 1;
}

int CMemoryStream::WriteTo(CStream& other)
{
    // Hands over the bytes before the position, not the whole length, so after a Rewind nothing is
    // left to write.
    return other.WriteBytes(mBuffer, mPosition);
}

int CMemoryStream::ReadBytes(void* buffer, int32_t& count)
{
    if (count < 0) count = 0;
    if (count > Remaining()) count = Remaining();
    if (count > 0) std::memcpy(buffer, mBuffer + mPosition, static_cast<size_t>(count));
    mPosition += count;
    return 1;
}

int CMemoryStream::ReadLine(char* buffer, int capacity)
{
    if (mPosition >= mLength) return 0;
    // Text lines end at a line feed, binary lines at a NUL; either is
    // consumed with the line. A longer line is taken in pieces.
    const char end = IsText() ? '\n' : '\0';
    const char* start = mBuffer + mPosition;
    int32_t remaining = Remaining();
    // With a capacity of 4, "abcdef\n" is delivered as "abc" and then "def".
    int32_t scan = stream_line::lineLimit(kMemoryLineLimit, capacity);
    if (scan > remaining) scan = remaining;
    const void* found = std::memchr(start, end, static_cast<size_t>(scan));
    int32_t length = found ? static_cast<int32_t>(static_cast<const char*>(found) - start) : scan;
    int32_t consumed = length;
    // When the limit falls just before the terminator, the search misses it; taking it here keeps
    // the next call from returning an extra empty line.
    if (length < remaining && start[length] == end) ++consumed;
    mPosition += consumed;
    int32_t tabs = 0;
    if (IsText()) {
        while (tabs < length && start[tabs] == '\t') ++tabs;
    }
    stream_line::copyOut(start + tabs, length - tabs, buffer, capacity);
    return 1;
}

void CMemoryStream::SkipValue()
{
    const void* found
        = Remaining() > 0 ? std::memchr(mBuffer + mPosition, '<', static_cast<size_t>(Remaining())) : nullptr;
    if (!found) {
        mPosition = mLength;
        return;
    }
    mPosition = static_cast<int32_t>(static_cast<const char*>(found) - mBuffer);
    // Five bytes are the '<' and the four letters compared. The position is still on the '<' when
    // SkipObject takes over.
    if (Remaining() >= 5 && std::memcmp(mBuffer + mPosition + 1, "bgno", 4) == 0) SkipObject();
}

const char* CMemoryStream::GetTypeName()
{
    return lookupMessage("Memory");
}

#include "foundation/streams/counting_stream.h"

#include <cstring>

CCountingStream::CCountingStream(STag streamTag, bool writeComments, int32_t mode)
    : CStream(streamTag, writeComments, mode)
{
}

void CCountingStream::WriteIndent()
{
    mCount += IndentTabs();
}

int CCountingStream::WriteBytes(const void*, int32_t count)
{
    WriteIndent();
    if (count > 0) {
        mCount += count;
    }
    return 1;
}

int CCountingStream::WriteLine(const char* line)
{
    // Indented like the lines of the other kinds, so that the count equals what
    // a memory stream holds after the same writes.
    WriteIndent();
    mCount += static_cast<int32_t>(strnlen(line, kMaxWrittenLine)) + 1;
    return 1;
}

int CCountingStream::ReadLine(char*, int)
{
    return 0;
}

int CCountingStream::ReadBytes(void*, int32_t& count)
{
    count = 0;
    return 0;
}

void CCountingStream::SkipValue() { }

#pragma once
// CMemoryStream: a tagged stream over a byte buffer, owned or the caller's.
// Text held in memory has bare line feeds.

#include "foundation/streams/tagged_stream.h"

class CMemoryStream : public CStream {
public:
    // An owned, zero-filled buffer of `size` bytes; the length is the size
    // (0 when the buffer cannot be allocated).
    CMemoryStream(int32_t size, STag streamTag, bool writeComments, int32_t mode);
    // A copy of another stream's whole content with its carriage returns
    // removed and a terminating NUL counted in the length; the other stream
    // keeps its position.
    explicit CMemoryStream(CStream& other);
    explicit CMemoryStream(CMemoryStream& other)
        : CMemoryStream(static_cast<CStream&>(other))
    {
    }
    // Over a caller's buffer of `size` bytes (not owned).
    CMemoryStream(char* buffer, int32_t size, STag streamTag, bool writeComments, int32_t mode);
    ~CMemoryStream() override;

    void Reset() override;
    int WriteLine(const char* line) override;
    int WriteBytes(const void* bytes, int32_t count) override;
    int WriteTo(CStream& other) override;
    int ReadLine(char* buffer, int capacity) override;
    int ReadBytes(void* buffer, int32_t& count) override;
    const char* GetTypeName() override;
    void SkipValue() override;
    void WriteIndent() override;

    // The stream fields as CStream::Assign, and an owned copy of the buffer.
    void Assign(const CMemoryStream& other);
    using CStream::Assign;

    char* GetBuffer() { return mBuffer; }

private:
    // The bytes left from the position to the length.
    int32_t Remaining() const { return mPosition < mLength ? mLength - mPosition : 0; }
    void ReleaseBuffer();

    char* mBuffer = nullptr;
    bool mOwnsBuffer = false;
};

#pragma once
// CCountingStream: writes nothing and counts the bytes the other stream kinds
// would write (in memory: bare line feeds), so that a caller can size a
// memory buffer before writing an object into it.

#include "foundation/streams/tagged_stream.h"

class CCountingStream : public CStream {
public:
    CCountingStream(STag streamTag, bool writeComments, int32_t mode);

    int WriteLine(const char* line) override;
    int WriteBytes(const void* bytes, int32_t count) override;
    int ReadLine(char* buffer, int capacity) override;
    int ReadBytes(void* buffer, int32_t& count) override;
    void SkipValue() override;
    void WriteIndent() override;

    int32_t GetCount() const { return mCount; }

private:
    int32_t mCount = 0;
};

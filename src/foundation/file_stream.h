#pragma once
// CFileStream: a tagged stream over a buffered disk file (the runtime's FILE).
//
// Files are always read as bytes: carriage returns are dropped from text
// lines, so files with CRLF and with bare LF line ends read the same. A file
// written in the runtime's text mode (an open mode without 'b') gets CRLF line
// ends, as the engine's files have on disk.

#include <cstdio>
#include <string>

#include "foundation/tagged_stream.h"

class CFileStream : public CStream {
public:
    // Over an already open file (not owned; length 0); positions count from
    // where the handle stands. A text-form stream writes CRLF line ends
    // through it, as writers open their text files in text mode.
    CFileStream(FILE* file, STag streamTag, bool writeComments, int32_t mode);
    // Opens "folder\name" (the name alone when the folder is empty) with a
    // runtime open mode ("rt", "wt", "rb", "wb"); a reading mode always reads
    // bytes. The file is owned. When it cannot be opened the stream has no
    // file: IsOpen is false and reads and writes do nothing.
    CFileStream(const char* folder, const char* name, const char* openMode, STag streamTag,
        bool writeComments, int32_t mode);
    ~CFileStream() override;

    void Seek(int32_t position) override;
    void Rewind() override;
    void SeekToEnd() override;
    int32_t GetLength() override;
    int WriteLine(const char* line) override;
    int WriteBytes(const void* bytes, int32_t count) override;
    int ReadLine(char* buffer, int capacity) override;
    int ReadBytes(void* buffer, int32_t& count) override;
    const char* GetTypeName() override;
    void SkipValue() override;
    void WriteIndent() override;

    virtual bool IsEOF();
    // Gives an owned handle back with kegClose: an archive handle is kept for
    // reuse, any other is closed.
    virtual void Close();
    bool IsOpen() const { return mFile != nullptr; }
    FILE* GetFile() const { return mFile; }

protected:
    // A stream without a file, for CKegFileStream to attach one.
    CFileStream(STag streamTag, bool writeComments, int32_t mode);

    // Bytes that may still be read from the position on (a member stream
    // stops at the member's end).
    virtual int32_t BytesLeft();
    // The stream position that the file's position stands for.
    int32_t FilePosition() const;
    // The mode passed to the runtime for an engine open mode.
    static std::string RuntimeMode(const char* openMode);
    // Sets mTextWrites from an engine open mode.
    void SetTextWrites(const char* openMode);
    // Writes bytes to the file, CRLF for each LF when translating.
    bool PutBytes(const char* bytes, size_t count);

    FILE* mFile = nullptr;
    bool mOwnsFile = false;
    // Line feeds are written as CRLF (the runtime's text mode).
    bool mTextWrites = false;
    // File offset of the stream's first byte (non-zero for archive members).
    long mStart = 0;
};

#pragma once
// CFileStream: a tagged stream over a buffered disk file (the runtime's FILE).
//
// Files are always read as bytes: carriage returns are dropped from text
// lines, so files with CRLF and with bare LF line ends read the same. A file
// written in the runtime's text mode (an open mode without 'b') gets CRLF line
// ends, as the engine's files have on disk.
//
// The stream reads and writes through a block buffer of its own (reading
// ahead, gathering writes), so that a line costs no call into the runtime.
// The file's own position and end-of-file state are brought in step with
// the stream whenever the handle is given out or the stream lets go of it.

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/streams/tagged_stream.h"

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
    // The handle, standing at the stream's position with every write passed on.
    FILE* GetFile();

protected:
    // A stream without a file, for CKegFileStream to attach one.
    CFileStream(STag streamTag, bool writeComments, int32_t mode);

    // Bytes that may still be read from the position on: a member stream
    // stops at the member's end. Asked for on every line, so not a virtual
    // call.
    int32_t BytesLeft() const
    {
        if (!mStopsAtLength) return INT32_MAX;
        return mPosition < mLength ? mLength - mPosition : 0;
    }
    // The stream position that the file's position stands for.
    int32_t FilePosition();
    // Drops what was read ahead and passes on what was gathered, leaving the
    // handle at the stream's position.
    void SyncFile();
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
    // Reading stops at the length (a member inside a larger file).
    bool mStopsAtLength = false;

private:
    static constexpr size_t kBlockSize = 1 << 16;
    // Bytes after the block that a 16-byte load at its last byte may touch.
    static constexpr size_t kBlockPadding = 16;
    enum class EBlock { kNone, kReading, kWriting };

    // Reading ahead: the next byte, EOF at the end of the file.
    int GetByte();
    // Gives back the byte GetByte just returned.
    void UngetByte() { --mAt; }
    // Reads more into the block; false at the end of the file.
    bool Fill();
    // Makes up to `count` bytes available from the read position; how many are.
    size_t Peek(size_t count);
    void StartReading();
    // Every line that the quick path of ReadLine leaves: the first after
    // opening or seeking, one running past the bytes read ahead, one with a
    // NUL or a stray CR, a caller's buffer shorter than the longest line,
    // the binary form.
    int ReadLineGeneral(char* buffer, int capacity);
    // Passes the gathered bytes on to the file; false when a write failed.
    bool FlushWrites();

    std::unique_ptr<char[]> mBlock;
    EBlock mBlockUse = EBlock::kNone;
    // File offset of mBlock[0] while reading.
    long mBlockStart = 0;
    // Read or write position in the block, and the bytes it holds.
    size_t mAt = 0;
    size_t mEnd = 0;
    // The end-of-file state a byte-at-a-time reader of the runtime would
    // have: set by a read that found nothing more, cleared by seeking.
    bool mAtEof = false;
};

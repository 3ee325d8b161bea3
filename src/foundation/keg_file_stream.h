#pragma once
// CKegFileStream: a tagged stream over one member file of a mounted archive
// (or a plain file when no archive has the name). Positions count from the
// member's first byte, and reading stops at the member's end.

#include "foundation/file_stream.h"

class CKegFileStream : public CFileStream {
public:
    // Opens "folder\name" through the archive layer; the member's length comes
    // from the archive layer too (0 when the name is unknown). The
    // write-comments flag is ignored: member streams always have it set. The
    // handle is owned and handed back to the archive layer when closed.
    CKegFileStream(const char* folder, const char* name, const char* openMode, STag streamTag,
        bool writeComments, int32_t mode);
    // Over an already open handle (not owned) standing at the member's first
    // byte, with the member's length.
    CKegFileStream(FILE* file, int32_t memberLength, STag streamTag, bool writeComments, int32_t mode);
    ~CKegFileStream() override;

    void Rewind() override;
    void SeekToEnd() override;
    int32_t GetLength() override;
    bool IsEOF() override;
    void Close() override;

protected:
    int32_t BytesLeft() override;

private:
    int32_t mMemberLength = 0;
};

// How member streams reach the archive layer: the size of a member (by its
// path "folder\name"; negative when nothing has it), opening it with the
// handle at its first byte, and handing the handle back. The default reads
// plain files.
struct SKegMemberAccess {
    int32_t (*getFileSize)(const char* path);
    FILE* (*open)(const char* folder, const char* name, const char* mode);
    void (*close)(FILE* file);
};

// Installs the archive layer's functions; returns the previous ones.
SKegMemberAccess setKegMemberAccess(const SKegMemberAccess& access);

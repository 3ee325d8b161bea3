#pragma once
// CKegFileStream: a tagged stream over one member file of a mounted archive
// (or a plain file when no archive has the name). Positions count from the
// member's first byte, and reading stops at the member's end.

#include <string>

#include "foundation/streams/file_stream.h"

class CKegFileStream : public CFileStream {
public:
    // Opens "folder\name" with kegOpen (the member of the first mounted
    // archive that has it, else the disk file); the length is kegGetFileSize's
    // (0 when nothing has the name). The write-comments
    // flag is ignored: member streams always have it set. The handle is owned
    // (Close gives it back with kegClose).
    CKegFileStream(const char* folder, const char* name, const char* openMode, STag streamTag,
        bool writeComments, int32_t mode);
    // Over an already open handle (not owned) standing at the member's first
    // byte, with the member's length.
    CKegFileStream(FILE* file, int32_t memberLength, STag streamTag, bool writeComments, int32_t mode);

    // The member's length (the stream's length) bounds these.
    void SeekToEnd() override;
    int32_t GetLength() override;
    bool IsEOF() override;
};

// The whole content of "folder\name" through the archive layer (the member
// of the first mounted archive that has it, else the disk file; the name
// alone for an empty folder); false when it does not open.
bool kegReadWholeFile(const char* folder, const char* name, std::string& bytes);

/*
 * Confines a stdio handle to the bytes of one archive member. The constructors take the handle's
 * current position as the start and turn a missing size into 0; position, end and length are then
 * measured inside that window. kegReadWholeFile takes such a stream once through open, length and
 * read.
 */
#include "foundation/archives/keg_file_stream.h"

#include "foundation/archives/keg_manager.h"

CKegFileStream::CKegFileStream(
    const char* folder, const char* name, const char* openMode, STag streamTag, bool, int32_t mode)
    : CFileStream(streamTag, true, mode)
{
    mStopsAtLength = true;
    SetSourceName(folder && *folder ? std::string(folder) + "\\" + name : std::string(name ? name : ""));
    int32_t size = kegGetFileSize(folder, name);
    mFile = kegOpen(folder, name, RuntimeMode(openMode).c_str());
    mOwnsFile = mFile != nullptr;
    SetTextWrites(openMode);
    // Positions count from the member's first byte, where kegOpen leaves the
    // handle.
    if (mFile) mStart = std::ftell(mFile);
    mPosition = 0;
    mLength = size < 0 ? 0 : size;
}

// The handle's position at this moment becomes byte 0, so the caller must place it first; closing
// it stays the caller's job.
CKegFileStream::CKegFileStream(
    FILE* file, int32_t memberLength, STag streamTag, bool writeComments, int32_t mode)
    : CFileStream(streamTag, writeComments, mode)
{
    mStopsAtLength = true;
    mFile = file;
    mOwnsFile = false;
    if (mFile) mStart = std::ftell(mFile);
    mLength = memberLength < 0 ? 0 : memberLength;
}

void CKegFileStream::SeekToEnd()
{
    Seek(mLength);
}

int32_t CKegFileStream::GetLength()
{
    return mLength;
}

bool CKegFileStream::IsEOF()
{
    // The C runtime signals end of file at the end of the archive, not of the member, so the
    // position is tested first.
    return mPosition >= mLength || CFileStream::IsEOF();
}

// When the open fails, bytes keeps its old content; an empty file returns true with bytes emptied.
bool kegReadWholeFile(const char* folder, const char* name, std::string& bytes)
{
    CKegFileStream stream(folder, name, "rb", STag('file'), false, kBinaryStream);
    if (!stream.IsOpen()) return false;
    const int32_t length = stream.GetLength();
    bytes.assign(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    int32_t count = length;
    if (length > 0) stream.ReadBytes(bytes.data(), count);
    bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return true;
}

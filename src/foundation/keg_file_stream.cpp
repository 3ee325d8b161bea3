/*
 * Presents one archive member as a stream of its own. The constructors note where the handle
 * stands and how long the member is, and seeking, length and end tests then use that length
 * instead of the end of the underlying file. Ownership of the handle decides what Close does with
 * it.
 */
#include "foundation/keg_file_stream.h"

#include <string>

#include "foundation/keg_manager.h"
#include "foundation/keg_support.h"

namespace {

// The member's size from the mounted archives, else from the disk; negative
// when nothing has the name.
int32_t memberSize(const char* folder, const char* name)
{
    const std::string path = kegMakePath(folder, name);
    // A manager's answer is final, even a negative one; the disk is asked only when there is no
    // manager.
    if (gKegManager) return gKegManager->getFileSize(path.c_str());
    int64_t size = kegDiskFileSize(path.c_str());
    if (size < 0) return -1;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

} // namespace

CKegFileStream::CKegFileStream(
    const char* folder, const char* name, const char* openMode, STag streamTag, bool, int32_t mode)
    : CFileStream(streamTag, true, mode)
{
    int32_t size = memberSize(folder, name);
    // An unknown size becomes 0, so such a stream is at its end from the start.
    mMemberLength = size < 0 ? 0 : size;
    mFile = kegOpen(folder, name, RuntimeMode(openMode).c_str());
    mOwnsFile = mFile != nullptr;
    SetTextWrites(openMode);
    // Positions count from the member's first byte, where kegOpen leaves the
    // handle.
    if (mFile) mStart = std::ftell(mFile);
    mPosition = 0;
    mLength = mMemberLength;
}

CKegFileStream::CKegFileStream(
    FILE* file, int32_t memberLength, STag streamTag, bool writeComments, int32_t mode)
    : CFileStream(streamTag, writeComments, mode)
{
    mMemberLength = memberLength < 0 ? 0 : memberLength;
    mFile = file;
    mOwnsFile = false;
    if (mFile) mStart = std::ftell(mFile);
    mLength = mMemberLength;
}

CKegFileStream::~CKegFileStream()
{
    Close();
}

void CKegFileStream::Close()
{
    // Both fields are cleared below, so the destructor's call after an explicit Close does not
    // hand the handle back twice.
    if (mFile && mOwnsFile) kegClose(mFile);
    mFile = nullptr;
    mOwnsFile = false;
}

void CKegFileStream::Rewind()
{
    Seek(0);
}

void CKegFileStream::SeekToEnd()
{
    Seek(mMemberLength);
}

int32_t CKegFileStream::GetLength()
{
    return mMemberLength;
}

bool CKegFileStream::IsEOF()
{
    return mPosition >= mMemberLength || CFileStream::IsEOF();
}

int32_t CKegFileStream::BytesLeft()
{
    return mPosition < mMemberLength ? mMemberLength - mPosition : 0;
}

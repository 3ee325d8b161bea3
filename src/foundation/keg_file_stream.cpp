#include "foundation/keg_file_stream.h"

#include <string>
#include <sys/stat.h>

#include "platform/path.h"

namespace {

std::string memberPath(const char* folder, const char* name)
{
    std::string path = folder && *folder ? std::string(folder) + "\\" : std::string();
    return path + (name ? name : "");
}

int32_t diskFileSize(const char* path)
{
    struct stat info;
    if (::stat(platform::resolvePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
}

FILE* diskOpen(const char* folder, const char* name, const char* mode)
{
    return std::fopen(platform::resolvePath(memberPath(folder, name)).c_str(), mode);
}

void diskClose(FILE* file)
{
    std::fclose(file);
}

SKegMemberAccess gMemberAccess = { diskFileSize, diskOpen, diskClose };

} // namespace

SKegMemberAccess setKegMemberAccess(const SKegMemberAccess& access)
{
    SKegMemberAccess previous = gMemberAccess;
    gMemberAccess = access;
    return previous;
}

CKegFileStream::CKegFileStream(
    const char* folder, const char* name, const char* openMode, STag streamTag, bool, int32_t mode)
    : CFileStream(streamTag, true, mode)
{
    int32_t size = gMemberAccess.getFileSize(memberPath(folder, name).c_str());
    mMemberLength = size < 0 ? 0 : size;
    mFile = gMemberAccess.open(folder, name, RuntimeMode(openMode).c_str());
    mOwnsFile = mFile != nullptr;
    SetTextWrites(openMode);
    if (mFile) {
        mStart = std::ftell(mFile);
    }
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
    if (mFile) {
        mStart = std::ftell(mFile);
    }
    mLength = mMemberLength;
}

CKegFileStream::~CKegFileStream()
{
    Close();
}

void CKegFileStream::Close()
{
    if (mFile && mOwnsFile) {
        gMemberAccess.close(mFile);
    }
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

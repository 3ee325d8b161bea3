/*
 * Reads an archive's directory into memory and answers queries about its members. mount picks one
 * of two readers, which both fill the entries, one shared names buffer and a list of name offsets;
 * mount then turns the offsets into pointers and sorts the entries by name. Lookup by name relies
 * on that order. The checksum and audit queries use the path and positions kept from mounting to
 * open the archive again, so they see the file as it is at that moment.
 */
#include "casklook/keg_file.h"

#include "casklook/error_report.h"
#include "casklook/file_info.h"
#include "casklook/keg_crc.h"
#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_support.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace casklook {
namespace {

// Room of the volume name in a KEG header: bytes 4 to 79, since 80-83 hold the CRC.
constexpr size_t kKegVolumeRoom = 76;
// The KEG2 field, header bytes 8 to 87; also the limit applied to a KGX volume name.
constexpr size_t kVolumeRoom = 80;

int32_t loadInt(const uint8_t* bytes)
{
    return static_cast<int32_t>(loadLE32(bytes));
}

std::string fieldText(const char* field, size_t size)
{
    return std::string(field, kegFieldLength(reinterpret_cast<const unsigned char*>(field), size));
}

bool hasKgxExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    // A dot inside a folder name is no extension: "pack.kgx/data" is refused because a separator
    // follows its last dot.
    if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos) return false;
    return platform::equalIgnoringCase(std::string_view(path).substr(dot), ".kgx");
}

int64_t sizeOfOpenFile(FILE* file)
{
    struct stat status;
    if (::fstat(::fileno(file), &status) != 0) return -1;
    return static_cast<int64_t>(status.st_size);
}

// Owns an open file and closes it on every way out of the scope, a thrown bad_alloc included. The
// file must not be null, and copying is barred because two owners would close it twice.
class CFileCloser {
public:
    explicit CFileCloser(FILE* file) : mFile(file) {}
    ~CFileCloser() { std::fclose(mFile); }
    CFileCloser(const CFileCloser&) = delete;
    CFileCloser& operator=(const CFileCloser&) = delete;

private:
    FILE* mFile;
};

}  // namespace

int compareNoCase(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Compared as unsigned bytes, so that bytes above 127 sort after ASCII whether or not char
        // is signed.
        auto ca = static_cast<unsigned char>(platform::foldCase(a[i]));
        auto cb = static_cast<unsigned char>(platform::foldCase(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string KegAuditRecord::userName() const
{
    return fieldText(user, sizeof user);
}

std::string KegAuditRecord::memberName() const
{
    return fieldText(fileName, sizeof fileName);
}

// The fields lie at bytes 0, 32, 36 and 40, and 40 + 272 makes up the 312 bytes that must be
// readable at the pointer. The texts are copied raw, so one that fills its field has no NUL;
// userName and memberName allow for that.
void KegAuditRecord::decode(const uint8_t* bytes)
{
    std::memcpy(user, bytes, sizeof user);
    time = loadInt(bytes + 32);
    action = loadInt(bytes + 36);
    std::memcpy(fileName, bytes + 40, sizeof fileName);
}

void CKegFile::unmount()
{
    // The entries point into mNames, so they go before the buffer is released.
    mEntries.clear();
    mNames.reset();
    mAuditCount = 0;
    mAuditStart = 0;
    mVersion = kVersionNone;
    mArchivePath.clear();
    mArchiveTime = 0;
    mVolumeName.clear();
}

bool CKegFile::mount(const std::string& path)
{
    unmount();
    std::optional<std::string> full = resolveFullPath(path);
    // When no full path can be made, the name as given is tried, and the open below decides.
    mArchivePath = full ? *full : path;
    mArchiveTime = fileTime("", mArchivePath);

    FILE* file = kegOpenDisk(mArchivePath.c_str(), "rb");
    if (file == nullptr) {
        unmount();
        return false;
    }

    // The readers give name positions as offsets; they become pointers only after the whole names
    // buffer has been read and each offset checked.
    std::vector<int64_t> nameOffsets;
    int64_t namesSize = 0;
    bool read = false;
    try {
        CFileCloser closer(file);
        if (hasKgxExtension(path)) {
            read = readEngineLayout(file, true, nameOffsets, namesSize);
        } else {
            char magic[4] = {};
            // A file shorter than four bytes is not KEG2. The probe moves the file position, so
            // both readers go back to the start themselves.
            bool keg2 = std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
                        std::memcmp(magic, "KEG2", sizeof magic) == 0;
            read = keg2 ? readKeg2(file, sizeOfOpenFile(file), nameOffsets, namesSize)
                        : readEngineLayout(file, false, nameOffsets, namesSize);
        }
    } catch (const std::bad_alloc&) {
        fatalError("Out of memory!");
    }
    if (!read) {
        // A reader may have set the version, volume name or entries before it gave up; this clears
        // them.
        unmount();
        return false;
    }

    for (size_t i = 0; i < mEntries.size(); ++i) {
        // The buffer has a NUL at index namesSize, so a name starting at any accepted offset ends
        // inside it. With namesSize 30, offsets 0 to 29 pass.
        if (nameOffsets[i] < 0 || nameOffsets[i] >= namesSize) {
            unmount();
            return false;
        }
        mEntries[i].name = mNames.get() + nameOffsets[i];
    }
    // Sorted only now, since readKeg2 needs the first and last entries in file order. findEntry
    // must search with this same comparison.
    std::sort(mEntries.begin(), mEntries.end(),
              [](const KegDirEntry& a, const KegDirEntry& b) { return compareNoCase(a.name, b.name) < 0; });
    return true;
}

bool CKegFile::readKeg2(FILE* file, int64_t fileSize, std::vector<int64_t>& nameOffsets, int64_t& namesSize)
{
    // Every count and offset is held against the file's length before it is
    // used, so that a damaged header can neither make us allocate beyond the
    // file nor send a later read past its end.
    uint8_t header[kKeg2HeaderSize];
    if (fileSize < kKeg2HeaderSize || std::fseek(file, 0, SEEK_SET) != 0 ||
        std::fread(header, sizeof header, 1, file) != 1)
        return false;
    mVersion = kVersionKeg2;
    mVolumeName = fieldText(reinterpret_cast<const char*>(header + 8), kVolumeRoom);
    const int32_t count = loadInt(header + 88);
    const int32_t auditCount = loadInt(header + 92);
    // At least one entry is required, because the first and last are used below without another
    // check.
    if (count <= 0 || auditCount < 0) return false;
    // Computed in 64 bits, as 20 times a large count would overflow 32. Three entries end at 96 +
    // 60 = 156.
    const int64_t directoryEnd = kKeg2HeaderSize + int64_t{kKeg2EntrySize} * count;
    if (directoryEnd > fileSize) return false;

    std::vector<uint8_t> directory(static_cast<size_t>(directoryEnd - kKeg2HeaderSize));
    if (std::fread(directory.data(), directory.size(), 1, file) != 1) return false;
    mEntries.resize(static_cast<size_t>(count));
    nameOffsets.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const uint8_t* raw = directory.data() + i * kKeg2EntrySize;
        KegDirEntry& entry = mEntries[i];
        nameOffsets[i] = loadInt(raw);
        entry.size = loadInt(raw + 4);
        entry.offset = loadInt(raw + 8);
        entry.time = loadInt(raw + 12);
        entry.further = loadInt(raw + 16);
        if (entry.size < 0 || entry.offset < 0 || int64_t{entry.offset} + entry.size > fileSize) return false;
    }

    // The names table runs from the directory's end to the first member's data.
    namesSize = int64_t{mEntries[0].offset} - directoryEnd;
    // Each name needs at least its NUL, so three entries call for 3 to 768 bytes. The lower bound
    // also refuses a first member whose data begins inside the directory, which makes namesSize
    // negative.
    if (namesSize < count || namesSize > int64_t{kMaxNameBytesPerEntry} * count) return false;
    if (directoryEnd + namesSize > fileSize) return false;
    const KegDirEntry& last = mEntries.back();
    const int64_t auditStart = int64_t{last.offset} + last.size;
    if (auditStart + int64_t{kAuditRecordSize} * auditCount > fileSize) return false;

    // One NUL more than the file holds ends the last name even when the table does not.
    mNames = std::make_unique<char[]>(static_cast<size_t>(namesSize) + 1);
    // No seek is needed: header and directory were read in sequence, so the file stands at the
    // names table.
    if (std::fread(mNames.get(), static_cast<size_t>(namesSize), 1, file) != 1) return false;
    mNames[static_cast<size_t>(namesSize)] = '\0';
    mAuditCount = auditCount;
    mAuditStart = auditStart;
    return true;
}

// Lets the engine's reader parse the directory, then copies the result into the form readKeg2
// produces. The names go into mNames because the engine object ends with this call. The first pass
// adds up the room they need, the second copies them: "a.txt" and "b" take 6 + 2 bytes, at offsets
// 0 and 6. No members gives an empty directory, which still mounts.
bool CKegFile::readEngineLayout(FILE* file, bool kgx, std::vector<int64_t>& nameOffsets, int64_t& namesSize)
{
    ::CKegFile engine;
    engine.setPath(mArchivePath.c_str());
    try {
        std::rewind(file);
        engine.readDirectory(file, kgx);
    } catch (const VRK_BasicException&) {
        return false;
    }
    mVersion = kgx ? kVersionNone : kVersionKeg;
    mVolumeName = engine.getVolumeName();
    // Only ever shortens the name; for KEG it keeps the checksum bytes at the field's end out of
    // the text.
    mVolumeName.resize(std::min(mVolumeName.size(), kgx ? kVolumeRoom : kKegVolumeRoom));

    const uint32_t count = engine.getCount();
    std::vector<SKegMember> members(count);
    namesSize = 0;
    for (uint32_t i = 0; i < count; ++i) {
        engine.getMember(i, members[i]);
        namesSize += static_cast<int64_t>(std::strlen(members[i].name)) + 1;
    }
    mNames = std::make_unique<char[]>(static_cast<size_t>(namesSize) + 1);
    mEntries.resize(count);
    nameOffsets.resize(count);
    int64_t next = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SKegMember& member = members[i];
        size_t length = std::strlen(member.name) + 1;
        std::memcpy(mNames.get() + next, member.name, length);
        nameOffsets[i] = next;
        next += static_cast<int64_t>(length);
        KegDirEntry& entry = mEntries[i];
        entry.size = member.size;
        entry.offset = member.offset;
        entry.time = mArchiveTime;
        entry.further = kgx ? member.checksum : 0;
    }
    return true;
}

// The stored value lies in the four bytes just before the range it covers: at 80 for KEG, covering
// from 84, and at 4 for KEG2, covering from 8. Each call reads the archive through to its end.
bool CKegFile::verifyCRC() const
{
    if (mVersion == kVersionNone || mArchivePath.empty()) return false;
    int64_t start = 0;
    if (mVersion == kVersionKeg)
        start = 84;
    else if (mVersion == kVersionKeg2)
        start = 8;
    else if (mVersion == kVersionUnchecked)
        return false;
    else
        fatalError("Invalid keg version for %s: %d", mArchivePath.c_str(), mVersion);

    FILE* file = kegOpenDisk(mArchivePath.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t stored[4];
    bool haveStored = std::fseek(file, static_cast<long>(start - 4), SEEK_SET) == 0 &&
                      std::fread(stored, sizeof stored, 1, file) == 1;
    std::fclose(file);
    if (!haveStored) return false;

    bool complete = false;
    uint32_t computed = crcOfFileFrom(mArchivePath, start, &complete);
    // A run cut short by a read error counts as a mismatch, whatever its CRC.
    return complete && computed == loadLE32(stored);
}

uint32_t CKegFile::computeOneFileCRC(int n) const
{
    // entry() indexes without a check, so the range is tested here.
    if (n < 0 || n >= entryCount()) fatalError("CKegFile::computeOneFileCRC - invalid index");
    FILE* file = kegOpenDisk(mArchivePath.c_str(), "rb");
    if (file == nullptr) fatalError("CKegFile::computeOneFileCRC - can't open %s", mArchivePath.c_str());
    const KegDirEntry& member = entry(n);
    uint32_t crc = kCrcInitial;
    // The register starts afresh for each member. If the data ends early, the result covers only
    // the bytes that could be read.
    if (std::fseek(file, member.offset, SEEK_SET) == 0) crc = crcOfOpenFile(file, member.size);
    std::fclose(file);
    return crc;
}

void CKegFile::getAuditRecord(int n, KegAuditRecord& record) const
{
    if (n < 0 || n >= mAuditCount) fatalError("CKegFile::getAuditRecord - invalid index.  Keg not mounted?");
    FILE* file = kegOpenDisk(mArchivePath.c_str(), "rb");
    if (file == nullptr) fatalError("CKegFile::getAuditRecord - can't open %s", mArchivePath.c_str());
    // A file cut short since it was mounted leaves the missing bytes zero.
    uint8_t bytes[kAuditRecordSize] = {};
    // Records have a fixed size, so record n is found by multiplication: with the records starting
    // at 5000, record 2 lies at 5624.
    if (std::fseek(file, static_cast<long>(mAuditStart + int64_t{kAuditRecordSize} * n), SEEK_SET) == 0)
        (void)std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    record.decode(bytes);
}

// Binary search over the entries as mount sorted them. An empty directory starts with hi at -1 and
// skips the loop. Among names that differ only in case, the one met first by the halving is
// returned.
int CKegFile::findEntry(const std::string& name) const
{
    int lo = 0;
    int hi = entryCount() - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int order = compareNoCase(mEntries[static_cast<size_t>(mid)].name, name);
        if (order == 0) return mid;
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Fills all but info.name, which stays as the caller set it; the offset is that of the member's
// data within the archive file.
void CKegFile::getFileInfo(int n, KegFileInfo& info) const
{
    if (n < 0 || n >= entryCount()) fatalError("CKegFile::getFileInfo - invalid index");
    const KegDirEntry& member = entry(n);
    info.path = mArchivePath;
    info.offset = member.offset;
    info.size = member.size;
    info.inArchive = 1;
    info.time = member.time;
    info.archiveTime = mArchiveTime;
}

}  // namespace casklook
